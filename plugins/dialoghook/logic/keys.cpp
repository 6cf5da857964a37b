// The keyboard hook's decisions: which key-downs typed into a tracked dialog
// are taken for the companion, and which key-ups follow them.
#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {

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
  firstTick_ = scene.now;
  taken_ = false;
  pending_.assign(1, scene.typed);
  *start = true;
  return false;
}

}  // namespace dialoghook
