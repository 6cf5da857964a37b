// The top bar (logo, menu button, search-box frame and buttons, filter
// dropdown, window buttons or the more button) and the search box's text
// area with its placeholder hint and capsule example.
#include <cmath>

#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/draw_helpers.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"

// Declared ahead because PaintFilter uses it before its definition. It has to stay outside the
// unnamed namespace, or the declaration would name a different function from the one defined
// below.
std::wstring ZemFrameFilterLabel(const ZemSearchWindow* w);

namespace {

// Indexed by the search mode, 0 to 4, in the same order as kModeHintKeys. A new mode needs an
// entry in both tables and a wider range check in ZemSearchBoxHint.
const wchar_t* const kModeHints[5] = {
    L"输入文件名关键词，支持 * 和 ? 通配符",
    L"输入正则表达式",
    L"输入 SQL 语句 (SELECT ... FROM alltable WHERE ...)",
    L"输入 Lua 过滤表达式 (f 为文件信息)",
    L"输入完整 Lua 程序 (可遍历 db 表)，return ID 数组即结果",
};

// The hint's own text in the window's language; the built-in one when no
// language file has it.
const wchar_t* const kModeHintKeys[5] = {
    L"搜索框.提示通配符", L"搜索框.提示正则", L"搜索框.提示SQL", L"搜索框.提示Lua过滤", L"搜索框.提示Lua程序",
};

// ZemTr hands back the key itself when it has no translation, so a result equal to the key means
// the built-in text is used. The mode indexes both tables unchecked; ZemSearchBoxHint brings it
// into 0 to 4 first.
std::wstring ModeHint(int mode) {
  const std::wstring text = ZemTr(kModeHintKeys[mode]);
  return text == kModeHintKeys[mode] ? std::wstring(kModeHints[mode]) : text;
}

float CX(const ZemRect& r) { return (r.left + r.right) / 2; }
float CY(const ZemRect& r) { return (r.top + r.bottom) / 2; }

// 0x3000 is the full-width space typed with Chinese input methods; it separates words like an
// ordinary one.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == 0x3000; }

void PaintMenuButton(const ZemFrameDraw& d, const ZemSearchWindow* w, const ZemFrameState* f) {
  const ZemRect r = ZemRectOf(w->layout.menuButtonRect);
  if (ZemRectWidth(r) <= 0) return;
  // topBarHover is a set of bits, one per button: 1 clear, 2 history, 4 filter, 8 mode, 16 menu,
  // 32 more. An open menu keeps its button lit after the mouse has left it.
  if ((f->topBarHover & 16) || f->mainMenuOpen) ZemFrameFillRound(d, r, ZemU(6), d.Palette(kZemBrushRowHover));
  // In the compact form the three bars are centred in the button. Otherwise they sit 14 units from
  // the left, leaving room for the label that starts at 24.
  const float x = w->layout.compactMenu ? CX(r) : r.left + ZemU(14), y = CY(r);
  ZemBrush* c = d.Palette(f->mainMenuOpen ? kZemBrushAccent : kZemBrushTextDim);
  for (float dy : {-3.0f, 0.0f, 3.0f})
    ZemFrameLine(d, x - ZemU(4.5f), y + ZemU(dy), x + ZemU(4.5f), y + ZemU(dy), c, 1.4f);
  if (!w->layout.compactMenu)
    ZemFrameText(ZemTr(L"菜单.菜单按钮"), ZemFmtUi, ZemRect{r.left + ZemU(24), r.top, r.right, r.bottom}, c);
}

// Paints from back to front: the box and its border, the progress line, then the glyphs. Moving
// the fill further down would cover what was drawn before it.
void PaintBoxButtons(const ZemFrameDraw& d, const ZemSearchWindow* w, const ZemFrameState* f) {
  const ZemRect box = ZemRectOf(w->layout.searchBoxRect);
  // Frame: panel, darkened while focused.
  ZemColor panel = ZemCurrentPalette[kZemPanel];
  // Each colour channel drops by 13 percent while alpha stays, so the box darkens without becoming
  // more transparent.
  if (w->searchBoxFocused) panel = ZemColor{panel.r * 0.87f, panel.g * 0.87f, panel.b * 0.87f, panel.a};
  ZemFrameFillRound(d, box, ZemU(8), ZemBrushForColor(panel));
  ZemFrameStrokeRound(d, box, ZemU(8), d.Palette(kZemBrushBorder), 1);
  // Progress inside the box while the status bar is hidden.
  if (w->searchStatusShown && !w->showStatusBar) {
    // The two counters are loaded one after the other and may not belong to the same moment, so
    // the quotient can pass 1 and is capped below.
    const int done = w->shared->progressProcessed.load(), total = w->shared->progressTotal.load();
    // Until both counters are at least 1 there is nothing to divide, and a fixed 18 percent shows
    // that work has begun. With 50 of 200 done the ratio is 0.25.
    float ratio = done >= 1 && total >= 1 ? static_cast<float>(done) / static_cast<float>(total) : 0.18f;
    if (ratio > 1) ratio = 1;
    // The line keeps 9 units from either side of the box, clear of the rounded corners of 8. In a
    // box 418 units wide, a ratio of 0.25 covers 100 units.
    const float x0 = box.left + ZemU(9);
    ZemFrameFill(d, ZemRect{x0, box.bottom - ZemU(3), x0 + ratio * (box.right - box.left - ZemU(18)), box.bottom - ZemU(1)},
                 d.Palette(kZemBrushAccent));
  }
  // Mode button: the magnifier.
  const ZemRect mode = ZemRectOf(w->layout.modeButtonRect);
  if (f->modeMenuOpen) ZemFrameFillRound(d, mode, ZemU(6), d.Palette(kZemBrushAccentSoft));
  else if (f->topBarHover & 8) ZemFrameFillRound(d, mode, ZemU(6), d.Palette(kZemBrushRowHover));
  {
    // The lens sits up and left of the centre and the handle runs down to the right. With s at 6
    // units the lens has its centre at -1.2 and a radius of 4.8, so its edge on the diagonal is
    // near 2.2; the handle starts at 2.1 and meets it without a gap.
    const float s = ZemU(6), x = CX(mode), y = CY(mode);
    ZemBrush* c = d.Palette(f->modeMenuOpen ? kZemBrushAccent : kZemBrushTextFaint);
    // DrawEllipse goes straight to the back end here and not through a ZemFrame helper, so the
    // missing brush is handled on the spot.
    if (c) {
      const ZemEllipse e{{x - 0.2f * s, y - 0.2f * s}, 0.8f * s, 0.8f * s};
      ZemActiveOps->DrawEllipse(d.target, &e, c, 1.6f, nullptr);
    }
    ZemFrameLine(d, x + 0.35f * s, y + 0.35f * s, x + s, y + s, c, 1.6f);
  }
  // Clear button, only with text or capsules.
  if (ZemSearchBoxHasContent()) {
    const float x = CX(ZemRectOf(w->layout.clearButtonRect)), y = CY(ZemRectOf(w->layout.clearButtonRect));
    ZemBrush* c = d.Palette((f->topBarHover & 1) ? kZemBrushText : kZemBrushTextFaint);
    ZemFrameLine(d, x - ZemU(5), y - ZemU(5), x + ZemU(5), y + ZemU(5), c, 1.8f);
    ZemFrameLine(d, x + ZemU(5), y - ZemU(5), x - ZemU(5), y + ZemU(5), c, 1.8f);
  }
  // History button: a clock.
  {
    const ZemRect h = ZemRectOf(w->layout.historyButtonRect);
    const float x = CX(h), y = CY(h);
    ZemBrush* c = d.Palette((f->topBarHover & 2) ? kZemBrushText : kZemBrushTextFaint);
    if (c) {
      const ZemEllipse e{{x, y}, ZemU(6.5f), ZemU(6.5f)};
      ZemActiveOps->DrawEllipse(d.target, &e, c, 1.4f, nullptr);
    }
    // Two hands from the centre, one straight up and a shorter one to the lower right.
    ZemFrameLine(d, x, y - ZemU(3.6f), x, y, c, 1.4f);
    ZemFrameLine(d, x, y, x + ZemU(2.8f), y + ZemU(1.8f), c, 1.4f);
  }
}

void PaintFilter(const ZemFrameDraw& d, const ZemSearchWindow* w, const ZemFrameState* f) {
  const ZemRect r = ZemRectOf(w->layout.filterButtonRect);
  // Written as a negated comparison, so a width that is not a number also counts as hidden.
  if (!(r.right - r.left > 0)) return;
  ZemFrameFillRound(d, r, ZemU(8), d.Palette(kZemBrushPanel));
  ZemFrameStrokeRound(d, r, ZemU(8), d.Palette((f->topBarHover & 4) ? kZemBrushBorderStrong : kZemBrushBorder), 1);
  const float y = CY(r), x0 = r.left + ZemU(12);
  ZemBrush* dim = d.Palette(kZemBrushTextDim);
  for (float dy : {-4.0f, 0.0f, 4.0f}) ZemFrameLine(d, x0 - ZemU(4), y + ZemU(dy), x0 + ZemU(4), y + ZemU(dy), dim, 1.3f);
  if (!w->layout.compactFilter)
    ZemFrameText(ZemFrameFilterLabel(w), ZemFmtUi, ZemRect{r.left + ZemU(22), r.top, r.right - ZemU(18), r.bottom},
                 d.Palette(kZemBrushText));
  // The arrow's centre is 12 units from the right edge and it reaches 3 to each side, so it begins
  // at 15. The label above stops at 18 and cannot run into it.
  const float xc = r.right - ZemU(12);
  ZemFrameLine(d, xc - ZemU(3), y - ZemU(1.5f), xc, y + ZemU(1.5f), dim, 1.3f);
  ZemFrameLine(d, xc, y + ZemU(1.5f), xc + ZemU(3), y - ZemU(1.5f), dim, 1.3f);
}

// Where and how a small glyph is drawn: x and y are the button's centre, u the pixels per grid
// unit. It borrows the draw context by pointer, so it must not outlive the paint call that made
// it.
struct GlyphFrame {
  const ZemFrameDraw* d;
  float x, y, u;
  ZemBrush* brush;
  float width;
};

// Maps a 12 by 12 grid onto the button with grid point (6, 6) at its centre. For example (6, 10.5)
// lands 4.5 units straight below the centre.
void PinLine(const GlyphFrame& g, float x1, float y1, float x2, float y2) {
  ZemFrameLine(*g.d, g.x + (x1 - 6) * g.u, g.y + (y1 - 6) * g.u, g.x + (x2 - 6) * g.u, g.y + (y2 - 6) * g.u,
               g.brush, g.width);
}

// Draws pin, minimise, maximise or restore, and close, as buttons 1 to 4, then the more button
// where it is shown. Buttons less than a pixel wide are left out.
void PaintWindowButtons(const ZemFrameDraw& d, const ZemSearchWindow* w, const ZemFrameState* f) {
  const float u = ZemU(1);
  for (int i = 1; i <= 4; ++i) {
    const ZemRect& r = ZemFrameWindowButton(w, i);
    if (r.right - r.left < 1) continue;
    const float x = CX(r), y = CY(r);
    const bool hovered = f->hoveredWindowButton == i;
    if (hovered) ZemFrameFillRound(d, r, 6 * u, i == 4 ? d.res->redBrush : d.Palette(kZemBrushRowHover));
    // The order of the tests matters: a hovered close button is white on red, a pin that is set
    // takes the accent colour, hovered or not, and anything else is dim.
    ZemBrush* c = hovered && i == 4 ? d.res->whiteBrush
                  : (i == 1 && w->topmost) ? d.Palette(kZemBrushAccent)
                                           : d.Palette(kZemBrushTextDim);
    const float sw = 1.5f * u;
    switch (i) {
      case 1: {
        // A set pin is drawn tilted by 45 degrees around the button's centre. The transform acts
        // on the whole target, so it must be reset before the next button or everything painted
        // later would be turned too.
        if (w->topmost) ZemActiveOps->SetRotation(d.target, 45, {x, y});
        const GlyphFrame g{&d, x, y, u, c, sw};
        // The needle comes first; the eight lines after it run round the head and end where they
        // began, at (3.2, 1.5).
        PinLine(g, 6, 10.5f, 6, 5);
        PinLine(g, 3.2f, 1.5f, 8.8f, 1.5f);
        PinLine(g, 8.8f, 1.5f, 8.3f, 4.2f);
        PinLine(g, 8.3f, 4.2f, 10.2f, 6);
        PinLine(g, 10.2f, 6, 10.2f, 7.2f);
        PinLine(g, 10.2f, 7.2f, 1.8f, 7.2f);
        PinLine(g, 1.8f, 7.2f, 1.8f, 6);
        PinLine(g, 1.8f, 6, 3.7f, 4.2f);
        PinLine(g, 3.7f, 4.2f, 3.2f, 1.5f);
        if (w->topmost) ZemActiveOps->ResetTransform(d.target);
        break;
      }
      case 2: ZemFrameLine(d, x - 3.5f * u, y, x + 3.5f * u, y, c, sw); break;
      case 3:
        if (!f->maximised) {
          ZemFrameStrokeRound(d, ZemRect{x - 3.5f * u, y - 3.5f * u, x + 3.5f * u, y + 3.5f * u}, u, c, sw);
        } else {
          // The restore glyph is two overlapping squares. The front one is drawn whole, moved to
          // the lower left; the four lines trace the part of the rear one that shows above and to
          // the right, ending on the front square's right edge.
          ZemFrameStrokeRound(d, ZemRect{x - 3.5f * u, y - 2 * u, x + 2 * u, y + 3.5f * u}, u, c, sw);
          ZemFrameLine(d, x - 1.5f * u, y - 2 * u, x - 1.5f * u, y - 3.5f * u, c, sw);
          ZemFrameLine(d, x - 1.5f * u, y - 3.5f * u, x + 4 * u, y - 3.5f * u, c, sw);
          ZemFrameLine(d, x + 4 * u, y - 3.5f * u, x + 4 * u, y + 2 * u, c, sw);
          ZemFrameLine(d, x + 4 * u, y + 2 * u, x + 2 * u, y + 2 * u, c, sw);
        }
        break;
      case 4:
        ZemFrameLine(d, x - 3 * u, y - 3 * u, x + 3 * u, y + 3 * u, c, sw);
        ZemFrameLine(d, x + 3 * u, y - 3 * u, x - 3 * u, y + 3 * u, c, sw);
        break;
    }
  }
  if (ZemFrameMoreShown(w)) {
    const ZemRect& r = ZemRectOf(w->layout.minimalButtonRect);
    if (f->topBarHover & 32) ZemFrameFillRound(d, r, ZemU(6), d.Palette(kZemBrushRowHover));
    ZemBrush* c = d.Palette(kZemBrushTextDim);
    if (c) {
      for (float dx : {-6.0f, 0.0f, 6.0f}) {
        // Three dots 6 units apart around the button's centre.
        const ZemEllipse e{{CX(r) + dx * u, CY(r)}, 1.6f * u, 1.6f * u};
        ZemActiveOps->FillEllipse(d.target, &e, c);
      }
    }
  }
}

}  // namespace


// The selected type filter's name; "全部" without filters. An index out of
// the list reads as the first.
std::wstring ZemFrameFilterLabel(const ZemSearchWindow* w) {
  const std::vector<std::wstring>& names = ZemFilterNames();
  if (names.empty()) return L"全部";
  int i = w->selectedFilter;
  if (i < 0 || i >= static_cast<int>(names.size())) i = 0;
  return names[static_cast<size_t>(i)];
}

// Draws the logo, decoding it on first use. The bitmap is kept with the device resources, so later
// paints go straight to DrawBitmap.
void ZemTopBarLogoPaint() {
  ZemFrameDraw d;
  if (!ZemFrameDrawBegin(&d)) return;
  // A reference into the cache, so the assignment below stores the bitmap there. If decoding fails
  // the slot stays null and the next paint tries again.
  ZemBitmap*& logo = d.res->logoBitmaps[0];
  if (!logo) {
    // The image is embedded in the program itself as raw data. Each step passes a null on to the
    // next, so a missing resource ends in the early return. Memory from LockResource belongs to
    // the module and is not freed.
    HRSRC info = FindResourceW(nullptr, MAKEINTRESOURCEW(205), reinterpret_cast<LPCWSTR>(RT_RCDATA));
    HGLOBAL data = info ? LoadResource(nullptr, info) : nullptr;
    const DWORD size = info ? SizeofResource(nullptr, info) : 0;
    const void* bytes = data ? LockResource(data) : nullptr;
    if (bytes && size > 0) logo = ZemDecodeImage(d.target, bytes, static_cast<int32_t>(size));
  }
  if (!logo) return;
  // Centres 18 units in a bar of 40, which puts the top at 11. The logo then spans 12 to 30
  // across.
  const float top = ZemU((40 - 18) / 2.0f);
  const ZemRect r{ZemU(12), top, ZemU(30), top + ZemU(18)};
  ZemActiveOps->DrawBitmap(d.target, logo, &r, 1, 2, nullptr);
}

// Picks the placeholder by state: the example of the capsule being edited, while its text is
// empty; the mode's hint plus a usage note when there are no capsules; otherwise an invitation to
// go on typing.
std::wstring ZemSearchBoxHint() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return {};
  const int editing = ZemEditingCapsule();
  if (editing >= 0 && editing < ZemCapsuleCount()) return ZemSearchText().empty() ? ZemEditingCapsuleExample() : L"";
  if (ZemCapsuleCount() == 0) {
    // A mode outside the five known ones reads as 0, which keeps the table lookup in ModeHint in
    // range.
    const int mode = w->searchMode >= 0 && w->searchMode < 5 ? w->searchMode : 0;
    // Content search replaces the hint for the wildcard and regex modes only; the SQL and Lua
    // modes keep their own.
    std::wstring first = w->contentSearch && mode <= 1 ? ZemTr(L"搜索框.提示内容") : ModeHint(mode);
    return first + ZemTr(L"搜索框.提示用法");
  }
  return ZemTr(L"搜索框.提示继续输入");
}

void ZemSearchBoxTextPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  ZemFrameDraw d;
  if (!f || !ZemFrameDrawBegin(&d)) return;
  const ZemRect r = ZemRectOf(w->layout.boxTextRect);
  if (r.right - r.left <= 1) return;
  ZemBrush* selection = ZemBrushForColor(ZemColor{0.22f, 0.48f, 0.95f, 0.8f});
  const int editing = ZemEditingCapsule();
  const bool edited = editing >= 0 && editing < ZemCapsuleCount();
  ZemEditBox* edit = ZemSearchEditBox();
  // The caret is hidden while a capsule cursor or a block selection is active, so there is one
  // insertion mark at a time. Without an edit box there is no blink phase to ask for, and the last
  // test passes.
  const bool showCaret = w->searchBoxFocused && ZemCapsuleCaretAllowed() && !ZemCapsuleCursorActive() &&
                         !ZemCapsuleBlockSelActive() && (!edit || edit->caretState.phaseOn);
  const std::wstring hint = ZemSearchBoxHint();
  // An example containing a space is painted by this function word by word. The edit box then gets
  // a null hint, or the same text would appear twice.
  const bool example = edited && ZemSearchText().empty() && !hint.empty() && hint.find(L' ') != std::wstring::npos;
  ZemBrush* text = edited && ZemEditingCapsuleIsRed() ? d.res->errorBrush : d.Palette(kZemBrushText);
  if (edit)
    edit->Draw(d.target, r, ZemFmtSearchBox, text, selection, d.Palette(kZemBrushText), example ? nullptr : hint.c_str(),
           d.Palette(kZemBrushTextFaint), showCaret, nullptr, nullptr);
  if (example) {
    // The clip is pushed for both branches and popped once after them. A return added in between
    // would leave the target clipped.
    ZemActiveOps->PushClip(d.target, &r, 0);
    // Too wide for the box, the example becomes a single plain line with an ellipsis. Wrapping has
    // to be turned off, since the layout is only as wide as the box and would otherwise break into
    // lines.
    if (ZemMeasureTextWidth(hint.c_str(), ZemFmtSearchBox) > r.right - r.left - 2) {
      ZemTextLayout* layout = nullptr;
      ZemActiveOps->CreateTextLayout(hint.c_str(), static_cast<uint32_t>(hint.size()), ZemFmtSearchBox,
                                     r.right - r.left, r.bottom - r.top, &layout);
      if (layout) {
        ZemActiveOps->SetLayoutWrapping(layout, kZemNoWrap);
        ZemActiveOps->SetLayoutEllipsis(layout);
        ZemBrush* faint = d.Palette(kZemBrushTextFaint);
        if (faint) ZemActiveOps->DrawTextLayout(d.target, {r.left, r.top}, layout, faint, 0);
        // Outside the brush test, so the layout is released even when nothing was drawn.
        ZemCachedLayoutFree(layout);
      }
    } else {
      std::vector<ZemHighlightRun> runs;
      // Cuts the text into alternating runs of words and blanks, with the words highlighted. "size
      // > 10" gives five runs: size, blank, >, blank, 10. The inner loop always takes at least the
      // character at i, so the scan moves on and ends.
      for (size_t i = 0; i < hint.size();) {
        const bool blank = IsBlank(hint[i]);
        size_t j = i;
        while (j < hint.size() && IsBlank(hint[j]) == blank) ++j;
        runs.push_back(ZemHighlightRun{hint.substr(i, j - i), !blank});
        i = j;
      }
      ZemDrawHighlightedText(runs, r.left, &r, ZemFmtSearchBox, kZemBrushTextFaint);
    }
    ZemActiveOps->PopClip(d.target);
  }
  ZemRect asideRect{0, 0, 0, 0};
  const std::wstring aside = ZemAsideText(&asideRect);
  // The text beside the input is drawn only while a capsule is being edited, and clipped to the
  // rectangle ZemAsideText filled in.
  if (edited && !aside.empty() && asideRect.right - asideRect.left > 1) {
    ZemActiveOps->PushClip(d.target, &asideRect, 0);
    ZemFrameText(aside, ZemFmtSearchBox, asideRect, d.Palette(kZemBrushTextFaint));
    ZemActiveOps->PopClip(d.target);
  }
}

// Paints the whole bar between ZemFramePaintBegin and ZemFramePaintEnd. The parts read the layout
// and hover state but do not change the layout.
void ZemTopBarPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  ZemFrameDraw d;
  if (!f || !ZemFramePaintBegin()) return;
  const ZemRect bar = ZemRectOf(w->layout.titleBarRect);
  if (!ZemFrameDrawBegin(&d)) {
    // Once ZemFramePaintBegin has succeeded each way out must call ZemFramePaintEnd, here with an
    // empty rectangle because nothing was painted.
    ZemFramePaintEnd(ZemRect{0, 0, 0, 0});
    return;
  }
  // Asked anew on each paint, and before PaintWindowButtons, which chooses between the maximise
  // and restore glyphs by it. Without a window handle the earlier value stays.
  if (w->hwnd) f->maximised = IsZoomed(w->hwnd) != FALSE;
  ZemFrameFill(d, ZemRect{0, bar.bottom - 1, w->layout.clientWidth, bar.bottom}, d.Palette(kZemBrushBorder));
  ZemTopBarLogoPaint();
  PaintMenuButton(d, w, f);
  PaintBoxButtons(d, w, f);
  ZemCapsuleStripPaint();
  ZemSearchBoxTextPaint();
  PaintFilter(d, w, f);
  PaintWindowButtons(d, w, f);
  ZemFramePaintEnd(bar);
}
