// ZemSetLayout: the rebuild test, the page builders, row measurement with the
// one-entry width cache, the positioning pass and the link rectangles.
#include "app/settings/layout/layout.h"

#include <algorithm>
#include <map>

#include "app/settings/settings_internal.h"
#include "app/settings/pages/pages.h"
#include "app/settings/shell/state.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/draw_helpers.h"

namespace {

// A local static, so a page can register from another file's static initialiser, whatever order
// the files are initialised in. It is never freed.
std::map<int, ZemSetPageBuilder>& Builders() {
  static auto* m = new std::map<int, ZemSetPageBuilder>();
  return *m;
}

// Gives rows a provisional y while a builder adds them; the positioning pass of ZemSetLayout
// overwrites it.
float g_runningY = 0;
// The content band while a page builder runs (measuring the sidebar for
// every row would cost a text measurement per category per row).
bool g_building = false;
// Meaningful only while g_building is true; ZemSetAddRow asks for the band itself at other times.
float g_buildLeft = 0, g_buildRight = 0;

// An id listed here makes its button 12 wider and gives it its own key in the width cache.
constexpr int32_t kDropdownIds[] = {321, 311, 322, 331, 341, 363, 370, 357, 359, 1660, 4102, 1643};

// Lays the explanation out again in the box it occupies in the row and asks where the link word
// falls. It reads the row's final y and height, so it must follow the positioning pass. Only the
// first occurrence of the word becomes a link.
void LinkRects(ZemSetRow& r, float contentLeft, float contentRight) {
  ZemSettingsState& s = ZemSettings();
  r.linkRects.clear();
  if (!r.linkWord || !r.linkTarget || r.explanation.empty()) return;
  const size_t at = r.explanation.find(r.linkWord);
  if (at == std::wstring::npos) return;
  const float left = contentLeft + ZemSetScale(18);
  const float controls = ZemSetRowControlsWidth(r);
  const float reserved = controls > 0 ? controls + ZemSetScale(14) : 0;
  const float right = contentRight - ZemSetScale(18) - reserved;
  // The explanation takes the lower half of the row, starting 4 above its middle. A row 62 high at
  // scale 1 has a box 29 high that starts 27 below the row's top.
  const float boxHeight = r.height / 2 - ZemSetScale(2);
  const float top = r.y + r.height / 2 - ZemSetScale(4);
  if (right - left <= 0 || boxHeight <= 0) return;
  ZemTextLayout* l = nullptr;
  if (ZemActiveOps->CreateTextLayout(r.explanation.c_str(), static_cast<uint32_t>(r.explanation.size()), s.fmtHint,
                                     right - left, boxHeight, &l) < 0 ||
      !l)
    return;
  std::vector<ZemHitTestMetrics> hits;
  const uint32_t length = static_cast<uint32_t>(std::char_traits<wchar_t>::length(r.linkWord));
  // A word broken across lines gives several hits, and each becomes a rectangle of its own.
  ZemHitTestRange(l, static_cast<uint32_t>(at), length, &hits);
  ZemCachedLayoutFree(l);
  // GDI+ lays a tall row's explanation out differently from its hit test.
  if (ZemGdiPlusActive && r.height > ZemSetScale(62) + 0.5f && hits.size() < 2) return;
  for (const ZemHitTestMetrics& m : hits) {
    float y0 = top + m.top;
    // With GDI+ the text is taken to be centred vertically in its box: a hit 16 high in a box of
    // 29 moves down by 6.5.
    if (ZemGdiPlusActive) y0 += (boxHeight - m.height) / 2;
    r.linkRects.push_back({left + m.left, y0, left + m.left + m.width, y0 + m.height});
  }
}

}  // namespace

bool ZemSetIsDropdownId(int32_t id) {
  return std::find(std::begin(kDropdownIds), std::end(kDropdownIds), id) != std::end(kDropdownIds);
}

// A null builder removes the registration, after which the page falls back to its built-in
// builder.
void ZemSetRegisterPage(int pageId, ZemSetPageBuilder builder) {
  if (builder)
    Builders()[pageId] = builder;
  else
    Builders().erase(pageId);
}

// A registered builder wins over the built-in one. The caller must check the result for null, as
// ZemSetLayout does.
ZemSetPageBuilder ZemSetPageBuilderOf(int pageId) {
  auto it = Builders().find(pageId);
  return it == Builders().end() ? ZemSetBuiltInPage(pageId) : it->second;
}

float ZemSetContentLeft() { return ZemSetSidebarWidth() + ZemSetScale(24); }

float ZemSetContentRight() {
  float width = 0, height = 0;
  ZemSetClientSize(&width, &height);
  return width - ZemSetScale(28);
}

float ZemSetControlWidth(int32_t kind, int32_t id, const std::wstring& text) {
  ZemSettingsState& s = ZemSettings();
  // Relies on the order of the kinds: documents, rule chips, tabs and galleries come last in the
  // enum and have no control at the right edge.
  if (kind == kZemSetNote || kind >= kZemSetDocument) return 0;
  if (kind == kZemSetSwitch) return ZemSetScale(42);
  if (kind == kZemSetTextField) return ZemSetScale(272);
  // Of a button's id only the drop-down look changes its width: rows of one
  // text (a table's delete buttons) share the entry.
  const int32_t keyId = kind == kZemSetButton && ZemSetIsDropdownId(id) ? id : 0;
  // Kind 0 marks the cache as empty. That is unambiguous because 0 is the note kind, which has
  // returned above.
  if (s.widthCacheKind != 0 && s.widthCacheKind == kind && s.widthCacheId == keyId && s.widthCacheText == text)
    return s.widthCacheWidth;
  float w;
  if (!s.fmtControl) {
    w = ZemSetScale(90);
  } else {
    const float tw = ZemMeasureTextWidth(text.c_str(), s.fmtControl);
    // At scale 1 a text 40 wide gives a hot-key button of 64, a plain button of 76 and a drop-down
    // of 88. The minimum of 56 keeps short key names from shrinking the button.
    if (kind == kZemSetHotkeyButton)
      w = std::max(ZemSetScale(56), tw + ZemSetScale(24));
    else
      w = tw + ZemSetScale(36) + (kind == kZemSetButton && ZemSetIsDropdownId(id) ? ZemSetScale(12) : 0);
  }
  s.widthCacheKind = kind;
  s.widthCacheId = keyId;
  s.widthCacheText = text;
  s.widthCacheWidth = w;
  return w;
}

// Returns one line's height whenever it cannot measure, and for an empty text too, so callers that
// want no space for an empty text must test for it first.
float ZemSetTextHeight(const std::wstring& text, float width) {
  ZemSettingsState& s = ZemSettings();
  const float line = ZemSetScale(16);
  if (width <= 10 || !s.fmtHint || text.empty()) return line;
  ZemTextLayout* l = nullptr;
  if (ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), s.fmtHint, width, 100000,
                                     &l) < 0 ||
      !l)
    return line;
  // Must precede the metrics call, so that the height is counted in lines of 16 and not in the
  // font's own spacing.
  ZemActiveOps->SetLayoutLineSpacing(l, kZemLineSpacingUniform, line, line * 0.8f);
  ZemTextMetrics m{};
  const bool ok = ZemActiveOps->GetLayoutMetrics(l, &m) >= 0 && m.height > 0;
  ZemCachedLayoutFree(l);
  return ok ? m.height : line;
}

// The y given here is provisional, since ZemSetLayout stacks the cards once the builder is done.
void ZemSetAddCard(float y, const std::wstring& title) {
  ZemSetCard card;
  card.title = title;
  card.top = y;
  ZemSettings().sections.push_back(std::move(card));
  g_runningY = y;
}

ZemSetRow* ZemSetAddRow(const ZemSetRowInit& init) {
  ZemSettingsState& s = ZemSettings();
  // Rows belong to the last card, so a builder has to add a card first.
  if (s.sections.empty()) return nullptr;
  ZemSetRow r;
  r.id = init.id;
  r.kind = init.kind;
  r.label = init.label;
  r.explanation = init.explanation;
  r.value = init.value;
  r.on = init.on;
  r.danger = init.danger;
  r.disabled = init.disabled;
  r.secondaryId = init.secondaryId;
  r.secondaryDanger = init.secondaryDanger;
  r.controlWidth = ZemSetControlWidth(init.kind, init.id, init.value);
  if (!init.secondaryText.empty()) {
    r.secondaryText = init.secondaryText;
    r.secondaryWidth = ZemSetControlWidth(kZemSetButton, init.secondaryId, init.secondaryText);
  }
  const float left = g_building ? g_buildLeft : ZemSetContentLeft();
  const float right = g_building ? g_buildRight : ZemSetContentRight();
  const float spanLeft = left + ZemSetScale(18), spanRight = right - ZemSetScale(18);
  // The first match decides the layout: tabs, then gallery, then chips, then explanation. The
  // composite layouts return the whole row height, and their rectangles start from the row's top,
  // so moving the row later leaves them valid.
  if (init.tabTitles) {
    r.tabTitles = *init.tabTitles;
    r.tabSelected = init.tabSelected;
    r.height = ZemSetLayoutTabs(&r, spanLeft, spanRight);
  } else if (init.galleryKind >= 0) {
    r.galleryKind = init.galleryKind;
    r.galleryRow = init.galleryRow;
    ZemSetFillGallery(&r);
    r.height = ZemSetLayoutGallery(&r, spanLeft, spanRight);
  } else if (init.chipList >= 0) {
    r.chipList = init.chipList;
    r.height = ZemSetLayoutChips(&r, spanLeft, spanRight);
  } else if (!r.explanation.empty()) {
    float reserved = 0;
    if (r.kind != kZemSetNote) {
      // At scale 1 a switch 42 wide without a second button reserves 42 + 14 = 56 of the text
      // width.
      const float c = r.controlWidth + (r.secondaryWidth > 0 ? r.secondaryWidth + ZemSetScale(10) : 0);
      reserved = c > 0 ? c + ZemSetScale(14) : 0;
    }
    const float textWidth = right - ZemSetScale(18) - reserved - (left + ZemSetScale(18));
    // One line of text needs 16 + 36 = 52 and is raised to 62, while three lines give 48 + 36 =
    // 84.
    r.height = std::max(ZemSetScale(62), ZemSetTextHeight(r.explanation, textWidth) + ZemSetScale(8) +
                                             ZemSetScale(18) + ZemSetScale(10));
  } else {
    r.height = ZemSetScale(44);
  }
  if (r.kind == kZemSetNote && r.secondaryId != 0) r.height += ZemSetScale(10);
  r.y = g_runningY;
  g_runningY += r.height + ZemSetScale(4);
  s.sections.back().rows.push_back(std::move(r));
  // The builder may still change the row through this pointer, its height included, because
  // positions are settled after the builder returns. The next row may move the vector's storage
  // and leave the pointer dangling.
  return &s.sections.back().rows.back();
}

ZemSetRow* ZemSetAddGalleryRow(int32_t id, const std::wstring& label, const std::wstring& explanation,
                               int32_t galleryKind, int32_t galleryRow) {
  ZemSetRowInit init;
  init.id = id;
  init.kind = kZemSetGallery;
  init.label = label;
  init.explanation = explanation;
  init.galleryKind = galleryKind;
  init.galleryRow = galleryRow;
  return ZemSetAddRow(init);
}

namespace {

// With the debug log on: where the sidebar's categories and the page's
// controls and tiles lie (client centres), for driving the window from outside.
void LogWhereControlsLie() {
  const ZemSettingsState& s = ZemSettings();
  ZemDebugLog("settings-layout page=%d", s.pageId);
  ZemSidebarRow rows[16];
  const int n = ZemSetSidebarRows(rows, 16);
  const float sidebarX = ZemSetSidebarWidth() / 2;
  for (int i = 0; i < n; ++i) {
    const int32_t page = ZemSettingsCategories()[rows[i].category].pageId;
    if (page >= 0)
      ZemDebugLog("settings-category page=%d x=%d y=%d", page, static_cast<int>(sidebarX),
                  static_cast<int>(rows[i].top + ZemSetScale(17) - s.sidebarScrollY));
  }
  const float right = ZemSetContentRight() - ZemSetScale(18);
  for (const ZemSetCard& card : s.sections)
    for (const ZemSetRow& r : card.rows) {
      // Rows are kept in page coordinates, so the scroll offset comes off to give client ones.
      const float middle = r.y + r.height / 2 - s.scrollY;
      if (r.controlWidth > 0 && r.id != 0 && r.kind >= kZemSetSwitch && r.kind <= kZemSetTableEntry &&
          r.kind != kZemSetTextField)
        ZemDebugLog("settings-control id=%d x=%d y=%d", r.id, static_cast<int>(right - r.controlWidth / 2),
                    static_cast<int>(middle));
      for (int c = 0; r.kind == kZemSetTableEntry && r.entryIndex >= 0 && c < r.entryColumns; ++c) {
        const ZemRect cell = ZemSetEntryCellRect(r, c, ZemSetContentLeft(), ZemSetContentRight(), r.y, r.y + r.height);
        ZemDebugLog("settings-cell table=%d row=%d column=%d x=%d y=%d", r.entryColumns == 2 ? 1 : r.entryTable,
                    r.entryIndex, c, static_cast<int>((cell.left + cell.right) / 2), static_cast<int>(middle));
      }
      // 136 is half the fixed text field width of 272 in ZemSetControlWidth, so the two must
      // change together.
      if (r.kind == kZemSetTextField)
        ZemDebugLog("settings-field x=%d y=%d", static_cast<int>(right - ZemSetScale(136)), static_cast<int>(middle));
      if (r.secondaryId != 0 && r.secondaryWidth > 0) {
        // In a stacked note the second button sits at the right edge near the row's top; otherwise
        // it stands 10 to the left of the main control, on the row's middle.
        const bool stacked = r.stacked && r.kind == kZemSetNote;
        const float end = stacked ? right : right - r.controlWidth - ZemSetScale(10);
        ZemDebugLog("settings-control id=%d x=%d y=%d", r.secondaryId, static_cast<int>(end - r.secondaryWidth / 2),
                    static_cast<int>(stacked ? r.y + ZemSetScale(18) - s.scrollY : middle));
      }
      for (size_t k = 0; k < r.galleryRects.size() && k < r.galleryValues.size(); ++k) {
        const ZemRect& t = r.galleryRects[k];
        // The temporary UTF-8 string lives until the end of the whole call, so its pointer holds
        // while the line is logged.
        ZemDebugLog("settings-tile kind=%d value=%d x=%d y=%d label=%s", r.galleryKind, r.galleryValues[k],
                    static_cast<int>((t.left + t.right) / 2), static_cast<int>(r.y + (t.top + t.bottom) / 2 - s.scrollY),
                    k < r.galleryLabels.size() ? ZemWideToUtf8(r.galleryLabels[k]).c_str() : "");
      }
    }
}

}  // namespace

namespace {
int64_t g_layoutBuilds = 0;
}  // namespace

int64_t ZemSetLayoutBuilds() { return g_layoutBuilds; }

bool ZemSetLayout() {
  ZemSettingsState& s = ZemSettings();
  ZemSearchWindow* target = ZemSettingsTargetWindow();
  // Comes before the scale is computed, because ZemZoomFactor reads the current window. Both ways
  // out of the function restore the previous window.
  ZemSearchWindow* previous = ZemSwitchCur(target);
  if (target) ZemSearchWindowApplySkin(target);
  const float scale = s.scale * ZemZoomFactor();
  if (scale != s.layoutScale) {
    s.layoutDirty = true;
  } else if (!s.layoutDirty && !s.sections.empty()) {
    ZemRestoreCur(previous);
    return false;
  }
  s.layoutScale = scale;
  // Cleared before the builder runs, so a relayout requested during the build survives and takes
  // effect on the next call.
  s.layoutDirty = false;
  ++g_layoutBuilds;
  // Pointers and references to the old cards and rows are invalid from here on.
  s.sections.clear();
  g_runningY = 0;
  if (ZemSetPageBuilder build = ZemSetPageBuilderOf(s.pageId)) {
    g_buildLeft = ZemSetContentLeft();
    g_buildRight = ZemSetContentRight();
    g_building = true;
    build();
    g_building = false;
  }

  // Positioning pass.
  float top = ZemSetScale(20);
  // At scale 1, rows of 44 and 62 in the first card land at y 64 and 112. The card is 174 - 20 +
  // 12 = 166 high, and the next one starts at 20 + 166 + 16 = 202.
  for (ZemSetCard& card : s.sections) {
    card.top = top;
    float y = top + ZemSetScale(40) + ZemSetScale(4);
    for (ZemSetRow& r : card.rows) {
      r.y = y;
      y += r.height + ZemSetScale(4);
    }
    card.height = (y - ZemSetScale(4)) - top + ZemSetScale(12);
    top = card.top + card.height + ZemSetScale(16);
  }
  s.contentHeight = top + ZemSetScale(6);

  if (s.fmtHint && s.fmtControl) {
    const float left = ZemSetContentLeft(), right = ZemSetContentRight();
    for (ZemSetCard& card : s.sections)
      for (ZemSetRow& r : card.rows) LinkRects(r, left, right);
  }

  bool textField = false;
  for (const ZemSetCard& card : s.sections)
    for (const ZemSetRow& r : card.rows) textField = textField || r.kind == kZemSetTextField;
  // The edit box lives in the settings state and outlasts the rows, so a page without a text field
  // must take away its focus and its rectangle.
  if (!textField) {
    ZemEditBox::SetFocused(&s.excludeEdit, s.hwnd, false);
    s.excludeEdit.rect = ZemRect{0, 0, 0, 0};
  }

  if (!s.fmtHint || !s.fmtControl)
    s.layoutDirty = true;
  else if (ZemDebugLogEnabled())
    LogWhereControlsLie();
  ZemRestoreCur(previous);
  return true;
}

void ZemSetSwitchPage(HWND hwnd, int page) {
  ZemSettingsState& s = ZemSettings();
  // Choosing the page already shown keeps its scroll position, selection and edit focus.
  if (s.pageId == page) return;
  s.pageId = page;
  s.scrollY = 0;
  // The hover, selection and armed states refer to items of the old page and would point at
  // unrelated ones on the new page.
  s.hoverWidget = s.hoverListRow = -1;
  s.hoverRowButton = false;
  s.hoverPart = 0;
  s.layoutDirty = true;
  s.selectedRules.clear();
  s.selectionAnchor = s.armedDelete = s.contextRow = ZemChipRef{};
  for (bool& f : s.documentNeedsLayout) f = false;
  s.recordingHotkey = false;
  ZemEditBox::SetFocused(&s.excludeEdit, hwnd, false);
  if (s.excludeEdit.caretState.window) ZemCaretRestartBlink(&s.excludeEdit.caretState);
  // The table editors' boxes are kept outside the page's rows, so a focused one would stay focused
  // after the switch. The lists may hold null entries.
  for (auto* boxes : {&ZemCategoryEditBoxes(), &ZemAliasEditBoxes(), &ZemFavoriteEditBoxes()})
    for (auto& box : *boxes)
      if (box && box->focused) ZemEditBox::SetFocused(box.get(), hwnd, false);
  // InvalidateRect with a null window would repaint all windows on the desktop, hence the test.
  // The new page itself is built by the next ZemSetLayout call.
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}
