// The plug-in items of a capsule's menu: the capsule's seven texts from the
// current window's chain, then the tagMenu plug-ins' BuildMenu replies.
#include "app/pluginhost/host_windows.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/searchbox.h"
#include "app/core/model/search_window.h"
#include "app/ui/controls/menu_item.h"

void ZemPluginTagMenu(std::vector<ZemMenuItem>* menu, const ZemPluginTagTexts& tag);
void ZemPluginPendingMirror();

void ZemCapsuleTagMenuItems(int index, std::vector<ZemMenuItem>* items) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || index < 0 || index >= static_cast<int>(ZemBoxChain(w).size())) return;
  const ZemCapsule& capsule = ZemBoxChain(w)[static_cast<size_t>(index)];
  std::wstring plain;
  if (!ZemCapsulePlainForm(capsule, &plain)) plain.clear();
  ZemCapsuleTag tag;
  ZemCapsuleFillTag(capsule, plain, &tag);
  ZemPluginTagMenu(items, {tag.dimName, tag.tagId, tag.pluginId, tag.value, tag.plainForm, tag.query, tag.chain});
  ZemPluginPendingMirror();
}
