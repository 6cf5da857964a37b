// The program's answers for the preview's neighbours until they land: no
// preview plug-ins, no box selection, no plug-in answers or panels, no media
// player. The window token comes from the program's own stand-ins.
#include "app/preview/neighbours.h"

bool ZemPluginPreviewAvailable() { return false; }
void ZemPluginNotifyCurrent() {}
bool ZemPluginPreviewRequest(int32_t, int32_t, uint64_t) { return false; }
bool ZemListBoxSelecting() { return false; }
void ZemPanelCloseCur() {}
void ZemMediaOpen(ZemSearchWindow*, int32_t, const std::wstring&) {}
void ZemMediaStop() {}
bool ZemMediaHolds(ZemSearchWindow*, int32_t) { return false; }
void ZemPanelPaint() {}
void ZemPaintMediaPreview(ZemSearchWindow*, float, float, float, const ZemRect&) {}
