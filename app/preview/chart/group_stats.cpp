// Slices, the pie, the legend, the hover strip and the highlight of the
// group statistics. Lengths are 96-DPI pixels through S().
#include "app/preview/chart/group_stats.h"

#include <windows.h>

#include <algorithm>
#include <cmath>

#include "app/preview/model/engine_calls.h"
#include "app/plainspeech/group/group_value.h"
#include "app/views/views.h"
#include "app/preview/paint/paint_kit.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/preview.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include "app/core/model/list_state.h"

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2 * kPi;

// Colours go by slice position, not by group: a group that moves from first to second place
// changes its colour.
const ZemColor kColors[kZemChartSliceMax] = {
    {0.31f, 0.45f, 0.93f, 1}, {0.13f, 0.69f, 0.86f, 1}, {0.13f, 0.72f, 0.55f, 1}, {0.96f, 0.62f, 0.10f, 1},
    {0.90f, 0.28f, 0.28f, 1}, {0.55f, 0.58f, 0.64f, 1}, {0.62f, 0.35f, 0.87f, 1}, {0.86f, 0.35f, 0.72f, 1},
    {0.55f, 0.65f, 0.28f, 1}, {0.55f, 0.38f, 0.24f, 1}, {0.22f, 0.55f, 0.78f, 1}, {0.20f, 0.45f, 0.35f, 1},
};
const ZemColor kNoSliceGrey{0.55f, 0.58f, 0.64f, 1};
// The index is the metric number: 0 files, 1 folders, 2 space, 3 empty files. Value and the
// drawing code rely on 2 being the size.
const wchar_t* const kTabKeys[kZemChartMetrics] = {L"预览.按文件数", L"预览.按目录数", L"预览.按空间", L"预览.按空文件"};

float S(float n) { return ZemScaleF(n); }

ZemSearchWindow* Win() { return ZemSearchWindow::Cur(); }

ZemAggChartData* Chart(ZemSearchWindow* w) {
  if (!w) return nullptr;
  ZemAggChartData* d = &w->listView.aggregate.chart;
  // The data is built on first use. The build takes no window, so w should be the current one. It
  // may still be invalid afterwards, which is why callers test valid as well as null.
  if (!d->valid) ZemAggChartBuild();
  return d;
}

std::wstring Value(int32_t metric, int64_t v) {
  // Only the space metric holds bytes and gets a size text; the others are counts with thousands
  // separators.
  if (metric == 2) {
    const char* text = ZemPreviewEngine().util_FormatFileSize(v);
    return ZemUtf8ToWide(text ? text : "");
  }
  return ZemFormatThousands(v);
}

float Width(const std::wstring& text, ZemTextFormat* f) { return ZemPaneTextWidth(text, f); }

// The highlight of a slice's group: the progress of the highlighted group, else 0.
float HighlightOf(const ZemPreviewState* p, int32_t group) {
  // The rest slice has group -1, and so has chartHighlight when nothing is highlighted. Without
  // the first test the rest slice would then match.
  return group >= 0 && group == p->chartHighlight ? std::clamp(p->chartHighlightProgress, 0.0f, 1.0f) : 0;
}
// Rounds up to a twelfth, so a fade uses at most twelve visible levels: 0.30 becomes 4/12. A value
// just above 0 already shows as 1/12.
float Twelfths(float h) { return std::ceil(h * 12) / 12; }

bool Expanded(int32_t group) { return group >= 0 && ZemGroupIsExpanded(group); }

// Sweeps from the top, clockwise.
void Sweeps(const ZemChartSlices& s, float sweep[kZemChartSliceMax]) {
  // A slice of 25 in a total of 100 gets a quarter turn, about 1.571. A total of 0 gives zero
  // sweeps instead of a division by zero. Entries past count are not written, so callers clear the
  // array first.
  for (int i = 0; i < s.count; ++i)
    sweep[i] = s.total > 0 ? static_cast<float>(static_cast<double>(s.slices[i].value) / s.total * kTwoPi) : 0;
}

void FillPolygon(const std::vector<ZemPoint>& points, ZemBrush* b) {
  ZemRenderTarget* t = ZemPaneTarget();
  // Fewer than three points enclose no area. The geometry belongs to this function and is released
  // here; the brush stays the caller's.
  if (!t || !b || points.size() < 3) return;
  ZemGeometry* g = nullptr;
  ZemActiveOps->CreatePolygonGeometry(points.data(), static_cast<int32_t>(points.size()), &g);
  if (!g) return;
  ZemActiveOps->FillGeometry(t, g, b);
  ZemReleaseGeometry(g);
}

std::vector<ZemPoint> Wedge(float cx, float cy, float r, float start, float sweep) {
  // One step for each 5 degrees begun, between 2 and 96: 92 degrees gives 18 + 1 = 19 steps, 3
  // degrees gives 2. The points are the centre and n + 1 on the arc, hence n + 2.
  const int n = std::clamp(static_cast<int>(std::floor(sweep / (5 * kPi / 180))) + 1, 2, 96);
  std::vector<ZemPoint> pts;
  pts.reserve(n + 2);
  pts.push_back({cx, cy});
  for (int k = 0; k <= n; ++k) {
    // Taking off a quarter turn puts angle 0 at the top. As y grows downwards, larger angles run
    // clockwise.
    const float a = -kPi / 2 + start + sweep * k / n;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

void Timer(ZemSearchWindow* w, ZemPreviewState* p, bool on) {
  p->chartTimerOn = on;
  if (!w->hwnd) return;
  // Setting the same id again replaces the running timer, so repeated starts do not pile up.
  if (on) SetTimer(w->hwnd, kZemChartTimerId, 40, nullptr);
  else KillTimer(w->hwnd, kZemChartTimerId);
}

void Repaint(ZemSearchWindow* w) {
  if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

int32_t SlicePosition(const ZemChartSlices& s, int32_t group) {
  // Meant for groups from 0 up: -1 would find the rest slice.
  for (int i = 0; i < s.count; ++i)
    if (s.slices[i].group == group) return i;
  return -1;
}

void NoData(float left, float width, float top) {
  ZemPaneText(ZemTr(L"预览.分组统计无数据"), ZemFmtCenter, ZemRect{left, top, left + width, top + S(40)},
              ZemPanePal(kZemBrushTextFaint));
}

ZemColor WithAlpha(ZemColor c, float a) {
  c.a *= a;
  return c;
}

}  // namespace

// Wraps in both directions, so no position reads outside the table: -1 takes the last colour,
// kZemChartSliceMax the first.
ZemColor ZemChartColor(int32_t slice) { return kColors[((slice % kZemChartSliceMax) + kZemChartSliceMax) % kZemChartSliceMax]; }

bool ZemAggregateOrdersBySize() {
  ZemSearchWindow* w = Win();
  if (!w) return false;
  const ZemCapsule* group = nullptr;
  const ZemCapsule* sql = nullptr;
  for (const ZemCapsule& c : w->chain.capsules) {
    // Empty capsules are passed over, and the first filled one of each kind counts.
    if (c.value.empty()) continue;
    if (c.dim == 17 && !group) group = &c;
    if (c.dim == 14 && !sql) sql = &c;
  }
  // The group capsule decides alone; the SQL text is read only when there is none.
  if (group) return ZemGroupOrdersBySize(group->value);
  if (!sql) return false;
  std::wstring upper = sql->value;
  // Only a to z are raised, which is enough for the keywords looked for below.
  for (wchar_t& ch : upper)
    if (ch >= L'a' && ch <= L'z') ch = static_cast<wchar_t>(ch - L'a' + L'A');
  const size_t at = upper.find(L"ORDER BY ");
  if (at == std::wstring::npos) return false;
  // The search starts at ORDER BY, so a size sum in the select list does not count: "SELECT
  // SUM(SIZE) ... ORDER BY COUNT(*)" gives false.
  return upper.find(L"SUM(SIZE)", at) != std::wstring::npos || upper.find(L"AVG(SIZE)", at) != std::wstring::npos;
}

int32_t ZemGroupChartMetric() {
  ZemSearchWindow* w = Win();
  ZemPreviewState* p = ZemPreviewOf(w);
  const ZemAggChartData* d = Chart(w);
  if (!p || !d || !d->valid) return -1;
  // A chosen metric wins only while it has data.
  if (p->chartMetric >= 0 && p->chartMetric < kZemChartMetrics && d->have[p->chartMetric]) return p->chartMetric;
  // Only -1, no choice made, lets the size order pick the space metric. A choice whose data is
  // gone falls through to the first metric that has some.
  if (p->chartMetric == -1 && d->have[2] && ZemAggregateOrdersBySize()) return 2;
  for (int m = 0; m < kZemChartMetrics; ++m)
    if (d->have[m]) return m;
  return -1;
}

void ZemGroupChartSlices(int32_t m, int32_t n, ZemChartSlices* out) {
  *out = ZemChartSlices();
  // The metric is set before the checks below, so an early return leaves an empty result with
  // count 0 that still names what was asked for.
  out->metric = m;
  ZemSearchWindow* w = Win();
  ZemPreviewState* p = ZemPreviewOf(w);
  const ZemAggChartData* d = Chart(w);
  if (!p || !d || !d->valid || d->groupCount < 1 || m < 0 || m >= kZemChartMetrics || !d->have[m]) return;
  const int32_t c = std::clamp(d->topCount[m], 0, kZemChartTop);
  n = std::min(n, kZemChartSliceMax);
  if (n < 2 || c == 0) return;
  // A rest slice needs the switch on and more groups than the top list holds; otherwise nothing
  // would be left for it.
  const bool rest = p->chartIncludeRest && c < d->groupCount;
  // The rest slice takes one of the n places. With n = 8 and 10 top entries, 7 are shown plus the
  // rest; without a rest, 8 are shown.
  const int32_t k = std::max(1, std::min(rest ? n - 1 : n, c));
  int64_t sum = 0;
  for (int i = 0; i < k; ++i) {
    const ZemAggChartTop& t = d->top[m][i];
    out->slices[i] = ZemChartSlice{t.group, t.value, t.label};
    sum += t.value;
  }
  out->count = k;
  if (rest) {
    out->total = d->total[m];
    // The rest is the full total less the shown slices, so it also takes in top entries that found
    // no place. Group -1 marks it, and its name stays empty for the legend to fill in.
    out->slices[k] = ZemChartSlice{-1, d->total[m] - sum, std::wstring()};
    out->count = k + 1;
  } else {
    // Without a rest the shown slices make up the whole circle, so their percentages relate to
    // each other and not to all groups.
    out->total = sum;
  }
}

void ZemPieExplode(const ZemChartSlices& s, float R, ZemPieSliceGeometry out[kZemChartSliceMax]) {
  const ZemPreviewState* p = ZemPreviewCur();
  float sweep[kZemChartSliceMax] = {};
  Sweeps(s, sweep);
  float start = 0;
  for (int i = 0; i < s.count; ++i) {
    const float h = p ? HighlightOf(p, s.slices[i].group) : 0;
    const float mid = -kPi / 2 + start + sweep[i] / 2;
    // A highlighted slice moves outwards along its middle and grows a little: with R = 100 and
    // full highlight, 8.5 along that line and a radius of 101.5. The highlight is not rounded
    // here, so the movement stays smooth while the tints go in steps.
    out[i] = ZemPieSliceGeometry{std::cos(mid) * R * 0.085f * h, std::sin(mid) * R * 0.085f * h, R * (1 + 0.015f * h), h};
    start += sweep[i];
  }
}

int32_t ZemPieHitTest(const ZemChartSlices& s, float cx, float cy, float R, float x, float y) {
  // Returns a group, not a position. So -1 means either a miss or the rest slice.
  if (s.total <= 0 || !(R > 0) || s.count <= 0) return -1;
  float sweep[kZemChartSliceMax] = {};
  Sweeps(s, sweep);
  ZemPieSliceGeometry g[kZemChartSliceMax];
  ZemPieExplode(s, R, g);
  auto hit = [&](int i, float ox, float oy, float radius, float start) {
    const float dx = x - ox, dy = y - oy;
    if (dx * dx + dy * dy > radius * radius) return false;
    // Swapping the arguments measures from the top, clockwise, as Sweeps does: a point right of
    // the centre gives a quarter turn. One to the left comes out as minus a quarter and becomes
    // three quarters below.
    float a = std::atan2(dx, -dy);
    if (a < 0) a += kTwoPi;
    return a >= start && a < start + sweep[i];
  };
  // The first pass tests the moved slices where they are drawn, the second tests every slice at
  // its resting place. The gap a moved slice leaves at the centre thus still belongs to it, so the
  // highlight does not flicker there.
  for (int pass = 0; pass < 2; ++pass) {
    float start = 0;
    for (int i = 0; i < s.count; ++i) {
      const bool moved = g[i].highlight >= 0.02f;
      if (pass == 0 ? moved && hit(i, cx + g[i].dx, cy + g[i].dy, g[i].radius, start) : hit(i, cx, cy, R, start))
        return s.slices[i].group;
      start += sweep[i];
    }
  }
  return -1;
}

void ZemDrawPie(const ZemChartSlices& s, float cx, float cy, float R) {
  if (s.total <= 0 || !(R > 0)) return;
  float sweep[kZemChartSliceMax] = {};
  Sweeps(s, sweep);
  ZemPieSliceGeometry g[kZemChartSliceMax];
  ZemPieExplode(s, R, g);
  float start = 0;
  for (int i = 0; i < s.count; ++i) {
    const float sw = sweep[i];
    // A sliver is not drawn, but start still moves on below, so the later slices keep their
    // angles.
    if (sw > 0.0001f) {
      const float ox = cx + g[i].dx, oy = cy + g[i].dy, r = g[i].radius;
      const float e = Twelfths(g[i].highlight);
      const bool expanded = Expanded(s.slices[i].group);
      if (e > 0) {
        // The order matters, as each layer covers the one before: shadow, white rim, the slice's
        // colour, then the lightening.
        std::vector<ZemPoint> shadow = Wedge(ox + S(2), oy + S(3), r, start, sw);
        FillPolygon(shadow, ZemPaneColor(ZemColor{0, 0, 0, 1}, e * 0.2f));
      }
      // The rim is a larger wedge underneath, so only its outer edge shows. An expanded group
      // keeps it without any highlight.
      const float rim = expanded ? S(2) : e > 0 ? S(1.5f) : 0;
      if (rim > 0)
        FillPolygon(Wedge(ox, oy, r + rim, start, sw), ZemPaneColor(ZemColor{1, 1, 1, 1}, expanded ? 0.92f : e * 0.8f));
      const std::vector<ZemPoint> wedge = Wedge(ox, oy, r, start, sw);
      FillPolygon(wedge, ZemPaneColor(ZemChartColor(i)));
      const float white = std::min(0.3f, e * 0.2f + (expanded ? 0.07f : 0));
      if (white > 0) FillPolygon(wedge, ZemPaneColor(ZemColor{1, 1, 1, 1}, white));
      const double fraction = static_cast<double>(s.slices[i].value) / s.total;
      // Slices under 6 percent get no label. Above that the share is rounded to a whole number:
      // 0.128 reads 13%.
      if (fraction >= 0.06) {
        const std::wstring label = std::to_wstring(std::lround(fraction * 100)) + L"%";
        const float mid = -kPi / 2 + start + sw / 2;
        const float lx = ox + r * 0.62f * std::cos(mid), ly = oy + r * 0.62f * std::sin(mid);
        const float tw = Width(label, ZemFmtSmall);
        ZemPaneText(label, ZemFmtSmall, ZemRect{lx - tw / 2, ly - S(7), lx + tw / 2 + 1, ly + S(7)},
                    ZemPaneColor(ZemColor{1, 1, 1, 1}));
      }
    }
    start += sw;
  }
  ZemRenderTarget* t = ZemPaneTarget();
  ZemBrush* panel = ZemPanePal(kZemBrushPanel);
  // The separators wait until all wedges are drawn, or the next wedge would cover them. Each
  // starts from its slice's own centre, so it moves along with a highlighted slice.
  start = 0;
  for (int i = 0; i < s.count && t && panel; ++i) {
    const float ox = cx + g[i].dx, oy = cy + g[i].dy, a = -kPi / 2 + start;
    ZemActiveOps->DrawLine(t, {ox, oy}, {ox + g[i].radius * std::cos(a), oy + g[i].radius * std::sin(a)}, panel, 1.0f,
                           nullptr);
    start += sweep[i];
  }
}

void ZemDrawMetricTab(const ZemRect& r, const std::wstring& text, bool selected) {
  ZemPaneFillRound(r, (r.bottom - r.top) / 2, ZemPanePal(selected ? kZemBrushAccentSoft : kZemBrushPanel2));
  const float tw = Width(text, ZemFmtSmall);
  const float cx = (r.left + r.right) / 2;
  ZemPaneText(text, ZemFmtSmall, ZemRect{cx - tw / 2, r.top, cx + tw / 2 + 1, r.bottom},
              ZemPanePal(selected ? kZemBrushAccent : kZemBrushTextDim));
}

void ZemDrawGroupHoverStrip(const ZemChartSlices& s, float left, float right, float top, float bottom) {
  ZemSearchWindow* w = Win();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  const int32_t g = p->chartHighlight;
  // The cached name must belong to the highlighted group; until ZemGroupHoverSync has fetched it,
  // the strip stays away rather than show another group's name.
  if (g < 0 || !(p->chartHighlightProgress > 0.02f) || p->chartNameGroup != g || right - left < S(80)) return;
  // Read directly, without a build: ZemPaintGroupStats has already called Chart by the time it
  // draws the strip.
  const ZemAggChartData& d = w->listView.aggregate.chart;
  const int32_t m = s.metric;
  const bool known = m >= 0 && m < kZemChartMetrics && g < static_cast<int32_t>(d.values[m].size());
  const int64_t value = known ? d.values[m][static_cast<size_t>(g)] : -1;
  const int32_t position = SlicePosition(s, g);
  ZemPreviewState::StripCache& c = p->chartStrip;
  // Text and width are made anew only when one of these keys changes, so the repaints of a fade
  // reuse them. ZemGroupChartReset empties the cache.
  if (c.group != g || c.metric != m || c.position != position || c.value != value || c.total != s.total) {
    c = ZemPreviewState::StripCache{g, m, position, value, s.total, 0, std::wstring()};
    if (known) c.text = Value(m, value);
    // A group outside the drawn slices gets a note in place of a percentage, since the total may
    // not include it.
    if (position < 0 && !c.text.empty()) c.text += L" \u00b7 " + ZemTr(L"预览.未进前十");
    else if (position >= 0 && s.total >= 1)
      c.text += L" \u00b7 " + std::to_wstring(std::llround(static_cast<double>(value) / s.total * 100)) + L"%";
    c.width = Width(c.text, ZemFmtSmall);
  }
  if (c.text.empty()) return;
  const float a = Twelfths(p->chartHighlightProgress);
  ZemPaneFillRound(ZemRect{left + S(8), top, right - S(8), bottom - S(3)}, S(5),
                   ZemPaneColor(ZemCurrentPalette[kZemRowHover], std::min(0.92f, a * 0.85f)));
  const ZemColor bar = position >= 0 ? ZemChartColor(position) : kNoSliceGrey;
  ZemPaneFillRound(ZemRect{left + S(13), top + S(5), left + S(17), bottom - S(8)}, S(2), ZemPaneColor(bar, a));
  const float nameLeft = left + S(23);
  // The value may take 55 percent of the room, so the name keeps the rest. From 0 to 200 at 96 DPI
  // the room is 184 - 23 = 161, and the value gets at most 88.55.
  const float vw = std::min(c.width, std::max(0.0f, (right - S(16) - nameLeft) * 0.55f));
  ZemPaneEllipsis(c.text, ZemFmtSmall, ZemRect{right - S(16) - vw, top, right - S(16), bottom - S(3)},
                  ZemPaneColor(ZemCurrentPalette[kZemTextDim], a));
  const float nameRight = std::max(nameLeft + S(8), right - S(16) - vw - S(10));
  ZemPaneEllipsis(p->chartName, ZemFmtSmall, ZemRect{nameLeft, top, nameRight, bottom - S(3)},
                  ZemPaneColor(ZemCurrentPalette[kZemText], a));
}

void ZemPaintGroupStats(const ZemRect& pane, float y) {
  ZemSearchWindow* w = Win();
  ZemPreviewState* p = ZemPreviewOf(w);
  // Besides drawing, this function stores the rectangles of tabs, toggle, pie and legend in the
  // preview state, so they match the last layout painted.
  if (!p || w->listView.aggregate.groupCount <= 0) return;
  const float left = pane.left + S(16), right = pane.right - S(16), width = right - left;
  if (width < S(80)) return;
  const ZemAggChartData* d = Chart(w);
  if (!d) return;
  const int32_t m = ZemGroupChartMetric();

  // Header.
  std::wstring header = ZemFormat(ZemTr(L"预览.共N组"), ZemFormatThousands(w->listView.aggregate.groupCount));
  // Only the space metric can miss groups in this way, so the note is tied to it.
  if (m == 2 && d->partial) header += L" \u00b7 " + ZemTr(L"预览.部分组未计入");
  const size_t expanded = w->listView.aggregate.expandedGroupKeys.size();
  if (expanded > 0)
    header += L" \u00b7 " + ZemFormat(ZemTr(L"预览.已展开N组"), ZemFormatThousands(static_cast<int64_t>(expanded)));
  ZemPaneText(header, ZemFmtSmall, ZemRect{left, y + S(10), right, y + S(10) + S(18)}, ZemPanePal(kZemBrushTextFaint));

  // Tabs and the toggle, wrapping.
  float x = left, rowTop = y + S(34);
  bool first = true;
  auto place = [&](float itemWidth) {
    // The first item never wraps, so one wider than the pane does not leave an empty row above it.
    // Each call moves x on, so it must be made once per item.
    if (!first && x + itemWidth > right) {
      rowTop += S(26);
      x = left;
    }
    first = false;
    const ZemRect r{x, rowTop, x + itemWidth, rowTop + S(20)};
    x += itemWidth + S(6);
    return r;
  };
  for (int k = 0; k < kZemChartMetrics; ++k) {
    // Cleared first, so a metric without data keeps no rectangle from an earlier paint.
    p->chartTabRects[k] = ZemRect{};
    if (!d->have[k]) continue;
    const std::wstring text = ZemTr(kTabKeys[k]);
    p->chartTabRects[k] = place(Width(text, ZemFmtSmall) + S(16));
    ZemDrawMetricTab(p->chartTabRects[k], text, k == m);
  }
  if (m != -1) {
    const std::wstring text = ZemTr(L"预览.包含其他");
    const ZemRect r = place(Width(text, ZemFmtSmall) + S(21));
    p->chartRestToggleRect = r;
    const float by = (r.top + r.bottom) / 2 - S(6);
    const ZemRect box{r.left, by, r.left + S(12), by + S(12)};
    ZemPaneFillRound(box, S(2), ZemPanePal(kZemBrushBorder));
    // The border is a filled box with a smaller one on top, 1.2 in from each side; the inner
    // colour shows the state.
    const float in = S(1.2f);
    ZemPaneFillRound(ZemRect{box.left + in, box.top + in, box.right - in, box.bottom - in}, S(2) - in,
                     ZemPanePal(p->chartIncludeRest ? kZemBrushAccent : kZemBrushPanel2));
    ZemPaneText(text, ZemFmtSmall, ZemRect{box.right + S(5), r.top, r.right + S(4), r.bottom}, ZemPanePal(kZemBrushTextDim));
  }
  // rowTop is the last row used by then, so the chart's start depends on how often the items
  // wrapped.
  const float chartTop = rowTop + S(20) + S(12);
  if (m == -1) {
    NoData(left, width, chartTop);
    return;
  }

  // Areas.
  const ZemRectF& bar = w->layout.statusBarRect;
  const float bottom = (bar.Empty() ? pane.bottom : bar.top) - S(14);
  // The strip is given up when the chart would get less than 96. At 96 DPI with chartTop 100, a
  // bottom of 230 leaves exactly 96 and keeps it; 229 does not.
  const bool strip = bottom - S(26) - S(8) - chartTop >= S(96);
  const float areaEnd = strip ? bottom - S(26) - S(8) : bottom;
  float H = areaEnd - chartTop;
  float cx = 0, radius = 0, pieBox = 0, legendLeft = left, legendTop = chartTop;
  // From 360 up pie and legend stand side by side: a width of 400 puts the centre at left + 100
  // and the legend at left + 206. Below that the legend goes under the pie, and H shrinks to what
  // is left for its rows.
  if (width >= S(360)) {
    pieBox = std::min(width / 2, H);
    cx = left + width / 4;
    radius = pieBox * 0.44f;
    legendLeft = left + width / 2 + S(6);
  } else {
    pieBox = std::min(H * 0.56f, width * 0.86f);
    cx = (left + right) / 2;
    radius = pieBox * 0.46f;
    legendTop = chartTop + pieBox + S(2);
    H = areaEnd - legendTop;
  }
  const float cy = chartTop + pieBox / 2;
  // One legend row takes 20, so a height of 150 at 96 DPI gives 7 slices. The limits hold even
  // when the height is too small or negative.
  const int32_t rows = std::clamp(static_cast<int32_t>(std::floor(H / S(20))), 2, 11);
  // Kept because a hit test has to ask ZemGroupChartSlices for the same number; with another one
  // the sweeps would differ from the pie on screen.
  p->chartSliceLimit = rows;
  ZemChartSlices s;
  ZemGroupChartSlices(m, rows, &s);
  if (s.count == 0 || s.total < 1) {
    NoData(left, width, chartTop);
    return;
  }
  p->chartPieRect = ZemRect{cx - radius, cy - radius, cx + radius, cy + radius};
  ZemDrawPie(s, cx, cy, radius);

  // Legend.
  const float lw = right - legendLeft;
  int32_t drawn = 0;
  for (int i = 0; i < s.count; ++i) {
    const float top = legendTop + i * S(20), bot = top + S(20);
    // Needed because at least two rows are asked for, even where they do not fit. An overhang of 2
    // is allowed.
    if (bot > areaEnd + S(2)) break;
    const ZemChartSlice& sl = s.slices[i];
    const float h = HighlightOf(p, sl.group);
    const bool open = Expanded(sl.group);
    if (h > 0 || open) {
      ZemPaneFillRound(ZemRect{legendLeft - S(10), top, legendLeft + lw, bot}, S(4),
                       ZemPaneColor(ZemCurrentPalette[kZemRowHover], std::min(0.9f, Twelfths(h) * 0.85f + (open ? 0.22f : 0))));
      if (open)
        ZemPaneFillRound(ZemRect{legendLeft - S(8), top + S(4), legendLeft - S(5), bot - S(4)}, S(1.5f),
                         ZemPanePal(kZemBrushAccent));
    }
    const float sy = (top + bot) / 2 - S(4.5f);
    ZemPaneFillRound(ZemRect{legendLeft, sy, legendLeft + S(9), sy + S(9)}, S(2), ZemPaneColor(ZemChartColor(i)));
    const std::wstring value = Value(m, sl.value);
    const float vw = Width(value, ZemFmtSmall);
    // The value is placed first, from the right; the name gets the space left of it, but at least
    // 8.
    ZemPaneText(value, ZemFmtSmall, ZemRect{legendLeft + lw - vw, top, legendLeft + lw + 1, bot}, ZemPanePal(kZemBrushTextDim));
    const float nameRight = std::max(legendLeft + S(15) + S(8), legendLeft + lw - vw - S(8));
    ZemPaneEllipsis(sl.group >= 0 ? sl.name : ZemTr(L"预览.其他"), ZemFmtSmall,
                    ZemRect{legendLeft + S(15), top, nameRight, bot},
                    ZemPanePal(sl.group >= 0 ? kZemBrushText : kZemBrushTextFaint));
    ++drawn;
  }
  // Covers the rows really drawn, which can be fewer than the slices.
  p->chartLegendRect = ZemRect{legendLeft - S(10), legendTop, legendLeft + lw, legendTop + drawn * S(20)};
  // ZemGroupHoverSync takes 0 here as no chart to point at.
  p->chartLegendRows = drawn;
  if (strip) ZemDrawGroupHoverStrip(s, left, right, bottom - S(26), bottom);
}

void ZemGroupHighlight(int32_t g) {
  ZemSearchWindow* w = Win();
  ZemPreviewState* p = ZemPreviewOf(w);
  // The pointer reports the same group again and again; without this return each report would
  // restart the fade at 0.
  if (!p || g == p->chartHighlight) return;
  p->chartHighlight = g;
  p->chartHighlightProgress = 0;
  // Taking the highlight away works at once, without a fade, so the timer has nothing left to do.
  if (g < 0) {
    p->chartHighlightClock = 0;
    Timer(w, p, false);
  } else {
    // The first tick measures its step from here.
    p->chartHighlightClock = static_cast<double>(ZemPreviewTicks());
    Timer(w, p, true);
  }
  Repaint(w);
}

void ZemGroupChartTick() {
  ZemSearchWindow* w = Win();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  if (p->chartHighlight >= 0) {
    const double now = static_cast<double>(ZemPreviewTicks());
    // A late tick counts for 120 at most, so a stall does not skip the whole fade, and a clock
    // that runs backwards counts as 0. Steps of 40 add 0.267 each, so the fourth reaches 1.
    const double step = std::clamp(now - p->chartHighlightClock, 0.0, 120.0);
    p->chartHighlightClock = now;
    p->chartHighlightProgress = static_cast<float>(p->chartHighlightProgress + step / 150.0);
    if (p->chartHighlightProgress >= 1) {
      p->chartHighlightProgress = 1;
      // Stopped once full, or the window would be repainted every 40 ms for nothing.
      Timer(w, p, false);
    }
  } else {
    // A tick can still arrive after the highlight was removed; it clears up and stops the timer.
    p->chartHighlightProgress = 0;
    Timer(w, p, false);
  }
  Repaint(w);
}

void ZemGroupHoverSync(int x, int y) {
  ZemSearchWindow* w = Win();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  const ZemRectF& pane = w->layout.previewRect;
  if (!w->previewVisible || pane.Empty() || p->chartLegendRows <= 0) {
    ZemGroupHighlight(-1);
    return;
  }
  // Right and bottom edges are outside, so a point on a shared edge belongs to one area only.
  auto inside = [&](const ZemRectF& r) { return !r.Empty() && x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  int32_t group = -1;
  bool immediate = false;
  // Over the pane the group comes from chartHoverGroup, and only while the hot part is a slice.
  // Anywhere else in the pane the highlight ends.
  if (ZemPreviewHot == kZemPartSlice && inside(pane)) {
    group = p->chartHoverGroup;
  } else if (inside(w->layout.listRect)) {
    const int32_t row = ZemRowAtPoint(x, y);
    // Only rows of kind 1 have a group index; other rows, and the space below the rows, give -1
    // and end the highlight.
    group = row >= 0 && ZemRowKind(row) == 1 ? ZemRowGroupIndex(row) : -1;
    immediate = true;
  } else {
    ZemGroupHighlight(-1);
    return;
  }
  // The name is fetched before the highlight changes, because the strip draws only when both
  // groups agree. The test avoids fetching it again on each move.
  if (group >= 0 && group != p->chartHighlight && group != p->chartNameGroup) {
    p->chartNameGroup = group;
    p->chartName = ZemGroupKeyText(group);
  }
  // From the list the highlight appears at full strength, and a running fade is stopped. If the
  // group is already highlighted nothing changes, so a fade begun over the pie runs to its end.
  if (immediate && group >= 0) {
    if (group != p->chartHighlight) {
      p->chartHighlight = group;
      p->chartHighlightProgress = 1;
      Timer(w, p, false);
      Repaint(w);
    }
    return;
  }
  ZemGroupHighlight(group);
}

void ZemGroupChartReset() {
  ZemSearchWindow* w = Win();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  // Group indices belong to one aggregate, and after a rebuild the same index can mean another
  // group. So the highlight, the name and the strip text go together. The chosen metric and the
  // rest switch stay.
  p->chartHoverGroup = -1;
  p->chartHighlight = -1;
  p->chartHighlightProgress = 0;
  p->chartNameGroup = -1;
  p->chartName.clear();
  p->chartStrip = ZemPreviewState::StripCache();
  Timer(w, p, false);
}

bool ZemGroupChartTimer(HWND hwnd, uintptr_t id) {
  if (id != kZemChartTimerId) return false;
  ZemSearchWindow* w = Win();
  // The tick works on the current window only. A timer of another window is ended here instead of
  // moving the wrong chart on, and still counts as handled.
  if (!w || w->hwnd != hwnd) {
    KillTimer(hwnd, id);
    return true;
  }
  ZemGroupChartTick();
  return true;
}

// The views' name for it: the aggregate was rebuilt.
void ZemPreviewChartReset() { ZemGroupChartReset(); }
