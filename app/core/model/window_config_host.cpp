#include "app/core/model/window_config_host.h"

#include <memory>

#include "app/config/config_host.h"
#include "app/config/zemlok_config_engine.h"
#include "app/core/bridge/job_queue.h"
#include "app/base/program_utils.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/core/tray_hotkeys.h"
#include "app/ui/skin/palette.h"

namespace {

// The live record behind the state, null for anything else.
ZemSearchWindow* Record(const ZemWindowState* w) {
  ZemSearchWindow* found = nullptr;
  if (w)
    ZemSearchWindow::ForEach([&](ZemSearchWindow* each) {
      if (static_cast<const ZemWindowState*>(each) == w) found = each;
    });
  return found;
}

const ZemPluginModeSource* g_pluginModes = nullptr;
ZemWindowConfigRoutes g_configRoutes;
constexpr UINT_PTR kHistoryTimer = 13;

class WindowConfigHost : public ZemConfigHost {
 public:
  int PluginCount() override { return g_pluginModes ? g_pluginModes->count() : 0; }
  std::wstring PluginIdAt(int index) override { return g_pluginModes ? g_pluginModes->idAt(index) : std::wstring(); }
  bool PluginMode(int plugin, int mode, ZemPluginModeInfo* out) override {
    return g_pluginModes && g_pluginModes->mode(plugin, mode, out);
  }
  void RunPluginMode(int plugin, int mode, const std::wstring& text) override {
    if (g_pluginModes) g_pluginModes->run(plugin, mode, text);
  }
  ZemWindowState* MainWindow() override { return ZemSearchWindow::Main(); }
  void LoadSkin(const std::wstring& name) override {
    ZemLoadSkin(name, &ZemCurrentPalette);
    ZemLoadedSkinName = name;
    ++ZemPaletteGeneration;
  }
  ZemWindowState* CurrentWindow() override { return ZemSearchWindow::Cur(); }
  ZemWindowState* WindowOfProfile(int profileIndex) override {
    ZemSearchWindow* found = nullptr;
    ZemSearchWindow::ForEach([&](ZemSearchWindow* w) {
      if (!found && w->profileIndex == profileIndex && w->hwnd) found = w;
    });
    return found;
  }
  bool HasHwnd(const ZemWindowState* w) override {
    ZemSearchWindow* r = Record(w);
    return r && r->hwnd;
  }
  bool NormalWindowRect(const ZemWindowState* w, ZemWindowRect* rect) override {
    ZemSearchWindow* r = Record(w);
    if (!r || !r->hwnd || IsIconic(r->hwnd) || IsZoomed(r->hwnd)) return false;
    RECT rc;
    if (!GetWindowRect(r->hwnd, &rc)) return false;
    rect->left = rc.left;
    rect->top = rc.top;
    rect->width = rc.right - rc.left;
    rect->height = rc.bottom - rc.top;
    return true;
  }
  std::wstring SearchBoxText(const ZemWindowState* w) override {
    ZemSearchWindow* r = Record(w);
    return r ? r->boxText : std::wstring();
  }
  bool IsSearching(const ZemWindowState* w) override {
    ZemSearchWindow* r = Record(w);
    return r && r->shared->searching.load();
  }
  std::wstring ErrorText(const ZemWindowState* w) override {
    ZemSearchWindow* r = Record(w);
    return r ? r->errorText : std::wstring();
  }
  std::wstring ChainTextForUndo() override {
    return g_configRoutes.chainTextForUndo ? g_configRoutes.chainTextForUndo() : std::wstring();
  }
  void SetHistoryTimer(ZemWindowState* w, unsigned ms) override {
    ZemSearchWindow* r = Record(w);
    if (r && r->hwnd) SetTimer(r->hwnd, kHistoryTimer, ms, nullptr);
  }
  void KillHistoryTimer(ZemWindowState* w) override {
    ZemSearchWindow* r = Record(w);
    if (r && r->hwnd) KillTimer(r->hwnd, kHistoryTimer);
  }
  void ApplyTaskbarIcon(ZemWindowState* w) override {
    ZemSearchWindow* r = Record(w);
    if (r && g_configRoutes.applyTaskbarIcon) g_configRoutes.applyTaskbarIcon(r);
  }
  void CapsuleValidateAll() override {
    if (g_configRoutes.capsuleValidateAll) g_configRoutes.capsuleValidateAll();
  }
  ZemWindowState* SwitchCurrent(ZemWindowState* w) override {
    ZemSearchWindow* previous = ZemSearchWindow::Cur();
    if (ZemSearchWindow* r = Record(w)) ZemSearchWindow::SetCur(r);
    return previous;
  }
  void RestoreCurrent(ZemWindowState* previous) override {
    if (ZemSearchWindow* r = Record(previous)) ZemSearchWindow::SetCur(r);
  }
  void ApplyTopmost(ZemWindowState* w) override {
    ZemSearchWindow* r = Record(w);
    if (!r || !r->hwnd) return;
    SetWindowPos(r->hwnd, r->topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  void InvalidateWindow(ZemWindowState* w) override {
    if (ZemSearchWindow* r = Record(w)) r->Invalidate();
  }
  void LanguageChanged(ZemWindowState* w) override {
    ZemSearchWindow::ForEach([](ZemSearchWindow* each) { ZemSetWindowTitle(each); });
    ZemSearchWindow* r = Record(w);
    if (r && r->isMain && r->hwnd && ZemTrayIconAdded()) ZemTrayIconUpdate(r->hwnd);
  }
  // Edited tables reach the engine through the job queue: at once when idle,
  // queued (and merged with a later save of the same table) while busy.
  int SubmitTableJob(int kind, const std::string& jsonText) override {
    if (kind != 4 && kind != 5) return 2;
    ZemEngineJob job;
    job.kind = kind;
    job.text = ZemUtf8ToWide(jsonText);
    return job.Submit();
  }
  void SettingsWindowWarning(const std::wstring& text) override { ZemEngineJobSettingsWarning(text); }
};

WindowConfigHost g_host;
std::unique_ptr<ZemlokConfigEngine> g_engineCalls;

}  // namespace

void ZemInstallWindowConfigHost() { ZemSetConfigHost(&g_host); }

void ZemSetConfigEngineFor(zem_engine* engine) {
  ZemSetConfigEngine(nullptr);
  g_engineCalls = engine ? std::make_unique<ZemlokConfigEngine>(engine) : nullptr;
  ZemSetConfigEngine(g_engineCalls.get());
}

void ZemSetWindowConfigRoutes(const ZemWindowConfigRoutes& routes) { g_configRoutes = routes; }
const ZemWindowConfigRoutes& ZemWindowConfigRoutesInstalled() { return g_configRoutes; }

void ZemSetPluginModeSource(const ZemPluginModeSource* source) { g_pluginModes = source; }
const ZemPluginModeSource* ZemPluginModeSourceInstalled() { return g_pluginModes; }
