// The cell painters of the list columns, by engine field, and the drawing
// routines they share: the time badge whose opacity fades with age and the
// used-space bar of drive rows. Current window, UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"
#include "app/views/views.h"

// Paints one cell of the column with that field; false for a field without a painter.
bool ZemPaintCell(const std::string& field, const ZemRect& cell, ZemRowDetails& details, int32_t row, bool rowViews);
void ZemDrawTimeBadge(const std::wstring& text, const ZemRect& rect, int64_t timeMs);
void ZemDrawUsageBar(const ZemRect& rect, float barLeft, float barRight, const ZemRowDetails& details, bool rowViews);
// The snippet segments' texts joined.
std::wstring ZemJoinSnippet(const std::vector<ZemTextRun>& segments);
// Fits the snippet line to a width around its first match (cached on the record).
void ZemFitSnippetLine(ZemRowDetails& details, float width);
// The snippet line with its line label, the text from x.
void ZemPaintSnippetLine(const ZemRect& rect, float x, ZemRowDetails& details);
// The icon views' caption on up to two lines.
void ZemDrawIconCaption(const std::wstring& text, const ZemRect& rect);
// From blue (59, 130, 246) at 0 % to red (239, 68, 68) at 100 %.
ZemColor ZemUsageColor(int32_t usedPercent);
// Milliseconds since 1970 UTC the painters read (the system time unless a test pins it).
int64_t ZemViewsNowMs();
void ZemSetViewsClockForTests(int64_t (*now)());
