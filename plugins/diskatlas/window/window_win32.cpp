// The space map's window procedure: frame, messages, timers and mouse.
#include <windows.h>
#include <dwmapi.h>
#include <imm.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwctype>
#include <vector>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/paint/paint.h"
#include "plugins/diskatlas/pathbox/pathbox.h"
#include "plugins/diskatlas/popup/popup.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/window/window.h"

namespace diskatlas {

namespace {

constexpr wchar_t kClassName[] = L"ZemSpaceMapWnd";
constexpr UINT kStartMessage = WM_APP + 2;
constexpr UINT kEvaluationReply = WM_APP + 4;
constexpr UINT kEvaluationDeadline = WM_APP + 5;
bool g_classRegistered = false;

bool SideOpen() { return !State().sideBarCollapsed; }

void CancelHover() {
  MapWindowState& w = Win();
  w.hoverNode = nullptr;
  w.hoverPending = false;
  w.hoverShown = false;
  if (w.hwnd) {
    KillTimer(w.hwnd, 1);
    KillTimer(w.hwnd, 2);
  }
}

void ShowMapToast(const std::wstring& text) {
  Win().toastText = text;
  Win().toastShown = true;
  SetTimer(Win().hwnd, 5, 2500, nullptr);
  Repaint();
}

bool InMap(int x, int y) { return Win().viewShown && Contains(View().geometry.map, x, y); }

int32_t ControlAt(int x, int y) { return HitTestControl(View().geometry, SideOpen(), x, y); }

void SetSideBarCollapsed(bool collapsed) {
  State().sideBarCollapsed = collapsed;
  WriteConfigValue("侧栏收起", collapsed ? L"1" : L"0");
  ComputeViewGeometry();
  RebuildTreemap();
  Repaint();
}

void OnLButtonDown(HWND hwnd, WPARAM keys, int x, int y) {
  MapWindowState& w = Win();
  SetFocus(hwnd);
  if (Popup().open) {
    if (!Contains(Popup().rect, x, y)) {
      ClosePopupList();
      Repaint();
    }
    return;
  }
  const ViewGeometry& g = View().geometry;
  if (SideOpen() && g.splitter.w > 0) {
    Rect4 wide{g.splitter.x - 2 * w.s, g.splitter.y, g.splitter.w + 4 * w.s, g.splitter.h};
    if (Contains(wide, x, y)) {
      w.splitterDragging = true;
      SetCapture(hwnd);
      return;
    }
  }
  int32_t c = ControlAt(x, y);
  if (c == kPathBox) {
    // The caret at the character boundary nearest the click.
    w.editing = w.caretOn = true;
    const float o = x - g.pathBox.x - 8 * w.s + w.scrollX;
    const int32_t length = static_cast<int32_t>(w.pathText.size());
    int32_t caret = length;
    float left = 0;
    for (int32_t i = 0; i < length; ++i) {
      float right = MeasurePathPrefix(w.pathText, i + 1, w.s);
      if (o <= (left + right) / 2) {
        caret = i;
        break;
      }
      left = right;
    }
    w.caret = caret;
    w.anchor = -1;
    Repaint();
    return;
  }
  if (c >= 1 && c != kSplitter) {
    w.pressedControl = c;
    w.pressActive = true;
    w.pressPoint = POINT{x, y};
    SetCapture(hwnd);
    return;
  }
  if (!InMap(x, y)) return;
  if (ShiftHeld(keys)) {
    w.bandActive = true;
    w.bandStart = w.bandEnd = POINT{x, y};
    SetCapture(hwnd);
  } else {
    w.dragTile = HitTestTile(View().tiles, x, y);
    w.pressPoint = POINT{x, y};
    w.dragArmed = w.dragTile >= 0;
    SetCapture(hwnd);
  }
}

void OnMouseMove(HWND hwnd, int x, int y) {
  MapWindowState& w = Win();
  if (Popup().open) {
    int32_t row = PopupRowAt(x, y);
    if (row != Popup().hoverRow) {
      Popup().hoverRow = row;
      Repaint();
    }
    return;
  }
  if (w.dragArmed && w.dragTile >= 0) {
    int dx = x - w.pressPoint.x, dy = y - w.pressPoint.y;
    if (dx * dx + dy * dy > 35) {
      w.dragArmed = false;
      const std::vector<MapTile>& tiles = View().tiles;
      int32_t t = HitTestTile(tiles, w.pressPoint.x, w.pressPoint.y);
      if (t >= 0 && tiles[static_cast<size_t>(t)].node && View().currentList) {
        const std::wstring path = tiles[static_cast<size_t>(t)].node->path;
        if (GetCapture() == hwnd) ReleaseCapture();
        w.dragDone = true;
        StartDragOut(path);
      }
    }
    return;
  }
  if (w.splitterDragging) {
    const ViewGeometry& g = View().geometry;
    float width = (g.toolbar.x + g.toolbar.w) - x;
    width = std::min(width, 0.55f * g.toolbar.w);
    width = std::min(width, 640 * w.s);
    width = std::max(width, 180 * w.s);
    State().sideBarWidth = width / w.s;
    ComputeViewGeometry();
    RebuildTreemap();
    Repaint();
    return;
  }
  if (w.bandActive) {
    w.bandEnd = POINT{x, y};
    Repaint();
    return;
  }
  int32_t t = InMap(x, y) ? HitTestTile(View().tiles, x, y) : -1;
  int32_t c = ControlAt(x, y);
  if (c != w.hoveredControl) {
    w.hoveredControl = c;
    Repaint();
  }
  if (t != w.hoveredTile) {
    // Only the two tiles change, unless the card was up.
    const std::vector<MapTile>& tiles = View().tiles;
    if (w.hoverShown || w.hoveredTile >= static_cast<int32_t>(tiles.size())) {
      Repaint();
    } else {
      if (w.hoveredTile >= 0) RepaintRect(tiles[static_cast<size_t>(w.hoveredTile)].rect);
      if (t >= 0) RepaintRect(tiles[static_cast<size_t>(t)].rect);
    }
    w.hoveredTile = t;
    w.hoverShown = w.hoverPending = false;
    KillTimer(hwnd, 1);
    KillTimer(hwnd, 2);
    w.hoverNode = nullptr;
    if (t >= 0) {
      w.hoverNode = View().tiles[t].node;
      w.hoverTotal = View().tiles[t].siblingTotal;
      w.hoverPoint = POINT{x, y};
      w.hoverPending = true;
      SetTimer(hwnd, 1, 450, nullptr);
    }
  } else if (w.hoverShown || w.hoverPending) {
    int dx = x - w.hoverPoint.x, dy = y - w.hoverPoint.y;
    if (dx * dx + dy * dy > 15) {
      const bool cardShown = w.hoverShown;
      w.hoverShown = false;
      w.hoverPending = true;
      w.hoverPoint = POINT{x, y};
      KillTimer(hwnd, 2);
      SetTimer(hwnd, 1, 450, nullptr);
      if (cardShown) Repaint();
    }
  }
  bool beam = c == kPathBox || (w.editing && c == kNoControl && y < View().geometry.toolbar.y + View().geometry.toolbar.h);
  SetCursor(LoadCursorW(nullptr, beam ? IDC_IBEAM : c == kSplitter ? IDC_SIZEWE : IDC_ARROW));
}

void OnControlReleased(HWND hwnd, int32_t code) {
  switch (code) {
    case kPin: {
      bool top = (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      SetWindowPos(hwnd, top ? HWND_NOTOPMOST : HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      Repaint();
      break;
    }
    case kMinimize: ShowWindow(hwnd, SW_MINIMIZE); break;
    case kMaximize: ShowWindow(hwnd, IsZoomed(hwnd) ? SW_RESTORE : SW_MAXIMIZE); break;
    case kClose: DestroyWindow(hwnd); break;
    case kSideOpen:
    case kSideClose: SetSideBarCollapsed(!State().sideBarCollapsed); break;
    case kDriveChip: OpenDriveList(); break;
    case kSortButton: OpenSortList(); break;
    case kBackButton: GoUp(); break;
    case kAgree:
      RecordConsent();
      Win().sideScroll = 0;
      Repaint();
      break;
    case kDecline: SetSideBarCollapsed(true); break;
    case kLink: OpenEvaluationWebsite(); break;
    default: break;  // the lists and the side bar's cards come with their own parts
  }
}

void OnLButtonUp(HWND hwnd, WPARAM keys, int x, int y) {
  MapWindowState& w = Win();
  if (GetCapture() == hwnd) ReleaseCapture();
  if (Popup().open) {
    int32_t row = PopupRowAt(x, y);
    if (row >= 0) {
      Popup().hoverRow = row;
      HandleMapCommand(Popup().rows[static_cast<size_t>(row)].value);
    } else {
      ClosePopupList();
    }
    Repaint();
    return;
  }
  if (w.bandActive) {
    w.bandActive = false;
    RECT band{std::min<LONG>(w.bandStart.x, x), std::min<LONG>(w.bandStart.y, y), std::max<LONG>(w.bandStart.x, x),
              std::max<LONG>(w.bandStart.y, y)};
    w.selectedSet.clear();
    w.selectedList.clear();
    w.selectionAnchor = -1;
    for (const MapTile& t : View().tiles) {
      if (t.depth != 0) continue;
      RECT r{static_cast<LONG>(t.rect.x), static_cast<LONG>(t.rect.y), static_cast<LONG>(t.rect.x + t.rect.w),
             static_cast<LONG>(t.rect.y + t.rect.h)};
      RECT out;
      if (IntersectRect(&out, &r, &band) && w.selectedSet.insert(t.node->path).second) w.selectedList.push_back(t.node->path);
    }
    UpdateStatusText();
    Repaint();
    return;
  }
  if (w.splitterDragging) {
    w.splitterDragging = false;
    WriteDataText("侧栏宽度", std::to_wstring(static_cast<int64_t>(State().sideBarWidth)));
    return;
  }
  if (w.pressActive) {
    w.pressActive = false;
    if (ControlAt(x, y) == w.pressedControl) OnControlReleased(hwnd, w.pressedControl);
    return;
  }
  if (w.dragDone) {
    w.dragDone = false;
    return;
  }
  w.dragArmed = false;
  if (!InMap(x, y)) return;
  if (!w.markedFilePath.empty()) {
    w.markedFilePath.clear();
    Repaint();
  }
  float s = w.s;
  if (w.navStack.size() >= 2 && y < View().geometry.map.y + 24 * s) {
    GoUp();
    return;
  }
  int32_t t = HitTestTile(View().tiles, x, y);
  if (t < 0) {
    if (!w.selectedList.empty()) {
      w.selectedSet.clear();
      w.selectedList.clear();
      w.selectionAnchor = -1;
      UpdateStatusText();
      Repaint();
    }
    return;
  }
  const MapTile tile = View().tiles[t];
  N* n = tile.node;
  if (CtrlHeld(keys)) {
    ToggleSelect(n->path);
  } else if (ShiftHeld(keys)) {
    SelectRange(n);
  } else {
    w.focusKey = LowerKey(n->path);
    SetPathBoxText(n->path);
    if (n->isDir) {
      if (tile.rect.w >= 52 * s && tile.rect.h >= 34 * s) {
        ToggleExpand(n, State().sortMode);
        RebuildTreemap();
        UpdateStatusText();
        Repaint();
      } else {
        ShowMapToast(L"双击放大查看");
        View().statusText = L"双击放大进入 " + n->name;
        Repaint();
      }
    } else {
      SelectOnly(n->path);
    }
    if (Evaluation().state != kConsent) StartPathEvaluation(n->path, n->isDir);
  }
}

void OnDoubleClick(int x, int y) {
  MapWindowState& w = Win();
  if (!InMap(x, y)) return;
  int32_t t = HitTestTile(View().tiles, x, y);
  if (t < 0 || (w.navStack.size() >= 2 && y < View().geometry.map.y + 24 * w.s)) return;
  const MapTile tile = View().tiles[t];
  N* n = tile.node;
  if (n->isDir) {
    if (!tile.hasHeader) {
      if (tile.rect.w < 52 * w.s || tile.rect.h < 34 * w.s) EnterFolder(n->path);
    } else if (y < tile.rect.y + tile.headerHeight) {
      EnterFolder(n->path);
    }
  } else {
    OpenNodeFile(*n, 1);
  }
}

void OnXButtonUp(int button) {
  MapWindowState& w = Win();
  if (button == 1) {
    if (w.navStack.size() < 2) {
      CollapseDeepest();
      return;
    }
    if (!View().loading) w.forwardStack.push_back(w.navStack.back());
    GoUp();
  } else if (button == 2) {
    if (w.forwardStack.empty() || View().loading) return;
    std::wstring p = w.forwardStack.back();
    w.forwardStack.pop_back();
    SaveExpandedPaths();
    SetPathBoxText(p);
    w.navStack.push_back(WithTrailingSeparator(p));
    ShowFolder(w.navStack.back());
  }
}

void OnTimer(HWND hwnd, UINT_PTR id) {
  MapWindowState& w = Win();
  switch (id) {
    case 1:
      KillTimer(hwnd, 1);
      if (w.hoverPending && w.hoverNode) {
        w.hoverShown = true;
        SetTimer(hwnd, 2, 3000, nullptr);
        Repaint();
      }
      break;
    case 2:
      KillTimer(hwnd, 2);
      w.hoverShown = w.hoverPending = false;
      Repaint();
      break;
    case 3:
      ++Evaluation().spinnerFrame;
      if (View().geometry.spinner.w > 0) RepaintRect(View().geometry.spinner);
      break;
    case 5:
      KillTimer(hwnd, 5);
      w.toastShown = false;
      Repaint();
      break;
    case 6:
      w.caretOn = !w.caretOn;
      if (w.editing) RepaintPathBox();
      break;
    case 7:
      KillTimer(hwnd, 7);
      if (!View().pendingLoadPath.empty()) LoadFolder(View().pendingLoadPath);
      break;
    default: break;
  }
}

void OnDestroy(HWND hwnd) {
  for (UINT_PTR id = 1; id <= 7; ++id) KillTimer(hwnd, id);
  CancelHover();
  ClosePopupList();
  Popup().itemPath.clear();
  MapWindowState& w = Win();
  w.toastShown = false;
  w.toastText.clear();
  w.bandActive = false;
  w.splitterDragging = false;
  w.editing = false;
  w.markedFilePath.clear();
  w.hwnd = nullptr;
  State().window = nullptr;
  w.viewShown = false;
  ViewData& v = View();
  v.currentList = nullptr;
  v.cache.Clear();
  v.tiles.clear();
  v.loading = false;
  v.pendingLoadPath.clear();
  ClearPaintCache();
  ClearFontCache();
}

LRESULT CALLBACK SpaceMapWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  MapWindowState& w = Win();
  switch (msg) {
    case WM_CREATE:
      SetTimer(hwnd, 6, 530, nullptr);
      PostMessageW(hwnd, kStartMessage, 0, 0);
      return 0;
    case WM_DESTROY:
      OnDestroy(hwnd);
      return 0;
    case WM_NCCALCSIZE:
      if (wp) {
        if (!IsZoomed(hwnd)) {
          NCCALCSIZE_PARAMS* p = reinterpret_cast<NCCALCSIZE_PARAMS*>(lp);
          p->rgrc[0].left += 1;
          p->rgrc[0].top += 1;
          p->rgrc[0].right -= 1;
          p->rgrc[0].bottom -= 1;
        }
        return 0;
      }
      break;
    case WM_NCHITTEST: {
      int b = static_cast<int>(8 * w.s);
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      if (!IsZoomed(hwnd)) {
        RECT r;
        GetWindowRect(hwnd, &r);
        bool left = pt.x < r.left + b, right = pt.x >= r.right - b, top = pt.y < r.top + b, bottom = pt.y >= r.bottom - b;
        if (left && top) return HTTOPLEFT;
        if (right && top) return HTTOPRIGHT;
        if (left && bottom) return HTBOTTOMLEFT;
        if (right && bottom) return HTBOTTOMRIGHT;
        if (left) return HTLEFT;
        if (right) return HTRIGHT;
        if (top) return HTTOP;
        if (bottom) return HTBOTTOM;
      }
      ScreenToClient(hwnd, &pt);
      int32_t c = ControlAt(pt.x, pt.y);
      if ((c < 1 || c > 4) && pt.y < 40 * w.s) return HTCAPTION;
      return HTCLIENT;
    }
    case WM_NCACTIVATE:
      return DefWindowProcW(hwnd, msg, wp, -1);
    case WM_NCPAINT:
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_GETMINMAXINFO: {
      DefWindowProcW(hwnd, msg, wp, lp);
      MINMAXINFO* mm = reinterpret_cast<MINMAXINFO*>(lp);
      UINT dpi = GetDpiForWindow(hwnd);
      if (dpi == 0) dpi = 96;
      mm->ptMinTrackSize.x = static_cast<LONG>(820 * dpi / 96);
      mm->ptMinTrackSize.y = static_cast<LONG>(560 * dpi / 96);
      MONITORINFO mi{sizeof(mi)};
      if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) {
        mm->ptMaxPosition.x = mi.rcWork.left - mi.rcMonitor.left;
        mm->ptMaxPosition.y = mi.rcWork.top - mi.rcMonitor.top;
        mm->ptMaxSize.x = mi.rcWork.right - mi.rcWork.left;
        mm->ptMaxSize.y = mi.rcWork.bottom - mi.rcWork.top;
      }
      return 0;
    }
    case WM_DPICHANGED: {
      w.s = LOWORD(wp) / 96.0f;
      ClearFontCache();
      ComputeViewGeometry();
      RebuildTreemap();
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top, SWP_NOZORDER | SWP_NOACTIVATE);
      Repaint();
      return 0;
    }
    case WM_SIZE:
      ComputeViewGeometry();
      RebuildTreemap();
      Repaint();
      return 0;
    case WM_PAINT: {
      // The rectangles of the update region, when they are few.
      RECT parts[8];
      int count = 0;
      HRGN region = CreateRectRgn(0, 0, 0, 0);
      if (region && GetUpdateRgn(hwnd, region, FALSE) > NULLREGION) {
        DWORD size = GetRegionData(region, 0, nullptr);
        std::vector<BYTE> data(size);
        RGNDATA* rd = reinterpret_cast<RGNDATA*>(data.data());
        if (size >= sizeof(RGNDATAHEADER) && GetRegionData(region, size, rd) == size && rd->rdh.nCount <= 8) {
          count = static_cast<int>(rd->rdh.nCount);
          std::memcpy(parts, rd->Buffer, count * sizeof(RECT));
        }
      }
      if (region) DeleteObject(region);
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (count == 0) {
        parts[0] = ps.rcPaint;
        count = 1;
      }
      ComputeViewGeometry();
      RECT rc;
      GetClientRect(hwnd, &rc);
      PaintScene scene;
      FillPaintScene(&scene);
      PaintSpaceMap(dc, rc.right, rc.bottom, &scene, parts, count);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (w.editing) {
        if (wp == VK_RETURN) {
          CommitPathBox();
        } else if (wp == VK_ESCAPE) {
          w.editing = false;
          Repaint();
        } else {
          HandlePathBoxKey(static_cast<UINT>(wp), GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0);
        }
      } else if (wp == VK_ESCAPE) {
        ClosePopupList();
        CollapseDeepest();
        Repaint();
      }
      return 0;
    case WM_CHAR:
      if (w.editing && wp > 31 && wp != 127) InsertPathBoxText(std::wstring(1, static_cast<wchar_t>(wp)));
      return 0;
    case WM_IME_COMPOSITION:
      if (w.editing && (lp & GCS_RESULTSTR)) {
        InsertPathBoxText(ReadImeResult(hwnd));
        return 0;
      }
      break;
    case WM_CONTEXTMENU: {
      if (lp == -1) return 0;
      POINT screen{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      POINT pt = screen;
      ScreenToClient(hwnd, &pt);
      if (!InMap(pt.x, pt.y)) return 0;
      int32_t t = HitTestTile(View().tiles, pt.x, pt.y);
      if (t >= 0 && View().tiles[static_cast<size_t>(t)].node) {
        const N* n = View().tiles[static_cast<size_t>(t)].node;
        ShowMapContextMenu(n->path, n->isDir, screen);
      }
      return 0;
    }
    case WM_TIMER:
      OnTimer(hwnd, wp);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(hwnd, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_LBUTTONDOWN:
      OnLButtonDown(hwnd, wp, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_LBUTTONUP:
      OnLButtonUp(hwnd, wp, GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_LBUTTONDBLCLK:
      OnDoubleClick(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
      return 0;
    case WM_MOUSEWHEEL: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ScreenToClient(hwnd, &pt);
      if (SideOpen() && Contains(View().geometry.sideBody, pt.x, pt.y)) {
        w.sideScroll -= (GET_WHEEL_DELTA_WPARAM(wp) / 120.0f) * 48 * w.s;
        w.sideScroll = std::max(0.0f, std::min(w.sideScroll, w.sideScrollMax));
        Repaint();
      }
      return 0;
    }
    case WM_XBUTTONUP:
      OnXButtonUp(HIWORD(wp));
      return 1;
    case WM_CAPTURECHANGED:
      w.dragArmed = false;
      return 0;
    case kStartMessage:
      if (!w.viewShown) {
        std::wstring p = w.pendingOpenPath.empty() ? std::wstring(L"C:\\") : w.pendingOpenPath;
        w.pendingOpenPath.clear();
        OpenMapPath(p);
      }
      return 0;
    case kEvaluationReply:
      OnEvaluationReply(lp);
      return 0;
    case kEvaluationDeadline:
      OnEvaluationDeadline(lp);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

MapWindowState& Win() {
  static MapWindowState state;
  return state;
}

ViewData& View() {
  static ViewData data;
  return data;
}

void FillPaintScene(PaintScene* sc) {
  MapWindowState& w = Win();
  ViewData& v = View();
  sc->geometry = &v.geometry;
  sc->tiles = &v.tiles;
  sc->tilesGeneration = v.tilesGeneration;
  sc->currentList = v.currentList;
  sc->totals = v.currentTotals;
  sc->loading = v.loading;
  sc->progressText = v.progressText;
  sc->statusText = v.statusText;
  sc->markedFilePath = w.markedFilePath;
  sc->focusKey = w.focusKey;
  sc->selectedSet = &w.selectedSet;
  sc->navStack = &w.navStack;
  sc->hoveredControl = w.hoveredControl;
  sc->hoveredTile = w.hoveredTile;
  sc->splitterDragging = w.splitterDragging;
  sc->bandActive = w.bandActive;
  sc->bandStartX = w.bandStart.x;
  sc->bandStartY = w.bandStart.y;
  sc->bandEndX = w.bandEnd.x;
  sc->bandEndY = w.bandEnd.y;
  sc->toastShown = w.toastShown;
  sc->toastText = w.toastText;
  sc->pathText = w.pathText;
  sc->editing = w.editing;
  sc->caretOn = w.caretOn;
  sc->caret = w.caret;
  sc->anchor = w.anchor;
  sc->scrollX = &w.scrollX;
  sc->topmost = w.hwnd && (GetWindowLongPtrW(w.hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  sc->maximized = w.hwnd && IsZoomed(w.hwnd);
  sc->tick = w.tick;
  sc->popup = &Popup();
  sc->hoverShown = w.hoverShown;
  sc->hoverNode = w.hoverNode;
  sc->hoverX = w.hoverPoint.x;
  sc->hoverY = w.hoverPoint.y;
  sc->hoverTotal = w.hoverTotal;
  sc->sideScroll = &w.sideScroll;
  sc->sideScrollMax = &w.sideScrollMax;
}

bool ShiftHeld(WPARAM keys) { return (keys & MK_SHIFT) != 0; }
bool CtrlHeld(WPARAM keys) { return (keys & MK_CONTROL) != 0; }

void ComputeViewGeometry() {
  MapWindowState& w = Win();
  if (!w.hwnd) return;
  RECT rc;
  GetClientRect(w.hwnd, &rc);
  ToolbarTexts texts = MeasureToolbarTexts(w.s, ChipText(&w.navStack), View().currentTotals.bytes);
  ComputeGeometry(static_cast<float>(rc.right), static_cast<float>(rc.bottom), w.s, State().sideBarCollapsed,
                  State().sideBarWidth, texts, &View().geometry);
}

void RebuildTreemap() {
  MapWindowState& w = Win();
  View().tiles.clear();
  ++View().tilesGeneration;
  w.hoveredTile = -1;
  CancelHover();
  if (!w.hwnd || !View().currentList) return;
  BuildTiles(View().currentList, View().geometry.map, w.s, w.navStack.size() >= 2, State().sortMode, &View().tiles);
}

bool CreateSpaceMapWindow(const std::wstring& pendingPath) {
  HINSTANCE exe = GetModuleHandleW(nullptr);
  if (!g_classRegistered) {
    WNDCLASSEXW wc{sizeof(wc)};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = SpaceMapWndProc;
    wc.hInstance = exe;
    wc.hIcon = LoadIconW(exe, MAKEINTRESOURCEW(32512));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) return false;
    g_classRegistered = true;
  }
  HWND hwnd = CreateWindowExW(0, kClassName, L"Tolvar · 空间地图",
                              WS_POPUP | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, CW_USEDEFAULT,
                              CW_USEDEFAULT, 1150, 800, nullptr, nullptr, exe, nullptr);
  if (!hwnd) return false;
  MapWindowState& w = Win();
  w.hwnd = hwnd;
  State().window = hwnd;
  UINT dpi = GetDpiForWindow(hwnd);
  w.s = (dpi ? dpi : 96) / 96.0f;
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int width = static_cast<int>(1150 * w.s), height = static_cast<int>(800 * w.s);
  SetWindowPos(hwnd, nullptr, work.left + (work.right - width - work.left) / 2,
               work.top + (work.bottom - height - work.top) / 2, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  // Rounded corners and a one-pixel frame; Wine may refuse both.
  DWORD corner = 2;  // DWMWCP_ROUND
  DwmSetWindowAttribute(hwnd, 33, &corner, sizeof(corner));
  MARGINS margins{0, 0, 1, 0};
  DwmExtendFrameIntoClientArea(hwnd, &margins);
  if (State().api) {
    HICON icon = LoadIconW(exe, MAKEINTRESOURCEW(32512));
    SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  w.pendingOpenPath = pendingPath;
  ResetEvaluationForWindow(ConsentedToServiceHosts());
  ComputeViewGeometry();
  ShowWindow(hwnd, SW_SHOW);
  if (State().api && ZEM_HOST_HAS_SLOT(State().api, 15) && State().api->ActivateWindow)
    State().api->ActivateWindow(State().handle, hwnd);
  return true;
}

void DestroySpaceMapWindow() {
  if (Win().hwnd) DestroyWindow(Win().hwnd);
}

}  // namespace diskatlas
