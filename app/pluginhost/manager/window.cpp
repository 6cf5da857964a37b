// The manager window itself: opening and raising it, the window procedure
// (every message with the owner as the current search window), painting the
// frame, and the routing of pointer, wheel, keys and menu choices to the
// edit boxes, the notices, the scroll bars and the page showing.
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <new>

#include "app/pluginhost/manager/manager.h"
#include "app/pluginhost/manager/owner.h"
#include "app/pluginhost/manager/state.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/base/window_class.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/controls/notices.h"

namespace {

constexpr wchar_t kClass[] = L"ZEM_MarketWnd";
// WM_TIMER in Handle serves the first two ids. The repaint timer is set with its own callback, so
// DispatchMessage calls that instead of the window procedure.
constexpr UINT_PTR kTimerCaret = 4, kTimerNotices = 6, kTimerRepaint = 20;

// The one state behind the window, shared with the other units through ZemMk(). It outlives the
// window: OnDestroy resets it field by field, and a null hwnd means closed.
ZemMkState g_state;

// Windows timers repeat until killed, so killing it first makes this a single extra repaint.
void CALLBACK RepaintOnce(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  KillTimer(hwnd, id);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// The macros keep the sign. During a captured drag the pointer can be left of or above the client
// area, where LOWORD would read -1 as 65535.
ZemPoint PointOf(LPARAM lParam) {
  return {static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam))};
}

// An empty detailId is what selects the list page; there is no separate page flag.
bool DetailShowing() { return !g_state.detailId.empty(); }

// The caller copies the search text before passing on the input. Caret moves leave the text equal
// and cost no new filtering; after a real change the layout runs second, so that it works from the
// filtered list.
void SearchChanged(const std::wstring& before) {
  ZemMkState& s = g_state;
  if (s.search.text == before) return;
  ZemMkFilter();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  ZemMkListLayout(w, h);
}

// Takes the window's state apart while the search text and category stay. Edits are committed
// first, while the rows, the detail id and the handle still exist; the later steps remove what a
// commit would need.
void OnDestroy(HWND hwnd) {
  ZemMkState& s = g_state;
  ZemMkCommitEdits(true);
  ZemMkReleaseResources();
  KillTimer(hwnd, kTimerNotices);
  ZemEditBoxDetachWindow(hwnd);
  ZemCaretDetachWindow(hwnd);
  s.search.focused = false;
  s.search.caretState.active = false;
  s.search.rect = ZemRect{0, 0, 0, 0};
  // Makes the first paint of the next window attach the search box to that window.
  s.searchAttached = false;
  ZemMkFreeRows();
  // From here on ZemMkWndProc passes messages to the default procedure, ZemMkInvalidate and
  // ZemMkNotice do nothing, and the next ZemMarketWindowOpen creates a window.
  s.hwnd = nullptr;
  // -1 stands for none, because 0 is a valid index.
  s.hoverCategory = s.hoverCard = s.hoverBottom = -1;
  s.hoverAction = false;
  s.pressCategory = s.pressCard = s.pressBottom = -1;
  s.pressPart = 0;
  s.contextId.clear();
  s.listOffset = 0;
  s.detailId.clear();
  s.title.clear();
  s.meta.clear();
  s.iconPath.clear();
  s.detailOffset = 0;
  s.hoverRow = s.hoverLink = -1;
  s.hoverHeader = s.hoverPart = 0;
  s.hoverBack = false;
  s.pressed = s.pressedOption = s.pressedLink = -1;
  s.pressedPart = 0;
  s.sliderRow = -1;
  s.openDropDown = -1;
  s.rowsRebuild = false;
  s.barDrag = -1;
  s.barHover = false;
  s.tracking = false;
  s.listRebuild = true;
}

// The inner max keeps the upper bound from going below zero, which std::clamp does not allow.
// Content 1200 in height 600 permits offsets 0 to 600; content 500 permits only 0.
void ClampOffsets(float height) {
  ZemMkState& s = g_state;
  s.listOffset = std::clamp(s.listOffset, 0.0f, std::max(0.0f, s.listContent - height));
  s.detailOffset = std::clamp(s.detailOffset, 0.0f, std::max(0.0f, s.detailContent - height));
}

// Resources are built for one scale, so they are dropped here and made again by
// ZemMkEnsureResources in the next paint. Until then the target is null.
void NewDpi(HWND hwnd, float scale) {
  g_state.dpiScale = scale;
  ZemMkReleaseResources();
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Page number as the scroll bar functions and barDrag use it: 0 for the list, 1 for the detail
// page.
int Page() { return DetailShowing() ? 1 : 0; }

void OnMouseMove(HWND hwnd, WPARAM wParam, ZemPoint p) {
  ZemMkState& s = g_state;
  // A TME_LEAVE request is used up by one WM_MOUSELEAVE, which clears tracking again, so the next
  // move has to renew it.
  if (!s.tracking) {
    TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
    if (TrackMouseEvent(&t)) s.tracking = true;
  }
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  // The order sets who owns the pointer: edit boxes, then notices, then a running bar drag, then
  // the page. Whoever takes the move hides it from the rest.
  if (ZemEditBoxOnMouseMove(hwnd, p)) return;
  if (ZemNoticeHover(hwnd, ZemMkScale(1), w, h, p)) return;
  if (s.barDrag >= 0) {
    // The button can come up without a WM_LBUTTONUP reaching this window; a move with no button
    // held then ends the drag.
    if (!(wParam & MK_LBUTTON)) {
      s.barDrag = -1;
      ReleaseCapture();
      InvalidateRect(hwnd, nullptr, FALSE);
      return;
    }
    const ZemMkBar bar = ZemMkScrollBar(s.barDrag, w, h);
    // r is how far the thumb can travel, m how far the content can. With h 600, content 1200 and a
    // thumb of 296, r is 296 and m is 600. Grabbed 10 pixels below its top and pulled to y = 162,
    // it gives (162 - 10 - 4) / 296 * 600 = 300.
    const float r = h - 8 - bar.length;
    const float m = ZemMkPageContent(s.barDrag) - h;
    // Guards the division when the thumb fills the track, and skips pages with nothing to scroll.
    if (r > 1 && m > 0) {
      float& offset = ZemMkPageOffset(s.barDrag);
      const float next = std::clamp((p.y - s.barGrab - 4) / r * m, 0.0f, m);
      if (next != offset) {
        offset = next;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
    }
    return;
  }
  const bool changed = DetailShowing() ? ZemMkDetailMouseMove(p.x, p.y) : ZemMkListMouseMove(p.x, p.y);
  if (changed) InvalidateRect(hwnd, nullptr, FALSE);
}

void OnPress(HWND hwnd, ZemPoint p) {
  ZemMkState& s = g_state;
  // Key messages go to the window with the focus, so a press claims it before anything else is
  // decided.
  SetFocus(hwnd);
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  // The press on a notice is just swallowed here; OnRelease passes the click on through
  // ZemNoticeClick.
  if (ZemNoticeHitTest(hwnd, ZemMkScale(1), w, h, p)) return;
  if (ZemEditBoxOnMouseDown(hwnd, p)) return;
  const ZemMkBar bar = ZemMkScrollBar(Page(), w, h);
  // The right 10 pixels belong to the bar while it is shown. A press there beside the thumb, which
  // has 2 pixels of slack, scrolls nothing but is still kept from the page.
  if (bar.shown && p.x >= w - 10) {
    if (p.y >= bar.top - 2 && p.y <= bar.top + bar.length + 2) {
      s.barDrag = Page();
      // Remembers where on the thumb it was taken, so that it does not jump under the pointer at
      // the first move.
      s.barGrab = p.y - bar.top;
      s.barHover = true;
      // Capture keeps the moves and the release coming when the pointer leaves the window.
      SetCapture(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
    }
    return;
  }
  if (DetailShowing())
    ZemMkDetailPress(p.x, p.y);
  else
    ZemMkListPress(p.x, p.y);
}

void OnRelease(HWND hwnd, ZemPoint p) {
  ZemMkState& s = g_state;
  ZemEditBoxOnMouseUp(hwnd);
  // Ending a drag does not return: the release still goes on to the notices and the page.
  if (s.barDrag >= 0) {
    s.barDrag = -1;
    if (GetCapture() == hwnd) ReleaseCapture();
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  ZemNoticeClick(hwnd, ZemMkScale(1), w, h, p);
  if (DetailShowing())
    ZemMkDetailRelease(p.x, p.y);
  else
    ZemMkListRelease(p.x, p.y);
}

// The pointer arrives in screen coordinates and is converted before the edit boxes test it. On the
// detail page a box may take the wheel; otherwise the page showing scrolls, wherever the pointer
// is.
void OnWheel(HWND hwnd, int delta, ZemPoint screen) {
  POINT pt{static_cast<LONG>(screen.x), static_cast<LONG>(screen.y)};
  ScreenToClient(hwnd, &pt);
  const ZemPoint p{static_cast<float>(pt.x), static_cast<float>(pt.y)};
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  if (DetailShowing() && ZemEditBoxOnWheel(hwnd, delta, false, p)) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  const int page = Page();
  // One notch is 120, and a negative delta moves the content on. The division is in floating point
  // so that fine wheels count: -60 at scale 1.5 gives 0.5 * 102 * 1.5 = 76.5 pixels.
  const float step = -(delta / 120.0f) * 3 * 34 * ZemMkScale(1);
  float& offset = ZemMkPageOffset(page);
  const float next = std::clamp(offset + step, 0.0f, std::max(0.0f, ZemMkPageContent(page) - h));
  if (next != offset) {
    offset = next;
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

// Returns true when the key is used up; on false the caller hands it to DefWindowProcW, except
// that WM_IME_STARTCOMPOSITION goes there in either case. While a box has the focus, Escape stops
// at that box.
bool OnKey(HWND hwnd, UINT message, WPARAM wParam) {
  ZemMkState& s = g_state;
  if (ZemEditBox* box = ZemEditBoxFocused(hwnd)) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
      // A multi-line box is left out so that Enter reaches it as ordinary input.
      if (wParam == VK_RETURN && !box->multiLine) {
        ZemMkCommitEdits();
        ZemEditBox::SetFocused(box, hwnd, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
      }
      if (wParam == VK_ESCAPE) {
        // Enter does not commit a multi-line box, so leaving it with Escape does. For a one-line
        // box Escape just drops the focus and commits nothing here.
        if (box->multiLine) ZemMkCommitEdits();
        ZemEditBox::SetFocused(box, hwnd, false);
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
      }
    }
    const std::wstring before = s.search.text;
    // Keys pressed with Alt are given to the box as plain WM_KEYDOWN, so it has one message to
    // handle.
    if (ZemEditBoxOnKey(hwnd, message == WM_SYSKEYDOWN ? WM_KEYDOWN : message, wParam)) {
      SearchChanged(before);
      InvalidateRect(hwnd, nullptr, FALSE);
      return true;
    }
    return false;
  }
  if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && wParam == VK_ESCAPE) {
    // Escape goes back one step at a time: from the detail page to the list, and from the list to
    // a closed window.
    if (DetailShowing())
      ZemMkCloseDetail();
    else
      DestroyWindow(hwnd);
    return true;
  }
  return false;
}

// Menu ids are told apart by range. The edit menu covers five commands, 0 to 4 above its base, and
// the drop-down has room for 64 choices: 16105 becomes choice 5.
void OnMenu(WPARAM wParam) {
  ZemMkState& s = g_state;
  const int id = static_cast<int>(wParam);
  if (id >= kZemEditMenuBase && id <= kZemEditMenuBase + 4) {
    const std::wstring before = s.search.text;
    ZemEditBoxCommand(s.hwnd, id - kZemEditMenuBase);
    SearchChanged(before);
  } else if (id == 16000) {
    // The index is looked up from the id when the choice arrives, because an index kept since the
    // menu opened could by then mean another plugin.
    const int32_t index = ZemPluginIndexById(s.contextId);
    if (!s.contextId.empty() && index >= 0) ZemPluginOpenFolder(index);
  } else if (id == 16001) {
    if (!s.contextId.empty()) ZemMkUninstall(s.contextId);
  } else if (id >= 16100 && id <= 16163) {
    ZemMkDropDownChoice(id - 16100);
  }
}

// Called from ZemMkWndProc, so hwnd is the stored window and its owner is the current search
// window throughout.
LRESULT Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  ZemMkState& s = g_state;
  switch (message) {
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
    case WM_SIZE: {
      // A minimised window reports 0 by 0; the target and the layouts get at least 1 by 1.
      const int w = std::max(1, static_cast<int>(LOWORD(lParam))), h = std::max(1, static_cast<int>(HIWORD(lParam)));
      if (s.target) ZemActiveOps->Resize(s.target, w, h);
      InvalidateRect(hwnd, nullptr, FALSE);
      if (DetailShowing()) ZemMkLayoutRows(static_cast<float>(w), static_cast<float>(h));
      ZemMkListLayout(static_cast<float>(w), static_cast<float>(h));
      // Runs after the layouts, since a new width can change the content height that limits the
      // offsets.
      ClampOffsets(static_cast<float>(h));
      return 0;
    }
    case WM_ACTIVATE:
      ZemCaretSetFocus(hwnd, LOWORD(wParam) != WA_INACTIVE);
      return 0;
    case WM_PAINT: {
      ZemMkApplySkin(ZemMkOwner());
      PAINTSTRUCT ps;
      // BeginPaint marks the window as valid, without which WM_PAINT would keep coming. It comes
      // before ZemMkPaint, so an InvalidateRect made while painting survives and brings another
      // frame.
      BeginPaint(hwnd, &ps);
      ZemMkPaint(hwnd);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      // Wine's PrintWindow sends only WM_PRINTCLIENT: a frame on the window, then its pixels into the DC.
      ZemMkApplySkin(ZemMkOwner());
      ZemMkPaint(hwnd);
      RECT rc;
      GetClientRect(hwnd, &rc);
      if (HDC wdc = GetDC(hwnd)) {
        BitBlt(reinterpret_cast<HDC>(wParam), 0, 0, rc.right, rc.bottom, wdc, 0, 0, SRCCOPY);
        ReleaseDC(hwnd, wdc);
      }
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased; the paint fills the whole area itself, and a separate
      // erase would flicker.
      return 1;
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE: {
      const int d = ZemGetDpiForWindow(hwnd);
      // Adding 0.5 rounds before the cut to int, so a scale stored slightly low does not look like
      // a new DPI. A DPI of 0 is ignored.
      if (d != 0 && d != static_cast<int>(s.dpiScale * 96 + 0.5f)) NewDpi(hwnd, d / 96.0f);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_DPICHANGED: {
      // Scale and release come before SetWindowPos, which sends WM_SIZE back into this procedure:
      // that layout must use the new scale, with no old target left to resize.
      s.dpiScale = HIWORD(wParam) / 96.0f;
      ZemMkReleaseResources();
      if (const RECT* r = reinterpret_cast<const RECT*>(lParam))
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        // Returning TRUE keeps the default handling from putting the class cursor back. Edit boxes
        // are asked before the page's hand cursor.
        if (ZemEditBoxHitTest(hwnd, {static_cast<float>(pt.x), static_cast<float>(pt.y)})) {
          SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
          return TRUE;
        }
        if (s.cursor == 1) {
          SetCursor(LoadCursorW(nullptr, IDC_HAND));
          return TRUE;
        }
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = static_cast<LONG>(ZemMkScale(600));
      info->ptMinTrackSize.y = static_cast<LONG>(ZemMkScale(420));
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_IME_CHAR:
      if (OnKey(hwnd, message, wParam)) return 0;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_IME_STARTCOMPOSITION:
      OnKey(hwnd, message, wParam);
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_IME_COMPOSITION: {
      const std::wstring before = s.search.text;
      // When the box takes the composition the default procedure is skipped, as it would send the
      // finished text again as WM_IME_CHAR.
      if (ZemEditBoxOnChar(hwnd, static_cast<uint32_t>(lParam))) {
        SearchChanged(before);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    case WM_TIMER:
      if (wParam == kTimerCaret) {
        ZemCaretBlinkTick(hwnd);
        return 0;
      }
      if (wParam == kTimerNotices) {
        // The timer runs for as long as ZemNoticeTick returns true.
        if (!ZemNoticeTick(hwnd, ZemMkScale(1))) KillTimer(hwnd, kTimerNotices);
        return 0;
      }
      return DefWindowProcW(hwnd, message, wParam, lParam);
    case WM_MOUSEMOVE:
      OnMouseMove(hwnd, wParam, PointOf(lParam));
      return 0;
    case WM_LBUTTONDBLCLK:
      if (ZemEditBoxOnDoubleClick(hwnd, PointOf(lParam))) return 0;
      // A double click arrives in place of the second WM_LBUTTONDOWN, so without this every other
      // click of a quick series would be lost.
      OnPress(hwnd, PointOf(lParam));
      return 0;
    case WM_LBUTTONDOWN:
      OnPress(hwnd, PointOf(lParam));
      return 0;
    case WM_LBUTTONUP:
      OnRelease(hwnd, PointOf(lParam));
      return 0;
    case WM_RBUTTONDOWN:
      if (ZemEditBoxOnContextMenu(hwnd, PointOf(lParam))) return 0;
      if (!DetailShowing()) ZemMkListRightClick(PointOf(lParam).x, PointOf(lParam).y);
      return 0;
    case WM_MOUSEWHEEL:
      OnWheel(hwnd, GET_WHEEL_DELTA_WPARAM(wParam), PointOf(lParam));
      return 0;
    case WM_MOUSELEAVE: {
      s.tracking = false;
      ZemNoticeMouseLeave(hwnd);
      // A repaint is asked for only if some highlight was on. A bar being dragged keeps its
      // highlight although the pointer has left.
      const bool any = s.hoverCategory >= 0 || s.hoverCard >= 0 || s.hoverBottom >= 0 || s.hoverAction ||
                       s.hoverRow >= 0 || s.hoverBack || s.hoverHeader || s.hoverPart || s.hoverLink >= 0 ||
                       (s.barHover && s.barDrag < 0);
      if (any) {
        s.hoverCategory = s.hoverCard = s.hoverBottom = s.hoverRow = s.hoverLink = -1;
        s.hoverAction = s.hoverBack = false;
        s.hoverHeader = s.hoverPart = 0;
        if (s.barDrag < 0) s.barHover = false;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    }
    case kZemWmMenuCommand:
      OnMenu(wParam);
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// With the debug log on: where the page's controls lie, once for every new
// layout (the end-to-end cases click there).
void LogLayout(float w, float h) {
  if (!ZemDebugLogEnabled()) return;
  ZemMkState& s = g_state;
  static std::string last;
  std::string lines;
  char buf[256];
  auto centre = [&](const char* what, const ZemRect& r) {
    snprintf(buf, sizeof buf, "%s x=%d y=%d", what, static_cast<int>((r.left + r.right) / 2),
             static_cast<int>((r.top + r.bottom) / 2));
    lines += buf;
  };
  if (DetailShowing()) {
    lines = "market-layout page=detail id=" + ZemWideToUtf8(s.detailId) + "\n";
    centre("market-back", ZemMkBackRect());
    lines += "\n";
    for (size_t i = 0; i < s.rows.size(); ++i) {
      const ZemConfigRow& r = s.rows[i];
      if (r.hidden) continue;
      snprintf(buf, sizeof buf, "market-row entry=%d kind=%d ", r.entry, r.kind);
      lines += buf;
      ZemRect c = ZemMkControlRect(r, w);
      // A row of kind 0 gets a rectangle without width at mid-window, so centre gives the middle
      // of the row. With w 800, top 200, offset 50 and height 40 that is x = 400, y = 170.
      if (r.kind == 0) c = {w / 2, r.top - s.detailOffset, w / 2, r.top - s.detailOffset + r.height};
      centre("control", c);
      lines += "\n";
    }
  } else {
    lines = "market-layout page=list\n";
    const ZemMkListGeometry g = ZemMkListLayout(w, h);
    // k is the card's place on the page, and visible[k] is the index of its entry; the two differ
    // once the search hides something.
    for (size_t k = 0; k < s.visible.size(); ++k) {
      const ZemMkEntry& e = s.entries[s.visible[k]];
      if (!e.installed) continue;
      const ZemRect card = ZemMkCardRect(g, static_cast<int>(k));
      lines += "market-card id=" + ZemWideToUtf8(e.id) + " ";
      centre("switch", ZemMkActionRect(e, card));
      snprintf(buf, sizeof buf, " body x=%d y=%d enabled=%d\n", static_cast<int>(card.left + 30),
               static_cast<int>(card.bottom - 12), e.enabled ? 1 : 0);
      lines += buf;
    }
  }
  if (lines == last) return;
  last = lines;
  size_t start = 0;
  // Logs line by line. Text after the last newline would be dropped, so what is added above has to
  // end in one.
  for (size_t end = lines.find('\n'); end != std::string::npos; start = end + 1, end = lines.find('\n', start))
    ZemDebugLog("%s", lines.substr(start, end - start).c_str());
}

}  // namespace

ZemMkState& ZemMk() { return g_state; }

// Rebuilds the object in the same storage, so ZemMk() keeps returning the same address.
void ZemMkStateInitForTests() {
  g_state.~ZemMkState();
  new (&g_state) ZemMkState();
}

// Messages sent during creation come before hwnd is stored, and WM_NCDESTROY comes after OnDestroy
// has cleared it; both go to the default procedure. The previous search window is put back
// afterwards, which also keeps nested messages in order.
LRESULT CALLBACK ZemMkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (hwnd != g_state.hwnd) return DefWindowProcW(hwnd, message, wParam, lParam);
  ZemSearchWindow* previous = ZemMkSwitchCur(ZemMkOwner());
  const LRESULT result = Handle(hwnd, message, wParam, lParam);
  ZemMkRestoreCur(previous);
  return result;
}

// Replaces a missing or dead owner with the main window and reads the zoom anew, so a changed zoom
// counts from the next message. dpiScale is not touched here.
ZemSearchWindow* ZemMkOwner() {
  ZemMkState& s = g_state;
  if (!s.owner || !ZemMkWindowAlive(s.owner)) s.owner = ZemMkMainWindow();
  s.zoom = ZemMkWindowFacts(s.owner).zoom;
  return s.owner;
}

// Combines both factors: 600 at DPI scale 1.5 and zoom 1.2 gives 1080.
float ZemMkScale(float length) { return length * g_state.dpiScale * g_state.zoom; }

void ZemMkTargetSize(float* width, float* height) {
  *width = *height = 0;
  // Between a release of the resources and the next paint there is no target, and callers get 0 by
  // 0.
  if (!g_state.target) return;
  const ZemSize size = ZemActiveOps->GetPixelSize(g_state.target);
  *width = static_cast<float>(size.width);
  *height = static_cast<float>(size.height);
}

void ZemMkInvalidate() {
  if (g_state.hwnd) InvalidateRect(g_state.hwnd, nullptr, FALSE);
}

void ZemMkNotice(const std::wstring& text, int kind) {
  // With the window closed the notice is dropped.
  if (!g_state.hwnd) return;
  ZemSearchWindow* previous = ZemMkSwitchCur(ZemMkOwner());
  ZemShowNotice(g_state.hwnd, text.c_str(), kind, ZemMkScale(1));
  ZemMkRestoreCur(previous);
}

void ZemMarketWindowOpen(const std::wstring& pluginId) {
  ZemMkState& s = g_state;
  // The window from which the call comes becomes the owner, even if the manager is already open
  // for another one.
  s.owner = ZemMkCurrentWindow();
  ZemSearchWindow* owner = ZemMkOwner();
  ZemMkApplySkin(owner);
  s.listRebuild = true;
  ZemSearchWindow* previous = ZemMkSwitchCur(owner);
  const std::wstring title = ZemTr(L"应用.商城窗口标题");
  // An open window keeps its category, search and scroll position; the page changes only if an id
  // is passed below.
  if (s.hwnd) {
    SetWindowTextW(s.hwnd, title.c_str());
    InvalidateRect(s.hwnd, nullptr, FALSE);
    ZemMkShowWindow(s.hwnd, SW_RESTORE);
  } else {
    // Needed before the size is worked out; the zoom was just read by ZemMkOwner. At scale 1.5 and
    // zoom 1 the window is created 1320 by 960.
    s.dpiScale = ZemMkWindowFacts(owner).dpiScale;
    s.category = 0;
    s.listOffset = 0;
    s.search.Clear();
    s.search.scrollX = 0;
    s.search.anchor = -1;
    s.search.caret = 0;
    HWND hwnd = nullptr;
    if (ZemEnsureToolWindowClass(kClass, ZemMkWndProc))
      hwnd = ZemMkCreateToolWindow(kClass, title.c_str(), static_cast<int>(880 * s.dpiScale * s.zoom),
                                   static_cast<int>(640 * s.dpiScale * s.zoom));
    if (!hwnd) {
      // The early exit has to put the previous search window back too.
      ZemMkRestoreCur(previous);
      return;
    }
    s.hwnd = hwnd;
    // The class may have been registered with the default procedure.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(hwnd, GWLP_WNDPROC)) != ZemMkWndProc)
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ZemMkWndProc));
    // Shown after the handle and the procedure are in place, so the messages this causes reach
    // Handle.
    ZemMkShowWindow(hwnd, SW_SHOW);
    InvalidateRect(hwnd, nullptr, FALSE);
    SetTimer(hwnd, kTimerRepaint, 100, RepaintOnce);
  }
  if (!pluginId.empty()) ZemMkOpenDetail(pluginId);
  ZemDebugLog("market-open id=%s detail=%s", ZemWideToUtf8(pluginId).c_str(), ZemWideToUtf8(s.detailId).c_str());
  ZemMkRestoreCur(previous);
}

HWND ZemMarketWindowHandle() { return g_state.hwnd; }
std::wstring ZemMarketDetailPluginId() { return g_state.detailId; }

bool ZemMarketWindowShownFor(HWND searchWindow) {
  const ZemMkState& s = g_state;
  // Looks at s.owner directly, because ZemMkOwner would replace a dead owner with the main window
  // and change the answer.
  return s.hwnd && IsWindowVisible(s.hwnd) && s.owner && ZemMkWindowAlive(s.owner) &&
         ZemMkWindowFacts(s.owner).hwnd == searchWindow;
}

// Marks the list as stale and leaves the work to the next paint, so several calls in a row cost
// one rebuild. A closed window needs no mark, as OnDestroy and opening both set it.
void ZemMarketRefresh() {
  if (!g_state.hwnd) return;
  g_state.listRebuild = true;
  InvalidateRect(g_state.hwnd, nullptr, FALSE);
}

int ZemGetDpiForWindow(HWND hwnd) { return ZemMkSystemDpi(hwnd); }

// Draws one frame and first brings stale data up to date, in the order of dependence: resources,
// entries, filter, detail rows, layout. Without a target it returns before the flags are cleared,
// so the rebuild stays due.
void ZemMkPaint(HWND hwnd) {
  ZemMkState& s = g_state;
  if (hwnd != s.hwnd) return;
  ZemSearchWindow* previous = ZemMkSwitchCur(ZemMkOwner());
  ZemMkEnsureResources();
  if (!s.target) {
    ZemMkRestoreCur(previous);
    return;
  }
  if (s.listRebuild) {
    ZemMkRebuildEntries();
    ZemMkFilter();
    // New entries may change what the open detail page shows, so its rows are built again in this
    // same frame.
    if (DetailShowing()) s.rowsRebuild = true;
    s.listRebuild = false;
  }
  if (DetailShowing() && s.rowsRebuild) {
    // Cleared before the build, so a request raised during it is kept for the next frame.
    s.rowsRebuild = false;
    ZemMkBuildRows();
  }
  if (!s.searchAttached) {
    ZemEditBox::Attach(&s.search, hwnd, [] { ZemMkInvalidate(); });
    s.searchAttached = true;
  }
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  // The gradient spans the height and is kept until that changes. A failed creation leaves the
  // height at -1, which makes the next paint try again; this frame falls back to the plain
  // background.
  if (h != s.gradientHeight) {
    ZemReleaseBrush(s.gradient);
    s.gradient = nullptr;
    s.gradientHeight = -1;
    ZemColor bg1 = ZemActiveOps->GetBrushColor(s.brushes[kMkBg1]);
    const ZemGradientStop stops[2] = {{0, bg1}, {1, s.gradientColor}};
    ZemBrush* g = nullptr;
    if (s.brushes[kMkBg1] && ZemActiveOps->CreateLinearBrush(s.target, {0, 0}, {0, h + 1}, stops, 2, &g) >= 0 && g) {
      s.gradient = g;
      s.gradientHeight = h;
    }
  }
  ZemMkListLayout(w, h);
  ZemActiveOps->BeginDraw(s.target);
  if (s.gradient) {
    const ZemRect all{0, 0, w, h};
    ZemActiveOps->FillRect(s.target, &all, s.gradient);
  } else if (s.brushes[kMkBg1]) {
    const ZemColor c = ZemActiveOps->GetBrushColor(s.brushes[kMkBg1]);
    ZemActiveOps->Clear(s.target, &c);
  }
  if (DetailShowing())
    ZemMkPaintDetail(w, h);
  else
    ZemMkPaintList(w, h);
  ZemPaintNotices(hwnd, s.target, w, h, ZemMkScale(1));
  LogLayout(w, h);
  // The target can no longer be used. Everything made with it is released, and the repaint asked
  // for here starts again with new resources.
  if (ZemActiveOps->EndDraw(s.target) == kZemRecreateTarget) {
    ZemMkReleaseResources();
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  ZemMkRestoreCur(previous);
}
