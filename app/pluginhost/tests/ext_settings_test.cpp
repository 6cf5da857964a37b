// settings.get/set, settings.global.get/set and nl.sentence, called by name
// as a plug-in calls them, over the recording window model.
#include <picojson.h>

#include <cstring>
#include <set>
#include <string>
#include <thread>

#include "app/pluginhost/contrib.h"
#include "app/pluginhost/ext_functions.h"
#include "app/pluginhost/tests/fake_ext.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/win32.h"

namespace {

using GetFn = ZemExt_SettingsGet_Fn;
using SetFn = ZemExt_SettingsSet_Fn;
using GlobalGetFn = ZemExt_SettingsGlobalGet_Fn;
using GlobalSetFn = ZemExt_SettingsGlobalSet_Fn;
using SentenceFn = ZemExt_NlSentence_Fn;

// Every call that changed something, without the current-window switches.
std::string Changes() {
  std::string out;
  for (const std::string& c : FakeWindowCalls()) {
    if (c.rfind("cur ", 0) == 0) continue;
    out += (out.empty() ? "" : "; ") + c;
  }
  FakeWindowCalls().clear();
  return out;
}

class ExtSettings : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    FakeModule m;
    m.events = true;
    m.onEvent = [this](ZemPluginHandle*, int32_t, uint64_t) {
      if (nested_) nestedResult_ = set_(h_, 0, nested_);
    };
    AddFake("a", m);
    StartOnThisThread();
    h_ = Record(L"a")->handle;
    FakeExt() = FakeExtProgram();
    FakeExt().profiles = {L"默认窗口", L"报告", L"图片"};
    for (int p = 0; p < 3; ++p) FakeExtAddWindow(p);
    Windows().cur = FakeWindow(2);
    for (int p = 0; p < 3; ++p) FakeExtOf(FakeWindow(p)).facts.skin = L"default";
    FakeWindowCalls().clear();
    const ZemHostApi* api = ZemPluginHostApi();
    get_ = reinterpret_cast<GetFn>(api->GetExtensionApi(h_, "settings.get"));
    set_ = reinterpret_cast<SetFn>(api->GetExtensionApi(h_, "settings.set"));
    globalGet_ = reinterpret_cast<GlobalGetFn>(api->GetExtensionApi(h_, "settings.global.get"));
    globalSet_ = reinterpret_cast<GlobalSetFn>(api->GetExtensionApi(h_, "settings.global.set"));
    sentence_ = reinterpret_cast<SentenceFn>(api->GetExtensionApi(h_, "nl.sentence"));
    ASSERT_TRUE(get_ && set_ && globalGet_ && globalSet_ && sentence_);
  }
  std::string Get(uint64_t token) {
    char buf[2048];
    const int32_t n = get_(h_, token, buf, sizeof buf);
    return n < 0 ? "code " + std::to_string(n) : std::string(buf, static_cast<size_t>(n));
  }
  uint64_t Token(int slot) { return static_cast<uint64_t>(slot); }

  ZemPluginHandle* h_ = nullptr;
  GetFn get_ = nullptr;
  SetFn set_ = nullptr;
  GlobalGetFn globalGet_ = nullptr;
  GlobalSetFn globalSet_ = nullptr;
  SentenceFn sentence_ = nullptr;
  const char* nested_ = nullptr;
  int32_t nestedResult_ = 99;
};

TEST_F(ExtSettings, TheLookupGivesEachOfTheFortySixNamesItsOwnFunction) {
  const ZemHostApi* api = ZemPluginHostApi();
  const char* names[] = {
      "settings.get",     "settings.set",     "settings.global.get", "settings.global.set", "windows.enum",
      "window.state",     "window.cmd",       "window.create",       "window.ensure",       "window.move",
      "modes.list",       "modes.add",        "modes.remove",        "modes.apply",         "plugins.list",
      "plugins.state",    "msg.send",         "msg.broadcast",       "skins.list",          "window.selection",
      "langs.list",       "window.result",    "drag.lastPaths",      "config.get",          "config.set",
      "sidebar.set",      "hosted.folders",   "hosted.toggle",       "hosted.chain",        "ui.input",
      "url.run",          "window.capture",   "window.select",       "clipboard.files",     "search.chainSet",
      "settings.window",  "settings.capture", "window.snippet",      "ui.confirm",          "nl.sentence",
      "plugins.setEnable", "plugins.config",  "plugins.configSet",   "market.window",       "market.capture",
      "chain.sentences"};
  static_assert(std::size(names) == 46);
  std::set<void*> seen;
  for (const char* name : names) {
    void* fn = api->GetExtensionApi(h_, name);
    EXPECT_NE(fn, nullptr) << name;
    seen.insert(fn);
  }
  EXPECT_EQ(seen.size(), 46u);
  for (const char* name : {"Settings.Get", "settings.get ", " settings.get", "settings", "window.state\n", "url",
                           "market.capture2", ""})
    EXPECT_EQ(api->GetExtensionApi(h_, name), nullptr) << name;
  EXPECT_EQ(api->GetExtensionApi(nullptr, "settings.get"), nullptr);
}

TEST_F(ExtSettings, GetWritesEveryKeyInOrderAndFollowsTheCopyRule) {
  ZemExtWindowFacts& f = FakeExtOf(FakeWindow(1)).facts;
  f.view = 7;  // outside the table: reported as list
  f.zoomTenths = 12;
  f.preview = true;
  f.previewWidth = 400;
  f.sidebar = true;
  f.sidebarWidth = 208;
  f.timeDisplay = 2;
  f.language = 2;
  f.searchMode = 4;
  f.name = L"报\"告";
  const std::string expected =
      R"({"窗口名称":"报\"告","主窗":false,"档案槽":1,"视图":"list","页面缩放":120,"皮肤":"default","预览":true,)"
      R"("预览宽度":400,"置顶":false,"失焦行为":0,"显示控制按钮":false,"显示筛选框":false,"显示状态栏":false,)"
      R"("显示侧栏":true,"侧栏宽度":208,"任务栏图标":false,"鼠标打开":0,"默认选中":0,"时间显示方式":2,)"
      R"("语言":"en","搜索模式":"lua-exec"})";
  EXPECT_EQ(Get(Token(1)), expected);
  // The window was current for the call only.
  EXPECT_EQ(FakeWindowCalls(), (std::vector<std::string>{"cur w1", "cur w2"}));
  // A size query, then a buffer of exactly that size: no NUL added.
  const int32_t size = get_(h_, Token(1), nullptr, 0);
  EXPECT_EQ(size, static_cast<int32_t>(expected.size()));
  std::string exact(static_cast<size_t>(size) + 1, '#');
  EXPECT_EQ(get_(h_, Token(1), exact.data(), size), size);
  EXPECT_EQ(exact.back(), '#');
  char small[8];
  EXPECT_EQ(get_(h_, Token(1), small, 8), 8);
  EXPECT_EQ(std::string(small, 8), expected.substr(0, 8));
  // Token 0 is the main window; a stale token and a slot above 127 are gone.
  EXPECT_NE(Get(0).find(R"("窗口名称":"默认窗口","主窗":true,"档案槽":0)"), std::string::npos);
  EXPECT_EQ(Get(Token(1) | (7ull << 32)), "code -5");
  EXPECT_EQ(Get(200), "code -5");
  ZemPluginHandle copy = *h_;
  char buf[16];
  EXPECT_EQ(get_(&copy, 0, buf, sizeof buf), -1);
  EXPECT_EQ(get_(nullptr, 0, buf, sizeof buf), -1);
}

TEST_F(ExtSettings, SetChecksEveryMemberBeforeItAppliesAny) {
  std::string deep(1000, '[');
  deep += std::string(1000, ']');
  std::string many = "{";
  for (int i = 0; i < 10000; ++i) many += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  many += "}";
  const struct {
    std::string json;
    int32_t result;
    std::string changes;
  } cases[] = {
      {R"({"页面缩放":49})", -1, ""},
      {R"({"侧栏宽度":401})", -1, ""},
      {R"({"页面缩放":125})", 0, "set w1 cur=w1 页面缩放 12"},
      {R"({"页面缩放":200})", 0, "set w1 cur=w1 页面缩放 20"},
      {R"({"预览宽度":100})", 0, "set w1 cur=w1 预览宽度 280"},
      {R"({"预览宽度":99999})", 0, "set w1 cur=w1 预览宽度 32767"},
      {R"({"预览宽度":3000000000})", -1, ""},
      {R"({"视图":"list","失焦行为":2})", -1, ""},
      {R"({"视图":"List"})", -1, ""},
      {R"({"皮肤":""})", -1, ""},
      {R"({"皮肤":"glass"})", -5, ""},
      {R"({"皮肤":"default"})", 0, ""},  // the window's own skin: nothing, no event
      {R"({"语言":"xx"})", -5, ""},
      {R"({"语言":"auto","时间显示方式":1})", 0, "set w1 cur=w1 时间显示方式 1; set w1 cur=w1 语言 -1"},
      {R"({"搜索模式":"lua"})", 0, "set w1 cur=w1 搜索模式 3"},
      {R"({"搜索模式":"Lua"})", -1, ""},
      {R"({"预览":1})", -1, ""},
      {R"({"预览":false})", 0, ""},  // unchanged
      {R"({"预览":true})", 0, "set w1 cur=w1 预览 1"},
      {R"({"视图":null})", -1, ""},
      {R"({"视图":"details","其他":null})", 0, "set w1 cur=w1 视图 2"},
      {R"({"显示侧栏":true,"侧栏宽度":300})", 0, "set w1 cur=w1 侧栏宽度 300; set w1 cur=w1 显示侧栏 1"},
      {R"({"失焦行为":-0,"鼠标打开":0.9})", 0, "set w1 cur=w1 失焦行为 0; set w1 cur=w1 鼠标打开 0"},
      {R"({"失焦行为":1e300})", -1, ""},
      {R"({"失焦行为":NaN})", -1, ""},
      {R"({"打开提权":true})", -1, ""},
      {R"({"窗口名称":"x"})", -1, ""},
      {"[1]", -1, ""},
      {"5", -1, ""},
      {"{", -1, ""},
      {"", -1, ""},
      {deep, -1, ""},
      {many, -1, ""},
      {"{\"视图\":\"li\xffst\"}", -1, ""},
      {"{\"\xe8\xa7\x86\":\"list\"}", -1, ""},
      {"{\"皮肤\":\"" + std::string(1 << 20, 'x') + "\"}", -5, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json.substr(0, 60));
    EXPECT_EQ(set_(h_, Token(1), c.json.c_str()), c.result);
    EXPECT_EQ(Changes(), c.changes);
  }
  EXPECT_EQ(set_(h_, Token(1), nullptr), -1);
  // Bad JSON is reported before a missing window.
  EXPECT_EQ(set_(h_, Token(9), "{"), -1);
  EXPECT_EQ(set_(h_, Token(9), R"({"视图":"list"})"), -5);
  // The current window is back afterwards.
  EXPECT_EQ(Windows().cur, FakeWindow(2));
  EXPECT_EQ(CallLogText().find("OnEvent"), std::string::npos);
}

TEST_F(ExtSettings, ASkinChangeTellsSubscribersOnceAndRefusesAChangeFromInsideTheirEvent) {
  ZemHostSubscribeEventsForTests(Record(L"a"), ZEM_EVENT_SKIN_CHANGED);
  CallLog().clear();
  nested_ = R"({"皮肤":"dark","视图":"large"})";
  EXPECT_EQ(set_(h_, Token(1), R"({"皮肤":"dark"})"), 0);
  EXPECT_EQ(CallLogText(), "a:OnEvent 16");
  EXPECT_EQ(nestedResult_, -4);
  EXPECT_EQ(Changes(), "set w1 cur=w1 皮肤 0 dark");
  EXPECT_EQ(FakeExtOf(FakeWindow(1)).facts.skin, L"dark");
  // Outside the event the same change goes through.
  nested_ = nullptr;
  EXPECT_EQ(set_(h_, Token(0), R"({"皮肤":"dark"})"), 0);
  EXPECT_EQ(Changes(), "set w0 cur=w0 皮肤 0 dark");
}

TEST_F(ExtSettings, GlobalSettingsAreReadAndCheckedBeforeTheyChange) {
  char buf[256];
  int32_t n = globalGet_(h_, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), R"({"双击Ctrl目标":"","绘制引擎":"d2d"})");
  const struct {
    const char* json;
    int32_t result;
    const char* changes;
  } cases[] = {
      {R"({"绘制引擎":"D2D"})", -1, ""},
      {R"({"绘制引擎":"gdiplus","双击Ctrl目标":"报告"})", 0, "double-ctrl 报告; engine gdiplus"},
      {R"({"双击Ctrl目标":"无此窗口","绘制引擎":"d2d"})", -5, ""},
      {R"({"双击Ctrl目标":1})", -1, ""},
      {R"({"其他":"x"})", -1, ""},
      {R"({"双击Ctrl目标":"默认窗口"})", 0, "double-ctrl 默认窗口"},
      {R"({"双击Ctrl目标":""})", 0, "double-ctrl "},
      {"[]", -1, ""},
      {nullptr, -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json ? c.json : "null");
    EXPECT_EQ(globalSet_(h_, c.json), c.result);
    EXPECT_EQ(Changes(), c.changes);
  }
  FakeExt().doubleCtrl = L"报告";
  n = globalGet_(h_, buf, sizeof buf);
  EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), R"({"双击Ctrl目标":"报告","绘制引擎":"gdiplus"})");
}

TEST_F(ExtSettings, OnlyTheSentenceRunsOnAPlugInsOwnThread) {
  char buf[256];
  int32_t sentence = 0, get = 0, set = 0, globalGet = 0, globalSet = 0;
  unsigned long worker = 0;
  std::string answer;
  std::thread([&] {
    worker = GetCurrentThreadId();
    sentence = sentence_(h_, "  报告 ", buf, sizeof buf);
    if (sentence > 0) answer.assign(buf, static_cast<size_t>(sentence));
    get = get_(h_, 0, buf, sizeof buf);
    set = set_(h_, 0, R"({"视图":"large"})");
    globalGet = globalGet_(h_, buf, sizeof buf);
    globalSet = globalSet_(h_, R"({"绘制引擎":"gdiplus"})");
  }).join();
  EXPECT_EQ(answer, "{\"句子\":\"  报告 \",\"线程\":" + std::to_string(worker) + "}");
  EXPECT_EQ(get, -3);
  EXPECT_EQ(set, -3);
  EXPECT_EQ(globalGet, -3);
  EXPECT_EQ(globalSet, -3);
  EXPECT_EQ(Changes(), "");
  EXPECT_EQ(sentence_(h_, nullptr, buf, sizeof buf), -1);
  EXPECT_EQ(sentence_(h_, "", buf, sizeof buf), static_cast<int32_t>(strlen(R"({"句子":"","线程":)")) +
                                                     static_cast<int32_t>(std::to_string(GetCurrentThreadId()).size()) + 1);
  std::wstring error;
  ZemPluginSetEnabled(L"a", false, &error);
  EXPECT_EQ(sentence_(h_, "报告", buf, sizeof buf), -2);
  EXPECT_EQ(get_(h_, 0, buf, sizeof buf), -2);
}

}  // namespace
