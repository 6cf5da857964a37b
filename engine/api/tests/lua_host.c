/* A host written in C that sees only zemlok.h and links only zemlok.dll:
   it indexes the fixture drive X:, registers Lua functions of its own (for
   every state, and for one result) and runs a Lua filter, a Lua program and
   a staged search whose Lua stage orders the ids by an output column. */
#include <stdatomic.h>
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "zemlok.h"
#include "c_e2e/c_check.h"

static atomic_int calls; /* filters call from every worker */

/* host.endswith(text, tail): true when text ends with tail. */
static int EndsWith(lua_State* L) {
  atomic_fetch_add(&calls, 1);
  const char* text = zem_lua_ToString(L, 1);
  const char* tail = zem_lua_ToString(L, 2);
  if (!text || !tail) {
    zem_lua_PushNil(L);
    return 1;
  }
  const size_t n = strlen(text), k = strlen(tail);
  zem_lua_PushBoolean(L, n >= k && strcmp(text + n - k, tail) == 0);
  return 1;
}

/* limit(): the host's cap for the program, and its arguments as JSON. */
static char limitArgs[64];
static int Limit(lua_State* L) {
  zem_lua_ArgsToJson(L, limitArgs, (int)sizeof limitArgs);
  zem_lua_PushInteger(L, 10);
  return 1;
}

/* Runs a query on r and waits; the count, or -1. */
static int Run(zem_result* r, const char* query, int type) {
  const int fp = zem_result_Query(r, query, type, NULL, 0);
  CHECK(fp > 0);
  if (fp <= 0 || !WaitFor(r, fp)) return -1;
  const int count = zem_result_GetCount(r);
  printf("type %d: %d found\n", type, count);
  return count;
}

int main(void) {
  zem_engine* e = zem_Create();
  CHECK(e != NULL);
  if (!e) return 1;
  CHECK(zem_db_AddField(e, "\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xA7\xE5\xB0\x8F", NULL) == 1); /* 文件大小 */
  CHECK(zem_db_ScanPath(e, "[\"X:\\\\\"]", 0) == 1);
  CHECK(zem_db_GetFileCount(e) > 100);
  CHECK(zem_lua_RegisterFunction(e, "host", "endswith", EndsWith) == 1);

  zem_result* r = zem_result_Create(e);
  CHECK(r != NULL);
  if (!r) return 1;

  /* A filter calling the host's function, against a wildcard search. */
  const int all = Run(r, "true", ZEM_KEYWORD_LUA);
  CHECK(all > 100);
  const int bins = Run(r, "*.bin", 0);
  CHECK(bins >= 60);
  atomic_store(&calls, 0);
  CHECK(Run(r, "host.endswith(f.fname(), '.bin')", ZEM_KEYWORD_LUA) == bins);
  CHECK(atomic_load(&calls) == all);

  /* A program with a function registered for this result only. */
  CHECK(zem_result_LuaRegisterFunction(r, "", "limit", Limit) == 1);
  CHECK(Run(r,
            "local t = {}\n"
            "for f in db.find('hard-link-number-*-of-sixty.bin') do\n"
            "  if #t < limit('cap', 1) then t[#t + 1] = f.id() end\n"
            "end\n"
            "return t",
            ZEM_KEYWORD_LUA_EXEC) == 10);
  CHECK(strcmp(limitArgs, "[\"cap\",1]") == 0);
  zem_result* other = zem_result_Create(e);
  CHECK(other != NULL);
  CHECK(Run(other,
            "local t = {}\n"
            "if limit == nil then for id in db.ids() do t[1] = id break end end\n"
            "return t",
            ZEM_KEYWORD_LUA_EXEC) == 1);
  zem_result_Destroy(other);

  /* Stages: a wildcard, then a Lua filter ordering by its output column. */
  CHECK(Run(r,
            "[{\"\xE6\x90\x9C\xE7\xB4\xA2\xE6\xA8\xA1\xE5\xBC\x8F\":\"\xE9\x80\x9A\xE9\x85\x8D\xE7\xAC\xA6\","
            "\"\xE6\x90\x9C\xE7\xB4\xA2\xE8\xAF\x8D\":\"hard-link-number-*-of-sixty.bin\"},"
            "{\"\xE6\x90\x9C\xE7\xB4\xA2\xE6\xA8\xA1\xE5\xBC\x8F\":\"Lua\xE8\xBF\x87\xE6\xBB\xA4\","
            "\"\xE6\x90\x9C\xE7\xB4\xA2\xE8\xAF\x8D\":\"local k = output.GetKeyIndex('num')\\n"
            "return function(f) output.SetValue(k, tonumber(f.fname():match('%d+'))) "
            "return host.endswith(f.fname(), '.bin') end\","
            "\"\xE6\x8E\x92\xE5\xBA\x8F\xE5\xAD\x97\xE6\xAE\xB5\":\"num\","
            "\"\xE6\x8E\x92\xE5\xBA\x8F\xE5\x8D\x87\xE5\xBA\x8F\":false}]",
            -2) == 60);
  /* 搜索模式 通配符 / 搜索词 / Lua过滤 / 排序字段 / 排序升序 */
  CHECK(strcmp(zem_result_GetSortField(r), "num") == 0);
  CHECK(zem_result_GetSortway(r) == 0);
  int64_t last = INT64_MAX;
  int descending = 1;
  for (int i = 0, n = zem_result_GetCount(r); i < n; ++i) {
    const int64_t v = zem_result_GetLuaNumber(r, "num", zem_result_GetFileId(r, i));
    if (v > last) descending = 0;
    last = v;
  }
  CHECK(descending);
  CHECK(zem_result_GetLuaNumber(r, "num", zem_result_GetFileId(r, 0)) == 60);

  /* Unregistered: a filter prepared afterwards no longer has it. */
  CHECK(zem_lua_UnregisterFunction(e, "host", NULL) == 1);
  CHECK(Run(r, "host == nil", ZEM_KEYWORD_LUA) == all);

  zem_result_Destroy(r);
  zem_Destroy(e);
  printf("%s (%d failures)\n", failures ? "FAILED" : "OK", failures);
  return failures ? 1 : 0;
}
