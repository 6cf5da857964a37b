// What the configuration needs of the rest of the program: live windows,
// plug-ins, the engine job queue and the engine itself. The window model
// installs a ZemConfigHost at start; the engine's owner installs a
// ZemConfigEngine once the engine exists (zemlok_config_engine.h gives the
// one over zemlok.dll). Without a host every window answer is "none"; without
// an engine the user data takes its "no engine" paths. Tests install fakes.
// UI thread only.
#pragma once
#include <string>

struct ZemWindowState;

struct ZemWindowRect {
  int left = 0, top = 0, width = 0, height = 0;
};

// A mode a plug-in offers (its manifest's 搜索模式 or one the user added).
struct ZemPluginModeInfo {
  std::wstring name, description, kind;
  std::string templUtf8;
};

class ZemConfigHost {
 public:
  virtual ~ZemConfigHost() = default;

  // ---- Windows ----
  virtual ZemWindowState* MainWindow() { return nullptr; }
  // ZemSearchWindow::Cur.
  virtual ZemWindowState* CurrentWindow() { return nullptr; }
  // The first live window of the profile that has an HWND.
  virtual ZemWindowState* WindowOfProfile(int /*profileIndex*/) { return nullptr; }
  virtual bool HasHwnd(const ZemWindowState* /*window*/) { return false; }
  // The window rectangle, false while minimised or maximised or when it
  // cannot be had.
  virtual bool NormalWindowRect(const ZemWindowState* /*window*/, ZemWindowRect* /*rect*/) {
    return false;
  }
  // The search box's current text.
  virtual std::wstring SearchBoxText(const ZemWindowState* /*window*/) { return {}; }
  // The current window's plain-speech chain text (ZemChainTextForUndo).
  virtual std::wstring ChainTextForUndo() { return {}; }
  virtual bool IsSearching(const ZemWindowState* /*window*/) { return false; }
  virtual std::wstring ErrorText(const ZemWindowState* /*window*/) { return {}; }
  // Timer 13 of the window, the history commit.
  virtual void SetHistoryTimer(ZemWindowState* /*window*/, unsigned /*ms*/) {}
  virtual void KillHistoryTimer(ZemWindowState* /*window*/) {}
  // ZemSwitchCur / ZemRestoreCur: makes the window current, returns the
  // previous one; restoring skips a window removed meanwhile.
  virtual ZemWindowState* SwitchCurrent(ZemWindowState* /*window*/) { return nullptr; }
  virtual void RestoreCurrent(ZemWindowState* /*previous*/) {}
  // SetWindowPos HWND_TOPMOST / HWND_NOTOPMOST after `topmost` changed.
  virtual void ApplyTopmost(ZemWindowState* /*window*/) {}
  // ZemSearchWindow::ApplyTaskbarIcon after `taskbarIcon` changed.
  virtual void ApplyTaskbarIcon(ZemWindowState* /*window*/) {}
  // The whole window, without erasing.
  virtual void InvalidateWindow(ZemWindowState* /*window*/) {}
  // After a window's language changed: every window's title, and the tray
  // icon when it is the main window.
  virtual void LanguageChanged(ZemWindowState* /*window*/) {}
  // ZemLoadedSkinName = name and the palette loaded for it.
  virtual void LoadSkin(const std::wstring& /*name*/) {}
  // ZemCapsuleValidateAll on the current window after the modes changed.
  virtual void CapsuleValidateAll() {}

  // ---- Plug-ins (registry order; 0 while the registry is not loaded) ----
  virtual int PluginCount() { return 0; }
  virtual std::wstring PluginIdAt(int /*index*/) { return {}; }
  virtual bool PluginMode(int /*plugin*/, int /*mode*/, ZemPluginModeInfo* /*out*/) {
    return false;
  }
  // ZemPluginSearchMode with the current window's token.
  virtual void RunPluginMode(int /*plugin*/, int /*mode*/, const std::wstring& /*text*/) {}

  // ---- Engine job queue and settings window ----
  // ZemEngineJob::Submit of kind 4 (type-filter table) or 5 (alias table);
  // returns what the submission returns (0 done, -1 not queued, else the engine's code).
  virtual int SubmitTableJob(int /*kind*/, const std::string& /*jsonText*/) { return -1; }
  // A warning notice in the settings window when it is open.
  virtual void SettingsWindowWarning(const std::wstring& /*text*/) {}
};

// The engine calls of the user data.
class ZemConfigEngine {
 public:
  virtual ~ZemConfigEngine() = default;
  virtual bool IsParentSizeSync() = 0;
  virtual void SetParentSizeSync(bool on) = 0;
  virtual bool SetFileReadLimitJson(const std::string& json) = 0;
  virtual std::string GetFileReadLimitJson() = 0;
  // kind 0 load/save, 1 scan, 2 change sync.
  virtual bool SetPerfSwitch(int kind, bool on) = 0;
  virtual bool IsPerfSwitch(int kind) = 0;
  // True on success; *error gets the engine's code on failure.
  virtual bool SetFilterJson(const std::string& json, bool apply, bool refresh, int* error) = 0;
  virtual bool SetAliasJson(const std::string& json, bool apply, bool refresh, int* error) = 0;
  virtual std::string GetFilterJson() = 0;
};

void ZemSetConfigHost(ZemConfigHost* host);  // null: the answer-nothing host
ZemConfigHost& ZemHost();
void ZemSetConfigEngine(ZemConfigEngine* engine);
ZemConfigEngine* ZemEngineCalls();  // null when there is no engine
