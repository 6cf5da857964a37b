/*
 * Builds a small file table and a result object for each test and runs Lua scripts against them.
 * SetUp fills the table and lists the live ids in order; Prepare loads a script into the states of
 * params, and RunFilter or RunExec then runs it. Filter, Program and Eval chain these steps and
 * turn a failed preparation into {-1} or an "ERR:" text. The result keeps its Lua columns and
 * numbered texts itself, with a lock around the texts.
 */
#include "engine/lua/tests/lua_fixture.h"

#include "engine/foundation/message_box.h"
#include "engine/foundation/text/text_utils.h"

namespace luatest {

int32_t LuaTestResult::FindOrAddLuaColumn(const std::string& name, int32_t kind, int32_t slots) {
  if (name.empty()) return -1;
  // With the refusal of a ninth column below, this keeps push_back from reallocating, so a Column
  // keeps its address.
  if (columns.capacity() < 8) columns.reserve(8);
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) {
      // An existing column only grows: 5 slots asked of 10 change nothing, 20 add ten zeroed,
      // unwritten ones. Growing can move the cells, so a view taken earlier must be fetched again.
      if (int32_t(columns[i].cells.size()) < slots) {
        columns[i].cells.resize(size_t(slots));
        columns[i].written.resize(size_t(slots));
      }
      return int32_t(i);
    }
  if (columns.size() >= 8) return -1;
  columns.push_back({name, kind, std::vector<int64_t>(size_t(slots)), std::vector<uint8_t>(size_t(slots))});
  return int32_t(columns.size()) - 1;
}

int32_t LuaTestResult::FindLuaColumn(const std::string& name) {
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].name == name) return int32_t(i);
  return -1;
}

LuaColumnView LuaTestResult::LuaColumn(int32_t index) {
  if (index < 0 || index >= int32_t(columns.size())) return {};
  Column& c = columns[size_t(index)];
  return {true, c.kind, c.cells.data(), c.written.data(), int32_t(c.cells.size())};
}

int64_t LuaTestResult::InternLuaText(const std::string& text, bool* added) {
  std::lock_guard<std::mutex> g(textLock);
  auto it = textIndex.find(text);
  if (added) *added = it == textIndex.end();
  if (it != textIndex.end()) return it->second;
  texts.push_back(text);
  // A text's number is its position in texts, so the first one gets 0.
  return textIndex[text] = int64_t(texts.size()) - 1;
}

bool LuaTestResult::LuaTextAt(int64_t number, std::string* text) {
  std::lock_guard<std::mutex> g(textLock);
  if (number < 0 || number >= int64_t(texts.size())) return false;
  *text = texts[size_t(number)];
  return true;
}

void LuaFixture::SetUp() {
  zem::TakeRecordedMessageBoxes();
  db.SetOwner(&owner);
  dbtest::EnableAllFields(db);
  db.ResetFieldTable();
  root = dbtest::AddRow(db, "C:", -1, true);
  docs = dbtest::AddRow(db, "Docs", root, true);
  // Tests rely on these sizes and parents: f.size() > 100 picks 2000, 300 and 5000, and Docs has
  // five direct children, the root three.
  readme = dbtest::AddRow(db, "README", docs, false, 10);
  archive = dbtest::AddRow(db, "archive.tar.gz", docs, false, 2000);
  bashrc = dbtest::AddRow(db, ".bashrc", docs, false, 50);
  dotted = dbtest::AddRow(db, "a.", docs, false, 0);
  sub = dbtest::AddRow(db, "sub", docs, true);
  deep = dbtest::AddRow(db, "deep.txt", sub, false, 300);
  photos = dbtest::AddRow(db, "Photos 2024", root, true);
  photo = dbtest::AddRow(db, "PHOTO.JPG", photos, false, 5000);
  empty = dbtest::AddRow(db, "Empty", root, true);
  for (FileId id = 0; id < db.RowCount(); ++id)
    if (db.IsIdValid(id)) order.push_back(id);
  result = new LuaTestResult();
  result->input.fingerprint.store(1);
  params.memoryLimitBytes = 0;
}

void LuaFixture::TearDown() {
  // The states were prepared with a pointer to the result, so they go first.
  params.ReleaseVms();
  delete result;
  result = nullptr;
  zem::TakeRecordedMessageBoxes();
}

int32_t LuaFixture::Prepare(const std::string& script, int32_t mode, int32_t workers, int64_t budgetMs) {
  error.Clear();
  // A program gets the whole id list here, while RunFilter binds rows one at a time. The 1 after
  // the result is the fingerprint SetUp stored; a test cancels by storing another.
  return params.Prepare(nullptr, &db, zem::Utf8ToUtf16(script), mode, workers, mode ? order.data() : nullptr,
                        mode ? int32_t(order.size()) : 0, target ? target : result, 1, &error, 0, budgetMs);
}

std::vector<FileId> LuaFixture::RunFilter() {
  std::vector<FileId> out;
  params.SetTotal(int32_t(order.size()));
  for (size_t i = 0; i < order.size(); ++i) {
    params.BindFile(0, order[i], db.GetLiveRow(order[i]), int32_t(i));
    if (params.CallFilter(0)) out.push_back(order[i]);
  }
  return out;
}

std::vector<FileId> LuaFixture::Filter(const std::string& script) {
  if (!Prepare(script, 0)) return {-1};
  return RunFilter();
}

std::vector<FileId> LuaFixture::Program(const std::string& script, int64_t budgetMs) {
  if (!Prepare(script, 1, 1, budgetMs)) return {-1};
  IdList ids;
  if (!params.RunExec(ids)) return {-1};
  return std::vector<FileId>(ids.begin(), ids.end());
}

namespace {
int ResultToJson(lua_State* L) {
  std::string out;
  if (!WriteLuaJson(L, 1, out)) out = "NOJSON";
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}
}  // namespace

std::string LuaFixture::Eval(const std::string& expression, int32_t mode) {
  // The value goes to JSON inside the state through a registered helper.
  GlobalLuaFunctions().Add({"", "__json", ResultToJson});
  // For "1 + 1" this leaves the text 2 in the global __out, which outlives the chunk's locals.
  const std::string body = "local v = (" + expression + ") __out = __json(v)";
  std::string script = mode == 1 ? body + " return {}" : body + " return function(f) return true end";
  std::string value;
  if (!Prepare(script, mode, 1)) {
    value = "ERR:" + params.FirstError();
  } else {
    lua_State* L = params.State(0);
    // A filter's top level already ran in Prepare, so __out is set; a program runs only now.
    if (mode == 1) {
      IdList ids;
      if (!params.RunExec(ids)) value = "ERR:" + params.FirstError();
    }
    if (value.empty()) {
      lua_getglobal(L, "__out");
      value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "?";
      lua_pop(L, 1);
    }
  }
  GlobalLuaFunctions().Remove("", "__json");
  return value;
}

}  // namespace luatest
