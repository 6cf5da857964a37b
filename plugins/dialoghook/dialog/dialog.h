// Other programs' file dialogs: reading and driving their controls across the
// process boundary (every message with a time-out), recognising a dialog, and
// the watcher that follows the foreground dialog and tells the control window.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {

// The one tick count the plug-in's time rules read.
uint32_t DialogHookTick();

// ---- File-system probes ----
// A UNC path or one on a network drive: never probed from the UI thread,
// which would wait out the network's time-out.
bool IsRemotePath(const std::wstring& path);
// GetFileAttributesW with the thread's critical-error boxes off.
DWORD ProbeFileAttributes(const std::wstring& path);
// Test builds see the thread's error mode at each probe.
void SetProbeObserver(void (*observer)(unsigned mode));

// ---- Control access ----
constexpr UINT kComboTimeoutMs = 300;
constexpr UINT kTextTimeoutMs = 1500;
constexpr int kMaxWindowText = 32768;
std::wstring ReadWindowText(HWND window);
std::wstring ReadComboEntry(HWND combo, int index);
std::wstring ReadComboSelection(HWND combo);
std::wstring ClassOf(HWND window);
bool IsFileTypeCombo(HWND window);
HWND FindFileTypeCombo(HWND dialog);
std::wstring ReadSelectedFileType(HWND dialog);
struct DialogFileTypes {
  std::wstring selected;
  std::vector<std::wstring> entries;
};
DialogFileTypes ReadDialogFileTypes(HWND dialog);
std::wstring DialogExtensionList(HWND dialog);
HWND FindAddressBand(HWND dialog);
std::wstring ReadAddressBarText(HWND dialog);
bool NavigateAddressBar(HWND dialog, const std::wstring& folder);
bool SetFileNameText(HWND dialog, HWND nameEdit, HWND nameCombo, const std::wstring& text);
int NameBoxHolds(HWND nameEdit, HWND nameCombo, const std::wstring& text);
void FocusDialogControl(HWND dialog, HWND control);
bool PressDialogOk(HWND dialog);

// ---- Recognition ----
enum DialogWatchEvent : uint32_t { kNoEvent = 0, kFound = 1, kMoved = 2, kAway = 3, kClosed = 4 };
struct DialogRecord {
  HWND dialog = nullptr;
  HWND nameCombo = nullptr;
  HWND nameEdit = nullptr;
  HWND focus = nullptr;
  RECT rect{};
  bool isFolderPicker = false;
  bool isSelectFolder = false;
  uint32_t event = kNoEvent;
  int score = 0;
};
// The recognition test; `allowOwnProcess` only for the plug-in's own tests.
bool IsOpenSaveDialog(HWND window, DialogRecord* out, bool allowOwnProcess = false);
// One recognition reads at most this many window texts, within this time.
constexpr int kMaxRecognitionTexts = 64;
constexpr uint32_t kRecognitionBudgetMs = 2000;
constexpr int kMaxDescendants = 16384;

// ---- Watcher ----
// `control` receives MsgDialogEvent; `enabled` is the plug-in's probe.
void StartForegroundWatch(HWND control, bool (*enabled)());
void StopDialogWatch();
// Switched off: the tracked or pending dialog is let go with its hooks, and
// nothing is posted; the foreground hook stays.
void ReleaseTrackedDialog();
void CheckForegroundDialog();
// Switched on again: the window in front is looked at now, as if it had just
// come to the front (no foreground event comes for a dialog that is already
// there).
void RecheckForegroundDialog();
// With a window: that window recognised now (event Found); without: the
// tracked record, or an empty one with event Closed once it is gone or hidden.
bool GetDialogInfo(HWND window, DialogRecord* out);
// The current dialog recognised again; keeps the stored rectangle.
bool RefreshDialogRecord(DialogRecord* current);
// Any thread may ask.
HWND TrackedDialog();
// What the WinEvents would report, read by a poll (for hosts without them).
void PollDialogWatch();
constexpr UINT kMsgTypedKey = WM_APP + 0x51;
constexpr UINT kMsgDialogEvent = WM_APP + 0x53;
// Posted by the enabled probe when it finds the plug-in on after off.
constexpr UINT kMsgEnabledAgain = WM_APP + 0x54;

}  // namespace dialoghook
