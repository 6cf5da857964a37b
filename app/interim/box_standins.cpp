// Stand-ins for what the search box asks of neighbours not built yet
// (app/searchbox/box/neighbours.h): no typed modes (the plug-in host
// answers for plug-ins), no mode dialog; capsule texts as title and value. The key
// walk over capsules is the views' (views_frame_standins.cpp).
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/neighbours.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/searchbox.h"
#include "app/shell/win32.h"
#include "app/ui/render/device_resources.h"

bool ZemAggregateShown() { return false; }
void ZemAggregateTakeKeyboard() {}

