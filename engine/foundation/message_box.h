// The engine's one funnel for message boxes. Every box the engine shows goes
// through ShowMessageBox, so tests (and unattended runs) can record boxes
// instead of waiting on a person.
#pragma once
#include <string>
#include <vector>

namespace zem {

// Shows a box owned by the calling thread's active window (the desktop when
// none) and gives the focus back to the window that had it. Returns the
// MessageBoxW result. `type` takes the MB_* flags.
int ShowMessageBox(const std::wstring& text, unsigned type, const std::wstring& caption);

// Where a box must not block its caller (an engine thread, or a thread that
// holds an engine lock level, which a modal box would keep until someone
// clicks), ShowMessageBox shows it from a short-lived thread of its own, at
// most one box per distinct text at a time, and returns IDNO at once. The
// probe says whether the calling thread is such a caller; null: none is.
void SetMessageBoxBlockingProbe(bool (*mustNotBlock)());
// Installs the probe only when none is installed (a default that a later
// SetMessageBoxBlockingProbe replaces); true when it was installed.
bool InstallMessageBoxBlockingProbeIfNone(bool (*mustNotBlock)());

// The error box for misuse and internal failures: the text followed by an
// offer to fetch the newest version, Yes/No with the error icon. On Yes the
// product's home page opens in the default browser (never while recording:
// tests must not start a browser). caption: the call site's braced GUID.
// Returns true when the user answered Yes.
bool ShowErrorOfferUpdate(const std::wstring& text, const std::wstring& caption);
// The home page that ShowErrorOfferUpdate opens (a setting).
void SetProductHomePage(const std::wstring& url);
std::wstring GetProductHomePage();

// Recording mode: boxes are recorded and answered with `answer` (IDOK when 0)
// instead of shown. Switched on by tests, or for a whole process by the
// environment variable ZEM_MESSAGEBOX=record (answer: ZEM_MESSAGEBOX_ANSWER).
struct RecordedMessageBox {
  std::wstring text;
  std::wstring caption;
  unsigned type = 0;
  bool detached = false;  // shown without blocking the caller (answered IDNO)
};
void SetMessageBoxRecording(bool on, int answer = 0);
bool IsMessageBoxRecording();
std::vector<RecordedMessageBox> TakeRecordedMessageBoxes();

}  // namespace zem
