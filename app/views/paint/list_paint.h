// Painting the result list in the dense, list and details views: the column
// header with its dividers, titles and sort chevron, the visible band of rows
// (hover and selection looks, the cell painters, drive usage bars) and the
// vertical thumb. Not built yet: the icon views, the snippet line, the group
// share bars, cut rows, the horizontal thumb, the selection box and the empty
// states. UI thread, current window.
#pragma once
#include "app/ui/render/render_ops.h"

void ZemListPaint();
// The rectangle rows are painted in (the list less the vertical track while
// it scrolls, less 11 px at the bottom in the dense and list views while the
// columns overflow sideways).
ZemRect ZemListRowsRect();
// False when nothing scrolls vertically.
bool ZemListVThumb(float* thumbTop, float* thumbLength, double* maxScroll);
// The rows painted last: first and last index, -1 when none.
void ZemListPaintedRange(int* first, int* last);
