// The state record, the category table, the target and the shared geometry.
#include "app/settings/shell/state.h"

#include "app/settings/editors/editors.h"

#include <algorithm>
#include <cmath>

#include "app/settings/layout/layout.h"
#include "app/settings/settings_internal.h"
#include "app/settings/settings.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/ui/controls/notices.h"
#include "app/ui/draw_helpers.h"

namespace {

// Made by the first ZemSettings() call or by ZemSettingsStateInit, which deletes the old record. A
// reference taken from ZemSettings() must not be kept across that call.
ZemSettingsState* g_state = nullptr;
// A plain pointer that does not keep the window alive; ZemSettingsTargetWindow checks it before
// handing it out.
ZemSearchWindow* g_target = nullptr;
bool g_reload[4] = {};

// Each row gives the text key, the page id, whether it is the group header, and whether it shows
// only while the group is expanded. Row index and page id differ: row 3 is page 2, and 13 is not
// used. The header's -1 keeps it out of the name lookups.
constexpr ZemSettingsCategory kCategories[kZemSettingsCategoryCount] = {
    {L"设置分类.通用", 0, false, false},        {L"设置分类.使用说明", 1, false, false},
    {L"设置分类.窗口设置", -1, true, false},    {L"设置分类.窗口", 2, false, true},
    {L"设置分类.外观", 3, false, true},         {L"设置分类.列表", 4, false, true},
    {L"设置分类.搜索匹配", 5, false, true},     {L"设置分类.打开", 6, false, true},
    {L"设置分类.窗口管理", 7, false, false},    {L"设置分类.索引", 8, false, false},
    {L"设置分类.内容搜索限制", 9, false, false}, {L"设置分类.分类与别名", 10, false, false},
    {L"设置分类.一句话收藏", 11, false, false}, {L"设置分类.性能与内存", 12, false, false},
    {L"设置分类.关于", 14, false, false},
};
constexpr wchar_t kCategoryPrefix[] = L"设置分类.";

// Every key in the table has to begin with the prefix, because its length is cut off unchecked.
// The name comes from the key and not from the translated text, so it stays the same in every
// language.
std::wstring CategoryName(const ZemSettingsCategory& c) {
  return std::wstring(c.key).substr(std::char_traits<wchar_t>::length(kCategoryPrefix));
}

}  // namespace

ZemSettingsState& ZemSettings() {
  if (!g_state) g_state = new ZemSettingsState();
  return *g_state;
}

void ZemSettingsStateInit() {
  // The record owns edit boxes registered with windows: reset field by field
  // through a fresh record, keeping nothing of the old one.
  delete g_state;
  g_state = new ZemSettingsState();
  g_target = nullptr;
  for (bool& f : g_reload) f = false;
}

// The list is allocated once and never freed, so no edit box destructor runs while the program's
// statics are torn down. The category list holds three boxes per entry, with column c of entry e
// at e * 3 + c. ZemSettingsStateInit leaves all three lists alone.
std::vector<std::unique_ptr<ZemEditBox>>& ZemCategoryEditBoxes() {
  static auto* v = new std::vector<std::unique_ptr<ZemEditBox>>();
  return *v;
}
std::vector<std::unique_ptr<ZemEditBox>>& ZemAliasEditBoxes() {
  static auto* v = new std::vector<std::unique_ptr<ZemEditBox>>();
  return *v;
}
std::vector<std::unique_ptr<ZemEditBox>>& ZemFavoriteEditBoxes() {
  static auto* v = new std::vector<std::unique_ptr<ZemEditBox>>();
  return *v;
}

// Returns a reference so that callers both set and clear the flag. An index out of range lands on
// the nearest slot: 7 means 3, and -1 means 0.
bool& ZemSettingsReloadFlag(int which) { return g_reload[std::clamp(which, 0, 3)]; }

const ZemSettingsCategory* ZemSettingsCategories() { return kCategories; }

// Once the remembered window is gone, the main window takes its place for good, since the choice
// is stored. Callers still check the result for null.
ZemSearchWindow* ZemSettingsTargetWindow() {
  if (g_target && ZemSearchWindow::IsAlive(g_target)) return g_target;
  g_target = ZemSearchWindow::Main();
  return g_target;
}
// Returned without the liveness check, so the window may already be gone: compare the pointer, but
// do not read through it.
ZemSearchWindow* ZemSettingsRememberedTarget() { return g_target; }
void ZemSettingsSetTarget(ZemSearchWindow* window) { g_target = window; }

// Turns design units into pixels: 10 at scale 1.5 and zoom 2 gives 30. The zoom belongs to the
// current search window, which need not be the target, so results change when the current window
// is switched.
float ZemSetScale(float n) { return n * ZemSettings().scale * ZemZoomFactor(); }

bool ZemSettingsPageByName(const std::wstring& name, int* pageId) {
  for (const ZemSettingsCategory& c : kCategories) {
    if (c.pageId < 0 || CategoryName(c) != name) continue;
    // A null pageId is allowed for callers that only ask whether the name exists; on false the
    // output is left untouched.
    if (pageId) *pageId = c.pageId;
    return true;
  }
  return false;
}

std::wstring ZemSettingsCategoryNames() {
  std::wstring out;
  for (const ZemSettingsCategory& c : kCategories) {
    if (c.pageId < 0) continue;
    if (!out.empty()) out += L'/';
    out += CategoryName(c);
  }
  return out;
}

void ZemSettingsTitle(wchar_t buffer[64]) {
  const ZemSearchWindow* target = ZemSettingsTargetWindow();
  const std::wstring name = target ? target->name : L"默认窗口";
  std::wstring title = ZemTr(L"应用.设置窗口标题");
  const size_t at = title.find(L"%s");
  if (at != std::wstring::npos) title.replace(at, 2, name);
  // 63 characters and the terminating zero fill the 64-element buffer exactly.
  title.resize(std::min<size_t>(title.size(), 63));
  std::copy(title.begin(), title.end(), buffer);
  buffer[title.size()] = 0;
}

bool ZemIsSettingsTargetVisible(HWND window) {
  const ZemSettingsState& s = ZemSettings();
  if (!s.hwnd || !IsWindowVisible(s.hwnd) || !window) return false;
  // If the remembered target has closed, this resolves to the main window, which then counts as
  // the one being edited.
  const ZemSearchWindow* target = ZemSettingsTargetWindow();
  return target && target->hwnd == window;
}

int ZemSetParseTypeNumber(const std::wstring& text) {
  const std::wstring t = ZemBetween(text, L" \t\r\n");
  // The limit of five characters keeps the sum from overflowing, but it counts leading zeros too:
  // "00255" is 255, while "000255" gives -1. A minus sign fails the digit test below, so -1 can
  // only mean failure.
  if (t.empty() || t.size() > 5) return -1;
  int value = 0;
  for (wchar_t c : t) {
    if (c < L'0' || c > L'9') return -1;
    value = value * 10 + (c - L'0');
  }
  return value;
}

// ---- Sidebar ----

int ZemSetSidebarRows(ZemSidebarRow* rows, int room) {
  const ZemSettingsState& s = ZemSettings();
  int n = 0;
  // Callers pass arrays of 16, enough for the table's 15 rows; a smaller room cuts the list short.
  for (int i = 0; i < kZemSettingsCategoryCount && n < std::min(room, 16); ++i) {
    if (kCategories[i].inGroup && !s.windowGroupExpanded) continue;
    rows[n].category = i;
    // Position follows the count of shown rows, not the table index, so a collapsed group leaves
    // no gap: at scale 1 the third shown row starts at 14 + 2 * 36 = 86. The sidebar's scroll
    // offset is not included.
    rows[n].top = ZemSetScale(14) + n * ZemSetScale(36);
    ++n;
  }
  return n;
}

float ZemSetSidebarWidth() {
  const ZemSettingsState& s = ZemSettings();
  const float least = ZemSetScale(132);
  // Text can't be measured before the formats are built, so the minimum width stands in until
  // then.
  if (!s.fmtCategory) return least;
  ZemSidebarRow rows[16];
  const int n = ZemSetSidebarRows(rows, 16);
  float widest = 0;
  for (int i = 0; i < n; ++i) {
    const ZemSettingsCategory& c = kCategories[rows[i].category];
    const std::wstring text = ZemTr(c.key);
    // At scale 1 a label 60 wide needs 10 + 10 + 35 + 60 = 115, which the clamp raises to 132;
    // inside the group the extra 24 makes it 139.
    float w = ZemSetScale(10) + ZemSetScale(10) + (c.inGroup ? ZemSetScale(24) : 0) + ZemSetScale(35) +
              ZemMeasureTextWidth(text.c_str(), s.fmtCategory);
    widest = std::max(widest, w);
  }
  return std::clamp(widest, least, ZemSetScale(240));
}

// Has to agree with the row tops set in ZemSetSidebarRows: ten rows at scale 1 take 14 + 360 + 10
// = 384.
float ZemSetSidebarContentHeight(int n) {
  return n < 1 ? 0 : ZemSetScale(14) + n * ZemSetScale(36) + ZemSetScale(10);
}

// False means that everything fits and no bar is needed; the outputs are then not written. Each
// output pointer may be null.
bool ZemSetScrollbarGeometry(float clientHeight, float contentHeight, float offset, float* thumbTop,
                             float* thumbHeight, float* range) {
  const float r = contentHeight - clientHeight;
  if (r <= 0 || clientHeight <= 1) return false;
  const float track = clientHeight - ZemSetScale(8);
  const float th = std::max(ZemSetScale(24), clientHeight / contentHeight * track);
  if (thumbHeight) *thumbHeight = th;
  // The thumb travels over the track less its own height, 4 units in from each end. At scale 1,
  // client 408 and content 800 give a track of 400, a thumb of 204 and a range of 392; at offset
  // 392 its top is 196 + 4 = 200.
  if (thumbTop) *thumbTop = static_cast<float>((static_cast<double>(track) - th) * offset / r + ZemSetScale(4));
  if (range) *range = r;
  return true;
}

bool ZemSetPageScrollbar(float clientHeight, float* thumbTop, float* thumbHeight, float* range) {
  const ZemSettingsState& s = ZemSettings();
  return ZemSetScrollbarGeometry(clientHeight, s.contentHeight, s.scrollY, thumbTop, thumbHeight, range);
}

bool ZemSetSidebarScrollbar(float clientHeight, float* thumbTop, float* thumbHeight, float* range) {
  ZemSidebarRow rows[16];
  const int n = ZemSetSidebarRows(rows, 16);
  return ZemSetScrollbarGeometry(clientHeight, ZemSetSidebarContentHeight(n), ZemSettings().sidebarScrollY,
                                 thumbTop, thumbHeight, range);
}

// ---- Rows ----

float ZemSetRowControlsWidth(const ZemSetRow& row) {
  float w = row.controlWidth > 0 ? row.controlWidth : 0;
  // The gap is added even if the row has no primary control: a secondary width of 80 alone gives
  // 90 at scale 1.
  if (row.secondaryWidth > 0) w += ZemSetScale(10) + row.secondaryWidth;
  return w;
}

// The count covers every framed block of the card, whether or not it is drawn or lies inside the
// clip range, so a call with draw false returns the same number as a painting call.
int ZemSetDrawRowFrames(const ZemSetCard& card, float left, float right, float clipTop, float clipBottom,
                        bool draw) {
  ZemSettingsState& s = ZemSettings();
  int count = 0;
  const size_t n = card.rows.size();
  for (size_t i = 0; i < n; ++i) {
    const ZemSetRow& r = card.rows[i];
    if (r.kind == kZemSetTableEntry || r.kind == kZemSetDocument || r.kind == kZemSetTabs) continue;
    float top = r.y, bottom = r.y + r.height;
    if (r.kind == kZemSetGallery) {
      // Neighbouring gallery rows with the same id share one frame; moving i forward here keeps
      // the outer loop from framing them again.
      while (i + 1 < n && card.rows[i + 1].kind == kZemSetGallery && card.rows[i + 1].id == r.id) {
        ++i;
        bottom = card.rows[i].y + card.rows[i].height;
      }
    }
    ++count;
    if (!draw || !s.renderTarget || !s.brushBorder) continue;
    if (bottom - s.scrollY < clipTop || top - s.scrollY > clipBottom) continue;
    const float radius = ZemSetScale(10);
    // Edges sit on half pixels so that the stroke of width 1 covers one whole pixel row instead of
    // blurring over two: at scale 1, left 200 becomes 210.5.
    ZemRoundRect rr{{std::floor(left + ZemSetScale(10)) + 0.5f, std::floor(top - s.scrollY) + 0.5f,
                     std::ceil(right - ZemSetScale(10)) - 0.5f, std::ceil(bottom - s.scrollY) - 0.5f},
                    radius, radius};
    ZemActiveOps->DrawRoundRect(s.renderTarget, &rr, s.brushBorder, 1, nullptr);
  }
  return count;
}

// The width fractions of each layout add up to 1 and share what remains after the margins, gaps
// and control. At scale 1, left 0, right 560 and no control leave 508 for three cells, so cell 1
// runs from 158.08 to 219.04. Any column count other than 2 is treated as 3.
ZemRect ZemSetEntryCellRect(const ZemSetRow& row, int cell, float left, float right, float top, float bottom) {
  static constexpr float kThree[3] = {0.26f, 0.12f, 0.62f};
  static constexpr float kTwo[2] = {0.54f, 0.46f};
  const int cells = row.entryColumns == 2 ? 2 : 3;
  const float* widths = cells == 2 ? kTwo : kThree;
  cell = std::clamp(cell, 0, cells - 1);
  const float reserve = row.controlWidth > 0 ? row.controlWidth + ZemSetScale(10) : 0;
  const float available =
      right - ZemSetScale(18) - reserve - (left + ZemSetScale(18)) - (cells - 1) * ZemSetScale(8);
  float x = left + ZemSetScale(18);
  for (int j = 0; j < cell; ++j) x += available * widths[j] + ZemSetScale(8);
  const float middle = (top + bottom) / 2;
  return {x, middle - ZemSetScale(15), x + available * widths[cell], middle + ZemSetScale(15)};
}

bool ZemSetCategoryTypeClick(HWND window, ZemPoint client) {
  ZemSettingsState& s = ZemSettings();
  if (!window || window != s.hwnd) return false;
  float width = 0, height = 0;
  if (!ZemSetClientSize(&width, &height)) return false;
  // Rows are stored in page coordinates, so the scroll offset is added to the click once and every
  // comparison below stays in page space.
  const float pageY = client.y + s.scrollY;
  const auto& boxes = ZemCategoryEditBoxes();
  for (const ZemSetCard& card : s.sections) {
    for (const ZemSetRow& r : card.rows) {
      if (r.kind != kZemSetTableEntry || r.entryColumns != 3 || r.entryTable != 0) continue;
      if (pageY < r.y || pageY >= r.y + r.height) continue;
      // The type is the middle of an entry's three boxes: entry 2 uses box 7. A negative index
      // wraps to a huge value here, but the next line rejects it before the list is read.
      const size_t typeBox = static_cast<size_t>(r.entryIndex) * 3 + 1;
      if (r.entryIndex < 0 || typeBox >= boxes.size() || !boxes[typeBox]) return false;
      const int type = ZemSetParseTypeNumber(boxes[typeBox]->text);
      // Only types 0 and 255 make the third cell clickable. The box's present text decides, so an
      // edit counts as soon as it is typed.
      if (type != 0 && type != 255) return false;
      const ZemRect c = ZemSetEntryCellRect(r, 2, ZemSetSidebarWidth() + ZemSetScale(24), width - ZemSetScale(28),
                                            r.y, r.y + r.height);
      return client.x >= c.left && client.x <= c.right && pageY >= c.top && pageY <= c.bottom;
    }
  }
  return false;
}

ZemPoint ZemSetMenuAnchor(const ZemSetRow& row) {
  ZemSettingsState& s = ZemSettings();
  float width = 0, height = 0;
  ZemSetClientSize(&width, &height);
  // The anchor is the control's left edge, 15 units below the row's middle: at scale 1, width 900
  // and a control of 120 give x = 900 - 28 - 18 - 120 = 734. Without a window the point stays in
  // client coordinates.
  POINT p{static_cast<LONG>(width - ZemSetScale(28) - ZemSetScale(18) - row.controlWidth),
          static_cast<LONG>(row.y + row.height / 2 - s.scrollY + ZemSetScale(15))};
  if (s.hwnd) ClientToScreen(s.hwnd, &p);
  return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

namespace {
bool g_sizeOverride = false;
float g_overrideWidth = 0, g_overrideHeight = 0;
}  // namespace

void ZemSetClientSizeForTests(bool on, float width, float height) {
  g_sizeOverride = on;
  g_overrideWidth = width;
  g_overrideHeight = height;
}

bool ZemSetClientSize(float* width, float* height) {
  if (g_sizeOverride) {
    *width = g_overrideWidth;
    *height = g_overrideHeight;
    return true;
  }
  const ZemSettingsState& s = ZemSettings();
  // The target's pixel size goes before the window's, so that layout and hit tests match the
  // surface being painted. Both pointers must be valid, as they are written unchecked.
  if (s.renderTarget && ZemActiveOps) {
    const ZemSize size = ZemActiveOps->GetPixelSize(s.renderTarget);
    *width = static_cast<float>(size.width);
    *height = static_cast<float>(size.height);
    return true;
  }
  RECT rc{};
  // Failure still writes zeros, so callers that ignore the result work with an empty area.
  if (!s.hwnd || !GetClientRect(s.hwnd, &rc)) {
    *width = *height = 0;
    return false;
  }
  *width = static_cast<float>(rc.right - rc.left);
  *height = static_cast<float>(rc.bottom - rc.top);
  return true;
}

void ZemSetNotice(const std::wstring& text, int kind) {
  ZemDebugLog("settings-notice kind=%d %s", kind, ZemWideToUtf8(text).c_str());
  // The text is passed to the debug log even without a settings window; the notice itself needs
  // one.
  if (HWND hwnd = ZemSettings().hwnd) ZemShowNotice(hwnd, text.c_str(), kind, ZemSetScale(1));
}
