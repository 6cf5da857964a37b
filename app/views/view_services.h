// Entry points of other subsystems the views call: the search box, the
// dialogs and the window (shell) through their own headers; shell
// integration, the preview pane and the plug-in host above the views
// through the list's routes (app/views/list/list_routes.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/box/frame_services.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/modes/chains.h"
#include "app/core/model/search_window.h"
#include "app/core/model/list_services.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/views/list/list_routes.h"
