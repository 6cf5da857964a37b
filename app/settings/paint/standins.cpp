// The gallery pictures, the skin tiles' brush sets and the rebuild dialog's
// card are drawn by their own pages and editors; until those land the tiles
// show only their background and the dialog draws nothing.
#include "app/settings/paint/paint.h"

void ZemSkinBrushSetsEnsure(const std::vector<ZemPalette>&) {}
void ZemSkinBrushSetsFree() {}
const ZemSkinBrushSet* ZemSkinBrushSetAt(size_t) { return nullptr; }
void ZemGalleryPaintPreview(const ZemSetRow&, int, const ZemRect&, const ZemSkinBrushSet*) {}
void ZemRebuildDialogPaint(float, float) {}
