// A window model and an engine that record what the configuration asks of
// them, for tests without windows or engine.
#pragma once
#include <string>
#include <vector>

#include "app/config/config_host.h"
#include "app/config/config_model.h"
#include "app/config/sentence_data.h"
#include "app/config/tests/config_test_support.h"

// Stands for a real window. Tests set hwnd, searching, the texts and the rectangle as the answers
// the host gives; the timer and the counters record what was asked of the window.
struct FakeWindow : ZemWindowState {
  bool hwnd = true;
  bool searching = false;
  std::wstring errorText;
  std::wstring searchBoxText;
  bool rectValid = false;
  ZemWindowRect rect;
  unsigned timerMs = 0;  // 0: timer 13 not running
  int invalidated = 0;
  int topmostApplied = 0;
  int taskbarApplied = 0;
  int languageChanged = 0;
};

// Answers from fields that a test fills in and records requests in vectors and counters. It holds
// plain pointers and owns no window, so the windows must outlive their use here.
class FakeHost : public ZemConfigHost {
 public:
  std::vector<FakeWindow*> windows;  // live windows; windows[0] is the main one
  FakeWindow* current = nullptr;
  std::wstring chainText;
  std::vector<std::wstring> skinsLoaded;
  int capsuleValidations = 0;
  struct Plugin {
    std::wstring id;
    std::vector<ZemPluginModeInfo> modes;
  };
  std::vector<Plugin> plugins;
  std::vector<std::pair<int, std::wstring>> pluginRuns;
  std::vector<std::pair<int, std::string>> jobs;
  int jobResult = 0;
  std::vector<std::wstring> warnings;
  std::vector<ZemWindowState*> switches;

  // The cast is unchecked: each window handed to this host must really be a FakeWindow. Null stays
  // null.
  static FakeWindow* F(const ZemWindowState* w) {
    return static_cast<FakeWindow*>(const_cast<ZemWindowState*>(w));
  }
  ZemWindowState* MainWindow() override { return windows.empty() ? nullptr : windows[0]; }
  ZemWindowState* CurrentWindow() override { return current; }
  ZemWindowState* WindowOfProfile(int i) override {
    for (FakeWindow* w : windows) {
      // A window with hwnd false is passed over even when its profile matches, so a test can model
      // a profile whose window is gone without taking it out of the list.
      if (w->profileIndex == i && w->hwnd) return w;
    }
    return nullptr;
  }
  bool HasHwnd(const ZemWindowState* w) override { return F(w)->hwnd; }
  bool NormalWindowRect(const ZemWindowState* w, ZemWindowRect* r) override {
    // On false, *r is left as the caller had it.
    if (!F(w)->rectValid) return false;
    *r = F(w)->rect;
    return true;
  }
  std::wstring SearchBoxText(const ZemWindowState* w) override { return F(w)->searchBoxText; }
  std::wstring ChainTextForUndo() override { return chainText; }
  bool IsSearching(const ZemWindowState* w) override { return F(w)->searching; }
  std::wstring ErrorText(const ZemWindowState* w) override { return F(w)->errorText; }
  void SetHistoryTimer(ZemWindowState* w, unsigned ms) override { F(w)->timerMs = ms; }
  void KillHistoryTimer(ZemWindowState* w) override { F(w)->timerMs = 0; }
  ZemWindowState* SwitchCurrent(ZemWindowState* w) override {
    // Only switches are recorded; RestoreCurrent changes current without a trace. The returned
    // window has to go back to RestoreCurrent, and may be null when nothing was current.
    switches.push_back(w);
    ZemWindowState* prev = current;
    current = F(w);
    return prev;
  }
  void RestoreCurrent(ZemWindowState* prev) override { current = F(prev); }
  void ApplyTopmost(ZemWindowState* w) override { ++F(w)->topmostApplied; }
  void ApplyTaskbarIcon(ZemWindowState* w) override { ++F(w)->taskbarApplied; }
  void InvalidateWindow(ZemWindowState* w) override { ++F(w)->invalidated; }
  void LanguageChanged(ZemWindowState* w) override { ++F(w)->languageChanged; }
  void LoadSkin(const std::wstring& name) override { skinsLoaded.push_back(name); }
  void CapsuleValidateAll() override { ++capsuleValidations; }
  int PluginCount() override { return static_cast<int>(plugins.size()); }
  std::wstring PluginIdAt(int i) override { return plugins[i].id; }
  bool PluginMode(int p, int m, ZemPluginModeInfo* out) override {
    // Only the mode index is checked, so a caller can ask for modes 0, 1, 2 and so on until it
    // gets false. The plugin index must already lie below PluginCount().
    if (m < 0 || m >= static_cast<int>(plugins[p].modes.size())) return false;
    *out = plugins[p].modes[m];
    return true;
  }
  void RunPluginMode(int p, int m, const std::wstring& text) override {
    // Plugin and mode share one number: plugin 2, mode 3 is recorded as 203. This stays
    // unambiguous while a plugin has at most 100 modes.
    pluginRuns.push_back({p * 100 + m, text});
  }
  int SubmitTableJob(int kind, const std::string& text) override {
    jobs.push_back({kind, text});
    return jobResult;
  }
  void SettingsWindowWarning(const std::wstring& text) override { warnings.push_back(text); }
};

// Writes each setter call to calls before deciding whether to refuse it, so a test can see an
// attempt that failed as well as one that worked.
class FakeEngine : public ZemConfigEngine {
 public:
  std::vector<std::string> calls;  // "parentsize 1", "filter 0 0 <json>" ...
  bool parentSizeSync = false;
  bool perf[3] = {false, false, false};
  bool refusePerf = false;
  bool refuseTables = false;
  int tableError = 35;
  std::string readLimitJson = R"({"白名单":[],"黑名单":[],"读取大小限制":2})";
  bool acceptRules = true;
  std::string filterJson;

  bool IsParentSizeSync() override { return parentSizeSync; }
  void SetParentSizeSync(bool on) override {
    calls.push_back(std::string("parentsize ") + (on ? "1" : "0"));
    parentSizeSync = on;
  }
  bool SetFileReadLimitJson(const std::string& json) override {
    calls.push_back("rules " + json);
    // The rules are not stored: GetFileReadLimitJson goes on returning readLimitJson, whatever was
    // set.
    return acceptRules;
  }
  std::string GetFileReadLimitJson() override { return readLimitJson; }
  bool SetPerfSwitch(int kind, bool on) override {
    calls.push_back("perf " + std::to_string(kind) + (on ? " 1" : " 0"));
    // A refusal leaves the switch at its old value, so IsPerfSwitch still reports the state before
    // the call. The kind indexes perf directly and must be 0 to 2.
    if (refusePerf) return false;
    perf[kind] = on;
    return true;
  }
  bool IsPerfSwitch(int kind) override { return perf[kind]; }
  bool SetFilterJson(const std::string& json, bool apply, bool refresh, int* error) override {
    // The two flags stand together with no space between them: apply true and refresh false with
    // the text {} gives "filter 10 {}".
    calls.push_back(std::string("filter ") + (apply ? "1" : "0") + (refresh ? "1 " : "0 ") + json);
    // On refusal *error is set and the last accepted filter stays. On success *error is not
    // touched, so it means something only after false.
    if (refuseTables) {
      *error = tableError;
      return false;
    }
    filterJson = json;
    return true;
  }
  bool SetAliasJson(const std::string& json, bool apply, bool refresh, int* error) override {
    calls.push_back(std::string("alias ") + (apply ? "1" : "0") + (refresh ? "1 " : "0 ") + json);
    if (refuseTables) {
      *error = tableError;
      return false;
    }
    // Unlike the filter, an accepted alias table is kept nowhere but in calls.
    return true;
  }
  std::string GetFilterJson() override { return filterJson; }
};

// A temporary program folder with a fake host (its main window current) and
// a fake engine installed, and the configuration state emptied around each test.
class ConfigHostTest : public ZemTempProgramDir {
 protected:
  // The folder comes first and the state is emptied before the fakes go in, so nothing from an
  // earlier test reaches them. GoogleTest builds a new fixture for each test, which gives the
  // fakes their default values.
  void SetUp() override {
    ZemTempProgramDir::SetUp();
    ZemResetConfigForTests();
    ZemResetSentenceDataForTests();
    main_.isMain = true;
    main_.name = L"默认窗口";
    host_.windows = {&main_};
    host_.current = &main_;
    ZemSetConfigHost(&host_);
    ZemSetConfigEngine(&engine_);
  }
  void TearDown() override {
    // The engine and host are members of this fixture, so their pointers are withdrawn before the
    // object dies. The program folder goes last.
    ZemSetConfigEngine(nullptr);
    ZemSetConfigHost(nullptr);
    ZemResetConfigForTests();
    ZemResetSentenceDataForTests();
    ZemTempProgramDir::TearDown();
  }

  FakeHost host_;
  FakeWindow main_;
  FakeEngine engine_;
};
