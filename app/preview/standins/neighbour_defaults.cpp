// The program's answers for the preview's neighbours until they land (the
// plug-in host answers its own): no box selection, no plug-in answers or
// panels, no media player. The window token comes from the program's own stand-ins.
#include "app/preview/neighbours.h"

bool ZemListBoxSelecting() { return false; }
void ZemPanelCloseCur() {}
void ZemMediaOpen(ZemSearchWindow*, int32_t, const std::wstring&) {}
void ZemMediaStop() {}
bool ZemMediaHolds(ZemSearchWindow*, int32_t) { return false; }
void ZemPanelPaint() {}
void ZemPaintMediaPreview(ZemSearchWindow*, float, float, float, const ZemRect&) {}
