// The settings window's one state record, its category table, the settings
// target and the geometry that layout, painting and hit testing share
// (sidebar rows and width, both scrollbars, row frames, table-entry cells).
// Lengths written Ns in comments are ZemSetScale(N). UI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/hit/hit.h"
#include "app/settings/layout/model.h"
#include "app/core/model/search_window.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/render/render_ops.h"

struct ZemChipRef {
  int32_t list = -1;
  int32_t chip = -1;
  bool operator==(const ZemChipRef&) const = default;
  bool Set() const { return list >= 0; }
};

// One drive the rebuild dialog lists.
struct ZemRebuildDrive {
  wchar_t letter = 0;  // 'A'..'Z'
  std::wstring label;
  bool removable = false;
  bool checked = false;
};

// The rebuild-index dialog drawn over the page (app/settings/editors).
struct ZemRebuildDialog {
  bool open = false;
  bool fields[7] = {true, true, true, false, false, false, true};
  std::vector<ZemRebuildDrive> drives;
  int32_t hoveredId = -1;
  std::wstring hint;
  ZemRect card{0, 0, 0, 0};
  std::vector<ZemHitRegion> regions;
  int32_t pressedId = 0;
};

struct ZemSettingsState {
  HWND hwnd = nullptr;
  ZemRenderTarget* renderTarget = nullptr;
  ZemBrush *brushBg = nullptr, *brushBorder = nullptr, *brushRowHover = nullptr, *brushText = nullptr,
           *brushTextDim = nullptr, *brushTextFaint = nullptr, *brushAccent = nullptr,
           *brushAccentSoft = nullptr, *brushShade = nullptr, *brushDanger = nullptr,
           *brushDangerDark = nullptr, *brushWarn = nullptr, *brushErr = nullptr, *brushPanel = nullptr,
           *brushPanel2 = nullptr, *brushBorderStrong = nullptr, *brushRedAlt = nullptr,
           *brushWhite = nullptr, *brushMenuBg = nullptr, *brushBadge = nullptr, *brushBadge55 = nullptr,
           *brushBadge25 = nullptr, *brushDriveTrack = nullptr, *brushViolet = nullptr,
           *brushRose = nullptr;
  ZemStrokeStyle* roundStroke = nullptr;
  ZemBrush* backgroundBrush = nullptr;
  ZemColor clearColor{0, 0, 0, 0};
  float backgroundBrushHeight = -1;
  ZemTextFormat *fmtLabel = nullptr, *fmtHint = nullptr, *fmtTitle = nullptr, *fmtCategory = nullptr,
                *fmtControl = nullptr, *fmtCentered = nullptr, *fmtSmallCentered = nullptr;
  int64_t builtSkinGeneration = -1;
  float builtScale = 0;
  float scale = 1;
  std::vector<ZemSetCard> sections;
  float contentHeight = 0;
  float scrollY = 0;
  bool draggingPageThumb = false;
  float pageThumbGrab = 0;
  float sidebarScrollY = 0;
  bool draggingSidebarThumb = false;
  float sidebarThumbGrab = 0;
  int32_t hoverScrollbar = 0;
  int32_t pageId = 0;
  int32_t tabIndex = 0;
  std::wstring perfSignature;
  bool windowGroupExpanded = true;
  int32_t hoverWidget = -1;
  int32_t hoverCategory = -1;
  int32_t hoverListRow = -1;
  bool hoverRowButton = false;
  int32_t hoverPart = 0;
  bool trackingMouseLeave = false;
  bool layoutDirty = true;
  bool recordingHotkey = false;
  ZemEditBox excludeEdit;
  ZemChipRef tooltipRow;
  bool tooltipShown = false;
  std::vector<ZemChipRef> selectedRules;
  ZemChipRef selectionAnchor;
  ZemChipRef armedDelete;
  ZemChipRef contextRow;
  ZemRebuildDialog rebuildDialog;
  int32_t pressedCommand = 0;
  int32_t pressedGalleryRow = -1;
  int32_t pressedCategory = -1;
  bool pressedLink = false;

  // Layout bookkeeping (scale of the last rebuild, the one-entry width cache,
  // the documents' needs-layout flags).
  float layoutScale = 0;
  int32_t widthCacheKind = 0;
  int32_t widthCacheId = 0;
  std::wstring widthCacheText;
  float widthCacheWidth = 0;
  bool documentNeedsLayout[7] = {};
};

ZemSettingsState& ZemSettings();
// Every field back to its initial value (program start; tests).
void ZemSettingsStateInit();

// The three vectors of table-entry edit boxes (cell c of entry e is box
// e x columns + c); the table editors fill them.
std::vector<std::unique_ptr<ZemEditBox>>& ZemCategoryEditBoxes();
std::vector<std::unique_ptr<ZemEditBox>>& ZemAliasEditBoxes();
std::vector<std::unique_ptr<ZemEditBox>>& ZemFavoriteEditBoxes();

// Reload flags of the editable tables: content-read rules, categories,
// aliases, favourites.
enum ZemSettingsReload : int { kZemReloadReadRules, kZemReloadCategories, kZemReloadAliases, kZemReloadFavorites };
bool& ZemSettingsReloadFlag(int which);

struct ZemSettingsCategory {
  const wchar_t* key;
  int32_t pageId;  // -1: the group header
  bool groupHeader;
  bool inGroup;
};
constexpr int kZemSettingsCategoryCount = 15;
const ZemSettingsCategory* ZemSettingsCategories();

// The target window when it is still live; else the main window becomes the target.
ZemSearchWindow* ZemSettingsTargetWindow();
// The remembered target as it is (may be dead or null; tests).
ZemSearchWindow* ZemSettingsRememberedTarget();
void ZemSettingsSetTarget(ZemSearchWindow* window);

// A notice on the settings window at its scale (nothing while it is closed):
// kind 0 info, 1 success, 2 warning.
void ZemSetNotice(const std::wstring& text, int kind);

// n x scale x the current window's zoom factor.
float ZemSetScale(float n);

struct ZemSidebarRow {
  int32_t category;  // index into the category table
  float top;
};
int ZemSetSidebarRows(ZemSidebarRow* rows, int room);
float ZemSetSidebarWidth();
float ZemSetSidebarContentHeight(int n);
bool ZemSetPageScrollbar(float clientHeight, float* thumbTop, float* thumbHeight, float* range);
bool ZemSetSidebarScrollbar(float clientHeight, float* thumbTop, float* thumbHeight, float* range);
// The same formula for any content height and offset.
bool ZemSetScrollbarGeometry(float clientHeight, float contentHeight, float offset, float* thumbTop,
                             float* thumbHeight, float* range);

float ZemSetRowControlsWidth(const ZemSetRow& row);
int ZemSetDrawRowFrames(const ZemSetCard& card, float left, float right, float clipTop, float clipBottom,
                        bool draw);
ZemRect ZemSetEntryCellRect(const ZemSetRow& row, int cell, float left, float right, float top, float bottom);
bool ZemSetCategoryTypeClick(HWND window, ZemPoint client);
ZemPoint ZemSetMenuAnchor(const ZemSetRow& row);

// Client size of the settings window (render target size while it exists).
bool ZemSetClientSize(float* width, float* height);
// Tests: a fixed client size instead of the window's.
void ZemSetClientSizeForTests(bool on, float width = 0, float height = 0);

void ZemSetCreateDeviceResources(HWND window);
void ZemSetReleaseDeviceResources();
void ZemSetFreeDocuments();
