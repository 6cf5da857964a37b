/*
 * Runs the manager window inside the test process on the recording back end and the scripted
 * owner, and drives it with messages. SetUp has to put the shared globals (palette, manager state,
 * owner record, notice hooks, folded groups) in place before Open creates the window. Input goes
 * through SendMessageW, so its handler has returned before a helper does. Results are read back
 * from the recorded calls, the manager's state or the plug-in's file on disk.
 */
#include "app/pluginhost/manager/tests/manager_fixture.h"

#include "app/config/config_model.h"
#include "app/pluginhost/config_store.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/notices.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"

const char kEveryKindSchema[] = R"("配置":[
  {"类型":"分组","名称":"常规"},
  {"类型":"开关","名称":"启用预览","键":"k1","默认":"1"},
  {"类型":"下拉","名称":"主题","键":"k2","选项":[{"值":"a","标签":"浅色"},{"值":"b","标签":"深色"}],"默认":"a"},
  {"类型":"分段","名称":"模式","键":"k3","选项":["快","慢"]},
  {"类型":"整数","名称":"数量","键":"k4","最小":1,"最大":99,"默认":"5"},
  {"类型":"滑条","名称":"音量","键":"k5","最小":0,"最大":100,"步进":5,"默认":"40"},
  {"类型":"分组","名称":"高级"},
  {"类型":"文本","名称":"名字","键":"k6","说明":"显示的名字, 见帮助","链接文字":"帮助","链接地址":"https://example.com/help"},
  {"类型":"多行","名称":"备注","键":"k7","行数":3},
  {"类型":"路径","名称":"目录","键":"k8"},
  {"类型":"密钥","名称":"密钥","键":"k9","默认":"abc"},
  {"类型":"信息","名称":"只读说明"},
  {"类型":"按钮","名称":"测试连接","标识":"ping"}])";

namespace {
// The clock stands still, so no notice grows older during a test.
double FixedNow() { return 100.0; }
bool NeverHidden(HWND) { return false; }
bool ClientOf(HWND hwnd, float* w, float* h) {
  RECT r{};
  GetClientRect(hwnd, &r);
  *w = static_cast<float>(r.right);
  *h = static_cast<float>(r.bottom);
  return true;
}
}  // namespace

void ManagerTest::SetUp() {
  PluginHostTest::SetUp();
  ZemUseRecordingBackEnd();
  // Created by the first test that needs it and kept for those that follow. It wraps a null
  // pointer, which is enough while nothing real is drawn.
  if (!ZemTextFactory) ZemTextFactory = new ZemHandle(nullptr);
  ZemDefaultPalette(&ZemCurrentPalette);
  // The new generation number marks anything built from the previous palette as outdated.
  ++ZemPaletteGeneration;
  ZemMkStateInitForTests();
  MkOwner() = MkFakeOwner();
  MkOwner().main = MkWindow(0);
  MkOwner().current = MkWindow(0);
  // Without this entry the main window would count as dead. Its handle is a made-up number, not a
  // real window.
  MkOwner().windows[MkWindow(0)] = MkFakeWindow{reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7000))};
  ZemNoticeHooks hooks;
  hooks.now = FixedNow;
  hooks.hidden = NeverHidden;
  hooks.clientSize = ClientOf;
  ZemSetNoticeHooksForTests(hooks);
  ZemManagerCollapsedSet({});
}

void ManagerTest::TearDown() {
  // The window goes first, while the state its messages use is still intact.
  if (HWND h = ZemMarketWindowHandle()) DestroyWindow(h);
  ZemMkStateInitForTests();
  ZemSetNoticeHooksForTests(ZemNoticeHooks());
  PluginHostTest::TearDown();
}

HWND ManagerTest::Open(const std::wstring& id, int width, int height) {
  // The size is read when the window is created, so it has to be set before opening.
  MkOwner().width = width;
  MkOwner().height = height;
  ZemMarketWindowOpen(id);
  hwnd = ZemMarketWindowHandle();
  Paint();
  return hwnd;
}

void ManagerTest::Paint() {
  // Paints directly, because the window is normally never shown and would get no paint message.
  if (hwnd) ZemMkPaint(hwnd);
}

LRESULT ManagerTest::Send(UINT message, WPARAM wParam, LPARAM lParam) { return SendMessageW(hwnd, message, wParam, lParam); }

// Fractions are cut off, so 102.7 lands on pixel 102.
static LPARAM At(float x, float y) { return MAKELPARAM(static_cast<int>(x), static_cast<int>(y)); }

void ManagerTest::Move(float x, float y) { Send(WM_MOUSEMOVE, 0, At(x, y)); }
void ManagerTest::Press(float x, float y) { Send(WM_LBUTTONDOWN, MK_LBUTTON, At(x, y)); }
void ManagerTest::Release(float x, float y) { Send(WM_LBUTTONUP, 0, At(x, y)); }
void ManagerTest::Click(float x, float y) {
  Move(x, y);
  Press(x, y);
  Release(x, y);
  // Repaints so that the next step sees the layout the click led to.
  Paint();
}
void ManagerTest::Key(UINT vk) { Send(WM_KEYDOWN, vk, 0); }
void ManagerTest::Type(const std::wstring& text) {
  // One message for each UTF-16 unit, without key-down messages.
  for (wchar_t c : text) Send(WM_CHAR, c, 0);
}

bool ManagerTest::DrewText(const std::string& text) {
  // The closing quote is part of the prefix, so a longer text that merely starts the same does not
  // count.
  if (!ZemRecordingCallsStartingWith("CreateTextLayout(\"" + text + "\"").empty()) return true;
  const std::wstring wide = ZemUtf8ToWide(text);
  const std::vector<std::string> draws = ZemRecordingCallsStartingWith("DrawTextLayout(");
  for (const auto& kept : ZemMk().layouts) {
    // Keys are the text and six code units of kind, format and size.
    if (kept.first.size() != wide.size() + 6 || kept.first.compare(0, wide.size(), wide) != 0) continue;
    // The commas on both sides keep #1 from matching #12.
    const std::string id = ",#" + std::to_string(ZemRecordingId(kept.second->native)) + ",";
    for (const std::string& d : draws)
      if (d.find(id) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> ManagerTest::Notices() {
  std::vector<std::string> out;
  if (ZemWindowNotices* n = ZemNoticesOf(hwnd))
    for (const ZemNotice& notice : n->notices) out.push_back(std::to_string(notice.kind) + " " + ZemWideToUtf8(notice.text));
  return out;
}

void ManagerTest::AddProbe(const std::string& id, const std::string& members, bool enabled, FakeModule module) {
  AddFake(id, module, enabled, members);
}

std::string ManagerTest::ConfigText(const std::wstring& id) {
  return ReadBytes(plugins_ + L"\\" + id + L"\\data\\配置");
}

std::wstring ManagerTest::Stored(const std::wstring& id, const std::wstring& key) {
  std::vector<ZemWStrPair> pairs;
  ZemPluginConfigParse(ConfigText(id), &pairs);
  // Goes by the first pair with that key.
  for (const ZemWStrPair& p : pairs)
    if (p.first == key) return p.second;
  return {};
}
