// explorerlink's tag replies, byte for byte: candidates and values.
#include <gtest/gtest.h>

#include "plugins/explorerlink/explorerlink.h"
#include "plugins/explorerlink/tests/explorer_fixture.h"

namespace {

using explorertest::JsonEscaped;
using explorertest::TempTree;

// First element of a candidate reply that has rows. Its type differs from a row's, so the row
// counts below, which search for the row type, do not include it.
const char kSeparator[] = "{\"类型\":\"分割线\",\"值\":\"可转入的文件夹\"}";

// Begins with a comma because a row follows the separator or another row. The arguments go in as
// they are, so callers pass text already escaped for JSON: the path C:\a is handed over as C:\\a.
std::string Row(const std::string& value, const std::string& label, const std::string& hint) {
  return ",{\"类型\":\"输入值\",\"值\":\"" + value + "\",\"显示\":\"" + label + "\",\"提示\":\"" + hint + "\"}";
}

TEST(ExplorerTags, CandidatesCarryTheNameOrTheFullPathWhenNamesRepeat) {
  // No folders give an empty reply, not an object with an empty array.
  EXPECT_EQ(BuildTagCandidates({}), "");
  // "docs" and "Docs" differ only in case and count as the same name, so both rows carry the full
  // path as their value. "Music" occurs once and stays a bare name. The quote in the last name
  // checks the escaping of value, label and hint.
  FolderList list{MakeFolderEntry(L"C:\\a\\docs", L"docs"), MakeFolderEntry(L"C:\\Music", L""),
                  MakeFolderEntry(L"D:\\b\\Docs", L""), MakeFolderEntry(L"D:\\q\"x", L"")};
  // Filled in directly so that the second field keeps its blanks and tab; the expected row has
  // them trimmed.
  list.push_back(OpenFolderEntry{L"E:\\p", L" 空白 \t", L"", L"E:\\p\\*"});
  EXPECT_EQ(BuildTagCandidates(list),
            std::string("{\"可选输入\":[") + kSeparator + Row("C:\\\\a\\\\docs", "docs", "C:\\\\a\\\\docs") +
                Row("Music", "Music", "C:\\\\Music") + Row("D:\\\\b\\\\Docs", "Docs", "D:\\\\b\\\\Docs") +
                Row("q\\\"x", "q\\\"x", "D:\\\\q\\\"x") + Row("空白", "空白", "E:\\\\p") + "]}");

  FolderList many;
  for (int i = 0; i < 100; ++i) {
    wchar_t name[16];
    swprintf(name, 16, L"f%03d", i);
    many.push_back(MakeFolderEntry(std::wstring(L"C:\\") + name, L""));
  }
  const std::string reply = BuildTagCandidates(many);
  size_t rows = 0;
  for (size_t at = reply.find("输入值"); at != std::string::npos; at = reply.find("输入值", at + 1)) ++rows;
  EXPECT_EQ(rows, 80u);
  // f079 is the eightieth folder, and the "]}" right after its row shows that nothing follows it.
  EXPECT_NE(reply.find(Row("f079", "f079", "C:\\\\f079") + "]}"), std::string::npos);
  EXPECT_EQ(reply.find("f080"), std::string::npos);
}

// Long CJK paths: the reply stops before the host's 65,536 bytes with the
// first folders that fit, each row whole.
TEST(ExplorerTags, CandidatesStopBeforeTheHostsReplyLimit) {
  FolderList many;
  // Each path holds 290 characters of three UTF-8 bytes, 870 in all. The last part is the same
  // everywhere, so the path appears as value and as hint, over 1,740 bytes a row. Eighty rows
  // would need more than 139,000 bytes, so the byte limit is reached before the limit of 80 rows.
  for (int i = 0; i < 80; ++i) {
    std::wstring path = L"C:\\" + std::wstring(290, L'\x6587') + std::to_wstring(1000 + i);
    many.push_back(MakeFolderEntry(path + L"\\子", L""));
  }
  const std::string reply = BuildTagCandidates(many);
  EXPECT_LE(reply.size(), 65536u);
  // A shorter reply would make size() - 2 wrap around in the next check.
  ASSERT_GE(reply.size(), 2u);
  EXPECT_EQ(reply.substr(reply.size() - 2), "]}");
  size_t rows = 0;
  for (size_t at = reply.find("输入值"); at != std::string::npos; at = reply.find("输入值", at + 1)) ++rows;
  EXPECT_GT(rows, 10u);
  EXPECT_LT(rows, 80u);
  // The first folders, in order, and nothing of the first one left out.
  const std::string first = JsonEscaped(many[0].path);
  EXPECT_NE(reply.find("\"提示\":\"" + first + "\"}"), std::string::npos);
  // The numbers from 1000 up are the only digits in the reply, so each identifies its folder. With
  // 30 rows, 1029 must be present and 1030 absent.
  EXPECT_NE(reply.find(std::to_string(1000 + rows - 1)), std::string::npos);
  EXPECT_EQ(reply.find(std::to_string(1000 + rows)), std::string::npos);
}

TEST(ExplorerTags, AValueResolvesByPathNameOrTitle) {
  TempTree t;
  const std::wstring docs = t.Folder(L"a\\docs"), files = t.Folder(L"My Files"), desk = t.Folder(L"Users\\Ann\\Desktop");
  // Two parents, because one directory cannot normally hold both spellings on Windows. The bare
  // name is then ambiguous, while either full path still resolves.
  const std::wstring d1 = t.Folder(L"p\\dup"), d2 = t.Folder(L"q\\DUP");
  FolderList list{MakeFolderEntry(docs, L"Docs window"), MakeFolderEntry(desk, L"桌面"),
                  MakeFolderEntry(d1, L""),           MakeFolderEntry(d2, L""),
                  MakeFolderEntry(t.Root() + L"\\long", std::wstring(65, L'长')),
                  MakeFolderEntry(t.Root() + L"\\colon", L"a:b"), MakeFolderEntry(t.Root() + L"\\slash", L"a/b"),
                  MakeFolderEntry(t.Root() + L"\\blank", L"   ")};
  SortFolders(&list);
  // Turns matching by title off. The cases with an empty configuration show that it is on by
  // default.
  const std::string titlesOff = "{\"窗口标题也作词\":\"0\"}";
  const std::wstring share = L"\\\\tolvar-nohost.invalid\\share";
  // The expected query comes from FolderWildcardQuery itself, so these cases check which folder is
  // chosen, not how its query is spelled.
  auto query = [](const std::wstring& path) {
    return "{\"类型\":\"wildcard\",\"查询\":\"" + JsonEscaped(FolderWildcardQuery(path)) + "\"}";
  };
  // An empty reply means a well-formed request that found no single folder; the call still returns
  // 0.
  struct Case {
    std::string request, config, reply;
  } const cases[] = {
      {"{\"请求\":\"取值\",\"值\":\" docs \"}", "", query(docs)},
      {"{\"请求\":\"取值\",\"值\":\"do\\u0041cs\"}", "", query(docs)},  // the \u escape is dropped
      {"{\"请求\":\"取值\",\"值\":\"" + JsonEscaped(files) + "\"}", "", query(files)},
      {"{\"请求\":\"取值\",\"值\":\"" + JsonEscaped(files + L"\\") + "\"}", "", query(files)},
      {"{\"请求\":\"取值\",\"值\":\"桌面\"}", "", query(desk)},
      {"{\"请求\":\"取值\",\"值\":\"桌面\"}", titlesOff, ""},
      {"{\"请求\":\"取值\",\"值\":\"docs window\"}", "", query(docs)},
      {"{\"请求\":\"取值\",\"值\":\"dup\"}", "", ""},  // two folders of that name
      {"{\"请求\":\"取值\",\"值\":\"" + JsonEscaped(d2) + "\"}", "", query(d2)},
      {"{\"请求\":\"取值\",\"值\":\"" + explorertest::U8(std::wstring(65, L'长')) + "\"}", "", ""},
      {"{\"请求\":\"取值\",\"值\":\"a:b\"}", "", ""},
      {"{\"请求\":\"取值\",\"值\":\"a/b\"}", "", ""},
      {"{\"请求\":\"取值\",\"值\":\"X:\\\\nowhere\"}", "", ""},
      {"{\"请求\":\"取值\",\"值\":\"" + JsonEscaped(share) + "\"}", "", query(share)},  // never probed
      {"{\"请求\":\"取值\",\"值\":\"   \"}", "", ""},
      {"{\"请求\":\"取值\",\"值\":\"nothing\"}", "", ""},
  };
  for (const Case& c : cases) {
    // Starts non-empty to prove that a request without an answer clears the output.
    std::string reply = "stale";
    EXPECT_EQ(TagRequestReply(list, c.request.c_str(), [&c] { return c.config; }, &reply), 0) << c.request;
    EXPECT_EQ(reply, c.reply) << c.request;
  }
  // The configuration is read only when names give no answer.
  int reads = 0;
  std::string reply;
  TagRequestReply(list, "{\"请求\":\"取值\",\"值\":\"docs\"}", [&reads] {
    ++reads;
    return std::string();
  }, &reply);
  EXPECT_EQ(reads, 0);
}

// A typed path value is probed on the UI thread: never with the system's
// "no disk" box on, and the thread's own mode is back after the probe.
std::vector<unsigned> g_probeModes;

TEST(ExplorerTags, APathValueIsProbedWithTheErrorBoxesOff) {
  TempTree t;
  const std::wstring docs = t.Folder(L"docs");
  g_probeModes.clear();
  SetProbeObserver([](unsigned mode) { g_probeModes.push_back(mode); });
  const DWORD before = GetThreadErrorMode();
  // Starting from 0, any flag the observer sees was set for the probe, and the later comparison
  // with 0 proves it was taken back.
  SetThreadErrorMode(0, nullptr);
  const std::string values[] = {JsonEscaped(docs), "Q:\\\\nowhere", JsonEscaped(t.Root() + L"\\missing")};
  for (const std::string& v : values) {
    std::string reply;
    EXPECT_EQ(TagRequestReply({}, ("{\"请求\":\"取值\",\"值\":\"" + v + "\"}").c_str(), nullptr, &reply), 0);
  }
  EXPECT_EQ(GetThreadErrorMode(), 0u) << "the mode is restored";
  SetThreadErrorMode(before, nullptr);
  // Removed before the ASSERT below, which leaves the test on failure and would otherwise keep the
  // observer installed for later tests.
  SetProbeObserver(nullptr);
  ASSERT_EQ(g_probeModes.size(), 3u);
  for (unsigned mode : g_probeModes) EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
                                               unsigned{SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX});
}

TEST(ExplorerTags, MalformedRequestsAreRefused) {
  const FolderList list{MakeFolderEntry(L"C:\\a", L"")};
  for (const char* bad : {"", "{}", "{\"请求\":\"取值\"}", "{\"请求\":\"其他\"}", "{\"请求\":\"候选", "{\"请求\":\"候选\\",
                          "{\"请求\"}", "{\"请求\":\"取值\",\"值\":\"a\\u00\"}", "{\"请求\":5}"}) {
    std::string reply;
    EXPECT_EQ(TagRequestReply(list, bad, nullptr, &reply), -1) << bad;
    EXPECT_EQ(reply, "") << bad;
  }
  std::string reply;
  EXPECT_EQ(TagRequestReply(list, nullptr, nullptr, &reply), -1);
  // Other keys are ignored; the escapes \n \t and \/ decode.
  EXPECT_EQ(TagRequestReply(list, "{\"标识\":\"x\",\"请求\":\"\\u5019选\"}", nullptr, &reply), -1);
  EXPECT_EQ(TagRequestReply(list, "{\"标识\":\"x\",\"请求\" : \"候选\"}", nullptr, &reply), 0);
  EXPECT_EQ(reply, std::string("{\"可选输入\":[") + kSeparator + Row("a", "a", "C:\\\\a") + "]}");
  std::string v;
  // The escaped quote must not end the string, while the quote after the doubled backslash must.
  ASSERT_TRUE(ReadJsonStringValue("{\"值\":\"a\\nb\\tc\\/d\\\"e\\\\\"}", "值", &v));
  EXPECT_EQ(v, "a\nb\tc/d\"e\\");
}

}  // namespace
