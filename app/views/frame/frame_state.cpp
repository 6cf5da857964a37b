/*
 * Keeps one heap-allocated state block per window record, keyed by the record's address and
 * created on first lookup. Forgetting a record frees its icons and then its block, while losing
 * the drawing surface frees the icons alone. Clock and left-button reads go through replaceable
 * function pointers, and passing null to a setter restores the system source.
 */
#include "app/views/frame/frame_state.h"

#include <memory>
#include <unordered_map>

#include "app/base/win32.h"
#include "app/views/frame/frame.h"

namespace {

uint64_t DefaultTicks() { return GetTickCount64(); }
uint64_t (*g_ticks)() = DefaultTicks;
bool DefaultLeftDown() { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) != 0; }
bool (*g_leftDown)() = DefaultLeftDown;

std::unordered_map<const ZemSearchWindow*, std::unique_ptr<ZemFrameState>>& Blocks() {
  // Allocated once and not deleted, so the map stays usable while other statics are destroyed at
  // exit.
  static auto* blocks = new std::unordered_map<const ZemSearchWindow*, std::unique_ptr<ZemFrameState>>;
  return *blocks;
}

void ReleaseIcons(ZemFrameState* f) {
  for (auto& [key, bmp] : f->sidebarIconCache) ZemBitmapRelease(bmp);
  f->sidebarIconCache.clear();
}

}  // namespace

ZemFrameState* ZemFrameOf(const ZemSearchWindow* w) {
  if (!w) return nullptr;
  auto& slot = Blocks()[w];
  if (!slot) slot = std::make_unique<ZemFrameState>();
  return slot.get();
}

ZemFrameState* ZemFrameCur() { return ZemFrameOf(ZemSearchWindow::Cur()); }

void ZemFrameForget(const ZemSearchWindow* w) {
  auto it = Blocks().find(w);
  if (it == Blocks().end()) return;
  // The cache holds raw pointers, which erasing the block would not release.
  ReleaseIcons(it->second.get());
  Blocks().erase(it);
}

void ZemFrameReleaseDeviceObjects(const ZemSearchWindow* w) {
  auto it = Blocks().find(w);
  if (it != Blocks().end()) ReleaseIcons(it->second.get());
}

ZemTopBarPress& ZemTopBarPressState() {
  static ZemTopBarPress press;
  return press;
}

void ZemSetFrameTickSourceForTests(uint64_t (*ticks)()) { g_ticks = ticks ? ticks : DefaultTicks; }
uint64_t ZemFrameNow() { return g_ticks(); }
void ZemSetLeftButtonSourceForTests(bool (*down)()) { g_leftDown = down ? down : DefaultLeftDown; }
bool ZemFrameLeftButtonDown() { return g_leftDown(); }
