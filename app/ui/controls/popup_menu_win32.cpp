// The popup menu: one owner-drawn, never-activated top-most tool window of
// class ZEM_PopupMenu with a main column and one submenu column, scrolling,
// edit and delete buttons and glyphs. Only one exists at a time (the static
// state below); a low-level mouse hook closes it on a click outside, and the
// message loop hands it every key through ZemPopupMenuPreTranslate.
// UI thread only.
#include "app/ui/controls/popup_menu.h"

#include <algorithm>
#include <cmath>

#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include <dwmapi.h>

namespace {

constexpr unsigned kRepaintTimerId = 20;
enum { kBrushBg, kBrushBorder, kBrushHover, kBrushText, kBrushFaint, kBrushAccent, kBrushText70, kBrushRed,
       kBrushWhite, kBrushErr, kBrushCount };

struct MenuState {
  HWND popup = nullptr;
  HWND owner = nullptr;
  ZemPalette palette;
  std::vector<ZemMenuItem> items;
  std::vector<float> tops;
  float contentHeight = 0, width = 0;
  int32_t highlight = -1, keyAnchor = -1, hover = -1, openSubmenu = -1;
  const std::vector<ZemMenuItem>* subItems = nullptr;
  std::vector<float> subTops;
  float subWidth = 0, subContentHeight = 0;
  int32_t subHighlight = -1, subKeyAnchor = -1, subHover = -1;
  ZemRenderTarget* target = nullptr;
  ZemBrush* brushes[kBrushCount] = {};
  int32_t armedDelete = -1;
  ZemTextFormat* labelFormat = nullptr;
  ZemTextFormat* headerFormat = nullptr;
  ZemTextFormat* keyFormat = nullptr;
  ZemStrokeStyle* stroke = nullptr;
  float visibleHeight = 0;
  float scroll[2] = {0, 0};
  int32_t hoverThumb = 0, dragThumb = 0;
  float grabOffset = 0;
};

MenuState g;
HHOOK g_hook = nullptr;
const RECT* g_workAreaForTests = nullptr;

RECT WorkAreaAt(POINT p) {
  if (g_workAreaForTests) return *g_workAreaForTests;
  MONITORINFO mi{sizeof(mi)};
  GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &mi);
  return mi.rcWork;
}

float Row(const ZemMenuItem& item) { return (item.separator ? 9.0f : 28.0f) * ZemScaleFactor(); }

void LayOut(const std::vector<ZemMenuItem>& items, std::vector<float>* tops, float* height) {
  tops->clear();
  tops->push_back(ZemScale(5));
  for (const ZemMenuItem& it : items) tops->push_back(tops->back() + Row(it));
  *height = ZemScale(5) + tops->back();
}

const std::vector<ZemMenuItem>& Column(int c) { return c == 0 ? g.items : *g.subItems; }
const std::vector<float>& Tops(int c) { return c == 0 ? g.tops : g.subTops; }
float Content(int c) { return c == 0 ? g.contentHeight : g.subContentHeight; }

void SetScroll(int c, float v) { g.scroll[c] = std::clamp(v, 0.0f, std::max(0.0f, Content(c) - g.visibleHeight)); }

void EnsureVisible(int c, int32_t i) {
  if (i < 0) return;
  const auto& t = Tops(c);
  if (t[i] - g.scroll[c] < 0) g.scroll[c] = t[i];
  else if (t[i + 1] - g.scroll[c] > g.visibleHeight) g.scroll[c] = t[i + 1] - g.visibleHeight;
}

int32_t ItemAt(int c, float y) {
  if (c == 1 && !g.subItems) return -1;
  const auto& items = Column(c);
  const auto& t = Tops(c);
  const float cy = y + g.scroll[c];
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].Selectable() && t[i] <= cy && cy < t[i + 1]) return static_cast<int32_t>(i);
  return -1;
}

ZemRect ThumbRect(int c) {
  const float R = c == 0 ? g.width : g.width + g.subWidth;
  const ZemRect track{R - ZemScale(8) - ZemScale(4), ZemScale(4), R - ZemScale(4), g.visibleHeight - ZemScale(4)};
  if (Content(c) <= g.visibleHeight) return {0, 0, 0, 0};
  const float th = track.bottom - track.top;
  const float h = std::max(ZemScale(24), g.visibleHeight / Content(c) * th);
  const float top = track.top + std::max(0.0f, th - h) * g.scroll[c] / (Content(c) - g.visibleHeight);
  return {track.left, top, track.right, top + h};
}

bool InRect(const ZemRect& r, float x, float y) {
  return r.right > r.left && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void Invalidate() {
  if (g.popup) InvalidateRect(g.popup, nullptr, FALSE);
}

void Relayout() {
  if (!g.popup) return;
  float height = g.contentHeight, width = g.width;
  if (g.subItems) {
    height = std::max(g.contentHeight, g.subContentHeight);
    width += g.subWidth;
  }
  RECT wr{};
  GetWindowRect(g.popup, &wr);
  const RECT work = WorkAreaAt({wr.left, wr.top});
  const float workH = static_cast<float>(work.bottom - work.top);
  if (height > workH - 16) height = std::max(ZemScale(80), workH - 16);
  float top = static_cast<float>(wr.top), left = static_cast<float>(wr.left);
  if (top + height > work.bottom - 8) top = work.bottom - height - 8;
  if (left + width > work.right - 8) left = work.right - width - 8;
  top = std::max(top, static_cast<float>(work.top + 8));
  left = std::max(left, static_cast<float>(work.left + 8));
  g.visibleHeight = height;
  SetScroll(0, g.scroll[0]);
  if (g.subItems) SetScroll(1, g.scroll[1]);
  SetWindowPos(g.popup, nullptr, static_cast<int>(left), static_cast<int>(top), static_cast<int>(width),
               static_cast<int>(height), SWP_NOACTIVATE | SWP_NOZORDER);
  Invalidate();
}

int32_t FirstMarked(const std::vector<ZemMenuItem>& items) {
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i].marked) return static_cast<int32_t>(i);
  return -1;
}

void OpenSubmenu(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(g.items.size()) || g.items[index].children.empty() ||
      g.openSubmenu == index)
    return;
  g.openSubmenu = index;
  g.subItems = &g.items[index].children;
  g.subHighlight = -1;
  g.subKeyAnchor = FirstMarked(*g.subItems);
  g.subHover = -1;
  g.scroll[1] = 0;
  LayOut(*g.subItems, &g.subTops, &g.subContentHeight);
  ZemTextFormat* label = g.labelFormat ? g.labelFormat : ZemFmtText;
  ZemTextFormat* key = g.keyFormat ? g.keyFormat : ZemFmtSmall;
  g.subWidth = std::min(std::max(ZemMeasureMenuItems(*g.subItems, label, key, ZemMenuHasIconColumn(*g.subItems),
                                                     ZemScale(5)),
                                 ZemScale(140)),
                        ZemScale(320));
  Relayout();
  EnsureVisible(1, g.subKeyAnchor);
}

void CloseSubmenu() {
  if (g.openSubmenu < 0) return;
  g.openSubmenu = g.subHighlight = g.subKeyAnchor = g.subHover = -1;
  g.subItems = nullptr;
  Relayout();
}

// Destroys the menu window, then posts the choice.
void Choose(uint32_t wParam) {
  HWND owner = g.owner;
  ZemPopupMenuClose();
  PostMessageW(owner, kZemWmMenuCommand, wParam, 0);
}

float IconColumn(const ZemMenuItem& item, bool column) {
  return (item.glyph != 0 || column) ? ZemScale(36) : ZemScale(26);
}
float RightReserve(const ZemMenuItem& item) {
  if (item.editButton) return ZemScale(62);
  if (item.deleteButton) return ZemScale(34);
  if (!item.children.empty()) return ZemScale(22);
  return ZemScale(10);
}
float EditButtonX(float r, bool armed) { return armed ? r - ZemScale(96) : r - ZemScale(44); }

void ColumnClick(float x, float y) {
  const float r = g.width - ZemScale(5);
  const float cy = y + g.scroll[0];
  int32_t i = -1;
  for (size_t k = 0; k < g.items.size(); ++k)
    if (g.items[k].Selectable() && g.tops[k] <= cy && cy < g.tops[k + 1]) i = static_cast<int32_t>(k);
  if (i < 0) return;
  const ZemMenuItem& item = g.items[i];
  if (!item.children.empty()) {
    OpenSubmenu(i);
    return;
  }
  const uint32_t id = static_cast<uint32_t>(item.id);
  if (item.deleteButton) {
    if (g.armedDelete == i && r - ZemScale(84) <= x && x < r - ZemScale(4)) return Choose(id | kZemMenuDeleteBit);
    if (g.armedDelete != i && r - ZemScale(17) - ZemScale(11) <= x && x < r - ZemScale(17) + ZemScale(11)) {
      g.armedDelete = i;
      Invalidate();
      return;
    }
  }
  if (item.editButton) {
    const float ex = EditButtonX(r, g.armedDelete == i);
    if (ex - ZemScale(11) <= x && x < ex + ZemScale(11)) return Choose(id | kZemMenuEditBit);
  }
  Choose(id);
}

bool MainColumn(float x) { return !g.subItems || x < g.width || x >= g.width + g.subWidth; }

void MouseMove(float x, float y) {
  if (g.dragThumb) {
    const int c = g.dragThumb - 1;
    const ZemRect t = ThumbRect(c);
    const float trackTop = ZemScale(4), trackH = g.visibleHeight - 2 * ZemScale(4);
    const float ratio = (y - g.grabOffset - trackTop) / std::max(1.0f, trackH - (t.bottom - t.top));
    SetScroll(c, ratio * std::max(0.0f, Content(c) - g.visibleHeight));
    Invalidate();
    return;
  }
  int32_t thumb = 0;
  if (x < g.width && InRect(ThumbRect(0), x, y)) thumb = 1;
  else if (g.subItems && InRect(ThumbRect(1), x, y)) thumb = 2;
  if (thumb != g.hoverThumb) {
    g.hoverThumb = thumb;
    Invalidate();
  }
  if (thumb) return;
  // A new item under the pointer: it is highlighted, the key anchor dropped.
  auto point = [](int32_t i, int32_t& hover, int32_t& anchor, int32_t& highlight) {
    if (i == hover) return false;
    hover = i;
    anchor = -1;
    if (i != highlight) {
      highlight = i;
      Invalidate();
    }
    return true;
  };
  if (MainColumn(x)) {
    const int32_t i = ItemAt(0, y);
    if (point(i, g.hover, g.keyAnchor, g.highlight)) {
      if (i >= 0) {
        if (!g.items[i].children.empty()) OpenSubmenu(i);
        else if (i != g.openSubmenu) CloseSubmenu();
      }
    }
  } else {
    point(ItemAt(1, y), g.subHover, g.subKeyAnchor, g.subHighlight);
  }
}

void FreeBrushes() {
  for (ZemBrush*& b : g.brushes) {
    ZemReleaseBrush(b);
    b = nullptr;
  }
}

void MakeResources(HWND hwnd) {
  if (!ZemActiveOps) return;
  if (!g.target) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    ZemActiveOps->CreateTarget(hwnd, std::max<LONG>(1, rc.right), std::max<LONG>(1, rc.bottom), &g.target);
    if (!g.target) return;
    const ZemPalette& p = g.palette;
    ZemColor bg = p[kZemMenuBg];
    bg.a = 1;
    ZemColor text70 = p[kZemText];
    text70.a *= 0.7f;
    const ZemColor colors[kBrushCount] = {bg, p[kZemBorderStrong], p[kZemRowHover], p[kZemText], p[kZemTextFaint],
                                          p[kZemAccent], text70, {224 / 255.f, 68 / 255.f, 46 / 255.f, 1},
                                          {1, 1, 1, 1}, p[kZemErr]};
    for (int i = 0; i < kBrushCount; ++i) ZemActiveOps->CreateSolidBrush(g.target, &colors[i], &g.brushes[i]);
    const float f = ZemScaleFactor();
    ZemMakeTextFormat(&g.labelFormat, 12, f, kZemWeightNormal, kZemAlignLeading, kZemParagraphCentre, kZemNoWrap, true);
    ZemMakeTextFormat(&g.headerFormat, 11, f, kZemWeightNormal, kZemAlignLeading, kZemParagraphCentre, kZemNoWrap,
                      false);
    ZemMakeTextFormat(&g.keyFormat, 11, f, kZemWeightNormal, kZemAlignTrailing, kZemParagraphCentre, kZemNoWrap,
                      false);
    ZemActiveOps->CreateRoundStroke(&g.stroke);
  }
}

void Text(const std::wstring& s, ZemTextFormat* f, ZemRect r, ZemBrush* b) {
  if (s.empty() || !f || !b) return;
  ZemActiveOps->DrawText(g.target, s.data(), static_cast<uint32_t>(s.size()), f, &r, b, 0, 0);
}

void Line(ZemPoint a, ZemPoint b, ZemBrush* brush, float w) {
  ZemActiveOps->DrawLine(g.target, a, b, brush, w, g.stroke);
}

void PaintItem(const ZemMenuItem& it, float x0, float x1, float right, float top, float bottom, bool highlighted,
               bool armed, bool iconColumn) {
  ZemBrush** B = g.brushes;
  const float cy = (top + bottom) / 2;
  if (it.separator) {
    const ZemRect r{x0 + ZemScale(6), cy, x1 - ZemScale(6), cy + 1};
    ZemActiveOps->FillRect(g.target, &r, B[kBrushBorder]);
    return;
  }
  if (it.header) {
    float r = x1 - ZemScale(10);
    if (!it.keyText.empty()) {
      const float kw = std::min(ZemScaleF(190), ZemMeasureTextWidth(it.keyText.c_str(), g.keyFormat));
      Text(it.keyText, g.keyFormat, {x0 + ZemScale(12), top, r, bottom}, B[kBrushFaint]);
      r -= ZemScale(12) + kw;
    }
    Text(it.label, g.headerFormat, {x0 + ZemScale(12), top, r, bottom}, B[kBrushFaint]);
    return;
  }
  if (highlighted && !it.disabled) {
    const ZemRoundRect rr{{x0, top + ZemScale(2), x1, bottom - ZemScale(2)}, ZemScale(6), ZemScale(6)};
    ZemActiveOps->FillRoundRect(g.target, &rr, B[kBrushHover]);
  }
  const float textLeft = x0 + IconColumn(it, iconColumn), textRight = x1 - RightReserve(it);
  if (it.marked) {
    const float s = ZemScaleF(3.4f), c = x0 + ZemScale(14);
    Line({c - s, cy}, {c - 0.2f * s, cy + 0.8f * s}, B[kBrushAccent], 1.8f);
    Line({c - 0.2f * s, cy + 0.8f * s}, {c + 0.9f * s, cy - 0.7f * s}, B[kBrushAccent], 1.8f);
  }
  if (it.glyph)
    ZemDrawMenuGlyph(g.target, it.glyph, x0 + ZemScale(18), cy,
                     it.disabled ? B[kBrushFaint] : it.danger ? B[kBrushErr] : B[kBrushText70], g.stroke);
  float labelRight = textRight;
  std::wstring key;
  if (!it.keyText.empty() && it.children.empty()) {
    const float kw = std::min({ZemScaleF(190), ZemMeasureTextWidth(it.keyText.c_str(), g.keyFormat),
                               0.6f * (textRight - textLeft)});
    key = ZemTrimToWidth(it.keyText, g.keyFormat, kw);
    labelRight = textRight - (ZemScale(12) + kw);
  }
  Text(it.label, g.labelFormat, {textLeft, top, labelRight, bottom},
       it.disabled ? B[kBrushFaint] : it.danger ? B[kBrushErr] : it.accentText ? B[kBrushAccent] : B[kBrushText]);
  Text(key, g.keyFormat, {textLeft, top, textRight, bottom}, B[kBrushFaint]);
  if (!it.children.empty()) {
    const float xr = x1 - ZemScale(12);
    ZemBrush* b = highlighted && !it.disabled ? B[kBrushText] : B[kBrushFaint];
    Line({xr - ZemScaleF(2.5f), cy - ZemScale(4)}, {xr + ZemScale(2), cy}, b, ZemScaleF(1.4f));
    Line({xr + ZemScale(2), cy}, {xr - ZemScaleF(2.5f), cy + ZemScale(4)}, b, ZemScaleF(1.4f));
  }
  const float r = right - ZemScale(5);
  if (it.editButton) {
    const float ex = EditButtonX(r, armed);
    auto P = [&](float dx, float dy) { return ZemPoint{ex + ZemScaleF(dx), cy + ZemScaleF(dy)}; };
    const ZemPoint pts[] = {P(2.5f, -4.5f), P(4.5f, -4.5f), P(4.5f, -2.5f), P(-2.25f, 4.25f),
                            P(-5, 5),       P(-4.25f, 2.25f), P(2.5f, -4.5f)};
    for (int k = 0; k + 1 < 7; ++k)
      Line(pts[k], pts[k + 1], highlighted ? B[kBrushAccent] : B[kBrushFaint], ZemScaleF(1));
  }
  if (it.deleteButton) {
    if (armed) {
      const ZemRoundRect rr{{r - ZemScale(84), cy - ZemScale(11), r - ZemScale(4), cy + ZemScale(11)}, ZemScale(6),
                            ZemScale(6)};
      ZemActiveOps->FillRoundRect(g.target, &rr, B[kBrushRed]);
      // Centred on the button: the key format is trailing-aligned, so the
      // text box is centred on the button by its measured width.
      const std::wstring t = ZemTr(L"模式对话框.确定删除");
      const float tw = ZemMeasureTextWidth(t.c_str(), g.keyFormat);
      const float mid = r - ZemScale(44);
      Text(t, g.keyFormat, {mid - tw / 2 - 1, rr.rect.top, mid + tw / 2 + 1, rr.rect.bottom}, B[kBrushWhite]);
    } else {
      const float dx = r - ZemScale(17);
      ZemBrush* b = highlighted ? B[kBrushRed] : B[kBrushFaint];
      Line({dx - ZemScaleF(3), cy - ZemScaleF(3)}, {dx + ZemScaleF(3), cy + ZemScaleF(3)}, b, ZemScaleF(1.25f));
      Line({dx - ZemScaleF(3), cy + ZemScaleF(3)}, {dx + ZemScaleF(3), cy - ZemScaleF(3)}, b, ZemScaleF(1.25f));
    }
  }
}

void Paint(HWND hwnd) {
  MakeResources(hwnd);
  if (!g.target) return;
  const auto* ops = ZemActiveOps;
  ops->BeginDraw(g.target);
  const ZemColor bg = ops->GetBrushColor(g.brushes[kBrushBg]);
  ops->Clear(g.target, &bg);
  const bool mainIcons = ZemMenuHasIconColumn(g.items);
  for (size_t i = 0; i < g.items.size(); ++i)
    PaintItem(g.items[i], ZemScale(5), g.width - ZemScale(5), g.width, g.tops[i] - g.scroll[0],
              g.tops[i + 1] - g.scroll[0], static_cast<int32_t>(i) == g.highlight,
              static_cast<int32_t>(i) == g.armedDelete, mainIcons);
  if (g.subItems) {
    const ZemSize size = ops->GetPixelSize(g.target);
    const ZemRect line{g.width, ZemScale(5), g.width + 1, size.height - ZemScale(5)};
    ops->FillRect(g.target, &line, g.brushes[kBrushBorder]);
    const bool subIcons = ZemMenuHasIconColumn(*g.subItems);
    for (size_t i = 0; i < g.subItems->size(); ++i)
      PaintItem((*g.subItems)[i], g.width + ZemScale(5), g.width + g.subWidth - ZemScale(5), g.width + g.subWidth,
                g.subTops[i] - g.scroll[1], g.subTops[i + 1] - g.scroll[1],
                static_cast<int32_t>(i) == g.subHighlight, false, subIcons);
  }
  for (int c = 0; c < (g.subItems ? 2 : 1); ++c) {
    const ZemRect t = ThumbRect(c);
    if (t.right <= t.left) continue;
    const ZemRoundRect rr{t, ZemScale(4), ZemScale(4)};
    const bool lit = g.hoverThumb == c + 1 || g.dragThumb == c + 1;
    ops->FillRoundRect(g.target, &rr, lit ? g.brushes[kBrushFaint] : g.brushes[kBrushBorder]);
  }
  if (ops->EndDraw(g.target) == kZemRecreateTarget) {
    ZemPopupMenuFreeResources();
    Invalidate();
  }
}

LRESULT MenuProcInner(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// The owner's search window is current while the menu handles a message.
struct OwnerCurrent {
  explicit OwnerCurrent(HWND owner) {
    if (ZemControlsHostHooks().enterOwner) token = ZemControlsHostHooks().enterOwner(owner);
  }
  ~OwnerCurrent() {
    if (ZemControlsHostHooks().leaveOwner) ZemControlsHostHooks().leaveOwner(token);
  }
  void* token = nullptr;
};

LRESULT CALLBACK MenuProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  OwnerCurrent current(g.owner);
  return MenuProcInner(hwnd, msg, wp, lp);
}

LRESULT MenuProcInner(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  const float x = static_cast<float>(static_cast<short>(LOWORD(lp)));
  const float y = static_cast<float>(static_cast<short>(HIWORD(lp)));
  switch (msg) {
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      Paint(hwnd);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      if (g.target && ZemActiveOps)
        ZemActiveOps->Resize(g.target, std::max<int>(1, LOWORD(lp)), std::max<int>(1, HIWORD(lp)));
      return 0;
    case WM_LBUTTONDOWN:
      for (int c = 0; c < 2; ++c) {
        if (c == 0 && x >= g.width) continue;
        if (c == 1 && !g.subItems) continue;
        const ZemRect t = ThumbRect(c);
        if (InRect(t, x, y)) {
          g.dragThumb = c + 1;
          g.grabOffset = y - t.top;
          SetCapture(hwnd);
          Invalidate();
          break;
        }
      }
      return 0;
    case WM_MOUSEMOVE:
      MouseMove(x, y);
      return 0;
    case WM_LBUTTONUP:
      if (g.dragThumb) {
        g.dragThumb = 0;
        g.grabOffset = 0;
        ReleaseCapture();
        Invalidate();
        return 0;
      }
      if (MainColumn(x)) {
        ColumnClick(x, y);
      } else {
        const int32_t j = ItemAt(1, y);
        if (j >= 0) Choose(static_cast<uint32_t>((*g.subItems)[j].id));
      }
      return 0;
    case WM_RBUTTONDOWN:
      if (!g.subItems) {
        const int32_t i = ItemAt(0, y);
        if (i != g.highlight) {
          g.highlight = g.keyAnchor = g.hover = i;
          Invalidate();
        }
      }
      return 0;
    case WM_RBUTTONUP:
      if (!g.subItems) {
        const int32_t i = ItemAt(0, y);
        if (i >= 0 && g.items[i].rightClickAction)
          Choose(static_cast<uint32_t>(g.items[i].id) | kZemMenuRightClickBit);
      }
      return 0;
    case WM_MOUSEWHEEL: {
      POINT p{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
      ScreenToClient(hwnd, &p);
      const int c = (g.subItems && p.x >= g.width) ? 1 : 0;
      const float step = 3 * ZemScale(28);
      SetScroll(c, g.scroll[c] + (static_cast<short>(HIWORD(wp)) < 0 ? step : -step));
      Invalidate();
      return 0;
    }
    case WM_TIMER:
      if (wp == kRepaintTimerId) {
        KillTimer(hwnd, kRepaintTimerId);
        Invalidate();
      }
      return 0;
    case WM_DESTROY: {
      if (g_hook) UnhookWindowsHookEx(g_hook);
      g_hook = nullptr;
      ZemPopupMenuFreeResources();
      g.popup = nullptr;
      if (ZemControlsHostHooks().menuClosed) ZemControlsHostHooks().menuClosed(g.owner);
      if (g.owner && IsWindow(g.owner)) InvalidateRect(g.owner, nullptr, FALSE);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

LRESULT CALLBACK MouseHook(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && g.popup &&
      (wp == WM_LBUTTONDOWN || wp == WM_RBUTTONDOWN || wp == WM_MBUTTONDOWN || wp == WM_MOUSEWHEEL)) {
    const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lp);
    RECT r{};
    GetWindowRect(g.popup, &r);
    if (!PtInRect(&r, info->pt)) DestroyWindow(g.popup);
  }
  return CallNextHookEx(nullptr, code, wp, lp);
}

}  // namespace

bool ZemPopupMenuRegisterClass() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW wc{sizeof(wc)};
  wc.lpfnWndProc = MenuProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = L"ZEM_PopupMenu";
  registered = RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  return registered;
}

void ZemSetPopupMenuWorkAreaForTests(const RECT* area) { g_workAreaForTests = area; }

HWND ZemPopupMenuWindow() { return g.popup; }

ZemPopupMenuView ZemPopupMenuViewForTests() {
  return {g.highlight, g.keyAnchor, g.openSubmenu, g.subHighlight, g.armedDelete, g.scroll[0], g.visibleHeight, g.width,
          g.subWidth, g.target};
}

void ZemPopupMenuClose() {
  if (g.popup) DestroyWindow(g.popup);
}

void ZemPopupMenuFreeResources() {
  FreeBrushes();
  if (g.labelFormat && ZemActiveBackEndHooks.forgetAllTrimmingSigns) ZemActiveBackEndHooks.forgetAllTrimmingSigns();
  ZemReleaseTextFormat(g.labelFormat);
  ZemReleaseTextFormat(g.headerFormat);
  ZemReleaseTextFormat(g.keyFormat);
  g.labelFormat = g.headerFormat = g.keyFormat = nullptr;
  ZemReleaseStroke(g.stroke);
  g.stroke = nullptr;
  ZemReleaseTarget(g.target);
  g.target = nullptr;
}

int ZemShowPopupMenu(HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float width) {
  ZemPopupMenuClose();
  ZemPopupMenuRegisterClass();
  g.owner = owner;
  if (ZemControlsHostHooks().applyOwnerSkin) ZemControlsHostHooks().applyOwnerSkin(owner);
  g.palette = ZemCurrentPalette;
  g.items = items;
  g.armedDelete = g.openSubmenu = g.subHighlight = g.subKeyAnchor = g.subHover = -1;
  g.subItems = nullptr;
  g.subTops.clear();
  g.subWidth = g.subContentHeight = 0;
  g.scroll[0] = g.scroll[1] = 0;
  g.hoverThumb = g.dragThumb = 0;
  g.grabOffset = 0;
  LayOut(g.items, &g.tops, &g.contentHeight);
  g.width = std::max(width, ZemScale(120));
  const POINT pt{static_cast<LONG>(screen.x), static_cast<LONG>(screen.y)};
  const RECT work = WorkAreaAt(pt);
  float x = screen.x, y = screen.y;
  if (x + g.width > work.right - 8) x = work.right - 8 - g.width;
  x = std::max(x, static_cast<float>(work.left + 8));
  g.visibleHeight = std::min(g.contentHeight, std::max(ZemScale(80), static_cast<float>(work.bottom - work.top) - 16));
  if (y + g.visibleHeight > work.bottom - 8) y = work.bottom - 8 - g.visibleHeight;
  y = std::max(y, static_cast<float>(work.top + 8));
  g.popup = CreateWindowExW(WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, L"ZEM_PopupMenu", L"", WS_POPUP,
                            static_cast<int>(x), static_cast<int>(y), static_cast<int>(g.width),
                            static_cast<int>(g.visibleHeight), nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (!g.popup) return 0;
  const DWORD round = 2;  // DWMWCP_ROUND
  DwmSetWindowAttribute(g.popup, 33 /* DWMWA_WINDOW_CORNER_PREFERENCE */, &round, sizeof(round));
  ShowWindow(g.popup, SW_SHOWNA);
  g_hook = SetWindowsHookExW(WH_MOUSE_LL, MouseHook, GetModuleHandleW(nullptr), 0);
  g.highlight = g.hover = -1;
  g.keyAnchor = FirstMarked(g.items);
  if (g.keyAnchor >= 0) {
    const float top = g.tops[g.keyAnchor], bottom = g.tops[g.keyAnchor + 1];
    if (top < g.scroll[0]) g.scroll[0] = top;
    else if (bottom > g.scroll[0] + g.visibleHeight) g.scroll[0] = bottom - g.visibleHeight;
    SetScroll(0, g.scroll[0]);
  }
  Invalidate();
  SetTimer(g.popup, kRepaintTimerId, 100, nullptr);
  return 1;
}

namespace {

int32_t Step(const std::vector<ZemMenuItem>& items, int32_t from, bool down) {
  const int32_t n = static_cast<int32_t>(items.size());
  if (from < 0) {
    for (int32_t i = down ? 0 : n - 1; down ? i < n : i >= 0; i += down ? 1 : -1)
      if (items[i].Selectable()) return i;
    return -1;
  }
  for (int32_t i = from + (down ? 1 : -1); down ? i < n : i >= 0; i += down ? 1 : -1)
    if (items[i].Selectable()) return i;
  return -1;
}

}  // namespace

void ZemPopupMenuKey(unsigned vk, bool keyUp) {
  if (!g.popup) return;
  OwnerCurrent current(g.owner);
  if (keyUp) {
    if (vk == VK_F3) ZemPopupMenuClose();
    return;
  }
  switch (vk) {
    case VK_ESCAPE:
      if (g.subItems) CloseSubmenu();
      else ZemPopupMenuClose();
      break;
    case VK_RIGHT:
      if (g.highlight >= 0 && !g.items[g.highlight].children.empty()) {
        OpenSubmenu(g.highlight);
        g.subHighlight = g.subKeyAnchor = Step(*g.subItems, -1, true);
        Invalidate();
      }
      break;
    case VK_LEFT:
      CloseSubmenu();
      break;
    case VK_DOWN:
    case VK_UP: {
      const int c = g.subItems ? 1 : 0;
      int32_t& anchor = c ? g.subKeyAnchor : g.keyAnchor;
      int32_t& high = c ? g.subHighlight : g.highlight;
      const int32_t from = anchor >= 0 ? anchor : high;
      const int32_t next = Step(Column(c), from, vk == VK_DOWN);
      anchor = high = next;
      EnsureVisible(c, next);
      Invalidate();
      break;
    }
    case VK_RETURN:
    case VK_SPACE:
      if (g.subItems) {
        if (g.subHighlight >= 0) Choose(static_cast<uint32_t>((*g.subItems)[g.subHighlight].id));
      } else if (g.highlight >= 0) {
        if (!g.items[g.highlight].children.empty()) {
          OpenSubmenu(g.highlight);
          Invalidate();
        } else {
          Choose(static_cast<uint32_t>(g.items[g.highlight].id));
        }
      }
      break;
    default:
      break;
  }
}

bool ZemPopupMenuPreTranslate(const tagMSG* m) {
  if (!g.popup || !m || m->message < WM_KEYDOWN || m->message > WM_SYSDEADCHAR) return false;
  if (m->message == WM_SYSKEYDOWN && m->wParam == VK_F4 && (GetKeyState(VK_MENU) < 0 || (m->lParam & (1 << 29)))) {
    ZemPopupMenuClose();
    return false;
  }
  if (m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN) ZemPopupMenuKey(static_cast<unsigned>(m->wParam), false);
  else if (m->message == WM_KEYUP || m->message == WM_SYSKEYUP) ZemPopupMenuKey(static_cast<unsigned>(m->wParam), true);
  return true;
}

bool ZemMenuHasIconColumn(const std::vector<ZemMenuItem>& items) {
  return std::any_of(items.begin(), items.end(),
                     [](const ZemMenuItem& i) { return !i.separator && !i.header && i.glyph != 0; });
}

float ZemMeasureMenuItems(const std::vector<ZemMenuItem>& items, ZemTextFormat* labelFormat, ZemTextFormat* keyFormat,
                          bool forceIconColumn, float padding) {
  if (!labelFormat) return 0;
  float best = 0;
  for (const ZemMenuItem& it : items) {
    if (it.label.empty()) continue;
    float w = IconColumn(it, forceIconColumn) + 2 * padding + ZemMeasureTextWidth(it.label.c_str(), labelFormat) +
              RightReserve(it);
    if (it.children.empty() && !it.keyText.empty() && keyFormat)
      w += ZemScale(12) + std::min(ZemMeasureTextWidth(it.keyText.c_str(), keyFormat), ZemScaleF(190));
    best = std::max(best, w);
  }
  return best;
}

float ZemMenuWidthFor(const std::vector<ZemMenuItem>& items, float minimum, float maximum) {
  const float m = ZemMeasureMenuItems(items, ZemFmtText, ZemFmtSmall, ZemMenuHasIconColumn(items), ZemScale(5));
  if (m <= 0) return minimum;
  return std::max(minimum, std::min(m, maximum));
}

std::wstring ZemTrimToWidth(const std::wstring& text, ZemTextFormat* format, float width) {
  if (ZemMeasureTextWidth(text.c_str(), format) <= width) return text;
  // Longest prefix that fits with the ellipsis (binary search over code units).
  size_t lo = 0, hi = text.size();
  while (lo < hi) {
    const size_t mid = (lo + hi + 1) / 2;
    size_t cut = mid;
    if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
    const std::wstring candidate = text.substr(0, cut) + L"…";
    if (ZemMeasureTextWidth(candidate.c_str(), format) <= width) lo = mid;
    else hi = mid - 1;
  }
  size_t cut = lo;
  if (cut > 0 && text[cut - 1] >= 0xD800 && text[cut - 1] <= 0xDBFF) --cut;
  return text.substr(0, cut) + L"…";
}
