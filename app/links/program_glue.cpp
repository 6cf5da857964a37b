// What the program wires of shell integration into its search windows: the
// drop target and the clipboard listener's marks at creation and
// destruction, the messages the windows pass on (another program's
// clipboard change, the alias dialog's answer, the double-Ctrl gesture), the
// rename box's input routes, and the sidebar and plug-in calls of drops.
#include "app/links/program_glue.h"

#include "app/shell/win32.h"

#include "app/links/file_drag.h"
#include "app/links/rename.h"
#include "app/links/shell_files.h"
#include "app/links/system_utils.h"
#include "app/shell/bridge/bridge.h"
#include "app/shell/model/search_window.h"
#include "app/shell/window/input_routing.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/placement.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/neighbours.h"
#include "app/views/views.h"

void ZemPluginDropOnSidebar(int32_t flat, int32_t item, const ZemDropPayload& payload, uint64_t token);
void ZemLinksForgetCutMarks(const ZemSearchWindow* w);
void ZemLinksForgetRename(const ZemSearchWindow* w);

void ZemLinksForgetWindow(const ZemSearchWindow* w) {
  ZemLinksForgetCutMarks(w);
  ZemLinksForgetRename(w);
}

namespace {

bool SidebarHit(int x, int y, int* group, int* item) {
  ZemFrameState* f = ZemFrameCur();
  if (!f) return false;
  const int row = ZemSidebarRowAt(static_cast<float>(x), static_cast<float>(y));
  if (row >= 0 && row < static_cast<int>(f->sidebarRows.size())) {
    *group = f->sidebarRows[row].group;
    *item = f->sidebarRows[row].item;
    return true;
  }
  const int header = ZemSidebarHeaderAt(static_cast<float>(x), static_cast<float>(y));
  if (header < 0) return false;
  *group = header;
  *item = -1;
  return true;
}

bool DropActiveNow() {
  ZemFrameState* f = ZemFrameCur();
  return f && f->sidebarDropActive;
}

void Deliver(int group, int item, const ZemDropPayload& payload) {
  ZemPluginDropOnSidebar(group, item, payload, ZemCurrentWindowToken());
}

void Created(HWND hwnd) { ZemDropTargetRegister(hwnd); }

void Destroyed(HWND hwnd) {
  ZemDropTargetRevoke(hwnd);
  ZemLinksForgetWindow(ZemSearchWindow::FromHwnd(hwnd));
}

bool Message(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLIPBOARDUPDATE:
      ZemOnClipboardUpdate(hwnd);
      return true;
    case kZemWmInputResult: {
      if (static_cast<int>(wParam) != kZemAliasInputRequest) return false;
      // The handler owns the entered text (null: cancelled).
      wchar_t* text = reinterpret_cast<wchar_t*>(lParam);
      if (text) ZemAliasApply(ZemSelectedRows(), text);
      delete[] text;
      return true;
    }
    case kZemWmDoubleCtrl:
      ZemToggleProfileWindow(ZemDoubleCtrlTargetIndex(), true);
      return true;
    default:
      return false;
  }
}

}  // namespace

void ZemInstallLinks(ZemInputRoutes* routes) {
  ZemDropHooks drops;
  drops.hitTest = SidebarHit;
  drops.droppable = ZemPluginSidebarGroupDroppable;
  drops.dropOver = ZemSidebarDropOver;
  drops.dropActive = ZemSidebarSetDropActive;
  drops.dropActiveNow = DropActiveNow;
  drops.deliver = Deliver;
  ZemSetDropHooks(drops);
  ZemWindowHooks hooks;
  hooks.created = Created;
  hooks.destroyed = Destroyed;
  hooks.message = Message;
  ZemAddWindowHooks(hooks);
  routes->renameKey = ZemRenameKey;
  routes->renameChar = [](wchar_t c) { ZemRenameOnChar(c); };
  routes->renameImeComposition = [](HWND hwnd, LPARAM flags) {
    return ZemRenameOnIme(hwnd, static_cast<uint32_t>(flags));
  };
  routes->renameDrag = ZemRenameMouseDrag;
  routes->renameMouseUp = ZemRenameMouseUp;
  routes->renameDblClick = [](int x, int y) { ZemRenameSelectWord(x, y); };
  routes->renameEditMenu = [](int x, int y) { ZemRenameContextMenu(x, y); };
}
