// The caret list, timer 4 and the system caret. Ticks and focus changes walk
// a copy of the list and check that each caret is still listed before
// touching it: a repaint callable may destroy a box (and its caret) meanwhile.
#include "app/ui/controls/caret.h"

#include <algorithm>
#include <vector>

#include "app/base/win32.h"

namespace {

std::vector<ZemCaret*> g_carets;
HWND g_systemCaretOwner = nullptr;
unsigned (*g_blinkSource)() = nullptr;
ZemCaretTimerHooks g_timerHooks;

void SetBlinkTimer(HWND window, unsigned period) {
  if (g_timerHooks.set) g_timerHooks.set(window, kZemCaretTimerId, period);
  else SetTimer(window, kZemCaretTimerId, period, nullptr);
}
void KillBlinkTimer(HWND window) {
  if (g_timerHooks.kill) g_timerHooks.kill(window, kZemCaretTimerId);
  else KillTimer(window, kZemCaretTimerId);
}

}  // namespace

unsigned ZemCaretBlinkPeriod() {
  const unsigned t = g_blinkSource ? g_blinkSource() : GetCaretBlinkTime();
  return (t == 0 || t == INFINITE) ? 530u : t;
}
void ZemSetCaretBlinkTimeSourceForTests(unsigned (*source)()) { g_blinkSource = source; }
void ZemSetCaretTimerHooksForTests(const ZemCaretTimerHooks& hooks) { g_timerHooks = hooks; }

bool ZemCaretListed(const ZemCaret* caret) {
  return std::find(g_carets.begin(), g_carets.end(), caret) != g_carets.end();
}

void ZemCaret::Detach() {
  HWND had = window;
  window = nullptr;
  repaint = nullptr;
  active = false;
  windowFocused = true;
  phaseOn = true;
  if (had) {
    g_carets.erase(std::remove(g_carets.begin(), g_carets.end(), this), g_carets.end());
    ZemCaretRestartBlinkOf(had);
  }
}

void ZemCaretAttach(ZemCaret* caret, HWND window, std::function<void()> repaint) {
  caret->Detach();
  caret->window = window;
  caret->repaint = std::move(repaint);
  if (window) {
    g_carets.erase(std::remove(g_carets.begin(), g_carets.end(), caret), g_carets.end());
    g_carets.push_back(caret);
  }
}

void ZemCaretRestartBlinkOf(HWND window) {
  if (!window) return;
  const bool blinking = std::any_of(g_carets.begin(), g_carets.end(), [&](const ZemCaret* c) {
    return c->window == window && c->active && c->windowFocused;
  });
  if (blinking) SetBlinkTimer(window, ZemCaretBlinkPeriod());
  else KillBlinkTimer(window);
}

void ZemCaretRestartBlink(ZemCaret* caret) {
  if (caret) ZemCaretRestartBlinkOf(caret->window);
}

void ZemCaretBlinkTick(HWND window) {
  const std::vector<ZemCaret*> copy = g_carets;
  for (ZemCaret* c : copy) {
    if (!ZemCaretListed(c) || c->window != window || !c->active || !c->windowFocused) continue;
    c->phaseOn = !c->phaseOn;
    if (c->repaint) {
      auto repaint = c->repaint;  // the callable may destroy the caret
      repaint();
    }
  }
}

void ZemCaretSetFocus(HWND window, bool focused) {
  const std::vector<ZemCaret*> copy = g_carets;
  for (ZemCaret* c : copy) {
    if (!ZemCaretListed(c) || c->window != window || c->windowFocused == focused) continue;
    c->windowFocused = focused;
    c->phaseOn = focused;
    ZemCaretRestartBlinkOf(window);
    if (ZemCaretListed(c) && c->repaint) {
      auto repaint = c->repaint;
      repaint();
    }
  }
}

void ZemCaretDetachWindow(HWND window) {
  const std::vector<ZemCaret*> copy = g_carets;
  for (ZemCaret* c : copy)
    if (ZemCaretListed(c) && c->window == window) c->Detach();
}

bool ZemSystemCaretCreate(HWND window) {
  if (window && window == g_systemCaretOwner) return true;
  if (window && CreateCaret(window, nullptr, 1, 1)) {
    g_systemCaretOwner = window;
    return true;
  }
  g_systemCaretOwner = nullptr;
  return false;
}

void ZemSystemCaretDestroy(HWND window) {
  if (g_systemCaretOwner == window || (g_systemCaretOwner && !IsWindow(g_systemCaretOwner))) {
    DestroyCaret();
    g_systemCaretOwner = nullptr;
  }
}

HWND ZemSystemCaretOwner() { return g_systemCaretOwner; }
