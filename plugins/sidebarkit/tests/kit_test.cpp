// SidebarKit's text rules (JSON escaping, command ids, count texts, UTF-8
// and the cut that never splits a pair), the configuration scan and the
// worker with its hand-over.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>

#include "plugins/sidebarkit/sidebarkit.h"

namespace {

TEST(Kit, EscapeJsonStringEscapesQuotesBackslashesAndControlBytesOnly) {
  struct Case {
    std::string in, out;
  } const cases[] = {{"\"", "\\\""},       {"\\", "\\\\"},   {"\x01", "\\u0001"}, {"\n", "\\u000a"},
                     {"\t", "\\u0009"},    {"/", "/"},       {"中", "中"},         {"\x7f", "\x7f"},
                     {"a\"b\\c", "a\\\"b\\\\c"}, {"", ""},   {std::string("\x1f", 1), "\\u001f"}};
  for (const Case& c : cases) EXPECT_EQ(EscapeJsonString(c.in), c.out) << c.in;
}

TEST(Kit, ParseCommandNumberTakesOnlyPrefixVerbColonAndDigitsUpToAMilliard) {
  struct Case {
    const char* command;
    bool ok;
    int64_t value;
  } const cases[] = {{"cp:go:7", true, 7},
                     {"cp:go:007", true, 7},
                     {"cp:go:0", true, 0},
                     {"cp:go:1000000000", true, 1000000000},
                     {"cp:go:1000000001", false, 0},
                     {"cp:go:", false, 0},
                     {"cp:go:-1", false, 0},
                     {"cp:go:7a", false, 0},
                     {"cp:go7", false, 0},
                     {"qf:go:7", false, 0},
                     {"cp:gone:7", false, 0},
                     {nullptr, false, 0}};
  for (const Case& c : cases) {
    int64_t out = -99;
    EXPECT_EQ(ParseCommandNumber(c.command, "cp:", "go", &out), c.ok) << (c.command ? c.command : "null");
    EXPECT_EQ(out, c.ok ? c.value : -99) << (c.command ? c.command : "null");
  }
  // A thousand digits stop at the bound, not at an overflow.
  int64_t out = -99;
  EXPECT_FALSE(ParseCommandNumber(("cp:go:" + std::string(1000, '9')).c_str(), "cp:", "go", &out));
  EXPECT_TRUE(ParseCommandNumber(("cp:go:" + std::string(1000, '0') + "5").c_str(), "cp:", "go", &out));
  EXPECT_EQ(out, 5);
}

TEST(Kit, FormatCountWWritesTensOfThousandsWithOneTruncatedDecimal) {
  struct Case {
    int64_t n;
    const wchar_t* text;
  } const cases[] = {{0, L"0"},          {9999, L"9999"},      {10000, L"1w"},       {10999, L"1w"},
                     {12345, L"1.2w"},   {19999, L"1.9w"},     {1234567, L"123.4w"}, {-5, L"-5"},
                     {15000, L"1.5w"},   {100000, L"10w"},     {109999, L"10.9w"}};
  for (const Case& c : cases) EXPECT_EQ(FormatCountW(c.n), c.text) << c.n;
}

TEST(Kit, Utf8ConversionsAndCuts) {
  EXPECT_EQ(DecodeUtf8(static_cast<const char*>(nullptr)), L"");
  EXPECT_EQ(DecodeUtf8(""), L"");
  EXPECT_EQ(EncodeUtf8(L""), "");
  EXPECT_EQ(DecodeUtf8("中🕐"), L"中\U0001F550");
  EXPECT_EQ(EncodeUtf8(L"中\U0001F550"), "中🕐");
  const std::wstring pair = L"abc\U0001F550";  // the pair at units 4 and 5
  EXPECT_EQ(CutUnits(pair, 4), L"abc");
  EXPECT_EQ(CutUnits(pair, 5), pair);
  EXPECT_EQ(CutUnits(pair, 3), L"abc");
  EXPECT_TRUE(SameIgnoringAsciiCase(L"@扩展名:PDF", L"@扩展名:pdf"));
  EXPECT_FALSE(SameIgnoringAsciiCase(L"Ä", L"ä"));
}

TEST(Kit, DeeplyNestedOrBrokenJsonIsAbsentData) {
  picojson::value v;
  EXPECT_FALSE(SidebarParseJson(std::string(10000, '['), &v));
  EXPECT_FALSE(SidebarParseJson("{\"a\":", &v));
  SidebarParseJson(std::string("[\"\xff\0\"]", 6), &v);  // invalid UTF-8 and a NUL: no crash
  EXPECT_TRUE(SidebarParseJson("[{\"ID\":2.9}]", &v));
  EXPECT_EQ(SidebarJsonId(v.get<picojson::array>()[0].get<picojson::object>()), 2);
}

// The configuration values are found by a text scan, not parsed: the first
// quoted text after the key's colon, whatever lies between.
TEST(Kit, GetConfigValueTakesTheFirstQuotedTextAfterTheKeysColon) {
  struct Case {
    const char* config;
    const char* value;
  } const cases[] = {
      {"{\"显示条数\":\"30\"}", "30"},
      {"{\"显示条数\" : \" 7 \",\"b\":\"x\"}", " 7 "},
      {"{\"显示条数\":12,\"b\":\"x\"}", "b"},  // a number: the next quoted text, a key
      {"{\"a\":\"显示条数\",\"b\":\"9\"}", "9"},  // the key's text as a value counts too
      {"{\"显示条数\":\"open", ""},
      {"{\"显示条数\"}", ""},
      {"{\"其他\":\"1\"}", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(GetConfigValue(c.config, "显示条数"), c.value) << c.config;
}

// Dispatches this thread's messages until done() or about ms passed.
bool PumpUntil(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms && !done(); waited += 5) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(5);
  }
  return done();
}

// A shutdown that clears the context between the configuration's length and
// text calls (a worker still reading it past the shutdown's wait): the
// second call still goes to the function the first went to.
int g_configCalls = 0;
int32_t ConfigClearedBetweenCalls(ZemPluginHandle*, char* buf, int32_t len) {
  ++g_configCalls;
  if (!buf || len < 1) {
    SidebarKitClear();
    return 2;
  }
  memcpy(buf, "{}", 2);
  return 2;
}
int32_t AcceptGroups(ZemPluginHandle*, const char*) { return 0; }
void* Extension(ZemPluginHandle*, const char* name) {
  if (strcmp(name, "config.get") == 0) return reinterpret_cast<void*>(&ConfigClearedBetweenCalls);
  if (strcmp(name, "sidebar.set") == 0) return reinterpret_cast<void*>(&AcceptGroups);
  return nullptr;
}

TEST(Kit, TheConfigurationReadSurvivesAShutdownBetweenItsTwoCalls) {
  ZemHostApi host{};
  host.abi = 4;
  host.size = sizeof host;
  host.GetExtensionApi = Extension;
  ZemPluginHandle handle{};
  ASSERT_EQ(SidebarKitBind(&handle, &host), 0);
  EXPECT_EQ(ReadPluginConfig(), "{}");
  EXPECT_EQ(g_configCalls, 2);
  EXPECT_EQ(SidebarKit().configGet, nullptr);
}

TEST(Kit, AWorkersPublicationRunsOnTheStartingThreadAndStopEndsIt) {
  SidebarWorker w;
  std::atomic<int> counted{0};
  int published = 0;
  DWORD publishedOn = 0;
  ASSERT_TRUE(w.Start(
      L"ZemKitTestMsg",
      [&] {
        while (w.WaitForWork()) {
          ++counted;
          w.Publish();
        }
      },
      [&] {
        ++published;
        publishedOn = GetCurrentThreadId();
      }));
  EXPECT_FALSE(w.Start(L"ZemKitTestMsg", [] {}, [] {}));
  w.RequestWork();
  EXPECT_TRUE(PumpUntil([&] { return published == 1; }, 5000));
  EXPECT_EQ(publishedOn, GetCurrentThreadId());
  EXPECT_FALSE(w.Stopping());
  EXPECT_TRUE(w.Stop(5000));
  EXPECT_TRUE(w.Stopping());
  w.Publish();  // the window is gone: nothing arrives
  PumpUntil([] { return false; }, 100);
  EXPECT_EQ(published, 1);
  EXPECT_EQ(counted.load(), 1);
}

// A body that does not look at the stop: Stop gives up, the worker keeps
// its lock and events, and a later Stop sees it end.
TEST(Kit, AWorkerThatOutlivesStopKeepsItsState) {
  SidebarWorker w;
  std::atomic<bool> release{false}, stoppedSeen{false};
  ASSERT_TRUE(w.Start(
      L"ZemKitTestMsg",
      [&] {
        while (!release.load()) Sleep(5);
        stoppedSeen = w.Stopping();
        SidebarLocked l(w);
      },
      [] {}));
  EXPECT_FALSE(w.Stop(50));
  { SidebarLocked l(w); }
  release = true;
  EXPECT_TRUE(w.Stop(5000));
  EXPECT_TRUE(stoppedSeen.load());
  SidebarWorker never;
  EXPECT_TRUE(never.Stop(0));
  EXPECT_TRUE(never.Stopping());
}

}  // namespace
