// Stand-ins for what the search box asks of neighbours not built yet
// (app/searchbox/box/neighbours.h): no dropdown, no typed modes, no plug-ins,
// no mode dialog or rename box; capsule texts as title and value; and a
// small capsule key walk (Backspace and Delete into the last capsule, Left
// and Right across the strip) until the views' walk lands.
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/neighbours.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/searchbox.h"
#include "app/shell/win32.h"
#include "app/ui/render/device_resources.h"

bool ZemSuggestKey(unsigned) { return false; }
void ZemSuggestClose() {}
void ZemSuggestRefresh(const std::wstring&) {}
int32_t ZemSuggestCapsuleIndex() { return -1; }
bool ZemApplyTypedMode(const std::wstring&) { return false; }
bool ZemModeDlgIsOpen() { return false; }

bool ZemPluginInputIntercept(const std::wstring&) { return false; }
bool ZemPluginPanelHasKeyboard() { return false; }
bool ZemPluginsHaveSearchBoxMenu() { return false; }
void ZemPluginMenuItems(std::vector<ZemMenuItem>*, HWND, const std::wstring&) {}

bool ZemAggregateShown() { return false; }
void ZemAggregateTakeKeyboard() {}
bool ZemRenameActive() { return false; }
int32_t ZemOneSentenceRebuild(int32_t, bool) { return 0; }
void ZemOneSentenceReset() {}

bool ZemCapsuleKeyWalk(unsigned vk) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  auto& chain = ZemBoxChain(w);
  const int32_t n = static_cast<int32_t>(chain.size());
  ZemEditBox& e = ZemBoxOf(w).edit;
  const bool atStart = e.caret == 0 && !e.HasSelection();
  if (n == 0) return false;
  if (w->chain.editIndex >= 0) {
    if ((vk == VK_BACK || vk == VK_DELETE) && e.text.empty()) {
      ZemCapsulesDeleteRange(w->chain.editIndex, w->chain.editIndex, true);
      return true;
    }
    return false;
  }
  const bool cursor = w->chain.cursor < n;
  auto act = [&](int32_t i, bool back) {
    const ZemCapsule& c = chain[static_cast<size_t>(i)];
    if (ZemCapsuleHasValue(c) && !c.value.empty()) {
      ZemCapsuleBeginEdit(i);
      ZemEditBox& v = ZemBoxOf(w).edit;
      v.caret = back ? static_cast<int32_t>(v.text.size()) : 0;
      v.OnKeyDown(vk, ZemFmtSearchBox);
      ZemBoxSyncRecord(w);
      ZemSearchBoxTextChanged();
    } else {
      ZemCapsulesDeleteRange(i, i, true);
    }
    return true;
  };
  switch (vk) {
    case VK_BACK:
      if (cursor) return w->chain.cursor > 0 ? act(w->chain.cursor - 1, true) : true;
      if (atStart) return act(n - 1, true);
      return false;
    case VK_DELETE:
      if (cursor) return act(w->chain.cursor, false);
      if (e.text.empty()) return act(n - 1, false);
      return false;
    case VK_LEFT:
      if (cursor) {
        if (w->chain.cursor > 0) --w->chain.cursor;
      } else if (atStart) {
        w->chain.cursor = n - 1;
      } else {
        return false;
      }
      w->Invalidate();
      return true;
    case VK_RIGHT:
      if (!cursor) return false;
      ++w->chain.cursor;
      if (w->chain.cursor >= n) e.caret = 0;
      w->Invalidate();
      return true;
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LWIN: case VK_RWIN:
      return false;
    default:
      ZemCapsuleCursorToText();
      return false;
  }
}
