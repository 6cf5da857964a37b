// The group statistics of an aggregate result in the preview pane: a tab per
// available metric, the include-rest toggle, a pie of the largest groups with
// its legend, and a strip describing the highlighted group. Slices are built
// afresh from the window's chart data at every paint and hit test. The
// highlight animates over 150 ms (timer 19) from the pie and legend, and is
// immediate from the list's group rows. Current window, UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

constexpr int kZemChartSliceMax = 12;
constexpr unsigned kZemChartTimerId = 19;

struct ZemChartSlice {
  int32_t group = -1;  // -1 the rest
  int64_t value = 0;
  std::wstring name;
};
struct ZemChartSlices {
  ZemChartSlice slices[kZemChartSliceMax];
  int32_t count = 0;
  int64_t total = 0;
  int32_t metric = -1;
};
struct ZemPieSliceGeometry {
  float dx = 0, dy = 0, radius = 0, highlight = 0;
};

// The colour of slice i (taken modulo 12).
ZemColor ZemChartColor(int32_t slice);
bool ZemAggregateOrdersBySize();
// The metric to show: a chosen available one, space when automatic and the
// grouping orders by size, else the first available; -1 when none.
int32_t ZemGroupChartMetric();
void ZemGroupChartSlices(int32_t metric, int32_t limit, ZemChartSlices* out);
// Per slice: its offset along its middle angle and radius from the highlight.
void ZemPieExplode(const ZemChartSlices& slices, float radius, ZemPieSliceGeometry out[kZemChartSliceMax]);
// The group of the slice under a point; -1 for none and for the rest.
int32_t ZemPieHitTest(const ZemChartSlices& slices, float cx, float cy, float radius, float x, float y);
void ZemDrawPie(const ZemChartSlices& slices, float cx, float cy, float radius);
void ZemDrawMetricTab(const ZemRect& rect, const std::wstring& text, bool selected);
void ZemDrawGroupHoverStrip(const ZemChartSlices& slices, float left, float right, float top, float bottom);
void ZemPaintGroupStats(const ZemRect& pane, float top);

void ZemGroupHighlight(int32_t group);
// Timer 19: one step of the highlight.
void ZemGroupChartTick();
// On every mouse move (client point) and with -1, -1 when the mouse leaves.
void ZemGroupHoverSync(int x, int y);
void ZemGroupChartReset();
// The same for the views (a new aggregate result).
void ZemPreviewChartReset();
// The window's timer hook: timer 19 of a search window.
bool ZemGroupChartTimer(HWND hwnd, uintptr_t id);
