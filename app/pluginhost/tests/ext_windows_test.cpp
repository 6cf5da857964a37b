// The window extension functions called by name as a plug-in calls them:
// listing, reading, making, finding, moving and commanding windows, the
// selection, the clipboard, the search box, snippets, the tool windows and
// their captures (a real window of the test's own).
#include <picojson.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "app/pluginhost/capture.h"
#include "app/pluginhost/tests/fake_ext.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/win32.h"
#include <shlwapi.h>
#include <wincodec.h>

namespace {

using EnumFn = ZemExt_WindowsEnum_Fn;
using StateFn = ZemExt_WindowState_Fn;
using CmdFn = ZemExt_WindowCmd_Fn;
using CreateFn = ZemExt_WindowCreate_Fn;
using MoveFn = ZemExt_WindowMove_Fn;
using SelectFn = ZemExt_WindowSelect_Fn;
using ClipboardFn = ZemExt_ClipboardFiles_Fn;
using ChainFn = ZemExt_SearchChainSet_Fn;
using SnippetFn = ZemExt_WindowSnippet_Fn;
using ToolFn = ZemExt_SettingsWindow_Fn;
using CaptureFn = ZemExt_SettingsCapture_Fn;

std::string Calls() {
  std::string out;
  for (const std::string& c : FakeWindowCalls()) out += (out.empty() ? "" : "; ") + c;
  FakeWindowCalls().clear();
  return out;
}

std::string Text(int32_t n, const char* buf) {
  return n < 0 ? "code " + std::to_string(n) : std::string(buf, static_cast<size_t>(n));
}

class ExtWindows : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    AddFake("a", {});
    StartOnThisThread();
    h_ = Record(L"a")->handle;
    FakeExt() = FakeExtProgram();
    FakeExt().profiles = {L"默认窗口", L"报告", L"图片"};
    FakeExtAddWindow(0);
    FakeExtAddWindow(1);
    Windows().cur = FakeWindow(1);
    FakeWindowCalls().clear();
  }
  template <typename F>
  F Fn(const char* name) {
    F f = reinterpret_cast<F>(ZemPluginHostApi()->GetExtensionApi(h_, name));
    EXPECT_NE(f, nullptr) << name;
    return f;
  }
  ZemPluginHandle* h_ = nullptr;
  char buf_[4096] = {};
};

TEST_F(ExtWindows, TheWindowsAreListedAndReadWithTheirTokens) {
  Windows().generations[1] = 3;
  ZemExtWindowFacts& f = FakeExtOf(FakeWindow(1)).facts;
  f.searchText = L"报告";
  f.results = 7;
  f.selected = 2;
  f.visible = true;
  f.hasRect = true;
  f.rect[0] = 10;
  f.rect[1] = 20;
  f.rect[2] = 810;
  f.rect[3] = 620;
  f.skin = L"dark";
  f.sidebarWidth = 208;
  f.searchMode = 1;
  auto list = Fn<EnumFn>("windows.enum");
  EXPECT_EQ(Text(list(h_, buf_, sizeof buf_), buf_),
            R"([{"令牌":0,"名称":"默认窗口","主窗":true,"档案槽":0},)"
            R"({"令牌":12884901889,"名称":"报告","主窗":false,"档案槽":1}])");
  auto state = Fn<StateFn>("window.state");
  const uint64_t token = 1 | (3ull << 32);
  EXPECT_EQ(Text(state(h_, token, buf_, sizeof buf_), buf_),
            R"({"令牌":12884901889,"名称":"报告","主窗":false,"档案槽":1,"视图":"list","页面缩放":100,"皮肤":"dark",)"
            R"("预览":false,"预览宽度":0,"显示侧栏":false,"侧栏宽度":208,"置顶":false,"搜索模式":"regex",)"
            R"("搜索词":"报告","结果数":7,"选中数":2,"可见":true,"最小化":false,"最大化":false,)"
            R"("窗口矩形":[10,20,810,620]})");
  // Without a rectangle the key is left out.
  EXPECT_EQ(Text(state(h_, 0, buf_, sizeof buf_), buf_).find("窗口矩形"), std::string::npos);
  EXPECT_EQ(state(h_, 1, buf_, sizeof buf_), -5);  // generation 0 is stale now
  EXPECT_EQ(state(h_, 2, buf_, sizeof buf_), -5);
  EXPECT_EQ(state(h_, 128, buf_, sizeof buf_), -5);
  EXPECT_EQ(Windows().cur, FakeWindow(1));
  // No main window: token 0 names nothing.
  Windows().main = nullptr;
  EXPECT_EQ(state(h_, 0, buf_, sizeof buf_), -5);
}

TEST_F(ExtWindows, EveryFunctionRefusesAWorkerThreadAndAForeignHandle) {
  ZemSelectRequest request{};
  request.size = 56;
  request.op = "all";
  int32_t w = 0, hgt = 0;
  uint64_t out = 0;
  const std::vector<std::pair<const char*, std::function<int32_t(ZemPluginHandle*)>>> calls = {
      {"windows.enum", [&](ZemPluginHandle* h) { return Fn<EnumFn>("windows.enum")(h, buf_, 64); }},
      {"window.state", [&](ZemPluginHandle* h) { return Fn<StateFn>("window.state")(h, 0, buf_, 64); }},
      {"window.cmd", [&](ZemPluginHandle* h) { return Fn<CmdFn>("window.cmd")(h, 0, "hide"); }},
      {"window.create", [&](ZemPluginHandle* h) { return Fn<CreateFn>("window.create")(h, 0, nullptr, &out); }},
      {"window.ensure", [&](ZemPluginHandle* h) { return Fn<CreateFn>("window.ensure")(h, 0, "报告", &out); }},
      {"window.move", [&](ZemPluginHandle* h) { return Fn<MoveFn>("window.move")(h, 0, 1, 2, 300, 200); }},
      {"window.select",
       [&](ZemPluginHandle* h) { return Fn<SelectFn>("window.select")(h, 0, &request, buf_, 64); }},
      {"clipboard.files", [&](ZemPluginHandle* h) { return Fn<ClipboardFn>("clipboard.files")(h, 0, 1, buf_, 64); }},
      {"search.chainSet", [&](ZemPluginHandle* h) { return Fn<ChainFn>("search.chainSet")(h, 0, "x", "", 1); }},
      {"window.snippet", [&](ZemPluginHandle* h) { return Fn<SnippetFn>("window.snippet")(h, 0, 5, buf_, 64); }},
      {"settings.window",
       [&](ZemPluginHandle* h) { return Fn<ToolFn>("settings.window")(h, "open", nullptr, buf_, 64); }},
      {"settings.capture",
       [&](ZemPluginHandle* h) { return Fn<CaptureFn>("settings.capture")(h, &w, &hgt, buf_, 64); }},
      {"market.window", [&](ZemPluginHandle* h) { return Fn<ToolFn>("market.window")(h, "open", "", buf_, 64); }},
      {"market.capture", [&](ZemPluginHandle* h) { return Fn<CaptureFn>("market.capture")(h, &w, &hgt, buf_, 64); }},
  };
  ZemPluginHandle copy = *h_;
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    int32_t fromWorker = 0;
    std::thread([&, call = call] { fromWorker = call(h_); }).join();
    EXPECT_EQ(fromWorker, -3);
    EXPECT_EQ(call(&copy), -1);
    EXPECT_EQ(call(nullptr), -1);
  }
  EXPECT_EQ(Calls(), "");
  std::wstring error;
  ZemPluginSetEnabled(L"a", false, &error);
  Calls();  // the search the switch runs again
  for (const auto& [name, call] : calls) EXPECT_EQ(call(h_), -2) << name;
  EXPECT_EQ(Calls(), "");
}

// Texts of 1 MB and texts that are not UTF-8 in every text argument: a
// refusal or an answer, never a crash or a write beyond the buffer.
TEST_F(ExtWindows, HugeAndMalformedTextsAreRefusedOrAnswered) {
  const std::string huge(1 << 20, 'a');
  const std::string bad = "\xff\xfe\xc3";
  auto cmd = Fn<CmdFn>("window.cmd");
  auto settings = Fn<ToolFn>("settings.window");
  auto market = Fn<ToolFn>("market.window");
  auto ensure = Fn<CreateFn>("window.ensure");
  auto create = Fn<CreateFn>("window.create");
  auto chain = Fn<ChainFn>("search.chainSet");
  for (const std::string* text : {&huge, &bad}) {
    SCOPED_TRACE(text->size());
    char small[16];
    memset(small, '#', sizeof small);
    EXPECT_EQ(cmd(h_, 0, text->c_str()), -1);
    EXPECT_EQ(settings(h_, text->c_str(), nullptr, small, 8), -1);
    EXPECT_EQ(settings(h_, "page", text->c_str(), small, 8), -1);
    EXPECT_EQ(market(h_, text->c_str(), nullptr, small, 8), -1);
    EXPECT_EQ(market(h_, "open", text->c_str(), small, 8), -5);
    EXPECT_EQ(create(h_, 0, text->c_str(), nullptr), -5);
    EXPECT_EQ(chain(h_, 0, "x", text->c_str(), 0), -1);
    EXPECT_EQ(chain(h_, 0, text->c_str(), nullptr, 0), 0);
    EXPECT_EQ(ensure(h_, 0, text->c_str(), nullptr), 0);
    EXPECT_EQ(std::string(small + 8, 8), std::string(8, '#'));
  }
  EXPECT_EQ(Fn<SnippetFn>("window.snippet")(h_, 0, 7, buf_, 1), 1);  // {} cut to one byte
  EXPECT_EQ(buf_[0], '{');
}

TEST_F(ExtWindows, CommandsAreWholeCaseSensitiveWordsRunWithTheWindowCurrent) {
  auto cmd = Fn<CmdFn>("window.cmd");
  const struct {
    uint64_t token;
    const char* command;
    int32_t result;
    const char* calls;
  } cases[] = {
      {0, "dismiss", 0, "cur w0; command w0 1 cur=w0; cur w1"},
      {1, "dismiss", 0, "cur w1; command w1 1 cur=w1; cur w1"},
      {1, "show", 0, "cur w1; command w1 0 cur=w1; cur w1"},
      {0, "openSettings", 0, "cur w0; command w0 6 cur=w0; cur w1"},
      {0, "forward", 0, "cur w0; command w0 9 cur=w0; cur w1"},
      {0, "Show", -1, ""},
      {0, "show ", -1, ""},
      {0, "", -1, ""},
      {0, nullptr, -1, ""},
      {5, "show", -5, ""},
      {5, "", -1, ""},  // the word before the window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command ? c.command : "null");
    EXPECT_EQ(cmd(h_, c.token, c.command), c.result);
    EXPECT_EQ(Calls(), c.calls);
  }
}

TEST_F(ExtWindows, CreateFindsAnOpenProfileBeforeTheTokenAndRefusesWhatCannotBeMade) {
  auto create = Fn<CreateFn>("window.create");
  uint64_t token = 99;
  // An open profile's window comes forward, even with a stale token.
  EXPECT_EQ(create(h_, 77, "报告", &token), 0);
  EXPECT_EQ(token, 1u);
  EXPECT_EQ(Calls(), "command w1 0 cur=w1");
  EXPECT_EQ(create(h_, 0, "无此档案", &token), -5);
  EXPECT_EQ(create(h_, 77, "图片", &token), -5);  // a closed profile: the token counts
  EXPECT_EQ(Calls(), "");
  // A saved profile without a window, then a new one, both beside window 1.
  EXPECT_EQ(create(h_, 1, "图片", &token), 0);
  EXPECT_EQ(token, 2u);
  EXPECT_EQ(Calls(), "cur w1; new 2 cur=w1; cur w1");
  EXPECT_EQ(create(h_, 0, nullptr, nullptr), 0);
  EXPECT_EQ(Calls(), "cur w0; new -1 cur=w0; cur w1");
  EXPECT_EQ(FakeExtOf(FakeWindow(3)).facts.profile, 3);
  // 16 windows, or the index being built.
  FakeExt().windowLimit = 4;
  EXPECT_EQ(create(h_, 0, "", &token), -4);
  FakeExt().windowLimit = 16;
  FakeExt().building = true;
  EXPECT_EQ(create(h_, 0, "", &token), -4);
  EXPECT_EQ(create(h_, 0, "报告", &token), -4);
  auto ensure = Fn<CreateFn>("window.ensure");
  EXPECT_EQ(ensure(h_, 0, "报告", &token), -4);
  FakeExt().building = false;
  Calls();
  // ensure: a live window by name, else one is opened with the given window current.
  token = 99;
  EXPECT_EQ(ensure(h_, 0, "默认窗口", &token), 0);
  EXPECT_EQ(token, 0u);
  EXPECT_EQ(ensure(h_, 1, "新窗口", &token), 0);
  EXPECT_EQ(token, 4u);
  EXPECT_EQ(FakeExtOf(FakeWindow(4)).facts.name, L"新窗口");
  EXPECT_EQ(Calls(), "cur w0; open-by-name 默认窗口 cur=w0; cur w1; cur w1; open-by-name 新窗口 cur=w1; new -1 cur=w1; cur w1");
  EXPECT_EQ(ensure(h_, 0, "", &token), -1);
  EXPECT_EQ(ensure(h_, 0, nullptr, &token), -1);
  EXPECT_EQ(ensure(h_, 9, "报告", &token), -5);
  FakeExt().windowLimit = 5;
  EXPECT_EQ(ensure(h_, 0, "又一个", &token), -4);
}

TEST_F(ExtWindows, MoveNeedsALiveNativeWindow) {
  auto move = Fn<MoveFn>("window.move");
  EXPECT_EQ(move(h_, 1, -2147483647, -2147483647, 0, 0), 0);
  EXPECT_EQ(Calls(), "move 101 -2147483647,-2147483647 0x0");
  EXPECT_EQ(move(h_, 9, 0, 0, 100, 100), -5);
  Windows().byHwnd.erase(reinterpret_cast<HWND>(static_cast<uintptr_t>(101)));
  EXPECT_EQ(move(h_, 1, 0, 0, 100, 100), -4);
  EXPECT_EQ(Calls(), "");
}

TEST_F(ExtWindows, SelectReadsOnlyTheDeclaredRecordAndChecksWordsAndIdsFirst) {
  auto select = Fn<SelectFn>("window.select");
  FakeExt().reply = {4, 4, 2, 10, 1, {13, 12}};
  FakeExt().rowFiles[4] = 13;
  FakeExt().pathIds[L"C:\\d\\a.txt"] = 40;
  ZemSelectRequest r{};
  r.size = 56;
  r.ids = R"(["12", 13.9, true, null, " -7", "8x", "99999999999", "-2147483648", {}])";
  r.paths = R"(["C:\\d\\a.txt", "C:\\none", "", 5])";
  r.row = -1;
  r.rowTo = -1;
  r.idCap = 10000;
  EXPECT_EQ(Text(select(h_, 1, &r, buf_, sizeof buf_), buf_),
            R"({"操作":"替换","行号":4,"焦点行":4,"选中数":2,"结果行数":10,"未命中":2,"文件ID":[13,12],)"
            R"("路径":"C:\\d\\f13.txt","名称":"f13.txt"})");
  const ZemExtSelection& s = FakeExt().lastSelection;
  EXPECT_EQ(s.fileIds, (std::vector<int32_t>{12, 13, -7, 2147483647, 40}));
  EXPECT_EQ(s.misses, 1);
  EXPECT_EQ(s.idCap, 4096);
  EXPECT_TRUE(s.scroll && s.focusList && !s.extend && !s.jump);
  // Size 52: the id cap beyond it is not read.
  struct {
    ZemSelectRequest r;
    char garbage[64];
  } shortRecord{};
  memset(&shortRecord, 0x7F, sizeof shortRecord);
  shortRecord.r.size = 52;
  shortRecord.r.op = "移动";
  shortRecord.r.ids = nullptr;
  shortRecord.r.paths = nullptr;
  shortRecord.r.jump = 2;
  shortRecord.r.flags = 7;
  EXPECT_GT(select(h_, 1, &shortRecord.r, buf_, sizeof buf_), 0);
  EXPECT_EQ(s.idCap, 64);
  EXPECT_EQ(s.operation, 6);
  EXPECT_TRUE(s.jump && s.step == 1 && s.extend && !s.scroll && !s.focusList);
  // The reply's file ids are cut at the cap.
  FakeExt().reply.fileIds = std::vector<int32_t>(100, 3);
  r = ZemSelectRequest{};
  r.size = 56;
  r.op = "all";
  r.idCap = 0;
  std::string answer = Text(select(h_, 1, &r, buf_, sizeof buf_), buf_);
  picojson::value v;
  ASSERT_EQ(picojson::parse(v, answer), "");
  EXPECT_EQ(v.get("文件ID").get<picojson::array>().size(), 64u);
  EXPECT_EQ(v.get("操作").get<std::string>(), "all");
  const struct {
    uint32_t size;
    const char* op;
    const char* ids;
    const char* paths;
    int32_t result;
  } refusals[] = {
      {0, "all", nullptr, nullptr, -1},     {51, "all", nullptr, nullptr, -1}, {56, "All", nullptr, nullptr, -1},
      {56, "追加", nullptr, nullptr, -1},   {56, "移除", "[]", nullptr, -1},   {56, nullptr, "[true]", nullptr, -1},
      {56, "清空", "{}", nullptr, -1},      {56, "清空", nullptr, "7", -1},    {56, "replace", nullptr, "[\"C:\\\\none\"]", -1},
  };
  for (const auto& c : refusals) {
    SCOPED_TRACE(std::to_string(c.size) + " " + (c.op ? c.op : "null"));
    ZemSelectRequest q{};
    q.size = c.size;
    q.op = c.op;
    q.ids = c.ids;
    q.paths = c.paths;
    EXPECT_EQ(select(h_, 1, &q, buf_, sizeof buf_), c.result);
  }
  EXPECT_EQ(select(h_, 1, nullptr, buf_, sizeof buf_), -1);
  // A caller that knows a longer record: the fields beyond 56 are not read.
  std::vector<uint8_t> big(4096, 0xEE);
  ZemSelectRequest head{};
  head.size = 4096;
  head.op = "clear";
  head.idCap = 3;
  memcpy(big.data(), &head, sizeof head);
  EXPECT_GT(select(h_, 1, reinterpret_cast<const ZemSelectRequest*>(big.data()), buf_, sizeof buf_), 0);
  EXPECT_EQ(s.idCap, 3);
  EXPECT_EQ(s.operation, 3);
  ZemSelectRequest all{};
  all.size = 56;
  all.op = "全选";
  EXPECT_EQ(select(h_, 9, &all, buf_, sizeof buf_), -5);
  FakeExtOf(FakeWindow(1)).hasResult = false;
  EXPECT_EQ(select(h_, 1, &all, buf_, sizeof buf_), -4);
  EXPECT_EQ(Windows().cur, FakeWindow(1));
}

TEST_F(ExtWindows, ClipboardChainAndSnippetWorkOnTheNamedWindow) {
  auto clipboard = Fn<ClipboardFn>("clipboard.files");
  EXPECT_EQ(Text(clipboard(h_, 0, 1, buf_, sizeof buf_), buf_), R"({"文件数":0,"剪切":true})");
  EXPECT_EQ(Calls(), "cur w0; cur w1");  // nothing selected: the clipboard is left alone
  FakeExt().selected = 3;
  EXPECT_EQ(Text(clipboard(h_, 0, 0, buf_, sizeof buf_), buf_), R"({"文件数":3,"剪切":false})");
  EXPECT_EQ(Calls(), "cur w0; copy w0; cur w1");
  EXPECT_EQ(Text(clipboard(h_, 0, 2, buf_, sizeof buf_), buf_), R"({"文件数":3,"剪切":true})");
  EXPECT_EQ(Calls(), "cur w0; cut w0; cur w1");

  auto chain = Fn<ChainFn>("search.chainSet");
  EXPECT_EQ(chain(h_, 0, "报告", "lua", 1), 0);
  EXPECT_EQ(Calls(), "cur w0; mode w0 3; clear w0; run w0 报告; cur w1");
  FakeSearchMode(0) = 3;
  EXPECT_EQ(chain(h_, 0, nullptr, "lua", 0), 0);  // the same mode is not stored again
  EXPECT_EQ(Calls(), "cur w0; clear w0; text w0 ; cur w1");
  EXPECT_EQ(chain(h_, 0, "x", "Lua", 1), -1);
  EXPECT_EQ(chain(h_, 9, "x", "", 1), -5);
  EXPECT_EQ(Calls(), "");

  auto snippet = Fn<SnippetFn>("window.snippet");
  FakeExtOf(FakeWindow(1)).snippets[5] = {"…年度报告\n", 6, 6, 12};
  EXPECT_EQ(Text(snippet(h_, 1, 5, buf_, sizeof buf_), buf_),
            R"({"文本":"…年度报告\n","关键词偏移":6,"关键词长度":6,"行":12})");
  EXPECT_EQ(Text(snippet(h_, 0, 5, buf_, sizeof buf_), buf_), "{}");
  EXPECT_EQ(snippet(h_, 1, -1, buf_, sizeof buf_), -1);
  EXPECT_EQ(snippet(h_, 9, 5, buf_, sizeof buf_), -5);
}

TEST_F(ExtWindows, TheSettingsWindowAndTheManagerAreOpenedReadAndClosed) {
  auto settings = Fn<ToolFn>("settings.window");
  const struct {
    const char* action;
    const char* page;
    int32_t result;
    const char* answer;
    const char* calls;
  } cases[] = {
      {"state", nullptr, 0, R"({"打开":false})", ""},
      {"pages", nullptr, 0, R"(["通用","外观","关于"])", ""},
      {"page", "外观", 0, "", "settings 3 cur=w1"},
      {"state", nullptr, 0, R"({"打开":true,"页":"外观","下标":3})", ""},
      {"open", nullptr, 0, "", "settings -1 cur=w1"},
      {"open", "Appearance", -1, "", ""},
      {"Open", nullptr, -1, "", ""},
      {"", nullptr, -1, "", ""},
      {nullptr, nullptr, -1, "", ""},
      {"close", nullptr, 0, "", "settings close"},
      {"close", nullptr, 0, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.action ? c.action : "null") + " " + (c.page ? c.page : ""));
    memset(buf_, 0, sizeof buf_);
    const int32_t n = settings(h_, c.action, c.page, buf_, sizeof buf_);
    EXPECT_EQ(n < 0 ? n : 0, c.result);
    EXPECT_EQ(n > 0 ? std::string(buf_, static_cast<size_t>(n)) : std::string(), c.answer);
    EXPECT_EQ(Calls(), c.calls);
  }
  FakeExt().settings = reinterpret_cast<HWND>(static_cast<uintptr_t>(900));
  FakeExt().settingsPage = 9;  // a page without a name
  EXPECT_EQ(Text(settings(h_, "state", nullptr, buf_, sizeof buf_), buf_), R"({"打开":true,"页":"","下标":9})");

  auto market = Fn<ToolFn>("market.window");
  EXPECT_EQ(market(h_, "open", "nobody", buf_, sizeof buf_), -5);
  EXPECT_EQ(Calls(), "");
  EXPECT_EQ(market(h_, "open", "a", buf_, sizeof buf_), 0);
  EXPECT_EQ(market(h_, "open", nullptr, buf_, sizeof buf_), 0);
  EXPECT_EQ(Calls(), "market a; market ");
  EXPECT_EQ(Text(market(h_, "state", nullptr, buf_, sizeof buf_), buf_), R"({"打开":false,"详情插件":""})");
  FakeExt().market = reinterpret_cast<HWND>(static_cast<uintptr_t>(901));
  FakeExt().marketDetail = L"a";
  EXPECT_EQ(Text(market(h_, "state", nullptr, buf_, sizeof buf_), buf_), R"({"打开":true,"详情插件":"a"})");
  EXPECT_EQ(market(h_, "close", nullptr, buf_, sizeof buf_), 0);
  EXPECT_EQ(market(h_, "shut", nullptr, buf_, sizeof buf_), -1);
  EXPECT_EQ(Calls(), "market close");
}

// ---- Captures of a real window ----

LRESULT CALLBACK PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const COLORREF colour = static_cast<COLORREF>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  auto fill = [&](HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &r, b);
    DeleteObject(b);
  };
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      fill(BeginPaint(hwnd, &ps));
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      // A window of the second class paints only on the screen.
      if (GetWindowLongPtrW(hwnd, 0)) return DefWindowProcW(hwnd, message, wParam, lParam);
      fill(reinterpret_cast<HDC>(wParam));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND PaintedWindow(COLORREF colour, bool visible, bool printable = true) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemCaptureTestWnd";
    wc.cbWndExtra = sizeof(LONG_PTR);
    RegisterClassW(&wc);
    registered = true;
  }
  // On top, at a place of this process's own, so windows of tests beside it do not cover it.
  const int at = static_cast<int>(GetCurrentProcessId() % 40) * 12;
  HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_TOPMOST, L"ZemCaptureTestWnd", L"", WS_POPUP,
                              40 + at, 40 + at, 130, 70, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, static_cast<LONG_PTR>(colour));
  SetWindowLongPtrW(hwnd, 0, printable ? 0 : 1);
  if (visible) {
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd);
  }
  return hwnd;
}

// The PNG decoded by the imaging component: its size and the pixel at its centre (0xRRGGBB).
bool Decode(const std::string& png, UINT* width, UINT* height, uint32_t* centre) {
  IWICImagingFactory* factory = nullptr;
  IStream* stream = SHCreateMemStream(reinterpret_cast<const BYTE*>(png.data()), static_cast<UINT>(png.size()));
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  IWICFormatConverter* converter = nullptr;
  bool ok = stream &&
            SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))) &&
            SUCCEEDED(factory->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(width, height)) &&
            SUCCEEDED(factory->CreateFormatConverter(&converter)) &&
            SUCCEEDED(converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                            WICBitmapPaletteTypeCustom));
  if (ok) {
    WICRect one{static_cast<INT>(*width / 2), static_cast<INT>(*height / 2), 1, 1};
    BYTE bgra[4] = {};
    ok = SUCCEEDED(converter->CopyPixels(&one, 4, 4, bgra));
    *centre = (static_cast<uint32_t>(bgra[2]) << 16) | (bgra[1] << 8) | bgra[0];
  }
  if (converter) converter->Release();
  if (frame) frame->Release();
  if (decoder) decoder->Release();
  if (factory) factory->Release();
  if (stream) stream->Release();
  return ok;
}

TEST_F(ExtWindows, CapturesGiveAPngOfTheWindowsSizeOrTheirCodes) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  auto capture = Fn<CaptureFn>("settings.capture");
  int32_t w = -1, hgt = -1;
  EXPECT_EQ(capture(h_, &w, &hgt, buf_, sizeof buf_), -5);  // closed
  EXPECT_EQ(Fn<CaptureFn>("market.capture")(h_, &w, &hgt, buf_, sizeof buf_), -5);
  EXPECT_EQ(w, -1);
  // A hidden window: captured, then hidden again.
  HWND hwnd = PaintedWindow(RGB(200, 40, 30), false);
  FakeExt().settings = hwnd;
  const int32_t size = capture(h_, &w, &hgt, nullptr, 0);
  ASSERT_GT(size, 8);
  EXPECT_EQ(w, 130);
  EXPECT_EQ(hgt, 70);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  std::string png(static_cast<size_t>(size) + 1, '#');
  w = hgt = 0;
  EXPECT_EQ(capture(h_, &w, &hgt, png.data(), size - 1), -7);
  EXPECT_EQ(w, 130);  // set before the size test
  EXPECT_EQ(png[0], '#');
  EXPECT_EQ(capture(h_, nullptr, nullptr, png.data(), size + 1), size);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  EXPECT_EQ(png[static_cast<size_t>(size)], '\0');
  // The size lives in the IHDR chunk: width and height, big-endian.
  auto be32 = [&](size_t at) {
    return (static_cast<uint8_t>(png[at]) << 24) | (static_cast<uint8_t>(png[at + 1]) << 16) |
           (static_cast<uint8_t>(png[at + 2]) << 8) | static_cast<uint8_t>(png[at + 3]);
  };
  EXPECT_EQ(be32(16), 130);
  EXPECT_EQ(be32(20), 70);
  UINT dw = 0, dh = 0;
  uint32_t centre = 0;
  ASSERT_TRUE(Decode(png.substr(0, static_cast<size_t>(size)), &dw, &dh, &centre));
  EXPECT_EQ(dw, 130u);
  EXPECT_EQ(dh, 70u);
  EXPECT_EQ(centre, 0xC8281Eu);
  EXPECT_FALSE(IsWindowVisible(hwnd));
  DestroyWindow(hwnd);
  // A window that paints only on the screen: what the screen shows of it.
  HWND onScreen = PaintedWindow(RGB(30, 160, 90), true, false);
  FakeExt().settings = onScreen;
  png.assign(65536, '#');
  const int32_t shown = capture(h_, &w, &hgt, png.data(), static_cast<int32_t>(png.size()));
  ASSERT_GT(shown, 8);
  ASSERT_TRUE(Decode(png.substr(0, static_cast<size_t>(shown)), &dw, &dh, &centre));
  EXPECT_EQ(centre, 0x1EA05Au);
  DestroyWindow(onScreen);
  // A window that paints black all over.
  HWND black = PaintedWindow(RGB(0, 0, 0), true);
  FakeExt().market = black;
  EXPECT_EQ(Fn<CaptureFn>("market.capture")(h_, &w, &hgt, buf_, sizeof buf_), -8);
  EXPECT_TRUE(IsWindowVisible(black));
  DestroyWindow(black);
  EXPECT_EQ(Fn<CaptureFn>("market.capture")(h_, &w, &hgt, buf_, sizeof buf_), -5);  // no longer a window
  EXPECT_EQ(ZemCaptureWindowPng(nullptr, &w, &hgt, buf_, sizeof buf_), -5);
  CoUninitialize();
}

}  // namespace
