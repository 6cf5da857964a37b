// Settings, theme and the JSON field reader, with a host table of the test's own.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/plugin/plugin.h"

namespace diskatlas {
namespace {

// The reader searches the text for the quoted key followed directly by a colon and does not track
// nesting, so the "a" inside "x" wins over the later one at the top. Missing or cut-off values
// give what is there, down to an empty string, and an unknown escape such as \q gives its letter.
TEST(JsonField, FirstOccurrenceEscapesAndLiterals) {
  struct Case {
    const char* json;
    const char* key;
    const wchar_t* want;
  } const cases[] = {
      {"{\"排序\":\"3\",\"侧栏收起\":\"1\"}", "排序", L"3"},
      {"{\"排序\":\"3\",\"侧栏收起\":\"1\"}", "侧栏收起", L"1"},
      {"{\"排序\" :\"3\"}", "排序", L""},  // a blank before the colon is not the key
      {"{\"a\": \t\"x\\\"y\\\\z\\/\"}", "a", L"x\"y\\z/"},
      {"{\"a\":\"\\u4e2d\\ud83d\\ude00\\n\"}", "a", L"中\xD83D\xDE00\n"},
      {"{\"a\":\"\\q\"}", "a", L"q"},
      {"{\"a\":12,\"b\":true}", "a", L"12"},
      {"{\"b\":true}", "b", L"true"},
      {"{\"a\":\"unterminated", "a", L"unterminated"},
      {"{\"x\":{\"a\":\"deep\"},\"a\":\"top\"}", "a", L"deep"},
      {"{\"a\":", "a", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(JsonFieldText(c.json, c.key), c.want) << c.json;
}

TEST(StoredValues, SortModeWidthAndTheme) {
  // Leading blanks, a plus sign and trailing characters are accepted, and empty text reads as 0. A
  // number outside 0 to 3 gives -1, which callers can tell from a mode.
  EXPECT_EQ(SortModeFromText(L"3"), 3);
  EXPECT_EQ(SortModeFromText(L""), 0);
  EXPECT_EQ(SortModeFromText(L" +2x"), 2);
  EXPECT_EQ(SortModeFromText(L"4"), -1);
  EXPECT_EQ(SortModeFromText(L"-1"), -1);
  EXPECT_EQ(SideBarWidthFromText(L"640"), 640);
  EXPECT_EQ(SideBarWidthFromText(L"641"), -1);
  EXPECT_EQ(SideBarWidthFromText(L"179"), -1);
  EXPECT_EQ(SideBarWidthFromText(L"300ab"), 300);

  ThemeColours c;
  // A colour needs # and six hex digits in either case. A refused entry leaves its default and
  // does not stop the others from being applied.
  ApplyThemeJson("{\"dim\":\"#abcdef\",\"text\":\"#12345\",\"accent\":\"#12G456\",\"bg1\":\"#FFFFFF\"}", &c);
  EXPECT_EQ(c.dim.r, 0xAB);
  EXPECT_EQ(c.dim.b, 0xEF);
  EXPECT_EQ(c.text.r, 0xE8) << "six characters: kept";
  EXPECT_EQ(c.accent.r, 0x7C) << "a G among the digits: kept";
  EXPECT_EQ(c.bg1.g, 0xFF);
}

// A host table with DataRead/DataWrite over a map, the theme slots and config.get/set.
std::map<std::string, std::string> g_data;
std::string g_config;
// Kept apart from g_config, so a write does not change what later reads return.
std::string g_configWritten;
int g_themeCalls = 0, g_themeOfCalls = 0;

// Without a usable buffer it returns the full size, so a caller can ask first and allocate after.
// Otherwise it returns the bytes copied and adds a zero only if there is room: three bytes into a
// buffer of 3 end without one, into 4 with one.
int32_t CopyOut(const std::string& text, char* buf, int32_t len) {
  if (!buf || len < 1) return static_cast<int32_t>(text.size());
  int32_t n = std::min<int32_t>(len, static_cast<int32_t>(text.size()));
  memcpy(buf, text.data(), n);
  if (n < len) buf[n] = 0;
  return n;
}
// A missing name gives a negative result, which differs from an empty value's 0.
int32_t DataRead(ZemPluginHandle*, const char* name, char* buf, int32_t len) {
  auto it = g_data.find(name);
  return it == g_data.end() ? -5 : CopyOut(it->second, buf, len);
}
int32_t DataWrite(ZemPluginHandle*, const char* name, const void* data, int32_t length) {
  g_data[name] = std::string(static_cast<const char*>(data), length);
  return 0;
}
// The two theme slots return different colours, so the resulting dim.b shows which one was used.
int32_t ThemeJson(ZemPluginHandle*, char* buf, int32_t len) {
  ++g_themeCalls;
  return CopyOut("{\"dim\":\"#010203\"}", buf, len);
}
int32_t ThemeJsonOf(ZemPluginHandle*, ZemWindowToken, char* buf, int32_t len) {
  ++g_themeOfCalls;
  return CopyOut("{\"dim\":\"#040506\"}", buf, len);
}
int32_t ConfigGet(ZemPluginHandle*, char* buf, int32_t len) { return CopyOut(g_config, buf, len); }
int32_t ConfigSet(ZemPluginHandle*, const char* json) {
  g_configWritten = json;
  return 0;
}

// Each test gets a fresh state wired to this host table and empty stores. The table is a member of
// the fixture, so TearDown resets the state before its api pointer would dangle.
class HostSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    api.abi = 4;
    api.size = 272;
    api.DataRead = DataRead;
    api.DataWrite = DataWrite;
    api.ThemeJson = ThemeJson;
    api.ThemeJsonOf = ThemeJsonOf;
    // The reset comes first because it would wipe the pointers set below.
    State() = PluginState();
    State().api = &api;
    State().configGet = ConfigGet;
    State().configSet = ConfigSet;
    g_data.clear();
    g_config.clear();
    g_configWritten.clear();
  }
  void TearDown() override { State() = PluginState(); }
  ZemHostApi api{};
};

TEST_F(HostSettings, TheFourSettingsAreReadWhenAWindowIsMade) {
  g_config = "{\"排序\":\"3\",\"侧栏收起\":\"1\"}";
  g_data["侧栏宽度"] = "300ab";
  // The trailing newline is deliberate: consent is compared exactly, unlike the width, where 300ab
  // reads as 300.
  g_data["已同意隐私条款"] = "1\n";
  ReadWindowSettings();
  EXPECT_EQ(State().sortMode, 3);
  EXPECT_TRUE(State().sideBarCollapsed);
  EXPECT_EQ(State().sideBarWidth, 300);
  EXPECT_FALSE(State().privacyConsented) << "only the exact text 1";

  // Out-of-range values leave what is there.
  g_config = "{\"排序\" :\"2\",\"侧栏收起\":\"0\"}";
  // Both widths are refused, so the 300 read earlier has to survive.
  for (const char* width : {"641", "179"}) {
    g_data["侧栏宽度"] = width;
    ReadWindowSettings();
    EXPECT_EQ(State().sideBarWidth, 300) << width;
  }
  EXPECT_EQ(State().sortMode, 0) << "a blank before the colon reads as no value, which is 0";
  EXPECT_FALSE(State().sideBarCollapsed);
  g_data["侧栏宽度"] = "640";
  g_data["已同意隐私条款"] = "1";
  ReadWindowSettings();
  EXPECT_EQ(State().sideBarWidth, 640);
  EXPECT_TRUE(State().privacyConsented);
}

TEST_F(HostSettings, WritesAndTheSortModeOfAChangedConfiguration) {
  WriteConfigValue("侧栏收起", L"1");
  EXPECT_EQ(g_configWritten, "{\"侧栏收起\":\"1\"}");
  WriteDataText("侧栏宽度", L"640");
  EXPECT_EQ(g_data["侧栏宽度"], "640");

  // ChangedSortMode gets the changed names as a JSON array and reads the configuration again. It
  // returns a mode only if the sort key is listed and the value differs from the current one;
  // otherwise, and for null, -1.
  g_config = "{\"排序\":\"2\"}";
  EXPECT_EQ(ChangedSortMode("[\"排序\"]"), 2);
  State().sortMode = 2;
  EXPECT_EQ(ChangedSortMode("[\"排序\"]"), -1) << "the same again";
  EXPECT_EQ(ChangedSortMode("[\"侧栏收起\"]"), -1);
  EXPECT_EQ(ChangedSortMode(nullptr), -1);
}

TEST_F(HostSettings, TheEvaluationHostsAreSettingsReadAgainWhenTheyChange) {
  EXPECT_FALSE(EvaluationConfigured()) << "nothing set";
  // A host without a port gets 8096; blanks around a value are dropped.
  g_config = "{\"评估服务主机\":\"eval.example.com\",\"评估服务备用主机\":\" 127.0.0.1:9000 \"}";
  ReadWindowSettings();
  EvaluationService s = ServiceSettings();
  EXPECT_EQ(s.primary.name, L"eval.example.com");
  EXPECT_EQ(s.primary.port, 8096);
  EXPECT_EQ(s.fallback.name, L"127.0.0.1");
  EXPECT_EQ(s.fallback.port, 9000);
  EXPECT_TRUE(EvaluationConfigured());
  g_config = "{\"评估服务备用主机\":\"b.example.com\"}";
  // An unrelated name does not cause a new read, so the old primary stays although g_config has
  // already changed.
  EXPECT_FALSE(ChangedServiceHosts("[\"排序\"]"));
  EXPECT_EQ(ServiceSettings().primary.name, L"eval.example.com");
  // One of the two names is enough to read both hosts again: the primary is now gone and the
  // fallback has a new value.
  EXPECT_TRUE(ChangedServiceHosts("[\"评估服务主机\"]"));
  s = ServiceSettings();
  EXPECT_EQ(s.primary.name, L"");
  EXPECT_EQ(s.fallback.name, L"b.example.com");
  EXPECT_TRUE(EvaluationConfigured()) << "the fallback alone";
  g_config = "{}";
  EXPECT_TRUE(ChangedServiceHosts("[\"评估服务备用主机\"]"));
  EXPECT_FALSE(EvaluationConfigured());

  // A refused text gives an empty name together with the default port, never half a result. Port
  // 65535 is the highest accepted, while 0, 65536, an empty port and 8x refuse the whole value.
  const struct {
    const wchar_t* text;
    const wchar_t* name;
    INTERNET_PORT port;
  } hosts[] = {{L"", L"", 8096},           {L"  ", L"", 8096},       {L"h:80", L"h", 80},
               {L"h:65535", L"h", 65535},  {L"h:0", L"", 8096},      {L"h:65536", L"", 8096},
               {L"h:", L"", 8096},         {L"h:8x", L"", 8096},     {L"a b", L"", 8096},
               {L"http://h", L"", 8096},   {L"h/x", L"", 8096},      {L"\th.example\t", L"h.example", 8096}};
  for (const auto& h : hosts) {
    const EvaluationHost got = ParseServiceHost(h.text);
    EXPECT_EQ(got.name, h.name) << WideToUtf8(h.text);
    EXPECT_EQ(got.port, h.port) << WideToUtf8(h.text);
  }
}

// A stored consent counts only for the hosts it recorded.
TEST_F(HostSettings, AStoredConsentCountsForTheHostsItWasGivenFor) {
  const struct {
    const char *agreed, *hosts, *config;
    bool counts;
  } cases[] = {
      {"1", "a:8096\n", "{\"评估服务主机\":\"a\"}", true},
      {"1", "a:8096\n", "{\"评估服务主机\":\" a:8096\"}", true},
      {"1", "a:8096\n", "{\"评估服务主机\":\"b\"}", false},
      {"1", "a:8096\n", "{\"评估服务主机\":\"a:8097\"}", false},
      {"1", "a:8096\n", "{\"评估服务主机\":\"a\",\"评估服务备用主机\":\"b\"}", false},
      {"1", "a:8096\nb:9\n", "{\"评估服务主机\":\"a\",\"评估服务备用主机\":\"b:9\"}", true},
      {"1", "", "{\"评估服务主机\":\"a\"}", false},  // agreed before hosts were recorded
      {"0", "a:8096\n", "{\"评估服务主机\":\"a\"}", false},
      {"1", "", "{}", false},
  };
  for (const auto& c : cases) {
    g_data.clear();
    g_data["已同意隐私条款"] = c.agreed;
    // An empty list is left out of the store, so the read fails as it does when no hosts were ever
    // recorded.
    if (*c.hosts) g_data["已同意的评估服务主机"] = c.hosts;
    g_config = c.config;
    ReadWindowSettings();
    EXPECT_EQ(ConsentedToServiceHosts(), c.counts) << c.hosts << " " << c.config;
  }
  // Agreeing records the hosts set now.
  g_data.clear();
  g_config = "{\"评估服务主机\":\"a\",\"评估服务备用主机\":\"b:9\"}";
  // RecordConsent writes the hosts held in the state, so the settings have to be read before it.
  ReadWindowSettings();
  RecordConsent();
  EXPECT_EQ(g_data["已同意隐私条款"], "1");
  EXPECT_EQ(g_data["已同意的评估服务主机"], "a:8096\nb:9\n");
  EXPECT_EQ(ConsentHostsText(), L"路径将以明文 HTTP 发送至 a:8096, 备用 b:9");
}

// A value that is not empty but refused is named in the side bar with why.
TEST_F(HostSettings, ARefusedHostValueIsNamedWithTheReason) {
  const struct {
    const wchar_t* text;
    const wchar_t* reason;  // a part of the reason; null: used, no reason
  } cases[] = {
      {L"", nullptr},
      {L"h.example:9", nullptr},
      {L"http://h", L"http://"},
      {L"http://h:80", L"http://"},
      {L"https://h/Evaluation", L"http://"},
      {L"[::1]:8096", L"IPv6"},
      {L"::1", L"IPv6"},
      {L"fe80::1", L"IPv6"},
      {L"h/x", L"路径"},
      {L"h:0", L"端口"},
      {L"h:99999", L"端口"},
      {L"a b", L"空格"},
  };
  for (const auto& c : cases) {
    const std::wstring why = RefusedHostReason(c.text);
    if (!c.reason) {
      EXPECT_TRUE(why.empty()) << WideToUtf8(c.text);
      continue;
    }
    // RefusedHostReason and ParseServiceHost have to agree: a value with a reason must also parse
    // to no host.
    EXPECT_EQ(ParseServiceHost(c.text).name, L"") << WideToUtf8(c.text);
    EXPECT_NE(why.find(c.reason), std::wstring::npos) << WideToUtf8(c.text) << ": " << WideToUtf8(why);
  }
  g_config = "{\"评估服务主机\":\"http://eval.example.com\"}";
  ReadWindowSettings();
  EXPECT_FALSE(EvaluationConfigured());
  const std::wstring text = UnconfiguredText();
  // Position 0 means the text starts with the setting's name, its refused value and the reason.
  EXPECT_EQ(text.find(L"「评估服务主机」的值「http://eval.example.com」未被采用: 不要写 http://"), 0u) << WideToUtf8(text);
  g_config = "{}";
  ReadWindowSettings();
  EXPECT_EQ(UnconfiguredText().find(L"在插件设置中填写"), 0u) << "nothing set, nothing refused";
}

TEST_F(HostSettings, TheThemeComesFromThemeJsonOfOrFromAnOldTablesThemeJson) {
  ReadTheme();
  EXPECT_EQ(g_themeOfCalls, 1);
  EXPECT_EQ(State().theme.dim.b, 0x06);
  // The table's size decides, not the pointer: ThemeJsonOf is still set, but a table of 248 bytes
  // ends before it, so ThemeJson is called instead.
  api.size = 248;
  ReadTheme();
  EXPECT_EQ(g_themeCalls, 1);
  EXPECT_EQ(State().theme.dim.b, 0x03);
}

// With no host table and no config functions, reads leave the defaults and the write is dropped
// without a call.
TEST_F(HostSettings, WithoutTheHostEverythingReadsAsDefaults) {
  State().api = nullptr;
  State().configGet = nullptr;
  State().configSet = nullptr;
  ReadWindowSettings();
  ReadTheme();
  WriteConfigValue("排序", L"1");
  EXPECT_EQ(State().sortMode, 0);
  EXPECT_EQ(State().sideBarWidth, 280);
  EXPECT_EQ(State().theme.dim.r, 0x8A);
  EXPECT_TRUE(g_configWritten.empty());
}

}  // namespace
}  // namespace diskatlas
