// The composite rows: wrapping strips of tabs and rule chips, and galleries
// of option tiles with their labels, hints (indexed by value) and selection.
#include <algorithm>
#include <cmath>

#include "app/config/user_data.h"
#include "app/settings/hit/hit.h"
#include "app/settings/layout/layout.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/ui/draw_helpers.h"

namespace {

// Places items of the given widths left to right, wrapping; returns the row height.
float Strip(const std::vector<float>& widths, float itemHeight, float left, float right, std::vector<ZemRect>* out) {
  out->clear();
  const float gap = ZemSetScale(6);
  float x = left, y = ZemSetScale(10);
  // Keeps an item wider than the band on the line it starts, so no empty line opens above it. The
  // flag needs no reset after a wrap, because the wrapped item is placed at once.
  bool firstOnLine = true;
  for (float w : widths) {
    // At scale 1 with a band of 0 to 100, height 30 and widths 52 and 60, the first item ends at
    // 52 and the next would span 58 to 118. It wraps to y 46, and the row height becomes 46 + 30 +
    // 10 = 86.
    if (!firstOnLine && x + w > right) {
      x = left;
      y += itemHeight + gap;
    }
    out->push_back({x, y, x + w, y + itemHeight});
    x += w + gap;
    firstOnLine = false;
  }
  // An empty list still gets one line's height plus the two margins of 10.
  return y + itemHeight + ZemSetScale(10);
}

float TitleWidth(const std::wstring& text) {
  // Without a text format nothing can be measured, so a fixed width stands in. ZemSetLayout leaves
  // the layout dirty in that case, and the next call builds the page again.
  ZemTextFormat* f = ZemSettings().fmtControl;
  if (!f) return ZemSetScale(48);
  return text.empty() ? 0 : ZemMeasureTextWidth(text.c_str(), f);
}

float HintHeight(const std::wstring& text, float width) { return ZemSetTextHeight(text, width); }

}  // namespace

namespace {
// Both members start null, which means the real skin folders. They are tested one by one, so a
// test may replace the listing and keep the real loading, or the reverse.
ZemSetSkinSource g_skinSource;
}  // namespace

void ZemSetSkinSourceForTests(const ZemSetSkinSource* source) { g_skinSource = source ? *source : ZemSetSkinSource(); }

std::vector<std::wstring> ZemSetListSkins() { return g_skinSource.list ? g_skinSource.list() : ZemListSkins(); }

bool ZemSetLoadSkin(const std::wstring& name, ZemPalette* palette) {
  return g_skinSource.load ? g_skinSource.load(name, palette) : ZemLoadSkin(name, palette);
}

// Allocated once and never freed, so the reference stays good until the process ends. A skin
// tile's value is an index into this list, so changing the list calls for a relayout.
std::vector<std::wstring>& ZemSetSkinList() {
  static auto* v = new std::vector<std::wstring>();
  return *v;
}

// Tab i gets tabRects[i], with y counted from the row's top. A title 20 wide would need 20 + 28 =
// 48 at scale 1 and is raised to the minimum of 52.
float ZemSetLayoutTabs(ZemSetRow* row, float left, float right) {
  std::vector<float> widths;
  for (const std::wstring& t : row->tabTitles)
    widths.push_back(std::max(ZemSetScale(52), TitleWidth(t) + 2 * ZemSetScale(14)));
  return Strip(widths, ZemSetScale(30), left, right, &row->tabRects);
}

float ZemSetLayoutChips(ZemSetRow* row, float left, float right) {
  const ZemFileReadRuleSet& rules = ZemReadRules();
  // Only 1 selects the block list; other values read the allow list. Chip i stands for rule i of
  // that list, so the rectangles are stale once rules are added or removed, until the next layout.
  const auto& list = row->chipList == 1 ? rules.block : rules.allow;
  std::vector<float> widths;
  for (const ZemFileReadRule& rule : list)
    widths.push_back(std::max(ZemSetScale(44), TitleWidth(rule.wildcard) + 2 * ZemSetScale(12) + ZemSetScale(20)));
  return Strip(widths, ZemSetScale(28), left, right, &row->chipRects);
}

// Has to run before ZemSetLayoutGallery, which takes the tile count from the labels and the header
// height from the hints. Clearing first makes a repeated call on the same row harmless.
void ZemSetFillGallery(ZemSetRow* row) {
  row->galleryLabels.clear();
  row->galleryHints.clear();
  row->galleryValues.clear();
  row->galleryPalettes.clear();
  row->gallerySelected = -1;
  const ZemSearchWindow* w = ZemSettingsTargetWindow();
  // Labels and values grow together, so tile i has both at index i. Hints are pushed apart from
  // them because they are indexed by value, which differs from the tile index in the positions
  // gallery.
  auto add = [row](const std::wstring& label, int value) {
    row->galleryLabels.push_back(label);
    row->galleryValues.push_back(value);
  };
  // Leaves the selection at -1 when no tile has the value. The positions gallery relies on this:
  // its options are spread over three rows, and the rows without the current value must show none
  // selected.
  auto selectValue = [row](int value) {
    for (size_t i = 0; i < row->galleryValues.size(); ++i)
      if (row->galleryValues[i] == value) {
        row->gallerySelected = static_cast<int32_t>(i);
        return;
      }
  };
  switch (row->galleryKind) {
    case kZemGalleryViews: {
      static const wchar_t* const kLabels[] = {L"通用词.严密模式", L"通用词.紧凑视图", L"通用词.详情视图",
                                               L"通用词.中等图标", L"通用词.大图标"};
      static const wchar_t* const kHints[] = {L"菜单.严密模式", L"菜单.紧凑视图", L"菜单.详情视图", L"菜单.中等图标",
                                              L"菜单.大图标"};
      for (int i = 0; i < 5; ++i) {
        add(ZemTr(kLabels[i]), i);
        row->galleryHints.push_back(ZemTr(kHints[i]));
      }
      // Unlike the other galleries, this one falls back to a tile: with no target window or a view
      // out of range, option 1 is selected.
      row->gallerySelected = w && w->view >= 0 && w->view <= 4 ? w->view : 1;
      return;
    }
    case kZemGalleryTimeDisplay:
      add(ZemTr(L"通用词.时间徽章"), 0);
      add(L"2026-01-11", 1);
      add(L"2026-01-11 21:06", 2);
      for (const wchar_t* k : {L"设置.列表.时间显示方式.提示.徽章", L"设置.列表.时间显示方式.提示.日期",
                               L"设置.列表.时间显示方式.提示.日期时间"})
        row->galleryHints.push_back(ZemTr(k));
      if (w && w->timeDisplay >= 0 && w->timeDisplay <= 2) row->gallerySelected = w->timeDisplay;
      return;
    case kZemGalleryPositions: {
      static const wchar_t* const kCorners[] = {L"位置.居中", L"位置.左上角", L"位置.右上角", L"位置.左下角",
                                                L"位置.右下角"};
      if (row->galleryRow < 0) {
        add(ZemTr(L"位置.之前的位置"), 0);
        add(ZemTr(L"位置.跟随鼠标"), 1);
        row->galleryHints.push_back(ZemTr(L"位置.提示.之前的位置"));
        row->galleryHints.push_back(ZemTr(L"位置.提示.跟随鼠标"));
        // The heading row holds the hints of all twelve positions, though it has two tiles itself.
        // The loops must run screen first, then corner, to match the values given to the tiles of
        // the other two rows.
        for (const wchar_t* screen : {L"位置.主屏", L"位置.鼠标所在屏幕"})
          for (const wchar_t* corner : kCorners)
            row->galleryHints.push_back(ZemFormat(ZemTr(L"位置.提示.落点"), ZemTr(screen), ZemTr(corner)));
      } else {
        // Row 0 yields values 2 to 6 and row 1 yields 7 to 11. For example, the third corner of
        // row 1 is 2 + 5 + 2 = 9, which is also its index in the heading row's hints.
        for (int j = 0; j < 5; ++j) add(ZemTr(kCorners[j]), 2 + 5 * row->galleryRow + j);
      }
      if (w) selectValue(w->appearPosition);
      return;
    }
    case kZemGalleryDriveBar:
      add(ZemTr(L"通用词.禁用"), 0);
      add(ZemTr(L"设置.列表.驱动器容量条.跟随名称列"), 1);
      add(ZemTr(L"设置.列表.驱动器容量条.铺满"), 2);
      for (const wchar_t* k : {L"设置.列表.驱动器容量条.提示.禁用", L"设置.列表.驱动器容量条.提示.跟随名称列",
                               L"设置.列表.驱动器容量条.提示.铺满"})
        row->galleryHints.push_back(ZemTr(k));
      if (w && w->driveProgressBar >= 0 && w->driveProgressBar <= 2) row->gallerySelected = w->driveProgressBar;
      return;
    default: {
      const std::vector<std::wstring>& skins = ZemSetSkinList();
      for (size_t i = 0; i < skins.size(); ++i) {
        add(skins[i], static_cast<int>(i));
        ZemPalette p;
        ZemSetLoadSkin(skins[i], &p);
        // Pushed whatever the load returned, so palette i keeps belonging to tile i.
        row->galleryPalettes.push_back(p);
        if (w && row->gallerySelected < 0 && skins[i] == w->skin) row->gallerySelected = static_cast<int32_t>(i);
      }
      return;
    }
  }
}

float ZemSetLayoutGallery(ZemSetRow* row, float left, float right) {
  const float g = ZemSetScale(18), width = right - left;
  float text = row->explanation.empty() ? 0 : ZemSetTextHeight(row->explanation, width);
  bool anyHint = false;
  for (const std::wstring& hint : row->galleryHints) {
    if (hint.empty()) continue;
    anyHint = true;
    const std::wstring combined = row->explanation.empty() ? hint : row->explanation + L"  ·  " + hint;
    // The header is sized for the tallest text it may have to show, the explanation alone or
    // joined with any one hint, so changing the hint does not move the tiles.
    text = std::max(text, HintHeight(combined, width));
  }
  row->galleryTextHeight = text;
  const float header = (row->label.empty() ? 0 : ZemSetScale(20)) +
                       (!row->explanation.empty() || anyHint ? ZemSetScale(2) + text + ZemSetScale(6) : 0);
  row->galleryHeaderHeight = header;
  const ZemGalleryTileSize size = ZemGalleryTileGeometry(row->galleryKind);
  int columns = size.columns;
  // One gap is added to the width because the last column has none after it. At scale 1, a width
  // of 600 and tiles of 100 give 618 / 118, so 5 columns, and each tile then stretches to (600 -
  // 72) / 5 = 105.6.
  if (columns <= 0) columns = static_cast<int>(std::floor((width + g) / (ZemSetScale(size.tileWidth) + g)));
  columns = std::max(1, columns);
  float tile = (width - (columns - 1) * g) / columns;
  if (row->galleryKind == kZemGalleryPositions) tile = std::min(tile, ZemSetScale(size.tileWidth));
  const float tileHeight = ZemSetScale(size.previewHeight + size.captionHeight);
  row->galleryRects.clear();
  const int n = static_cast<int>(row->galleryLabels.size());
  for (int i = 0; i < n; ++i) {
    const int column = i % columns, line = i / columns;
    const float x = left + column * (tile + g), y = header + ZemSetScale(2) + line * (tileHeight + g);
    row->galleryRects.push_back({x, y, x + tile, y + tileHeight});
  }
  // Without tiles the formula below would subtract a gap that was never added.
  if (n == 0) return header + ZemSetScale(2) + ZemSetScale(8);
  // Rounds up: 7 tiles in 5 columns take (7 + 4) / 5 = 2 lines.
  const int lines = (n + columns - 1) / columns;
  return header + ZemSetScale(2) + lines * (tileHeight + g) - g + ZemSetScale(6);
}
