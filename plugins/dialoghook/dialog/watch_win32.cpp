// The dialog watcher: out-of-context WinEvent hooks on the foreground and on
// the dialog's thread, the pending #32770 that is not (yet) a file dialog, and
// the tracked dialog's moves, hiding and closing, each posted to the control
// window. PollDialogWatch reads the same facts for hosts that deliver no
// WinEvents of other processes' windows.
#include <atomic>

#include "plugins/dialoghook/dialog/dialog.h"

namespace dialoghook {
namespace {

constexpr uint32_t kPendingMs = 4000;

struct Watch {
  HWND control = nullptr;
  bool (*enabled)() = nullptr;
  HWINEVENTHOOK foregroundHook = nullptr;
  HWINEVENTHOOK objectHook = nullptr;
  HWINEVENTHOOK moveHook = nullptr;
  DialogRecord tracked;
  HWND pending = nullptr;
  uint32_t pendingTick = 0;
  bool moving = false;
  // The poll's view: the window in front at its last look, and whether the
  // tracked dialog's hiding was reported.
  HWND lastForeground = nullptr;
  bool hiddenNoted = false;
};
Watch g;
// g.tracked.dialog for the keyboard hook's thread.
std::atomic<HWND> g_trackedDialog{nullptr};

void SetTracked(const DialogRecord& r) {
  g.tracked = r;
  g_trackedDialog.store(r.dialog);
}

bool Enabled() { return g.enabled && g.enabled(); }

void PostWatchEvent() {
  if (g.control && IsWindow(g.control)) PostMessageW(g.control, kMsgDialogEvent, 0, 0);
}

void UnhookDialogProcess() {
  if (g.objectHook) UnhookWinEvent(g.objectHook);
  if (g.moveHook) UnhookWinEvent(g.moveHook);
  g.objectHook = g.moveHook = nullptr;
}

void CALLBACK DialogWinEventProc(HWINEVENTHOOK, DWORD event, HWND w, LONG object, LONG, DWORD, DWORD);

void HookDialogProcess(DWORD pid, DWORD thread) {
  UnhookDialogProcess();
  const DWORD flags = WINEVENT_OUTOFCONTEXT;
  g.objectHook = SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_LOCATIONCHANGE, nullptr, DialogWinEventProc, pid,
                                 thread, flags);
  g.moveHook = SetWinEventHook(EVENT_SYSTEM_MOVESIZESTART, EVENT_SYSTEM_MOVESIZEEND, nullptr, DialogWinEventProc, pid,
                               thread, flags);
}

void StopTrackingDialog() {
  UnhookDialogProcess();
  g.pending = nullptr;
  SetTracked(DialogRecord());
  g.tracked.event = kClosed;
  PostWatchEvent();
}

void NoteDialogMoved() {
  RECT r{};
  if (!g.tracked.dialog || !GetWindowRect(g.tracked.dialog, &r)) return;
  if (EqualRect(&r, &g.tracked.rect)) return;
  g.tracked.rect = r;
  g.tracked.event = kMoved;
  PostWatchEvent();
}

HWND ForeignForeground(DWORD* pid, DWORD* thread) {
  HWND fg = GetForegroundWindow();
  if (!fg) return nullptr;
  DWORD p = 0;
  DWORD t = GetWindowThreadProcessId(fg, &p);
  if (p == 0 || p == GetCurrentProcessId()) return nullptr;
  if (pid) *pid = p;
  if (thread) *thread = t;
  return fg;
}

bool RecogniseForegroundDialog() {
  DWORD pid = 0, thread = 0;
  HWND fg = ForeignForeground(&pid, &thread);
  if (!fg) return false;
  DialogRecord r;
  if (!IsOpenSaveDialog(fg, &r)) return false;
  if (r.dialog != g.tracked.dialog || r.nameCombo != g.tracked.nameCombo) HookDialogProcess(pid, thread);
  g.pending = nullptr;
  SetTracked(r);
  g.tracked.event = kFound;
  PostWatchEvent();
  return true;
}

bool RecheckPendingDialog() {
  if (!g.pending) return false;
  if (!IsWindow(g.pending) || GetForegroundWindow() != g.pending) {
    UnhookDialogProcess();
    g.pending = nullptr;
    return false;
  }
  if (RecogniseForegroundDialog()) return true;
  if (DialogHookTick() - g.pendingTick > kPendingMs) {
    g.pending = nullptr;
    UnhookDialogProcess();
  }
  return false;
}

void CALLBACK ForegroundWinEventProc(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {
  if (Enabled()) CheckForegroundDialog();
}

void CALLBACK DialogWinEventProc(HWINEVENTHOOK, DWORD event, HWND w, LONG object, LONG, DWORD, DWORD) {
  if (!Enabled() || !w) return;
  if (event == EVENT_SYSTEM_MOVESIZESTART) {
    g.moving = true;
    return;
  }
  if (event == EVENT_SYSTEM_MOVESIZEEND) {
    g.moving = false;
    if (w == g.tracked.dialog) NoteDialogMoved();
    return;
  }
  if (g.pending && w == g.pending) {
    RecheckPendingDialog();
    return;
  }
  if (w != g.tracked.dialog || object != OBJID_WINDOW) return;
  switch (event) {
    case EVENT_OBJECT_DESTROY:
      StopTrackingDialog();
      break;
    case EVENT_OBJECT_HIDE:
      if (!IsWindowVisible(w)) {
        g.tracked.event = kAway;
        PostWatchEvent();
      }
      break;
    case EVENT_OBJECT_SHOW:
      if (!g.moving) CheckForegroundDialog();
      break;
    case EVENT_OBJECT_LOCATIONCHANGE:
      if (!g.moving) NoteDialogMoved();
      break;
    default:
      break;
  }
}

}  // namespace

void StartForegroundWatch(HWND control, bool (*enabled)()) {
  g.control = control;
  g.enabled = enabled;
  if (!g.foregroundHook)
    g.foregroundHook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr,
                                       ForegroundWinEventProc, 0, 0, WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
  CheckForegroundDialog();
}

void ReleaseTrackedDialog() {
  UnhookDialogProcess();
  SetTracked(DialogRecord());
  g.pending = nullptr;
  g.moving = false;
  g.lastForeground = nullptr;
  g.hiddenNoted = false;
}

void StopDialogWatch() {
  if (g.foregroundHook) UnhookWinEvent(g.foregroundHook);
  g.foregroundHook = nullptr;
  ReleaseTrackedDialog();
  g.control = nullptr;
}

void CheckForegroundDialog() {
  if (RecogniseForegroundDialog() || RecheckPendingDialog()) return;
  DWORD pid = 0, thread = 0;
  HWND fg = ForeignForeground(&pid, &thread);
  if (!fg) return;
  if (EqualsNoCase(ClassOf(fg), L"#32770")) {
    if (fg != g.pending) {
      g.pending = fg;
      g.pendingTick = DialogHookTick();
      HookDialogProcess(pid, thread);
    }
    return;
  }
  if (!g.tracked.dialog) return;
  if (!IsWindow(g.tracked.dialog) || !IsWindowVisible(g.tracked.dialog)) {
    StopTrackingDialog();
  } else if (fg != g.tracked.dialog && g.tracked.event != kAway) {
    g.tracked.event = kAway;
    PostWatchEvent();
  }
}

void PollDialogWatch() {
  if (!Enabled()) return;
  if (g.tracked.dialog) {
    // What EVENT_OBJECT_DESTROY, EVENT_OBJECT_HIDE and EVENT_OBJECT_LOCATIONCHANGE would report.
    if (!IsWindow(g.tracked.dialog)) {
      StopTrackingDialog();
      return;
    }
    if (!IsWindowVisible(g.tracked.dialog)) {
      if (!g.hiddenNoted) {
        g.hiddenNoted = true;
        g.tracked.event = kAway;
        PostWatchEvent();
      }
      return;
    }
    g.hiddenNoted = false;
    NoteDialogMoved();
  }
  // What EVENT_SYSTEM_FOREGROUND would report.
  HWND fg = GetForegroundWindow();
  if (fg == g.lastForeground && !g.pending) return;
  g.lastForeground = fg;
  CheckForegroundDialog();
}

void RecheckForegroundDialog() {
  if (!Enabled()) return;
  g.lastForeground = GetForegroundWindow();
  CheckForegroundDialog();
}

bool GetDialogInfo(HWND window, DialogRecord* out) {
  if (window) return IsOpenSaveDialog(window, out);
  if (g.tracked.dialog && (!IsWindow(g.tracked.dialog) || !IsWindowVisible(g.tracked.dialog))) {
    *out = DialogRecord();
    out->event = kClosed;
    return true;
  }
  *out = g.tracked;
  return true;
}

bool RefreshDialogRecord(DialogRecord* current) {
  if (!current->dialog) return false;
  DialogRecord r;
  if (!IsOpenSaveDialog(current->dialog, &r) || !r.nameEdit) return false;
  RECT kept = current->rect;
  *current = r;
  current->rect = kept;
  return true;
}

HWND TrackedDialog() { return g_trackedDialog.load(); }

}  // namespace dialoghook
