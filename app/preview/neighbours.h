// Entry points the preview pane calls that other subsystems have not built
// yet: the plug-in host's preview offers and notifications, and the
// media player; tests link recording fakes.
#pragma once
#include <cstdint>
#include <string>

#include "app/ui/render/render_ops.h"

struct ZemSearchWindow;

// ---- Plug-in host ----
// True when a plug-in is enabled, has a valid manifest, is loaded (or has no
// library) and declares the preview capability (0x80).
bool ZemPluginPreviewAvailable();
// Plug-in event 2 (the current row changed) to subscribed plug-ins.
void ZemPluginNotifyCurrent();
// Offers a file to the preview plug-ins in registry order; true when one took it.
bool ZemPluginPreviewRequest(int32_t fileId, int32_t requestNo, uint64_t windowToken);
// The current window's token (slot low, generation high); 0 when none.
uint64_t ZemCurrentWindowToken();
// A panel event to the owner of the token's open panel; nothing for a stale token.
void ZemPluginPanelEvent(uint64_t token, int32_t type, uint64_t surface, int32_t width, int32_t height, float scale,
                         int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5);

// ---- Preview: media player ----
void ZemPreviewMediaOpen(ZemSearchWindow* window, int32_t fileId, const std::wstring& path);
void ZemMediaStop();
// The window's player holds this file.
bool ZemMediaHolds(ZemSearchWindow* window, int32_t fileId);

// ---- Built elsewhere, declared here with their own signatures ----
// (app/views) the left button is held in the list and a box selection is being dragged.
bool ZemListBoxSelecting();
// (app/views) the row's file id through the group tree; -1 when none.
int32_t ZemRowFileId(int32_t row);
struct ZemRowDetails;
ZemRowDetails* ZemGetRowDetails(int32_t row);
// (app/views) the row's icon, one reference for the caller; the colour of a usage percentage.
ZemBitmap* ZemRowIcon(int32_t row, int32_t fileId, int32_t pixelSize, const char* tag);
ZemColor ZemUsageBarColor(int32_t percent);
bool ZemResultIsAggregate();
void ZemListClampScroll();
// (app/searchbox) the box's text searched at once.
void ZemSetSearchTextAndRun(const std::wstring& text);
// (app/config)
void ZemSaveConfig();

// (app/views) the aggregate's chart data and group tree, the list's rows and scroll.
void ZemAggChartBuild();
bool ZemGroupIsExpanded(int32_t group);
int32_t ZemGroupFirstRow(int32_t group);
bool ZemGroupToggle(int32_t row);
std::wstring ZemGroupKeyText(int32_t group);
int32_t ZemRowKind(int32_t row);
int32_t ZemRowGroupIndex(int32_t row);
int32_t ZemListRowCount();
double ZemRowHeight();
bool ZemViewIsIcons();
int32_t ZemIconColumns();
void ZemListSetScroll(double offset);
// (app/plainspeech) a group capsule's value orders its groups by size.
bool ZemGroupOrdersBySize(const std::wstring& value);
