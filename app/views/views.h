// The main window views: the virtual result list (geometry, column sets,
// scrolling, selection, row data, drive rows, cell texts, the column menu) and
// aggregate results shown as a group tree. Everything works on the current
// search window (ZemSearchWindow::Cur) and its block ZemListViewState, on the
// UI thread. Nothing here holds per-row state beyond the two bounded caches.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/core/model/search_window.h"
#include "app/ui/render/render_ops.h"
#include "app/core/model/aggregate_state.h"
#include "app/core/model/list_state.h"

struct ZemSearchWindow;
struct HWND__;
struct ZemMenuItem;
typedef struct zem_result zem_result;

// The list block of the current window; null without one.
ZemListViewState* ZemListState();

// ---- Views and geometry ----
// The column header, the list area below it and the vertical scroll-bar track
// of the current window (the window layout's), in client pixels.
struct ZemListRects {
  ZemRectF header, list, vScroll;
};
ZemListRects ZemListLayoutRects();

enum ZemView : int32_t { kZemViewDense = 0, kZemViewList, kZemViewDetails, kZemViewMedium, kZemViewLarge };
constexpr int32_t kZemViewCount = 5;
// Per view: base row height, icon cell width (0: none), displayed icon, requested icon bitmap.
struct ZemViewMetrics {
  int32_t rowHeight, iconCell, displayedIcon, requestedIcon;
};
ZemViewMetrics ZemViewMetricsOf(int32_t view);

int32_t ZemScaleRound(int32_t length);
bool ZemViewIsList();
bool ZemViewIsIcons();
double ZemRowHeight();
float ZemSnippetExtraHeight();
int32_t ZemIconColumns();
int32_t ZemResultRowCount();
int32_t ZemListRowCount();
bool ZemSnapshotActive();
int32_t ZemSnapshotFileId(int32_t row);
bool ZemSnapshotIsSelected(int32_t row);
float ZemListVisibleHeight();
bool ZemListNeedsVScroll();
double ZemListMaxScroll();
void ZemListClampScroll();
void ZemListSetScroll(double offset);
void ZemListScrollToRow(int row);
// Wheel and scroll-bar steps: content moves down by pixels (positive scrolls up).
void ZemListScrollBy(float pixels);
int32_t ZemRowAtContentY(double y);
// The client band of a row (its line of cells in the icon views), cut to the
// list area; false when the row is not in view.
bool ZemListRowBand(int32_t row, ZemRectF* out);
// An icon the engine drew for a row arrived: that row (and the preview pane
// when it shows the file) is painted again, nothing else.
void ZemListIconArrived(int32_t row, int32_t fileId);
int32_t ZemRowAtPoint(int32_t x, int32_t y);
// The visible columns of a set, in order (at most 10).
std::vector<ZemColumnDef*> ZemVisibleColumns(bool listSet);
double ZemColumnsWidth(bool listSet);
void ZemListClampScrollX(bool listSet);
// Left edges and widths of the visible columns. (The name also names the
// configuration's column set type: write `struct ZemColumnLayout` for that.)
void ZemColumnLayout(float right, bool listSet, std::vector<float>* x, std::vector<float>* width);
int32_t ZemHeaderDividerAt(int32_t x, int32_t y);
void ZemUpdateStatColumns();
void ZemStatsColumnRefresh();
void ZemSetView(int32_t view);
void ZemStepView(int32_t delta);
// Hover re-evaluation and the hover trail (the mouse code's; empty until it lands).
void ZemListRehover();
void ZemHoverTrailClear();

// ---- Selection ----
struct ZemSelectionRequest {
  int32_t operation = 0;  // 0 replace .. 7 toggle; others replace
  std::vector<int32_t> fileIds;
  int32_t misses = 0;
  int32_t row = -1;
  int32_t row2 = -1;
  int32_t delta = 0;
  bool toEdge = false;
  bool extend = false;
  bool scrollIntoView = false;
  bool focusList = false;
  int32_t maxIds = 64;
};
struct ZemSelectionReply {
  int32_t row = -1;
  int32_t focus = -1;
  int32_t selectedCount = 0;
  int32_t rowCount = 0;
  int32_t misses = 0;
  std::vector<int32_t> fileIds;
};

bool ZemIsSelectedRow(int32_t row);
int32_t ZemSelectedCount();
int32_t ZemPrimaryRow();
std::vector<int32_t> ZemSelectedRows();
std::vector<int32_t> ZemSelectedFileIds();
void ZemSelectClear();
void ZemSelectAdd(int32_t row);
void ZemSelectSingle(int32_t row);
void ZemListSelectOnly(int row);
void ZemSelectToggle(int32_t row);
void ZemSelectRange(int32_t a, int32_t b);
void ZemSelectAll();
void ZemSelectBox(double top, double bottom, float left, float right);
// Moves the focus (arrow, page, Home/End keys and window.select's move).
void ZemListMoveFocus(int32_t delta, bool toEdge, bool extend);
bool ZemListApplySelection(const ZemSelectionRequest& request, ZemSelectionReply* reply);

// ---- Row data ----
int32_t ZemRowFileId(int32_t row);
ZemRowDetails* ZemGetRowDetails(int32_t row);
ZemRowDetails* ZemGetRowDetailsFor(int32_t row, int32_t fileId);
// The caller gets one reference (ZemBitmapRelease after drawing); null when none.
ZemImageRef* ZemRowIcon(int32_t row, int32_t fileId, int32_t pixelSize, const char* tag);
// Around one frame of the list: a pending icon (the engine's stand-in until
// a file's own icon is made) is never kept past a frame, but the rows of one
// frame share one decode of the same bytes.
void ZemRowIconsFrameBegin();
void ZemRowIconsFrameEnd();
// Rows' facts read from the engine and icons fetched and decoded since the
// last take, with their milliseconds (counted while the debug log is on).
struct ZemRowDataTimes {
  int32_t details = 0, icons = 0, pendingIcons = 0;
  double detailsMs = 0, iconsMs = 0, iconFetchMs = 0;  // iconsMs holds the engine's fetch
};
ZemRowDataTimes ZemRowDataTimesTake();
ZemMatchKeywords ZemParseMatchKeywords(const char* text);
std::vector<ZemTextRun> ZemHighlightRuns(const std::wstring& text, const std::vector<std::wstring>& words);
int32_t ZemUtf8OffsetToUtf16(const std::string& text, int32_t bytes);
void ZemFillSnippet(ZemRowDetails& details);
std::wstring ZemStatsText(zem_result* result, int32_t fileId, const std::vector<std::wstring>& sizeLabels);
// Empty the current window's caches (the icon cache drops only its own references).
void ZemClearRowDetailsCache();
void ZemClearIconCache();
// Decoding icon bytes (default: the drawing layer's, for the current window).
void ZemSetViewsImageDecoder(ZemImageRef* (*decode)(const void* bytes, int32_t count));

// ---- Drive rows ----
struct ZemDriveEntry {
  int32_t letter = 0;
  int32_t driveType = 0;
};
bool ZemIsDriveRootId(int32_t fileId);
bool ZemIsDriveRoot(int32_t row);
void ZemFillDriveFacts(ZemRowDetails& details, const std::wstring& name);
ZemColor ZemUsageBarColor(int32_t percent);
void ZemDrivesJsonRead(std::vector<ZemDriveEntry>& out);
// The two volume queries, behind a seam so tests do not depend on the host.
struct ZemVolumeQueries {
  bool (*volumeInformation)(const std::wstring& root, std::wstring* label, uint32_t* serial,
                            std::wstring* fileSystem);
  bool (*diskFreeSpace)(const std::wstring& root, int64_t* total, int64_t* totalFree);
};
void ZemSetVolumeQueries(const ZemVolumeQueries* queries);

// ---- Cell texts and columns ----
std::wstring ZemTimeText(int64_t ms);
std::wstring ZemCellText(const std::string& field, const ZemRowDetails& details);
// The current view's set (list set in the row and icon views' stead: see ZemViewIsList).
ZemColumnDef* ZemCurrentColumns(int32_t* count);
std::vector<ZemMenuItem> ZemListColumnMenuItems();
void ZemListColumnMenu(int32_t screenX, int32_t screenY);
// Command ids 6000..6011: toggles a column of the current set.
void ZemListColumnCommand(int32_t id);
void ZemListColumnAutoFit(int32_t visibleIndex);
void ZemRenameBoxRect(ZemRect* out);
// The same as four floats (left, top, right, bottom); false when empty.
bool ZemRenameBoxRect(float* rect);
// Column menu display (default: the program's popup menu at a screen point).
void ZemSetViewsMenuShow(int (*show)(HWND__* owner, float x, float y, const std::vector<ZemMenuItem>& items,
                                     float width));
// Text widths in the list's styles (default: the shared text formats).
enum ZemViewsTextStyle : int32_t { kZemTextName, kZemTextCell, kZemTextSmall, kZemTextHeader };
void ZemSetViewsTextMeasure(float (*measure)(const std::wstring& text, ZemViewsTextStyle style));
float ZemViewsMeasureText(const std::wstring& text, ZemViewsTextStyle style);

// ---- Aggregate results (group tree) ----
void ZemAggregateRefresh();
void ZemAggregateReset();
void ZemGroupTreeBuild(bool keepOrder);
int32_t ZemGroupTreeRowCount();
bool ZemGroupRowLookup(int32_t row, ZemGroupRowInfo* out);
ZemTreeRowRef ZemGroupRowRef(int32_t row);
int32_t ZemRowKind(int32_t row);
int32_t ZemRowGroupIndex(int32_t row);
int32_t ZemGroupFirstRow(int32_t group);
bool ZemGroupIsExpanded(int32_t group);
bool ZemGroupToggle(int32_t row);
void ZemGroupTreeRebuild();
void ZemGroupIndexMap(ZemSearchWindow* window);
bool ZemGroupRowDetails(ZemRowDetails& details, int32_t group);
bool ZemResultIsAggregate();
// The search box's questions: the window shows a group tree; the group tree
// (the list's keys over group rows) takes the keyboard.
bool ZemAggregateShown();
void ZemAggregateTakeKeyboard();
int64_t ZemGroupMemberCount(int32_t group);
std::wstring ZemGroupCountText(int32_t group);
std::wstring ZemGroupKeyText(int32_t group);
int64_t ZemGroupSize(int32_t group);
// The sizes of every group, in group order: read once per result (their
// sources found once), then kept until the next refresh.
const std::vector<int64_t>& ZemGroupSizes();
void ZemGroupRowTimes(int32_t group, int64_t* modified, int64_t* created, int64_t* accessed, int64_t* sumSize);
int64_t ZemGroupMembersSize(zem_result* result, int32_t group);
bool ZemParseKeyDate(const std::wstring& text, int64_t* ms);
std::wstring ZemUtf8PrefixToWide(const char* text);
// The single-value text of a pure aggregate (empty when none).
std::wstring ZemAggregateStatusText();
// The whole status count text of an aggregate result (the three forms).
std::wstring ZemAggregateStatusCountText();
// Local sort of the groups: kind 1 member count, 2 size.
void ZemGroupSort(int32_t kind, bool ascending);
// Group context-menu command 0 (toggle), 1 (select members), 2 (copy the key).
void ZemGroupMenuCmd(int32_t command);
// ---- Chart data ----
void ZemAggChartBuild();
struct ZemAggColumn {
  int32_t column = -1;
  int32_t type = 0;
};
ZemAggColumn ZemAggProjectionColumn(zem_result* result, bool sumColumn);
// The log file's path (the temporary folder's zem_aggchart.log); tests may move it.
void ZemSetAggChartLogPath(const std::wstring& path);
std::wstring ZemAggChartLogLine(int32_t metric, int32_t source, const char* status, const std::vector<int64_t>& values,
                                int64_t total, bool varied);

// ---- Row commands and keys ----
// One key press of the list; false when the key is not the list's.
bool ZemListKeyDown(uint32_t virtualKey);
void ZemRowCommand(unsigned virtualKey);
void ZemRowProperties(int32_t row);
// The folders of the selected rows (one per row, duplicates kept).
std::vector<std::wstring> ZemSelectionFolders();
void ZemSearchRowFolder();
void ZemRunFavoriteOnSelection(int32_t favorite);
// Modifier keys at the time of a key (default: the keyboard state).
struct ZemViewsKeyModifiers {
  bool ctrl = false, shift = false, alt = false;
};
void ZemSetViewsKeyModifiers(ZemViewsKeyModifiers (*modifiers)());

// ---- Context menus ----
// The group menu for a group row of an aggregate, else the file menu (row -1: none under the pointer).
void ZemFileContextMenu(int32_t screenX, int32_t screenY, int32_t row);
void ZemGroupContextMenu(int32_t screenX, int32_t screenY, int32_t row);
void ZemFavoritesSubmenu(std::vector<ZemMenuItem>* items, int32_t row, bool several);
// The items of the two menus, as shown.
std::vector<ZemMenuItem> ZemFileMenuItems(int32_t row);
std::vector<ZemMenuItem> ZemGroupMenuItems(int32_t row);
// The views' commands (1001-1013, 1045-1047, 5041-5044, 5047, 6000-6011,
// 18000-18199); false for any other id.
bool ZemViewsCommand(int32_t id);
// Shows a menu through the views' menu seam.
int ZemViewsShowMenu(const std::vector<ZemMenuItem>& items, float screenX, float screenY, float width);
