// The pictures inside gallery tiles (skins, views, time display, window
// positions, drive capacity bar) and the skin tiles' own brush sets, made
// once per render target, palette generation and skin count.
#include <algorithm>
#include <string>

#include "app/settings/paint/paint.h"
#include "app/settings/shell/state.h"
#include "app/base/program_utils.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"

namespace {

// Owns the brushes in sets through raw pointers, so they need an explicit release through
// ZemSkinBrushSetsFree. The target, the generation and the number of sets together decide whether
// the cache still fits; built counts rebuilds and survives a free.
struct BrushCache {
  std::vector<ZemSkinBrushSet> sets;
  ZemRenderTarget* target = nullptr;
  int64_t generation = -1;
  int64_t built = 0;
};

// Made on first use and never deleted, so no destructor runs at program exit and the brushes are
// not released on their own.
BrushCache& Cache() {
  static auto* c = new BrushCache();
  return *c;
}

float S(float n) { return ZemSetScale(n); }
ZemRenderTarget* T() { return ZemSettings().renderTarget; }

// A null brush skips the shape here and in Outline and Bar, so a brush that could not be created
// costs only its own part of the picture. The render target is not tested; ZemGalleryPaintPreview
// does that before it calls a painter.
void Fill(const ZemRect& r, float radius, ZemBrush* b) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->FillRoundRect(T(), &rr, b);
}
void Outline(const ZemRect& r, float radius, ZemBrush* b, float width) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->DrawRoundRect(T(), &rr, b, width, nullptr);
}
void Bar(const ZemRect& r, ZemBrush* b) {
  if (b) ZemActiveOps->FillRect(T(), &r, b);
}

void PaintSkin(const ZemRect& p, const ZemSkinBrushSet& set) {
  const float L = p.left + S(12), R = p.right - S(12), w = R - L, top = p.top;
  const ZemRect title{L, top + S(12), R, top + S(34)};
  Fill(title, S(7), set.panel);
  Outline(title, S(7), set.border, 1);
  Fill({L + S(9), top + S(20), L + S(15), top + S(26)}, S(1.5f), set.accent);
  const float tops[4] = {44, 65, 86, 107};
  const float f[4] = {0.62f, 0.5f, 0.46f, 0.42f};
  const float g[2] = {0.26f, 0.22f};
  for (int n = 0; n < 4; ++n) {
    const float y = top + S(tops[n]);
    // The first three rows have an icon and an indented bar; the fourth has no icon and starts at
    // the left edge.
    if (n < 3) Fill({L, y + S(2.5f), L + S(8), y + S(10.5f)}, S(2), n == 0 ? set.accent : set.textFaint);
    const float x0 = n < 3 ? L + S(16) : L;
    Bar({x0, y + S(4.5f), x0 + w * f[n], y + S(8.5f)}, n == 0 ? set.accent : set.textDim);
    // g holds values for rows 1 and 2 only, hence n - 1. The short bar ends at 94% of w: in row 1
    // it runs from 0.94 - 0.26 = 68% to 94%.
    if (n == 1 || n == 2) Bar({L + (0.94f - g[n - 1]) * w, y + S(4.5f), L + 0.94f * w, y + S(8.5f)}, set.textFaint);
  }
  Bar({L, top + S(132), R, top + S(132) + 1}, set.border);
  Bar({L, top + S(136.5f), L + 0.18f * w, top + S(140)}, set.textFaint);
}

void PaintViews(const ZemRect& p, int v) {
  const ZemSettingsState& s = ZemSettings();
  const float l = p.left + S(10), rc = p.right - S(10), a = rc - l, b = p.bottom - S(10);
  float y = ZemPaintMockSearchBar(p, l, rc, s.brushPanel2, s.brushBorder, s.brushAccent);
  if (v == 0 || v == 1) {
    const float h = v == 0 ? S(9) : S(13), gap = v == 0 ? S(3) : S(6), k = v == 0 ? S(6) : S(9);
    const float f[5] = {0.55f, 0.42f, 0.5f, 0.36f, 0.46f};
    const int rows = v == 0 ? 5 : 4;
    // Stops before a row would pass the bottom margin, so a low picture shows fewer rows, not a
    // cut one.
    for (int n = 0; n < rows && y + h <= b; ++n) {
      const float m = y + h / 2;
      Fill({l, m - k / 2, l + k, m + k / 2}, 0.18f * k, n == 0 ? s.brushAccent : s.brushTextFaint);
      ZemPaintPill(l + k + S(6), m, a * f[n], v == 0 ? 0.5f * h : 0.38f * h, n == 0 ? s.brushAccent : s.brushTextDim);
      y += h + gap;
    }
    return;
  }
  if (v == 2) {
    ZemPaintPill(l, y + S(3), 0.3f * a, S(3), s.brushTextFaint);
    const float x1 = l + 0.3f * a + S(8);
    ZemPaintPill(x1, y + S(3), 0.16f * a, S(3), s.brushTextFaint);
    ZemPaintPill(x1 + 0.16f * a + S(8), y + S(3), 0.16f * a, S(3), s.brushTextFaint);
    Bar({l, y + S(9), rc, y + S(9) + 1}, s.brushBorder);
    float rowTop = y + S(14);
    for (int n = 0; n < 3 && rowTop + S(15) <= b; ++n) {
      const float m = rowTop + S(7.5f);
      Fill({l, m - S(5.5f), l + S(11), m + S(5.5f)}, 0.18f * S(11), n == 0 ? s.brushAccent : s.brushTextFaint);
      ZemPaintPill(l + S(17), m, 0.34f * a, S(5), n == 0 ? s.brushAccent : s.brushTextDim);
      ZemPaintPill(rc - 0.16f * a, m, 0.15f * a, S(4), s.brushTextFaint);
      ZemPaintPill(rc - 0.31f * a, m, 0.11f * a, S(4), s.brushTextFaint);
      rowTop += S(15) + S(4);
    }
    return;
  }
  // Any value not handled above ends here, so 3 and also -1 give the three-column grid; only 4
  // gives the large one.
  const bool large = v == 4;
  const float u = large ? S(27) : S(17), c = large ? S(5) : S(4);
  const int columns = large ? 2 : 3;
  const float cell = a / columns;
  for (int j = 0; j < 2 * columns; ++j) {
    const int row = j / columns, column = j % columns;
    // Centres the tile in its cell and steps rows by gap, tile and caption: at scale 1 the large
    // grid with a = 140 has cells of 70, tiles inset by 21.5 and rows 7 + 27 + 5 = 39 apart.
    const float x = l + column * cell + (cell - u) / 2, yy = y + row * (S(7) + u + c);
    if (yy + u + c > b) break;
    const ZemRect tile{x, yy, x + u, yy + u};
    Fill(tile, S(4), s.brushPanel2);
    Outline(tile, S(4), j == 0 ? s.brushAccent : s.brushBorder, 1);
    ZemPaintPill(x + 0.19f * u, yy + u + S(4), 0.62f * u, c, s.brushTextDim);
  }
}

void PaintTimes(const ZemRect& p, int v) {
  const ZemSettingsState& s = ZemSettings();
  const float l = p.left + S(10), rc = p.right - S(10), a = rc - l;
  const float y = ZemPaintMockSearchBar(p, l, rc, s.brushPanel2, s.brushBorder, s.brushAccent);
  constexpr int64_t kMinute = 60'000, kDay = 86'400'000;
  // Sample ages, counted back from the current time. The relative style uses the first set, from 2
  // minutes to 150 days; the date styles use the second, from 3 to 400 days.
  const int64_t ages[2][3] = {{2 * kMinute, 3 * kDay, 150 * kDay}, {3 * kDay, 40 * kDay, 400 * kDay}};
  const float nameWidth[3] = {0.3f, 0.24f, 0.27f};
  ZemBrush* badges[3] = {s.brushBadge, s.brushBadge55, s.brushBadge25};
  ZemTextFormat* format = ZemFmtSmall ? ZemFmtSmall : s.fmtSmallCentered;
  const int64_t now = ZemNowUnixMs();
  for (int n = 0; n < 3; ++n) {
    const float m = y + S(7.5f) + S(19) * n;
    Fill({l, m - S(4), l + S(8), m + S(4)}, S(1.5f), n == 0 ? s.brushAccent : s.brushTextFaint);
    ZemPaintPill(l + S(13), m, a * nameWidth[n], S(5), n == 0 ? s.brushAccent : s.brushTextDim);
    const int64_t when = now - ages[v == 0 ? 0 : 1][n];
    const std::wstring text =
        v == 0 ? ZemFormatRelativeTime(when) : v == 1 ? ZemFormatDate(when) : ZemFormatDateTime(when);
    // Without a text format the row keeps its icon and name pill and loses only the time.
    if (!format) continue;
    const float tw = ZemMeasureTextWidth(text.c_str(), format);
    const auto length = static_cast<uint32_t>(text.size());
    if (v == 0) {
      // The badge is the measured text plus 5 on each side and ends at rc: at scale 1 a text 30
      // wide makes a badge 40 wide.
      Fill({rc - tw - S(10), m - S(7), rc, m + S(7)}, S(7), badges[n]);
      const ZemRect box{rc - tw - S(5), m - S(7), rc - S(5), m + S(7)};
      if (s.brushTextDim) ZemActiveOps->DrawText(T(), text.c_str(), length, format, &box, s.brushTextDim, 0, 0);
    } else {
      const ZemRect box{rc - tw, m - S(7.5f), rc, m + S(7.5f)};
      ZemBrush* brush = n == 0 ? s.brushText : s.brushTextDim;
      if (brush) ZemActiveOps->DrawText(T(), text.c_str(), length, format, &box, brush, 0, 0);
    }
  }
}

void Cursor(ZemPoint at) {
  const ZemSettingsState& s = ZemSettings();
  if (!s.brushAccent) return;
  const ZemEllipse ring{at, S(5.5f), S(5.5f)}, dot{at, S(1.6f), S(1.6f)};
  ZemActiveOps->DrawEllipse(T(), &ring, s.brushAccent, 1.5f, nullptr);
  ZemActiveOps->FillEllipse(T(), &dot, s.brushAccent);
}

void PaintPosition(const ZemRect& p, int v) {
  const ZemSettingsState& s = ZemSettings();
  const float pw = p.right - p.left, ph = p.bottom - p.top;
  // Fits a 16:9 screen with at least 6 to spare on each side. At scale 1 a 140 by 90 picture gives
  // 128 by 72; at 140 by 70 the height is held to 58 and the width shrinks to about 103.
  float W = pw - S(12), h = W * 9 / 16;
  if (h > ph - S(12)) {
    h = ph - S(12);
    W = h * 16 / 9;
  }
  const float sx = p.left + (pw - W) / 2, sy = p.top + (ph - h) / 2;
  const ZemRect screen{sx, sy, sx + W, sy + h};
  Fill(screen, S(3), s.brushPanel2);
  Outline(screen, S(3), s.brushBorderStrong, 1);
  const float ww = 0.4f * W, wh = 0.42f * h, inset = S(3);
  // This offset spot stays in use for 0 and for values outside 1 to 11, including the -1 of an
  // unknown option.
  float wx = sx + 0.2f * W, wy = sy + 0.24f * h;
  bool cursor = false;
  ZemPoint cursorAt{0, 0};
  if (v == 1) {
    wx = sx + 0.5f * W, wy = sy + 0.44f * h;
    cursor = true;
    cursorAt = {wx, wy};
  } else if (v >= 2 && v <= 11) {
    // Values 2 to 6 and 7 to 11 run through the same five places: centre, top left, top right,
    // bottom left, bottom right. The upper five also draw the cursor: 9 gives (9 - 2) % 5 = 2, the
    // top right with a cursor.
    const int corner = (v - 2) % 5;
    switch (corner) {
      case 0: wx = sx + (W - ww) / 2, wy = sy + (h - wh) / 2, cursorAt = {sx + W / 2, sy + h / 2}; break;
      case 1: wx = sx + inset, wy = sy + inset, cursorAt = {sx + inset, sy + inset}; break;
      case 2: wx = sx + W - inset - ww, wy = sy + inset, cursorAt = {sx + W - inset, sy + inset}; break;
      case 3: wx = sx + inset, wy = sy + h - inset - wh, cursorAt = {sx + inset, sy + h - inset}; break;
      default: wx = sx + W - inset - ww, wy = sy + h - inset - wh, cursorAt = {sx + W - inset, sy + h - inset}; break;
    }
    cursor = v >= 7;
  }
  const ZemRect window{wx, wy, wx + ww, wy + wh};
  Fill(window, S(2.5f), s.brushBg);
  Outline(window, S(2.5f), s.brushAccent, 1.5f);
  ZemPaintPill(wx + S(3), wy + S(4), 0.42f * ww, S(2), s.brushTextFaint);
  if (cursor) Cursor(cursorAt);
}

void PaintDriveBar(const ZemRect& p, int v) {
  const ZemSettingsState& s = ZemSettings();
  const float l = p.left + S(10), rc = p.right - S(10), a = rc - l;
  const float y = ZemPaintMockSearchBar(p, l, rc, s.brushPanel2, s.brushBorder, s.brushAccent);
  float m = y + S(5);
  for (int n = 0; n < 2; ++n) {
    const ZemRect icon{l, m - S(6), l + S(12), m + S(6)};
    Fill(icon, S(2.5f), s.brushPanel2);
    Outline(icon, S(2.5f), s.brushBorderStrong, 1);
    ZemPaintPill(l + S(18), m, n == 0 ? 0.34f * a : 0.26f * a, S(5), n == 0 ? s.brushAccent : s.brushTextDim);
    // Without a bar the rows sit 14 apart; with one they need 22, since the bar's centre lies 11
    // below the row's.
    if (v <= 0) {
      m += S(14);
      continue;
    }
    // Value 2 spans the full width; other positive values start after the icon and end at 62%.
    // With a = 100 at scale 1 that is 18 to 62, and the first drive fills 32% of those 44.
    const float from = v == 2 ? l : l + S(18), to = v == 2 ? rc : l + 0.62f * a;
    ZemPaintPill(from, m + S(11), to - from, S(5), s.brushDriveTrack);
    ZemPaintPill(from, m + S(11), (to - from) * (n == 0 ? 0.32f : 0.78f), S(5), n == 0 ? s.brushViolet : s.brushRose);
    m += S(22);
  }
}

}  // namespace

// The radius is half the height, which gives round ends. A zero or negative width draws nothing,
// so callers can pass a computed width unchecked.
void ZemPaintPill(float left, float centreY, float width, float height, ZemBrush* brush) {
  if (width <= 0) return;
  Fill({left, centreY - height / 2, left + width, centreY + height / 2}, height / 2, brush);
}

// Returns the y where content below the bar starts: at scale 1 the bar covers 10 to 26 from the
// top, and the result, 34, leaves a gap of 8.
float ZemPaintMockSearchBar(const ZemRect& picture, float left, float right, ZemBrush* fill, ZemBrush* outline,
                            ZemBrush* mark) {
  const float t = picture.top;
  const ZemRect bar{left, t + S(10), right, t + S(26)};
  Fill(bar, S(6), fill);
  Outline(bar, S(6), outline, 1);
  ZemPaintPill(left + S(7), t + S(18), S(5), S(6), mark);
  return t + S(34);
}

// Resets the target and generation too, so the next ZemSkinBrushSetsEnsure rebuilds even for an
// unchanged target. Pointers handed out by ZemSkinBrushSetAt are dead after this.
void ZemSkinBrushSetsFree() {
  BrushCache& c = Cache();
  for (ZemSkinBrushSet& set : c.sets)
    for (ZemBrush* b : {set.bg1, set.panel, set.border, set.borderStrong, set.textDim, set.textFaint, set.accent})
      ZemReleaseBrush(b);
  c.sets.clear();
  c.target = nullptr;
  c.generation = -1;
}

void ZemSkinBrushSetsEnsure(const std::vector<ZemPalette>& palettes) {
  ZemRenderTarget* target = T();
  if (!target) return;
  BrushCache& c = Cache();
  // All three have to match: a new render target, a new palette generation or a different number
  // of skins each forces a rebuild of every set.
  if (c.target == target && c.generation == ZemPaletteGeneration && c.sets.size() == palettes.size()) return;
  ZemSkinBrushSetsFree();
  c.target = target;
  c.generation = ZemPaletteGeneration;
  c.sets.reserve(palettes.size());
  for (const ZemPalette& p : palettes) {
    auto make = [&](int index, bool opaque) {
      ZemColor colour = p[index];
      // bg1 and panel are forced opaque, so what lies behind them does not show through; the other
      // colours keep the palette's alpha.
      if (opaque) colour.a = 1;
      ZemBrush* b = nullptr;
      // A failed creation yields null, which the painters skip. The set is still appended, so set
      // and palette indexes stay in step.
      if (ZemActiveOps->CreateSolidBrush(target, &colour, &b) < 0) return static_cast<ZemBrush*>(nullptr);
      return b;
    };
    ZemSkinBrushSet set;
    set.bg1 = make(kZemBg1, true);
    set.panel = make(kZemPanel, true);
    set.border = make(kZemBorder, false);
    set.borderStrong = make(kZemBorderStrong, false);
    set.textDim = make(kZemTextDim, false);
    set.textFaint = make(kZemTextFaint, false);
    set.accent = make(kZemAccent, false);
    c.sets.push_back(set);
  }
  ++c.built;
}

int64_t ZemSkinBrushSetsBuilt() { return Cache().built; }

// Gives null for an index out of range or when the sets were made for another target than the
// current one. The pointer holds only until the next rebuild or free.
const ZemSkinBrushSet* ZemSkinBrushSetAt(size_t index) {
  const BrushCache& c = Cache();
  return index < c.sets.size() && c.target == T() ? &c.sets[index] : nullptr;
}

// An index outside galleryValues becomes -1, for which the painters of the other kinds have a
// fallback picture. Skins do not use the value: they are painted from set alone, and a null set
// leaves the tile's picture empty.
void ZemGalleryPaintPreview(const ZemSetRow& row, int index, const ZemRect& picture, const ZemSkinBrushSet* set) {
  if (!T()) return;
  const int v = index >= 0 && index < static_cast<int>(row.galleryValues.size()) ? row.galleryValues[index] : -1;
  switch (row.galleryKind) {
    case kZemGallerySkins:
      if (set) PaintSkin(picture, *set);
      return;
    case kZemGalleryViews: PaintViews(picture, v); return;
    case kZemGalleryTimeDisplay: PaintTimes(picture, v); return;
    case kZemGalleryPositions: PaintPosition(picture, v); return;
    case kZemGalleryDriveBar: PaintDriveBar(picture, v); return;
    default: return;
  }
}
