/* A host written in C that sees only zemlok.h and links only zemlok.dll:
   it indexes the fixture drive X: and searches it in every mode. */
#include <stdio.h>
#include <string.h>
#include <time.h>

#include "zemlok.h"
#include "c_check.h"

/* Runs one query on a fresh result; the count found, -1 when it did not finish. */
static int Count(zem_engine* e, const char* query, int type, const char* expectedName) {
  zem_result* r = zem_result_Create(e);
  CHECK(r != NULL);
  if (!r) return -1;
  const int fp = zem_result_Query(r, query, type, NULL, 0);
  CHECK(fp > 0);
  int count = -1;
  if (fp > 0 && WaitFor(r, fp)) {
    count = zem_result_GetCount(r);
    if (expectedName && count > 0) {
      int seen = 0;
      for (int i = 0; i < count && !seen; ++i) {
        const char* name = zem_db_GetName(e, zem_result_GetFileId(r, i));
        seen = name && strcmp(name, expectedName) == 0;
      }
      if (!seen) printf("%s: %s not among the found\n", query, expectedName);
      CHECK(seen);
    }
  }
  printf("type %d, %s: %d\n", type, query, count);
  zem_result_Destroy(r);
  return count;
}

int main(void) {
  zem_engine* e = zem_Create();
  CHECK(e != NULL);
  if (!e) return 1;
  CHECK(zem_db_AddField(e, "\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xA7\xE5\xB0\x8F", NULL) == 1); /* 文件大小 */
  CHECK(zem_db_AddField(e, "\xE4\xBF\xAE\xE6\x94\xB9\xE6\x97\xB6\xE9\x97\xB4", NULL) == 1); /* 修改时间 */
  CHECK(zem_db_ScanPath(e, "[\"X:\\\\\"]", 0) == 1);
  const int files = zem_db_GetFileCount(e);
  printf("indexed: %d rows\n", files);
  CHECK(files > 100);

  CHECK(Count(e, "LongFileName.text", 0, "LongFileName.text") == 1);
  CHECK(Count(e, "^hard-link-number-[0-9]+-of-sixty\\.bin$", 1, "hard-link-number-7-of-sixty.bin") == 60);
  CHECK(Count(e, "SELECT * FROM alltable WHERE FName LIKE '%link%.txt' AND Size = 10", 2, "linked.txt") == 2);
  CHECK(Count(e, "f.fname() == \"LongFileName.text\"", ZEM_KEYWORD_LUA, "LongFileName.text") == 1);
  CHECK(Count(e,
              "local t = {}\n"
              "for f in db.find(\"hard-link-number-*-of-sixty.bin\") do t[#t + 1] = f.id() end\n"
              "return t",
              ZEM_KEYWORD_LUA_EXEC, "hard-link-number-7-of-sixty.bin") == 60);

  zem_Destroy(e);
  printf("%s (%d failures)\n", failures ? "FAILED" : "OK", failures);
  return failures ? 1 : 0;
}
