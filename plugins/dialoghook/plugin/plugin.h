// The plug-in itself: its one state, the host calls it makes, the companion
// window and the fill, shared by the exports, the control window and the hook.
#pragma once
#include <windows.h>

#include <mutex>

#include "plugins/dialoghook/dialog/dialog.h"
#include "plugins/dialoghook/logic/logic.h"
#include "sdk/zemplugin.h"
#include "zemlok.h"

namespace dialoghook {

constexpr UINT_PTR kTimerFlush = 1, kTimerFill = 2, kTimerForward = 3, kTimerTypeFilter = 4, kTimerPoll = 5,
                         kTimerReenable = 6, kTimerHookCheck = 7;
extern const char kCompanionName[];  // "文件对话框跳转"

struct DialogHookState {
  HINSTANCE instance = nullptr;
  ZemPluginHandle* handle = nullptr;
  const ZemHostApi* api = nullptr;
  zem_engine* engine = nullptr;
  ZemExt_WindowEnsure_Fn windowEnsure = nullptr;
  ZemExt_WindowCreate_Fn windowCreate = nullptr;
  ZemExt_WindowCmd_Fn windowCmd = nullptr;
  ZemExt_WindowResult_Fn windowResult = nullptr;
  ZemExt_WindowState_Fn windowState = nullptr;
  ZemExt_WindowMove_Fn windowMove = nullptr;
  ZemExt_SettingsSet_Fn settingsSet = nullptr;
  ZemExt_HostedToggle_Fn hostedToggle = nullptr;
  HWND control = nullptr;
  // The companion.
  ZemWindowToken companion = 0;
  HWND companionWindow = nullptr;
  ZemWindowToken configuredToken = 0;
  bool companionShown = false;
  bool hiddenByUs = false;
  int forwardRetries = 0;
  // The current dialog.
  bool haveDialog = false;
  DialogRecord dialog;
  DialogHookConfig config;
  int language = 2;
  bool enabledCache = false;
  uint32_t probeTick = 0;
  FillState fill;
  // The dialog the running fill started on; it never follows the tracked one.
  DialogRecord fillDialog;
  RepeatGuard openRepeat;
  // The type filter.
  std::wstring lastTypeSelection, appliedExtensions;
  bool stopFollowing = false;
};
DialogHookState& State();

// Host side.
void* HostExtension(const char* name);
bool ProbePluginEnabled();
void LoadDialogHookConfig();
void PickPluginLanguage();
void ShowPluginMessage(int index);
void WindowCmd(const char* verb);

// The companion.
void ShowDialogCompanion(const DialogRecord& record, wchar_t first);
// The keys collected for a companion are dropped (none opens for them).
void DropTypedKeys();
void DockCompanion();
void BringCompanionForward();
void FlushTypedText();
void RefreshTypeFilter();
void ResetCompanionSession();
// A fill that stopped early leaves the companion beside a dialog or dismissed.
void EndCompanionFill(FillEnd why);
void OnDialogEvent();

// The keyboard hook: installed by a thread of its own that only pumps its
// messages, so that no key on the desktop waits on the UI thread. The gate
// (what is collected for the companion) is shared under a lock; the hook
// reads the rest of the UI thread's state as PublishHookState last left it.
bool StartKeyboardHook();
LRESULT CALLBACK DialogKeyboardHookProc(int code, WPARAM wp, LPARAM lp);
void StopKeyboardHook();
void PublishHookState();
// A hook the system removed is noticed (keys came in, none reached it) and
// installed again; called by the control window's timer.
void CheckKeyboardHook();
HHOOK CurrentKeyboardHook();
// Mouse input is timed (the mouse hook is in) only while a dialog is tracked.
bool MouseHookInstalled();
int KeyboardHookReinstalls();  // since the module was loaded
std::mutex& KeysLock();
KeyGate& KeysUnlocked();
template <typename Fn>
auto WithKeys(Fn fn) {
  std::lock_guard<std::mutex> lock(KeysLock());
  return fn(KeysUnlocked());
}

// The fill.
void FillDialogFromSelection(bool pressOk);
void AdvanceFill();
int HandleOpenRequest(ZemWindowToken token, const char* request);

}  // namespace dialoghook
