// Notices: layout, animation, painting and pointer handling. The layout is
// made fresh for every paint, hover, click and tick; brushes are cached per
// window and colour. The window calls and the clock are in notices_win32.cpp.
#include "app/ui/controls/notices.h"

#include <algorithm>
#include <cmath>

#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/toast.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"

// Window side (notices_win32.cpp).
double ZemNoticeNow();
void ZemNoticeInvalidate(HWND window, const int32_t* rect);
bool ZemNoticeClientSize(HWND window, float* width, float* height);
bool ZemNoticeWindowHidden(HWND window);
void ZemNoticeStartTimer(HWND window);

namespace {

std::map<HWND, ZemWindowNotices> g_windows;
ZemStrokeStyle* g_roundStroke = nullptr;
constexpr float kLine = 19.4f;

float S(float scale) { return scale > 0 ? scale : 1.0f; }

float TextWidth(const std::wstring& text, float maxW, float maxH, float* height) {
  if (height) *height = 0;
  if (text.empty() || !ZemActiveOps || !ZemFmtNotice) return 0;
  ZemTextLayout* l = nullptr;
  ZemActiveOps->CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), ZemFmtNotice, maxW, maxH, &l);
  if (!l) return 0;
  ZemTextMetrics m{};
  const bool ok = ZemActiveOps->GetLayoutMetrics(l, &m) >= 0;
  ZemCachedLayoutFree(l);
  if (!ok) return 0;
  if (height) *height = m.height;
  return m.width;
}

bool Inside(const ZemRect& r, ZemPoint p) {
  return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}

// (index, part) of the first card holding the point, oldest first.
std::pair<int32_t, int32_t> Hit(const ZemWindowNotices& st, float scale, float w, float h, ZemPoint p) {
  const auto layout = ZemLayoutNotices(st, w, h, scale);
  for (size_t i = 0; i < layout.size(); ++i) {
    if (!Inside(layout[i].card, p)) continue;
    const int32_t part = Inside(layout[i].copy, p) ? 1 : Inside(layout[i].close, p) ? 2 : 0;
    return {static_cast<int32_t>(i), part};
  }
  return {-1, 0};
}

void InvalidateDirty(HWND window, const ZemWindowNotices& st, float w, float h, float scale) {
  int32_t r[4];
  if (ZemNoticeDirtyRect(st, w, h, scale, r)) ZemNoticeInvalidate(window, r);
}

void RemoveAt(ZemWindowNotices* st, size_t i) {
  st->notices.erase(st->notices.begin() + static_cast<ptrdiff_t>(i));
  const int32_t idx = static_cast<int32_t>(i);
  if (st->hoverIndex == idx) st->hoverIndex = -1;
  else if (st->hoverIndex > idx) --st->hoverIndex;
}

ZemColor Accent(int32_t kind) {
  switch (kind) {
    case 1: return {16 / 255.f, 185 / 255.f, 129 / 255.f, 1};
    case 2: return {245 / 255.f, 158 / 255.f, 11 / 255.f, 1};
    case 3: return {239 / 255.f, 68 / 255.f, 68 / 255.f, 1};
    default: return ZemCurrentPalette[kZemAccent];
  }
}

ZemBrush* BrushFor(ZemWindowNotices* st, ZemRenderTarget* target, const ZemColor& c) {
  const uint32_t key = ZemColorKey(c);
  auto it = st->brushes.find(key);
  if (it != st->brushes.end()) return it->second;
  ZemBrush* b = nullptr;
  ZemActiveOps->CreateSolidBrush(target, &c, &b);
  if (b) st->brushes[key] = b;
  return b;
}

void FreeBrushes(ZemWindowNotices* st) {
  for (auto& [k, b] : st->brushes) ZemReleaseBrush(b);
  st->brushes.clear();
}

// Polyline in a grid: grid point g at centre + (g - half) * unit.
void Lines(ZemRenderTarget* t, ZemBrush* b, float width, ZemPoint c, float unit, float half,
           std::initializer_list<ZemPoint> pts) {
  const ZemPoint* prev = nullptr;
  for (const ZemPoint& p : pts) {
    if (prev)
      ZemActiveOps->DrawLine(t, {c.x + (prev->x - half) * unit, c.y + (prev->y - half) * unit},
                             {c.x + (p.x - half) * unit, c.y + (p.y - half) * unit}, b, width, g_roundStroke);
    prev = &p;
  }
}

void KindIcon(ZemRenderTarget* t, int32_t kind, ZemPoint c, ZemBrush* b, float s) {
  const float u = 18.0f / 16.0f * s, w = 1.575f * s;
  const ZemEllipse circle{c, 6.5f * s, 6.5f * s};
  switch (kind) {
    case 1:
      ZemActiveOps->DrawEllipse(t, &circle, b, w, g_roundStroke);
      Lines(t, b, 1.6875f * s, c, u, 8, {{5, 8.3f}, {7.2f, 10.5f}, {11, 6}});
      break;
    case 2:
      Lines(t, b, w, c, u, 8, {{8, 2}, {1.8f, 13}, {14.2f, 13}, {8, 2}});
      Lines(t, b, w, c, u, 8, {{8, 6.2f}, {8, 9.2f}});
      Lines(t, b, w, c, u, 8, {{8, 11.6f}, {8, 11.9f}});
      break;
    case 3:
      ZemActiveOps->DrawEllipse(t, &circle, b, w, g_roundStroke);
      Lines(t, b, w, c, u, 8, {{5.8f, 5.8f}, {10.2f, 10.2f}});
      Lines(t, b, w, c, u, 8, {{10.2f, 5.8f}, {5.8f, 10.2f}});
      break;
    default:
      ZemActiveOps->DrawEllipse(t, &circle, b, w, g_roundStroke);
      Lines(t, b, w, c, u, 8, {{8, 7.4f}, {8, 11}});
      Lines(t, b, w, c, u, 8, {{8, 5.2f}, {8, 5.5f}});
      break;
  }
}

void CopyIcon(ZemRenderTarget* t, ZemPoint c, ZemBrush* b, float s) {
  const float w = 1.1916666f * s;
  const ZemRoundRect front{{c.x - 2.2f * s, c.y - 2.2f * s, c.x + 2.9333f * s, c.y + 2.9333f * s}, s, s};
  ZemActiveOps->DrawRoundRect(t, &front, b, w, g_roundStroke);
  Lines(t, b, w, c, 11.0f / 12.0f * s, 6, {{8.6f, 2}, {3.1f, 2}, {2, 3.1f}, {2, 8.6f}});
}

}  // namespace

ZemWindowNotices* ZemNoticesOf(HWND window) { return &g_windows[window]; }

double ZemCubicBezierEase(double t, double x1, double y1, double x2, double y2) {
  if (t <= 0) return 0;
  if (t >= 1) return 1;
  double lo = 0, hi = 1, m = 0.5;
  for (int i = 0; i < 24; ++i) {
    m = (lo + hi) / 2;
    const double x = 3 * (1 - m) * (1 - m) * m * x1 + 3 * (1 - m) * m * m * x2 + m * m * m;
    if (t > x) lo = m;
    else hi = m;
  }
  return 3 * (1 - m) * (1 - m) * m * y1 + 3 * (1 - m) * m * m * y2 + m * m * m;
}

std::vector<ZemNoticeLayout> ZemLayoutNotices(const ZemWindowNotices& st, float W, float H, float scale) {
  const float s = S(scale);
  std::vector<ZemNoticeLayout> out(st.notices.size());
  float bottom = H - 46 * s;
  for (size_t k = st.notices.size(); k-- > 0;) {
    const ZemNotice& n = st.notices[k];
    const float T = TextWidth(n.text, 10000, 100, nullptr);
    const float w = std::min(std::max(112 * s + T, 220 * s), 360 * s);
    const float A = w - 112 * s;
    int lines = 1;
    if (T > A) {
      float h = 0;
      if (A > 0) TextWidth(n.text, A, 10000, &h);
      if (A <= 0 || h <= 0) h = kLine * s;
      lines = std::max(1, static_cast<int>(h / (kLine * s) + 0.05f));
    }
    const float height = lines * kLine * s + 11 * s + 14 * s;
    const float left = W - 16 * s - w;
    ZemNoticeLayout& l = out[k];
    l.card = {left, bottom - height, left + w, bottom};
    const float r = l.card.right, top = l.card.top;
    l.close = {r - 30 * s, top + 11 * s, r - 10 * s, top + 31 * s};
    l.copy = {r - 60 * s, top + 11 * s, r - 40 * s, top + 31 * s};
    bottom = l.card.top - 10 * s;
  }
  return out;
}

bool ZemNoticeDirtyRect(const ZemWindowNotices& st, float w, float h, float scale, int32_t out[4]) {
  if (st.notices.empty()) return false;
  const float s = S(scale);
  const auto layout = ZemLayoutNotices(st, w, h, scale);
  ZemRect u = layout[0].card;
  for (const auto& l : layout) {
    u.left = std::min(u.left, l.card.left);
    u.top = std::min(u.top, l.card.top);
    u.right = std::max(u.right, l.card.right);
    u.bottom = std::max(u.bottom, l.card.bottom);
  }
  out[0] = static_cast<int32_t>(u.left - 4 * s);
  out[1] = static_cast<int32_t>(u.top - 4 * s);
  out[2] = static_cast<int32_t>(u.right + 30 * s) + 1;
  out[3] = static_cast<int32_t>(u.bottom + 4 * s) + 1;
  return true;
}

std::wstring ZemNoticeClip(const wchar_t* text) {
  std::wstring t = text ? text : L"";
  if (t.size() <= kZemNoticeMaxChars) return t;
  size_t keep = kZemNoticeMaxChars;
  if (t[keep - 1] >= 0xD800 && t[keep - 1] <= 0xDBFF) --keep;  // not half a pair
  t.resize(keep);
  t += L'\u2026';
  return t;
}

void ZemShowNotice(HWND window, const wchar_t* text, int32_t kind, float scale, void*, float duration) {
  if (!window || !text || !*text) return;
  // A card shows a few lines; laying out a megabyte of text at every frame
  // would hold the window for seconds.
  const std::wstring shown = ZemNoticeClip(text);
  if (ZemNoticeWindowHidden(window) && ZemShowToast(shown.c_str(), kind != 0)) return;
  ZemWindowNotices& st = g_windows[window];
  ZemNotice n;
  n.text = shown;
  n.kind = kind;
  n.start = ZemNoticeNow();
  n.duration = duration > 0 ? duration : (kind == 3 ? 6.0f : 4.0f);
  st.notices.push_back(std::move(n));
  while (st.notices.size() > 4) RemoveAt(&st, 0);
  ZemNoticeStartTimer(window);
  float w = 0, h = 0;
  ZemNoticeClientSize(window, &w, &h);
  InvalidateDirty(window, st, w, h, scale);
}

void ZemPaintNotices(HWND window, ZemRenderTarget* target, float W, float H, float scale) {
  ZemWindowNotices& st = g_windows[window];
  if (!ZemActiveOps) return;
  if (st.brushTarget != target || st.brushGeneration != ZemPaletteGeneration) {
    FreeBrushes(&st);
    st.brushTarget = target;
    st.brushGeneration = ZemPaletteGeneration;
  }
  if (!g_roundStroke) ZemActiveOps->CreateRoundStroke(&g_roundStroke);
  if (st.notices.empty() || !target) return;
  const float s = S(scale);
  const double now = ZemNoticeNow();
  const auto layout = ZemLayoutNotices(st, W, H, scale);
  const ZemPalette& p = ZemCurrentPalette;
  for (size_t i = 0; i < st.notices.size(); ++i) {
    const ZemNotice& n = st.notices[i];
    double e, opacity;
    if (!n.closing) {
      e = ZemCubicBezierEase(std::min(1.0, (now - n.start) / 0.24), 0.21, 1.02, 0.55, 1.0);
      opacity = e;
    } else {
      e = ZemCubicBezierEase(std::min(1.0, (now - n.closeStart) / 0.18), 0.25, 0.1, 0.25, 1.0);
      opacity = 1 - e;
    }
    const float k = static_cast<float>(0.96 + 0.04 * e);
    const float dx = static_cast<float>(28 * s * (1 - e));
    const ZemRect base = layout[i].card;
    const float cx = (base.left + base.right) / 2, cy = (base.top + base.bottom) / 2;
    const float hw = (base.right - base.left) / 2 * k, hh = (base.bottom - base.top) / 2 * k;
    const ZemRect card{cx - hw + dx, cy - hh, cx + hw + dx, cy + hh};
    auto button = [&](ZemRect b) {
      return ZemRect{b.left + dx, cy + (b.top - cy) * k, b.right + dx, cy + (b.bottom - cy) * k};
    };
    const ZemRect copy = button(layout[i].copy), close = button(layout[i].close);
    const double tref = n.closing ? n.closeStart : now;
    const float D = static_cast<float>(std::clamp(1 - (tref - n.start) / n.duration, 0.0, 1.0));
    ZemGeometry* ring = nullptr;
    const ZemRoundRect outer{card, 12 * s, 12 * s};
    const ZemRoundRect inner{{card.left + 2 * s, card.top + 2 * s, card.right - 2 * s, card.bottom - 2 * s},
                             10 * s, 10 * s};
    ZemActiveOps->CreateRingGeometry(&outer, &inner, &ring);
    const bool layer = opacity < 1;
    if (layer) ZemActiveOps->PushLayer(target, &card, static_cast<float>(std::max(0.0, opacity)));
    if (ZemBrush* b = BrushFor(&st, target, p[kZemPanel])) ZemActiveOps->FillRoundRect(target, &outer, b);
    if (ZemBrush* b = BrushFor(&st, target, p[kZemBorder])) ZemActiveOps->DrawRoundRect(target, &outer, b, 1, nullptr);
    ZemBrush* accent = BrushFor(&st, target, Accent(n.kind));
    if (ring && accent) {
      const float J = std::max(card.left + 12 * s, card.left + (card.right - card.left) * D);
      const ZemRect clips[3] = {{card.left, card.top, card.left + 2 * s, card.bottom},
                                {card.left, card.top, card.left + 12 * s, card.top + 12 * s},
                                {card.left, card.bottom - 12 * s, J, card.bottom}};
      for (const ZemRect& c : clips) ZemActiveOps->FillGeometryClipped(target, ring, &c, accent);
    }
    if (accent) KindIcon(target, n.kind, {card.left + 23 * s, card.top + 21 * s}, accent, s);
    if (ZemBrush* b = BrushFor(&st, target, p[kZemText]); b && ZemFmtNotice) {
      const ZemRect box{card.left + 42 * s, card.top + 11 * s, card.right - 70 * s, card.bottom};
      ZemActiveOps->DrawText(target, n.text.data(), static_cast<uint32_t>(n.text.size()), ZemFmtNotice, &box, b, 0, 0);
    }
    const bool hovered = st.hoverIndex == static_cast<int32_t>(i);
    for (int part = 1; part <= 2; ++part) {
      const ZemRect& r = part == 1 ? copy : close;
      const bool over = hovered && st.hoverPart == part;
      if (over) {
        const ZemRoundRect rr{r, 5 * s, 5 * s};
        if (ZemBrush* b = BrushFor(&st, target, p[kZemRowHover])) ZemActiveOps->FillRoundRect(target, &rr, b);
      }
      const ZemPoint c{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      ZemBrush* glyph = BrushFor(&st, target, over ? p[kZemText] : p[kZemTextFaint]);
      if (!glyph) continue;
      if (part == 1 && n.copied && now - n.copiedAt < 1.2) {
        if (ZemBrush* g = BrushFor(&st, target, Accent(1)))
          Lines(target, g, 1.65f * s, c, 11.0f / 12.0f * s, 6, {{2.5f, 6.5f}, {4.9f, 8.9f}, {9.5f, 3.5f}});
      } else if (part == 1) {
        CopyIcon(target, c, glyph, s);
      } else {
        Lines(target, glyph, 1.375f * s, c, 11.0f / 12.0f * s, 6, {{3, 3}, {9, 9}});
        Lines(target, glyph, 1.375f * s, c, 11.0f / 12.0f * s, 6, {{9, 3}, {3, 9}});
      }
    }
    if (layer) ZemActiveOps->PopLayer(target);
    ZemReleaseGeometry(ring);
  }
}

bool ZemNoticeHover(HWND window, float scale, float w, float h, ZemPoint point) {
  ZemWindowNotices& st = g_windows[window];
  const auto [index, part] = Hit(st, scale, w, h, point);
  if (index != st.hoverIndex || part != st.hoverPart) {
    InvalidateDirty(window, st, w, h, scale);
    st.hoverIndex = index;
    st.hoverPart = part;
  }
  return index >= 0;
}

bool ZemNoticeHitTest(HWND window, float scale, float w, float h, ZemPoint point) {
  return Hit(g_windows[window], scale, w, h, point).first >= 0;
}

void ZemNoticeClick(HWND window, float scale, float w, float h, ZemPoint point) {
  ZemWindowNotices& st = g_windows[window];
  const auto [index, part] = Hit(st, scale, w, h, point);
  if (index < 0 || part == 0) return;
  ZemNotice& n = st.notices[static_cast<size_t>(index)];
  const double now = ZemNoticeNow();
  if (part == 2 && !n.closing) {
    n.closing = true;
    n.closeStart = now;
  } else if (part == 1 && !n.copied) {
    ZemClipboardSetTextOwned(window, n.text);
    n.copied = true;
    n.copiedAt = now;
  }
  InvalidateDirty(window, st, w, h, scale);
}

void ZemNoticeMouseLeave(HWND window) {
  ZemWindowNotices& st = g_windows[window];
  st.hoverIndex = -1;
  st.hoverPart = 0;
}

bool ZemNoticeTick(HWND window, float scale) {
  ZemWindowNotices& st = g_windows[window];
  float w = 0, h = 0;
  ZemNoticeClientSize(window, &w, &h);
  int32_t dirty[4];
  const bool hadDirty = ZemNoticeDirtyRect(st, w, h, scale, dirty);
  const double now = ZemNoticeNow();
  for (ZemNotice& n : st.notices) {
    if (!n.closing && now - n.start >= n.duration) {
      n.closing = true;
      n.closeStart = now;
    }
  }
  for (size_t i = st.notices.size(); i-- > 0;)
    if (st.notices[i].closing && now - st.notices[i].closeStart >= 0.19) RemoveAt(&st, i);
  if (hadDirty) ZemNoticeInvalidate(window, dirty);
  return !st.notices.empty();
}

void ZemNoticesDropWindow(HWND window) {
  auto it = g_windows.find(window);
  if (it == g_windows.end()) return;
  FreeBrushes(&it->second);
  g_windows.erase(it);
}
