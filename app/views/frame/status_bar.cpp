// The status bar: spinner, status or error text, selected count, the query
// text of the capsule in focus, the toolbox button and the plug-in status
// items with their press, click and drag-to-reorder.
#include <algorithm>
#include <cstdlib>

#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/config/config_model.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"

namespace {


void Repaint(const ZemSearchWindow* w) {
  if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

void StatusItemPaint(const ZemFrameDraw& d, const ZemFrameState* f, const ZemRect& r, int id,
                     const std::wstring& text, bool icon) {
  ZemBrush* c = d.Palette(kZemBrushTextDim);
  if (f->statusHover == id) {
    ZemFrameFillRound(d, r, ZemU(6), d.Palette(kZemBrushPanel2));
    c = d.Palette(kZemBrushText);
  }
  const float y = (r.top + r.bottom) / 2;
  if (icon) {
    const float x0 = r.left + ZemU(12);
    if (c) {
      const ZemEllipse e{{x0, y - ZemU(0.5f)}, ZemU(4), ZemU(4)};
      ZemActiveOps->DrawEllipse(d.target, &e, c, 1.2f, nullptr);
    }
    ZemFrameLine(d, x0 - ZemU(5.5f), y + ZemU(3.5f), x0 + ZemU(5.5f), y + ZemU(3.5f), c, 1.2f);
    ZemFrameLine(d, x0, y - ZemU(5.5f), x0, y - ZemU(4), c, 1.2f);
  }
  ZemFrameText(text, ZemFmtUi, ZemRect{r.left + ZemU(icon ? 24.0f : 10.0f), r.top, r.right, r.bottom}, c);
}

void DragPaint(const ZemFrameDraw& d, const ZemFrameState* f, float top) {
  if (!f->statusDragging || f->statusDragIndex < 0 || f->statusDragIndex >= f->statusItemCount) return;
  const int n = f->statusItemCount;
  const int slot = std::clamp(f->statusDropSlot, 0, n - 1);
  const float x = slot >= 1 ? f->statusItemRects[slot - 1].left
                            : (n > 0 ? f->statusItemRects[0].right + ZemU(4) : f->toolboxRect.left);
  ZemFrameFill(d, ZemRect{x - ZemU(1), top + ZemU(5), x + ZemU(1), top + ZemU(31)}, ZemFrameAlphaBrush(kZemAccent, 0.85f));
  const ZemRect& own = f->statusItemRects[f->statusDragIndex];
  const float w = own.right - own.left;
  const float left = static_cast<float>(f->statusDragPoint.x) - w / 2;
  const ZemRect r{left, top + ZemU(5), left + w, top + ZemU(31)};
  ZemFrameFillRound(d, r, ZemU(6), ZemFrameAlphaBrush(kZemPanel, 0.92f));
  ZemFrameStrokeRound(d, r, ZemU(6), ZemFrameAlphaBrush(kZemAccent, 0.9f), 1.2f);
  ZemStatusItem item;
  if (zem::frame_up::PluginStatusItemAt(f->statusItemIds[f->statusDragIndex], &item))
    ZemFrameText(item.text, ZemFmtUi, ZemRect{r.left + ZemU(10), r.top, r.right, r.bottom}, d.Palette(kZemBrushText));
}

}  // namespace

void ZemStatusItemsLayout(float a, float b, float c, float h) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  f->statusItemCount = 0;
  if (!zem::frame_up::PluginCapabilityEnabled(kZemCapStatusBar)) return;
  float budget = (w->layout.clientWidth - ZemU(32)) * 0.4f;
  struct Usable {
    int index;
    float width;
  };
  std::vector<Usable> usable;
  const int total = zem::frame_up::PluginStatusItemCount();
  for (int i = 0; i < total && static_cast<int>(usable.size()) < kZemMaxStatusItems; ++i) {
    ZemStatusItem item;
    if (!zem::frame_up::PluginStatusItemAt(i, &item) || item.text.empty()) continue;
    usable.push_back({i, ZemMeasureTextWidth(item.text.c_str(), ZemFmtUi) + ZemU(18)});
  }
  float x = b;
  size_t k = 0;
  for (; k < usable.size(); ++k) {
    const float w = usable[k].width;
    if (w > budget) break;
    const float gap = k == 0 ? 0 : ZemU(8);
    if (x - gap - w < a) break;
    x -= gap;
    f->statusItemRects[f->statusItemCount] = ZemRect{x - w, c, x, c + h};
    f->statusItemIds[f->statusItemCount++] = usable[k].index;
    x -= w;
    budget -= w;
  }
  // The rest, past the budget, while they fit.
  x = f->statusItemCount > 0 ? x - ZemU(8) : b;
  for (; k < usable.size(); ++k) {
    const float w = usable[k].width;
    if (x - w < a) break;
    f->statusItemRects[f->statusItemCount] = ZemRect{x - w, c, x, c + h};
    f->statusItemIds[f->statusItemCount++] = usable[k].index;
    x -= w + ZemU(8);
  }
}

int ZemStatusDropSlot(float x) {
  ZemFrameState* f = ZemFrameCur();
  if (!f) return 0;
  int slot = 0;
  for (int k = 0; k < f->statusItemCount; ++k) {
    if (k == f->statusDragIndex) continue;
    const ZemRect& r = f->statusItemRects[k];
    if ((r.left + r.right) / 2 > x) ++slot;
    else break;
  }
  return std::min(slot, std::max(f->statusItemCount - 1, 0));
}

void ZemStatusBarPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  ZemFrameDraw d;
  if (!f) return;
  const ZemRectF& sb = w->layout.statusBarRect;
  if (sb.bottom - sb.top <= 0 || !ZemFramePaintBegin()) return;
  if (!ZemFrameDrawBegin(&d)) {
    ZemFramePaintEnd(ZemRect{0, 0, 0, 0});
    return;
  }
  const float top = sb.top, bottom = sb.bottom, W = w->layout.clientWidth;
  ZemFrameFill(d, ZemRect{0, top, W, top + 1}, d.Palette(kZemBrushBorder));
  ZemFrameFill(d, ZemRect{0, top + 1, W, bottom}, d.Palette(kZemBrushPanel));
  float x = ZemU(20);
  const float cy = (top + bottom) / 2;
  if (ZemEngineBusy()) {
    f->spinnerPhase += 0.22f;
    ZemDrawSpinner({x + ZemU(7), cy}, ZemU(6), f->spinnerPhase);
    x += ZemU(24);
  }
  const float textRight = W - ZemU(320);
  const bool error = !w->errorText.empty();
  const std::wstring& text = error ? w->errorText : w->statusText;
  ZemFrameText(text, ZemFmtStatus, ZemRect{x, top, textRight, bottom},
               d.Palette(error ? kZemBrushHl : kZemBrushTextFaint));
  float end = x + std::max(0.0f, std::min(ZemMeasureTextWidth(text.c_str(), ZemFmtStatus), textRight - x));
  const int selected = ZemSelectedCount();
  if (selected >= 2) {
    const std::wstring count = ZemFormat(ZemTr(L"状态栏.已选中N项"), ZemFormatThousands(selected));
    const float cw = ZemMeasureTextWidth(count.c_str(), ZemFmtStatus);
    ZemFrameText(count, ZemFmtStatus, ZemRect{end + ZemU(16), top, end + ZemU(16) + cw + ZemU(4), bottom},
                 d.Palette(kZemBrushAccent));
    end += ZemU(16) + cw + ZemU(4);
  }
  f->toolboxRect = ZemRect{W - ZemU(16 + 78), top + ZemU(5), W - ZemU(16), top + ZemU(31)};
  ZemStatusItemsLayout(end + ZemU(20), W - ZemU(16 + 84), top + ZemU(5), ZemU(26));
  std::wstring query;
  const int state = ZemFocusCapsuleQueryStatus(&query);
  if (state >= 0 && !query.empty()) {
    if (state == 0) query = ZemFormat(ZemTr(L"状态栏.胶囊查询"), query);
    const float x0 = end + ZemU(12);
    float right = W - ZemU(16 + 84 + 4);
    for (int k = 0; k < f->statusItemCount; ++k) right = std::min(right, f->statusItemRects[k].left - ZemU(8));
    if (right - x0 > ZemU(60)) {
      ZemTextLayout* layout = nullptr;
      ZemActiveOps->CreateTextLayout(query.c_str(), static_cast<uint32_t>(query.size()), ZemFmtStatus, right - x0,
                                     bottom - top, &layout);
      if (layout) {
        ZemActiveOps->SetLayoutWrapping(layout, kZemNoWrap);
        ZemActiveOps->SetLayoutEllipsis(layout);
        ZemBrush* c = state == 2 ? d.res->errorBrush : d.Palette(state == 1 ? kZemBrushTextFaint : kZemBrushTextDim);
        if (c) ZemActiveOps->DrawTextLayout(d.target, {x0, top}, layout, c, 0);
        ZemCachedLayoutFree(layout);
      }
    }
  }
  StatusItemPaint(d, f, f->toolboxRect, 3, ZemTr(L"状态栏.工具箱"), true);
  for (int k = 0; k < f->statusItemCount; ++k) {
    if (f->statusDragging && k == f->statusDragIndex) continue;
    ZemStatusItem item;
    if (zem::frame_up::PluginStatusItemAt(f->statusItemIds[k], &item) && !item.text.empty())
      StatusItemPaint(d, f, f->statusItemRects[k], 100 + k, item.text, false);
  }
  DragPaint(d, f, top);
  ZemFramePaintEnd(ZemRectOf(sb));
}

bool ZemStatusBarMouseDown(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return false;
  const ZemRectF& sb = w->layout.statusBarRect;
  if (y < sb.top || y > sb.bottom) return false;
  for (int k = 0; k < f->statusItemCount; ++k) {
    if (!ZemRectHas(f->statusItemRects[k], static_cast<float>(x), static_cast<float>(y))) continue;
    f->statusDragIndex = k;
    f->statusDropSlot = k;
    f->statusDragging = false;
    f->statusPressPoint = f->statusDragPoint = ZemFramePoint{x, y};
    if (w->hwnd) SetCapture(w->hwnd);
    return true;
  }
  return false;
}

bool ZemStatusBarMouseMove(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f || f->statusDragIndex == -1) return false;
  if (!ZemFrameLeftButtonDown()) {
    f->statusDragIndex = f->statusDropSlot = -1;
    f->statusDragging = false;
    Repaint(w);
    return false;
  }
  f->statusDragPoint = ZemFramePoint{x, y};
  if (!f->statusDragging) {
    if (std::abs(x - f->statusPressPoint.x) + std::abs(y - f->statusPressPoint.y) < 6) return true;
    f->statusDragging = true;
  }
  f->statusDropSlot = ZemStatusDropSlot(static_cast<float>(x));
  Repaint(w);
  return true;
}

bool ZemStatusBarMouseUp(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f || f->statusDragIndex == -1) return false;
  const int pressed = f->statusDragIndex;
  const bool dragging = f->statusDragging;
  if (!dragging) {
    f->statusDragIndex = f->statusDropSlot = -1;
    if (pressed < f->statusItemCount && ZemRectHas(f->statusItemRects[pressed], static_cast<float>(x), static_cast<float>(y))) {
      if (w->hwnd && GetCapture() == w->hwnd) ReleaseCapture();
      zem::frame_up::PluginStatusItemClick(f->statusItemIds[pressed], zem::frame_up::CurrentWindowToken());
    }
  } else {
    const int slot = ZemStatusDropSlot(static_cast<float>(x));
    f->statusDragIndex = f->statusDropSlot = -1;
    f->statusDragging = false;
    if (slot >= 0 && slot != pressed && slot < f->statusItemCount && pressed < f->statusItemCount) {
      zem::frame_up::PluginStatusItemMove(f->statusItemIds[pressed], f->statusItemIds[slot]);
      ZemSaveConfig();
    }
  }
  f->statusDragging = false;
  Repaint(w);
  return true;
}
