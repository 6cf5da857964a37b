// querysmith.dll as the program loads it, in the test host (bin\plugin_host.exe)
// with its manifest: the search-box menu into the host's buffers, the kw-sql
// mode's window choice and its one retry, the skin event and disabling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/sidebarkit/testing/host_run.h"

namespace {

// The host's output rule for a reply: a JSON string.
std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A host script: settings.get answers the window's language, the calls.
std::string Script(const std::string& language, const std::string& calls, const std::string& more = "") {
  return "{\"extensions\":{\"settings.get\":{\"text\":" + JsonText("{\"语言\":\"" + language + "\"}") + "}" + more +
         "},\"calls\":[" + calls + "]}";
}

std::string Menu(const std::string& label) {
  return "[{\"标识\":\"open-sqlgen\",\"文字\":\"" + label + "\",\"顺序\":0}]";
}

TEST(Host, TheSearchBoxMenuIntoTheHostsBuffers) {
  const std::string zh = Menu("SQL 生成器");
  const int n = static_cast<int>(zh.size());
  struct Case {
    const char* place;
    std::string buffer;  // the call's buffer members
    std::string line;    // "call BuildMenu -> ..."
  } cases[] = {
      {"fileCtx", "\"size\":200", "0 \"\""},
      {"sidebar", "\"size\":200", "0 \"\""},
      {"searchBox", "\"size\":" + std::to_string(n), "-7 \"\""},
      {"searchBox", "\"size\":" + std::to_string(n + 1), std::to_string(n) + " " + Quoted(zh)},
      {"searchBox", "\"size\":100,\"null\":true", std::to_string(n) + " \"\""},
      {"searchBox", "\"size\":0", std::to_string(n) + " \"\""},
  };
  std::string calls;
  for (const Case& c : cases) {
    calls += std::string(calls.empty() ? "" : ",") + "{\"export\":\"BuildMenu\",\"place\":\"" + c.place +
             "\",\"token\":4," + c.buffer + "}";
  }
  SidebarHostRun host(L"querysmith");
  std::string out = host.Run(Script("zh", calls));
  ASSERT_NE(out.find("loaded\n"), std::string::npos) << out;
  std::vector<std::string> menus = OutputLines(out, "call BuildMenu -> ");
  ASSERT_EQ(menus.size(), std::size(cases)) << out;
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(menus[i], cases[i].line) << i;

  // The label in the window's language, raw UTF-8 (no \u escapes).
  const struct {
    const char* code;
    const char* label;
  } langs[] = {{"en", "SQL Generator"}, {"th", "ตัวสร้าง SQL"}};
  for (const auto& l : langs) {
    out = host.Run(Script(l.code, "{\"export\":\"BuildMenu\",\"place\":\"searchBox\",\"token\":4,\"size\":256}"));
    const std::string label = Menu(l.label);
    EXPECT_EQ(OutputLines(out, "call BuildMenu -> "),
              std::vector<std::string>{std::to_string(label.size()) + " " + Quoted(label)})
        << out;
  }
}

// The keyword mode: no builder, a closed window 5 is retried once in the main
// window; window 0 goes to the last window; with the builder open the SQL
// goes through it to the asking window, which becomes the last; the skin
// event re-reads that window's theme only for it or for 0; disabled, the
// builder is gone and the mode goes straight to that window, no retry.
TEST(Host, TheKeywordModesWindowsAndItsOneRetry) {
  const std::string calls =
      R"({"export":"OnSearchMode","mode":"wildcard","token":5,"text":"x"},)"
      R"({"export":"OnSearchMode","mode":"kw-sql","token":5,"text":""},)"
      R"({"export":"OnSearchMode","mode":"kw-sql","token":5,"text":"报告"},)"
      R"({"export":"OnSearchMode","mode":"kw-sql","token":0,"text":"报告"},)"
      R"({"export":"OnCommand","command":"open-sqlgen","token":3},)"
      R"({"export":"OnSearchMode","mode":"kw-sql","token":7,"text":"报告"},)"
      R"({"export":"OnEvent","event":16,"a1":9},)"
      R"({"export":"OnEvent","event":16,"a1":0},)"
      R"({"export":"OnDisabled"},)"
      R"({"export":"OnSearchMode","mode":"kw-sql","token":0,"text":"报告"})";
  SidebarHostRun host(L"querysmith");
  const std::string out = host.Run(
      "{\"slots\":{\"SetSearchText\":{\"answers\":[{\"result\":-5},{\"result\":0},{},{},{\"result\":-5}]}},"
      "\"extensions\":{\"settings.get\":{\"text\":" + JsonText("{\"语言\":\"zh\"}") + "}},\"calls\":[" + calls + "]}");
  ASSERT_NE(out.find("\ndone\n"), std::string::npos) << out;
  EXPECT_EQ(OutputLines(out, "call OnSearchMode -> "),
            (std::vector<std::string>{"0", "1", "1", "1", "1", "1"}))
      << out;
  // Window, run, and the same SQL each time.
  std::vector<std::string> texts = OutputLines(out, "slot SetSearchText ");
  const std::vector<std::string> windows = {"5", "0", "0", "7", "7"};
  ASSERT_EQ(texts.size(), windows.size()) << out;
  const std::string sql = texts[0].substr(texts[0].find(' ') + 1);
  EXPECT_NE(sql.find("FName LIKE '%报告%'"), std::string::npos) << sql;
  EXPECT_EQ(sql.substr(sql.size() - 8), " \"sql\" 1") << sql;
  for (size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(texts[i], windows[i] + " " + sql) << i;
  // The skin event (its slot calls come before its "call" line): nothing for
  // window 9, the builder's window's theme for 0.
  const size_t e9 = out.find("call OnEvent\n"), e0 = out.find("call OnEvent\n", e9 + 1);
  ASSERT_NE(e0, std::string::npos) << out;
  const size_t before = out.rfind("call OnSearchMode", e9);
  const std::string forNine = out.substr(before, e9 - before);
  const std::string forZero = out.substr(e9, e0 - e9);
  EXPECT_EQ(forNine.find("slot ThemeJsonOf"), std::string::npos) << forNine;
  EXPECT_NE(forZero.find("slot ThemeJsonOf 7 "), std::string::npos) << forZero;
}

}  // namespace
