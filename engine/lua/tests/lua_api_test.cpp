// The Lua functions of the C interface: registration through an engine
// handle and a result handle, and a registered callback that reads its
// arguments and pushes results through the zem_lua_* stack functions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/api/api_frame.h"
#include "engine/foundation/win32.h"
#include "engine/include/zemlok.h"
#include "engine/lua/tests/lua_fixture.h"
#include "engine/results/result_object.h"
#include "engine/search/engine.h"

namespace luatest {
namespace {

using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;

// Gives each test a registered engine on top of the Lua fixture. The handle is the engine pointer
// under its C interface type, so tests can call the zem_ functions with it and also set state on
// the object directly.
class LuaApi : public LuaFixture {
 protected:
  void SetUp() override {
    LuaFixture::SetUp();
    engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_API::RegisterEngine(engine);
    handle = reinterpret_cast<zem_engine*>(engine);
  }
  void TearDown() override {
    // The engine leaves the handle set before it is destroyed, so the set does not keep a pointer
    // to a dead object. The base fixture goes last, in reverse of SetUp.
    rg_Zemlok_API::UnregisterEngine(engine);
    rg_WenJianSouSuoLei::Destroy(engine);
    LuaFixture::TearDown();
  }
  rg_WenJianSouSuoLei* engine = nullptr;
  zem_engine* handle = nullptr;
};

int Hello(lua_State* L) {
  zem_lua_PushString(L, "hello");
  return 1;
}

// Records what the stack functions answer for the call's arguments.
std::string g_seen;
// Builds one line from the answers in a fixed order, which StackFunctions compares whole. A change
// to the order here must be made in that expected text too.
int Probe(lua_State* L) {
  std::string s = std::to_string(zem_lua_GetTop(L));
  for (int i = 1; i <= 4; ++i) s += " " + std::to_string(zem_lua_ToInteger(L, i));
  s += " " + std::to_string(zem_lua_ToNumber(L, 3));
  const char* one = zem_lua_ToString(L, 1);
  // The type is read after zem_lua_ToString, so a number argument shows up as a string once it has
  // been converted in its stack slot.
  s += std::string(" ") + (one ? one : "null") + (lua_type(L, 1) == LUA_TSTRING ? "(string)" : "(other)");
  s += zem_lua_ToString(L, 4) ? " s4" : " null4";
  for (int i = 1; i <= 4; ++i) s += std::to_string(zem_lua_ToBoolean(L, i));
  s += " " + std::to_string(zem_lua_ToInteger(L, 5)) + std::to_string(zem_lua_ToInteger(L, -5)) +
       std::to_string(lua_type(L, -1) == LUA_TNIL);
  g_seen = s;
  // More results than the promised free slots: the pushes make room.
  for (int i = 0; i < 40; ++i) zem_lua_PushInteger(L, i);
  return 40;
}

// Asks for the same JSON with no buffer, with 7 bytes and with 8 bytes, then for all arguments as
// one array. The sizes fit "[1,2,3]", whose 7 characters need 8 bytes with the terminator.
int JsonProbe(lua_State* L) {
  char small[7];
  char exact[8] = {};
  // The fill makes a write visible: if the first byte is still x, the call with too little room
  // left the buffer alone.
  std::memset(small, 'x', sizeof small);
  const int a = zem_lua_ToJson(L, 1, nullptr, 0);
  const int b = zem_lua_ToJson(L, 1, small, 7);
  const int c = zem_lua_ToJson(L, 1, exact, 8);
  char args[64] = {};
  const int d = zem_lua_ArgsToJson(L, args, sizeof args);
  g_seen = std::to_string(a) + " " + std::to_string(b) + (small[0] == 'x' ? " untouched " : " written ") +
           std::to_string(c) + " " + exact + " " + std::to_string(d) + " " + args;
  return 0;
}

TEST_F(LuaApi, RegistrationThroughTheEngineHandle) {
  zem::TakeRecordedMessageBoxes();
  EXPECT_EQ(zem_lua_RegisterFunction(handle, "", "hello", Hello), 1);
  // The filter passes each file only if the script can call hello, so a full count shows that the
  // function reached the states.
  EXPECT_EQ(Filter("hello() == 'hello'").size(), order.size());
  // Each row breaks one rule: a dot in the table name, a dot in the function name, an empty
  // function name, a null function, a null table name. All must give 0 and error 30.
  struct Bad {
    const char* table;
    const char* name;
    int (*fn)(lua_State*);
  } bad[] = {{"a.b", "x", Hello}, {"t", "x.y", Hello}, {"t", "", Hello}, {"t", "x", nullptr}, {nullptr, "x", Hello}};
  for (const auto& b : bad) {
    EXPECT_EQ(zem_lua_RegisterFunction(handle, b.table, b.name, b.fn), 0);
    EXPECT_EQ(zem_GetLastError(handle), 30);
  }
  // The 5 is a marker: a call with a null handle has no engine to report to, so this engine's last
  // error must stay as it was.
  engine->SetLastError(5);
  EXPECT_EQ(zem_lua_RegisterFunction(nullptr, "", "x", Hello), 0);
  EXPECT_EQ(zem_GetLastError(handle), 5);
  EXPECT_EQ(zem_lua_UnregisterFunction(handle, "", "hello"), 1);
  // Twice the same item, one removal; then a whole table; then nothing.
  EXPECT_EQ(zem_lua_RegisterFunction(handle, "tools", "f1", Hello), 1);
  EXPECT_EQ(zem_lua_RegisterFunction(handle, "tools", "f1", Hello), 1);
  EXPECT_EQ(zem_lua_UnregisterFunction(handle, "tools", "f1"), 1);
  // Two equal items were registered and one removal made, so a nil table shows that the removal
  // took both.
  EXPECT_EQ(Eval("type(tools)"), "\"nil\"");
  EXPECT_EQ(zem_lua_RegisterFunction(handle, "tools", "f1", Hello), 1);
  EXPECT_EQ(zem_lua_RegisterFunction(handle, "tools", "f2", Hello), 1);
  // A null function name removes the whole table, f1 and f2 together; the repeat finds nothing and
  // gives 0.
  EXPECT_EQ(zem_lua_UnregisterFunction(handle, "tools", nullptr), 1);
  EXPECT_EQ(zem_lua_UnregisterFunction(handle, "tools", nullptr), 0);
  EXPECT_EQ(zem_lua_UnregisterFunction(handle, nullptr, "x"), 0);
  EXPECT_EQ(zem_GetLastError(handle), 30);
}

TEST_F(LuaApi, RegistrationThroughAResultHandle) {
  auto* r = new LuaTestResult();
  r->BindEngine(engine);
  // The factory hands out the object made above, so the test can look into the same result the
  // engine returns.
  engine->SetResultFactory([r] { return r; });
  EngineResult* created = engine->CreateResult();
  ASSERT_EQ(created, r);
  zem_result* rh = reinterpret_cast<zem_result*>(r);
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "own", "hi", Hello), 1);
  EXPECT_EQ(r->functions.Snapshot().size(), 1u);
  EXPECT_EQ(zem_result_LuaUnregisterFunction(rh, "own", nullptr), 1);
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "own", "a.b", Hello), 0);
  EXPECT_EQ(zem_GetLastError(handle), 30);
  // Clearing effective makes the result refuse registration with error 70, while a bad name on a
  // live result gives 30.
  r->effective.store(0);  // being destroyed
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "own", "hi", Hello), 0);
  EXPECT_EQ(zem_GetLastError(handle), 70);
  EXPECT_EQ(zem_result_LuaRegisterFunction(nullptr, "own", "hi", Hello), 0);
}

// A handle in no handle set and registered with no engine is never read:
// here it points at memory no longer mapped.
TEST_F(LuaApi, RegistrationThroughAnUnknownHandleReadsNothing) {
  // Reserving a page and releasing it yields an address that was valid but is now unmapped. Any
  // read through the handle would fault, so getting 0 back shows that the pointer was only
  // compared.
  void* page = VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(VirtualFree(page, 0, MEM_RELEASE));
  zem_result* gone = static_cast<zem_result*>(page);
  EXPECT_EQ(zem_result_LuaRegisterFunction(gone, "own", "hi", Hello), 0);
  EXPECT_EQ(zem_result_LuaUnregisterFunction(gone, "own", "hi"), 0);
  EXPECT_EQ(zem_result_LuaUnregisterFunction(gone, "own", nullptr), 0);
}

TEST_F(LuaApi, RegistrationOnTheEnginesResultObject) {
  using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
  engine->SetResultFactory([] { return new rg_WenJianSouSuoJieGuo(); });
  auto* r = static_cast<rg_WenJianSouSuoJieGuo*>(engine->CreateResult());
  ASSERT_NE(r, nullptr);
  // The handle is made from the EngineResult base pointer, since the derived object's address need
  // not be the same as that of its base.
  zem_result* rh = reinterpret_cast<zem_result*>(static_cast<EngineResult*>(r));
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "own", "hi", Hello), 1);
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "own", "hi", Hello), 1);
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "", "bye", Hello), 1);
  // Duplicates are kept, so two times "hi" and one "bye" make three entries, in the order of
  // registration.
  ASSERT_EQ(r->luaFunctions.size(), 3u);
  EXPECT_EQ(r->luaFunctions[2].functionName, "bye");
  // The result's states get them: a program prepared for this result.
  target = r;
  r->input.fingerprint.store(1);
  EXPECT_EQ(Eval("{own.hi(), bye()}"), "[\"hello\",\"hello\"]");
  target = nullptr;
  // Both "hi" entries go at once and "bye" is left, so removing the rest of "own" afterwards finds
  // nothing and gives 0 without being a bad argument.
  EXPECT_EQ(zem_result_LuaUnregisterFunction(rh, "own", "hi"), 1);
  EXPECT_EQ(r->luaFunctions.size(), 1u);
  EXPECT_EQ(zem_result_LuaUnregisterFunction(rh, "own", nullptr), 0);
  EXPECT_EQ(zem_result_LuaUnregisterFunction(rh, nullptr, nullptr), 0);
  EXPECT_EQ(zem_GetLastError(handle), 30);
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "own", "x", nullptr), 0);
  EXPECT_EQ(zem_GetLastError(handle), 30);
  // Handed to deletion: 70, and the list is not touched.
  engine->SetLastError(0);
  ASSERT_EQ(rg_WenJianSouSuoJieGuo::TakeHandleForDeletion(rh), 1);
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "own", "hi", Hello), 0);
  EXPECT_EQ(zem_GetLastError(handle), 70);
  EXPECT_EQ(zem_result_LuaUnregisterFunction(rh, "", "bye"), 0);
  EXPECT_EQ(r->luaFunctions.size(), 1u);
  // The handle is given back so that the next step tests only the effective flag; that flag is
  // then restored too, and the last removal shows the result works again.
  rg_WenJianSouSuoJieGuo::RestoreHandle(r);
  // Not alive: 70 as well.
  r->effective.store(0);
  engine->SetLastError(0);
  EXPECT_EQ(zem_result_LuaRegisterFunction(rh, "own", "hi", Hello), 0);
  EXPECT_EQ(zem_GetLastError(handle), 70);
  r->effective.store(1);
  EXPECT_EQ(zem_result_LuaUnregisterFunction(rh, "", "bye"), 1);
  EXPECT_TRUE(r->luaFunctions.empty());
}

TEST_F(LuaApi, StackFunctions) {
  ASSERT_EQ(zem_lua_RegisterFunction(handle, "", "probe", Probe), 1);
  // Probe returns 40 values, and select counts them on the script's side.
  EXPECT_EQ(Eval("select('#', probe(5, '7', 2.5, nil))"), "40");
  // Traced: 4 arguments; integers 5, 7 from the string '7', 0 for 2.5 and 0 for nil; the number
  // 2.5; argument 1 now a string; argument 4 without text; booleans 1, 1, 1, 0. The final 001 is 0
  // for index 5, 0 for index -5, and 1 because the top value is nil.
  EXPECT_EQ(g_seen, "4 5 7 0 0 2.500000 5(string) null41110 001");
  ASSERT_EQ(zem_lua_RegisterFunction(handle, "", "jprobe", JsonProbe), 1);
  Eval("jprobe({1, 2, 3}, 'a')");
  // The needed size is 8 on all three calls. The argument array has 13 characters and a
  // terminator, hence 14.
  EXPECT_EQ(g_seen, "8 8 untouched 8 [1,2,3] 14 [[1,2,3],\"a\"]");
  Eval("jprobe()");
  // A call without arguments gives an empty array, which is 2 characters and the terminator.
  EXPECT_EQ(g_seen.substr(g_seen.size() - 5), " 3 []");
  Eval("jprobe(1, print)");
  // A function has no JSON form, so the whole argument list fails with 0 and the buffer stays
  // empty.
  EXPECT_EQ(g_seen.substr(g_seen.size() - 3), " 0 ");
  zem_lua_UnregisterFunction(handle, "", "probe");
  zem_lua_UnregisterFunction(handle, "", "jprobe");
  // Null states.
  EXPECT_EQ(zem_lua_GetTop(nullptr), 0);
  EXPECT_EQ(zem_lua_ToString(nullptr, 1), nullptr);
  EXPECT_EQ(zem_lua_ToJson(nullptr, 1, nullptr, 0), 0);
  zem_lua_PushNil(nullptr);
  EXPECT_EQ(zem_lua_PushJson(nullptr, "[1]"), 0);
}

TEST_F(LuaApi, PushJson) {
  // A bare state is enough here, without libraries, sandbox or context.
  lua_State* L = luaL_newstate();
  EXPECT_EQ(zem_lua_PushJson(L, "{\"a\":[1,2]}"), 1);
  lua_getfield(L, -1, "a");
  ASSERT_TRUE(lua_istable(L, -1));
  lua_rawgeti(L, -1, 2);
  EXPECT_EQ(lua_tointeger(L, -1), 2);
  lua_settop(L, 0);
  EXPECT_EQ(zem_lua_PushJson(L, nullptr), 0);
  // A JSON text that is a lone string is refused like null, and the empty stack below shows that a
  // refusal pushes nothing.
  EXPECT_EQ(zem_lua_PushJson(L, "\"x\""), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  // Lenient texts as the engine reads them elsewhere.
  for (const char* text : {"[1,2,]", "[1,/*c*/2]", "［1，2］"}) {
    EXPECT_EQ(zem_lua_PushJson(L, text), 1) << text;
    ASSERT_TRUE(lua_istable(L, -1)) << text;
    // A length of 2 shows that the trailing comma adds no third element and that the comment and
    // the full-width signs do not disturb the split.
    EXPECT_EQ(lua_rawlen(L, -1), 2u) << text;
    lua_rawgeti(L, -1, 2);
    EXPECT_EQ(lua_tointeger(L, -1), 2) << text;
    lua_settop(L, 0);
  }
  lua_close(L);
}

}  // namespace
}  // namespace luatest
