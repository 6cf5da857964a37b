// Where the settings window's widgets lie under the mouse: rounded regions,
// the control and secondary button of a row, link words, tabs, gallery
// tiles and rule chips, and the tile sizes that layout and painting share.
// Lengths are scaled by the settings scale except where a function says it
// takes unscaled 96-DPI numbers (the tile sizes). UI thread only.
#pragma once
#include <cstdint>

#include "app/settings/layout/model.h"

struct HWND__;
typedef HWND__* HWND;

struct ZemHitRegion {
  float left = 0, top = 0, right = 0, bottom = 0;  // client coordinates
  int32_t id = 0;                                   // 0: no action
  float radius = 0;                                 // 0: square corners
  bool Contains(float x, float y) const;
};

// Edges count as inside; a corner outside the arc does not.
bool ZemPointInRoundRect(float x, float y, float left, float top, float right, float bottom, float radius);

// The row's control (Switch 24 high radius 12; Button, HotkeyButton and
// TableEntry 30 high radius 8), right-aligned 18 inside the content right.
bool ZemSetRowControlHit(const ZemSetRow& row, float x, float pageY, float contentRight);
// The row's secondary button (30 high, radius 9).
bool ZemSetRowSecondaryHit(const ZemSetRow& row, float x, float pageY, float contentRight);
// The row whose link word lies under the client point; null when none.
const ZemSetRow* ZemSetLinkAt(HWND window, ZemPoint client);
const ZemSetRow* ZemSetClickableRowAt(HWND window, ZemPoint client);
// Tab under the point of a Tabs row, -1 when none.
int ZemSetTabAt(const ZemSetRow& row, float x, float pageY);
// Tile under the point (page coordinates) of a Gallery row, -1 when none.
int ZemGalleryTileAt(const ZemSetRow& row, float x, float pageY);

struct ZemGalleryTileSize {
  float tileWidth, tileHeight, previewHeight, captionHeight;  // 96-DPI lengths
  int columns;                                                // 0: as many as fit
};
ZemGalleryTileSize ZemGalleryTileGeometry(int32_t galleryKind);

// Rule chips (rectangles relative to the row's top, x in page coordinates).
ZemRect ZemRuleChipDeleteRect(const ZemRect& chip);
bool ZemRuleChipOnDelete(const ZemSetRow& row, int index, float x);
int ZemRuleChipAt(const ZemSetRow& row, float x, float pageY);
