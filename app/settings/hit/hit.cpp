// Hit tests of the settings window and the gallery tile sizes.
#include "app/settings/hit/hit.h"

#include <algorithm>

#include "app/config/user_data.h"
#include "app/settings/shell/state.h"
#include "app/base/win32.h"

// Finds what part of a settings page lies under a point by testing it against rectangles stored in
// the rows. Callers turn a client y into a page y by adding the scroll offset. Tab, tile and chip
// rectangles are relative to their row's top, so those tests subtract row.y first, while link
// rectangles are already in page coordinates. The lookups by index return -1 for no hit.
bool ZemPointInRoundRect(float x, float y, float left, float top, float right, float bottom, float radius) {
  if (x < left || x > right || y < top || y > bottom) return false;
  // Distances to the nearest vertical and horizontal edge fold the four corners into one case.
  // With radius 8, a point 2 in from both edges gives 6*6 + 6*6 = 72 > 64 and is outside; 3 in
  // gives 50 and is inside.
  const float dx = std::min(x - left, right - x), dy = std::min(y - top, bottom - y);
  if (dx >= radius || dy >= radius) return true;
  const float ex = radius - dx, ey = radius - dy;
  return ex * ex + ey * ey <= radius * radius;
}

bool ZemHitRegion::Contains(float x, float y) const {
  if (radius > 0) return ZemPointInRoundRect(x, y, left, top, right, bottom, radius);
  return left <= x && x <= right && top <= y && y <= bottom;
}

bool ZemSetRowControlHit(const ZemSetRow& row, float x, float pageY, float contentRight) {
  float height, radius;
  switch (row.kind) {
    case kZemSetSwitch:
      height = ZemSetScale(24), radius = ZemSetScale(12);
      break;
    case kZemSetButton:
    case kZemSetHotkeyButton:
    case kZemSetTableEntry:
      height = ZemSetScale(30), radius = ZemSetScale(8);
      break;
    default:
      return false;
  }
  if (row.controlWidth <= 0) return false;
  // At scale 1 with contentRight 800, width 44 and a switch row at y 100, 60 high, the control
  // spans x 738 to 782 and y 118 to 142.
  const float right = contentRight - ZemSetScale(18), left = right - row.controlWidth;
  const float top = row.y + row.height / 2 - height / 2;
  return ZemPointInRoundRect(x, pageY, left, top, right, top + height, radius);
}

bool ZemSetRowSecondaryHit(const ZemSetRow& row, float x, float pageY, float contentRight) {
  if (row.secondaryId == 0 || row.secondaryWidth <= 0) return false;
  float right, centre;
  // A stacked note has its button near the top, 3 to 33 below the row's top. Other rows centre it
  // vertically and keep a gap of 10 to the left of the control.
  if (row.stacked && row.kind == kZemSetNote) {
    right = contentRight - ZemSetScale(18);
    centre = row.y + ZemSetScale(18);
  } else {
    right = contentRight - ZemSetScale(18) - row.controlWidth - ZemSetScale(10);
    centre = row.y + row.height / 2;
  }
  const float half = ZemSetScale(15);
  return ZemPointInRoundRect(x, pageY, right - row.secondaryWidth, centre - half, right, centre + half,
                             ZemSetScale(9));
}

const ZemSetRow* ZemSetLinkAt(HWND window, ZemPoint client) {
  const ZemSettingsState& s = ZemSettings();
  if (!window || window != s.hwnd) return nullptr;
  float width = 0, height = 0;
  ZemSetClientSize(&width, &height);
  // The sidebar and the strip of 10 at the right edge, where the page scrollbar lies, never yield
  // a link.
  if (client.x < ZemSetSidebarWidth() || client.x >= width - ZemSetScale(10)) return nullptr;
  const float pageY = client.y + s.scrollY;
  for (const ZemSetCard& card : s.sections)
    for (const ZemSetRow& r : card.rows) {
      if (!r.linkTarget) continue;
      for (const ZemRect& l : r.linkRects)
        if (l.left <= client.x && client.x < l.right && l.top <= pageY && pageY < l.bottom) return &r;
    }
  return nullptr;
}

const ZemSetRow* ZemSetClickableRowAt(HWND window, ZemPoint client) { return ZemSetLinkAt(window, client); }

int ZemSetTabAt(const ZemSetRow& row, float x, float pageY) {
  const float y = pageY - row.y;
  for (size_t i = 0; i < row.tabRects.size(); ++i) {
    const ZemRect& t = row.tabRects[i];
    // Right and bottom edges are excluded, so two tabs that share an edge never both match.
    if (t.left <= x && x < t.right && t.top <= y && y < t.bottom) return static_cast<int>(i);
  }
  return -1;
}

int ZemGalleryTileAt(const ZemSetRow& row, float x, float pageY) {
  const float y = pageY - row.y;
  for (size_t i = 0; i < row.galleryRects.size(); ++i) {
    const ZemRect& t = row.galleryRects[i];
    if (t.left <= x && x < t.right && t.top <= y && y < t.bottom) return static_cast<int>(i);
  }
  return -1;
}

// Only the positions gallery fixes its column count.
ZemGalleryTileSize ZemGalleryTileGeometry(int32_t galleryKind) {
  switch (galleryKind) {
    case kZemGalleryViews:
      return {150, 0, 128, 26, 0};
    case kZemGalleryTimeDisplay:
      return {196, 0, 100, 26, 0};
    case kZemGalleryPositions:
      return {104, 104, 64, 24, 5};
    case kZemGalleryDriveBar:
      return {196, 0, 92, 26, 0};
    default:
      return {225, 0, 150, 26, 0};
  }
}

ZemRect ZemRuleChipDeleteRect(const ZemRect& chip) {
  const float mid = (chip.top + chip.bottom) / 2;
  return {chip.right - ZemSetScale(26), mid - ZemSetScale(10), chip.right - ZemSetScale(6), mid + ZemSetScale(10)};
}

bool ZemRuleChipOnDelete(const ZemSetRow& row, int index, float x) {
  if (index < 0 || index >= static_cast<int>(row.chipRects.size())) return false;
  // Only x is compared, so the margin right of the button counts as delete too. The index must
  // come from ZemRuleChipAt, which has already checked y; its -1 gives false above.
  return x >= ZemRuleChipDeleteRect(row.chipRects[index]).left;
}

int ZemRuleChipAt(const ZemSetRow& row, float x, float pageY) {
  const float y = pageY - row.y;
  for (size_t i = 0; i < row.chipRects.size(); ++i) {
    const ZemRect& c = row.chipRects[i];
    if (c.left <= x && x < c.right && c.top <= y && y < c.bottom) return static_cast<int>(i);
  }
  return -1;
}
