// What the window frame asks of its neighbours: the search box, the
// dialogs and the list through their own headers, the folders above it
// through frame_routes.h. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/frame_services.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/modes/mode_dialog.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/core/bridge/bridge.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/views/frame/frame_routes.h"
#include "app/views/frame/sidebar_group.h"
#include "app/views/paint/hover_trail.h"
#include "app/views/views.h"
#include "app/ui/render/render_ops.h"

// Declared by the controls (app/ui/controls/menu_item.h, edit_box.h).
struct ZemMenuItem;
struct ZemEditBox;
struct HWND__;
typedef HWND__* HWND;


// The folders above the frame come through frame_routes.h.

// The result list's entry points are the list's own (app/views/views.h,
// app/views/paint/hover_trail.h).
