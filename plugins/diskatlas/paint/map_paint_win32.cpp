// The space map's layers, drawn off screen and copied in one step.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/paint/paint.h"
#include "plugins/diskatlas/popup/popup.h"

using namespace Gdiplus;

namespace diskatlas {

namespace {

// The one record that PaintSpaceMap updates and LastPaint exposes.
PaintRecord& LastPaintRecord() {
  static PaintRecord record;
  return record;
}

const wchar_t* const kSortLabels[] = {L"按大小", L"按子项数", L"按子文件数", L"按子文件夹数"};

RectF G(const diskatlas::Rect4& r) { return Gdiplus::RectF(r.x, r.y, r.w, r.h); }

// Draws one scene on one Graphics. The members are filled by position, so their order is part of
// the interface. `geo` refers to the scene's own geometry, and Overlay writes the back button's
// rectangle through it. `dirty` starts as the whole window.
struct Painter {
  Graphics* g;
  PaintScene* sc;
  ViewGeometry& geo;
  float s;
  const ThemeColours& th;
  int w, h;
  // What is drawn again; tiles and marks wholly outside it are skipped.
  RECT dirty{0, 0, w, h};

  Colour C(const Rgb& c) const { return Pack(c); }
  // True when r, grown by margin on each side, overlaps the dirty rectangle. The margin has to
  // cover strokes that reach outside r, or a partial repaint would cut them off.
  bool Touches(const Gdiplus::RectF& r, float margin) const {
    return r.X - margin < dirty.right && r.X + r.Width + margin > dirty.left && r.Y - margin < dirty.bottom &&
           r.Y + r.Height + margin > dirty.top;
  }

  std::wstring Lower(std::wstring t) const {
    for (wchar_t& c : t) c = static_cast<wchar_t>(towlower(c));
    return t;
  }

  // `size` is unscaled and multiplied by s here. Width does the same, so a text is measured in the
  // font it is drawn with.
  void Label(const std::wstring& text, float size, bool bold, Gdiplus::RectF r, Colour c, uint8_t a, int ha, int va,
             bool wrap = false, bool ellipsis = true) {
    DrawLabel(g, text, GetUiFont(size * s, bold), r, SolidBrushFor(c, a), ha, va, wrap, ellipsis);
  }
  float Width(const std::wstring& text, float size, bool bold) {
    return MeasureTextWidth(g, text, GetUiFont(size * s, bold), false, 0);
  }

  // The small triangles of the back band, the header and the back button
  // are drawn as paths: the UI font has no glyph for them under every
  // system (a box was drawn instead). A down (0) or left (1) triangle of a
  // text of `size`, centred in box.
  void Triangle(int dir, float size, const Gdiplus::RectF& box, Colour c, uint8_t a) {
    float f = size * s, cx = box.X + box.Width / 2, cy = box.Y + box.Height / 2;
    float half = 0.3f * f, depth = 0.34f * f;
    PointF down[] = {PointF(cx - half, cy - depth / 2), PointF(cx + half, cy - depth / 2), PointF(cx, cy + depth / 2)};
    PointF left[] = {PointF(cx + depth / 2, cy - half), PointF(cx + depth / 2, cy + half), PointF(cx - depth / 2, cy)};
    g->FillPolygon(SolidBrushFor(c, a), dir == 0 ? down : left, 3);
  }
  // Width of a triangle and its gap before the text.
  float TriangleAdvance(float size) const { return 0.95f * size * s; }
  float TriangleLabelWidth(const std::wstring& text, float size, bool bold) {
    return TriangleAdvance(size) + Width(text, size, bold);
  }
  // A triangle, a gap and a text, aligned as a whole in r (0 near, 2 far,
  // else centre); returns the width drawn.
  float TriangleLabel(int dir, const std::wstring& text, float size, bool bold, const Gdiplus::RectF& r, Colour c,
                      uint8_t a, int ha) {
    // Triangle, gap and text are measured together first, so centring or far alignment moves them
    // as one block.
    float total = TriangleLabelWidth(text, size, bold);
    float x = ha == 0 ? r.X : ha == 2 ? r.X + r.Width - total : r.X + (r.Width - total) / 2;
    Triangle(dir, size, Gdiplus::RectF(x, r.Y, 0.6f * size * s, r.Height), c, a);
    float adv = TriangleAdvance(size);
    // Two pixels over its measured width: in exactly that width the label's
    // trimming drops the last character.
    Label(text, size, bold, Gdiplus::RectF(x + adv, r.Y, std::ceil(total - adv) + 2, r.Height), c, a, 0, 1);
    return total;
  }

  void Glyph(int kind, const Gdiplus::RectF& box, const Gdiplus::RectF& button, Colour c) {
    Pen pen(ToArgb(c, 255), 1.5f * s);
    pen.SetStartCap(LineCapRound);
    pen.SetEndCap(LineCapRound);
    pen.SetLineJoin(LineJoinRound);
    // The glyphs are designed on a grid of 12 units, and P maps grid points into the box.
    float u = box.Width / 12;
    auto P = [&](float x, float y) { return PointF(box.X + x * u, box.Y + y * u); };
    switch (kind) {
      case 0: {
        PointF pts[] = {P(3.2f, 1.5f), P(8.8f, 1.5f), P(8.3f, 4.2f), P(10.2f, 6),   P(10.2f, 7.2f),
                        P(1.8f, 7.2f), P(1.8f, 6),    P(3.7f, 4.2f), P(3.2f, 1.5f)};
        GraphicsState saved = g->Save();
        if (sc->topmost) {
          // GDI+ applies the transform added last first: points move so that the button's centre
          // is the origin, turn by 45 degrees and move back. The pin's head thus turns around the
          // button's centre.
          g->TranslateTransform(button.X + button.Width / 2, button.Y + button.Height / 2);
          g->RotateTransform(45);
          g->TranslateTransform(-(button.X + button.Width / 2), -(button.Y + button.Height / 2));
        }
        g->DrawLines(&pen, pts, 9);
        g->Restore(saved);
        g->DrawLine(&pen, P(6, 7.2f), P(6, 10.5f));
        break;
      }
      case 1: g->DrawLine(&pen, P(2.5f, 6), P(9.5f, 6)); break;
      case 2:
        if (!sc->maximized) {
          DrawRounded(g, Gdiplus::RectF(box.X + 2.5f * u, box.Y + 2.5f * u, 7 * u, 7 * u), &pen, u > 0.5f ? u : 0);
        } else {
          DrawRounded(g, Gdiplus::RectF(box.X + 2.5f * u, box.Y + 4 * u, 5.5f * u, 5.5f * u), &pen, u > 0.5f ? u : 0);
          PointF pts[] = {P(4.5f, 4), P(4.5f, 2.5f), P(10, 2.5f), P(10, 8), P(8, 8)};
          g->DrawLines(&pen, pts, 5);
        }
        break;
      default:
        g->DrawLine(&pen, P(3, 3), P(9, 9));
        g->DrawLine(&pen, P(9, 3), P(3, 9));
        break;
    }
  }

  void TitleBar() {
    FillRounded(g, G(geo.title), SolidBrushFor(C(th.panel), 255), 0);
    Gdiplus::RectF logo(12 * s, 10 * s, 20 * s, 20 * s);
    LinearGradientBrush grad(logo, ToArgb(C(th.accent), 255), ToArgb(Hex(0x00D4FF), 255), 45.0f);
    FillRounded(g, logo, &grad, 6 * s);
    // The logo's four squares lie on a 24 unit grid scaled to 11s and inset by 4.5s.
    float u = 11 * s / 24, ox = 12 * s + 4.5f * s, oy = 10 * s + 4.5f * s;
    const float sq[4][4] = {{3, 3, 8, 8}, {13, 3, 8, 5}, {13, 10, 8, 11}, {3, 13, 8, 8}};
    for (const auto& q : sq)
      g->FillRectangle(SolidBrushFor(Hex(0xFFFFFF), 255), ox + q[0] * u, oy + q[1] * u, q[2] * u, q[3] * u);
    Label(L"Tolvar · 空间地图", 11.5f, true, Gdiplus::RectF(40 * s, 0, 300 * s, 40 * s), C(th.text), 255, 0, 1);
    const diskatlas::Rect4* buttons[] = {&geo.pin, &geo.minimize, &geo.maximize, &geo.close};
    for (int i = 0; i < 4; ++i) {
      Gdiplus::RectF r = G(*buttons[i]);
      // The buttons are listed in the order of their control codes, kPin = 1 to kClose = 4, so i +
      // 1 is the code of button i.
      bool hot = sc->hoveredControl == i + 1;
      Colour glyph = C(th.dim);
      if (hot && i == 3) {
        FillRounded(g, r, SolidBrushFor(Hex(0xE0442E), 255), 8 * s);
        glyph = Hex(0xFFFFFF);
      } else if (hot || (i == 0 && sc->topmost)) {
        FillRounded(g, r, SolidBrushFor(C(th.accent), 38), 8 * s);
        glyph = C(th.accent);
      }
      Gdiplus::RectF box(r.X + (r.Width - 12 * s) / 2, r.Y + (r.Height - 12 * s) / 2, 12 * s, 12 * s);
      Glyph(i, box, r, glyph);
    }
    g->FillRectangle(SolidBrushFor(C(th.line), 70), 0.0f, 40 * s - 1, static_cast<float>(w), 1.0f);
  }

  void Outline(const Gdiplus::RectF& r, Colour c, uint8_t a, float radius) {
    DrawRounded(g, r, PenFor(c, a, 1), radius);
  }

  void Toolbar() {
    Gdiplus::RectF tb = G(geo.toolbar);
    FillRounded(g, tb, SolidBrushFor(C(th.panel), 255), 13 * s);
    // Moved in by half a pixel so that the one pixel stroke falls on the panel's outermost pixels
    // instead of half outside it.
    Outline(Gdiplus::RectF(tb.X + 0.5f, tb.Y + 0.5f, tb.Width - 1, tb.Height - 1), C(th.line), 70, 13 * s);
    // Drive chip.
    Gdiplus::RectF chip = G(geo.chip);
    bool hot = sc->hoveredControl == kDriveChip;
    FillRounded(g, chip, SolidBrushFor(BlendColor(C(th.panel), hot ? C(th.accent) : Hex(0xFFFFFF), hot ? 0.14 : 0.05), 255),
                7 * s);
    Outline(chip, hot ? C(th.accent) : C(th.line), hot ? 200 : 70, 7 * s);
    DrawMenuIcon(g, 1, Gdiplus::RectF(chip.X + 10 * s, chip.Y + 7.5f * s, 11 * s, 11 * s), hot ? C(th.accent) : C(th.dim),
                 255, s);
    Label(ChipText(sc->navStack), 10.9f, true, Gdiplus::RectF(chip.X + 26 * s, chip.Y, chip.Width - 36 * s, 26 * s),
          C(th.accent), 255, 0, 1);
    // Path box.
    Gdiplus::RectF box = G(geo.pathBox);
    g->FillRectangle(SolidBrushFor(BlendColor(C(th.panel), Hex(0xFFFFFF), 0.05), 255), box);
    g->DrawRectangle(PenFor(sc->editing ? C(th.accent) : C(th.line), sc->editing ? 255 : 80, 1), box);
    Gdiplus::RectF area(box.X + 8 * s, box.Y, box.Width - 16 * s, box.Height);
    if (!sc->pathText.empty() || sc->editing) {
      float o = sc->scrollX ? *sc->scrollX : 0;
      // The caret's x is the width of the text before it. Subtracting the scroll offset o gives
      // its position in the box.
      float c = MeasurePathPrefix(sc->pathText, sc->caret, s);
      if (sc->anchor >= 0 && sc->anchor != sc->caret) {
        float a = MeasurePathPrefix(sc->pathText, std::min(sc->caret, sc->anchor), s);
        float b = MeasurePathPrefix(sc->pathText, std::max(sc->caret, sc->anchor), s);
        g->FillRectangle(SolidBrushFor(C(th.accent), 70), area.X + a - o, area.Y + 4 * s, b - a, area.Height - 8 * s);
      }
      // Keeps the caret at least 4s inside both ends. With s = 1, a box 200 wide and the caret at
      // 300, an offset of 0 becomes 104 and the caret is drawn at 196. The next test handles a
      // caret that has moved off the left end.
      if (c - o > area.Width - 4 * s) o = c - area.Width + 4 * s;
      if (c - o < 4 * s) o = c - 4 * s;
      // With the caret at the start the step before gives -4s. Clamping to 0 keeps the text flush
      // with the box.
      if (o < 0) o = 0;
      float whole = MeasurePathPrefix(sc->pathText, static_cast<int32_t>(sc->pathText.size()), s);
      // After the text gets shorter an old offset could lie beyond its end and show an empty box.
      if (o > whole) o = whole;
      // Written back so that the next paint starts from the adjusted offset.
      if (sc->scrollX) *sc->scrollX = o;
      GraphicsState clip = ClipTo(g, area);
      DrawLabel(g, sc->pathText, GetUiFont(10.9f * s, false), Gdiplus::RectF(area.X - o, area.Y, 10000, area.Height),
                SolidBrushFor(C(th.text), 255), 0, 1, false, false);
      if (sc->editing && sc->caretOn)
        g->FillRectangle(SolidBrushFor(C(th.accent), 255), area.X + c - o, area.Y + 6 * s, 1.2f * s, area.Height - 12 * s);
      g->Restore(clip);
    } else {
      Label(L"点击/双击显示路径, 输入路径或盘符回车查看", 10.9f, false, area, C(th.dim), 150, 0, 1);
    }
    // Sort button.
    Gdiplus::RectF sb = G(geo.sortButton);
    hot = sc->hoveredControl == kSortButton;
    FillRounded(g, sb, SolidBrushFor(BlendColor(C(th.panel), Hex(0xFFFFFF), 0.05), 255), 7 * s);
    Outline(sb, hot ? C(th.accent) : C(th.line), hot ? 200 : 70, 7 * s);
    Colour sortColour = hot ? C(th.accent) : C(th.dim);
    int32_t mode = State().sortMode;
    // A mode outside the table falls back to the first label instead of reading past its end.
    Label(kSortLabels[mode >= 0 && mode <= 3 ? mode : 0], 10.9f, false,
          Gdiplus::RectF(sb.X + 6 * s, sb.Y, sb.Width - 20 * s, 26 * s), sortColour, 255, 0, 1);
    {
      Pen pen(ToArgb(sortColour, 255), 1.3f * s);
      float r = sb.X + sb.Width - 12 * s, y = sb.Y;
      PointF pts[] = {PointF(r, y + 10 * s), PointF(r + 3.5f * s, y + 14 * s), PointF(r + 7 * s, y + 10 * s)};
      g->DrawLines(&pen, pts, 3);
    }
    // Total block.
    Gdiplus::RectF tbk = G(geo.totalBlock);
    // Far aligned in a box a little wider than measured (see the chip).
    Label(FormatByteSize(sc->totals.bytes), 13.6f, true,
          Gdiplus::RectF(tbk.X - 4 * s, tbk.Y, tbk.Width + 4 * s, tbk.Height / 2 + 3 * s), C(th.accent), 255, 2, 0);
    Label(L"总占用", 9, false, Gdiplus::RectF(tbk.X, tbk.Y + tbk.Height / 2, tbk.Width, tbk.Height / 2), C(th.dim), 170, 2,
          0);
    // Side-bar open button.
    if (State().sideBarCollapsed) {
      Gdiplus::RectF ob = G(geo.sideOpen);
      hot = sc->hoveredControl == kSideOpen;
      FillRounded(g, ob, SolidBrushFor(BlendColor(C(th.panel), Hex(0xFFFFFF), hot ? 0.10 : 0.05), 255), 7 * s);
      Outline(ob, hot ? C(th.accent) : C(th.line), hot ? 200 : 70, 7 * s);
      Pen pen(ToArgb(hot ? C(th.accent) : C(th.dim), 255), 1.5f * s);
      PointF pts[] = {PointF(ob.X + 13 * s, ob.Y + 9 * s), PointF(ob.X + 9 * s, ob.Y + 13 * s),
                      PointF(ob.X + 13 * s, ob.Y + 17 * s)};
      g->DrawLines(&pen, pts, 3);
    }
  }

  // Count and unit of a tile's folder for the sort mode.
  std::wstring CountText(const N& n) {
    int32_t mode = State().sortMode;
    uint64_t count = mode == 2 ? n.files : mode == 3 ? n.folders : n.items;
    // An empty result tells the callers to leave out the count together with its separator or
    // line.
    if (count == 0) return std::wstring();
    return FormatWanCount(static_cast<int64_t>(count)) + (mode == 2 ? L" 文件" : mode == 3 ? L" 个文件夹" : L" 项");
  }

  // Draws in list order, and BuildTiles puts a folder before its children, so the children cover
  // the inside of the folder's tile and leave its header visible.
  void Tiles() {
    for (const MapTile& t : *sc->tiles) {
      const N& n = *t.node;
      Gdiplus::RectF r = G(t.rect);
      if (!Touches(r, 2)) continue;
      Colour c = n.isDir ? FolderColour(t.depth) : FileColour();
      g->FillRectangle(SolidBrushFor(c, 255), r);
      if (t.hasHeader) {
        g->FillRectangle(SolidBrushFor(Hex(0x000000), 115), r.X, r.Y, r.Width, t.headerHeight);
        // The line under the header is the tile's colour at 45 percent for each channel, rounded:
        // 232 gives 104.4 and so 104.
        Colour dark = static_cast<uint32_t>(std::trunc((c & 0xFF) * 0.45 + 0.5)) |
                      (static_cast<uint32_t>(std::trunc(((c >> 8) & 0xFF) * 0.45 + 0.5)) << 8) |
                      (static_cast<uint32_t>(std::trunc(((c >> 16) & 0xFF) * 0.45 + 0.5)) << 16);
        g->FillRectangle(SolidBrushFor(dark, 255), r.X, r.Y + t.headerHeight, r.Width, 1.0f);
        std::wstring right = FormatByteSize(n.size);
        std::wstring count = CountText(n);
        if (!count.empty()) right += L" · " + count;
        float w1 = Width(right, 9, true);
        GraphicsState clip = ClipTo(g, Gdiplus::RectF(r.X + 1, r.Y, r.Width - 2, t.headerHeight));
        Label(right, 9, true, Gdiplus::RectF(r.X + r.Width - 15 * s - w1, r.Y, w1, t.headerHeight), Hex(0xFFFFFF), 217, 2, 1);
        Triangle(0, 9.6f, Gdiplus::RectF(r.X + r.Width - 15 * s, r.Y, 10 * s, t.headerHeight), Hex(0xFFFFFF), 178);
        // The name gets what the size text leaves over: 5s at the left, 15s at the right for the
        // triangle and 6s between the two texts make the 26s subtracted here. In a narrow tile it
        // keeps 8 pixels, and the clip cuts off the excess.
        Label(n.name, 9.9f, true, Gdiplus::RectF(r.X + 5 * s, r.Y, std::max(8.0f, r.Width - 26 * s - w1), t.headerHeight),
              Hex(0xFFFFFF), 255, 0, 1);
        g->Restore(clip);
      } else if (r.Width >= 30 * s && r.Height >= 18 * s) {
        Colour lc = n.isDir ? Hex(0x4A3A12) : Hex(0xFFFFFF);
        const Gdiplus::RectF inside(r.X + 1, r.Y + 1, r.Width - 2, r.Height - 2);
        GraphicsState clip = ClipTo(g, inside);
        // A small tile has room for the name alone, wrapped and centred.
        if (r.Width < 60 * s || r.Height < 34 * s) {
          Label(n.name, 9.6f, true, Gdiplus::RectF(r.X + 2 * s, r.Y, r.Width - 4 * s, r.Height), lc, 255, 1, 1, true, true);
        } else {
          Font* nameFont = GetUiFont(10.9f * s, true);
          float nh = std::min(MeasureTextHeight(g, n.name, nameFont, 0.95f * r.Width), 28.4f * s);
          std::wstring count = n.isDir ? CountText(n) : std::wstring();
          std::wstring size = FormatByteSize(n.size);
          float b = Width(size, 9.3f, true) + 10 * s;
          // The height of the whole stack: a 2s margin, the name, the 15s size badge and, if there
          // is a count, 13s more. With s = 1 and a name 14 high that is 44, or 31 without the
          // count.
          float k = 2 * s + nh + 15 * s + (count.empty() ? 0 : 2 * s + 11 * s);
          // The count is the first to go. A tile 40 high drops it and centres the remaining 31,
          // starting 4.5 below its top.
          if (r.Height < k) {
            count.clear();
            k = 2 * s + nh + 15 * s;
          }
          // If even name and badge do not fit, only the name is centred. With s = 1, a height of
          // 34 and a name of 28.4 give k = 45.4, so the name starts 2.8 below the top and the
          // badge test below fails.
          float top = r.Y + (r.Height - (r.Height < k ? std::min(r.Height, nh) : k)) / 2;
          // The name's own clip replaces the tile's (it may reach the outline).
          g->Restore(clip);
          GraphicsState nameClip = ClipTo(g, Gdiplus::RectF(r.X + 2 * s, top, r.Width - 4 * s, nh + 2));
          DrawLabel(g, n.name, nameFont, Gdiplus::RectF(r.X + 0.025f * r.Width, top - s, 0.95f * r.Width, nh + 4),
                    SolidBrushFor(lc, 255), 1, 0, true, true);
          g->Restore(nameClip);
          // Clips again for the badge and count, and gives the Restore after this branch a saved
          // state to match.
          clip = ClipTo(g, inside);
          if (r.Height >= k) {
            Gdiplus::RectF badge(r.X + (r.Width - b) / 2, top + nh + 2 * s, b, 15 * s);
            g->FillRectangle(SolidBrushFor(Hex(0x000000), 64), badge);
            Label(size, 9.3f, true, badge, lc, 255, 1, 1);
            if (!count.empty())
              Label(count, 8.6f, false, Gdiplus::RectF(r.X, top + nh + 18 * s, r.Width, 11 * s), lc, 204, 1, 0);
          }
        }
        g->Restore(clip);
      }
      g->DrawRectangle(PenFor(Hex(0x000000), 140, 1), r.X, r.Y, r.Width - 1, r.Height - 1);
    }
  }

  // A second pass over the tiles, after Tiles has finished: drawn in the same loop, a folder's
  // mark would be covered by its children. It also lets the tile layer be kept while hover and
  // selection change.
  void Marks() {
    for (size_t i = 0; i < sc->tiles->size(); ++i) {
      const MapTile& t = (*sc->tiles)[i];
      Gdiplus::RectF r = G(t.rect), r1(r.X + 1, r.Y + 1, r.Width - 2, r.Height - 2);
      // The widest mark, the located glow, reaches 2 + 3s outside.
      if (!Touches(r, 4 + 4 * s)) continue;
      std::wstring trimmed = TrimTrailingSeparators(t.node->path);
      // focusKey is compared with the lower-cased path without trailing separators, so it must be
      // stored in that form.
      if (!sc->focusKey.empty() && Lower(trimmed) == sc->focusKey) {
        g->DrawRectangle(PenFor(Hex(0xFF3B30), 255, 2 * s), r1);
        g->DrawRectangle(PenFor(Hex(0xFF3B30), 70, 6 * s), r.X - 2, r.Y - 2, r.Width + 4, r.Height + 4);
      }
      // The set is searched with the node's path exactly as it stands, without the trimming that
      // the focus and marked file tests use.
      if (sc->selectedSet && sc->selectedSet->count(t.node->path)) {
        g->FillRectangle(SolidBrushFor(C(th.accent), 77), r);
        g->DrawRectangle(PenFor(Hex(0xFFFFFF), 255, 2 * s), r1);
        g->DrawRectangle(PenFor(C(th.accent), 255, 3 * s), r.X + 3.5f, r.Y + 3.5f, std::max(1.0f, r.Width - 7),
                         std::max(1.0f, r.Height - 7));
        Gdiplus::RectF box(r.X + 2 * s, r.Y + 2 * s, 14 * s, 14 * s);
        g->FillRectangle(SolidBrushFor(C(th.accent), 255), box);
        g->DrawRectangle(PenFor(Hex(0xFFFFFF), 230, 2 * s), box);
        Pen check(ToArgb(Hex(0xFFFFFF), 255), 2 * s);
        check.SetLineJoin(LineJoinRound);
        float u = box.Width / 14;
        PointF tick[] = {PointF(box.X + 3.5f * u, box.Y + 7.2f * u), PointF(box.X + 6 * u, box.Y + 9.8f * u),
                         PointF(box.X + 10.5f * u, box.Y + 4.5f * u)};
        g->DrawLines(&check, tick, 3);
      }
      if (static_cast<int32_t>(i) == sc->hoveredTile) {
        g->FillRectangle(SolidBrushFor(Hex(0xFFFFFF), 26), r);
        g->DrawRectangle(PenFor(Hex(0x00D4FF), 255, 2 * s), r1);
      }
      // Drawn last, so the orange of the marked file lies over the selection and hover colours.
      // The comparison is case-sensitive.
      if (!sc->markedFilePath.empty() && sc->markedFilePath == trimmed) {
        g->FillRectangle(SolidBrushFor(Hex(0xFF9500), 64), r);
        g->DrawRectangle(PenFor(Hex(0xFF9500), 255, 3 * s), r1);
      }
    }
  }

  void Overlay() {
    // Truncated to whole pixels in the same way as in BuildTiles, so the overlay covers the area
    // that the tiles fill.
    int left = static_cast<int>(geo.map.x), top = static_cast<int>(geo.map.y);
    int mw = static_cast<int>(geo.map.x + geo.map.w) - left, mh = static_cast<int>(geo.map.y + geo.map.h) - top;
    if (mw < 2 || mh < 2) return;
    bool empty = !sc->currentList || sc->currentList->empty();
    // HitTestControl reads this rectangle, and ComputeGeometry carries it over. Left in place, it
    // would go on taking clicks on top of the tiles.
    if (!sc->loading && !empty) geo.back = diskatlas::Rect4();
    // Below the first entry of the stack a 24s strip is drawn over the top of the map. BuildTiles
    // leaves the same height free when `band` is set.
    bool below = sc->navStack && sc->navStack->size() >= 2;
    if (below) {
      g->FillRectangle(SolidBrushFor(Hex(0x000000), 140), static_cast<float>(left), static_cast<float>(top),
                       static_cast<float>(mw), 24 * s);
      std::wstring leaf = LeafName(sc->navStack->back());
      // Some paths have no last component; the trimmed path is shown for those.
      if (leaf.empty()) leaf = TrimTrailingSeparators(sc->navStack->back());
      // The returned width places the size text 10s after the folder name.
      float tw = TriangleLabel(0, leaf, 11.2f, true, Gdiplus::RectF(left + 10 * s, static_cast<float>(top), mw - 20 * s, 24 * s),
                               Hex(0xFFFFFF), 255, 0);
      Label(FormatByteSize(sc->totals.bytes), 9.6f, true,
            Gdiplus::RectF(left + 10 * s + tw + 10 * s, static_cast<float>(top), mw - tw - 40 * s, 24 * s), Hex(0xFFFFFF), 217,
            0, 1);
      TriangleLabel(1, L"返回上级", 9.9f, false, Gdiplus::RectF(left + mw - 110 * s, static_cast<float>(top), 100 * s, 24 * s),
                    Hex(0xFFFFFF), 204, 2);
    }
    float cx = left + mw / 2.0f;
    if (sc->loading) {
      g->FillRectangle(SolidBrushFor(C(th.panel), 199), static_cast<float>(left), static_cast<float>(top),
                       static_cast<float>(mw), static_cast<float>(mh));
      float cy = top + mh / 2.0f - 14 * s;
      // Six degrees for each tick, so a turn takes 60 ticks: tick 15 starts the arc at 90 degrees.
      // The arc spans 300 degrees, and its gap makes the turning visible.
      g->DrawArc(PenFor(C(th.accent), 255, 2 * s), cx - 11 * s, cy - 11 * s, 22 * s, 22 * s,
                 static_cast<float>((sc->tick % 60) * 6), 300.0f);
      Label(sc->progressText, 12.8f, false, Gdiplus::RectF(static_cast<float>(left), cy + 20 * s, static_cast<float>(mw), 22 * s),
            C(th.dim), 255, 1, 1);
    } else if (empty) {
      geo.back = diskatlas::Rect4();
      float cy = top + mh / 2.0f;
      FileGlyph(Gdiplus::RectF(cx - 20 * s, cy - 34 * s, 40 * s, 40 * s), C(th.dim), 77);
      // A status text containing "失败" takes the place of the empty-folder message. The test is on
      // the displayed wording, so changing that wording changes what appears here.
      std::wstring message = sc->statusText.find(L"失败") != std::wstring::npos ? sc->statusText : L"此目录为空";
      Label(message, 13.6f, false, Gdiplus::RectF(static_cast<float>(left), cy + 12 * s, static_cast<float>(mw), 22 * s),
            C(th.dim), 128, 1, 1);
      if (below) {
        // The width follows the measured label, with 40s of padding, and the rectangle stored next
        // is what hit testing uses.
        float bw = 40 * s + TriangleLabelWidth(L"返回上级", 12.5f, true);
        geo.back = diskatlas::Rect4{cx - bw / 2, cy + 42 * s, bw, 32 * s};
        Gdiplus::RectF br = G(geo.back);
        Colour fill = sc->hoveredControl == kBackButton ? BlendColor(C(th.accent), Hex(0xFFFFFF), 0.15) : C(th.accent);
        FillRounded(g, br, SolidBrushFor(fill, 255), 8 * s);
        Outline(br, C(th.accent), 255, 8 * s);
        TriangleLabel(1, L"返回上级", 12.5f, true, br, Hex(0xFFFFFF), 255, 1);
      }
    }
    if (sc->bandActive) {
      // The drag may run in any direction, so the corner comes from the minima and the size from
      // the absolute differences. From (300, 200) to (100, 250) the band is at (100, 200), 200
      // wide and 50 high.
      float x0 = static_cast<float>(std::min(sc->bandStartX, sc->bandEndX));
      float y0 = static_cast<float>(std::min(sc->bandStartY, sc->bandEndY));
      Gdiplus::RectF band(x0, y0, static_cast<float>(std::abs(sc->bandEndX - sc->bandStartX)),
                          static_cast<float>(std::abs(sc->bandEndY - sc->bandStartY)));
      g->FillRectangle(SolidBrushFor(C(th.accent), 46), band);
      g->DrawRectangle(PenFor(C(th.accent), 255, 1), band);
    }
  }

  // A sheet with a folded corner and two text lines.
  void FileGlyph(const Gdiplus::RectF& box, Colour c, uint8_t a) {
    float u = box.Width / 24;
    Pen* pen = PenFor(c, a, 1.6f * s);
    PointF outline[] = {PointF(box.X + 6 * u, box.Y + 3 * u), PointF(box.X + 14 * u, box.Y + 3 * u),
                        PointF(box.X + 19 * u, box.Y + 8 * u), PointF(box.X + 19 * u, box.Y + 21 * u),
                        PointF(box.X + 6 * u, box.Y + 21 * u), PointF(box.X + 6 * u, box.Y + 3 * u)};
    g->DrawLines(pen, outline, 6);
    PointF fold[] = {PointF(box.X + 14 * u, box.Y + 3 * u), PointF(box.X + 14 * u, box.Y + 8 * u),
                     PointF(box.X + 19 * u, box.Y + 8 * u)};
    g->DrawLines(pen, fold, 3);
    g->DrawLine(pen, box.X + 9 * u, box.Y + 13 * u, box.X + 16 * u, box.Y + 13 * u);
    g->DrawLine(pen, box.X + 9 * u, box.Y + 17 * u, box.X + 16 * u, box.Y + 17 * u);
  }

  void Splitter() {
    // With the side bar collapsed the splitter has no width, and nothing is drawn.
    if (geo.splitter.w <= 0) return;
    if (sc->hoveredControl == kSplitter || sc->splitterDragging) {
      g->FillRectangle(SolidBrushFor(C(th.accent), 200), geo.splitter.x, geo.splitter.y, 4 * s, geo.splitter.h);
    } else {
      g->FillRectangle(SolidBrushFor(C(th.line), 90), geo.splitter.x, geo.splitter.y, 3 * s, geo.splitter.h);
    }
  }

  void StatusBar() {
    Gdiplus::RectF bar = G(geo.status);
    float cy = bar.Y + 17 * s;
    FillRounded(g, bar, SolidBrushFor(C(th.panel), 255), 11 * s);
    Outline(Gdiplus::RectF(bar.X + 0.5f, bar.Y + 0.5f, bar.Width - 1, bar.Height - 1), C(th.line), 70, 11 * s);
    g->FillRectangle(SolidBrushFor(FolderColour(0), 255), bar.X + 14 * s, cy - 6.5f * s, 13 * s, 13 * s);
    Label(L"目录", 10.9f, false, Gdiplus::RectF(bar.X + 31 * s, cy - 9 * s, 34 * s, 18 * s), C(th.dim), 255, 0, 1);
    g->FillRectangle(SolidBrushFor(FileColour(), 255), bar.X + 79 * s, cy - 6.5f * s, 13 * s, 13 * s);
    Label(L"文件", 10.9f, false, Gdiplus::RectF(bar.X + 96 * s, cy - 9 * s, 34 * s, 18 * s), C(th.dim), 255, 0, 1);
    struct Hint {
      bool key;
      const wchar_t* text;
    } const hints[] = {{true, L"单击"},  {false, L"展开/收起"},     {true, L"双击标题"}, {false, L"放大"},
                       {true, L"Ctrl"},  {false, L"多选"},          {true, L"Shift"},    {false, L"框选·按住拖出"},
                       {true, L"Esc"},   {true, L"/"},              {true, L"侧键←"},    {false, L"返回"},
                       {true, L"选择磁盘"}, {true, L"/"},           {true, L"输入盘符回车"}, {false, L"换盘"}};
    // The hints end 330s before the bar's right edge, which leaves that end to the status text.
    const float right = bar.X + bar.Width - 330 * s;
    GraphicsState clip = ClipTo(g, Gdiplus::RectF(bar.X + 150 * s, bar.Y, right - bar.X - 150 * s, bar.Height));
    float x = bar.X + 150 * s;
    Colour panel = C(th.panel);
    // Mixes in six percent of white: 0.06 * 255 is the 15.3 added. 0 becomes 15, 100 becomes 109
    // and 255 stays 255.
    auto bright = [](uint32_t v) { return static_cast<uint32_t>(std::trunc(v * 0.94 + 15.3 + 0.5)) & 0xFF; };
    Colour chip = bright(panel & 0xFF) | (bright((panel >> 8) & 0xFF) << 8) | (bright((panel >> 16) & 0xFF) << 16);
    // The distance to the next hint. A key has 10s of padding in its box and a gap of 4s; plain
    // text has 10s after it. Measuring and drawing both use it, so the fit test agrees with what
    // is drawn.
    auto advance = [&](const Hint& hint) { return Width(hint.text, 9.9f, false) + (hint.key ? 14 * s : 10 * s); };
    // A hint is its keys and the plain text after them; one that does not fit
    // whole is left out with the rest (a key cut in half reads wrong).
    const size_t count = sizeof hints / sizeof hints[0];
    for (size_t first = 0; first < count;) {
      size_t end = first;
      float need = 0;
      // Collects keys up to and including the next plain text. "Esc", "/", "侧键←" and "返回" form one
      // group, for example, and are shown or dropped together.
      while (end < count) {
        need += advance(hints[end]);
        if (!hints[end++].key) break;
      }
      // A group ends in plain text whose box is only 4s wider than the text, so 6s of its 10s
      // advance is empty and need not fit.
      if (x + need - 6 * s > right) break;
      for (size_t i = first; i < end; ++i) {
        const Hint& hint = hints[i];
        float tw = Width(hint.text, 9.9f, false);
        if (hint.key) {
          Gdiplus::RectF r(x, cy - 9 * s, tw + 10 * s, 18 * s);
          FillRounded(g, r, SolidBrushFor(chip, 255), 4 * s);
          Outline(r, Hex(0xFFFFFF), 26, 4 * s);
          Label(hint.text, 9.9f, false, r, C(th.text), 255, 1, 1);
        } else {
          Label(hint.text, 9.9f, false, Gdiplus::RectF(x, cy - 9 * s, tw + 4 * s, 18 * s), C(th.dim), 255, 0, 1);
        }
        x += advance(hint);
      }
      first = end;
    }
    g->Restore(clip);
    Label(sc->statusText, 10.2f, false, Gdiplus::RectF(bar.X + bar.Width - 334 * s, cy - 9 * s, 320 * s, 18 * s), C(th.dim),
          140, 2, 1);
  }

  void Toast() {
    if (!sc->toastShown) return;
    float tw = Width(sc->toastText, 15.2f, true) + 52 * s, th2 = 46 * s;
    int left = static_cast<int>(geo.map.x), top = static_cast<int>(geo.map.y);
    int mw = static_cast<int>(geo.map.x + geo.map.w) - left, mh = static_cast<int>(geo.map.y + geo.map.h) - top;
    // Centred across the map, with its middle at 42 percent of the map's height.
    float x = left + static_cast<float>(mw / 2) - tw / 2, y = top + 0.42f * mh - th2 / 2;
    // The shadow comes first, offset by 4s and 6s, so the box covers all but its right and lower
    // edges.
    g->FillRectangle(SolidBrushFor(Hex(0x000000), 120), x + 4 * s, y + 6 * s, tw, th2);
    g->FillRectangle(SolidBrushFor(C(th.accent), 255), x, y, tw, th2);
    g->DrawRectangle(PenFor(Hex(0xFFFFFF), 255, 2 * s), x, y, tw, th2);
    Label(sc->toastText, 15.2f, true, Gdiplus::RectF(x, y, tw, th2), Hex(0xFFFFFF), 255, 1, 1);
  }
};

}  // namespace

std::wstring ChipText(const std::vector<std::wstring>* navStack) {
  // Before any folder is on the stack the chip still needs a text, which the toolbar's geometry is
  // measured from.
  if (!navStack || navStack->empty()) return L"C:";
  return TrimTrailingSeparators(navStack->front());
}

float MeasurePathPrefix(const std::wstring& text, int32_t i, float s) {
  if (text.empty() || i <= 0) return 0;
  // A position beyond the end measures the whole text, so a caret left over from a longer text
  // does no harm.
  size_t n = std::min<size_t>(static_cast<size_t>(i), text.size());
  float width = 0;
  {
    // Measured on a surface like the one painted on.
    Bitmap surface(1, 1, PixelFormat32bppPARGB);
    Graphics g(&surface);
    g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
    StringFormat f;
    // Without trailing spaces in the measurement the caret would stand still while a space is
    // typed. Font size and format flags must match those the path box is drawn with, or caret and
    // selection drift away from the letters.
    f.SetFormatFlags(StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoWrap | StringFormatFlagsNoFitBlackBox);
    RectF box;
    g.MeasureString(text.c_str(), static_cast<INT>(n), GetUiFont(10.9f * s, false), RectF(0, 0, 10000, 100), &f, &box);
    width = box.Width;
  }
  return width;
}

ToolbarTexts MeasureToolbarTexts(float s, const std::wstring& chipText, uint64_t totalBytes) {
  // Every paint asks again; the texts rarely change.
  static float lastS = 0;
  static std::wstring lastChip;
  static uint64_t lastBytes = 0;
  static ToolbarTexts last;
  // Remembers one result, keyed by everything the widths are computed from. A new text measured
  // here has to join this test if it can change.
  if (lastS == s && lastChip == chipText && lastBytes == totalBytes) return last;
  ToolbarTexts t;
  Bitmap surface(1, 1, PixelFormat32bppPARGB);
  Graphics g(&surface);
  g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
  // Whole pixels up: drawn in exactly its measured width, the label's
  // ellipsis dropped the colon of "Y:".
  t.chip = std::ceil(MeasureTextWidth(&g, chipText, GetUiFont(10.9f * s, true), false, 0)) + 1;
  // The longest of the sort labels is measured whatever the mode, so the button keeps its width
  // when the mode changes.
  t.sortLabel = MeasureTextWidth(&g, L"按子文件夹数", GetUiFont(10.9f * s, false), false, 0);
  t.totalSize = MeasureTextWidth(&g, FormatByteSize(totalBytes), GetUiFont(13.6f * s, true), false, 0);
  t.totalCaption = MeasureTextWidth(&g, L"总占用", GetUiFont(9 * s, false), false, 0);
  lastS = s;
  lastChip = chipText;
  lastBytes = totalBytes;
  last = t;
  return t;
}

namespace {

// Used for each surface that is painted on. The text hint is the one the measuring functions set,
// so measured and drawn widths agree.
void PrepareSurface(Graphics* g) {
  g->SetSmoothingMode(SmoothingModeAntiAlias);
  g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
  g->SetPixelOffsetMode(PixelOffsetModeHalf);
}

void FillBackground(Graphics* g, int w, int h) {
  // The gradient spans the whole window even if only part is needed later, so that pieces copied
  // from it line up.
  Gdiplus::RectF all(0, 0, static_cast<float>(w), static_cast<float>(h));
  LinearGradientBrush bg(all, ToArgb(Pack(State().theme.bg1), 255), ToArgb(Pack(State().theme.bg2), 255), 160.0f);
  g->FillRectangle(&bg, all);
}

// The bytes of everything a kept layer shows.
class Key {
 public:
  // Appends raw bytes. A pointer therefore contributes its address, not what it points to: a
  // change behind an unchanged address needs a value of its own in the key.
  template <typename T>
  Key& Add(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    bytes_.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  Key& Add(const std::wstring& t) {
    // The length comes first so that texts cannot run together: "ab" then "c" gives other bytes
    // than "a" then "bc".
    Add(t.size());
    bytes_.append(reinterpret_cast<const char*>(t.data()), t.size() * sizeof(wchar_t));
    return *this;
  }
  // The panels' rectangles (not those the painters write) and the colours.
  Key& Frame(const ViewGeometry& g) {
    // Copies the bytes from s up to `back`. A new panel rectangle must be declared before `back`
    // to be part of the keys. One the painters write belongs after it, or painting itself would
    // change the key.
    bytes_.append(reinterpret_cast<const char*>(&g.s), offsetof(ViewGeometry, back) - offsetof(ViewGeometry, s));
    const ThemeColours& th = State().theme;
    // The colours are listed one by one; a new theme colour used by a kept layer has to be added,
    // or changing it leaves the old picture in place.
    for (const Rgb* c : {&th.bg1, &th.bg2, &th.panel, &th.text, &th.dim, &th.accent, &th.line}) Add(*c);
    return *this;
  }
  const std::string& Bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// A layer drawn once over the background and copied back while its key holds.
struct KeptLayer {
  RECT rect{};
  std::string key;
  // True once the pixels for `key` have been drawn. The key is stored before the drawing, so the
  // key alone does not prove that the picture exists.
  bool valid = false;
};

// `background` holds the gradient, `layers` the kept layers and `back` the finished picture, all
// at window size and in window coordinates. The kept layers share one surface, which is why their
// rectangles must not overlap.
struct PaintCache {
  Surface back, background, layers;
  std::string backgroundKey, restKey;
  bool backValid = false;
  KeptLayer title, toolbar, tiles, status;
  KeptLayer* All(int i) { return i == 0 ? &title : i == 1 ? &toolbar : i == 2 ? &tiles : &status; }
};

PaintCache& Cache() {
  static PaintCache cache;
  return cache;
}

// r in whole pixels, m more on each side.
RECT Outset(const diskatlas::Rect4& r, int m) {
  // Rounds outwards, so partly covered pixels are included: x = 12.5 with width 100.25 and m = 2
  // gives 10 to 115.
  return RECT{static_cast<LONG>(std::floor(r.x)) - m, static_cast<LONG>(std::floor(r.y)) - m,
              static_cast<LONG>(std::ceil(r.x + r.w)) + m, static_cast<LONG>(std::ceil(r.y + r.h)) + m};
}

// Rectangles that only touch do not meet, because right and bottom are exclusive.
bool Meets(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

RECT Join(const RECT& a, const RECT& b) {
  // An empty rectangle adds nothing. The union in PaintSpaceMap starts from an empty one at the
  // origin, which would otherwise stretch every result to the window's corner.
  if (a.right <= a.left || a.bottom <= a.top) return b;
  if (b.right <= b.left || b.bottom <= b.top) return a;
  return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

Gdiplus::RectF AsRectF(const RECT& r) {
  return Gdiplus::RectF(static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right - r.left),
                        static_cast<float>(r.bottom - r.top));
}

}  // namespace

// Draws the whole scene directly on g, without the cache. The call order is the stacking order and
// must stay the same as in PaintSpaceMap for both to give the same picture.
void PaintLayers(Graphics* g, int w, int h, PaintScene* scene) {
  Painter p{g, scene, *scene->geometry, scene->geometry->s, State().theme, w, h};
  PrepareSurface(g);
  FillBackground(g, w, h);
  p.TitleBar();
  p.Toolbar();
  if (scene->tiles) {
    p.Tiles();
    p.Marks();
  }
  p.Overlay();
  p.Splitter();
  DrawEvaluationPanel(g, scene, w, h);
  p.StatusBar();
  PaintPopupList(g, *scene, w, h);
  DrawDetailPanel(g, *scene, w, h);
  p.Toast();
}

// Brings the back picture up to date and copies it to the window. It compares keys to find what
// changed, settles the areas to draw, rebuilds each area from the background upwards and blits it.
// Hover, selection marks and popups are drawn anew in each area, while title, toolbar, tiles and
// status are copied from their kept layers where possible.
void PaintSpaceMap(HDC dc, int w, int h, PaintScene* scene, const RECT* dirty, int count) {
  if (w <= 0 || h <= 0 || !scene->geometry) return;
  PaintCache& c = Cache();
  const RECT whole{0, 0, w, h};
  if (c.back.Resize(w, h)) c.backValid = false;
  c.background.Resize(w, h);
  c.layers.Resize(w, h);
  if (!c.back.Bitmap() || !c.background.Bitmap() || !c.layers.Bitmap()) return;
  const ViewGeometry& geo = *scene->geometry;
  const ThemeColours& th = State().theme;
  // Width and height are in this key, so a resized background surface is always filled again,
  // although the result of its Resize is not looked at.
  std::string backgroundKey = Key().Add(w).Add(h).Add(th.bg1).Add(th.bg2).Bytes();
  if (backgroundKey != c.backgroundKey) {
    Graphics g(c.background.Bitmap());
    PrepareSurface(&g);
    FillBackground(&g, w, h);
    c.backgroundKey = backgroundKey;
    c.backValid = false;
  }
  // The kept layers contain the background under them, so a new background or size makes them out
  // of date as well.
  if (!c.backValid)
    for (int i = 0; i < 4; ++i) c.All(i)->valid = false;

  // What each kept layer shows and where it lies; they are kept only while
  // they lie apart (each is drawn over the background alone).
  const int32_t hot = scene->hoveredControl;
  std::string keys[4];
  // Hovering counts here only for the title's own buttons. Elsewhere it enters as 0, so moving the
  // mouse over the map does not redraw the title bar.
  keys[0] = Key().Frame(geo).Add(hot >= kPin && hot <= kClose ? hot : 0).Add(scene->topmost).Add(scene->maximized).Bytes();
  // Everything Toolbar reads must appear here, or the kept picture goes stale. The blinking caret
  // counts only while editing.
  keys[1] = Key()
                .Frame(geo)
                .Add(hot == kDriveChip || hot == kSortButton || hot == kSideOpen ? hot : 0)
                .Add(ChipText(scene->navStack))
                .Add(scene->pathText)
                .Add(scene->editing)
                .Add(scene->editing && scene->caretOn)
                .Add(scene->caret)
                .Add(scene->anchor)
                .Add(scene->scrollX ? *scene->scrollX : 0.0f)
                .Add(State().sortMode)
                .Add(State().sideBarCollapsed)
                .Add(scene->totals.bytes)
                .Bytes();
  // Tiles can be rebuilt in the same buffer with the same count, so address and size are not
  // enough: tilesGeneration has to change with each rebuild. Hover and selection are absent
  // because Marks draws them separately.
  keys[2] = Key()
                .Frame(geo)
                .Add(scene->tilesGeneration)
                .Add(scene->tiles ? scene->tiles->data() : nullptr)
                .Add(scene->tiles ? scene->tiles->size() : 0)
                .Add(State().sortMode)
                .Bytes();
  keys[3] = Key().Frame(geo).Add(scene->statusText).Bytes();
  const RECT rects[4] = {Outset(geo.title, 2), Outset(geo.toolbar, 2), Outset(geo.map, 2), Outset(geo.status, 2)};
  // A generation of 0 turns keeping off for the tiles, and they are drawn directly each time.
  bool kept[4] = {true, true, scene->tiles && scene->tilesGeneration != 0, true};
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if (Meets(rects[i], rects[j])) kept[i] = kept[j] = false;

  // Everything else the picture shows but the hovered tile and the path box
  // (their messages repaint them): when it changed without a repaint of all,
  // all is drawn anyway.
  Key rest;
  // State shown by the parts that are not kept belongs here. Without an entry, a change that
  // arrives with too small a dirty rectangle would leave old pixels outside it.
  rest.Frame(geo)
      .Add(scene->currentList)
      .Add(scene->totals)
      .Add(scene->loading)
      .Add(scene->progressText)
      .Add(scene->markedFilePath)
      .Add(scene->focusKey)
      .Add(hot)
      .Add(scene->splitterDragging)
      .Add(scene->bandActive)
      .Add(scene->toastShown)
      .Add(scene->toastText)
      .Add(scene->topmost)
      .Add(scene->maximized)
      .Add(scene->tick)
      .Add(scene->hoverShown)
      .Add(scene->hoverShown ? scene->hoverNode : nullptr)
      .Add(scene->hoverShown ? scene->hoverX : 0)
      .Add(scene->hoverShown ? scene->hoverY : 0)
      .Add(scene->hoverTotal)
      .Add(scene->sideScroll ? *scene->sideScroll : 0.0f)
      .Add(State().sortMode)
      .Add(State().privacyConsented)
      .Add(State().consentedHosts)
      .Add(State().serviceHosts[0])
      .Add(State().serviceHosts[1])
      .Add(Evaluation().state)
      .Add(Evaluation().notAReply)
      .Add(Evaluation().evaluatedPath);
  // The corners count only while the band is visible, so old coordinates do not force a full
  // repaint.
  if (scene->bandActive) rest.Add(scene->bandStartX).Add(scene->bandStartY).Add(scene->bandEndX).Add(scene->bandEndY);
  if (scene->selectedSet)
    for (const std::wstring& path : *scene->selectedSet) rest.Add(path);
  if (scene->navStack)
    for (const std::wstring& path : *scene->navStack) rest.Add(path);
  if (scene->popup) {
    const PopupList& list = *scene->popup;
    rest.Add(list.open).Add(list.kind).Add(list.hoverRow).Add(list.rect).Add(list.rows.size()).Add(list.itemPath);
  }
  const bool restChanged = rest.Bytes() != c.restKey;
  c.restKey = rest.Bytes();

  // The rectangles to draw: the dirty ones, or all of the window; a kept
  // layer that changed is drawn whole, with everything above it.
  std::vector<RECT> areas;
  // A partial repaint needs a valid back picture, because everything outside the areas is reused
  // from it. With no rectangles given, or after any other change, the whole window is drawn.
  if (c.backValid && count > 0 && !restChanged) {
    for (int i = 0; i < count; ++i) areas.push_back(c.back.Bound(dirty[i]));
  } else {
    areas.push_back(whole);
  }
  RECT grown{};
  bool changed = false;
  for (int i = 0; i < 4; ++i) {
    KeptLayer& layer = *c.All(i);
    if (!kept[i]) {
      layer.valid = false;
      continue;
    }
    // The rectangle is compared too: the same content at another place would be copied from the
    // wrong pixels.
    if (layer.valid && layer.key == keys[i] && EqualRect(&layer.rect, &rects[i])) continue;
    layer.valid = false;
    layer.key = keys[i];
    layer.rect = rects[i];
    grown = Join(grown, c.back.Bound(rects[i]));
    changed = true;
  }
  // One rectangle replaces the list. It covers the changed layers as well as the requested areas,
  // so no pixel is drawn twice.
  if (changed) {
    for (const RECT& a : areas) grown = Join(grown, a);
    areas.assign(1, grown);
  }

  // Has no Graphics yet; the loop below sets g and dirty for each area before anything is drawn
  // with it.
  Painter p{nullptr, scene, *scene->geometry, geo.s, th, w, h};
  // A kept layer: drawn over the background when it changed, then copied.
  auto layer = [&](int i, void (Painter::*draw)()) {
    KeptLayer& l = *c.All(i);
    if (kept[i]) {
      if (!l.valid) {
        // Starts from clean background pixels, because the layer's old picture is still there and
        // translucent or antialiased drawing would mix with it.
        c.layers.CopyFrom(c.background, l.rect);
        Graphics g(c.layers.Bitmap());
        PrepareSurface(&g);
        g.SetClip(AsRectF(c.layers.Bound(l.rect)));
        // A separate painter whose dirty rectangle is the whole window. With p's own, Tiles would
        // skip those outside the current area, and the kept picture would have holes when a later
        // paint copies them.
        Painter q{&g, scene, *scene->geometry, geo.s, th, w, h};
        (q.*draw)();
        l.valid = true;
      }
      // Copies only the part of the layer inside the current area. The rest of the back picture
      // already has later layers on it, and copying there would wipe them out.
      c.back.CopyFrom(c.layers, RECT{std::max(l.rect.left, p.dirty.left), std::max(l.rect.top, p.dirty.top),
                                      std::min(l.rect.right, p.dirty.right), std::min(l.rect.bottom, p.dirty.bottom)});
    } else if (Meets(rects[i], p.dirty)) {
      (p.*draw)();
    }
  };
  PaintRecord& record = LastPaintRecord();
  ++record.paints;
  record.areas = areas;
  for (const RECT& area : areas) {
    if (area.right <= area.left || area.bottom <= area.top) continue;
    // Resets the area to bare background. Everything below is drawn again on top, so translucent
    // fills do not build up from paint to paint.
    c.back.CopyFrom(c.background, area);
    {
      Graphics g(c.back.Bitmap());
      PrepareSurface(&g);
      // Keeps every layer inside the area; pixels beyond it were not reset and must not be painted
      // a second time.
      g.SetClip(AsRectF(area));
      p.g = &g;
      p.dirty = area;
      layer(0, &Painter::TitleBar);
      layer(1, &Painter::Toolbar);
      if (scene->tiles) {
        layer(2, &Painter::Tiles);
        // Drawn on the back picture over the copied tiles, so it never becomes part of the kept
        // layer.
        p.Marks();
      }
      p.Overlay();
      p.Splitter();
      // The panel is skipped if the area does not reach the side bar with its two pixel margin.
      if (Meets(Outset(geo.sideBar, 2), area)) DrawEvaluationPanel(&g, scene, w, h);
      layer(3, &Painter::StatusBar);
      PaintPopupList(&g, *scene, w, h);
      DrawDetailPanel(&g, *scene, w, h);
      p.Toast();
      // The Graphics ends with this block, before the blit, and GDI+ completes its pending drawing
      // then. Clearing the pointer keeps p from referring to it afterwards.
      p.g = nullptr;
    }
    c.back.Blit(dc, area);
  }
  // From here on a later call may repaint just the rectangles it is given.
  c.backValid = true;
}

// The next paint starts from nothing: it allocates the surfaces, fills the background and draws
// every layer.
void ClearPaintCache() {
  PaintCache& c = Cache();
  c.back.Free();
  c.background.Free();
  c.layers.Free();
  // Without this a new surface of the same size and colours would match the old key, and the
  // gradient would not be drawn into it.
  c.backgroundKey.clear();
  c.restKey.clear();
  c.backValid = false;
  for (int i = 0; i < 4; ++i) *c.All(i) = KeptLayer();
}

// Refers to the cache's own surface, so its content changes with the next paint and is gone after
// ClearPaintCache.
const Surface& PaintedSurface() { return Cache().back; }

const PaintRecord& LastPaint() { return LastPaintRecord(); }

}  // namespace diskatlas
