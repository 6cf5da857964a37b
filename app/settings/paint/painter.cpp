// ZemSetPaint: one frame of the settings window, back to front: gradient,
// sidebar, cards with their rows, the chip tooltip, the page thumb, the
// rebuild dialog and the notices. Painting also clamps both scroll offsets,
// records where the edit boxes were drawn and takes the focus from those it
// did not draw.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/config/user_data.h"
#include "app/preview/markdown/md_view.h"
#include "app/settings/layout/layout.h"
#include "app/settings/settings_internal.h"
#include "app/settings/paint/paint.h"
#include "app/settings/settings.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/base/win32.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/notices.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

// Paints one frame of the settings window, either whole or in parts of the kept back buffer. Paint
// prepares the device resources and layout, clamps both scroll offsets, chooses between a full
// frame, the update region's rectangles and a scrolled frame, then runs Draw once per clip. A
// Frame carries the target, the page edges and the clip through the drawing functions, and brings
// back the chip tooltip so that it lands above the cards. g_painted remembers what the last
// finished frame showed and g_scroll announces a page scroll to the next one. ZemSetPageScrolled
// therefore has to run after the page offset changes and before the paint that uses it.
struct Tooltip {
  bool shown = false;
  std::wstring text;
  ZemBrush* brush = nullptr;
  float left = 0, top = 0, bottom = 0;
};

// Paint fills this by position up to tip, so the member order matters. The page edges start at 0
// and are set once the sidebar width is known, before Draw runs. s refers to the live state, so
// what a draw function writes there outlasts the frame.
struct Frame {
  ZemSettingsState& s;
  ZemRenderTarget* t;
  HWND hwnd;
  float W, H, pageLeft, pageRight;
  Tooltip tip;
  // What this pass draws: the whole client, or a part of it under a clip.
  ZemRect clip{0, 0, 0, 0};
  // When set, Draw pushes clip, Meets starts rejecting shapes, and the resetting of edit
  // rectangles and the focus check are left out of the pass.
  bool partial = false;
};

void Invalidate(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

// Whether r, grown by margin on every side, reaches into a partial pass's
// area (a whole frame draws everything, as it always has).
bool Meets(const Frame& f, const ZemRect& r, float margin) {
  // The comparisons are strict, so a shape that merely touches the clip is skipped unless the
  // margin carries it over. With a clip from 100 to 200 and a margin of 2, a shape starting at 201
  // counts because 199 < 200, while one starting at 202 does not. The margin leaves room for
  // anti-aliased edges and strokes that spill past the nominal rectangle.
  return !f.partial || (r.left - margin < f.clip.right && r.right + margin > f.clip.left &&
                        r.top - margin < f.clip.bottom && r.bottom + margin > f.clip.top);
}

void Text(Frame& f, const std::wstring& text, ZemTextFormat* format, ZemRect box, ZemBrush* b) {
  // A missing format or brush drops the text and leaves the rest of the frame to be drawn, so
  // callers can pass resources from the state without testing them first.
  if (text.empty() || !format || !b) return;
  ZemActiveOps->DrawText(f.t, text.c_str(), static_cast<uint32_t>(text.size()), format, &box, b, kZemTextClip, 0);
}

void FillRound(Frame& f, ZemRect r, float radius, ZemBrush* b) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->FillRoundRect(f.t, &rr, b);
}

void DrawRound(Frame& f, ZemRect r, float radius, ZemBrush* b, float width) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->DrawRoundRect(f.t, &rr, b, width, nullptr);
}

// A blink repaints the box alone.
void Attach(ZemEditBox* box, HWND hwnd) {
  // A box whose caret already has a window is left as it is, so drawing code can call this on each
  // pass. The callback holds the box by plain pointer, so the box has to outlive its attachment.
  if (box->caretState.window) return;
  ZemEditBox::Attach(box, hwnd, [hwnd, box] { ZemSetInvalidateEditBox(hwnd, box); });
}

void Background(Frame& f) {
  ZemSettingsState& s = f.s;
  // The gradient spans the client height, so the brush is kept until that height differs. The
  // height is stored even when no brush could be made, and Draw then falls back to the flat
  // background colour. Whoever changes the colours has to reset the stored height to get a new
  // brush.
  if (f.H != s.backgroundBrushHeight) {
    ZemReleaseBrush(s.backgroundBrush);
    s.backgroundBrush = nullptr;
    if (s.brushBg) {
      const ZemGradientStop stops[2] = {{0, ZemActiveOps->GetBrushColor(s.brushBg)}, {1, s.clearColor}};
      ZemBrush* b = nullptr;
      if (ZemActiveOps->CreateLinearBrush(f.t, {0, 0}, {0, f.H + 1}, stops, 2, &b) >= 0) s.backgroundBrush = b;
    }
    s.backgroundBrushHeight = f.H;
  }
}

void Sidebar(Frame& f, float sidebarWidth, const ZemSidebarRow* rows, int n) {
  ZemSettingsState& s = f.s;
  const ZemSettingsCategory* table = ZemSettingsCategories();
  // p counts the rows handed in, and hoverCategory uses the same numbering. The category table is
  // reached through rows[p].category, so the two indices differ once some categories have no row.
  for (int p = 0; p < n; ++p) {
    const ZemSettingsCategory& c = table[rows[p].category];
    const float y = rows[p].top - s.sidebarScrollY, h = ZemSetScale(34);
    if (y + h < 0 || y > f.H) continue;
    const float indent = c.inGroup ? ZemSetScale(24) : 0;
    const ZemRect box{ZemSetScale(10) + indent, y, sidebarWidth - ZemSetScale(10), y + h};
    if (!Meets(f, {0, y, sidebarWidth, y + h}, 2)) continue;
    const float cy = y + ZemSetScale(17);
    // The test for a non-negative page keeps an entry without a page from looking selected when
    // the state's page id is negative as well.
    const bool selected = c.pageId >= 0 && c.pageId == s.pageId;
    if (selected)
      FillRound(f, box, ZemSetScale(8), s.brushAccentSoft);
    else if (p == s.hoverCategory)
      FillRound(f, box, ZemSetScale(8), s.brushRowHover);
    ZemBrush* textBrush = selected ? s.brushAccent : c.groupHeader ? s.brushText : s.brushTextDim;
    Text(f, ZemTr(c.key), s.fmtCategory, {box.left + ZemSetScale(35), y, box.right, y + h}, textBrush);
    const float cx = box.left + ZemSetScale(20);
    if (!c.groupHeader) {
      ZemSetPaintCategoryIcon(f.t, c.pageId, cx, cy, selected ? s.brushAccent : s.brushTextDim, s.roundStroke);
    } else if (s.brushTextDim) {
      const float w = ZemSetScale(1.2f), a = ZemSetScale(3), b = ZemSetScale(2);
      // The group header's arrow is two strokes meeting at its tip. At scale 1 an expanded group
      // has the tip 2 below the centre with arms reaching 3 to each side, so it points down; a
      // collapsed one has the tip 3 to the right and points right.
      if (s.windowGroupExpanded) {
        ZemActiveOps->DrawLine(f.t, {cx, cy + b}, {cx - a, cy - b}, s.brushTextDim, w, nullptr);
        ZemActiveOps->DrawLine(f.t, {cx, cy + b}, {cx + a, cy - b}, s.brushTextDim, w, nullptr);
      } else {
        ZemActiveOps->DrawLine(f.t, {cx + a, cy}, {cx - a, cy - b}, s.brushTextDim, w, nullptr);
        ZemActiveOps->DrawLine(f.t, {cx + a, cy}, {cx - a, cy + b}, s.brushTextDim, w, nullptr);
      }
    }
  }
  float top = 0, height = 0;
  // The thumb is drawn after the rows so that it stays on top of them. hoverScrollbar is 2 for
  // this thumb and 1 for the page's, which PageThumb tests.
  if (ZemSetSidebarScrollbar(f.H, &top, &height, nullptr) &&
      Meets(f, {sidebarWidth - ZemSetScale(6), top, sidebarWidth - ZemSetScale(3), top + height}, 2))
    FillRound(f, {sidebarWidth - ZemSetScale(6), top, sidebarWidth - ZemSetScale(3), top + height}, ZemSetScale(1.5f),
              s.hoverScrollbar == 2 ? s.brushTextFaint : s.brushBorderStrong);
}

// The text area is the frame narrowed by 10 units on the left and right, with the height
// unchanged. ZemSetInvalidateEditBox adds the same 10 units back to find the frame, so the two
// have to change together.
ZemRect EditRectOf(const ZemRect& boxRect) {
  return {boxRect.left + ZemSetScale(10), boxRect.top, boxRect.right - ZemSetScale(10), boxRect.bottom};
}

// The field is 272 by 30 units, centred on the row. LabelAndExplanation subtracts the same 272 to
// end the label before it, and RecordEditRects uses this function so that a scrolled frame places
// the box where a drawn one would.
ZemRect TextFieldBox(float right, float cy) {
  return {right - ZemSetScale(272), cy - ZemSetScale(15), right, cy + ZemSetScale(15)};
}

// Both drawing and RecordEditRects pick the vector here, which keeps a row tied to the same boxes
// in either path. A row with two columns goes to the alias boxes even when its table number is not
// 1.
std::vector<std::unique_ptr<ZemEditBox>>& BoxesOf(const ZemSetRow& r) {
  return r.entryTable == 2                           ? ZemFavoriteEditBoxes()
         : r.entryTable == 1 || r.entryColumns == 2 ? ZemAliasEditBoxes()
                                                    : ZemCategoryEditBoxes();
}

// The first box of an entry row's cells, or npos when the vector lacks them.
size_t FirstCell(const ZemSetRow& r, size_t boxes) {
  // Boxes lie row after row in one flat vector. Entry 2 of a three-column table starts at 2 * 3 =
  // 6 and needs at least 9 boxes; with 8 the result is npos and the row's cells are skipped.
  // Raising negative values to 0 before the cast keeps them from turning into huge indices.
  const size_t first = static_cast<size_t>(std::max(0, r.entryIndex)) * std::max(0, r.entryColumns);
  return r.entryIndex >= 0 && r.entryColumns > 0 && first + r.entryColumns <= boxes ? first : std::wstring::npos;
}

void DrawEditBox(Frame& f, ZemEditBox* box, ZemRect boxRect, const std::wstring& placeholder) {
  ZemSettingsState& s = f.s;
  const ZemRect edit = EditRectOf(boxRect);
  // The rectangle and format are stored before the clip test, so a box outside a partial pass's
  // area still has its current position. DropFocusOfUndrawn reads an empty rectangle as a box that
  // was not drawn.
  box->rect = edit;
  box->format = s.fmtLabel;
  if (!Meets(f, boxRect, 2)) return;
  FillRound(f, boxRect, ZemSetScale(8), s.brushPanel2);
  DrawRound(f, boxRect, ZemSetScale(8), box->focused ? s.brushAccent : s.brushBorderStrong, 1);
  if (!s.fmtLabel) return;
  box->Draw(f.t, edit, s.fmtLabel, s.brushText, s.brushAccentSoft, s.brushText, placeholder.c_str(), s.brushTextFaint,
            box->focused && box->caretState.Shown(), nullptr, nullptr);
}

void TableEntry(Frame& f, const ZemSetRow& r, float ry, float rb) {
  static const wchar_t* const kFavorites[3] = {L"设置.一句话收藏.占位.名称", L"设置.一句话收藏.占位.目标",
                                               L"设置.一句话收藏.占位.内容"};
  static const wchar_t* const kCategoryPlaceholders[3] = {L"设置.文件分类.占位.名称", L"设置.文件分类.占位.类型",
                                                L"设置.文件分类.占位.后缀"};
  static const wchar_t* const kAliases[3] = {L"设置.别名.占位.路径", L"设置.别名.占位.别名", L""};
  auto& boxes = BoxesOf(r);
  const wchar_t* const* placeholders =
      r.entryTable == 2 ? kFavorites : r.entryColumns == 3 ? kCategoryPlaceholders : kAliases;
  const size_t first = FirstCell(r, boxes.size());
  // A row can name an entry whose boxes are not in the vector. Its cells are then left out, while
  // Row still paints the button at the end of the row.
  if (first != std::wstring::npos) {
    for (int c = 0; c < r.entryColumns; ++c) {
      ZemEditBox* box = boxes[first + c].get();
      if (!box) continue;
      Attach(box, f.hwnd);
      std::wstring placeholder = ZemTr(placeholders[std::min(c, 2)]);
      // The third cell of a category row takes its hint from the number typed in the second. A
      // type of 0 or 255 shows the text saying that no extension is needed, so typing in one cell
      // changes the look of its neighbour. The null test covers a missing type box.
      if (c == 2 && r.entryTable == 0 && r.entryColumns == 3 && boxes[first + 1]) {
        const int type = ZemSetParseTypeNumber(boxes[first + 1]->text);
        if (type == 0 || type == 255) placeholder = ZemTr(L"设置.文件分类.无需后缀");
      }
      DrawEditBox(f, box, ZemSetEntryCellRect(r, c, f.pageLeft, f.pageRight, ry, rb), placeholder);
    }
  }
}

void Chips(Frame& f, const ZemSetRow& r, bool rowHot, float ry) {
  ZemSettingsState& s = f.s;
  const ZemFileReadRuleSet& rules = ZemReadRules();
  const auto& list = r.chipList == 1 ? rules.block : rules.allow;
  // The rectangles come from the last layout and the rules from the live list. Taking the smaller
  // count keeps the loop inside both when their lengths differ.
  const size_t n = std::min(r.chipRects.size(), list.size());
  for (size_t i = 0; i < n; ++i) {
    ZemRect box = r.chipRects[i];
    // Chip rectangles are stored relative to the top of their row, so the row's place on screen is
    // added here. Tabs and gallery tiles are stored in the same way.
    box.top += ry, box.bottom += ry;
    if (box.bottom < 0 || box.top > f.H) continue;
    const ZemChipRef ref{r.chipList, static_cast<int32_t>(i)};
    const bool hot = rowHot && static_cast<int>(i) == s.hoverListRow;
    const bool selected = std::find(s.selectedRules.begin(), s.selectedRules.end(), ref) != s.selectedRules.end();
    // The armed state outranks the others: it decides the outline, fills the delete mark's square,
    // and replaces the ordinary tooltip with the request to confirm.
    const bool armed = s.armedDelete == ref;
    FillRound(f, box, ZemSetScale(8), selected ? s.brushAccentSoft : hot ? s.brushRowHover : s.brushPanel2);
    DrawRound(f, box, ZemSetScale(8),
              armed ? s.brushErr : selected ? s.brushAccent : hot ? s.brushBorderStrong : s.brushBorder, 1);
    const ZemRect d = ZemRuleChipDeleteRect(box);
    Text(f, list[i].wildcard, s.fmtControl, {box.left + ZemSetScale(12), box.top, d.left - ZemSetScale(2), box.bottom},
         s.brushText);
    const float dc = (d.left + d.right) / 2;
    ZemBrush* mark;
    if (armed) {
      FillRound(f, d, ZemSetScale(6), s.brushErr);
      mark = s.brushWhite;
    } else {
      mark = hot && s.hoverRowButton ? s.brushErr : hot ? s.brushText : s.brushTextFaint;
    }
    Text(f, L"×", s.fmtControl, {dc - ZemSetScale(4), box.top, dc + ZemSetScale(4), box.bottom}, mark);
    // The tooltip is only noted in the frame here, because later chips, rows and cards would paint
    // over it. DrawTooltip shows it after the cards. With the pointer on one chip, at most one
    // chip gets past this line in a row.
    if (!hot) continue;
    if (armed) {
      f.tip = {true, ZemTr(L"设置.内容搜索限制.确认删除"), s.brushErr, box.left, box.top, box.bottom};
    } else if (s.tooltipShown && s.tooltipRow == ref) {
      f.tip = {true, ZemRuleChipTooltip(list[i], r.chipList), s.brushText, box.left, box.top, box.bottom};
    }
  }
}

void Tabs(Frame& f, const ZemSetRow& r, bool rowHot, float ry) {
  ZemSettingsState& s = f.s;
  const size_t n = std::min(r.tabRects.size(), r.tabTitles.size());
  for (size_t i = 0; i < n; ++i) {
    ZemRect box = r.tabRects[i];
    box.top += ry, box.bottom += ry;
    if (box.bottom < 0 || box.top > f.H) continue;
    const bool selected = static_cast<int>(i) == r.tabSelected;
    // A selected tab is not treated as hot, so moving the pointer over it changes none of its
    // colours.
    const bool hot = rowHot && !selected && static_cast<int>(i) == s.hoverListRow;
    ZemBrush* fill = selected ? s.brushAccentSoft : hot ? s.brushRowHover : s.brushPanel2;
    ZemBrush* outline = selected ? s.brushAccent : hot ? s.brushBorderStrong : s.brushBorder;
    ZemBrush* title = selected ? s.brushAccent : hot ? s.brushText : s.brushTextDim;
    if (box.right > box.left && box.bottom > box.top) {
      FillRound(f, box, ZemSetScale(8), fill);
      DrawRound(f, box, ZemSetScale(8), outline, 1);
    }
    Text(f, r.tabTitles[i], s.fmtControl, {box.left + ZemSetScale(14), box.top, box.right - ZemSetScale(14), box.bottom},
         title);
  }
}

void Gallery(Frame& f, const ZemSetCard& card, int k, int index, const ZemSetRow& r, bool rowHot, float ry) {
  ZemSettingsState& s = f.s;
  const ZemGalleryTileSize g = ZemGalleryTileGeometry(r.galleryKind);
  const std::wstring x = ZemGalleryExplanation(card.rows, k, index, r);
  // The header is told to expect an explanation if one of the tiles has a hint, even when the text
  // for the present state is empty. The flag thus stays the same while the pointer moves between
  // tiles with and without hints.
  bool hasExplanation = !x.empty();
  for (const std::wstring& h : r.galleryHints) hasExplanation = hasExplanation || !h.empty();
  ZemGalleryPaintHeader(r, f.pageLeft + ZemSetScale(18), f.pageRight - ZemSetScale(18), ry + ZemSetScale(2), true,
                        hasExplanation, x);
  // Kinds below zero or beyond kZemGalleryDriveBar are handled like skin galleries. Other kinds
  // get no brush set, and their pictures use the window's own background brush.
  const bool skins = r.galleryKind == kZemGallerySkins || r.galleryKind > kZemGalleryDriveBar || r.galleryKind < 0;
  // The sets have to exist before the loop asks for them by tile index. A tile that still gets
  // none, or one without bg1, is filled with brushBg.
  if (skins && !r.galleryPalettes.empty()) ZemSkinBrushSetsEnsure(r.galleryPalettes);
  const float P = ZemSetScale(g.previewHeight), C = ZemSetScale(g.captionHeight);
  const size_t n = std::min(r.galleryRects.size(), r.galleryLabels.size());
  for (size_t i = 0; i < n; ++i) {
    ZemRect tile = r.galleryRects[i];
    tile.top += ry, tile.bottom += ry;
    if (tile.bottom < 0 || tile.top > f.H) continue;
    const float t = tile.top, l = tile.left, rt = tile.right;
    const ZemRect picture{l, t, rt, t + P};
    const bool selected = static_cast<int>(i) == r.gallerySelected;
    const bool hot = rowHot && static_cast<int>(i) == s.hoverListRow;
    const ZemSkinBrushSet* set = skins ? ZemSkinBrushSetAt(i) : nullptr;
    // The selection's halo is filled 4 units larger than the picture on each side and before it,
    // so the picture covers the middle and leaves a rim.
    if (selected)
      FillRound(f, {l - ZemSetScale(4), t - ZemSetScale(4), rt + ZemSetScale(4), t + P + ZemSetScale(4)},
                ZemSetScale(14), s.brushAccentSoft);
    FillRound(f, picture, ZemSetScale(12), set && set->bg1 ? set->bg1 : s.brushBg);
    if (selected)
      DrawRound(f, picture, ZemSetScale(12), s.brushAccent, 2);
    else
      DrawRound(f, picture, ZemSetScale(12), hot ? s.brushBorderStrong : s.brushBorder, 1);
    ZemGalleryPaintPreview(r, static_cast<int>(i), picture, set);
    // The radio mark sits in the caption strip under the picture, centred 9 units from the tile's
    // left edge; the label starts at 22 to clear it. The empty ring has radius 6.25 and a stroke
    // of 1.5, so its outer edge is at 6.25 + 0.75 = 7, the size of the filled disc used when
    // selected.
    const ZemPoint mark{l + ZemSetScale(9), t + P + C / 2};
    if (selected) {
      const ZemEllipse outer{mark, ZemSetScale(7), ZemSetScale(7)}, inner{mark, ZemSetScale(2.8f), ZemSetScale(2.8f)};
      if (s.brushAccent) ZemActiveOps->FillEllipse(f.t, &outer, s.brushAccent);
      if (s.brushBg) ZemActiveOps->FillEllipse(f.t, &inner, s.brushBg);
    } else if (s.brushBorderStrong) {
      const ZemEllipse ring{mark, ZemSetScale(6.25f), ZemSetScale(6.25f)};
      ZemActiveOps->DrawEllipse(f.t, &ring, s.brushBorderStrong, ZemSetScale(1.5f), nullptr);
    }
    Text(f, r.galleryLabels[i], s.fmtLabel, {l + ZemSetScale(22), t + P, rt, t + P + C},
         selected ? s.brushText : s.brushTextDim);
  }
}

bool HotkeyWarning(const ZemSetRow& r) {
  if (r.id != 330) return false;
  // The warning needs a chosen key that is not registered. A key of 0 means that none is set and
  // gives no warning, and neither does the lack of a target window.
  const ZemSearchWindow* w = ZemSettingsTargetWindow();
  return w && w->hotKeyVirtualKey != 0 && !w->hotKeyRegistered;
}

void LabelAndExplanation(Frame& f, const ZemSetRow& r, float ry, float rb, float right) {
  ZemSettingsState& s = f.s;
  const float left = f.pageLeft + ZemSetScale(18);
  // ext is the room taken by the controls at the right. At scale 1, a control of 80 and a second
  // button of 60 give 80 + 60 + 10 = 150, and the text ends another 14 before that, at right -
  // 164. Row places the second button with the same gap of 10, so the two must agree.
  const float ext = r.controlWidth + (r.secondaryWidth > 0 ? r.secondaryWidth + ZemSetScale(10) : 0);
  float edge = r.kind == kZemSetNote        ? right
               : r.kind == kZemSetTextField ? right - ZemSetScale(272)
                                            : right - (ext > 0 ? ext + ZemSetScale(14) : 0);
  // In a stacked note the second button stands beside the label and not beside the explanation.
  // Only the label is shortened for it; the explanation keeps the full width and starts at 36
  // units instead of 26 to clear the button.
  const bool inlineSecondary = r.stacked && r.kind == kZemSetNote && r.secondaryId != 0 && r.secondaryWidth > 0;
  const float labelEdge = inlineSecondary ? std::min(edge, right - r.secondaryWidth - ZemSetScale(14)) : edge;
  ZemBrush* labelBrush = r.disabled ? s.brushTextFaint : s.brushText;
  ZemBrush* hintBrush = r.warn ? s.brushWarn : s.brushTextFaint;
  if (r.explanation.empty()) {
    Text(f, r.label, s.fmtLabel, {left, ry, labelEdge, rb}, labelBrush);
    return;
  }
  if (r.stacked) {
    if (!r.label.empty()) Text(f, r.label, s.fmtLabel, {left, ry + ZemSetScale(6), labelEdge, ry + ZemSetScale(26)}, labelBrush);
    const float e = inlineSecondary ? ry + ZemSetScale(36) : r.label.empty() ? ry + ZemSetScale(6) : ry + ZemSetScale(26);
    Text(f, r.explanation, s.fmtHint, {left, e, edge, rb - ZemSetScale(6)}, hintBrush);
    return;
  }
  const float mid = (ry + rb) / 2;
  Text(f, r.label, s.fmtLabel, {left, ry + ZemSetScale(8), labelEdge, mid - ZemSetScale(2)}, labelBrush);
  // A link needs a rectangle from the layout, a word and a target. Without one of them the
  // explanation takes the plain text path, which needs no text layout object.
  const bool link = !r.linkRects.empty() && r.linkWord && r.linkTarget;
  if (!link) {
    Text(f, r.explanation, s.fmtHint, {left, mid - ZemSetScale(4), edge, rb - ZemSetScale(6)}, hintBrush);
    return;
  }
  const float maxHeight = (rb - ZemSetScale(6)) - (mid - ZemSetScale(4));
  if (maxHeight <= 0 || !s.fmtHint || !s.brushTextFaint) return;
  ZemTextLayout* l = nullptr;
  if (ZemActiveOps->CreateTextLayout(r.explanation.c_str(), static_cast<uint32_t>(r.explanation.size()), s.fmtHint,
                                     edge - left, maxHeight, &l) < 0 ||
      !l)
    return;
  // The colour and underline apply to the first occurrence of the word. If the text does not
  // contain it, as can happen with a translation, the explanation is still drawn, without the link
  // styling.
  const size_t at = r.explanation.find(r.linkWord);
  if (at != std::wstring::npos) {
    const ZemTextRange range{static_cast<uint32_t>(at),
                             static_cast<uint32_t>(std::char_traits<wchar_t>::length(r.linkWord))};
    if (s.brushAccent) ZemActiveOps->SetRangeBrush(l, s.brushAccent, range);
    ZemActiveOps->SetRangeUnderline(l, true, range);
  }
  ZemActiveOps->DrawTextLayout(f.t, {left, mid - ZemSetScale(4)}, l, s.brushTextFaint, 0);
  // The layout belongs to this function once it has been created and is given back here after
  // drawing.
  ZemCachedLayoutFree(l);
}

void Row(Frame& f, const ZemSetCard& card, int k, int index, float cardTop, float cardBottom) {
  ZemSettingsState& s = f.s;
  const ZemSetRow& r = card.rows[index];
  // Row positions are in page coordinates, with y = 0 at the top of the unscrolled page. A row at
  // 900 with the page scrolled by 700 is drawn at 200.
  const float ry = r.y - s.scrollY, rb = ry + r.height;
  if (rb < cardTop || ry > cardBottom || rb < 0 || ry > f.H) return;
  // Rows draw from 8s inside the card (a gallery's selection reaches 4s
  // above its tiles): nothing of them lies in the strips beside a card.
  if (!Meets(f, {f.pageLeft + ZemSetScale(8) - 2, ry - ZemSetScale(6), f.pageRight - ZemSetScale(8) + 2,
                 rb + ZemSetScale(6)},
             0))
    return;
  const float cy = (ry + rb) / 2, right = f.pageRight - ZemSetScale(18);
  const bool under = k * 1000 + index == s.hoverWidget;
  // hoverPart tells which control of the row the pointer is on: 1 for the main one, 2 for the
  // second button. Chips, tabs and galleries receive the row's own hover state instead and find
  // the item through hoverListRow.
  const bool hot = under && s.hoverPart == 1;
  // The highlight is for notes that carry an id. It is filled before the row's contents so that
  // the text and button stay on top.
  if (r.kind == kZemSetNote && r.id != 0 && under)
    FillRound(f, {f.pageLeft + ZemSetScale(8), ry + 1, f.pageRight - ZemSetScale(8), rb - 1}, ZemSetScale(8),
              s.brushRowHover);
  switch (r.kind) {
    case kZemSetSwitch: {
      const ZemRect box{right - ZemSetScale(42), cy - ZemSetScale(12), right, cy + ZemSetScale(12)};
      const ZemToggleBrushes enabled{s.brushAccent, s.brushBorderStrong, s.brushWhite, s.brushBorderStrong};
      const ZemToggleBrushes disabled{s.brushBorder, s.brushPanel2, s.brushTextFaint, nullptr};
      ZemDrawToggle(f.t, s.scale, &box, r.disabled ? &disabled : &enabled, r.on, hot);
      break;
    }
    case kZemSetButton:
      ZemSetPaintButton(right, cy, r.value, r.danger, ZemSetIsDropdownId(r.id), hot);
      break;
    case kZemSetHotkeyButton:
      ZemSetPaintHotkeyButton(right, cy, r.value, HotkeyWarning(r), hot);
      break;
    case kZemSetTextField:
      // The text field's box lives in the state and not in a vector, so rows of this kind share a
      // single edit box.
      Attach(&s.excludeEdit, f.hwnd);
      DrawEditBox(f, &s.excludeEdit, TextFieldBox(right, cy), ZemTr(L"设置.数据维护.路径占位"));
      break;
    case kZemSetTableEntry:
      TableEntry(f, r, ry, rb);
      ZemSetPaintButton(right, cy, r.value, r.danger, false, hot);
      break;
    case kZemSetDocument:
      // The document is placed at the row's own top, which can be far above the window, and is
      // also told which span is visible. In a window 600 high, a row from -1200 to 3800 passes 0
      // to 600.
      if (r.document)
        ZemMdViewPaint(r.document, f.t, f.pageLeft + ZemSetScale(18), ry, ZemSetScale(1), std::max(ry, 0.0f),
                       std::min(rb, f.H));
      break;
    case kZemSetRuleChips:
      Chips(f, r, under, ry);
      break;
    case kZemSetTabs:
      Tabs(f, r, under, ry);
      break;
    case kZemSetGallery:
      Gallery(f, card, k, index, r, under, ry);
      break;
    default:
      break;
  }
  // A stacked note's second button goes at the right edge near the top, level with the label. In
  // other rows it stands to the left of the main control, whose width must therefore be known from
  // the layout.
  if (r.secondaryId != 0 && r.secondaryWidth > 0) {
    const bool secondaryHot = under && s.hoverPart == 2;
    if (r.stacked && r.kind == kZemSetNote)
      ZemSetPaintButton(right, ry + ZemSetScale(18), r.secondaryText, r.secondaryDanger, false, secondaryHot);
    else
      ZemSetPaintButton(right - r.controlWidth - ZemSetScale(10), cy, r.secondaryText, r.secondaryDanger, false,
                        secondaryHot);
  }
  // This relies on the order of the row kinds: those up to kZemSetTableEntry get a label and
  // explanation here, later ones paint their own text. A new kind has to be put on the right side
  // of that boundary.
  if (r.kind <= kZemSetTableEntry) LabelAndExplanation(f, r, ry, rb, right);
}

void Cards(Frame& f) {
  ZemSettingsState& s = f.s;
  for (size_t k = 0; k < s.sections.size(); ++k) {
    const ZemSetCard& card = s.sections[k];
    const float top = card.top - s.scrollY, bottom = top + card.height;
    if (bottom < 0 || top > f.H) continue;
    const ZemRect box{f.pageLeft, top, f.pageRight, bottom};
    if (!Meets(f, box, 2)) continue;
    // The ground on whole pixels (the outline hides its edge): the back end
    // fills such a card quickly, a fractional one pixel by pixel.
    // The card's figure is cut a corner's height beyond the area drawn (the
    // client, or a partial pass's part): Wine's GDI+ strokes a tall figure
    // whole, however clipped, and a card of 1024 rows is 40,000 pixels tall.
    ZemRect figure = box;
    const float beyond = std::ceil(ZemSetScale(12)) + 4;
    // At scale 1 beyond is 12 + 4 = 16. A card from -5000 to 35000 in a client 800 high becomes a
    // figure from -16 to 816. The rounded corners made by the cut lie outside the clip, so the
    // visible sides stay straight.
    figure.top = std::max(box.top, std::floor(f.clip.top - beyond));
    figure.bottom = std::min(box.bottom, std::ceil(f.clip.bottom + beyond));
    const ZemRect ground{std::round(figure.left), std::round(figure.top), std::round(figure.right),
                         std::round(figure.bottom)};
    FillRound(f, ground, std::round(ZemSetScale(12)), s.brushPanel);
    ZemSetPaintCardOutline(f.t, figure, ZemSetScale(12), s.brushBorder, f.partial ? &f.clip : nullptr);
    const ZemRect title{f.pageLeft + ZemSetScale(18), top + ZemSetScale(8), f.pageRight - ZemSetScale(18),
                        top + ZemSetScale(34)};
    if (Meets(f, title, 2)) Text(f, card.title, s.fmtTitle, title, s.brushTextFaint);
    const ZemRect sep{f.pageLeft + ZemSetScale(18), top + ZemSetScale(38), f.pageRight - ZemSetScale(18),
                      top + ZemSetScale(38) + 1};
    if (s.brushBorder && Meets(f, sep, 2)) ZemActiveOps->FillRect(f.t, &sep, s.brushBorder);
    // Row frames lie 10s inside the card.
    if (Meets(f, {f.pageLeft + ZemSetScale(10), top, f.pageRight - ZemSetScale(10), bottom}, 2) &&
        ZemSetDrawRowFrames(card, f.pageLeft, f.pageRight, top, bottom, false) > 1)
      ZemSetDrawRowFrames(card, f.pageLeft, f.pageRight, f.partial ? std::max(top, f.clip.top - 2) : top,
                          f.partial ? std::min(bottom, f.clip.bottom + 2) : bottom, true);
    // Rows follow the ground, outline and row frames because they paint over them. The loop visits
    // the whole card, and Row drops what is out of view.
    for (size_t i = 0; i < card.rows.size(); ++i) Row(f, card, static_cast<int>(k), static_cast<int>(i), top, bottom);
  }
}

void DrawTooltip(Frame& f) {
  ZemSettingsState& s = f.s;
  if (!f.tip.shown || !s.fmtControl || !s.brushMenuBg) return;
  const float tw = ZemMeasureTextWidth(f.tip.text.c_str(), s.fmtControl);
  const float bw = tw + ZemSetScale(22), bh = ZemSetScale(26);
  const float least = f.pageLeft + ZemSetScale(6);
  // std::clamp needs its lower limit not to exceed the upper one, which the inner max ensures on a
  // narrow page. A tooltip wider than the page then starts at the left limit and runs out to the
  // right.
  const float x = std::clamp(f.tip.left, least, std::max(least, f.pageRight - ZemSetScale(6) - bw));
  // The tooltip goes above the chip and moves below it when there is no room. At scale 1 a chip at
  // 20 gives 20 - 26 - 6 = -12, so the tooltip starts 6 under the chip's bottom.
  float y = f.tip.top - bh - ZemSetScale(6);
  if (y < 0) y = f.tip.bottom + ZemSetScale(6);
  // The area tested includes the shadow, which reaches 2 units further right and 3 further down
  // than the panel. Testing the panel alone would leave parts of the shadow undrawn.
  if (!Meets(f, {x, y, x + bw + ZemSetScale(2), y + ZemSetScale(29)}, 2)) return;
  FillRound(f, {x + ZemSetScale(2), y + ZemSetScale(3), x + bw + ZemSetScale(2), y + ZemSetScale(29)}, ZemSetScale(7),
            s.brushShade);
  FillRound(f, {x, y, x + bw, y + bh}, ZemSetScale(7), s.brushMenuBg);
  Text(f, f.tip.text, s.fmtControl, {x + ZemSetScale(11), y, x + ZemSetScale(11) + tw + ZemSetScale(4), y + bh},
       f.tip.brush);
}

void PageThumb(Frame& f) {
  ZemSettingsState& s = f.s;
  float top = 0, height = 0;
  if (!ZemSetPageScrollbar(f.H, &top, &height, nullptr) ||
      !Meets(f, {f.W - ZemSetScale(6), top, f.W - ZemSetScale(3), top + height}, 2))
    return;
  FillRound(f, {f.W - ZemSetScale(6), top, f.W - ZemSetScale(3), top + height}, ZemSetScale(1.5f),
            s.hoverScrollbar == 1 ? s.brushTextFaint : s.brushBorderStrong);
}

void DropFocusOfUndrawn(Frame& f) {
  auto drop = [&f](ZemEditBox* box) {
    // An empty rectangle means that the last frame did not place the box, since the rectangles are
    // cleared before they are filled in. The check thus holds only after a whole frame or
    // RecordEditRects, and the parts path does not call it.
    if (!box || !box->focused || box->rect.top < box->rect.bottom) return;
    const bool caretWasActive = box->caretState.active;
    box->focused = false;
    // A running caret is stopped and put back in its visible phase, so the box starts with a shown
    // caret when it next gets the focus. Restarting the blink lets the caret's window take in the
    // change.
    if (caretWasActive) {
      box->caretState.active = false;
      box->caretState.phaseOn = true;
      if (box->caretState.window) ZemCaretRestartBlink(&box->caretState);
    }
    box->selecting = false;
    box->anchor = -1;
    // The frame just drawn may still show what depended on the focus, so another one is requested
    // for the whole window. It does not loop, because the box is no longer focused next time.
    Invalidate(f.hwnd);
  };
  drop(&f.s.excludeEdit);
  for (auto* boxes : {&ZemCategoryEditBoxes(), &ZemAliasEditBoxes(), &ZemFavoriteEditBoxes()})
    for (auto& b : *boxes) drop(b.get());
}

// ---- What the back buffer holds ----
// Everything a frame's pixels follow besides the layout's rows and the page
// offset: a frame drawn under the same key may be drawn again in parts.
struct PaintedKey {
  ZemRenderTarget* target = nullptr;
  float W = 0, H = 0, scale = 0, sidebarScrollY = 0;
  // These two counters stand for the colours and for the layout's contents. A raised count makes
  // the key differ, which spares comparing palettes and rows one by one.
  int64_t palette = 0, layouts = 0;
  int32_t page = 0, tab = 0, hoverWidget = 0, hoverCategory = 0, hoverListRow = 0, hoverPart = 0,
          hoverScrollbar = 0;
  bool hoverRowButton = false, tooltipShown = false, groupExpanded = false, recording = false, dialog = false;
  ZemChipRef tooltipRow, armed;
  std::vector<ZemChipRef> selected;
  // The default comparison takes in each member, so a new field is compared without further work,
  // but KeyOf has to fill it. State that changes pixels and is absent from the key can leave old
  // pixels in a partly drawn frame.
  bool operator==(const PaintedKey&) const = default;
};

// The page offset is kept apart from the key because a different offset need not force a full
// frame: Paint may move the kept pixels instead.
struct Painted {
  bool valid = false;
  PaintedKey key;
  float scrollY = 0;
};
Painted g_painted;

// Has to be called after the layout and the clamping of the sidebar offset, since both can change
// values read here. Hover and selection are included although they touch few pixels, so a change
// in them leads to a full frame.
PaintedKey KeyOf(const Frame& f) {
  const ZemSettingsState& s = f.s;
  PaintedKey k;
  k.target = s.renderTarget, k.W = f.W, k.H = f.H, k.scale = s.scale * ZemZoomFactor();
  k.sidebarScrollY = s.sidebarScrollY, k.palette = ZemPaletteGeneration, k.layouts = ZemSetLayoutBuilds();
  k.page = s.pageId, k.tab = s.tabIndex, k.hoverWidget = s.hoverWidget, k.hoverCategory = s.hoverCategory;
  k.hoverListRow = s.hoverListRow, k.hoverPart = s.hoverPart, k.hoverScrollbar = s.hoverScrollbar;
  k.hoverRowButton = s.hoverRowButton, k.tooltipShown = s.tooltipShown, k.groupExpanded = s.windowGroupExpanded;
  k.recording = s.recordingHotkey, k.dialog = s.rebuildDialog.open, k.tooltipRow = s.tooltipRow;
  k.armed = s.armedDelete, k.selected = s.selectedRules;
  return k;
}

// A page scroll announced to the next frame: from the painted offset to `to`.
struct PendingScroll {
  bool pending = false;
  float from = 0, to = 0;
};
// Paint takes this and clears it whether or not it can use it, so an announcement reaches one
// frame at most.
PendingScroll g_scroll;

// Notices are painted over the page at a place that does not depend on the page offset. Moving the
// page's pixels would drag them along, so a scrolled frame is ruled out while some are shown.
bool NoticesShown(HWND hwnd) {
  const ZemWindowNotices* n = ZemNoticesOf(hwnd);
  return n && !n->notices.empty();
}

// Where a page scroll by d (new offset - old, whole pixels) keeps pixels:
// inside each card's straight part, off its outline (the rows of a card do
// not depend on where the card is). Each band is given at its new place; its
// source rows (y + d) lie in the old frame, off the buffer's first and last
// rows (GDI+ draws a figure cut by the buffer's edge a little differently
// from the same figure moved).
std::vector<RECT> KeptBands(float H, float pageLeft, float pageRight, float scrollY, int d) {
  const ZemSettingsState& s = ZemSettings();
  std::vector<RECT> bands;
  const int left = static_cast<int>(std::ceil(pageLeft)) + 2, right = static_cast<int>(std::floor(pageRight)) - 2;
  const float inset = std::ceil(ZemSetScale(12)) + 2;
  if (left >= right) return bands;
  const int height = static_cast<int>(H);
  for (const ZemSetCard& card : s.sections) {
    const float top = card.top - scrollY;
    int y0 = static_cast<int>(std::ceil(top + inset)), y1 = static_cast<int>(std::floor(top + card.height - inset));
    // Both the target row y and the source row y + d must stay within 1 and H - 1. With H = 600
    // and d = 40, targets run from 1 to 559 and are read from 41 to 599; with d = -40, targets run
    // from 41 to 599 and are read from 1 to 559.
    y0 = std::max({y0, 1, 1 - d}), y1 = std::min({y1, height - 1, height - 1 - d});
    // A card too short to have a straight part, or one out of view, gives an empty range and no
    // band. Its area is then redrawn as part of a gap.
    if (y0 < y1) bands.push_back(RECT{left, y0, right, y1});
  }
  return bands;
}

// The first column right of the divider's pixels (a page scroll moves neither).
int PageStripLeft(float sidebarWidth) { return static_cast<int>(std::floor(sidebarWidth)) + 3; }

// What a page scroll leaves to draw: the page area outside the kept bands
// (the narrow strips beside the cards, the gaps between bands).
std::vector<RECT> ScrollExposed(const std::vector<RECT>& bands, int pageX, int W, int H) {
  std::vector<RECT> out;
  if (bands.empty()) {
    out.push_back(RECT{pageX, 0, W, H});
    return out;
  }
  // The first band's sides serve for the whole list because KeptBands gives its bands the same
  // left and right.
  const int left = bands.front().left, right = bands.front().right;
  out.push_back(RECT{pageX, 0, left, H});
  out.push_back(RECT{right, 0, W, H});
  // The sweep expects the bands from top to bottom. With H = 600 and bands 20 to 200 and 230 to
  // 580, it adds the gaps 0 to 20, 200 to 230 and 580 to 600.
  int y = 0;
  for (const RECT& b : bands) {
    if (b.top > y) out.push_back(RECT{left, y, right, b.top});
    y = std::max<int>(y, b.bottom);
  }
  if (y < H) out.push_back(RECT{left, y, right, H});
  return out;
}

// Parts of the back buffer can be kept only where the back end keeps it
// between frames and the frame can be read.
bool KeepsFrames(ZemRenderTarget* t, float W, float H) {
  // The surface must match the client size exactly. After a resize the old pixels no longer fit
  // the frame, so it is drawn whole.
  int w = 0, h = 0;
  return ZemGdiPlusActive && ZemGdiSurfacePixels(t, &w, &h) && w == static_cast<int>(W) &&
         h == static_cast<int>(H);
}

// The rectangles of a region (null: none, or too many to draw one by one).
std::vector<RECT> RectsOf(HRGN region) {
  std::vector<RECT> out;
  if (!region) return out;
  // The first call returns the size needed and the second fills the buffer. A failure of either
  // gives an empty list, which Paint answers with a full frame.
  const DWORD bytes = GetRegionData(region, 0, nullptr);
  if (bytes == 0) return out;
  std::vector<char> data(bytes);
  auto* rd = reinterpret_cast<RGNDATA*>(data.data());
  if (GetRegionData(region, bytes, rd) == 0) return out;
  const RECT* r = reinterpret_cast<const RECT*>(rd->Buffer);
  out.assign(r, r + rd->rdh.nCount);
  return out;
}

// The edit rectangles a whole frame would record, without drawing (the page
// moved under the boxes).
void RecordEditRects(Frame& f) {
  // Follows the same visibility tests and cell geometry as Cards, Row and TableEntry, and has to
  // be changed along with them. Clearing the rectangles first leaves boxes that scrolled out of
  // view empty, which is how DropFocusOfUndrawn finds them.
  ZemSettingsState& s = f.s;
  s.excludeEdit.rect = ZemRect{0, 0, 0, 0};
  for (auto* boxes : {&ZemCategoryEditBoxes(), &ZemAliasEditBoxes(), &ZemFavoriteEditBoxes()})
    for (auto& b : *boxes)
      if (b) b->rect = ZemRect{0, 0, 0, 0};
  const float right = f.pageRight - ZemSetScale(18);
  for (const ZemSetCard& card : s.sections) {
    const float top = card.top - s.scrollY, bottom = top + card.height;
    if (bottom < 0 || top > f.H) continue;
    for (const ZemSetRow& r : card.rows) {
      const float ry = r.y - s.scrollY, rb = ry + r.height, cy = (ry + rb) / 2;
      if (rb < top || ry > bottom || rb < 0 || ry > f.H) continue;
      if (r.kind == kZemSetTextField) s.excludeEdit.rect = EditRectOf(TextFieldBox(right, cy));
      if (r.kind != kZemSetTableEntry) continue;
      auto& boxes = BoxesOf(r);
      const size_t first = FirstCell(r, boxes.size());
      if (first == std::wstring::npos) continue;
      for (int c = 0; c < r.entryColumns; ++c)
        if (ZemEditBox* box = boxes[first + c].get())
          box->rect = EditRectOf(ZemSetEntryCellRect(r, c, f.pageLeft, f.pageRight, ry, rb));
    }
  }
}

// Moves the kept bands by the scroll inside the back buffer (the DIB that
// GDI and GDI+ draw into), row by row in the order that reads every row
// before it is written: an exact copy, where a copy drawn as a bitmap blends
// a corner pixel. False when nothing is kept.
bool MoveKeptPixels(Frame& f, const std::vector<RECT>& bands, int d) {
  int w = 0, h = 0;
  auto* px = const_cast<uint32_t*>(ZemGdiSurfacePixels(f.t, &w, &h));
  if (!px || bands.empty() || d == 0) return false;
  std::vector<std::pair<int, const RECT*>> rows;
  for (const RECT& b : bands)
    for (int y = b.top; y < b.bottom; ++y)
      if (y >= 0 && y < h && y + d >= 0 && y + d < h && b.left >= 0 && b.right <= w) rows.push_back({y, &b});
  // Each target row y reads from y + d, so the order decides whether a source is overwritten too
  // early. With d = 40, row 100 reads row 140, and going downwards row 140 is written later. With
  // d = -40, row 140 reads row 100, so the order is upwards.
  std::sort(rows.begin(), rows.end(),
            [d](const auto& a, const auto& b) { return d > 0 ? a.first < b.first : a.first > b.first; });
  for (const auto& [y, b] : rows)
    std::memmove(px + static_cast<size_t>(y) * w + b->left, px + static_cast<size_t>(y + d) * w + b->left,
                 static_cast<size_t>(b->right - b->left) * sizeof(uint32_t));
  return true;
}

// One pass of the frame, back to front, inside f.clip.
void Draw(Frame& f, float sidebarWidth, const ZemSidebarRow* rows, int n) {
  ZemSettingsState& s = f.s;
  const ZemRect all{0, 0, f.W, f.H};
  // The clip pushed here is popped on the last line, so a return added in between would leave it
  // on the target.
  if (f.partial) ZemActiveOps->PushClip(f.t, &f.clip, 0);
  const ZemRect& ground = f.partial ? f.clip : all;
  if (s.backgroundBrush) {
    ZemActiveOps->FillRect(f.t, &ground, s.backgroundBrush);
  } else if (s.brushBg) {
    const ZemColor c = ZemActiveOps->GetBrushColor(s.brushBg);
    // Clear is given no rectangle, so a partial pass fills its clip with a temporary brush of the
    // same colour instead.
    if (f.partial) {
      ZemBrush* b = nullptr;
      if (ZemActiveOps->CreateSolidBrush(f.t, &c, &b) >= 0 && b) ZemActiveOps->FillRect(f.t, &ground, b);
      ZemReleaseBrush(b);
    } else {
      ZemActiveOps->Clear(f.t, &c);
    }
  }
  const ZemRect divider{sidebarWidth, 0, sidebarWidth + 1, f.H};
  if (s.brushBorder && Meets(f, divider, 1)) ZemActiveOps->FillRect(f.t, &divider, s.brushBorder);
  Sidebar(f, sidebarWidth, rows, n);
  // A partial pass visits just the rows that meet its clip. Clearing the rectangles there would
  // make boxes elsewhere look undrawn, although their pixels are still on screen.
  if (!f.partial) {
    s.excludeEdit.rect = ZemRect{0, 0, 0, 0};
    for (auto* boxes : {&ZemCategoryEditBoxes(), &ZemAliasEditBoxes(), &ZemFavoriteEditBoxes()})
      for (auto& b : *boxes)
        if (b) b->rect = ZemRect{0, 0, 0, 0};
  }
  // The same Frame serves several passes, and a tooltip left from one clip must not appear in the
  // next.
  f.tip = Tooltip{};
  Cards(f);
  DrawTooltip(f);
  PageThumb(f);
  if (s.rebuildDialog.open) ZemRebuildDialogPaint(f.W, f.H);
  if (!f.partial) DropFocusOfUndrawn(f);
  ZemPaintNotices(f.hwnd, f.t, f.W, f.H, ZemSetScale(1));
  if (f.partial) ZemActiveOps->PopClip(f.t);
}

// kFull redraws the client, kParts redraws the update region's rectangles in place, and kScrolled
// moves the kept bands first and then draws the strips around them.
enum class FrameKind { kFull, kParts, kScrolled };

void Paint(HWND hwnd, HRGN update) {
  ZemSettingsState& s = ZemSettings();
  // The target window is made current for the whole paint. Each way out has to restore the
  // previous one, including the early return when no render target could be made.
  ZemSearchWindow* previous = ZemSwitchCur(ZemSettingsTargetWindow());
  const bool hadTarget = s.renderTarget != nullptr;
  ZemSetCreateDeviceResources(hwnd);
  if (!s.renderTarget) {
    g_painted.valid = false;
    ZemRestoreCur(previous);
    return;
  }
  // A target made just now holds no frame. The pointer in the key is not enough to tell, since a
  // new target can have the address of the old one.
  if (!hadTarget) g_painted.valid = false;
  if (!s.excludeEdit.caretState.window) Attach(&s.excludeEdit, hwnd);
  // A document waiting for its layout changes the row heights, so its flag has to reach
  // layoutDirty before ZemSetLayout runs.
  for (bool flag : s.documentNeedsLayout) s.layoutDirty = s.layoutDirty || flag;
  ZemSetLayout();
  const ZemSize size = ZemActiveOps->GetPixelSize(s.renderTarget);
  Frame f{s, s.renderTarget, hwnd, static_cast<float>(size.width), static_cast<float>(size.height), 0, 0, {}};
  f.clip = ZemRect{0, 0, f.W, f.H};
  Background(f);
  // The limit needs the content height from the layout above. Content of 900 in a client of 600
  // allows 0 to 300; content shorter than the client gives a limit of 0.
  s.scrollY = std::clamp(s.scrollY, 0.0f, std::max(0.0f, s.contentHeight - f.H));
  const float sidebarWidth = ZemSetSidebarWidth();
  ZemSidebarRow rows[16];
  const int n = ZemSetSidebarRows(rows, 16);
  s.sidebarScrollY = std::clamp(s.sidebarScrollY, 0.0f, std::max(0.0f, ZemSetSidebarContentHeight(n) - f.H));
  // ZemSetPageScrolled works out these edges with the same numbers. If they differed, the strips
  // it invalidates would not match those expected below.
  f.pageLeft = sidebarWidth + ZemSetScale(24);
  f.pageRight = f.W - ZemSetScale(28);

  // Which frame: parts of the last one where only those parts (or the page
  // offset, as announced) changed since.
  const PaintedKey key = KeyOf(f);
  const PendingScroll scroll = g_scroll;
  g_scroll = PendingScroll{};
  FrameKind kind = FrameKind::kFull;
  std::vector<RECT> parts = RectsOf(update);
  const float d = s.scrollY - g_painted.scrollY;
  // Besides an unchanged key, no dialog, tooltip or armed chip may be present. The tooltip is
  // noted by its chip's row, and a partial pass skips that row when only the tooltip's own area
  // meets the clip, which would erase it.
  if (update && g_painted.valid && g_painted.key == key && !parts.empty() && KeepsFrames(f.t, f.W, f.H) &&
      !s.rebuildDialog.open && !s.tooltipShown && !s.armedDelete.Set()) {
    // (A scroll's strips are drawn as they are, however the region cuts them.)
    if (d == 0 && parts.size() <= 24)
      kind = FrameKind::kParts;
    else if (scroll.pending && scroll.from == g_painted.scrollY && scroll.to == s.scrollY && d == std::floor(d) &&
             std::fabs(d) < f.H && !NoticesShown(hwnd))
      kind = FrameKind::kScrolled;
  }
  if (kind != FrameKind::kFull) {
    // All of the client asked for: one whole frame.
    const RECT& r = parts.front();
    if (parts.size() == 1 && r.left <= 0 && r.top <= 0 && r.right >= f.W && r.bottom >= f.H) kind = FrameKind::kFull;
  }
  std::vector<RECT> bands;
  if (kind == FrameKind::kScrolled) {
    // The strips the scroll exposed, drawn as they are (the region would cut
    // them into many bands), when nothing outside them was invalidated too.
    bands = KeptBands(f.H, f.pageLeft, f.pageRight, s.scrollY, static_cast<int>(d));
    const std::vector<RECT> exposed =
        ScrollExposed(bands, PageStripLeft(sidebarWidth), static_cast<int>(f.W), static_cast<int>(f.H));
    // Subtracts the exposed strips from the update region. If something remains, another part of
    // the window was invalidated too and the strips would not cover it, so the frame is drawn
    // whole. A failed region call has the same result.
    HRGN rest = CreateRectRgn(0, 0, 0, 0), strip = CreateRectRgn(0, 0, 0, 0);
    bool inside = rest && strip && CombineRgn(rest, update, nullptr, RGN_COPY) != ERROR;
    for (const RECT& e : exposed) {
      if (!inside) break;
      SetRectRgn(strip, e.left, e.top, e.right, e.bottom);
      inside = CombineRgn(rest, rest, strip, RGN_DIFF) != ERROR;
    }
    RECT left{};
    inside = inside && GetRgnBox(rest, &left) == NULLREGION;
    if (rest) DeleteObject(rest);
    if (strip) DeleteObject(strip);
    if (inside)
      parts = exposed;
    else
      kind = FrameKind::kFull;
  }

  ZemActiveOps->BeginDraw(f.t);
  if (kind == FrameKind::kScrolled) {
    // The pixels move before drawing, while the buffer still holds the last frame. The edit
    // rectangles are then recomputed, because rows inside the kept bands may not be visited by the
    // strip passes.
    if (MoveKeptPixels(f, bands, static_cast<int>(d)))
      RecordEditRects(f);
    else
      kind = FrameKind::kFull;
  }
  if (kind == FrameKind::kFull) {
    f.partial = false;
    Draw(f, sidebarWidth, rows, n);
  } else {
    f.partial = true;
    // Each rectangle gets a complete back-to-front pass under its own clip, so overlapping layers
    // come out in the same order as in a whole frame.
    for (const RECT& r : parts) {
      f.clip = ZemRect{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                       static_cast<float>(r.bottom)};
      Draw(f, sidebarWidth, rows, n);
    }
    if (kind == FrameKind::kScrolled) DropFocusOfUndrawn(f);
  }
  // A lost target takes its contents with it, so the kept frame is forgotten, the resources are
  // released and a new paint is requested, which makes them again.
  if (ZemActiveOps->EndDraw(f.t) == kZemRecreateTarget) {
    g_painted.valid = false;
    ZemSetReleaseDeviceResources();
    if (hwnd) Invalidate(hwnd);
  } else {
    g_painted = Painted{true, key, s.scrollY};
  }
  ZemRestoreCur(previous);
}

}  // namespace

void ZemSetPaint(HWND hwnd) { Paint(hwnd, nullptr); }

// Four pieces, each the same figure narrowed to one side and clipped to that
// side's pixels: Wine's GDI+ strokes a figure over its whole bounding box, so
// a card's outline cost as much as a fill of the card (and was too large for
// the draw memo), while four strips cost little.
void ZemSetPaintCardOutline(ZemRenderTarget* t, const ZemRect& r, float radius, ZemBrush* b, const ZemRect* area) {
  if (!t || !b) return;
  // The corners lie within m of the figure's sides; a narrowed figure's own
  // far side lies beyond its clip.
  const float m = std::ceil(radius) + 2, narrow = 2 * m + 4;
  // A figure less than two narrowed pieces wide or high is stroked whole. At radius 12, m is 14
  // and narrow is 32, so this applies below 64 pixels in either direction. The area is not
  // consulted here.
  if (r.right - r.left < 2 * narrow || r.bottom - r.top < 2 * narrow) {
    const ZemRoundRect whole{r, radius, radius};
    ZemActiveOps->DrawRoundRect(t, &whole, b, 1, nullptr);
    return;
  }
  // The clips meet without overlapping, so no edge pixel is stroked twice and darkened. For a
  // figure from 0 to 100 with radius 12, the top clip covers rows -2 to 14, the sides 14 to 86 and
  // the bottom 86 to 102. The top piece's own lower edge, at 32, falls outside its clip.
  const float l = std::floor(r.left), tp = std::floor(r.top), rt = std::ceil(r.right), bt = std::ceil(r.bottom);
  const struct {
    ZemRect figure, clip;
  } pieces[4] = {
      {{r.left, r.top, r.right, r.top + narrow}, {l - 2, tp - 2, rt + 2, tp + m}},
      {{r.left, r.bottom - narrow, r.right, r.bottom}, {l - 2, bt - m, rt + 2, bt + 2}},
      {{r.left, r.top, r.left + narrow, r.bottom}, {l - 2, tp + m, l + m, bt - m}},
      {{r.right - narrow, r.top, r.right, r.bottom}, {rt - m, tp + m, rt + 2, bt - m}},
  };
  for (const auto& p : pieces) {
    if (area && !(p.clip.left < area->right && p.clip.right > area->left && p.clip.top < area->bottom &&
                  p.clip.bottom > area->top))
      continue;
    const ZemRoundRect piece{p.figure, radius, radius};
    ZemActiveOps->PushClip(t, &p.clip, 0);
    ZemActiveOps->DrawRoundRect(t, &piece, b, 1, nullptr);
    ZemActiveOps->PopClip(t);
  }
}

void ZemSetPaintUpdate(HWND hwnd, HRGN update) { Paint(hwnd, update); }

void ZemSetPageScrolled(HWND hwnd, float from) {
  ZemSettingsState& s = ZemSettings();
  float W = 0, H = 0;
  // An update region still waiting means that the back buffer is not the whole truth. A second
  // wheel step before the paint finds the first one's region here and invalidates the whole
  // window.
  const bool clean = hwnd && !GetUpdateRect(hwnd, nullptr, FALSE);
  g_scroll = PendingScroll{};
  if (!clean || !g_painted.valid || g_painted.scrollY != from || !s.renderTarget || !ZemSetClientSize(&W, &H) ||
      W != g_painted.key.W || H != g_painted.key.H) {
    if (hwnd) Invalidate(hwnd);
    return;
  }
  // The offset the next frame clamps to.
  const float to = std::clamp(s.scrollY, 0.0f, std::max(0.0f, s.contentHeight - H));
  const float d = to - from;
  // Only whole pixel rows can be moved without blending, and a scroll of the client height or more
  // leaves no row in view. From 100 to 140 qualifies; from 100 to 140.5 does not.
  if (d != std::floor(d) || std::fabs(d) >= H) {
    Invalidate(hwnd);
    return;
  }
  g_scroll = PendingScroll{true, from, to};
  const float pageLeft = ZemSetSidebarWidth() + ZemSetScale(24), pageRight = W - ZemSetScale(28);
  // One region, invalidated at once (each call is a round trip to the window server).
  HRGN exposed = CreateRectRgn(0, 0, 0, 0), strip = CreateRectRgn(0, 0, 0, 0);
  bool made = exposed && strip;
  for (const RECT& r : ScrollExposed(KeptBands(H, pageLeft, pageRight, to, static_cast<int>(d)),
                                     PageStripLeft(ZemSetSidebarWidth()), static_cast<int>(W), static_cast<int>(H)))
    made = made && SetRectRgn(strip, r.left, r.top, r.right, r.bottom) &&
           CombineRgn(exposed, exposed, strip, RGN_OR) != ERROR;
  // If building the region failed, the announcement is withdrawn as well, so that the next frame
  // does not try to move pixels.
  if (made) {
    InvalidateRgn(hwnd, exposed, FALSE);
  } else {
    g_scroll = PendingScroll{};
    Invalidate(hwnd);
  }
  // InvalidateRgn does not take over the region, so both handles are deleted here on either path.
  if (exposed) DeleteObject(exposed);
  if (strip) DeleteObject(strip);
}

void ZemSetInvalidateEditBox(HWND hwnd, const ZemEditBox* box) {
  if (!hwnd || !box) return;
  ZemRect area = box->rect;
  // A category's type decides its extension cell's placeholder.
  const auto& categories = ZemCategoryEditBoxes();
  // Category boxes lie in threes, so the type cells are 1, 4, 7 and so on, each followed by its
  // extension cell. A box from another table matches none of them and keeps its own area.
  for (size_t i = 1; i + 1 < categories.size(); i += 3)
    if (categories[i].get() == box && categories[i + 1]) {
      const ZemRect& next = categories[i + 1]->rect;
      area = {std::min(area.left, next.left), std::min(area.top, next.top), std::max(area.right, next.right),
              std::max(area.bottom, next.bottom)};
      break;
    }
  // A box that the last frame did not place has an empty rectangle and nothing on screen to
  // repaint.
  if (!(area.left < area.right && area.top < area.bottom)) return;
  // The frame round the edit rectangle, with its anti-aliased edge.
  const float x = ZemSetScale(10) + 2;
  // Rounding goes outwards so that partly covered pixels are included. At scale 1, x is 12, and an
  // edit area starting at 120.5 gives 108.5, which becomes 108.
  const RECT r{static_cast<LONG>(std::floor(area.left - x)), static_cast<LONG>(std::floor(area.top - 2)),
               static_cast<LONG>(std::ceil(area.right + x)), static_cast<LONG>(std::ceil(area.bottom + 2))};
  InvalidateRect(hwnd, &r, FALSE);
}
