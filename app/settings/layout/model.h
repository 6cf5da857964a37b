// The widget model of a settings page: section cards holding rows, one
// widget per row. Rows keep copies of their texts; geometry is in client
// pixels of the settings window, y in page coordinates (before the page
// scroll offset is subtracted). UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"
#include "app/ui/skin/palette.h"

struct ZemMdView;

enum ZemSetRowKind : int32_t {
  kZemSetNote = 0,
  kZemSetSwitch = 1,
  kZemSetButton = 2,
  kZemSetHotkeyButton = 3,
  kZemSetTextField = 4,
  kZemSetTableEntry = 5,
  kZemSetDocument = 6,
  kZemSetRuleChips = 7,
  kZemSetTabs = 8,
  kZemSetGallery = 9,
};

enum ZemGalleryKind : int32_t {
  kZemGallerySkins = 0,
  kZemGalleryViews = 1,
  kZemGalleryTimeDisplay = 2,
  kZemGalleryPositions = 3,
  kZemGalleryDriveBar = 4,
};

struct ZemSetRow {
  int32_t id = 0;
  int32_t kind = kZemSetNote;
  std::wstring label;
  std::wstring explanation;
  std::wstring value;
  bool on = false;
  bool danger = false;
  bool disabled = false;
  int32_t entryIndex = -1;
  int32_t entryColumns = 0;
  int32_t entryTable = 0;  // 0 categories, 1 aliases, 2 favourites
  const wchar_t* linkWord = nullptr;
  const wchar_t* linkTarget = nullptr;
  std::vector<ZemRect> linkRects;  // page coordinates
  int32_t chipList = -1;           // 0 white list, 1 black list
  std::vector<ZemRect> chipRects;  // x page, y relative to the row's top
  std::vector<std::wstring> tabTitles;
  std::vector<ZemRect> tabRects;   // y relative to the row's top
  int32_t tabSelected = -1;
  int32_t galleryKind = -1;
  int32_t gallerySelected = -1;
  int32_t galleryRow = -1;         // positions: -1 heading, 0 main screen, 1 screen under the mouse
  float galleryHeaderHeight = 0;
  float galleryTextHeight = 0;
  std::vector<ZemRect> galleryRects;  // y relative to the row's top
  std::vector<std::wstring> galleryLabels;
  std::vector<std::wstring> galleryHints;  // indexed by option value
  std::vector<int32_t> galleryValues;
  std::vector<ZemPalette> galleryPalettes;
  bool stacked = false;
  bool warn = false;
  ZemMdView* document = nullptr;  // not owned
  float controlWidth = 0;
  int32_t secondaryId = 0;
  std::wstring secondaryText;
  float secondaryWidth = 0;
  bool secondaryDanger = false;
  float y = 0;
  float height = 0;
};

struct ZemSetCard {
  std::wstring title;
  float top = 0;
  float height = 0;
  std::vector<ZemSetRow> rows;
};

// The ids whose Button rows open a choice menu (drawn with a chevron).
bool ZemSetIsDropdownId(int32_t id);
