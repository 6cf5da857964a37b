// Blinking of every custom-drawn caret: a ZemCaret attached to a window, and
// timer 4 of that window, which runs while one of its carets is active and
// the window has the focus. Also the one system caret that the IME follows.
// The caret list and the system-caret owner are process-wide, UI thread only.
#pragma once
#include <functional>

struct HWND__;
typedef HWND__* HWND;

constexpr unsigned kZemCaretTimerId = 4;

struct ZemCaret {
  HWND window = nullptr;          // null when detached
  std::function<void()> repaint;  // visibility may have changed
  bool active = false;            // its box has the focus
  bool windowFocused = true;      // its window has the keyboard focus
  bool phaseOn = true;            // current blink phase

  // Leaves the list and restarts (or stops) its window's timer.
  void Detach();
  bool Shown() const { return active && windowFocused && phaseOn; }
};

void ZemCaretAttach(ZemCaret* caret, HWND window, std::function<void()> repaint);
// Starts timer 4 when some caret of the caret's window is active and focused, else kills it.
void ZemCaretRestartBlink(ZemCaret* caret);
void ZemCaretRestartBlinkOf(HWND window);
// Timer 4: toggles and repaints the window's active, focused carets.
void ZemCaretBlinkTick(HWND window);
void ZemCaretSetFocus(HWND window, bool focused);
void ZemCaretDetachWindow(HWND window);
// True when the caret is in the caret list.
bool ZemCaretListed(const ZemCaret* caret);

// The system caret (never shown): created 1 x 1 on the window when it does not own it.
bool ZemSystemCaretCreate(HWND window);
void ZemSystemCaretDestroy(HWND window);
HWND ZemSystemCaretOwner();

// The blink period: GetCaretBlinkTime, 530 ms when it gives 0 (replaceable for tests).
unsigned ZemCaretBlinkPeriod();
void ZemSetCaretBlinkTimeSourceForTests(unsigned (*source)());
// Timer calls: SetTimer/KillTimer unless a test records them.
struct ZemCaretTimerHooks {
  void (*set)(HWND window, unsigned id, unsigned period) = nullptr;
  void (*kill)(HWND window, unsigned id) = nullptr;
};
void ZemSetCaretTimerHooksForTests(const ZemCaretTimerHooks& hooks);
