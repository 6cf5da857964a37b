// What the window frame asks of its neighbours (app/views/frame/neighbours.h):
// the capsule chain and the edit model from the search box, the engine's
// state; no plug-ins, no rename box and none of the subsystems not built.
#include "app/interim/neighbours.h"
#include "app/shell/window/placement.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/neighbours.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/searchbox.h"
#include "app/views/frame/capsules.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/neighbours.h"
#include "zemlok.h"

zem_engine* ZemEngine();  // the shell's (app/shell/bridge/bridge.h)

namespace {

const ZemCapsule* Capsule(int index) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || index < 0 || index >= static_cast<int>(ZemBoxChain(w).size())) return nullptr;
  return &ZemBoxChain(w)[static_cast<size_t>(index)];
}

}  // namespace

// ---- Search box ----
int ZemCapsuleCount() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? static_cast<int>(ZemBoxChain(w).size()) : 0;
}
int ZemEditingCapsule() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->chain.editIndex : -1;
}
std::wstring ZemEditingCapsuleExample() {
  const ZemCapsule* c = Capsule(ZemEditingCapsule());
  return c ? ZemDimPlainExampleKey(c->dim) : std::wstring();
}
bool ZemEditingCapsuleIsRed() {
  const ZemCapsule* c = Capsule(ZemEditingCapsule());
  return c && ZemCapsuleIsRed(*c);
}
std::wstring ZemAsideText(ZemRect*) { return {}; }
ZemEditBox* ZemSearchEditBox() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? &ZemBoxOf(w).edit : nullptr;
}
// The capsule in focus: hovered, edited, then the one at the capsule cursor;
// its compiled query until the capsule status texts land.
int ZemFocusCapsuleQueryStatus(std::wstring* text) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return -1;
  const ZemCapsule* c = Capsule(ZemBoxOf(w).hoverCapsule);
  if (!c) c = Capsule(w->chain.editIndex);
  if (!c && ZemCapsuleCursorActive()) c = Capsule(w->chain.cursor);
  if (!c) return -1;
  *text = c->query;
  return 0;
}

bool ZemCapsuleViewAt(int index, ZemCapsuleView* out) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemCapsule* c = Capsule(index);
  if (!c) return false;
  *out = ZemCapsuleView();
  const ZemSearchBoxState& b = ZemBoxOf(w);
  if (index < static_cast<int>(b.capsuleRects.size())) {
    const ZemRectF& r = b.capsuleRects[static_cast<size_t>(index)];
    out->laidOut = true;
    out->rect = ZemRect{r.left, r.top, r.right, r.bottom};
  }
  out->dim = c->dim;
  out->hasEditor = c->dim != 0;
  out->hasPresets = c->dim != 0 && ZemDimHasPresets(c->dim);
  out->marksShown = ZemCapsuleShowsParts(index);
  out->hasValue = ZemCapsuleHasValue(*c);
  out->value = c->value;
  out->query = c->query;
  out->display = ZemCapsuleDisplayText(*c, true);
  out->sources = c->modeIds;
  out->activeSource = c->modeIndex;
  return true;
}
ZemRect ZemCapsuleStripArea() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return ZemRect{0, 0, 0, 0};
  const ZemRectF& r = ZemBoxOf(w).stripRect;
  return ZemRect{r.left, r.top, r.right, r.bottom};
}
ZemRect ZemCapsuleEditorArea() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return ZemRect{0, 0, 0, 0};
  const ZemRectF& r = ZemBoxOf(w).editedValueRect;
  return ZemRect{r.left, r.top, r.right, r.bottom};
}
int ZemCapsuleCursor() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->chain.cursor : 0;
}
void ZemCapsuleSetCursor(int index) {
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->chain.cursor = index;
}
void ZemCapsuleHover(int* index, int* part) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  *index = w ? ZemBoxOf(w).hoverCapsule : -1;
  *part = w ? ZemBoxOf(w).hoverPart : 0;
}
void ZemCapsuleSetActiveSource(int index, int source) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (w && Capsule(index)) ZemBoxChain(w)[static_cast<size_t>(index)].modeIndex = source;
}
void ZemDimMenuFlags(int dim, bool* keepsHistory, bool* declaresCache) {
  ZemDimInfo info;
  const bool known = ZemDimInfoGet(dim, &info, false);
  *keepsHistory = known && info.history && dim != 13;
  *declaresCache = known && !info.pluginId.empty() && info.cache;
}
void ZemDimSettingSet(int dim, int which, int value) {
  if (struct ZemDimSettingsRow* row = ZemDimSettingsRow(dim, true)) ZemDimSettingStore(row, which, value);
}

// ---- Dialogs and the feedback service ----
std::wstring ZemFeedbackServiceUrl() { return {}; }
std::wstring ZemOsNameText() { return {}; }
bool ZemSentenceError(std::wstring*, int*) { return false; }
void ZemCapsuleTagMenuItems(int, std::vector<ZemMenuItem>*) {}

// The search box's key walk is the strip's.
bool ZemCapsuleKeyWalk(unsigned vk) { return ZemCapsuleStripKey(vk); }
// ---- Plug-in host ----
bool ZemPluginCapabilityEnabled(uint32_t) { return false; }
int ZemPluginStatusItemCount() { return 0; }
bool ZemPluginStatusItemAt(int, ZemStatusItem*) { return false; }
void ZemPluginStatusItemClick(int, uint64_t) {}
void ZemPluginStatusItemMove(int, int) {}
int ZemPluginSidebarGroupCount() { return 0; }
bool ZemPluginSidebarGroupAt(int, int*, const ZemSidebarGroup**) { return false; }
bool ZemPluginSidebarGroupDroppable(int) { return false; }
void ZemPluginSidebarItemClick(int, int, uint64_t) {}
std::vector<ZemMenuItem> ZemPluginSidebarItemMenu(int, int, uint64_t) { return {}; }
std::wstring ZemSidebarGroupKey(int) { return {}; }
int ZemSidebarGroupOrderAt(int) { return -1; }
void ZemSidebarMoveGroup(int, int) {}
void ZemSidebarToggleCollapsed(int) {}
bool ZemPluginInfoAt(int, std::wstring*, std::wstring*) { return false; }
void ZemMarketWindowOpen(const std::wstring&) {}
int ZemPluginModeCount() { return 0; }
bool ZemPluginModeEntry(int, std::wstring*, std::wstring*, std::wstring*) { return false; }

// ---- Result list, preview, settings, shell ----
std::vector<std::wstring> ZemCategoryNames() { return {}; }
bool ZemEngineBusy() {
  zem_engine* e = ZemEngine();
  return e && zem_db_GetEngineState(e) != 0;
}
void ZemToggleProfileWindow(int profile) { ZemToggleProfileWindow(profile, false); }
