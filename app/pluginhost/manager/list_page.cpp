// The manager's list page: one card per installed plug-in and the three
// sample entries, the category column with its counts and two buttons, the
// search box, and what clicks on them do (switch, detail page, uninstall,
// rescan).
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "app/pluginhost/config_store.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/manager/manager.h"
#include "app/pluginhost/manager/owner.h"
#include "app/pluginhost/manager/state.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/draw_helpers.h"

namespace {

// Turns the plug-in registry into list entries, narrows them to the visible ones, and lays out,
// paints and hit-tests the page from that shared state. ZemMkRebuildEntries fills s.entries and
// ZemMkFilter then writes indices into it to s.visible, so a filter run has to follow a rebuild
// before cards are drawn or clicked. Painting and hit testing take their rectangles from the same
// layout functions, which keeps a click on what is drawn. A press records its target and the
// release acts on it. Actions that change the registry set listRebuild instead of editing entries
// in place.
struct Sample {
  const wchar_t* name;
  const wchar_t* description;
};
// Both members are translation keys, resolved by ZemTr at each rebuild. The position also picks
// the placeholder glyph: sample i gets glyph i + 1, so reordering the table moves the pictures
// too.
constexpr Sample kSamples[3] = {{L"商城.示例.Markdown阅读器", L"商城.示例.Markdown阅读器.描述"},
                                {L"商城.示例.彩色文件夹图标", L"商城.示例.彩色文件夹图标.描述"},
                                {L"商城.示例.重复文件查找", L"商城.示例.重复文件查找.描述"}};
// The index is the category number that ZemMkFilter and ZemMkCategoryCount test: 0 lets all
// entries through, 1 the installed ones, 2 the samples.
constexpr const wchar_t* kCategoryKeys[3] = {L"商城.分类.全部", L"商城.分类.已安装", L"商城.分类.可安装"};
// Index 0 is the rescan and 1 the plug-in folder; ZemMkListRelease tells the buttons apart by
// these numbers.
constexpr const wchar_t* kBottomKeys[2] = {L"设置.插件.重新扫描", L"设置.插件.插件目录"};

float S(float n) { return ZemMkScale(n); }

// Left and top belong to the rectangle, right and bottom do not, so two rectangles that touch
// never both claim a point.
bool Inside(const ZemRect& r, float x, float y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Works one character at a time and keeps the length. The filter applies it to the query and to
// the searched fields alike, which makes the search ignore case.
std::wstring Lower(const std::wstring& text) {
  std::wstring out = text;
  for (wchar_t& c : out) c = static_cast<wchar_t>(towlower(c));
  return out;
}

// Version "1.2" and author "Team" give "v1.2 · Team"; with one of them empty the dot is left out,
// and with both empty the result is empty and ZemMkDrawLine draws nothing.
std::wstring MetaText(const std::wstring& version, const std::wstring& author) {
  std::wstring meta;
  if (!version.empty()) meta = L"v" + version;
  if (!author.empty()) meta += (meta.empty() ? L"" : L" \u00b7 ") + author;
  return meta;
}

// Draws one card at the given place; the three flags come from the caller, so nothing here depends
// on the mouse. Name and meta line end 10 units left of the action rectangle, so a long name is
// trimmed instead of running under the switch or button.
void DrawCard(const ZemMkEntry& e, const ZemRect& card, bool hovered, bool actionHover, bool actionPressed) {
  ZemMkState& s = ZemMk();
  ZemMkFillAndStrokeRound(card, S(10), hovered ? kMkPanel2 : kMkPanel, hovered ? kMkBorderStrong : kMkBorder, S(1.2f));
  const ZemRect icon{card.left + S(16), card.top + S(12), card.left + S(60), card.top + S(56)};
  // The glyph stands in both when there is no icon path and when the icon could not be drawn.
  if (e.iconPath.empty() || !ZemMkDrawIcon(e.iconPath, icon))
    ZemMkDrawGlyph(e.sampleGlyph, (icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
  const ZemRect action = ZemMkActionRect(e, card);
  if (e.sample) {
    // The pressed colour shows while the pointer is still on the button; sliding off it brings
    // back the idle colour even with the button held. Edge -1 asks for a fill without an outline.
    ZemMkFillAndStrokeRound(action, S(6), actionHover ? (actionPressed ? kMkAccent2 : kMkAccent) : kMkBorderStrong, -1, 0);
    ZemMkDrawCentred(ZemTr(L"商城.安装"), action, kMkFmtButton, kMkBg1);
  } else {
    ZemMkDrawToggle(action, e.enabled);
  }
  ZemMkDrawLine(e.name, {card.left + S(72), card.top + S(12), action.left - S(10), card.top + S(34)}, kMkFmtCardName,
                kMkText);
  ZemMkDrawLine(MetaText(e.version, e.author),
                {card.left + S(72), card.top + S(34), action.left - S(10), card.top + S(52)}, kMkFmtMeta, kMkTextDim);
  const ZemRect body{card.left + S(16), card.top + S(60), card.right - S(16), card.top + S(86)};
  // A status takes the place of the summary, as both share one body area.
  if (!e.status.empty())
    ZemMkDrawBlock(e.status, body, kMkFmtBody, kMkWarn);
  else
    ZemMkDrawBlock(e.summary, body, kMkFmtBody, kMkTextDim);
}

// Takes a position in s.visible, not in s.entries, and gives null outside the range, so callers
// can pass a hit test's -1 straight in. The pointer leads into s.entries and does not survive a
// rebuild.
const ZemMkEntry* VisibleEntry(int k) {
  const ZemMkState& s = ZemMk();
  if (k < 0 || k >= static_cast<int>(s.visible.size())) return nullptr;
  return &s.entries[s.visible[k]];
}

}  // namespace

// Lists the plug-ins in registry order, then the samples. s.visible is left as it was and still
// refers to the old entries until ZemMkFilter runs.
void ZemMkRebuildEntries() {
  ZemMkState& s = ZemMk();
  // New data: the texts kept for the old are made again when drawn.
  ZemMkForgetLayouts();
  s.entries.clear();
  for (int32_t i = 0; i < ZemPluginCount(); ++i) {
    ZemPluginInfo info;
    // A skipped plug-in shifts the later entries, so an entry's position is not its registry
    // index. That is why switching and uninstalling look the plug-in up by id.
    if (!ZemPluginInfoAt(i, &info)) continue;
    ZemMkEntry e;
    e.id = info.id;
    e.name = info.name.empty() ? info.id : info.name;
    e.version = info.version;
    e.author = info.author;
    e.summary = info.summary;
    std::wstring full;
    // The icon name comes from the plug-in's own data and counts when ZemPluginPathInside accepts
    // it for the plug-in's folder; otherwise iconPath stays unset and the card shows a glyph.
    if (!info.icon.empty() && ZemPluginPathInside(info.folder, info.icon, &full)) e.iconPath = full;
    e.installed = true;
    e.enabled = info.enabled;
    const ZemPluginRecord* r = ZemPluginAt(i);
    e.hasSettings = r && !r->manifest.config.empty();
    // One status at most, in this order: manifest error, load failure, changed library. The last
    // two need the plug-in enabled, so one that is switched off with an old load error still shows
    // its summary.
    if (!info.validManifest)
      e.status = ZemTr(L"设置.插件.清单错误前缀") + info.manifestError;
    else if (info.enabled && info.hasLibrary && !info.loaded && !info.loadError.empty())
      e.status = ZemTr(L"设置.插件.加载失败前缀") + info.loadError;
    else if (info.enabled && info.dllChanged)
      e.status = ZemTr(L"设置.插件.需重启说明");
    s.entries.push_back(std::move(e));
  }
  for (int i = 0; i < 3; ++i) {
    ZemMkEntry e;
    e.name = ZemTr(kSamples[i].name);
    e.summary = ZemTr(kSamples[i].description);
    e.author = ZemTr(L"商城.示例作者");
    e.sampleGlyph = i + 1;
    e.sample = true;
    s.entries.push_back(std::move(e));
  }
}

// Keeps the order of s.entries. It has to run again after a change of entries, category or search
// text. The scroll offset is not touched here; ZemMkListLayout brings it back into range.
void ZemMkFilter() {
  ZemMkState& s = ZemMk();
  const std::wstring query = Lower(s.search.text);
  s.visible.clear();
  for (int32_t i = 0; i < static_cast<int32_t>(s.entries.size()); ++i) {
    const ZemMkEntry& e = s.entries[i];
    if ((s.category == 1 && !e.installed) || (s.category == 2 && !e.sample)) continue;
    // Each field is searched by itself, so a query cannot match across the end of the name and the
    // start of the author. An empty query matches every entry of the category.
    if (query.empty() || Lower(e.name).find(query) != std::wstring::npos ||
        Lower(e.summary).find(query) != std::wstring::npos || Lower(e.author).find(query) != std::wstring::npos ||
        Lower(e.id).find(query) != std::wstring::npos)
      s.visible.push_back(i);
  }
}

// Counts s.entries rather than s.visible, so typing in the search box leaves the numbers alone.
// The conditions have to stay in step with those in ZemMkFilter.
int ZemMkCategoryCount(int category) {
  const ZemMkState& s = ZemMk();
  return static_cast<int>(std::count_if(s.entries.begin(), s.entries.end(), [&](const ZemMkEntry& e) {
    return category == 0 || (category == 1 && e.installed) || (category == 2 && e.sample);
  }));
}

// Besides returning the geometry it updates listContent and clamps listOffset, which ZemMkCardRect
// and the scroll bar read. Call it before either of them whenever the window size or s.visible may
// have changed.
ZemMkListGeometry ZemMkListLayout(float width, float height) {
  ZemMkState& s = ZemMk();
  ZemMkListGeometry g;
  g.left = S(198);
  g.right = width - S(26);
  g.top = S(102);
  // The floor of 60 units keeps the card width positive in a very narrow window.
  const float a = std::max(S(60), g.right - g.left);
  g.columns = a >= S(620) ? 2 : 1;
  const float gap = S(14);
  // At scale 1 and width 900 the area is 874 - 198 = 676, which gives two columns of (676 - 14) /
  // 2 = 331.
  g.cardWidth = (a - (g.columns - 1) * gap) / g.columns;
  const int count = static_cast<int>(s.visible.size());
  // Rounds up, so five cards in two columns take (5 + 1) / 2 = 3 rows.
  const int rows = (count + g.columns - 1) / g.columns;
  // At least one row is counted, which leaves room for the empty message. Three rows at scale 1
  // make 114 * 3 + 102 = 444.
  s.listContent = (S(100) + gap) * std::max(rows, 1) + S(102);
  // A filter or a taller window can shrink the scroll range under the current offset. With content
  // 444 and height 400 the offset ends at 44 at most.
  s.listOffset = std::clamp(s.listOffset, 0.0f, std::max(0.0f, s.listContent - height));
  return g;
}

// Cards run left to right, then down. With two columns of 331 at scale 1 and offset 44, card 3 is
// column 1, row 1: left 198 + 345 = 543, top 102 + 114 - 44 = 172.
ZemRect ZemMkCardRect(const ZemMkListGeometry& g, int k) {
  const int column = k % g.columns, row = k / g.columns;
  const float gap = S(14);
  const float left = S(198) + (gap + g.cardWidth) * column;
  const float top = S(102) + (S(100) + gap) * row - ZemMk().listOffset;
  return {left, top, left + g.cardWidth, top + S(100)};
}

// Shared by drawing and hit testing. An installed plug-in has a switch of fixed size; a sample has
// a button as wide as its translated label plus 24 units, or 72 units while the button format does
// not exist.
ZemRect ZemMkActionRect(const ZemMkEntry& e, const ZemRect& card) {
  if (!e.sample) return {card.right - S(58), card.top + S(20), card.right - S(16), card.top + S(44)};
  const float b = ZemMk().formats[kMkFmtButton] ? ZemMkTextWidth(ZemTr(L"商城.安装"), kMkFmtButton, 0) + S(24) : S(72);
  return {card.right - S(16) - b, card.top + S(19), card.right - S(16), card.top + S(45)};
}

// Counted up from the window's bottom edge: at scale 1 and height 600 button 0 spans 512 to 542
// and button 1 spans 550 to 580.
ZemRect ZemMkBottomButtonRect(int n, float height) {
  const float top = height - S(12) - S(38) * (2 - n);
  return {S(10), top, S(166), top + S(30)};
}

// The whole strip left of the divider counts, not just the drawn row. The rows touch, and at scale
// 1 y = 136 belongs to row 1, not row 0.
int ZemMkCategoryHit(float x, float y) {
  if (x >= S(176)) return -1;
  for (int i = 0; i < 3; ++i)
    if (y >= S(102 + 34 * i) && y < S(136 + 34 * i)) return i;
  return -1;
}

// The gap between the buttons gives -1. Callers ask for the category first, so a category row wins
// where a low window makes the two overlap.
int ZemMkBottomButtonHit(float x, float y, float height) {
  if (x >= S(176)) return -1;
  for (int n = 0; n < 2; ++n) {
    const ZemRect r = ZemMkBottomButtonRect(n, height);
    if (y >= r.top && y < r.bottom) return n;
  }
  return -1;
}

int ZemMkCardHit(float x, float y, float width, float height, bool* action) {
  *action = false;
  // Laying out first clamps the offset, so the test sees the cards where the next paint puts them.
  const ZemMkListGeometry g = ZemMkListLayout(width, height);
  // A card scrolled up under the header is clipped there when painted, so it cannot be hit there
  // either.
  if (x < g.left || x > g.right || y < S(88) + 1) return -1;
  const ZemMkState& s = ZemMk();
  for (int k = 0; k < static_cast<int>(s.visible.size()); ++k) {
    const ZemRect card = ZemMkCardRect(g, k);
    if (!Inside(card, x, y)) continue;
    *action = Inside(ZemMkActionRect(s.entries[s.visible[k]], card), x, y);
    return k;
  }
  return -1;
}

// Needs the target from ZemMkEnsureResources, as it goes straight into the clip calls. The cards
// are painted inside a clip below the header, and the scroll bar comes last so that it lies on top
// of them.
void ZemMkPaintList(float width, float height) {
  ZemMkState& s = ZemMk();
  ZemRenderTarget* t = s.target;
  ZemMkDrawLine(ZemTr(L"商城.标题"), {S(24), S(14), width - S(24), S(44)}, kMkFmtTitle, kMkText);
  ZemMkDrawLine(ZemTr(L"商城.副标题"), {S(24), S(46), width - S(320), S(68)}, kMkFmtSubtitle, kMkTextDim);
  // Search frame, magnifier and box.
  const ZemRect f{width - S(304), S(16), width - S(24), S(52)};
  ZemMkFillAndStrokeRound(f, S(8), kMkPanel2, s.search.focused ? kMkAccent : kMkBorder, S(1.2f));
  // A brush that could not be made stays null, so the direct drawing calls here check it first.
  if (s.brushes[kMkTextFaint]) {
    const ZemEllipse lens{{f.left + S(15), f.top + S(17)}, S(4.2f), S(4.2f)};
    ZemActiveOps->DrawEllipse(t, &lens, s.brushes[kMkTextFaint], S(1.3f), nullptr);
    ZemMkStroke({f.left + S(18), f.top + S(20)}, {f.left + S(21.4f), f.top + S(23.4f)}, kMkTextFaint, S(1.3f));
  }
  const ZemRect box{f.left + S(28), f.top + S(3), f.right - S(10), f.bottom - S(3)};
  s.search.rect = box;
  // ZemMkReleaseResources clears the format of the window's edit boxes; this hands the box the
  // current one again before it draws.
  s.search.format = s.formats[kMkFmtSearch];
  const std::wstring placeholder = ZemTr(L"商城.搜索占位");
  s.search.Draw(t, box, s.formats[kMkFmtSearch], s.brushes[kMkText], s.brushes[kMkAccentSoft], s.brushes[kMkText],
                placeholder.c_str(), s.brushes[kMkTextFaint], s.search.focused && s.search.caretState.Shown(), nullptr,
                nullptr);
  const ZemRect rule{0, S(88), width, S(88) + 1};
  if (s.brushes[kMkBorder]) ZemActiveOps->FillRect(t, &rule, s.brushes[kMkBorder]);
  // Categories.
  for (int i = 0; i < 3; ++i) {
    const ZemRect row{S(10), S(102 + 34 * i), S(166), S(136 + 34 * i)};
    const bool selected = s.category == i;
    if (selected)
      ZemMkFillAndStrokeRound(row, S(8), kMkAccentSoft, -1, 0);
    else if (s.hoverCategory == i)
      ZemMkFillAndStrokeRound(row, S(8), kMkRowHover, -1, 0);
    ZemMkDrawLine(ZemTr(kCategoryKeys[i]), {S(24), row.top, S(126), row.bottom}, kMkFmtLabel,
                  selected ? kMkAccent : kMkText);
    ZemMkDrawLine(std::to_wstring(ZemMkCategoryCount(i)), {S(128), row.top, S(154), row.bottom}, kMkFmtSmall,
                  selected ? kMkAccent : kMkTextFaint);
  }
  for (int n = 0; n < 2; ++n) {
    const ZemRect b = ZemMkBottomButtonRect(n, height);
    const bool hover = s.hoverBottom == n;
    ZemMkFillAndStrokeRound(b, S(8), hover ? kMkPanel2 : kMkPanel, hover ? kMkAccent : kMkBorder, S(1.2f));
    ZemMkDrawCentred(ZemTr(kBottomKeys[n]), b, kMkFmtLabel, hover ? kMkText : kMkTextDim);
  }
  const ZemRect column{S(176), S(88), S(176) + 1, height};
  if (s.brushes[kMkBorder]) ZemActiveOps->FillRect(t, &column, s.brushes[kMkBorder]);
  // Cards.
  const ZemRect clip{0, S(88) + 1, width, height};
  // Has to be matched by the PopClip below, so the code between them must not return early.
  ZemActiveOps->PushClip(t, &clip, 0);
  const ZemMkListGeometry g = ZemMkListLayout(width, height);
  for (int k = 0; k < static_cast<int>(s.visible.size()); ++k) {
    const ZemRect card = ZemMkCardRect(g, k);
    if (card.bottom < S(88) || card.top > height) continue;
    const bool hovered = s.hoverCard == k;
    DrawCard(s.entries[s.visible[k]], card, hovered, hovered && s.hoverAction,
             s.pressCard == k && s.pressPart == 1);
  }
  if (s.visible.empty()) {
    // A search without matches is reported first, whatever the category; without a query the text
    // depends on whether the installed category is chosen.
    const wchar_t* key = !s.search.text.empty() ? L"商城.搜索无结果" : s.category == 1 ? L"商城.尚未安装" : L"商城.暂无插件";
    ZemMkDrawLine(ZemTr(key), {S(198), S(88), width - S(26), S(208)}, kMkFmtEmpty, kMkTextFaint);
  }
  ZemActiveOps->PopClip(t);
  ZemMkDrawScrollBar(0, width, height);
}

// Returns true when some hover state changed, so the caller can skip repainting for moves that
// alter nothing.
bool ZemMkListMouseMove(float x, float y) {
  ZemMkState& s = ZemMk();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  int category = -1, card = -1, bottom = -1;
  bool action = false;
  if (x < S(176)) {
    category = ZemMkCategoryHit(x, y);
    if (category < 0) bottom = ZemMkBottomButtonHit(x, y, h);
  } else {
    card = ZemMkCardHit(x, y, w, h, &action);
  }
  const ZemMkBar bar = ZemMkScrollBar(0, w, h);
  // The bar's hit strip is in plain pixels, like the drawn bar, and does not grow with the scale.
  const bool barHover = bar.shown && x >= w - 6 && x <= w - 3 && y >= bar.top && y <= bar.top + bar.length;
  const bool changed = category != s.hoverCategory || card != s.hoverCard || bottom != s.hoverBottom ||
                       action != s.hoverAction || barHover != s.barHover;
  s.hoverCategory = category;
  s.hoverCard = card;
  s.hoverBottom = bottom;
  s.hoverAction = action;
  s.barHover = barHover;
  const ZemMkEntry* e = VisibleEntry(card);
  // The conditional binds last, so the whole chain of ors is its condition. A sample's card body
  // and the category rows leave the cursor at 0.
  s.cursor = action || (e && e->installed) || bottom >= 0 || barHover ? 1 : 0;
  return changed;
}

void ZemMkListPress(float x, float y) {
  ZemMkState& s = ZemMk();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  // Clearing all press state first leaves at most one target set per press.
  s.pressCategory = s.pressCard = s.pressBottom = -1;
  s.pressPart = 0;
  if (x < S(176)) {
    s.pressCategory = ZemMkCategoryHit(x, y);
    if (s.pressCategory < 0) s.pressBottom = ZemMkBottomButtonHit(x, y, h);
    return;
  }
  bool action = false;
  const int k = ZemMkCardHit(x, y, w, h, &action);
  const ZemMkEntry* e = VisibleEntry(k);
  if (!e) return;
  if (action) {
    s.pressCard = k;
    s.pressPart = 1;
  } else if (e->installed) {
    s.pressCard = k;
    s.pressPart = 2;
  }
  ZemMkInvalidate();
}

void ZemMkListRelease(float x, float y) {
  ZemMkState& s = ZemMk();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  const int category = s.pressCategory, bottom = s.pressBottom, card = s.pressCard, part = s.pressPart;
  // Copied and cleared before anything acts, so no return below leaves a press behind.
  s.pressCategory = s.pressCard = s.pressBottom = -1;
  s.pressPart = 0;
  if (category >= 0) {
    // Releasing on the category already chosen keeps the list and its scroll position.
    if (ZemMkCategoryHit(x, y) == category && s.category != category) {
      s.category = category;
      ZemMkFilter();
      s.listOffset = 0;
      ZemMkInvalidate();
    }
    return;
  }
  if (bottom >= 0) {
    if (ZemMkBottomButtonHit(x, y, h) != bottom) return;
    if (bottom == 1)
      ZemPluginOpenFolder(-1);
    else
      ZemMkRescan();
    return;
  }
  if (card < 0) return;
  ZemMkInvalidate();
  // With a rebuild pending, the entries may no longer match the registry, so the click is dropped.
  if (s.listRebuild) return;
  const ZemMkEntry* e = VisibleEntry(card);
  if (!e) return;
  bool action = false;
  const int at = ZemMkCardHit(x, y, w, h, &action);
  // The pointer must still be on the pressed card. Part 1 also asks for the action rectangle
  // again, so sliding off the switch cancels it.
  if (at != card) return;
  if (part == 1 && action) {
    if (e->installed)
      ZemMkToggleEnabled(e->id);
    else
      ZemMkNotice(ZemTr(L"商城.提示.市场未接入"), 0);
  } else if (part == 2) {
    // The id is passed as a copy, so opening the page does not hang on the entry staying in the
    // list.
    if (e->hasSettings)
      ZemMkOpenDetail(std::wstring(e->id));
    else
      ZemMkNotice(ZemTr(L"商城.无设置项"), 0);
  }
}

void ZemMkListRightClick(float x, float y) {
  ZemMkState& s = ZemMk();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  bool action = false;
  const ZemMkEntry* e = VisibleEntry(ZemMkCardHit(x, y, w, h, &action));
  if (!e || !e->installed) return;
  // Remembered because the menu's choice comes back later as a message, when the pointer may be
  // elsewhere.
  s.contextId = e->id;
  std::vector<ZemMenuItem> items(2);
  items[0].id = 16000;
  items[0].label = ZemTr(L"设置.插件.插件目录");
  items[0].glyph = 2;
  items[1].id = 16001;
  items[1].label = ZemTr(L"商城.卸载");
  items[1].glyph = 9;
  items[1].danger = true;
  POINT pt{static_cast<LONG>(x), static_cast<LONG>(y)};
  ClientToScreen(s.hwnd, &pt);
  ZemMkShowMenu(s.hwnd, {static_cast<float>(pt.x), static_cast<float>(pt.y)}, items, S(168));
}

// Reverses the state the registry reports now, not the one the card shows. An id that is no longer
// known does nothing.
void ZemMkToggleEnabled(const std::wstring& id) {
  ZemMkState& s = ZemMk();
  const int32_t index = ZemPluginIndexById(id);
  ZemPluginInfo info;
  if (index < 0 || !ZemPluginInfoAt(index, &info)) return;
  std::wstring error;
  if (!ZemPluginSetEnabled(id, !info.enabled, &error)) ZemMkNotice(ZemTr(L"设置.插件.启用失败前缀") + error, 3);
  // The detail page reads the state back, since the change may have failed; a plug-in that has
  // gone counts as off. From the list page a rebuild does the same job.
  if (s.detailId == id) {
    ZemPluginInfo fresh;
    const int32_t again = ZemPluginIndexById(id);
    s.enabled = again >= 0 && ZemPluginInfoAt(again, &fresh) && fresh.enabled;
  } else {
    s.listRebuild = true;
  }
  ZemMkInvalidate();
}

bool ZemMkUninstall(const std::wstring& id) {
  ZemMkState& s = ZemMk();
  const int32_t index = ZemPluginIndexById(id);
  ZemPluginInfo info;
  if (index < 0 || !ZemPluginInfoAt(index, &info)) return false;
  const std::string buttons = "[{\"text\":" + ZemJsonQuote(ZemTrUtf8(L"商城.卸载")) + ",\"style\":\"danger\"},{\"text\":" +
                              ZemJsonQuote(ZemTrUtf8(L"通用词.取消")) + "}]";
  const std::wstring name = info.name.empty() ? info.id : info.name;
  const int answer =
      ZemMkAsk(s.hwnd, ZemTr(L"商城.卸载"), ZemFormat(ZemTr(L"商城.卸载确认说明"), name), buttons);
  // The answer is the button's index: 0 is uninstall, 1 cancel, and -1 no choice, so anything but
  // 0 stops here.
  if (answer != 0) return false;
  // The owner is made current for the uninstall alone; the saved window has to be restored on
  // every path out, so there is no return between the two calls.
  ZemSearchWindow* previous = ZemMkSwitchCur(ZemMkOwner());
  std::wstring error;
  // The index again: the question's loop may have let the registry change.
  const int32_t now = ZemPluginIndexById(id);
  const bool done = now >= 0 && ZemPluginUninstall(now, &error);
  ZemMkRestoreCur(previous);
  // A folder that could not be moved leaves the plug-in listed, switched off.
  s.listRebuild = true;
  if (!done) ZemMkNotice(ZemTr(L"商城.卸载失败前缀") + (now < 0 ? L"没有这个插件: " + id : error), 3);
  ZemMkInvalidate();
  return done;
}

// When plug-ins already run, the scan and the cache clearing come before loading, and the pruning,
// rebuilding and notifying after it, so those work on the new set.
void ZemPluginsRescan() {
  if (!ZemPluginsStarted()) {
    ZemPluginsStart();
    return;
  }
  ZemSetActivityMarker(L"plugin-scan");
  ZemPluginsScan();
  ZemPluginConfigCacheClear();
  for (int32_t i = 0; i < ZemPluginCount(); ++i) {
    ZemPluginRecord* r = ZemPluginAt(i);
    // Skipping loaded plug-ins keeps a rescan from loading one twice; disabled ones and those with
    // an invalid manifest are passed over as well.
    if (!r || !r->enabled || !r->manifest.valid || r->loaded) continue;
    std::wstring error;
    // One failure does not stop the others. The text is kept in the record, from where the next
    // rebuild can show it on the card.
    if (!ZemPluginLoad(r, &error)) r->loadError = error;
  }
  ZemAddedModesPrune();
  ZemPluginDimsRebuild();
  ZemPluginPanelSweep();
  ZemPluginNotifyListChanged();
  ZemSidebarResetAll();
  ZemSetActivityMarker(L"plugin-scan:done");
}

void ZemMkRescan() {
  ZemPluginsRescan();
  ZemMk().listRebuild = true;
  ZemMkInvalidate();
}
