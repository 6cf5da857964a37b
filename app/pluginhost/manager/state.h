// The manager window's one state record and what its files share: drawing
// resources, icons, glyphs, text helpers and scroll bars (resources.cpp), the
// list page (list_page.cpp), the detail page (detail_page.cpp) and its
// controls (editor_controls.cpp). Lengths written N in comments are N x s,
// s = DPI scale x the owner's zoom. Coordinates are client pixels.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/render/render_ops.h"

struct ZemSearchWindow;

enum ZemMkBrush : int {
  kMkBg1, kMkBorder, kMkBorderStrong, kMkText, kMkTextDim, kMkTextFaint, kMkAccent, kMkAccent2, kMkAccentSoft,
  kMkPanel, kMkPanel2, kMkRowHover, kMkOk, kMkWarn, kMkWhite, kMkDanger, kMkCoral, kMkAmber, kMkBlue,
  kMkBrushCount
};
enum ZemMkFormat : int {
  kMkFmtTitle, kMkFmtSubtitle, kMkFmtCardName, kMkFmtMeta, kMkFmtBody, kMkFmtButton, kMkFmtLabel, kMkFmtSmall,
  kMkFmtEmpty, kMkFmtSearch, kMkFormatCount
};

// One card of the list page.
struct ZemMkEntry {
  std::wstring id, name, version, author, summary, iconPath;
  int32_t sampleGlyph = 0;
  std::wstring status;
  bool installed = false, enabled = false, hasSettings = false, sample = false;
};

// One row of the configuration editor.
struct ZemConfigRow {
  int32_t kind = 0;
  int32_t entry = -1;
  int32_t field = -1;
  bool collapsed = false, hidden = false;
  std::wstring name, description, linkText, linkUrl;
  std::vector<ZemRect> linkRects;  // content coordinates
  // The link's runs from the row's top, measured for this label width and row height.
  std::vector<ZemRect> linkRuns;
  float linkWidth = -1, linkHeight = -1;
  std::wstring value, display, hint, buttonId;
  std::vector<std::pair<std::wstring, std::wstring>> options;  // value, label
  int64_t minimum = 0, maximum = 100, step = 1;
  int32_t lines = 4;
  bool on = false;
  float top = 0, height = 0;
};

struct ZemMkIconEntry {
  std::wstring path;
  uint64_t time = 0;
  ZemBitmap* bitmap = nullptr;
  // The picture scaled once to each size it is drawn at (null: it could not be).
  struct Fitted {
    int32_t width, height;
    ZemBitmap* bitmap;
  };
  std::vector<Fitted> fitted;
};

// A placeholder glyph rasterised once at a scale and a quarter-pixel offset.
struct ZemMkGlyphEntry {
  int32_t glyph;
  float unit, fx, fy;
  ZemBitmap* bitmap;
};

// A rounded panel's fill and outline rasterised once per size and colours;
// for a switch (toggle 1 off, 2 on) its track and knob, `line` the knob's inset.
struct ZemMkGroundEntry {
  int32_t width, height;
  float radius, line;
  int fill, edge;
  ZemBitmap* bitmap;
  int toggle = 0;
};

struct ZemMkState {
  HWND hwnd = nullptr;
  ZemSearchWindow* owner = nullptr;
  float dpiScale = 1.0f;
  float zoom = 1.0f;  // the owner's, read at every message
  int cursor = 0;     // 0 arrow, 1 hand, 2 I-beam

  ZemRenderTarget* target = nullptr;
  ZemBrush* brushes[kMkBrushCount] = {};
  ZemStrokeStyle* stroke = nullptr;
  ZemBrush* gradient = nullptr;
  float gradientHeight = -1;
  ZemColor gradientColor{0, 0, 0, 1};
  ZemTextFormat* formats[kMkFormatCount] = {};
  int64_t builtGeneration = -1;
  float builtScale = 0;
  bool darkTitle = false;
  std::vector<ZemMkIconEntry> icons;
  std::vector<ZemMkGlyphEntry> glyphs;
  std::vector<ZemMkGroundEntry> grounds;
  std::unordered_map<std::wstring, float> widths;  // measured labels: text + format
  // Layouts drawn at every paint, kept until their data or the formats change:
  // key text + kind, format and box size.
  std::unordered_map<std::wstring, ZemTextLayout*> layouts;
  std::unordered_map<std::wstring, float> heights;  // measured descriptions: text + format and width

  bool tracking = false;
  int32_t barDrag = -1;  // -1 none, 0 list, 1 detail
  float barGrab = 0;
  bool barHover = false;

  std::wstring detailId;

  // List page.
  int32_t category = 0;
  float listOffset = 0, listContent = 0;
  std::vector<ZemMkEntry> entries;
  std::vector<int32_t> visible;
  bool listRebuild = true;
  int32_t hoverCategory = -1, hoverCard = -1, hoverBottom = -1;
  bool hoverAction = false;
  ZemEditBox search;
  bool searchAttached = false;
  int32_t pressCategory = -1, pressCard = -1, pressPart = 0, pressBottom = -1;
  std::wstring contextId;

  // Detail page.
  std::wstring title, meta, iconPath;
  bool enabled = false;
  std::vector<ZemConfigRow> rows;
  std::vector<std::unique_ptr<ZemEditBox>> fields;
  std::vector<bool> fieldAttached;
  bool rowsRebuild = false;
  float detailOffset = 0, detailContent = 0;
  int32_t hoverRow = -1, hoverHeader = 0, hoverPart = 0, hoverLink = -1;
  bool hoverBack = false;
  int32_t pressed = -1, pressedPart = 0, pressedOption = -1, pressedLink = -1;
  int32_t sliderRow = -1;
  int64_t sliderValue = 0;
  int32_t openDropDown = -1;
};

ZemMkState& ZemMk();
// Back to the state at program start (tests).
void ZemMkStateInitForTests();

// ---- Window (window.cpp) ----
LRESULT CALLBACK ZemMkWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void ZemMkPaint(HWND hwnd);
float ZemMkScale(float length);
ZemSearchWindow* ZemMkOwner();
// A notice in the manager at its scale, posted with the owner current.
void ZemMkNotice(const std::wstring& text, int kind);
// Render target size (W, H); 0 x 0 without a target.
void ZemMkTargetSize(float* width, float* height);
void ZemMkInvalidate();
// The ask and the folder-picker seams are the owner's (owner.h).

// ---- Resources (resources.cpp) ----
void ZemMkEnsureResources();
void ZemMkReleaseResources();
ZemBitmap* ZemMkIcon(const std::wstring& path);
void ZemMkDrawGlyph(int32_t glyph, float cx, float cy);
// One line with an ellipsis, and a block trimmed to its box with an ellipsis;
// both keep their layout for the next paint.
void ZemMkDrawLine(const std::wstring& text, const ZemRect& r, int format, int brush);
void ZemMkDrawBlock(const std::wstring& text, const ZemRect& r, int format, int brush);
// Kept layouts and measured heights go (the page's data changed).
void ZemMkForgetLayouts();
// The key of a kept layout: text, kind, format and box size.
std::wstring ZemMkLayoutKey(wchar_t kind, const std::wstring& text, int format, float width, float height);
// The layout kept under the key (null when none); keeping one hands it to the state.
ZemTextLayout* ZemMkKeptLayout(const std::wstring& key);
void ZemMkKeepLayout(std::wstring key, ZemTextLayout* layout);
// The height of wrapped text at a width, measured once.
float ZemMkTextHeight(const std::wstring& text, int format, float width, float fallback);
// Draws an icon file scaled to fit and centred in the box; false when there is no usable bitmap.
bool ZemMkDrawIcon(const std::wstring& path, const ZemRect& box);
float ZemMkTextWidth(const std::wstring& text, int format, float fallback);
void ZemMkFillRound(const ZemRect& r, float radius, int brush);
void ZemMkStrokeRound(const ZemRect& r, float radius, int brush, float width);
// A rounded panel filled and outlined: the same as ZemMkFillRound then
// ZemMkStrokeRound (none for an edge below 0), drawn from one bitmap of both
// when on whole pixels.
void ZemMkFillAndStrokeRound(const ZemRect& r, float radius, int fill, int edge, float width);
// ZemDrawToggle's switch in the manager's accent, border and white, from one
// bitmap when on whole pixels.
void ZemMkDrawToggle(const ZemRect& r, bool on);
void ZemMkStroke(ZemPoint a, ZemPoint b, int brush, float width);
// The same for a large figure on whole pixels: its straight parts as
// rectangles or lines and each corner a small figure of its own (a figure
// costs by its size on some back ends).
void ZemMkFillRoundLarge(const ZemRect& r, float radius, int brush);
void ZemMkStrokeRoundLarge(const ZemRect& r, float radius, int brush, float width);
// Centred one-line text (measured, clamped to the box).
void ZemMkDrawCentred(const std::wstring& text, const ZemRect& r, int format, int brush);
struct ZemMkBar {
  bool shown = false;
  float top = 0, length = 0;
};
// Page 0 the list, 1 the detail page.
ZemMkBar ZemMkScrollBar(int page, float width, float height);
void ZemMkDrawScrollBar(int page, float width, float height);
float& ZemMkPageOffset(int page);
float ZemMkPageContent(int page);

// ---- List page (list_page.cpp) ----
void ZemMkRebuildEntries();
void ZemMkFilter();
struct ZemMkListGeometry {
  float left = 0, right = 0, top = 0;
  int columns = 1;
  float cardWidth = 0;
};
ZemMkListGeometry ZemMkListLayout(float width, float height);
ZemRect ZemMkCardRect(const ZemMkListGeometry& g, int k);
ZemRect ZemMkActionRect(const ZemMkEntry& e, const ZemRect& card);
ZemRect ZemMkBottomButtonRect(int n, float height);
int ZemMkCategoryHit(float x, float y);
int ZemMkBottomButtonHit(float x, float y, float height);
int ZemMkCardHit(float x, float y, float width, float height, bool* action);
void ZemMkPaintList(float width, float height);
bool ZemMkListMouseMove(float x, float y);
void ZemMkListPress(float x, float y);
void ZemMkListRelease(float x, float y);
void ZemMkListRightClick(float x, float y);
void ZemMkToggleEnabled(const std::wstring& id);
bool ZemMkUninstall(const std::wstring& id);
void ZemMkRescan();
int ZemMkCategoryCount(int category);

// ---- Detail page (detail_page.cpp) ----
void ZemMkOpenDetail(const std::wstring& id);
void ZemMkCloseDetail();
void ZemMkBuildRows();
void ZemMkLayoutRows(float width, float height);
void ZemMkPaintDetail(float width, float height);
void ZemMkCommitEdits(bool fromDestroy = false);
bool ZemMkCommitValue(ZemConfigRow& row, const std::wstring& value);
void ZemMkRowClick(int row, int part, int option);
void ZemMkDropDownChoice(int option);
bool ZemMkDetailMouseMove(float x, float y);
void ZemMkDetailPress(float x, float y);
void ZemMkDetailRelease(float x, float y);
int ZemMkRowHit(float x, float y, float width);
int ZemMkRowPartHit(float x, float y, float width, int* part, int* option);
int ZemMkLinkHit(float x, float y);
void ZemMkFreeRows();
ZemRect ZemMkBackRect();
struct ZemMkHeader {
  ZemRect uninstall, label, box, control;
};
ZemMkHeader ZemMkHeaderRects(float width);

// ---- Editor controls (editor_controls.cpp) ----
float ZemMkControlWidth(const ZemConfigRow& row);
float ZemMkControlHeight(const ZemConfigRow& row);
ZemRect ZemMkControlRect(const ZemConfigRow& row, float width);
ZemRect ZemMkSegmentRect(const ZemConfigRow& row, const ZemRect& control, int option);
struct ZemMkSlider {
  ZemRect value, track;
};
ZemMkSlider ZemMkSliderRects(const ZemRect& control);
int64_t ZemMkSliderValue(const ZemRect& track, float x, const ZemConfigRow& row);
// The shown value: the drag value while dragged, else the row's value read as a decimal, else the minimum.
int64_t ZemMkSliderShown(const ZemConfigRow& row, int index);
void ZemMkDrawControl(ZemConfigRow& row, int index, const ZemRect& control, bool over);
void ZemMkDrawField(ZemConfigRow& row, const ZemRect& r, const wchar_t* placeholder, bool multiLine);
// A multi-line field's indicator hover at a point (0 none, 1 vertical, 2 horizontal); true when it changed.
bool ZemEditBoxScrollHover(ZemEditBox* box, ZemPoint point);
std::unique_ptr<ZemEditBox> ZemEditBoxNew();
void ZemEditBoxListClear(std::vector<std::unique_ptr<ZemEditBox>>* list);
