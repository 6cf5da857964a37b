// Painting the result list: in the dense, list and details views the column
// header (dividers, resize grip, titles, sort chevron, a moving column's ghost
// and drop marker) and the visible band of rows (hover and selection looks,
// the cell painters, snippet lines, drive usage bars, cut rows); in the icon
// views the icon grid; then both thumbs and the rubber band. An empty list
// shows the empty state. UI thread, current window.
#pragma once
#include <vector>

#include "app/ui/render/render_ops.h"

struct ZemColumnDef;

void ZemListPaint();
// The rectangle rows are painted in (the list less the vertical track while
// it scrolls, less 11 px at the bottom in the dense and list views while the
// columns overflow sideways).
ZemRect ZemListRowsRect();
// False when nothing scrolls vertically.
bool ZemListVThumb(float* thumbTop, float* thumbLength, double* maxScroll);
// The rows painted last: first and last index, -1 when none.
void ZemListPaintedRange(int* first, int* last);
// Both thumbs and the rubber band.
void ZemPaintListOverlays();
// Index among the visible columns of the first "文件名" column; 0 when none.
int ZemNameColumnIndex(const std::vector<ZemColumnDef*>& columns);
