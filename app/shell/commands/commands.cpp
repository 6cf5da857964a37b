/*
 * Turns a menu item's id into an action. ZemCommand passes the id to Dispatch, which asks
 * ZemCommandRangeOf for the first table range that holds it and switches on that range's area.
 * Most areas receive the id or an offset from their range's first id, while window and plug-in
 * items run here. The plug-in ids are indexes into the shared list behind ZemPluginMenuEntries, so
 * that list must still match the menu when the choice arrives. An id that no range holds runs
 * nothing, but ZemCommand still repaints and restores the current window.
 */
#include "app/shell/commands/commands.h"

#include "app/shell/links_wiring.h"
#include "app/pluginhost/contrib.h"
#include "app/searchbox/box/search_box.h"
#include "app/core/model/search_window.h"
#include "app/base/activity.h"
#include "app/links/web/web_client.h"
#include "app/base/win32.h"
#include "app/windowing/placement.h"

// The areas' entry points (app/views, app/ui/controls, app/settings).
bool ZemFrameMenuCommand(uint32_t idWithFlags);
bool ZemViewsCommand(int32_t id);
void ZemEditBoxCommand(HWND window, int op);
void ZemSettingsOpen(int page);

namespace {

using A = ZemCommandArea;

// The index is the id less 10000, checked against the list as it is now, so an id beyond its end
// does nothing.
void RunPluginItem(size_t index) {
  const std::vector<ZemPluginMenuEntry>& entries = ZemPluginMenuEntries();
  if (index >= entries.size()) return;
  // Copied, not referenced: the plug-in gets pointers into this entry, and they stay valid even if
  // the list is refilled during the call.
  const ZemPluginMenuEntry item = entries[index];
  ZemPluginOnCommandFn fn = nullptr;
  ZemPluginHandle* handle = nullptr;
  // Returning before the marker is set leaves the previous activity marker in place when the
  // plug-in has no target.
  if (!ZemPluginCommandTarget(item.pluginId, &fn, &handle) || !fn) return;
  // Static, so the text outlives this call. Of the 72 characters, 12 go to the prefix and one to
  // the terminator, which leaves 59 for the plug-in's id.
  static wchar_t marker[72];
  swprintf(marker, 72, L"plugin-call:%ls", item.pluginId.c_str());
  ZemSetActivityMarker(marker);
  // An item without files is passed as a null pointer with count 0.
  fn(handle, item.commandId.c_str(), item.windowToken, item.fileIds.empty() ? nullptr : item.fileIds.data(),
     static_cast<int32_t>(item.fileIds.size()), item.flags);
  ZemSetActivityMarker(L"plugin-call:done");
}

void RunWindowCommand(ZemSearchWindow* w, int id) {
  HWND h = w ? w->hwnd : nullptr;
  switch (id) {
    case 8001:
      if (h) ZemForceForeground(h);
      break;
    case 8002:
      ZemSettingsOpen(-1);
      break;
    case 8003:
      if (h) ZemCloseWindow(h, true);
      break;
    case 8004:
      ZemUpdateCheckStart(h);
      break;
    default:
      break;  // 8000, 8005-8007: nothing
  }
}

void Dispatch(int32_t idWithFlags) {
  const ZemCommandRange* range = ZemCommandRangeOf(idWithFlags);
  if (!range) return;
  // Drops just the flags this range takes: 3002 with the copy flag becomes 3002. The frame alone
  // is given the unstripped value, because it has to see the flags.
  const int32_t id = static_cast<int32_t>(static_cast<uint32_t>(idWithFlags) & ~range->flags);
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  HWND h = w ? w->hwnd : nullptr;
  switch (range->area) {
    case A::kFrame: ZemFrameMenuCommand(static_cast<uint32_t>(idWithFlags)); break;
    case A::kViews: ZemViewsCommand(id); break;
    // The offsets start at each range's first id, so 1020 becomes operation 0 and 1024 becomes 4.
    case A::kSearchBoxEdit: ZemSearchBoxClipboardCmd(static_cast<unsigned>(id - 1020)); break;
    case A::kRenameEdit: ZemRenameBoxCommand(id - 1040); break;
    case A::kFocusedEdit:
      if (h) ZemEditBoxCommand(h, id - 9000);
      break;
    case A::kWindow: RunWindowCommand(w, id); break;
    case A::kPlugin: RunPluginItem(static_cast<size_t>(id - 10000)); break;
    case A::kLinkTarget: ZemUrlTargetChosen(id - 11000); break;
    case A::kGuide: ZemGuideStart(); break;
    // 5053 opens page 13; 5050 passes -1, as window command 8002 does.
    case A::kSettings: ZemSettingsOpen(id == 5053 ? 13 : -1); break;
    case A::kUpdate: ZemUpdateCheckStart(h); break;
    // The 64 ids 5080 to 5143 become indexes 0 to 63.
    case A::kProfile: ZemToggleProfileWindow(id - 5080, false); break;
    case A::kNone: break;
  }
}

}  // namespace

// Order matters where ranges overlap: 1020-1024 lies inside 1000-1039, so it has to stand first or
// the search box's edit commands would go to the rows.
const std::vector<ZemCommandRange>& ZemCommandRanges() {
  static const std::vector<ZemCommandRange> ranges = {
      {2000, 2006, 0, A::kFrame},                                          // search mode, search object
      {2500, 2999, kZemCmdCopyFlag | kZemCmdDeleteFlag | kZemCmdEditFlag, A::kFrame},  // mode menu entries
      {7000, 7099, 0, A::kFrame},                                          // the opened capsule's options
      {3000, 3997, kZemCmdCopyFlag, A::kFrame},                            // history entries
      {3998, 3999, 0, A::kFrame},                                          // empty the histories
      {4000, 4999, 0, A::kFrame},                                          // type filters
      {6000, 6011, 0, A::kViews},                                          // columns
      {1020, 1024, 0, A::kSearchBoxEdit},
      {1040, 1044, 0, A::kRenameEdit},
      {1045, 1047, 0, A::kViews},                                          // group menu
      {9000, 9004, 0, A::kFocusedEdit},
      {1000, 1039, 0, A::kViews},                                          // result rows
      {8000, 8007, 0, A::kWindow},
      {9100, 9107, 0, A::kFrame},                                          // title buttons
      {10000, 10199, 0, A::kPlugin},
      {11000, 11063, 0, A::kLinkTarget},
      {14000, 14007, 0, A::kFrame},                                        // capsule menu
      {5014, 5015, 0, A::kFrame},                                          // preview, sidebar
      {5041, 5044, 0, A::kViews},
      {5047, 5047, 0, A::kViews},                                          // views
      {5045, 5046, 0, A::kFrame},                                          // new mode, new window
      {5048, 5048, 0, A::kGuide},
      {5050, 5050, 0, A::kSettings},
      {5052, 5052, 0, A::kFrame},                                          // plug-in manager
      {5053, 5053, 0, A::kSettings},
      {5054, 5054, 0, A::kUpdate},
      {5080, 5143, 0, A::kProfile},
      {17000, 17007, 0, A::kFrame},                                        // the sidebar item's plug-in
      {18000, 18199, 0, A::kViews},                                        // one-sentence favourites
  };
  // The table lives until the program ends, so pointers from ZemCommandRangeOf stay valid.
  return ranges;
}

const ZemCommandRange* ZemCommandRangeOf(int32_t idWithFlags) {
  for (const ZemCommandRange& r : ZemCommandRanges()) {
    const uint32_t raw = static_cast<uint32_t>(idWithFlags);
    // Flags a range does not take keep the id outside it.
    if (raw & (kZemCmdCopyFlag | kZemCmdDeleteFlag | kZemCmdEditFlag) & ~r.flags) continue;
    // Bits that are not among the three flags stay in the number. 0x08000000 with 1001 therefore
    // remains far above each range and finds none.
    const int32_t id = static_cast<int32_t>(raw & ~r.flags);
    if (id >= r.first && id <= r.last) return &r;
  }
  return nullptr;
}

std::vector<ZemPluginMenuEntry>& ZemPluginMenuEntries() {
  // Allocated once and never freed, so the list stays usable while other static objects are
  // destroyed at exit.
  static auto* entries = new std::vector<ZemPluginMenuEntry>;
  return *entries;
}

void ZemCommand(int id) {
  // Remembered because a command may change the current window or close this one.
  ZemSearchWindow* entry = ZemSearchWindow::Cur();
  Dispatch(id);
  // Repaints the window that is current after the command, which need not be the one it began
  // with.
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->Invalidate();
  // The liveness test comes after the command, since 8003 may have closed the entry window; a
  // record that is gone leaves no current window.
  ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(entry) ? entry : nullptr);
}
