// The recurring pieces of a settings frame: buttons, the hot-key field, the
// line icons of the categories on their 16-unit grid, gallery headers and the
// rule chips' tooltip text.
#include <algorithm>

#include "app/config/user_data.h"
#include "app/settings/paint/paint.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/ui/draw_helpers.h"

namespace {

// Empty text or a missing format or brush draws nothing. The render target is not tested here, so
// callers must check it first.
void PaintText(const std::wstring& text, ZemTextFormat* f, ZemRect box, ZemBrush* b) {
  ZemSettingsState& s = ZemSettings();
  if (text.empty() || !f || !b) return;
  ZemActiveOps->DrawText(s.renderTarget, text.c_str(), static_cast<uint32_t>(text.size()), f, &box, b, kZemTextClip,
                         0);
}

}  // namespace

// x is the right edge and y the middle line, so the button grows leftwards with its text. At scale
// 1 a text 40 wide with a chevron gives 36 + 40 + 12 = 88, and the box runs from x - 88 to x and
// from y - 15 to y + 15.
void ZemSetPaintButton(float x, float y, const std::wstring& text, bool danger, bool chevron, bool hot) {
  ZemSettingsState& s = ZemSettings();
  ZemRenderTarget* t = s.renderTarget;
  if (!t) return;
  const float tw = ZemMeasureTextWidth(text.c_str(), s.fmtControl);
  const float c = chevron ? ZemSetScale(12) : 0;
  const ZemRect box{x - (ZemSetScale(36) + tw + c), y - ZemSetScale(15), x, y + ZemSetScale(15)};
  ZemBrush* fill = danger ? s.brushRedAlt : s.brushPanel2;
  ZemBrush* outline = danger ? s.brushRedAlt : s.brushBorder;
  ZemBrush* hotOutline = danger ? s.brushRedAlt : s.brushBorderStrong;
  // A hot danger button is filled with the red brush, so its text turns white to stay readable. At
  // rest only the outline is red, and the text can be red too.
  ZemBrush* textBrush = danger ? (hot ? s.brushWhite : s.brushRedAlt) : s.brushText;
  if (box.right > box.left && box.bottom > box.top) {
    const ZemRoundRect rr{box, ZemSetScale(8), ZemSetScale(8)};
    if (hot) {
      if (fill) ZemActiveOps->FillRoundRect(t, &rr, fill);
      if (hotOutline) ZemActiveOps->DrawRoundRect(t, &rr, hotOutline, 1, nullptr);
    } else if (outline) {
      ZemActiveOps->DrawRoundRect(t, &rr, outline, 1, nullptr);
    }
  }
  // The frame is already drawn by now, so a button without text still shows its box, but no
  // chevron.
  if (text.empty() || !s.fmtControl || !textBrush) return;
  PaintText(text, s.fmtControl, {box.left + ZemSetScale(18), y - ZemSetScale(15), box.left + ZemSetScale(18) + tw,
                            y + ZemSetScale(15)},
       textBrush);
  if (!chevron) return;
  ZemBrush* cb = hot ? s.brushText : s.brushTextDim;
  if (!cb) return;
  // Two strokes meet at x - 12 and form a downward chevron 6 wide and 3 high, in the space that c
  // reserved to the right of the text.
  ZemActiveOps->DrawLine(t, {x - ZemSetScale(15), y - ZemSetScale(1.5f)}, {x - ZemSetScale(12), y + ZemSetScale(1.5f)},
                         cb, 1.3f, nullptr);
  ZemActiveOps->DrawLine(t, {x - ZemSetScale(12), y + ZemSetScale(1.5f)}, {x - ZemSetScale(9), y - ZemSetScale(1.5f)},
                         cb, 1.3f, nullptr);
}

void ZemSetPaintHotkeyButton(float x, float y, const std::wstring& text, bool warning, bool hot) {
  ZemSettingsState& s = ZemSettings();
  ZemRenderTarget* t = s.renderTarget;
  if (!t) return;
  const float tw = ZemMeasureTextWidth(text.c_str(), s.fmtControl);
  // The field is at least 56 wide and otherwise leaves 12 on each side: at scale 1 a text 20 wide
  // gives 56, one 60 wide gives 84.
  const float w = std::max(ZemSetScale(56), tw + ZemSetScale(24));
  const ZemRect box{x - w, y - ZemSetScale(15), x, y + ZemSetScale(15)};
  if (box.right > box.left && box.bottom > box.top) {
    const ZemRoundRect rr{box, ZemSetScale(8), ZemSetScale(8)};
    if (s.brushPanel2) ZemActiveOps->FillRoundRect(t, &rr, s.brushPanel2);
    ZemBrush* outline = warning ? s.brushWarn : hot ? s.brushBorderStrong : s.brushBorder;
    if (outline) ZemActiveOps->DrawRoundRect(t, &rr, outline, 1, nullptr);
  }
  ZemBrush* tb = warning ? s.brushWarn : hot ? s.brushText : s.brushTextDim;
  const float m = std::min(w, tw);
  // Centres the text: with w = 56 and m = 20 it starts 18 in from the left edge.
  const float left = x - w + (w - m) / 2;
  PaintText(text, s.fmtControl, {left, y - ZemSetScale(15), left + m, y + ZemSetScale(15)}, tb);
}

void ZemSetPaintCategoryIcon(ZemRenderTarget* t, int pageId, float cx, float cy, ZemBrush* brush,
                             ZemStrokeStyle* stroke) {
  if (!t || !brush || !stroke || !ZemActiveOps) return;
  const float u = ZemSetScale(1), width = ZemSetScale(1.2f);
  // Maps a grid point so that (8, 8) falls on the icon's centre: at scale 1, (2.5, 3) lands at (cx
  // - 5.5, cy - 5).
  auto at = [&](float a, float b) { return ZemPoint{cx - 8 * u + a * u, cy - 8 * u + b * u}; };
  auto line = [&](float a, float b, float c, float d) {
    ZemActiveOps->DrawLine(t, at(a, b), at(c, d), brush, width, stroke);
  };
  // A polyline as separate segments.
  auto poly = [&](std::initializer_list<ZemPoint> points) {
    // The first point only starts the line, so n points give n - 1 segments. A closed shape has to
    // repeat its first point at the end, as page 10 does.
    const ZemPoint* p = points.begin();
    for (size_t i = 1; i < points.size(); ++i) line(p[i - 1].x, p[i - 1].y, p[i].x, p[i].y);
  };
  // The centre goes through at(), which shifts and scales it; the radii are lengths and are only
  // scaled.
  auto ellipse = [&](float a, float b, float rx, float ry) {
    const ZemEllipse e{at(a, b), rx * u, ry * u};
    ZemActiveOps->DrawEllipse(t, &e, brush, width, stroke);
  };
  auto box = [&](float a, float b, float c, float d) {
    const ZemPoint p = at(a, b), q = at(c, d);
    const ZemRoundRect rr{{p.x, p.y, q.x, q.y}, 1.5f * u, 1.5f * u};
    ZemActiveOps->DrawRoundRect(t, &rr, brush, width, stroke);
  };
  switch (pageId) {
    case 0:
      ellipse(8, 8, 2.5f, 2.5f);
      line(8, 1.5f, 8, 3.5f), line(8, 12.5f, 8, 14.5f), line(1.5f, 8, 3.5f, 8), line(12.5f, 8, 14.5f, 8);
      line(3.4f, 3.4f, 4.8f, 4.8f), line(11.2f, 11.2f, 12.6f, 12.6f), line(12.6f, 3.4f, 11.2f, 4.8f);
      line(4.8f, 11.2f, 3.4f, 12.6f);
      break;
    case 1:
      line(8, 4.5f, 8, 12.5f);
      poly({{8, 4.5f}, {2.5f, 3.5f}, {2.5f, 11.5f}, {8, 12.5f}});
      poly({{8, 4.5f}, {13.5f, 3.5f}, {13.5f, 11.5f}, {8, 12.5f}});
      break;
    case 2:
      box(2.5f, 3, 13.5f, 13);
      line(2.5f, 6, 13.5f, 6);
      break;
    case 3:
      ellipse(8, 8, 5.5f, 5.5f);
      line(8, 2.5f, 8, 13.5f), line(2.5f, 8, 13.5f, 8);
      break;
    case 4:
      box(2, 2.5f, 14, 13.5f);
      line(2, 6.5f, 14, 6.5f), line(2, 10.5f, 14, 10.5f);
      break;
    case 5:
      line(2, 5, 14, 5), ellipse(6, 5, 1.8f, 1.8f);
      line(2, 11, 14, 11), ellipse(10, 11, 1.8f, 1.8f);
      break;
    case 6:
      poly({{10, 3.5f}, {3.5f, 3.5f}, {3.5f, 12.5f}, {10, 12.5f}});
      line(7, 8, 13, 8), line(10.5f, 5.5f, 13, 8), line(13, 8, 10.5f, 10.5f);
      break;
    case 7:
      poly({{5.5f, 3}, {13.5f, 3}, {13.5f, 11}});
      line(5.5f, 3, 5.5f, 5.5f);
      box(2, 5.5f, 10.5f, 13.5f);
      break;
    case 8:
      ellipse(8, 3.5f, 5.5f, 2);
      line(2.5f, 3.5f, 2.5f, 12.5f), line(13.5f, 3.5f, 13.5f, 12.5f);
      poly({{2.5f, 8}, {4.3f, 9.4f}, {8, 10}, {11.7f, 9.4f}, {13.5f, 8}});
      poly({{2.5f, 12.5f}, {4.3f, 13.9f}, {8, 14.5f}, {11.7f, 13.9f}, {13.5f, 12.5f}});
      break;
    case 9:
      box(3, 2.5f, 13, 11.5f);
      line(5.5f, 6, 10.5f, 6), line(5.5f, 8.5f, 9, 8.5f), line(2.5f, 13.5f, 13.5f, 13.5f);
      break;
    case 10:
      poly({{2.5f, 2.5f}, {13.5f, 2.5f}, {9.5f, 7.5f}, {9.5f, 12.5f}, {6.5f, 14}, {6.5f, 7.5f}, {2.5f, 2.5f}});
      break;
    case 11:
      line(4.5f, 2, 4.5f, 14), line(4.5f, 2, 8, 5.5f), line(8, 5.5f, 11.5f, 2), line(11.5f, 2, 11.5f, 14);
      break;
    case 12: {
      poly({{2.5f, 9}, {4.11f, 5.11f}, {8, 3.5f}, {11.89f, 5.11f}, {13.5f, 9}});
      line(8, 9, 10.8f, 6.2f);
      // The hub is the one filled shape among the icons and covers the inner end of the line that
      // starts at (8, 9).
      const ZemEllipse hub{at(8, 9), 1.1f * u, 1.1f * u};
      ZemActiveOps->FillEllipse(t, &hub, brush);
      break;
    }
    case 14:
      ellipse(8, 8, 5.5f, 5.5f);
      line(8, 4.6f, 8, 5.4f), line(8, 7.4f, 8, 11.4f);
      break;
    // An id without an icon, 13 for example, draws nothing.
    default:
      break;
  }
}

// Appends one option's hint to the row's explanation: that of the hovered tile if there is one,
// else that of the target window's current setting. Hints are looked up by option value, while
// hoverListRow is a position within the hovered row, so galleryValues has to translate between
// them.
std::wstring ZemGalleryExplanation(const std::vector<ZemSetRow>& rows, int cardIndex, int rowIndex,
                                   const ZemSetRow& row) {
  const ZemSettingsState& s = ZemSettings();
  std::wstring text = row.explanation;
  int option = -1;
  bool found = false;
  if (s.hoverListRow >= 0) {
    for (int k = rowIndex; k < static_cast<int>(rows.size()); ++k) {
      const ZemSetRow& r = rows[k];
      // Later rows count only while they are galleries with the same id, so hovering a tile in a
      // following row of the group still changes the hint of the row the search started from.
      if (r.kind != kZemSetGallery || (k > rowIndex && r.id != row.id)) break;
      // hoverWidget packs card and row as card * 1000 + row: row 7 of card 2 is 2007. This is
      // unambiguous while a card has fewer than 1000 rows.
      if (cardIndex * 1000 + k != s.hoverWidget) continue;
      if (s.hoverListRow < static_cast<int>(r.galleryValues.size())) {
        option = r.galleryValues[s.hoverListRow];
        found = true;
      }
      break;
    }
  }
  if (!found) {
    const ZemSearchWindow* w = ZemSettingsTargetWindow();
    if (w) {
      int v = -1, top = -1;
      // Each kind has its own highest valid value; a stored value beyond it leaves option at -1
      // and adds no hint. Skins have no case here, so they get a hint only on hover.
      switch (row.galleryKind) {
        case kZemGalleryViews: v = w->view, top = 4; break;
        case kZemGalleryTimeDisplay: v = w->timeDisplay, top = 2; break;
        case kZemGalleryPositions: v = w->appearPosition, top = 11; break;
        case kZemGalleryDriveBar: v = w->driveProgressBar, top = 2; break;
        default: break;
      }
      if (v >= 0 && v <= top) option = v;
    }
  }
  if (option >= 0 && option < static_cast<int>(row.galleryHints.size()) && !row.galleryHints[option].empty()) {
    if (!text.empty()) text += L"  ·  ";
    text += row.galleryHints[option];
  }
  return text;
}

// Measuring and painting take the same steps, so the returned height does not depend on paint. At
// scale 1 a label and an explanation 16 high give 20 + 2 + 16 + 6 = 44.
float ZemGalleryPaintHeader(const ZemSetRow& row, float left, float right, float top, bool paint,
                            bool withExplanation, const std::wstring& explanation) {
  ZemSettingsState& s = ZemSettings();
  float y = top;
  if (!row.label.empty()) {
    if (paint && s.renderTarget)
      PaintText(row.label, s.fmtLabel, {left, y, right, y + ZemSetScale(20)},
           row.disabled ? s.brushTextFaint : s.brushText);
    y += ZemSetScale(20);
  }
  if (!withExplanation) return y - top;
  y += ZemSetScale(2);
  if (paint && s.renderTarget)
    PaintText(explanation, s.fmtHint, {left, y, right, y + row.galleryTextHeight}, s.brushTextDim);
  y += row.galleryTextHeight + ZemSetScale(6);
  return y - top;
}

std::wstring ZemRuleChipTooltip(const ZemFileReadRule& rule, int list) {
  std::wstring text = rule.description.empty() ? ZemTr(L"设置.内容搜索限制.自定义条目") : rule.description;
  if (rule.wildcard.find_first_of(L"\\/") != std::wstring::npos)
    text += L" · " + ZemTr(L"设置.内容搜索限制.按完整路径");
  // The size limit is mentioned for the allow list (0) alone, and a limit of 0 or less adds no
  // text.
  if (list == 0 && rule.sizeLimitMb > 0)
    text += L" · " + ZemFormat(ZemTr(L"设置.内容搜索限制.本条上限"), std::to_wstring(rule.sizeLimitMb));
  return text;
}
