// The keyboard hook's decisions: which key-downs typed into a tracked dialog
// are taken for the companion, and which key-ups follow them.
#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {
namespace {

// Keys came in for this long with none reaching the hook: it was removed.
constexpr uint32_t kHookSilenceMs = 3000;
// Input this old that neither hook saw did not just miss a call on its way.
constexpr uint32_t kUnseenInputAgeMs = 250;
// The system may stamp an event's input time when it queues the event, just
// after the hook's call returned: input this close to a hook's call was seen.
constexpr uint32_t kHookCallSlackMs = 200;

// a is later than b, across the tick's wrap.
bool Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

}  // namespace

bool KeyNeverTypes(unsigned vk) {
  switch (vk) {
    case 8: case 9: case 13: case 16: case 17: case 18: case 20: case 27:
    case 91: case 92: case 229:
      return true;
    default:
      return vk >= 32 && vk <= 40;
  }
}

void KeyGate::ClearSwallowed() {
  for (bool& s : swallowed_) s = false;
}

bool KeyGate::Decide(const KeyEvent& key, const KeyScene& scene, bool* start) {
  if (!key.down && key.vk < 256 && swallowed_[key.vk]) {
    swallowed_[key.vk] = false;
    return true;
  }
  if (!scene.enabled || scene.fillActive) return false;
  if (collecting_) {
    // Past the window no key is collected. What the companion composed its
    // search from stays; a collection nobody took would otherwise become the
    // search of whatever dialog comes next.
    if (scene.now - firstTick_ > kCollectWindowMs) {
      if (taken_) {
        StopCollecting();
      } else {
        Drop();
      }
      return false;
    }
    if (key.down && scene.foreground == typedInto_ && scene.typeToSearch && scene.typed != 0) {
      pending_ += scene.typed;
      if (key.vk < 256) swallowed_[key.vk] = true;
      return true;
    }
    return false;
  }
  if (!key.down || !scene.typeToSearch || scene.modifierHeld || !scene.haveControl) return false;
  if (scene.tracked == 0 || scene.foreground != scene.tracked || scene.focusIsTextInput || scene.typed == 0)
    return false;
  collecting_ = true;
  typedInto_ = scene.foreground;
  owner_ = scene.foreground;
  firstTick_ = scene.now;
  taken_ = false;
  pending_.assign(1, scene.typed);
  *start = true;
  return false;
}

void KeyGate::ComposeFor(uintptr_t dialog, wchar_t first, const std::wstring& exts) {
  if (!pending_.empty() && owner_ != dialog) Drop();
  // Composed for this dialog already and not handed over (auto-popup came
  // first, then the key's own message): its condition is in it.
  const bool composed = taken_ && owner_ == dialog && !pending_.empty();
  if (!composed) {
    if (first && pending_.empty()) pending_.assign(1, first);
    if (!exts.empty()) pending_ = ComposeCompanionSearch(exts, pending_);
  }
  taken_ = true;
  owner_ = dialog;
}

bool KeyboardHookLooksRemoved(const HookTimes& t) {
  uint32_t seen = t.mouseSince;
  if (Later(t.lastKey, seen)) seen = t.lastKey;
  // No mouse event yet is no time at all, whatever the machine's uptime.
  if (t.lastMouse != 0 && Later(t.lastMouse, seen)) seen = t.lastMouse;
  if (!Later(t.lastInput, seen + kHookCallSlackMs) || t.now - t.lastInput < kUnseenInputAgeMs) return false;
  return t.now - t.lastKey >= kHookSilenceMs && t.now - t.lastReinstall >= kHookSilenceMs;
}

}  // namespace dialoghook
