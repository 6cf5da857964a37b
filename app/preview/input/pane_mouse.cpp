// Hit test, hover, the edge drag and the click actions of the pane.
#include "app/preview/input/pane_mouse.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "app/preview/model/engine_calls.h"
#include "app/preview/neighbours.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/preview.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/shell/bridge/bridge.h"
#include "app/shell/localisation.h"
#include "app/shell/model/search_window.h"
#include "app/shell/program_utils.h"
#include "app/shell/scale.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/notices.h"
#include "app/views/list/list_state.h"
#include "app/views/neighbours.h"

namespace {

void CopyText(const std::wstring& text) { ZemClipboardSetText(text); }
void Notice(HWND window, const std::wstring& text, int32_t kind) {
  ZemShowNotice(window, text.c_str(), kind, ZemScale(1));
}
void ShellVerb(const std::wstring& verb, const std::wstring& path) {
  ShellExecuteW(nullptr, verb.c_str(), path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
void Capture(HWND window) { SetCapture(window); }
void Release() { ReleaseCapture(); }

const ZemPreviewActions kProgramActions{CopyText, Notice, ZemOpenFile, ZemExploreFile, ShellVerb, Capture, Release};
ZemPreviewActions g_actions = kProgramActions;

int32_t g_pressed = 0;
HWND g_pressedWindow = nullptr;

bool In(const ZemRect& r, int x, int y) {
  return r.right > r.left && r.bottom > r.top && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

bool InPane(const ZemSearchWindow* w, int x, int y) {
  const ZemRectF& r = w->layout.previewRect;
  return !r.Empty() && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

int PaneWidthMax(const ZemSearchWindow* w) {
  return ZemPreviewWidthMax(w->layout.clientWidth - w->layout.sidebarRect.right);
}

void Invalidate(ZemSearchWindow* w) {
  if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

}  // namespace

void ZemSetPreviewActions(const ZemPreviewActions* actions) { g_actions = actions ? *actions : kProgramActions; }

int32_t ZemPreviewPressedPart() { return g_pressed; }
HWND ZemPreviewPressedWindow() { return g_pressedWindow; }

bool ZemPreviewSplitterHit(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->previewVisible) return false;
  const ZemRectF& r = w->layout.previewRect;
  if (r.Empty()) return false;
  return x >= r.left && x < r.left + ZemScale(3) && y >= r.top && y <= r.bottom;
}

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
  const std::pair<const ZemRect*, int32_t> parts[] = {
      {&p->closeButtonRect, kZemPartClose},     {&p->widenButtonRect, kZemPartWiden},
      {&p->lockButtonRect, kZemPartLock},       {&p->copySerialRect, kZemPartCopySerial},
      {&p->bigFoldersRect, kZemPartBigFolders}, {&p->bigFilesRect, kZemPartBigFiles},
      {&p->locateRect, kZemPartLocate},         {&p->openRect, kZemPartOpen},
      {&p->mediaPlayRect, kZemPartMediaPlay},   {&p->mediaMuteRect, kZemPartMediaMute},
      {&p->mediaExpandRect, kZemPartMediaExpand}, {&p->mediaPictureRect, kZemPartMediaPlay},
      {&p->pictureRect, kZemPartPicture},
  };
  for (const auto& [rect, id] : parts) {
    if (In(*rect, x, y)) {
      *part = id;
      return true;
    }
  }
  return false;
}

void ZemPreviewMouseHover(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  int32_t part = 0;
  if (w->previewVisible && !p->previewDragging && !p->panelOpen && p->previewPainted && InPane(w, x, y))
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
  if (ZemPreviewSplitterHit(x, y)) {
    p->previewDragging = true;
    g_actions.capture(w->hwnd);
    Invalidate(w);
    return true;
  }
  if (!InPane(w, x, y)) return false;
  int32_t part = 0;
  ZemPreviewHitTest(x, y, &part);
  g_pressed = part;
  g_pressedWindow = part ? w->hwnd : nullptr;
  return true;
}

bool ZemPreviewMouseDrag(int x, int) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p || !p->previewDragging) return false;
  const float s = ZemScaleF(1);
  int width = w->previewWidth;
  if (s > 0) {
    const double wanted = (w->layout.clientWidth - x - 6) / s;
    width = static_cast<int>(std::clamp(wanted + 0.5, -1e9, 1e9));
  }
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
  if (p && p->previewDragging) {
    p->previewDragging = false;
    g_actions.releaseCapture();
    ZemSaveConfig();
    Invalidate(w);
    return true;
  }
  const int32_t pressed = g_pressed;
  HWND pressedWindow = g_pressedWindow;
  g_pressed = 0;
  g_pressedWindow = nullptr;
  if (!pressed || !p || !w->previewVisible || !p->previewPainted || pressedWindow != w->hwnd) return false;
  int32_t part = 0;
  if (InPane(w, x, y) && ZemPreviewHitTest(x, y, &part) && part == pressed) ZemPreviewClick(part);
  return true;
}

void ZemPreviewClick(int32_t part) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  switch (part) {
    case kZemPartClose:
      if (p->panelOpen) {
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
      w->previewWidth = w->previewWidth < most ? most : 400;
      ZemSaveConfig();
      ZemLayoutWindow();
      break;
    }
    case kZemPartLock:
      p->previewLocked = !p->previewLocked;
      break;
    case kZemPartCopySerial: {
      const ZemRowDetails* d = ZemPreviewFactsCur();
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
        const std::wstring root = d->name + L"\\";
        if (part == kZemPartOpen) g_actions.openFile(root);
        else g_actions.shellVerb(L"explore", root);
      } else {
        const char* path = ZemPreviewEngine().db_GetPath(engine, d->fileId);
        const std::wstring wide = ZemUtf8ToWide(path ? path : "");
        if (wide.empty()) return;
        if (part == kZemPartOpen) g_actions.openFile(wide);
        else g_actions.exploreFile(wide);
      }
      break;
    }
    default:
      // The picture's lightbox, the media controls and the group statistics
      // belong to pieces not built yet.
      return;
  }
  Invalidate(w);
}
