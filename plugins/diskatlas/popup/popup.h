// The drop-down lists of the toolbar (drives, sort modes), their rows'
// geometry and painting with the menu icons, and the hover card.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plugins/diskatlas/paint/paint.h"

namespace diskatlas {

PopupList& Popup();

struct DriveInfo {
  std::wstring label;  // "C:"
  std::wstring root;   // "C:\"
  uint64_t used = 0, total = 0, free = 0;
};

// Where the drive list reads the drives: the letters the system reports,
// each root's drive type (GetDriveTypeW's values; a source that does not
// tell them has local drives only) and its space.
class DriveSource {
 public:
  virtual ~DriveSource() = default;
  virtual uint32_t LogicalDrives() = 0;
  virtual UINT Type(const std::wstring&) { return DRIVE_FIXED; }
  virtual bool Space(const std::wstring& root, uint64_t* freeBytes, uint64_t* totalBytes) = 0;
};
// Null restores the system's drives.
void SetDriveSource(DriveSource* source);

// The drives with a non-zero total, most used first; only the letters the
// system reports are asked, with its critical-error boxes off. Network drives
// and letters without a root are skipped before their space is asked (a
// share that does not answer would hold the UI thread; the index holds local
// drives only).
std::vector<DriveInfo> EnumerateDrives();

void OpenDriveList();
void OpenSortList();
// Rows emptied, closed, no hot row, the mouse released.
void ClosePopupList();
// The enabled item row under a client point of the open list, -1 for none.
int32_t PopupRowAt(int x, int y);
// The list's size for its rows (item rows 32 s, separators 9 s, 10 s more)
// and its place below an anchor, kept inside the client area.
float PopupHeight(const PopupList& list, float s);
void PlacePopup(PopupList* list, float x, float y, float width, float clientW, float clientH, float s);

// Painting (layers of the map's paint).
void DrawMenuIcon(Gdiplus::Graphics* g, int32_t icon, const Gdiplus::RectF& r, Colour c, uint8_t alpha, float s);
void PaintPopupList(Gdiplus::Graphics* g, const PaintScene& scene, int w, int h);

// The hover card's rows (label, value) and its rectangle for the scene.
struct CardRow {
  std::wstring label, value;
};
std::vector<CardRow> DetailRows(const N& n, uint64_t total, int32_t mode);
Gdiplus::RectF DetailPanelRect(Gdiplus::Graphics* g, const PaintScene& scene, int w, int h);
void DrawDetailPanel(Gdiplus::Graphics* g, const PaintScene& scene, int w, int h);

}  // namespace diskatlas
