// List keys: focus movement by the arrow, page and Home/End keys.
#include "app/shell/model/search_window.h"
#include "app/shell/win32.h"
#include "app/views/views.h"

void ZemRowCommand(unsigned vk) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  bool shift = GetKeyState(VK_SHIFT) < 0;
  int32_t delta = 0;
  bool edge = false;
  switch (vk) {
    case VK_UP: delta = -1; break;
    case VK_DOWN: delta = 1; break;
    case VK_PRIOR: delta = -10; break;
    case VK_NEXT: delta = 10; break;
    case VK_HOME: delta = -1; edge = true; break;
    case VK_END: delta = 1; edge = true; break;
    default: return;
  }
  if (ZemResultRowCount() <= 0) return;
  ZemListMoveFocus(delta, edge, shift);
  w->listFocused = true;
  ZemListScrollToRow(w->listFocusedRow);
}
