// Hit test, hover, the edge drag and the click actions of the pane.
#include "app/preview/input/pane_mouse.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "app/links/shell_files.h"
#include "app/preview/chart/group_stats.h"
#include "app/preview/input/lightbox.h"
#include "app/preview/media/media_view.h"
#include "app/preview/media/player.h"
#include "app/preview/model/engine_calls.h"
#include "app/config/config_model.h"
#include "app/views/views.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/plugins/panel_host.h"
#include "app/preview/preview.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/notices.h"
#include "app/core/model/list_state.h"
#include "app/views/view_services.h"

namespace {

// Mouse points become part ids, and part ids become actions on the pane, the list or the shell. A
// press stores its part and window, and the release runs ZemPreviewClick only if the same part is
// hit again in the same window. Dragging the seek bar, the splitter or a panel takes the mouse
// capture instead, and ZemPreviewMouseUp ends these before it looks at an ordinary click. Hit
// tests read rectangles in the window's preview state, so press and hover wait until the pane has
// been painted. Capture, clipboard, notices and shell calls go through a replaceable table of
// functions.
void CopyText(const std::wstring& text) { ZemClipboardSetText(text); }
void Notice(HWND window, const std::wstring& text, int32_t kind) {
  ZemShowNotice(window, text.c_str(), kind, ZemScale(1));
}
void ShellVerb(const std::wstring& verb, const std::wstring& path) {
  ShellExecuteW(nullptr, verb.c_str(), path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
void Capture(HWND window) { SetCapture(window); }
void Release() { ReleaseCapture(); }
uint32_t DoubleClickTime() { return GetDoubleClickTime(); }
void DoubleClickSize(int* width, int* height) {
  *width = GetSystemMetrics(SM_CXDOUBLECLK);
  *height = GetSystemMetrics(SM_CYDOUBLECLK);
}
void SystemCursor(bool hand) { SetCursor(LoadCursorW(nullptr, hand ? IDC_HAND : IDC_ARROW)); }

// The entries are matched by position, so their order must follow the members of
// ZemPreviewActions.
const ZemPreviewActions kProgramActions{CopyText, Notice,          ZemOpenFile, ZemExploreFile, ShellVerb,
                                        Capture,  Release, DoubleClickTime, DoubleClickSize, SystemCursor};
ZemPreviewActions g_actions = kProgramActions;

// One press is tracked for all windows together, which is why its window is stored beside it.
int32_t g_pressed = 0;
HWND g_pressedWindow = nullptr;
bool g_seekDragging = false;

// All four edges count as inside, so where two rectangles touch, the one tested first wins.
bool In(const ZemRect& r, int x, int y) {
  return r.right > r.left && r.bottom > r.top && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool InPane(const ZemSearchWindow* w, int x, int y) {
  const ZemRectF& r = w->layout.previewRect;
  return !r.Empty() && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

// The limit is worked out from the width left to the right of the sidebar, so it changes with the
// window and the sidebar.
int PaneWidthMax(const ZemSearchWindow* w) {
  return ZemPreviewWidthMax(w->layout.clientWidth - w->layout.sidebarRect.right);
}

void Invalidate(ZemSearchWindow* w) {
  if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

// A slice or legend row opens or closes its group in the list and brings it into view.
void GroupClick(int32_t group) {
  const int32_t row = group >= 0 ? ZemGroupFirstRow(group) : -1;
  if (row < 0) return;
  // This must be read before the toggle, which changes the answer.
  const bool wasExpanded = ZemGroupIsExpanded(group);
  if (!ZemGroupToggle(row)) return;
  if (wasExpanded) {
    ZemListScrollToRow(row);
    return;
  }
  const double rowHeight = ZemRowHeight();
  if (ZemListRowCount() <= 0 || !(rowHeight > 0)) return;
  const int32_t perLine = ZemViewIsIcons() ? std::max(1, ZemIconColumns()) : 1;
  ZemListSetScroll(std::max(0.0, (row / perLine - 2) * rowHeight));
}

}  // namespace

// The table is copied, so the caller's struct may go away afterwards, but its functions must
// remain callable. Null brings back the program's own.
void ZemSetPreviewActions(const ZemPreviewActions* actions) { g_actions = actions ? *actions : kProgramActions; }

void ZemPreviewCapture(HWND window) { g_actions.capture(window); }
void ZemPreviewReleaseCapture() { g_actions.releaseCapture(); }
// The cursor and double-click entries may be null and then fall back to the system; the other
// entries are called unchecked.
void ZemPreviewSetCursor(bool hand) { (g_actions.setCursor ? g_actions.setCursor : SystemCursor)(hand); }
ZemDoubleClickLimits ZemPreviewDoubleClickLimits() {
  ZemDoubleClickLimits limits{(g_actions.doubleClickTime ? g_actions.doubleClickTime : DoubleClickTime)(), 0, 0};
  (g_actions.doubleClickSize ? g_actions.doubleClickSize : DoubleClickSize)(&limits.width, &limits.height);
  return limits;
}

int32_t ZemPreviewPressedPart() { return g_pressed; }
HWND ZemPreviewPressedWindow() { return g_pressedWindow; }

bool ZemPreviewSplitterHit(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->previewVisible) return false;
  const ZemRectF& r = w->layout.previewRect;
  if (r.Empty()) return false;
  // The strip lies inside the pane's left edge and excludes its right end: with left at 900 and a
  // scaled width of 3, x from 900 to 902 hits.
  return x >= r.left && x < r.left + ZemScale(3) && y >= r.top && y <= r.bottom;
}

// On a miss *part is left untouched, so callers set it to 0 first. A hit on a slice or legend row
// also stores the group in chartHoverGroup, which a later slice click depends on.
bool ZemPreviewHitTest(int x, int y, int32_t* part) {
  ZemPreviewState* p = ZemPreviewCur();
  if (!p || !part) return false;
  for (int i = 0; i < 4; ++i) {
    if (In(p->chartTabRects[i], x, y)) {
      *part = kZemPartMetricTab + i;
      return true;
    }
  }
  if (In(p->chartRestToggleRect, x, y)) {
    *part = kZemPartIncludeRest;
    return true;
  }
  // The first match wins, so the media buttons come before the media picture they may cover.
  // Picture and play button share one id, so a press on one and a release on the other still
  // toggles playback.
  const std::pair<const ZemRect*, int32_t> parts[] = {
      {&p->closeButtonRect, kZemPartClose},     {&p->widenButtonRect, kZemPartWiden},
      {&p->lockButtonRect, kZemPartLock},       {&p->copySerialRect, kZemPartCopySerial},
      {&p->bigFoldersRect, kZemPartBigFolders}, {&p->bigFilesRect, kZemPartBigFiles},
      {&p->locateRect, kZemPartLocate},         {&p->openRect, kZemPartOpen},
      {&p->mediaPlayRect, kZemPartMediaPlay},   {&p->mediaMuteRect, kZemPartMediaMute},
      {&p->mediaExpandRect, kZemPartMediaExpand}, {&p->mediaPictureRect, kZemPartMediaPlay},
  };
  for (const auto& [rect, id] : parts) {
    if (In(*rect, x, y)) {
      *part = id;
      return true;
    }
  }
  // A legend row or a slice names its group.
  auto hover = [&](int32_t group) {
    // The rest has group -1 and is no target, so pointing at it gives a miss.
    if (group < 0) return false;
    // The repaint is asked for here because moving from one slice to another keeps the same part
    // id, and the hover code would see no change.
    if (group != p->chartHoverGroup) {
      p->chartHoverGroup = group;
      Invalidate(ZemSearchWindow::Cur());
    }
    *part = kZemPartSlice;
    return true;
  };
  if (p->chartLegendRows >= 1 && In(p->chartLegendRect, x, y)) {
    ZemChartSlices s;
    ZemGroupChartSlices(ZemGroupChartMetric(), p->chartSliceLimit, &s);
    const float rowHeight = (p->chartLegendRect.bottom - p->chartLegendRect.top) / p->chartLegendRows;
    // With 5 rows over a height of 100 each row is 20, so an offset of 45 gives row 2. The bottom
    // edge gives row 5, which hits only if there is a sixth slice.
    const int row = rowHeight > 0 ? static_cast<int>(std::floor((y - p->chartLegendRect.top) / rowHeight)) : -1;
    return row >= 0 && row < s.count && hover(s.slices[row].group);
  }
  // Once a pie has been laid out this branch gives the final answer, so the picture below is
  // tested only without one.
  if (p->chartPieRect.right > p->chartPieRect.left && p->chartPieRect.bottom > p->chartPieRect.top) {
    ZemChartSlices s;
    ZemGroupChartSlices(ZemGroupChartMetric(), p->chartSliceLimit, &s);
    const ZemRect& r = p->chartPieRect;
    return hover(ZemPieHitTest(s, (r.left + r.right) / 2, (r.top + r.bottom) / 2, (r.right - r.left) / 2,
                               static_cast<float>(x), static_cast<float>(y)));
  }
  if (In(p->pictureRect, x, y)) {
    *part = kZemPartPicture;
    return true;
  }
  return false;
}

void ZemPreviewMouseHover(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  int32_t part = 0;
  // If any condition fails the part stays 0, which also clears an earlier hot part.
  if (w->previewVisible && !p->previewDragging && !p->panel.panelOpen && p->previewPainted && InPane(w, x, y))
    ZemPreviewHitTest(x, y, &part);
  if (part != ZemPreviewHot) {
    ZemPreviewHot = part;
    Invalidate(w);
  }
}

bool ZemPreviewMouseDown(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p || !w->previewVisible || !p->previewPainted) return false;
  // The splitter strip is part of the pane, so it has to be tested before the pane's contents.
  if (ZemPreviewSplitterHit(x, y)) {
    p->previewDragging = true;
    g_actions.capture(w->hwnd);
    Invalidate(w);
    return true;
  }
  if (!InPane(w, x, y)) return false;
  if (In(p->mediaSeekRect, x, y)) {
    g_seekDragging = true;
    g_actions.capture(w->hwnd);
    // The press itself already seeks, so a click without any movement jumps to that point.
    ZemMediaSeek(w, ZemPreviewSeekFraction(x));
  }
  int32_t part = 0;
  ZemPreviewHitTest(x, y, &part);
  g_pressed = part;
  // A press on an empty spot stores no window, yet the function returns true because the pane has
  // taken it.
  g_pressedWindow = part ? w->hwnd : nullptr;
  int px = 0, py = 0;
  if (ZemPanelPointAt(x, y, &px, &py)) {
    // The flag makes the release go to the panel even when the mouse has left it by then.
    p->panelCapture = true;
    g_actions.capture(w->hwnd);
    ZemPanelEventSend(w, 5, px, py, 0, ZemModifierBits(), 0);
  }
  return true;
}

bool ZemPreviewMouseDrag(int x, int) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (g_seekDragging) {
    ZemMediaSeek(w, ZemPreviewSeekFraction(x));
    return true;
  }
  if (!p || !p->previewDragging) return false;
  const float s = ZemScaleF(1);
  int width = w->previewWidth;
  if (s > 0) {
    // Converts the distance from the mouse to the right side into unscaled units: client width
    // 1200, x 600 and scale 1.5 give 594 / 1.5 = 396. Clamping first keeps the cast within the
    // range of int.
    const double wanted = (w->layout.clientWidth - x - 6) / s;
    width = static_cast<int>(std::clamp(wanted + 0.5, -1e9, 1e9));
  }
  // The lower bound is applied last, so 280 wins even if the window allows less.
  width = std::max(280, std::min(width, PaneWidthMax(w)));
  if (width != w->previewWidth) {
    w->previewWidth = width;
    ZemLayoutWindow();
  }
  Invalidate(w);
  return true;
}

bool ZemPreviewMouseUp(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (g_seekDragging) {
    g_seekDragging = false;
    g_actions.releaseCapture();
    return true;
  }
  if (p && p->previewDragging) {
    p->previewDragging = false;
    g_actions.releaseCapture();
    // The width is saved and the panel told once at the end of the drag, not at each step.
    ZemSaveConfig();
    ZemPanelResizeNotify(w, true);
    Invalidate(w);
    return true;
  }
  if (p && p->panelCapture) {
    // The press held in the panel lets the mouse go here too.
    p->panelCapture = false;
    g_actions.releaseCapture();
    int px = -1, py = -1;
    if (p->panel.panelOpen) {
      // A release outside the panel is reported as -1, -1, so the panel still learns that the
      // button went up.
      if (!ZemPanelPointAt(x, y, &px, &py)) px = py = -1;
      ZemPanelEventSend(w, 6, px, py, 0, ZemModifierBits(), 0);
    }
    return true;
  }
  const int32_t pressed = g_pressed;
  HWND pressedWindow = g_pressedWindow;
  // Cleared before the checks, so a release that fails them cannot leave a press behind for the
  // next one.
  g_pressed = 0;
  g_pressedWindow = nullptr;
  if (!pressed || !p || !w->previewVisible || !p->previewPainted || pressedWindow != w->hwnd) return false;
  int32_t part = 0;
  // Testing again also refreshes the hovered group, so a slice click acts on the group under the
  // release point. Letting go over another part cancels the click.
  if (InPane(w, x, y) && ZemPreviewHitTest(x, y, &part) && part == pressed) ZemPreviewClick(part);
  return true;
}

void ZemPreviewClick(int32_t part) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  switch (part) {
    case kZemPartClose:
      // With a panel open the close button closes just the panel, and the pane stays.
      if (p->panel.panelOpen) {
        ZemPanelCloseCur();
        return;
      }
      w->previewVisible = false;
      w->shared->previewVisible.store(false);
      p->lightboxOpen = false;
      ZemPreviewPagesClear(w);
      ZemMediaStop();
      ZemSaveConfig();
      ZemLayoutWindow();
      ZemListClampScroll();
      break;
    case kZemPartWiden: {
      const int most = PaneWidthMax(w);
      // Switches between the widest pane and 400: with a limit of 700, a width of 500 goes to 700
      // and the next click to 400.
      w->previewWidth = w->previewWidth < most ? most : 400;
      ZemSaveConfig();
      ZemLayoutWindow();
      ZemPanelResizeNotify(w, true);
      break;
    }
    case kZemPartLock:
      p->previewLocked = !p->previewLocked;
      break;
    case kZemPartCopySerial: {
      const ZemRowDetails* d = ZemPreviewFactsCur();
      // Returning here skips the repaint at the end, as nothing has changed.
      if (!d || !d->isDriveRoot) return;
      g_actions.copyText(ZemFormatVolumeSerial(d->volumeSerial));
      g_actions.notice(w->hwnd, ZemTr(L"状态栏.已复制"), 1);
      break;
    }
    case kZemPartBigFolders:
      ZemPreviewSubfolderQuery();
      break;
    case kZemPartBigFiles:
      ZemPreviewLargeFilesQuery();
      break;
    case kZemPartLocate:
    case kZemPartOpen: {
      const ZemRowDetails* d = ZemPreviewFactsCur();
      zem_engine* engine = ZemEngine();
      if (!d || !engine) return;
      if (d->isDriveRoot) {
        // A drive's path is built from its name, as C: alone would mean the current folder on that
        // drive; other items get their path from the engine.
        const std::wstring root = d->name + L"\\";
        if (part == kZemPartOpen) g_actions.openFile(root);
        else g_actions.shellVerb(L"explore", root);
      } else {
        const char* path = ZemPreviewEngine().db_GetPath(engine, d->fileId);
        const std::wstring wide = ZemUtf8ToWide(path ? path : "");
        // A null path from the engine becomes an empty string and ends the click here.
        if (wide.empty()) return;
        if (part == kZemPartOpen) g_actions.openFile(wide);
        else g_actions.exploreFile(wide);
      }
      break;
    }
    case kZemPartPicture:
      ZemLightboxOpen();
      break;
    case kZemPartSlice:
      // The group was stored by the hit test that ZemPreviewMouseUp made just before this call.
      GroupClick(p->chartHoverGroup);
      break;
    case kZemPartMetricTab:
    case kZemPartMetricTab + 1:
    case kZemPartMetricTab + 2:
    case kZemPartMetricTab + 3:
      // Undoes the addition in ZemPreviewHitTest: the third tab is kZemPartMetricTab + 2 and
      // selects metric 2.
      p->chartMetric = part - kZemPartMetricTab;
      break;
    case kZemPartIncludeRest:
      p->chartIncludeRest = !p->chartIncludeRest;
      break;
    case kZemPartMediaPlay:
      ZemMediaTogglePlay(w);
      break;
    case kZemPartMediaMute:
      ZemMediaToggleMute(w);
      break;
    case kZemPartMediaExpand:
      ZemMediaFullViewToggle();
      break;
    default:
      return;
  }
  Invalidate(w);
}
