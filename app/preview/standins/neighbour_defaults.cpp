// The program's answers for the preview's neighbours until they land: no
// preview plug-ins, no box selection, no plug-in answers or panels, no media
// player.
#include "app/preview/neighbours.h"

bool ZemPluginPreviewAvailable() { return false; }
void ZemPluginNotifyCurrent() {}
bool ZemPluginPreviewRequest(int32_t, int32_t, uint64_t) { return false; }
uint64_t ZemCurrentWindowToken() { return 0; }
bool ZemListBoxSelecting() { return false; }
void ZemPanelCloseCur() {}
void ZemMediaOpen(ZemSearchWindow*, int32_t, const std::wstring&) {}
void ZemMediaStop() {}
bool ZemMediaHolds(ZemSearchWindow*, int32_t) { return false; }
