// Cell texts and list columns: the plain text of a cell, the header's column
// menu and its command, auto-fit of a column to the rows on screen, and the
// rename box rectangle.
#include <algorithm>
#include <cmath>

#include "app/config/config_model.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

// Adapts ZemShowPopupMenu to the signature of g_menuShow, which takes the position as two plain
// floats.
int DefaultMenuShow(HWND owner, float x, float y, const std::vector<ZemMenuItem>& items, float width) {
  return ZemShowPopupMenu(owner, ZemPoint{x, y}, items, width);
}
// The menus of these views open through this pointer, so ZemSetViewsMenuShow can put another
// function in its place; g_measure does the same for text widths.
int (*g_menuShow)(HWND, float, float, const std::vector<ZemMenuItem>&, float) = DefaultMenuShow;

float DefaultMeasure(const std::wstring& text, ZemViewsTextStyle style) {
  ZemTextFormat* f = style == kZemTextSmall    ? ZemFmtSmall
                     : style == kZemTextCell   ? ZemFmtText
                     : style == kZemTextHeader ? ZemFmtHeader
                                               : ZemFmtRow;
  return ZemMeasureTextWidth(text.c_str(), f);
}
float (*g_measure)(const std::wstring&, ZemViewsTextStyle) = DefaultMeasure;

// Name and folder can be shown even with no engine. Other fields need an engine that has the field
// enabled, so without one they count as unavailable.
bool Available(const ZemColumnDef& c) {
  if (c.fieldKey == "文件名" || c.fieldKey == "文件夹") return true;
  zem_engine* engine = ZemViewsEngineHandle();
  return engine && ZemViewsEngine().db_IsFieldEnabled(engine, c.fieldKey.c_str()) != 0;
}

// Counts columns that are shown and not fixed. The menu and the command both use it to keep at
// least one such column visible.
int32_t VisibleDataColumns(const ZemColumnDef* set, int32_t count) {
  int32_t n = 0;
  for (int32_t i = 0; i < count; ++i) n += set[i].shown && !set[i].fixed;
  return n;
}

}  // namespace

// Null puts the built-in function back, so g_menuShow can be called without a check.
void ZemSetViewsMenuShow(int (*show)(HWND, float, float, const std::vector<ZemMenuItem>&, float)) {
  g_menuShow = show ? show : DefaultMenuShow;
}

void ZemSetViewsTextMeasure(float (*measure)(const std::wstring&, ZemViewsTextStyle)) {
  g_measure = measure ? measure : DefaultMeasure;
}

int ZemViewsShowMenu(const std::vector<ZemMenuItem>& items, float x, float y, float width) {
  ZemSearchWindow* w = Win();
  return g_menuShow(w ? w->hwnd : nullptr, x, y, items, width);
}

float ZemViewsMeasureText(const std::wstring& text, ZemViewsTextStyle style) { return g_measure(text, style); }

// Zero or negative means no time and gives a dash. A time more than a minute ahead is written out
// in full whatever the setting; one 30 seconds ahead still follows it, which absorbs small clock
// differences. A mode other than 1 or 2 gives the relative form.
std::wstring ZemTimeText(int64_t ms) {
  if (ms <= 0) return L"-";
  if (ms > ZemNowUnixMs() + 60000) return ZemFormatDateTime(ms);
  ZemSearchWindow* w = Win();
  int32_t mode = w ? w->timeDisplay : 0;
  if (mode == 1) return ZemFormatDate(ms);
  if (mode == 2) return ZemFormatDateTime(ms);
  return ZemFormatRelativeTime(ms);
}

// An unknown field gives empty text, which auto-fit skips, while a known field without a value
// mostly gives a dash. Drive roots have no times or attributes here, and their size cell shows the
// used percentage; an unknown size is tested first and wins over that.
std::wstring ZemCellText(const std::string& field, const ZemRowDetails& d) {
  if (field == "统计结果") return d.statsText.empty() ? L"-" : d.statsText;
  if (field == "别名") return d.hasAlias ? d.alias : L"-";
  if (field == "文件夹") return d.parentPath;
  if (field == "文件评分") return std::to_wstring(d.rating);
  if (field == "文件大小") {
    if (d.sizeUnknown) return L"-";
    if (d.isDriveRoot) return ZemFormat(ZemTr(L"列表.已用百分比"), ZemFormatThousands(d.usedPercent));
    return ZemUtf8ToWide(ZemViewsEngine().util_FormatFileSize(d.size));
  }
  if (field == "修改时间") return d.isDriveRoot ? L"-" : ZemTimeText(d.modifyTime);
  if (field == "创建时间") return d.isDriveRoot ? L"-" : ZemTimeText(d.createTime);
  if (field == "访问时间") return d.isDriveRoot ? L"-" : ZemTimeText(d.accessTime);
  if (field == "文件属性") return d.isDriveRoot ? L"-" : ZemFormatAttributes(d.attributes);
  if (field == "文件名") return d.name;
  return {};
}

ZemColumnDef* ZemCurrentColumns(int32_t* count) {
  ZemSearchWindow* w = Win();
  if (!w) {
    *count = 0;
    return nullptr;
  }
  // The word struct is needed: a function is also called ZemColumnLayout and hides the type's
  // name. The result points into the window's own array, so changes through it take effect
  // directly, and the clamp keeps a bad stored count inside that array.
  struct ZemColumnLayout& set = ZemViewIsList() ? w->listColumns : w->detailsColumns;
  *count = std::clamp(set.count, 0, kZemMaxColumns);
  return set.columns;
}

std::vector<ZemMenuItem> ZemListColumnMenuItems() {
  std::vector<ZemMenuItem> items;
  int32_t count = 0;
  ZemColumnDef* set = ZemCurrentColumns(&count);
  if (!set) return items;
  int32_t n = VisibleDataColumns(set, count);
  ZemMenuItem title;
  title.header = true;
  title.label = ZemTr(L"列.列显示菜单标题");
  items.push_back(title);
  for (int32_t i = 0; i < count; ++i) {
    const ZemColumnDef& c = set[i];
    if (c.fixed) continue;
    ZemMenuItem item;
    // The id carries the index in the full set, counting fixed and hidden columns, so
    // ZemListColumnCommand can find the column by subtracting 6000.
    item.id = 6000 + i;
    item.label = ZemTr(c.titleKey);
    item.marked = c.shown;
    // Disabled in two cases: a hidden column whose field is unavailable, and the last visible one.
    // A column already shown can still be switched off after its field has become unavailable.
    item.disabled = (!Available(c) && !c.shown) || (c.shown && n <= 1);
    items.push_back(item);
  }
  return items;
}

void ZemListColumnMenu(int32_t screenX, int32_t screenY) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  std::vector<ZemMenuItem> items = ZemListColumnMenuItems();
  if (items.empty()) return;
  g_menuShow(w->hwnd, static_cast<float>(screenX), static_cast<float>(screenY), items, ZemScale(170));
}

void ZemListColumnCommand(int32_t id) {
  ZemSearchWindow* w = Win();
  int32_t count = 0;
  ZemColumnDef* set = ZemCurrentColumns(&count);
  int32_t index = id - 6000;
  if (!w || !set || index < 0 || index >= count) return;
  ZemColumnDef& c = set[index];
  // The statistics column follows the result; a hidden column of a field the
  // engine does not store cannot be shown (its menu item is disabled).
  if (c.fixed) return;
  // Repeats the menu's disabled rules, so a command that arrives by another way cannot hide the
  // last data column or show an unavailable one.
  if (c.shown && VisibleDataColumns(set, count) <= 1) return;
  if (!c.shown && !Available(c)) return;
  c.shown = !c.shown;
  // Hiding a column makes the content narrower, so the horizontal offset may now lie past its end.
  ZemListClampScrollX(ZemViewIsList());
  ZemSaveConfig();
  w->Invalidate();
}

// Here k counts visible columns, unlike the menu ids, which count the full set. Only rows on
// screen are measured, so the cost does not grow with the result.
void ZemListColumnAutoFit(int32_t k) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  std::vector<ZemColumnDef*> visible = ZemVisibleColumns(ZemViewIsList());
  if (k < 0 || k >= static_cast<int32_t>(visible.size())) return;
  int32_t rows = ZemResultRowCount();
  if (rows <= 0) return;
  ZemColumnDef& c = *visible[static_cast<size_t>(k)];
  const std::string& f = c.fieldKey;
  // The style should be the one the cell is painted with; a different font would give a width that
  // cuts the text or leaves a gap.
  ZemViewsTextStyle style = kZemTextName;
  if (f == "文件夹" || f == "修改时间" || f == "创建时间" || f == "访问时间") style = kZemTextSmall;
  else if (c.fixed || f == "别名" || f == "文件属性") style = kZemTextCell;
  float width = g_measure(ZemTr(c.titleKey), kZemTextHeader) + 24;
  double offset = w->listView.verticalOffset;
  int32_t first = ZemRowAtContentY(offset);
  int32_t last = ZemRowAtContentY(offset + ZemListVisibleHeight());
  // No row at the lower edge means the rows end above it, so measuring runs to the last one. No
  // row at the upper edge means the last row if scrolled past the end, else the first.
  if (last < 0) last = rows - 1;
  if (first < 0) first = offset > ZemListMaxScroll() ? rows - 1 : 0;
  if (first > rows - 1) first = last = rows - 1;
  for (int32_t r = first; r <= last; ++r) {
    ZemRowDetails* d = ZemGetRowDetails(r);
    if (!d) continue;
    std::wstring text = ZemCellText(f, *d);
    if (!text.empty()) width = std::max(width, g_measure(text, style) + 24);
  }
  double divisor = ZemScaleFactor();
  if (divisor <= 0) divisor = 1;
  // Measured widths are in scaled pixels, the stored one is not: text of 276 plus 24 at a scale of
  // 1.5 is stored as 200. Stretching is then turned off so that the fitted width holds.
  c.width = std::clamp(static_cast<int32_t>(std::lround(width / divisor)), 50, 800);
  c.stretch = false;
  ZemSaveConfig();
  w->Invalidate();
}

// Leaves an empty rectangle when there is no window, no row being renamed or no rows. Otherwise
// the box follows the vertical scroll offset.
void ZemRenameBoxRect(ZemRect* out) {
  *out = ZemRect{0, 0, 0, 0};
  ZemSearchWindow* w = Win();
  if (!w) return;
  int32_t r = zem::list_up::RenameRow();
  if (r < 0 || ZemListRowCount() <= 0) return;
  ZemListRects rects = ZemListLayoutRects();
  float rowH = static_cast<float>(ZemRowHeight());
  float offset = static_cast<float>(w->listView.verticalOffset);
  if (ZemViewIsIcons()) {
    int32_t c = ZemIconColumns();
    bool large = w->view == kZemViewLarge;
    float cellW = ZemScaleF(static_cast<float>(ZemViewMetricsOf(w->view).iconCell));
    float box = ZemScaleF(large ? 80.0f : 56.0f);
    float cellLeft = rects.list.left + ZemScaleF(12) + static_cast<float>(r % c) * cellW;
    float cellTop = rects.list.top + static_cast<float>(r / c) * rowH - offset;
    *out = ZemRect{cellLeft + ZemScaleF(6), cellTop + ZemScaleF(10) + box + ZemScaleF(6), cellLeft + cellW - ZemScaleF(6),
                   cellTop + rowH - ZemScaleF(4)};
    return;
  }
  std::vector<ZemColumnDef*> visible = ZemVisibleColumns(ZemViewIsList());
  std::vector<float> xs, ws;
  ZemColumnLayout(rects.list.right, ZemViewIsList(), &xs, &ws);
  // Stays 0, the first visible column, when the name column is not among them. The size check
  // below covers an empty layout.
  size_t name = 0;
  for (size_t i = 0; i < visible.size(); ++i) {
    if (visible[i]->fieldKey == "文件名") {
      name = i;
      break;
    }
  }
  if (name >= xs.size()) return;
  // The snippet lines under the name are taken off the row's height, so the box covers the name
  // line alone.
  float top = rects.list.top + static_cast<float>(r) * rowH - offset;
  *out = ZemRect{xs[name] - ZemScaleF(8), top + ZemScaleF(2), xs[name] + ws[name] - ZemScaleF(4),
                 top + rowH - ZemSnippetExtraHeight() - ZemScaleF(4)};
}

// The same rectangle for callers that use four floats. False means the box is empty and there is
// nothing to place.
bool ZemRenameBoxRect(float* rect) {
  ZemRect r;
  ZemRenameBoxRect(&r);
  rect[0] = r.left;
  rect[1] = r.top;
  rect[2] = r.right;
  rect[3] = r.bottom;
  return r.right > r.left && r.bottom > r.top;
}
