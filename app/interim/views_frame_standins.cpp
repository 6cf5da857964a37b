// What the window frame asks of its neighbours (app/views/frame/neighbours.h)
// that are not built yet: no plug-ins, no feedback service; the engine's
// state. The search box serves its own (app/searchbox/box/frame_services.cpp).
#include "app/interim/neighbours.h"
#include "app/shell/window/placement.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/neighbours.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/searchbox.h"
#include "app/views/frame/capsules.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/neighbours.h"
#include "zemlok.h"

zem_engine* ZemEngine();  // the shell's (app/shell/bridge/bridge.h)

// ---- Dialogs and the feedback service ----
std::wstring ZemFeedbackServiceUrl() { return {}; }

// The search box's key walk is the strip's.
bool ZemCapsuleKeyWalk(unsigned vk) { return ZemCapsuleStripKey(vk); }
// ---- Result list, preview, settings, shell ----
bool ZemEngineBusy() {
  zem_engine* e = ZemEngine();
  return e && zem_db_GetEngineState(e) != 0;
}
void ZemToggleProfileWindow(int profile) { ZemToggleProfileWindow(profile, false); }
