/*
 * Paints the cells of list rows by field name, plus the extra lines and bars that go with them.
 * ZemPaintCell picks a painter, which lays out its parts from the cell rectangle and draws through
 * the target and brushes of the window being drawn, looked up anew at each use. Times are measured
 * against one replaceable clock, so badges and date checks agree. Two results outlive a paint: the
 * sum of group sizes, held here, and the fitted snippet, held in the row's details and refitted
 * when its width changes.
 */
#include "app/views/paint/cell_painters.h"

#include <algorithm>
#include <cmath>

#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include "app/views/list/engine_calls.h"
#include "app/views/view_services.h"
#include "app/views/paint/hover_trail.h"
#include "zemlok.h"

namespace {

int64_t SystemNowMs() {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  // FILETIME counts 100 ns ticks from 1601. Dividing by 10000 gives milliseconds, and the constant
  // is the number of milliseconds from 1601 to 1970, so the result is Unix time.
  const uint64_t t = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return static_cast<int64_t>(t / 10000) - 11644473600000LL;
}
int64_t (*g_now)() = SystemNowMs;

float U(float v) { return ZemScaleF(v); }

// Null when no window is being drawn. Target and Palette pass that null on, and FillRound and the
// other direct users of the target check it before they draw.
ZemWindowDeviceResources* Res() {
  ZemDrawWindow w;
  return ZemCurrentDrawWindow(&w) ? w.resources : nullptr;
}
ZemRenderTarget* Target() {
  ZemWindowDeviceResources* r = Res();
  return r ? r->drawingSurface : nullptr;
}
// The index is not range checked; callers pass the kZemBrush constants.
ZemBrush* Palette(int i) {
  ZemWindowDeviceResources* r = Res();
  return r ? r->paletteBrushes[i] : nullptr;
}

void FillRound(const ZemRect& r, float radius, ZemBrush* b) {
  ZemRenderTarget* t = Target();
  if (!t || !b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->FillRoundRect(t, &rr, b);
}

// The stored view is clamped to 0..4 before it is used to look up metrics; without a window the
// answer is 1.
int View() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? std::clamp(w->view, 0, 4) : 1;
}

// Draws highlighted text without an ellipsis: what runs past the box is cut by the clip. The push
// and pop must stay paired, so the target is checked before the push.
void Runs(const std::vector<ZemTextRun>& runs, const ZemRect& box, ZemTextFormat* f) {
  std::vector<ZemHighlightRun> out;
  for (const ZemTextRun& r : runs) out.push_back(ZemHighlightRun{r.text, r.highlighted});
  ZemRenderTarget* t = Target();
  if (!t) return;
  ZemActiveOps->PushClip(t, &box, 0);
  ZemDrawHighlightedText(out, box.left, &box, f, kZemBrushText);
  ZemActiveOps->PopClip(t);
}

// Insets can make the box of a narrow column empty or inverted, and then nothing is drawn.
void Text(const std::wstring& text, const ZemRect& box, ZemTextFormat* f, int brush) {
  if (box.right > box.left) ZemDrawTextEllipsis(text, &box, f, Palette(brush));
}

std::vector<ZemTextRun> NameRuns(const ZemRowDetails& d) {
  return d.nameRuns.empty() ? std::vector<ZemTextRun>{ZemTextRun{d.name, false}} : d.nameRuns;
}

// Rows of kind 1 get an expand arrow where others have their icon, and rows of kind 2 are indented
// by 12 units. With rowViews the name fills the cell height; otherwise the parent path goes on a
// second line, except for kind 1.
void NameCell(const ZemRect& c, ZemRowDetails& d, int32_t row, bool rowViews) {
  const ZemViewMetrics m = ZemViewMetricsOf(View());
  const float size = U(static_cast<float>(m.displayedIcon));
  const float iconLeft = c.left + (d.kind == 2 ? U(12) : 0);
  const float cy = (c.top + c.bottom) / 2;
  ZemRenderTarget* t = Target();
  if (d.kind == 1) {
    const float cx = iconLeft + size / 2;
    ZemBrush* b = Palette(ZemRowHoverStrength(row) > 0 ? kZemBrushText : kZemBrushTextDim);
    if (t && b) {
      // The arrow is two strokes meeting at a tip: pointing down when expanded, right when
      // collapsed.
      if (d.expanded) {
        ZemActiveOps->DrawLine(t, {cx - 0.3f * size, cy - 0.08f * size}, {cx, cy + 0.22f * size}, b, 1.6f, nullptr);
        ZemActiveOps->DrawLine(t, {cx, cy + 0.22f * size}, {cx + 0.3f * size, cy - 0.08f * size}, b, 1.6f, nullptr);
      } else {
        ZemActiveOps->DrawLine(t, {cx - 0.08f * size, cy - 0.3f * size}, {cx + 0.22f * size, cy}, b, 1.6f, nullptr);
        ZemActiveOps->DrawLine(t, {cx + 0.22f * size, cy}, {cx - 0.08f * size, cy + 0.3f * size}, b, 1.6f, nullptr);
      }
    }
  } else if (t) {
    const int32_t px = static_cast<int32_t>(std::lround(m.displayedIcon * ZemScaleFactor()));
    // The icon reference is owned here and must be released after drawing. When there is none the
    // space stays blank and the text keeps its position.
    if (ZemImageRef* icon = ZemRowIcon(row, d.fileId, px, "row")) {
      const ZemRect dest{iconLeft, cy - size / 2, iconLeft + size, cy + size / 2};
      ZemActiveOps->DrawBitmap(t, icon, &dest, 1, 2, nullptr);
      ZemBitmapRelease(icon);
    }
  }
  const float textLeft = iconLeft + size + U(rowViews ? 8.0f : 11.0f), textRight = c.right - U(8);
  if (textRight <= textLeft) return;
  ZemTextFormat* nameFormat = d.isDriveRoot || d.kind == 1 ? ZemFmtRowBold : ZemFmtRow;
  // The name under an open rename box is not painted. The path line of the two-line layout still
  // is.
  const bool renamed = zem::list_up::RenameRow() == row;
  ZemRect line1{textLeft, c.top, textRight, c.bottom};
  if (rowViews) {
    if (renamed) return;
    Runs(NameRuns(d), line1, nameFormat);
  } else {
    // The two text boxes overlap by 8 units around the middle, which brings the lines closer
    // together. A drive root's path box ends 8 units early, leaving room at the bottom of the
    // cell.
    line1 = ZemRect{textLeft, c.top + U(3), textRight, cy + U(4)};
    if (!renamed) Runs(NameRuns(d), line1, nameFormat);
    if (d.kind != 1) {
      Text(d.parentPath, ZemRect{textLeft, cy - U(4), textRight, c.bottom - (d.isDriveRoot ? U(8) : 0)}, ZemFmtSmall,
           kZemBrushTextFaint);
      return;
    }
  }
  if (d.kind != 1) return;
  const int64_t key = d.keyTime;
  // A key time that is unset or more than a minute ahead of the clock gets no badge.
  if (key < 1 || key > ZemViewsNowMs() + 60000) return;
  const std::wstring text = ZemFormatRelativeTime(key);
  const float badgeLeft = textLeft + ZemMeasureTextWidth(d.name.c_str(), ZemFmtRowBold) + U(6);
  const float badgeWidth = ZemMeasureTextWidth(text.c_str(), ZemFmtSmall) + U(12);
  // The badge is drawn whole or not at all. At scale 1, a name 60 wide starting at 100 puts the
  // badge at 166; a text 30 wide makes it 42, so the cell's text must reach at least 208.
  if (textRight >= badgeLeft + badgeWidth) ZemDrawTimeBadge(text, ZemRect{badgeLeft, line1.top, textRight, line1.bottom}, key);
}

// The sum of the groups' sizes, kept for one result handle, fingerprint and group count.
struct GroupTotal {
  zem_result* result = nullptr;
  int32_t fingerprint = 0, groups = -1;
  int64_t total = 0;
};

// The result must not be null. There is one cache for all windows, so painting two windows in turn
// sums the groups again at each switch.
int64_t GroupSizeTotal(const ZemSearchWindow* w) {
  static GroupTotal cache;
  const ZemViewsEngineCalls& e = ZemViewsEngine();
  const int32_t fingerprint = e.result_GetFingerprint(w->result);
  const int32_t groups = w->listView.aggregate.groupCount;
  // The handle alone is not enough: the same result can change its content or its groups, and the
  // total must follow.
  if (cache.result == w->result && cache.fingerprint == fingerprint && cache.groups == groups) return cache.total;
  cache = GroupTotal{w->result, fingerprint, groups, 0};
  const bool stats = e.result_GetSQLGroupStatCount(w->result) > 3;
  for (int32_t g = 0; g < groups; ++g) {
    int64_t v = e.result_GetSQLGroupSum(w->result, g);
    // Statistic 3 stands in when a group's sum is not positive, and is read only if the result has
    // more than three statistics. Values of zero or less add nothing.
    if (v <= 0 && stats) v = e.result_GetSQLGroupStat(w->result, g, 3);
    if (v > 0) cache.total += v;
  }
  return cache.total;
}

// Shows a group's part of the total size as a thin bar at the cell's bottom edge. Drive roots are
// left out here; their bar comes from ZemDrawUsageBar, with the same thickness and inset.
void ShareBar(const ZemRect& c, const ZemRowDetails& d, bool rowViews) {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->result || !w->listView.aggregate.aggregate || d.kind != 1 || d.isDriveRoot) return;
  const int64_t total = GroupSizeTotal(w);
  // Also keeps the division below from meeting a zero total.
  if (total <= 0 || d.size <= 0) return;
  const bool dense = View() == kZemViewDense;
  const float thick = U(dense ? 1.0f : rowViews ? 2.0f : 3.0f), inset = U(dense ? 1.0f : 4.0f);
  const ZemRect track{c.left + 1, c.bottom - inset - thick, c.right - 1, c.bottom - inset};
  FillRound(track, thick / 2, ZemBrushForColor(ZemCurrentPalette[kZemDriveTrack]));
  const double share = std::min(static_cast<double>(d.size) / static_cast<double>(total), 1.0);
  // The fill is at least twice its thickness, so small shares stay visible with round ends. On a
  // track 200 wide, a quarter gives 50, while 1 of 1000 gives 0.2 and is raised to 4 when the bar
  // is 2 thick.
  const float width = std::max(static_cast<float>((track.right - track.left) * share), 2 * thick);
  FillRound(ZemRect{track.left, track.top, track.left + width, track.bottom}, thick / 2, Palette(kZemBrushAccent));
}

void SizeCell(const ZemRect& c, ZemRowDetails& d, bool rowViews) {
  const ZemRect inner{c.left + U(8), c.top, c.right - U(8), c.bottom};
  if (d.sizeUnknown) {
    Text(L"-", inner, ZemFmtRow, kZemBrushTextFaint);
    return;
  }
  // Painted before the text so that the size stays readable where they meet.
  ShareBar(c, d, rowViews);
  if (d.isDriveRoot) {
    const std::wstring text = ZemFormat(ZemTr(L"列表.已用百分比"), ZemFormatThousands(d.usedPercent));
    if (inner.right > inner.left) ZemDrawTextEllipsis(text, &inner, ZemFmtRow, ZemBrushForColor(ZemUsageColor(d.usedPercent)));
    return;
  }
  const char* s = zem_util_FormatFileSize(d.size);
  Text(s ? ZemUtf8ToWide(s) : std::wstring(), inner, ZemFmtRow, kZemBrushTextDim);
}

// Zero or a negative time shows a dash. Display modes 1 and 2 show the time as text, other modes
// show a relative badge; a time more than a minute ahead is written out in any mode.
void TimeCell(const ZemRect& c, int64_t time) {
  const ZemRect inner{c.left + U(8), c.top, c.right - U(8), c.bottom};
  if (time <= 0) {
    Text(L"-", ZemRect{c.left + U(8), c.top, c.right, c.bottom}, ZemFmtSmall, kZemBrushTextFaint);
    return;
  }
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  const int mode = w ? w->timeDisplay : 0;
  if (mode == 1 || mode == 2 || time > ZemViewsNowMs() + 60000) {
    Text(ZemTimeText(time), inner, ZemFmtSmall, kZemBrushTextDim);
    return;
  }
  ZemDrawTimeBadge(ZemFormatRelativeTime(time), inner, time);
}

}  // namespace

std::wstring ZemJoinSnippet(const std::vector<ZemTextRun>& segments) {
  std::wstring out;
  for (const ZemTextRun& r : segments) out += r.text;
  return out;
}

namespace {

// Without the small font this is 0, so any snippet counts as fitting.
float SmallWidth(const std::wstring& text) {
  return text.empty() || !ZemFmtSmall ? 0 : ZemMeasureTextWidth(text.c_str(), ZemFmtSmall);
}

}  // namespace

// Cuts the snippet to the width around its first highlighted run, or around its middle when none
// is highlighted. A binary search finds the largest reach to both sides of that centre whose text
// still fits. After a cut only the first highlighted run stays lit; a snippet that fits keeps its
// runs unchanged.
void ZemFitSnippetLine(ZemRowDetails& d, float width) {
  ZemSnippetLayout& fit = d.snippetLayout;
  // Stored before the return for empty text, so an empty snippet is not fitted again at each
  // paint.
  fit.width = width;
  fit.pieces.clear();
  const std::wstring full = ZemJoinSnippet(d.snippetRuns);
  const int64_t n = static_cast<int64_t>(full.size());
  if (n == 0) return;
  int64_t matchStart = -1, matchEnd = -1, at = 0;
  for (const ZemTextRun& r : d.snippetRuns) {
    if (r.highlighted && matchStart < 0) {
      matchStart = at;
      matchEnd = at + static_cast<int64_t>(r.text.size());
    }
    at += static_cast<int64_t>(r.text.size());
  }
  if (n >= 2 && SmallWidth(full) > width) {
    // With 100 characters and a match at 40..50, the centre is 45 and the reach can be up to 55.
    // The first probe is 28, measuring 17..73; if that fits the search goes on from 29, otherwise
    // it ends at 27.
    const int64_t h = matchStart >= 0 ? (matchStart + matchEnd) / 2 : n / 2;
    // The upper bound reaches the farther end of the text. A reach of 1 is kept even if it does
    // not fit, so something is left to draw.
    int64_t hi = std::max(h, n - h), lo = 1, best = 1;
    bool firstProbe = true;
    while (hi >= lo) {
      const int64_t o = firstProbe ? (hi + 1) / 2 : (lo + hi) / 2;
      firstProbe = false;
      const int64_t a = std::max<int64_t>(h - o, 0), b = std::min(n, h + o);
      if (SmallWidth(full.substr(static_cast<size_t>(a), static_cast<size_t>(b - a))) <= width) {
        best = o;
        lo = o + 1;
      } else {
        hi = o - 1;
      }
    }
    const int64_t s = std::max<int64_t>(h - best, 0), e = std::min(n, h + best);
    auto piece = [&](int64_t from, int64_t to, bool lit) {
      if (to > from) fit.pieces.push_back(ZemTextRun{full.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)), lit});
    };
    if (h - best > 0) fit.pieces.push_back(ZemTextRun{L"\u2026", false});
    // The match may be longer than the window, so it is trimmed to it. For window 17..73 and match
    // 40..50 the pieces are 17..40, 40..50 lit and 50..73; empty pieces are dropped.
    const int64_t hs = std::max(matchStart, s), he = std::min(matchEnd, e);
    if (matchStart >= 0 && hs < he) {
      piece(s, hs, false);
      piece(hs, he, true);
      piece(he, e, false);
    } else {
      piece(s, e, false);
    }
    if (e < n) fit.pieces.push_back(ZemTextRun{L"\u2026", false});
  } else {
    fit.pieces = d.snippetRuns;
  }
  // The widths go into the pieces, which are copies; the row's own runs are left alone.
  for (ZemTextRun& r : fit.pieces) r.width = SmallWidth(r.text);
}

// Paints the snippet from x to the right edge, with its line number in front when there is room.
// Less than 20 units of space paints nothing.
void ZemPaintSnippetLine(const ZemRect& rect, float x, ZemRowDetails& d) {
  if (x >= rect.right - U(20)) return;
  // The label is built once per row details. The flag is set even for a line below 1, which leaves
  // the label empty.
  if (!d.snippetLabelReady) {
    if (d.snippetLine >= 1) {
      d.snippetLabel = ZemFormat(ZemTr(L"片段.行号"), std::to_wstring(d.snippetLine));
      d.snippetLabelWidth = SmallWidth(d.snippetLabel) + U(10);
    }
    d.snippetLabelReady = true;
  }
  const float labelLeft = rect.left + 8;
  bool label = false;
  if (!d.snippetLabel.empty()) {
    const float moved = std::max(x, labelLeft + d.snippetLabelWidth);
    // The label is dropped rather than squeeze the text below 40 units. At scale 1 with x 30 and a
    // label 50 wide, text moves to 58: a right edge of 200 leaves 142 and keeps the label, one of
    // 90 leaves 32 and drops it, with x back at 30.
    if (rect.right - moved >= U(40)) {
      x = moved;
      label = true;
    }
  }
  // The exact comparison works because the stored width comes from this same subtraction. New runs
  // at an unchanged width are not noticed, so they need a fresh layout.
  if (d.snippetLayout.width != rect.right - x) ZemFitSnippetLine(d, rect.right - x);
  std::vector<ZemHighlightRun> runs;
  for (const ZemTextRun& r : d.snippetLayout.pieces) runs.push_back(ZemHighlightRun{r.text, r.highlighted});
  const ZemRect box{x, rect.top, rect.right, rect.bottom};
  ZemDrawHighlightedText2(runs, x, &box, ZemFmtSmall);
  if (label)
    Text(d.snippetLabel, ZemRect{labelLeft, rect.top, labelLeft + d.snippetLabelWidth, rect.bottom}, ZemFmtSmall,
         kZemBrushTextFaint);
}

// Uses one centred line if the caption fits, otherwise two, breaking at the last character that
// fits rather than at a word. The second line ends in an ellipsis if it is still too long.
void ZemDrawIconCaption(const std::wstring& text, const ZemRect& rect) {
  if (text.empty() || !ZemFmtCenter) return;
  ZemBrush* brush = Palette(kZemBrushTextDim);
  const float width = rect.right - rect.left;
  if (ZemMeasureTextWidth(text.c_str(), ZemFmtCenter) <= width) {
    ZemDrawText(text.c_str(), static_cast<uint32_t>(text.size()), ZemFmtCenter, &rect, brush, 0);
    return;
  }
  size_t split = 0;
  float sum = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const wchar_t one[2] = {text[i], 0};
    // Characters are measured one by one, so the sum can differ from the width of the whole text.
    // With width 50 and characters of 12, four make 48 and the fifth passes the limit, so the
    // split is 4.
    sum += ZemMeasureTextWidth(one, ZemFmtCenter);
    if (sum > width) break;
    split = i + 1;
  }
  // A split between the halves of a surrogate pair moves one to the left.
  if (split > 0 && split < text.size() && text[split - 1] >= 0xD800 && text[split - 1] <= 0xDBFF &&
      text[split] >= 0xDC00 && text[split] <= 0xDFFF)
    --split;
  // Stepping back from a surrogate pair at the very start also ends here.
  if (split == 0) {
    // Even the first character is too wide: one line.
    ZemDrawText(text.c_str(), static_cast<uint32_t>(text.size()), ZemFmtCenter, &rect, brush, 0);
    return;
  }
  const float mid = rect.top + (rect.bottom - rect.top) / 2;
  const ZemRect line1{rect.left, rect.top, rect.right, mid};
  ZemDrawText(text.c_str(), static_cast<uint32_t>(split), ZemFmtCenter, &line1, brush, 0);
  const std::wstring rest = text.substr(split);
  // Empty when the single widths added up to no more than the limit although the whole text
  // measured wider; the first line then holds it all.
  if (!rest.empty()) {
    const ZemRect line2{rect.left, mid, rect.right, rect.bottom};
    ZemDrawTextEllipsis(rest, &line2, ZemFmtCenter, brush);
  }
}

int64_t ZemViewsNowMs() { return g_now(); }
// Null puts the system clock back. The replacement must return Unix milliseconds too.
void ZemSetViewsClockForTests(int64_t (*now)()) { g_now = now ? now : SystemNowMs; }

// Blends evenly from blue (59, 130, 246) at 0 percent to red (239, 68, 68) at 100; 50 percent
// gives (149, 99, 157). Values outside the range take the nearer end.
ZemColor ZemUsageColor(int32_t usedPercent) {
  const float p = static_cast<float>(std::clamp(usedPercent, 0, 100)) / 100.0f;
  return ZemColor{(59 + 180 * p) / 255.0f, (130 - 62 * p) / 255.0f, (246 - 178 * p) / 255.0f, 1};
}

void ZemDrawTimeBadge(const std::wstring& text, const ZemRect& r, int64_t time) {
  const float w = ZemMeasureTextWidth(text.c_str(), ZemFmtSmall);
  const float bw = std::min(r.right - r.left, w + U(12)), bh = U(15);
  // Centred in the rectangle, then one unit lower.
  const float top = (r.top + r.bottom + U(2)) / 2 - bh / 2;
  double age = 0;
  if (time > 0) {
    age = static_cast<double>((ZemViewsNowMs() - time) / 86400000LL);
    // A time ahead by less than a day divides to 0 and would look brand new, so any future time is
    // given the age with the faintest badge.
    if (ZemViewsNowMs() < time) age = 90;
  }
  ZemColor c = ZemCurrentPalette[kZemTimeBadge];
  // Opacity falls with whole days: full at 0, half at 45, and from 80 days on it stays at 0.12.
  c.a *= static_cast<float>(std::clamp(1 - age / 90, 0.12, 1.0));
  FillRound(ZemRect{r.left, top, r.left + bw, top + bh}, U(8), ZemBrushForColor(c));
  // The text is centred, but starts at least 3 units in when the badge had to be narrowed to the
  // rectangle.
  const ZemRect box{std::max(r.left + U(3), r.left + (bw - w) / 2), top, r.left + bw - U(4), top + bh};
  if (box.right > box.left) ZemDrawText(text.c_str(), static_cast<uint32_t>(text.size()), ZemFmtSmall, &box,
                                        Palette(kZemBrushTextDim), 0);
}

// Draws a drive's used share between left and right at the bottom of the rectangle, in layers:
// glow, track, then fill. An unknown or zero capacity draws nothing.
void ZemDrawUsageBar(const ZemRect& rect, float left, float right, const ZemRowDetails& d, bool rowViews) {
  if (d.totalBytes <= 0) return;
  ZemRenderTarget* t = Target();
  if (!t) return;
  const bool dense = View() == kZemViewDense;
  const float thick = U(dense ? 1.0f : rowViews ? 2.0f : 3.0f), inset = U(dense ? 1.0f : 4.0f);
  const float radius = thick / 2;
  const ZemRect bar{left, rect.bottom - inset - thick, right, rect.bottom - inset};
  const ZemColor end = ZemUsageColor(d.usedPercent);
  // The widest and faintest ring goes first, with opacity 0.03, then 0.06 and 0.09. They overlap,
  // so the glow grows denser towards the bar.
  for (int k = 3; k >= 1; --k) {
    const float g = k * ZemScaleFactor();
    ZemColor glow = end;
    glow.a = 0.09f - (k - 1) * 0.03f;
    FillRound(ZemRect{bar.left - g, bar.top - g, bar.right + g, bar.bottom + g}, radius + g, ZemBrushForColor(glow));
  }
  FillRound(bar, radius, ZemBrushForColor(ZemCurrentPalette[kZemDriveTrack]));
  const float width = std::max((right - left) * std::clamp(d.usedPercent, 0, 100) / 100.0f, 2 * thick);
  const ZemGradientStop stops[2] = {{0, ZemColor{96 / 255.0f, 165 / 255.0f, 250 / 255.0f, 1}}, {1, end}};
  ZemBrush* g = nullptr;
  // The gradient spans the filled part, not the track, so the usage colour is reached at the
  // fill's right end. If no brush is created, the track is left without a fill.
  ZemActiveOps->CreateLinearBrush(t, {left, 0}, {left + width, 0}, stops, 2, &g);
  if (g) {
    FillRound(ZemRect{left, bar.top, left + width, bar.bottom}, radius, g);
    // This brush is created for each paint and belongs to this function, unlike those from
    // ZemBrushForColor, which are not released here.
    ZemReleaseBrush(g);
  }
}

// False means the field is not one handled here and nothing was painted. A known field returns
// true even if its cell was too narrow to draw in.
bool ZemPaintCell(const std::string& field, const ZemRect& c, ZemRowDetails& d, int32_t row, bool rowViews) {
  const ZemRect inner{c.left + U(8), c.top, c.right - U(8), c.bottom};
  if (field == "文件名") {
    NameCell(c, d, row, rowViews);
  } else if (field == "文件大小") {
    SizeCell(c, d, rowViews);
  } else if (field == "修改时间") {
    TimeCell(c, d.modifyTime);
  } else if (field == "创建时间") {
    TimeCell(c, d.createTime);
  } else if (field == "访问时间") {
    TimeCell(c, d.accessTime);
  } else if (field == "别名") {
    if (!d.hasAlias || d.alias.empty()) Text(L"-", inner, ZemFmtText, kZemBrushTextFaint);
    else if (d.aliasRuns.empty()) Text(d.alias, inner, ZemFmtText, kZemBrushTextDim);
    else Runs(d.aliasRuns, inner, ZemFmtText);
  } else if (field == "文件夹") {
    // The highlighted path is used when there is one; the plain parent path is the fallback.
    if (d.pathRuns.empty()) Text(d.parentPath, inner, ZemFmtSmall, kZemBrushTextFaint);
    else Runs(d.pathRuns, inner, ZemFmtSmall);
  } else if (field == "文件评分") {
    Text(std::to_wstring(d.rating), inner, ZemFmtRow, kZemBrushTextDim);
  } else if (field == "文件属性") {
    Text(ZemFormatAttributes(d.attributes), inner, ZemFmtText, kZemBrushTextDim);
  } else if (field == "统计结果") {
    Text(d.statsText.empty() ? std::wstring(L"-") : d.statsText, inner, ZemFmtText, kZemBrushTextDim);
  } else {
    return false;
  }
  return true;
}
