// GDI+ painting of the builder page: title bar, form pane, preview pane,
// footer and the open list, in the look of the search window's theme.
#include <windows.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>

#include "plugins/querysmith/paint/paint.h"

namespace querysmith {

using namespace Gdiplus;

namespace {

// The map owns the fonts, so a pointer handed out by CachedFont dies when the map is cleared. It
// is a function-local static, built on first use.
std::map<std::tuple<int, int, int>, std::unique_ptr<Font>>& Fonts() {
  static std::map<std::tuple<int, int, int>, std::unique_ptr<Font>> fonts;
  return fonts;
}

// Sizes are keyed in quarter pixels: 12.1 gives lround(48.4) = 48, the same entry as 12.0, and the
// font keeps the size that was asked for first. The returned pointer is borrowed; callers must not
// delete it or hold it across ClearFontCache.
Font* CachedFont(int family, float size, bool bold) {
  const auto key = std::make_tuple(family, static_cast<int>(std::lround(size * 4)), bold ? 1 : 0);
  auto& fonts = Fonts();
  auto it = fonts.find(key);
  if (it != fonts.end()) return it->second.get();
  auto font = std::make_unique<Font>(family ? L"Consolas" : L"Microsoft YaHei UI", size,
                                     bold ? FontStyleBold : FontStyleRegular, UnitPixel);
  // A font that could not be made is stored as null, so the failure is remembered and not retried
  // on every draw until the cache is cleared. Callers have to cope with null.
  Font* f = font->GetLastStatus() == Ok ? font.get() : nullptr;
  fonts[key] = f ? std::move(font) : nullptr;
  return f;
}

Font* FontOf(const FontSpec& f) { return f.code ? GetCodeFont(f.size) : GetUiFont(f.size, f.bold); }

enum Align { kNear, kCenter, kFar };

// The string formats the page draws with, made once: alignment 3 x 3, wrap
// and ellipsis.
StringFormat* g_formats[36] = {};

// Returns a shared format that stays owned by g_formats. The index packs the four choices into
// 0..35: centred both ways, no wrap, with ellipsis gives ((1 * 3 + 1) * 2 + 0) * 2 + 1 = 17. A new
// alignment or flag needs both a larger array and a new formula.
StringFormat* Format(Align h, Align v, bool wrap, bool ellipsis) {
  StringFormat** formats = g_formats;
  const int i = ((h * 3 + v) * 2 + (wrap ? 1 : 0)) * 2 + (ellipsis ? 1 : 0);
  if (!formats[i]) {
    // GenericTypographic() is one object shared by the whole process, so it is cloned before being
    // changed. Trailing spaces are measured because carets and selections are placed by the width
    // of a text prefix, which may end in a space.
    auto* fmt = StringFormat::GenericTypographic()->Clone();
    fmt->SetFormatFlags((wrap ? 0 : StringFormatFlagsNoWrap) | StringFormatFlagsMeasureTrailingSpaces);
    fmt->SetAlignment(h == kNear ? StringAlignmentNear : h == kCenter ? StringAlignmentCenter : StringAlignmentFar);
    fmt->SetLineAlignment(v == kNear ? StringAlignmentNear : v == kCenter ? StringAlignmentCenter : StringAlignmentFar);
    fmt->SetTrimming(ellipsis ? StringTrimmingEllipsisWord : StringTrimmingNone);
    formats[i] = fmt;
  }
  return formats[i];
}

// Takes 0xRRGGBB; the BYTE casts cut off the higher bits, so 0xFF8000 becomes 255, 128, 0.
Color C(uint32_t rgb, BYTE alpha = 255) {
  return Color(alpha, static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}

// The state of one paint call: references to the scene plus a single brush and a single pen that
// every drawing method reuses. It is filled by a brace list in PaintSqlBuilderPage, so the order
// of the members up to scale must match that list.
struct Painter {
  Graphics* g;
  PageScene* sc;
  const BuilderTheme& t;
  const BuilderLayout& l;
  const SqlBuilderState& s;
  BuilderUiState& ui;
  float scale;
  SolidBrush brush{Color()};
  Pen pen{Color(), 1};

  float px(float v) const { return v * scale; }
  // Recolours and returns the one shared brush, so a result must be used before the next call to
  // B.
  Brush* B(uint32_t rgb, BYTE a = 255) {
    brush.SetColor(C(rgb, a));
    return &brush;
  }
  // The width is in device pixels, already scaled by the caller. Only colour and width are set:
  // dash style and line caps carry over from the previous user of the pen, which is why methods
  // that change them put them back.
  Pen* P(uint32_t rgb, float width, BYTE a = 255) {
    pen.SetColor(C(rgb, a));
    pen.SetWidth(width);
    return &pen;
  }
  // Draws nothing for an empty text, a box under one pixel or a font that could not be made. Only
  // the origin is rounded down to whole pixels (10.7 becomes 10); width and height stay as given.
  void Text(const std::wstring& text, const FontSpec& font, RectF r, uint32_t colour, Align h = kNear,
            Align v = kCenter, bool wrap = false, bool ellipsis = true, BYTE alpha = 255) {
    if (text.empty() || r.w < 1 || r.h < 1) return;
    Font* f = FontOf(font);
    if (!f) return;
    Gdiplus::RectF box(std::floor(r.x), std::floor(r.y), r.w, r.h);
    g->DrawString(text.c_str(), static_cast<INT>(text.size()), f, box, Format(h, v, wrap, ellipsis),
                  B(colour, alpha));
  }
  void Fill(RectF r, float radius, uint32_t colour, BYTE a = 255) {
    if (r.w < 0.5f || r.h < 0.5f) return;
    if (radius <= 0.5f) {
      g->FillRectangle(B(colour, a), r.x, r.y, r.w, r.h);
      return;
    }
    std::unique_ptr<GraphicsPath> path(RoundedRectPath(r.x, r.y, r.w, r.h, radius));
    g->FillPath(B(colour, a), path.get());
  }
  // The radius comes in scaled but the width does not; it is scaled here. The shape is inset by
  // half a pixel so that a one-pixel line stays inside r: x = 10, w = 100 strokes along 10.5 and
  // 109.5 and covers 10 to 110.
  void Outline(RectF r, float radius, uint32_t colour, float width = 1, BYTE a = 255, bool dashed = false) {
    if (r.w < 0.5f || r.h < 0.5f) return;
    Pen* p = P(colour, width * scale, a);
    p->SetDashStyle(dashed ? DashStyleDash : DashStyleSolid);
    const RectF in{r.x + 0.5f, r.y + 0.5f, r.w - 1, r.h - 1};
    if (radius <= 0.5f) {
      g->DrawRectangle(p, in.x, in.y, in.w, in.h);
    } else {
      std::unique_ptr<GraphicsPath> path(RoundedRectPath(in.x, in.y, in.w, in.h, radius));
      g->DrawPath(p, path.get());
    }
    // The pen is shared, so a dash left on would show in the next line drawn with it.
    p->SetDashStyle(DashStyleSolid);
  }
  void HLine(float x, float y, float w) { g->FillRectangle(B(t.line), x, y, w, px(1)); }
  FontSpec Ui(float size, bool bold = false) const { return FontSpec{size * scale, bold, false}; }
  // Compares kind and index but not sub, so regions that differ only in sub light up together.
  bool Hovered(const BuilderHitRegion& r) const { return ui.hoverKind == r.kind && ui.hoverIndex == r.index; }

  void Dropdown(RectF r, const std::wstring& face) {
    Fill(r, px(7), t.controlFill);
    Outline(r, px(7), t.line);
    Text(face, Ui(12), {r.x + px(8), r.y, r.w - px(24), r.h}, t.text);
    const float cx = r.Right() - px(14), cy = r.y + r.h / 2;
    PointF pts[3] = {{cx - px(3.5f), cy - px(2)}, {cx, cy + px(2)}, {cx + px(3.5f), cy - px(2)}};
    g->DrawLines(P(t.dim, px(1.3f)), pts, 3);
  }
  // The 13 px box is centred in the height of r (3.5 px down in a 20 px row) and the label starts
  // 18 px from the left edge, so r has to be wide enough for both.
  void Check(RectF r, bool on, const std::wstring& label, const FontSpec& font, uint32_t labelColour) {
    const RectF box{r.x, r.y + (r.h - px(13)) / 2, px(13), px(13)};
    Fill(box, px(3), on ? t.accent : t.controlFill);
    Outline(box, px(3), on ? t.accent : t.line);
    if (on) {
      Pen* p = P(0xFFFFFF, px(1.8f));
      p->SetStartCap(LineCapRound);
      p->SetEndCap(LineCapRound);
      p->SetLineJoin(LineJoinRound);
      PointF pts[3] = {{box.x + px(3), box.y + px(7)}, {box.x + px(5.5f), box.y + px(9.5f)},
                       {box.x + px(10), box.y + px(3.5f)}};
      g->DrawLines(p, pts, 3);
      p->SetStartCap(LineCapFlat);
      p->SetEndCap(LineCapFlat);
    }
    Text(label, font, {r.x + px(18), r.y, r.w - px(18), r.h}, labelColour);
  }
  // Draws a text field in one of three looks: default value or placeholder when empty and
  // unfocused, plain text, or text with caret and selection. Focus wins over the problem mark for
  // the outline, but the text of a marked row stays in the danger colour even while it is being
  // edited.
  void Field(const BuilderHitRegion& reg, RectF r) {
    const bool focused = ui.focusedFieldKind == reg.kind && ui.focusedRow == reg.index;
    const bool marked = IsRowField(reg.kind) && !RowProblem(reg.index).empty();
    const uint32_t ink = marked ? t.danger : t.text;
    Fill(r, px(7), t.controlFill);
    Outline(r, px(7), focused ? t.accent : marked ? t.danger : t.line);
    const std::wstring* text = FieldTextOf(reg);
    const RectF area{r.x + px(8), r.y, r.w - px(16), r.h};
    const FontSpec font = Ui(12);
    // A region whose row no longer exists has no text; just the empty box is drawn.
    if (!text) return;
    if (!focused && text->empty()) {
      const int32_t field = RowField(reg.index);
      // A default value is drawn in normal ink, like typed text, whereas a placeholder is muted.
      // Only the value box can have a default.
      const wchar_t* fallback = reg.kind == kValueBox ? DefaultValueText(field) : L"";
      if (*fallback) {
        Text(fallback, font, area, ink);
      } else {
        std::wstring ph;
        if (reg.kind == kValueBox) ph = PlaceholderText(field);
        if (reg.kind == kValue2Field || reg.kind == kValue3Field)
          ph = field == kFieldModTime ? L"YYYY-MM-DD" : SgText("And", L"和");
        if (reg.kind == kHavingField) ph = SgText("HavingPh", L"如 COUNT(*) > 10 (可选)");
        if (reg.kind == kLimitField) ph = SgText("LimitPh", L"最多行数 (可选)");
        Text(ph, font, area, t.mutedText);
      }
      return;
    }
    float scroll = 0;
    if (focused) {
      // Scrolls just enough to keep the caret 4 px inside either edge. At scale 1 with an area 100
      // wide and scroll 0, a caret at 150 gives scroll 54 and shows at 96; moving it back to 40
      // gives scroll 36 and shows it at 4. A caret at the start would give -4, which the last
      // clamp turns into 0.
      const int32_t caret = std::clamp<int32_t>(ui.fieldCaret, 0, static_cast<int32_t>(text->size()));
      const float cx = sc->measure->Width(text->substr(0, caret), font);
      const float full = sc->measure->Width(*text, font);
      scroll = ui.fieldScroll;
      if (cx - scroll > area.w - px(4)) scroll = cx - area.w + px(4);
      if (cx - scroll < px(4)) scroll = cx - px(4);
      scroll = std::clamp(scroll, 0.0f, std::max(0.0f, full));
      // Kept for the next paint, so the text moves only when the caret would leave the visible
      // part.
      ui.fieldScroll = scroll;
    }
    // The clip is intersected with the form pane's, so a half-scrolled field cannot draw over its
    // neighbours. It must be restored before returning, or everything drawn later would be
    // confined to this field.
    GraphicsState saved = g->Save();
    g->SetClip(Gdiplus::RectF(area.x, area.y, area.w, area.h), CombineModeIntersect);
    // An anchor of -1 means no selection, and it may lie on either side of the caret. The
    // translucent band goes down before the text so that the glyphs stay at full strength.
    if (focused && ui.fieldAnchor >= 0 && ui.fieldAnchor != ui.fieldCaret) {
      const int32_t a = std::min(ui.fieldAnchor, ui.fieldCaret), b = std::max(ui.fieldAnchor, ui.fieldCaret);
      const float xa = sc->measure->Width(text->substr(0, a), font), xb = sc->measure->Width(text->substr(0, b), font);
      g->FillRectangle(B(t.accent, 70), area.x - scroll + xa, r.y + px(4), xb - xa, r.h - px(8));
    }
    // The box starts `scroll` pixels left of the visible area and runs 2000 px beyond it, without
    // ellipsis; the clip does the cutting. A box of the visible width would cut off the text that
    // scrolling is meant to reveal.
    Text(*text, font, {area.x - scroll, r.y, area.w + scroll + px(2000), r.h}, ink, kNear, kCenter, false, false);
    // Drawn after the text, and never thinner than one pixel at scales below 1.
    if (focused && ui.caretPhase) {
      const float cx = sc->measure->Width(text->substr(0, std::min<size_t>(ui.fieldCaret, text->size())), font);
      g->FillRectangle(B(t.text), area.x - scroll + cx, r.y + px(5), std::max(1.0f, scale), r.h - px(10));
    }
    g->Restore(saved);
  }
  // The kinds whose text lives in a condition. The HAVING and limit fields are not among them, so
  // they are never marked or given a tip.
  static bool IsRowField(BuilderHitKind kind) {
    return kind == kValueBox || kind == kValue2Field || kind == kValue3Field;
  }
  // Why the row makes no condition; empty for a row that does, or none.
  std::wstring RowProblem(int32_t row) const {
    // RowField does the bounds check: it yields -1 for a row that does not exist, and the
    // condition is read only after that.
    return RowField(row) >= 0 ? ConditionProblem(s.conditions[static_cast<size_t>(row)]) : std::wstring();
  }
  // The reason of a marked row, in a tip under the hovered field (above it
  // near the form's bottom).
  void RowTip() {
    // An open list suppresses the tip, which would otherwise appear beside it for the field under
    // the mouse.
    if (ui.dropdownOpen || !IsRowField(ui.hoverKind)) return;
    const std::wstring why = RowProblem(ui.hoverIndex);
    // Hover state can name a row that the current layout does not have, so a failed Find ends the
    // tip quietly.
    const BuilderHitRegion* reg = why.empty() ? nullptr : l.Find(ui.hoverKind, ui.hoverIndex);
    if (!reg) return;
    const RectF f = l.WindowRect(*reg);
    const FontSpec font = Ui(11);
    const RectF& pane = l.formPane;
    // The tip is never wider than the pane less 16 px; a longer reason is cut with an ellipsis.
    const float w = std::min(sc->measure->Width(why, font) + px(28), pane.w - px(16));
    // Placed under the field, then pushed left or flipped above it if it would leave the pane. At
    // scale 1, with a pane from 0 to 500, a 300 px tip for a field at x = 250 would end at 550,
    // past 492, so it moves to x = 192.
    RectF tip{f.x, f.Bottom() + px(4), w, px(26)};
    if (tip.Right() > pane.Right() - px(8)) tip.x = std::max(pane.x + px(8), pane.Right() - px(8) - w);
    if (tip.Bottom() > pane.Bottom()) tip.y = f.y - px(4) - tip.h;
    if (Misses(tip)) return;
    Fill({tip.x + px(2), tip.y + px(3), tip.w, tip.h}, px(6), 0, 40);
    Fill(tip, px(6), t.panel);
    Outline(tip, px(6), t.danger);
    Text(why, font, {tip.x + px(10), tip.y, tip.w - px(20), tip.h}, t.danger);
  }
  // Returns -1 for any index that names no condition, including the -1 of regions that belong to
  // no row. Callers use it as their bounds check before touching s.conditions.
  int32_t RowField(int32_t row) const {
    return row >= 0 && row < static_cast<int32_t>(s.conditions.size()) ? s.conditions[row].field : -1;
  }
  // The pointer leads into the model and is good only while the conditions are unchanged. HAVING
  // and limit are answered before the row lookup, since they need no row. Null means that the
  // region has no text.
  const std::wstring* FieldTextOf(const BuilderHitRegion& reg) const {
    if (reg.kind == kHavingField) return &s.having;
    if (reg.kind == kLimitField) return &s.limit;
    const int32_t field = RowField(reg.index);
    if (field < 0) return nullptr;
    const SqlCondition& c = s.conditions[reg.index];
    if (reg.kind == kValueBox) return &c.value;
    if (reg.kind == kValue2Field) return &c.value2;
    if (reg.kind == kValue3Field) return &c.value3;
    return nullptr;
  }

  // The pill is placed from the measured title width, so a translated title pushes it to the right
  // instead of running under it.
  void TitleBar() {
    Fill(l.titleBar, 0, t.panel);
    const std::wstring title = SgText("Title", L"SQL 生成器");
    Text(title, Ui(13, true), {px(16), 0, px(200), px(40)}, t.text);
    const float tw = sc->measure->Width(title, Ui(13, true));
    const std::wstring badge = L"Tolvar SQL";
    const RectF pill{px(16) + tw + px(12), px(10), sc->measure->Width(badge, Ui(11)) + px(16), px(20)};
    Fill(pill, px(10), t.controlFill);
    Outline(pill, px(10), t.line);
    Text(badge, Ui(11), pill, t.mutedText, kCenter);
    if (const BuilderHitRegion* close = l.Find(kCloseButton, -1)) {
      // Used directly as window coordinates, which holds only while the layout leaves
      // scrollsWithForm off for this region.
      const RectF r = close->rect;
      const bool hot = Hovered(*close);
      if (hot) Fill(r, px(8), t.danger);
      Pen* p = P(hot ? 0xFFFFFF : t.dim, px(1.5f));
      p->SetStartCap(LineCapRound);
      p->SetEndCap(LineCapRound);
      const float cx = r.x + r.w / 2, cy = r.y + r.h / 2, d = px(6) / 2;
      g->DrawLine(p, cx - d, cy - d, cx + d, cy + d);
      g->DrawLine(p, cx - d, cy + d, cx + d, cy - d);
      // The shared pen goes back to flat caps, as the lines drawn after it expect.
      p->SetStartCap(LineCapFlat);
      p->SetEndCap(LineCapFlat);
    }
    HLine(0, px(40) - px(1), l.titleBar.w);
  }

  // Only y changes, because the form scrolls vertically and its x values are already window
  // positions. With the pane at y = 40 and a scroll of 100, content y = 250 lands at 190.
  RectF ToWindow(RectF r) const { return {r.x, r.y + l.formPane.y - l.formScroll, r.w, r.h}; }
  // True when nothing painted within w (and a few pixels round it) can show.
  bool Misses(RectF w) const {
    const RectF& d = sc->dirty;
    // An empty dirty area stands for the whole page, so nothing is missed.
    if (d.w <= 0 || d.h <= 0) return false;
    // The comparison errs on the side of painting: at scale 1, a rectangle ending at x = 96 still
    // counts as hit by a dirty area that starts at 100.
    const float m = px(4);
    return w.Right() + m < d.x || w.x - m > d.Right() || w.Bottom() + m < d.y || w.y - m > d.Bottom();
  }
  // Strict overlap of w, grown by `margin`, with the dirty area (no dirty
  // area: everything is painted).
  bool Touches(RectF w, float margin) const {
    // Unlike Misses, edges that merely meet do not count at margin 0: a band ending at y = 100 is
    // left out when the dirty area starts at 100. This lets one preview line be repainted without
    // its neighbours.
    const RectF& d = sc->dirty;
    if (d.w <= 0 || d.h <= 0) return true;
    return w.Right() + margin > d.x && w.x - margin < d.Right() && w.Bottom() + margin > d.y &&
           w.y - margin < d.Bottom();
  }
  // Tests against the pane as well as the dirty area, so controls scrolled out of view cost no
  // drawing.
  bool Outside(RectF w) const {
    return w.Bottom() < l.formPane.y - px(4) || w.y > l.formPane.Bottom() + px(4) || Misses(w);
  }

  // Paints from back to front: section panels, labels, controls, then the hint. All of these
  // scroll and are clipped to the pane; the scroll bar comes after the restore, because it stays
  // put.
  void FormPane() {
    GraphicsState saved = g->Save();
    g->SetClip(Gdiplus::RectF(l.formPane.x, l.formPane.y, l.formPane.w, l.formPane.h), CombineModeIntersect);
    const struct {
      RectF box;
      const char* key;
      const wchar_t* title;
    } sections[] = {{l.sectionSelect, "SecSelect", L"SELECT 输出"},
                    {l.sectionWhere, "SecWhere", L"WHERE 条件"},
                    {l.sectionOrder, "SecOrder", L"排序与限制"}};
    for (const auto& sec : sections) {
      const RectF b = ToWindow(sec.box);
      if (Outside(b)) continue;
      Fill(b, px(8), t.panel);
      Outline(b, px(8), t.line);
      Fill({b.x + px(12), b.y + px(10), px(3), px(12)}, px(2), t.accent);
      Text(SgText(sec.key, sec.title), Ui(12, true), {b.x + px(21), b.y + px(7), b.w - px(40), px(18)}, t.dim);
    }
    for (const BuilderLabel& lab : l.labels) {
      const RectF w = ToWindow(lab.rect);
      if (!Outside(w)) Text(lab.text, Ui(12), w, t.dim);
    }
    for (const BuilderHitRegion& reg : l.regions) {
      // Regions that do not scroll belong to the title bar, preview pane or footer, which draw
      // them themselves.
      if (!reg.scrollsWithForm) continue;
      const RectF r = l.WindowRect(reg);
      if (Outside(r)) continue;
      // Is -1 when the index names no condition. The same control kind can be drawn differently
      // depending on the row's field, so both tests below take it; the drop-down test goes first.
      const int32_t field = RowField(reg.index);
      if (IsDropdownKind(reg.kind, field)) {
        Dropdown(r, DropdownFaceText(s, reg.kind, reg.index));
        continue;
      }
      if (IsTextFieldKind(reg.kind, field)) {
        Field(reg, r);
        continue;
      }
      switch (reg.kind) {
        case kColumnCheck: Check(r, s.columns[reg.sub], kColumnNames[reg.sub], Ui(12), t.text); break;
        case kAggregateChip: {
          // Chip 0 is shown as on whatever s.aggregates[0] holds. An active chip gets a tint of
          // the accent colour (alpha 46) instead of a solid fill.
          const bool on = reg.sub == 0 || s.aggregates[reg.sub];
          Fill(r, px(14), on ? t.accent : t.controlFill, on ? 46 : 255);
          Outline(r, px(14), on ? t.accent : t.line);
          Text(kAggregateExprs[reg.sub], Ui(11), r, on ? t.accent : t.dim, kCenter);
          break;
        }
        case kSubfolderCheck:
          // The condition is read only if the row exists.
          if (field >= 0)
            Check({r.x, r.y + px(4), r.w, px(20)}, s.conditions[reg.index].includeSubfolders,
                  SgText("IncSub", L"含子目录"), Ui(11), t.dim);
          break;
        case kHideSystemCheck: Check(r, s.hideSystemHidden, l.noShLabel, Ui(12), t.dim); break;
        case kDeleteRowButton: {
          const bool hot = Hovered(reg);
          if (hot) Fill(r, px(6), t.danger, 38);
          Text(L"×", Ui(14), r, hot ? t.danger : t.mutedText, kCenter);
          break;
        }
        case kAddConditionButton: {
          const bool hot = Hovered(reg);
          Outline(r, px(7), hot ? t.accent : t.dashedBorder, 1, 255, true);
          Text(SgText("AddCond", L"+ 添加条件"), Ui(12), r, hot ? t.accent : t.dim, kCenter);
          break;
        }
        default: break;
      }
    }
    // Wraps over several lines without ellipsis, so hintRect has to be high enough for the wrapped
    // text.
    Text(SgText("Hint", L"搜索词原样交给Tolvar, 自动识别为 SQL 后按 SQL 执行 (无视通配符/正则设置); "
                        L"匹配文件直接显示在主窗口文件列表。可手动修改右侧预览后执行。"),
         Ui(11), ToWindow(l.hintRect), t.mutedText, kNear, kNear, true, false);
    g->Restore(saved);
    const RectF& pane = l.formPane;
    // formMaxScroll is a divisor below, so the bar is drawn only when it is above zero. At scale
    // 1, a pane 400 high over 800 of content gets a thumb of 396 * 400 / 800 = 198, and halfway
    // through the scroll its top is 99 + 2 px below the pane's top. The thumb never shrinks below
    // 24 px.
    if (l.formMaxScroll > 0 && pane.h > px(20)) {
      const float th = std::max((pane.h - px(4)) * pane.h / std::max(1.0f, l.formContentHeight), px(24));
      const float top = l.formScroll / l.formMaxScroll * (pane.h - px(4) - th) + pane.y + px(2);
      Fill({pane.Right() - px(10), top, px(6), th}, px(3), t.dim, 100);
    }
  }

  // The pane's background and the rules are painted every time; header text, lines, template box
  // and status text are each tested against the dirty area. The editor text is drawn under a clip
  // to its box, the scroll bar after it.
  void PreviewPane() {
    const RectF& pane = l.previewPane;
    Fill(pane, 0, t.panel);
    g->FillRectangle(B(t.line), pane.x, pane.y, px(1), pane.h);
    HLine(pane.x, l.previewHeader.Bottom() - px(1), pane.w);
    if (!Misses(l.previewHeader))
      Text(SgText("PreviewTitle", L"SQL 预览 (可编辑)"), Ui(12, true),
           {l.previewHeader.x + px(12), l.previewHeader.y, l.previewHeader.w - px(24), l.previewHeader.h}, t.dim);
    const RectF& box = l.previewBox;
    const PreviewState& e = s.preview;
    const float lineH = kPreviewLineHeight * scale;
    const FontSpec code{12 * scale, false, true};
    GraphicsState saved = g->Save();
    g->SetClip(Gdiplus::RectF(box.x, box.y, box.w, box.h), CombineModeIntersect);
    const float x0 = box.x + px(14) - l.previewScrollX, y0 = box.y + px(12) - e.scrollY;
    // Anchor and caret at the same spot select nothing, even while the selecting flag is set.
    const bool sel = e.selecting && !(e.anchorLine == e.caretLine && e.anchorCol == e.caretCol);
    int32_t al = e.anchorLine, ac = e.anchorCol, bl = e.caretLine, bc = e.caretCol;
    if (bl < al || (bl == al && bc < ac)) std::swap(al, bl), std::swap(ac, bc);
    for (size_t i = 0; i < e.lines.size(); ++i) {
      const float y = y0 + static_cast<float>(i) * lineH;
      if (y + lineH < box.y || y > box.Bottom()) continue;
      // A line repainted alone: its neighbours' glyphs stay inside their own
      // bands, but a selection fills the whole band.
      const RectF band = PreviewLineRect(l, e, i);
      if (!Touches(band, 0)) continue;
      const int32_t li = static_cast<int32_t>(i);
      // The first line is filled from its start column, the last up to its end column, those
      // between over their full text. Columns are capped at the line length, and the band is at
      // least `scale` wide, so a selected empty line still shows.
      if (sel && li >= al && li <= bl) {
        const std::wstring& line = e.lines[i];
        const float xa = li == al ? sc->measure->Width(line.substr(0, std::min<size_t>(ac, line.size())), code) : 0;
        const float xb = li == bl ? sc->measure->Width(line.substr(0, std::min<size_t>(bc, line.size())), code)
                                  : sc->measure->Width(line, code);
        g->FillRectangle(B(t.accent, 64), x0 + xa, y, std::max(xb - xa, scale), lineH);
      }
      // Tested with the band less 2 px at top and bottom, so a dirty area that only grazes the
      // band's edge does not draw the glyphs again.
      if (Touches({band.x, band.y + px(2), band.w, band.h - px(4)}, 0))
        Text(e.lines[i], code, {x0, y, box.w - px(28) + l.previewScrollX, lineH}, t.text, kNear, kCenter, false, false);
    }
    // The caret line is checked before it indexes the lines, and the column is capped at the
    // line's length.
    if (ui.previewFocused && ui.caretPhase && e.caretLine >= 0 && e.caretLine < static_cast<int32_t>(e.lines.size())) {
      const std::wstring& line = e.lines[e.caretLine];
      const float cx = sc->measure->Width(line.substr(0, std::min<size_t>(e.caretCol, line.size())), code);
      g->FillRectangle(B(t.text), x0 + cx, y0 + e.caretLine * lineH + px(2), std::max(1.0f, scale), lineH - px(4));
    }
    g->Restore(saved);
    // The view is the box less 12 px of padding above and below. At scale 1, 40 lines make 816 px;
    // a box of 300 has a view of 276, so the thumb is 296 * 276 / 816, about 100 px. At the
    // largest scroll, 540, it ends 2 px above the box's bottom. Requiring n > view also keeps the
    // divisor above zero.
    const float n = static_cast<float>(e.lines.size()) * lineH, view = box.h - px(24);
    if (n > view && view > px(20)) {
      const float th = std::max((box.h - px(4)) * view / n, px(24));
      const float top = e.scrollY / (n - view) * (box.h - px(4) - th) + box.y + px(2);
      Fill({box.Right() - px(8), top, px(6), th}, px(3), t.dim, 100);
    }
    HLine(l.templateStrip.x, l.templateStrip.y, l.templateStrip.w);
    // The face is a fixed text, so picking a template leaves no name in the box.
    if (const BuilderHitRegion* tpl = l.Find(kTemplateDropdown, -1))
      if (!Misses(tpl->rect)) Dropdown(tpl->rect, SgText("TplPlaceholder", L"-- 常用模板 --"));
    HLine(l.statusLine.x, l.statusLine.y, l.statusLine.w);
    if (!Misses(l.statusLine))
      Text(s.statusText, Ui(11),
           {l.statusLine.x + px(14), l.statusLine.y + px(6), l.statusLine.w - px(28), l.statusLine.h - px(6)},
           t.mutedText);
  }

  // The pressed look is a translucent black laid over the fill and under the caption, so the
  // caption keeps its colour. Only the copy button changes on hover.
  void Footer() {
    Fill(l.footer, 0, t.panel);
    HLine(0, l.footer.y, l.footer.w);
    const bool runPressed = ui.pressedKind == kRunButton, copyPressed = ui.pressedKind == kCopyButton;
    Fill(l.runRect, px(8), t.accent);
    if (runPressed) Fill(l.runRect, px(8), 0, 46);
    Text(SgText("Run", L"填入搜索框执行"), Ui(13, true), l.runRect, 0xFFFFFF, kCenter);
    const bool copyHot = ui.hoverKind == kCopyButton;
    Fill(l.copyRect, px(8), t.controlFill);
    if (copyPressed) Fill(l.copyRect, px(8), 0, 26);
    Outline(l.copyRect, px(8), copyHot ? t.dashedBorder : t.line);
    Text(SgText("Copy", L"复制 SQL"), Ui(12), l.copyRect, copyHot ? t.text : t.dim, kCenter);
    // The box starts 320 px from the right edge and is 306 wide, so the right-aligned text ends 14
    // px short of the edge.
    Text(SgText("FooterTip", L"SQL 生成器 · Tolvar SQL 搜索"), Ui(11),
         {l.footer.w - px(320), l.footer.y, px(306), l.footer.h}, t.mutedText, kFar);
  }

  // Rows are 26 px high after a 4 px border, so item 2 starts at r.y + 56. Nothing is clipped
  // here: dropdownRect must be at least 26 * n + 8 high, and hit-testing of the rows has to use
  // the same numbers.
  void List() {
    if (!ui.dropdownOpen) return;
    const RectF r = ui.dropdownRect;
    // The shadow reaches 3 px right of and 4 px below the list; PaintSqlBuilderPage allows for it
    // when testing the dirty area, so a larger offset needs a larger allowance there.
    Fill({r.x + px(3), r.y + px(4), r.w, r.h}, px(10), 0, 70);
    Fill(r, px(10), t.panel, 248);
    Outline(r, px(10), t.accent, 1, 64);
    for (size_t i = 0; i < ui.dropdownItems.size(); ++i) {
      const RectF item{r.x + px(4), r.y + px(4) + static_cast<float>(i) * px(26), r.w - px(8), px(26)};
      const bool hot = static_cast<int32_t>(i) == ui.dropdownHot;
      if (hot) Fill(item, px(6), t.hotItemFill);
      Text(ui.dropdownItems[i], Ui(12), {item.x + px(8), item.y, item.w - px(16), item.h}, hot ? t.accent : t.text);
    }
  }
};

}  // namespace

Font* GetUiFont(float size, bool bold) { return CachedFont(0, size, bold); }
Font* GetCodeFont(float size) { return CachedFont(1, size, false); }
// Destroys the fonts, so every pointer obtained from the two getters is invalid afterwards. Widths
// held by a GdiplusMeasure are not touched; its Clear has to be called as well.
void ClearFontCache() { Fonts().clear(); }

void ReleasePaintObjects() {
  ClearFontCache();
  for (StringFormat*& f : g_formats) {
    delete f;
    // Set back to null so that Format makes a new object instead of returning a deleted one.
    f = nullptr;
  }
}

// The caller owns the returned path and must delete it.
GraphicsPath* RoundedRectPath(float x, float y, float w, float h, float r) {
  auto* path = new GraphicsPath();
  if (r <= 0.5f) {
    path->AddRectangle(Gdiplus::RectF(x, y, w, h));
    return path;
  }
  // The corner diameter is held to the width and height: a 100 x 20 box with r = 14 gets d = 20, a
  // pill with half-round ends, where 28 would make the arcs overshoot.
  const float d = std::min(std::min(w, 2 * r), h);
  // GDI+ joins successive arcs with straight lines, so the four corners in clockwise order also
  // produce the edges between them; CloseFigure adds the left one.
  path->AddArc(x, y, d, d, 180, 90);
  path->AddArc(x + w - d, y, d, d, 270, 90);
  path->AddArc(x + w - d, y + h - d, d, d, 0, 90);
  path->AddArc(x, y + h - d, d, d, 90, 90);
  path->CloseFigure();
  return path;
}

struct GdiplusMeasure::Impl {
  // Must stay declared before g, which draws on it: members are built in this order and destroyed
  // in reverse.
  Bitmap bitmap{4, 4, PixelFormat32bppPARGB};
  Graphics g{&bitmap};
  // Widths by font and text: layout and painting measure the same labels
  // and prefixes on every pass. Emptied when it grows past its bound.
  std::map<std::tuple<int, int, int, std::wstring>, float> widths;
  // The same hint as in PaintSqlBuilderPage; with another one the measured widths would drift from
  // the drawn glyphs, and carets with them.
  Impl() { g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit); }
};

GdiplusMeasure::GdiplusMeasure() : impl_(new Impl) {}
GdiplusMeasure::~GdiplusMeasure() { delete impl_; }

// Looks the width up before measuring. The key rounds the size to quarter pixels just as the font
// cache does, so equal keys mean the same font. Texts over 256 characters are measured each time
// and not stored.
float GdiplusMeasure::Width(const std::wstring& text, const FontSpec& font) {
  if (text.empty()) return 0;
  const bool cacheable = text.size() <= 256;
  auto key = std::make_tuple(font.code ? 1 : 0, static_cast<int>(std::lround(font.size * 4)), font.bold ? 1 : 0,
                             cacheable ? text : std::wstring());
  if (cacheable) {
    auto it = impl_->widths.find(key);
    if (it != impl_->widths.end()) return it->second;
  }
  Font* f = FontOf(font);
  // Returned without being cached, so a font that becomes available later is measured properly.
  if (!f) return 0;
  Gdiplus::RectF box(0, 0, 10000, 10000), out;
  impl_->g.MeasureString(text.c_str(), static_cast<INT>(text.size()), f, box, Format(kNear, kNear, false, false),
                         &out);
  if (cacheable) {
    // Dropped as a whole, not entry by entry; later calls simply measure again.
    if (impl_->widths.size() > 8192) impl_->widths.clear();
    impl_->widths[key] = out.Width;
  }
  return out.Width;
}

void GdiplusMeasure::Clear() { impl_->widths.clear(); }

float GdiplusMeasure::WrappedHeight(const std::wstring& text, const FontSpec& font, float width) {
  if (text.empty()) return 0;
  Font* f = FontOf(font);
  if (!f) return 0;
  // A width of zero or less is taken as unbounded in effect: the text is measured in a 10000 px
  // box.
  Gdiplus::RectF box(0, 0, width > 0 ? width : 10000, 10000), out;
  impl_->g.MeasureString(text.c_str(), static_cast<INT>(text.size()), f, box, Format(kNear, kNear, true, false), &out);
  return out.Height;
}

void PaintPageBackground(Graphics* g, float width, float height, const BuilderTheme& theme) {
  // Also keeps the gradient's two points apart; at height 0 they would coincide and the brush
  // could not be made.
  if (width <= 0 || height <= 0) return;
  g->SetSmoothingMode(SmoothingModeAntiAlias);
  g->SetPixelOffsetMode(PixelOffsetModeHighQuality);
  LinearGradientBrush bg(PointF(0, 0), PointF(0, height), C(theme.bg1), C(theme.bg2));
  g->FillRectangle(&bg, 0.0f, 0.0f, width, height);
}

// Draws panes first, then what floats over them: the row tip, and the open list last, on top of
// everything. The scene's state, layout, ui, theme and measure pointers must all be set; the dirty
// area may be empty.
void PaintSqlBuilderPage(Graphics* g, float width, float height, PageScene* sc) {
  if (width <= 0 || height <= 0) return;
  if (!sc->backgroundLaid) PaintPageBackground(g, width, height, *sc->theme);
  // Set again even after PaintPageBackground, since that call is skipped when the background is
  // already laid.
  g->SetSmoothingMode(SmoothingModeAntiAlias);
  g->SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
  g->SetPixelOffsetMode(PixelOffsetModeHighQuality);
  Painter p{g, sc, *sc->theme, *sc->layout, *sc->state, *sc->ui, sc->layout->scale};
  const BuilderLayout& l = *sc->layout;
  if (!p.Misses(l.titleBar)) p.TitleBar();
  if (!p.Misses(l.formPane)) p.FormPane();
  if (!p.Misses(l.previewPane)) p.PreviewPane();
  if (!p.Misses(l.footer)) p.Footer();
  p.RowTip();
  const RectF& list = sc->ui->dropdownRect;
  // The rectangle is widened to the right and downwards for the list's shadow; without that,
  // repainting a strip beside the list could lose part of it. List itself checks whether the list
  // is open.
  if (!p.Misses({list.x, list.y, list.w + p.px(4), list.h + p.px(6)})) p.List();
}

}  // namespace querysmith
