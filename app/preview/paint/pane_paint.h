// The preview pane's painter: the splitter strip, the header with its three
// buttons, and one body (plug-in panel, group statistics or hint, drive
// card, file card with its action buttons). Every paint records the
// rectangle of each part that takes clicks in the window's preview block and
// starts the loading that depends on what is visible (page size and render at
// the drawn size, the next text chunk, the Markdown view). UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "app/ui/render/render_ops.h"

// Parts of the pane the mouse can hit.
enum ZemPreviewPart : int32_t {
  kZemPartNone = 0,
  kZemPartClose = 1,
  kZemPartWiden = 2,
  kZemPartLock = 3,
  kZemPartCopySerial = 4,
  kZemPartBigFolders = 5,
  kZemPartBigFiles = 6,
  kZemPartLocate = 7,
  kZemPartOpen = 8,
  kZemPartPicture = 9,
  kZemPartMediaPlay = 10,
  kZemPartMediaMute = 11,
  kZemPartMediaExpand = 12,
  kZemPartSlice = 13,
  kZemPartMetricTab = 20,  // 20..23
  kZemPartIncludeRest = 30,
};

// The part under the mouse in the current window (drawn hot); 0 none.
extern int32_t ZemPreviewHot;

void ZemPreviewPaint();
// One fact row at (x, y); the top of the next row.
float ZemDrawFactRow(float y, const std::wstring& label, const std::wstring& value, float x);
// icon: 0 crosshair, 1 arrow, -1 none.
void ZemDrawActionButton(const ZemRect& rect, const std::wstring& text, int icon, bool hot);
// glyph: 0 lock, 1 square, 2 cross, 3 rotate left, 4 rotate right.
void ZemDrawIconButton(const ZemRect& rect, int glyph, bool active, bool hot);
void ZemDrawTextButton(const ZemRect& rect, const std::wstring& text, bool hot);
// A held page bitmap of held x held size serves a wanted size (each side within 5 %).
bool ZemPageSizeClose(int32_t wantedWidth, int32_t wantedHeight, int32_t heldWidth, int32_t heldHeight);
// "%04X-%04X": the high 16 bits, then the low 16 bits.
std::wstring ZemFormatVolumeSerial(uint32_t serial);
