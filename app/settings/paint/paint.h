// Painting the settings window: the frame painter and the pieces it hands
// out (buttons, the hot-key field, category icons, gallery headers), and the
// gallery pictures, skin brush sets and the rebuild dialog's card. UI thread
// only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/layout/model.h"
#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;
struct HRGN__;
typedef HRGN__* HRGN;
struct ZemFileReadRule;
struct ZemEditBox;

// One complete frame of the settings window.
void ZemSetPaint(HWND hwnd);
// The frame of WM_PAINT over the window's update region (null: all of it).
// Where the back end keeps the last frame (GDI+) and nothing but that region
// changed since, only the region is drawn again.
void ZemSetPaintUpdate(HWND hwnd, HRGN update);
// After the page offset changed from `from` (the wheel): where the last frame
// was painted at `from` and nothing waits to be painted, invalidates only
// what the scroll exposes, and the next paint moves the rest of the kept
// back buffer (GDI+); otherwise the whole window.
void ZemSetPageScrolled(HWND hwnd, float from);
// Invalidates what an edit box's own change repaints: its frame (for a
// category's type cell also the extension cell, whose placeholder follows it).
void ZemSetInvalidateEditBox(HWND hwnd, const ZemEditBox* box);

// A card's 1-pixel outline: the pixels of one DrawRoundRect of the figure,
// drawn in pieces that cost little on GDI+. Pieces wholly outside area
// (when given) are left out.
void ZemSetPaintCardOutline(ZemRenderTarget* target, const ZemRect& figure, float radius, ZemBrush* brush,
                            const ZemRect* area);

void ZemSetPaintButton(float right, float centreY, const std::wstring& text, bool danger, bool chevron, bool hot);
void ZemSetPaintHotkeyButton(float right, float centreY, const std::wstring& text, bool warning, bool hot);
void ZemSetPaintCategoryIcon(ZemRenderTarget* target, int pageId, float cx, float cy, ZemBrush* brush,
                             ZemStrokeStyle* stroke);
std::wstring ZemGalleryExplanation(const std::vector<ZemSetRow>& rows, int cardIndex, int rowIndex,
                                   const ZemSetRow& row);
float ZemGalleryPaintHeader(const ZemSetRow& row, float left, float right, float top, bool paint,
                            bool withExplanation, const std::wstring& explanation);
std::wstring ZemRuleChipTooltip(const ZemFileReadRule& rule, int list);

// ---- Gallery pictures and skin brush sets ----
// Seven brushes of one skin's palette (bg1 and panel opaque).
struct ZemSkinBrushSet {
  ZemBrush* bg1 = nullptr;
  ZemBrush* panel = nullptr;
  ZemBrush* border = nullptr;
  ZemBrush* borderStrong = nullptr;
  ZemBrush* textDim = nullptr;
  ZemBrush* textFaint = nullptr;
  ZemBrush* accent = nullptr;
};
// Sets made since the program started (tests).
int64_t ZemSkinBrushSetsBuilt();
void ZemPaintPill(float left, float centreY, float width, float height, ZemBrush* brush);
float ZemPaintMockSearchBar(const ZemRect& picture, float left, float right, ZemBrush* fill, ZemBrush* outline,
                            ZemBrush* mark);
void ZemSkinBrushSetsEnsure(const std::vector<ZemPalette>& palettes);
void ZemSkinBrushSetsFree();
// The brush set of skin tile i, null when there is none.
const ZemSkinBrushSet* ZemSkinBrushSetAt(size_t index);
void ZemGalleryPaintPreview(const ZemSetRow& row, int index, const ZemRect& picture, const ZemSkinBrushSet* set);

// ---- Rebuild-index dialog (its card) ----
void ZemRebuildDialogPaint(float width, float height);
