// ZemSetCommand and the choice menus. A menu's choice is carried out by the
// menu that was opened (its items' ids overlap command ids), and only when
// that menu offered it.
#include "app/settings/commands/commands.h"

#include <algorithm>
#include <cwctype>
#include <memory>

#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/config/user_data.h"
#include "app/links/system_utils.h"
#include "app/settings/editors/editors.h"
#include "app/settings/input/input.h"
#include "app/settings/pages/pages.h"
#include "app/settings/layout/layout.h"
#include "app/settings/settings_internal.h"
#include "app/settings/settings.h"
#include "app/settings/shell/state.h"
#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/windowing/placement.h"
#include "app/core/tray_hotkeys.h"
#include "app/links/web/web_client.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/dialogs/dialogs.h"

namespace {

// Set by tests to catch menus; while it is null the real popup menu is shown.
ZemSetMenuShow g_showMenu = nullptr;
// The menu whose answer is awaited, or 0 for none. An item's id means nothing without it, since
// the ranges of different menus overlap.
int32_t g_openMenu = 0;
// The profile the rename dialog was opened for. The dialog's answer brings just a kind and a text,
// so the number has to wait here. 0 means none, which works because profile 0 can't be renamed.
int32_t g_renameProfile = 0;

// The order is part of the menu: preset i has the item id 363 + i, and RunMenuChoice turns the id
// back into an index. The middle value is the UTF-8 field name used for sorting.
constexpr ZemSortPreset kPresets[kZemSortPresetCount] = {
    {L"排序预设.评分从高到低", "文件评分", false}, {L"排序预设.文件名AZ", "文件名", true},
    {L"排序预设.文件名ZA", "文件名", false},       {L"排序预设.修改时间新旧", "修改时间", false},
    {L"排序预设.修改时间旧新", "修改时间", true},  {L"排序预设.大小大小", "文件大小", false},
    {L"排序预设.大小小大", "文件大小", true}};

// Item 3980 + i of menu 1643 stands for entry i, so 3984 sets a rating of 6. Reordering the list
// changes what the ids mean.
constexpr int kScoreBonuses[12] = {0, 1, 2, 4, 6, 8, 10, 12, 16, 20, 30, 50};

void Repaint() {
  if (HWND hwnd = ZemSettings().hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

// The rows are marked as out of date before the repaint is asked for, so the next paint can lay
// them out with the new values.
void Done() {
  ZemSettings().layoutDirty = true;
  Repaint();
}


// Shows a menu and notes which one it is. Without a settings window it returns 0 and leaves the
// previously noted menu as it was.
int ShowMenu(const ZemSetRow* row, int32_t command, const std::vector<ZemMenuItem>& items, int width) {
  ZemSettingsState& s = ZemSettings();
  if (!s.hwnd) return 0;
  // Noted before the menu appears, so a choice that arrives during the call already finds its
  // menu.
  g_openMenu = command;
  const ZemPoint at = row ? ZemSetMenuAnchor(*row) : ZemPoint{0, 0};
  const float w = ZemScale(width);
  return g_showMenu ? g_showMenu(s.hwnd, at, items, w) : ZemShowPopupMenu(s.hwnd, at, items, w);
}

std::vector<std::wstring> Keys(std::initializer_list<const wchar_t*> keys) {
  std::vector<std::wstring> texts;
  for (const wchar_t* k : keys) texts.push_back(ZemTr(k));
  return texts;
}

void SaveAndRepaintList(ZemSearchWindow* w) {
  ZemSaveConfig();
  if (w) w->InvalidateList();
}

// Shared ending of every scope change: apply, save, search again. It always returns true, so RunId
// can pass the result on.
bool ScopeChanged(ZemSearchWindow* w) {
  ZemApplySearchScope(w);
  ZemSaveConfig();
  ZemStartSearch(false);
  return true;
}

// A match option shows in the list at once, as a scope change does.
bool MatchChanged(ZemSearchWindow* w) {
  ZemApplySearchSettings(w);
  ZemSaveConfig();
  ZemStartSearch(false);
  return true;
}

// Null for a missing window too, so callers test one pointer instead of two.
ZemWindowProfile* ProfileOf(const ZemSearchWindow* w) {
  return w ? ZemProfileAt(w->profileIndex) : nullptr;
}

void ShowPresetMenu(const ZemSetRow* row) {
  std::vector<ZemMenuItem> items;
  // -1 when the sorting fits no preset; then no item is marked.
  const int current = ZemSortPresetIndex();
  for (int i = 0; i < kZemSortPresetCount; ++i) {
    ZemMenuItem item;
    item.id = 363 + i;
    item.label = ZemTr(kPresets[i].key);
    item.marked = i == current;
    items.push_back(item);
  }
  ShowMenu(row, 363, items, 220);
}

void ShowZoomMenu(const ZemSetRow* row, const ZemSearchWindow* w) {
  std::vector<ZemMenuItem> items;
  for (int z = 5; z <= 20; ++z) {
    ZemMenuItem item;
    // Ids 341 to 356 stand for 50% to 200%. The choice takes 336 off again: 346 gives 10 tenths,
    // which is 100%.
    item.id = 336 + z;
    item.label = std::to_wstring(z * 10) + L"%";
    item.marked = w && w->zoomTenths == z;
    items.push_back(item);
  }
  ShowMenu(row, 341, items, 140);
}

void ShowEngineMenu(const ZemSetRow* row) {
  std::vector<ZemMenuItem> items(2);
  items[0].id = 901, items[0].label = ZemTr(L"通用词.标准模式");
  items[1].id = 902, items[1].label = ZemTr(L"通用词.兼容模式");
  // Engine 1 is the compatible mode, item 902; 0 is the standard mode, item 901.
  const bool gdiplus = ZemConfigDrawingEngine() == 1;
  items[gdiplus ? 1 : 0].marked = true;
  ShowMenu(row, 321, items, 200);
}

void ShowDropdown(const ZemSetRow* row, int32_t command, int32_t base, const std::vector<std::wstring>& texts,
                  int current, int width) {
  ShowMenu(row, command, ZemSetDropdown(base, texts, current), width);
}

// Compares by ordinal value without regard to case. The paths are taken as written, so the same
// folder with and without a closing backslash counts as two.
bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
  return a.size() == b.size() &&
         CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
             CSTR_EQUAL;
}

void AddScopeFolder(ZemSearchWindow* w) {
  std::wstring path;
  // The dialog stays open for as long as the user likes, and the window may be closed meanwhile.
  // IsAlive must therefore come after it and before w is used again.
  if (!ZemPickFolderDialog(ZemSettings().hwnd, &path) || path.empty() || !ZemSearchWindow::IsAlive(w)) return;
  for (const ZemScopeEntry& e : w->scopeList)
    if (EqualNoCase(e.path, path)) {
      ZemSetNotice(ZemTr(L"提示.目录已在范围中"), 2);
      return;
    }
  // The limit matches the commands for the list: 1900 to 1949 and 1950 to 1999 leave 50 numbers
  // for each of its two buttons.
  if (w->scopeList.size() >= 50) {
    ZemSetNotice(ZemTr(L"提示.搜索范围已满"), 2);
    return;
  }
  w->scopeList.push_back({path, true});
  // Adding a folder also switches the scope on, so the new entry takes effect in the search
  // started below.
  w->scopeEnabled = true;
  ScopeChanged(w);
}

void OpenRename(int profile) {
  ZemWindowProfile* p = ZemProfileAt(profile);
  // Profile 0 and numbers without a profile are refused before anything is stored.
  if (profile < 1 || !p) return;
  g_renameProfile = profile;
  std::wstring name = p->windowName;
  // The name of an open window takes precedence over the stored one as the text to begin with.
  ZemSearchWindow::ForEach([&](ZemSearchWindow* each) {
    if (!each->isMain && each->profileIndex == profile) name = each->name;
  });
  ZemShowInputDialog(ZemSettings().hwnd, ZemTr(L"设置.窗口管理.重命名按钮"), ZemTr(L"设置.窗口管理.重命名说明"), name,
                     1, ZemTr(L"设置.窗口管理.名称占位"));
}

// The order follows the ids 1650 to 1659. It returns a pointer into the window's own options, so
// writing through it changes the setting directly.
bool* MatchSwitch(ZemSearchWindow* w, int i) {
  ZemMatchOptions& m = w->matchOptions;
  bool* const switches[10] = {&m.emptyShowsAll, &m.caseSensitive, &m.fullPinyin,     &m.initials,
                              &m.completePinyin, &m.questionMark, &m.asterisk,       &m.fullWidth,
                              &m.simplifiedTraditional, &m.englishAbbreviations};
  return i >= 0 && i < 10 ? switches[i] : nullptr;
}

ZemSetAsk g_ask = nullptr;

// The answer is the index of the chosen button in the given list; the callers put Delete first and
// go on only at 0.
int Ask(const std::wstring& title, const std::wstring& message, const std::string& buttons) {
  HWND owner = ZemSettings().hwnd;
  return g_ask ? g_ask(owner, title, message, buttons) : ZemShowAskDialog(owner, title, message, buttons);
}

// Quotes the text and escapes quotation marks and backslashes: a"b becomes "a\"b". Working byte by
// byte on UTF-8 can't split a character, as the bytes of longer ones never equal these two signs.
std::string JsonText(const std::wstring& text) {
  std::string out = "\"";
  for (char c : ZemWideToUtf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The names of the double-Ctrl menu: item 2 + i for profile i (1..199) with a name.
void ShowDoubleCtrlMenu(const ZemSetRow* row) {
  const std::wstring& target = ZemGlobals().doubleCtrlTarget;
  std::vector<ZemMenuItem> items(2);
  items[0].id = 1, items[0].label = ZemTr(L"通用词.禁用"), items[0].marked = target.empty();
  // This entry is stored under its fixed name, not a translated one, so the setting stays valid
  // when the language changes.
  items[1].id = 2, items[1].label = L"默认窗口", items[1].marked = target == L"默认窗口";
  for (int i = 1; i < std::min(ZemProfileCount(), 200); ++i) {
    const ZemWindowProfile* p = ZemProfileAt(i);
    if (!p || p->windowName.empty()) continue;
    ZemMenuItem item;
    // Profile 1 gets id 3. A skipped profile without a name leaves a gap in the ids, so the choice
    // can still be turned back by subtracting 2.
    item.id = 2 + i;
    item.label = p->windowName;
    item.marked = p->windowName == target;
    items.push_back(item);
  }
  ShowMenu(row, 311, items, 200);
}

// Modes are tied to a window by its name, not by its profile number.
int CountWindowModes(const std::wstring& name) {
  int n = 0;
  for (const ZemSearchMode& m : ZemSearchModes())
    if (m.privateFlag == 1 && m.owner == name) ++n;
  return n;
}

ZemSearchWindow* LiveWindowOf(int profile) {
  ZemSearchWindow* found = nullptr;
  ZemSearchWindow::ForEach([&](ZemSearchWindow* w) {
    // Keeps the first match; the main window and transient ones never count as the open window of
    // a profile.
    if (!found && !w->isMain && !w->transient && w->profileIndex == profile) found = w;
  });
  return found;
}

// Collects what hangs on the profile, names it in one question, and changes things only after the
// first button was chosen. The order matters: window, double-Ctrl target and modes first, then the
// profile itself, and saving after that.
void DeleteProfile(int profile) {
  ZemWindowProfile* p = profile >= 1 ? ZemProfileAt(profile) : nullptr;
  if (!p) return;
  ZemSearchWindow* live = LiveWindowOf(profile);
  // Fixed before the window is dismissed, as the target check, the mode count and the removal of
  // modes all go by this name.
  std::wstring name = live && !live->name.empty() ? live->name : p->windowName;
  if (name.empty()) name = ZemTr(L"菜单.未命名窗口");
  std::wstring message = ZemTr(L"设置.窗口管理.删除确认前缀") + name + ZemTr(L"设置.窗口管理.删除确认后缀");
  if (live) message += ZemTr(L"设置.窗口管理.删除确认.正在打开");
  const bool isDoubleCtrl = ZemGlobals().doubleCtrlTarget == name;
  if (isDoubleCtrl) message += ZemTr(L"设置.窗口管理.删除确认.双击Ctrl目标");
  const int modes = CountWindowModes(name);
  if (modes > 0)
    message += ZemTr(L"设置.窗口管理.删除确认.专属模式前缀") + std::to_wstring(modes) +
               ZemTr(L"设置.窗口管理.删除确认.专属模式后缀");
  const std::string buttons = "[{\"text\":" + JsonText(ZemTr(L"通用词.删除")) + ",\"style\":\"danger\"},{\"text\":" +
                              JsonText(ZemTr(L"通用词.取消")) + "}]";
  // Any answer but 0 leaves everything as it was.
  if (Ask(ZemTr(L"设置.窗口管理.删除按钮"), message, buttons) != 0) return;
  if (live && live->hwnd) ZemDismissWindow(live->hwnd);
  if (isDoubleCtrl) {
    ZemGlobals().doubleCtrlTarget.clear();
    // Run again after the target was cleared, so the hook follows the changed setting.
    ZemDoubleCtrlHookStart();
  }
  ZemRemoveWindowModes(name);
  ZemProfileRemove(profile);
  ZemRegisterHotKeys();
  ZemSaveConfig();
  // If the settings page was showing the window just closed, it turns to the main window;
  // otherwise it would keep pointing at one that is gone.
  if (!ZemSearchWindow::IsAlive(ZemSettingsRememberedTarget())) ZemSettingsSetTarget(ZemSearchWindow::Main());
  // The title is built anew because the window being configured may have changed just above.
  if (HWND hwnd = ZemSettings().hwnd) {
    wchar_t title[64];
    ZemSettingsTitle(title);
    SetWindowTextW(hwnd, title);
  }
}

// Table rows of the editors: cell c of row r is box r x columns + c.
using Boxes = std::vector<std::unique_ptr<ZemEditBox>>;

void FocusFirst(Boxes& boxes, size_t at) {
  HWND hwnd = ZemSettings().hwnd;
  if (at < boxes.size() && boxes[at] && hwnd) {
    // The repaint callback holds its own copy of the handle, so it does not depend on this call's
    // variables.
    ZemEditBox::Attach(boxes[at].get(), hwnd, [hwnd] { InvalidateRect(hwnd, nullptr, FALSE); });
    ZemEditBox::SetFocused(boxes[at].get(), hwnd, true);
  }
}

void InsertRow(Boxes& boxes, size_t columns, bool atEnd) {
  // Rounds down to whole rows: 7 boxes in rows of 3 give position 6. The other way inserts at the
  // top.
  const size_t at = atEnd ? boxes.size() / columns * columns : 0;
  // Each cell goes one place further than the last, so the new row's boxes lie next to each other
  // and the later rows stay aligned.
  for (size_t c = 0; c < columns; ++c)
    boxes.insert(boxes.begin() + static_cast<std::ptrdiff_t>(at + c), std::make_unique<ZemEditBox>());
  FocusFirst(boxes, at);
}

void RemoveRow(Boxes& boxes, size_t columns, size_t row) {
  const size_t first = row * columns;
  // A row that is not completely there is ignored, for instance when the number comes from a table
  // that has since shrunk.
  if (first + columns > boxes.size()) return;
  // Focus is taken away before erase destroys the boxes; a box must not be destroyed while it
  // still has the focus.
  for (size_t c = 0; c < columns; ++c)
    if (boxes[first + c]) ZemEditBox::SetFocused(boxes[first + c].get(), ZemSettings().hwnd, false);
  boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(first),
              boxes.begin() + static_cast<std::ptrdiff_t>(first + columns));
}

void AddCategoryRow() {
  if (ZemRefuseWhileScanning()) return;
  Boxes& boxes = ZemCategoryEditBoxes();
  // Rows are removed through the ids 2002 to 2257, which is room for exactly 256.
  if (boxes.size() / 3 >= 256) return;
  bool taken[255] = {};
  // Cell 1 of each row holds the type number. Numbers outside 1 to 254 mark nothing, which also
  // keeps the index within the array.
  for (size_t r = 0; r + 2 < boxes.size(); r += 3) {
    const int type = boxes[r + 1] ? ZemSetParseTypeNumber(boxes[r + 1]->text) : -1;
    if (type >= 1 && type <= 254) taken[type] = true;
  }
  InsertRow(boxes, 3, true);
  for (int t = 1; t <= 254; ++t)
    if (!taken[t]) {
      // The new row is the last one, so the box before the last is its middle cell. It gets the
      // smallest unused number: with 1, 2 and 4 taken, that is 3. If all are taken, it stays
      // empty.
      boxes[boxes.size() - 2]->SetText(std::to_wstring(t), false);
      break;
    }
}

// The commands of the id table; false for an id it does not know.
bool RunId(const ZemSetRow* row, int32_t id, ZemSearchWindow* w) {
  // Single ids are handled first and ranges after the switch, so an id listed here wins over a
  // range that contains it. w must not be null; ZemSetCommand checks that.
  switch (id) {
    case 1:
      ZemPreviewToggle();
      return true;
    case 3:
      ZemRebuildDialogOpen();
      return true;
    case 4:
    case 5:
      ZemSetOpenLink(id == 4 ? kZemSourcePage : kZemHomePage);
      return true;
    case 8:
      ZemClipboardSetText(ZemAboutVersionText());
      ZemSetNotice(ZemTr(L"设置.关于.版本已复制"), 1);
      return true;
    case 311:
      ShowDoubleCtrlMenu(row);
      return true;
    case 2000:
      ZemSaveCategoryTable();
      return true;
    case 2001:
      AddCategoryRow();
      return true;
    case 3400:
      ZemSaveAliasTable();
      return true;
    case 3401:
      // New rows go to the top. The limit of 1024 matches the removal ids from 2302 on, as 200
      // does for the favourites from 6502.
      if (!ZemRefuseWhileScanning() && ZemAliasEditBoxes().size() / 2 < 1024) InsertRow(ZemAliasEditBoxes(), 2, false);
      return true;
    case 6500:
      ZemSaveFavoriteTable();
      return true;
    case 6501:
      if (ZemFavoriteEditBoxes().size() / 3 < 200) InsertRow(ZemFavoriteEditBoxes(), 3, false);
      return true;
    case 308:
      w->scopeEnabled = !w->scopeEnabled;
      return ScopeChanged(w);
    case 309:
      AddScopeFolder(w);
      return true;
    case 313: ZemSetToggle(&w->hoverHighlight, true); return true;
    case 314: ZemSetToggle(&w->hoverTrail, true); return true;
    case 315:
      // The main window has no name to change, so nothing opens for it.
      if (!w->isMain) OpenRename(w->profileIndex);
      return true;
    case 2:
      // The new state is the opposite of what the system reports now, not of a remembered value.
      // The notice appears only if the change fails.
      if (!ZemAutostartSet(!ZemAutostartQuery())) ZemSetNotice(ZemTr(L"错误.开机自启动失败"), 2);
      Repaint();
      return true;
    case 310:
      ZemPickExcludedDir();
      return true;
    case 322: {
      std::vector<ZemMenuItem> items(7);
      items[0].id = 919, items[0].label = ZemTr(L"通用词.自动跟随系统");
      for (int i = 0; i < 6; ++i) items[i + 1].id = 920 + i, items[i + 1].label = ZemLangDisplayName(i);
      // Language -1, follow the system, is item 0, and language 2 is item 3. Any other number
      // gives -1 and marks nothing.
      const int current = w->language >= 0 && w->language <= 5 ? w->language + 1 : w->language == -1 ? 0 : -1;
      if (current >= 0) items[current].marked = true;
      ShowMenu(row, 322, items, 200);
      return true;
    }
    case 323:
    case 324: {
      // A reference to the one switch meant, flipped before the registration, so the call below
      // gets the new state.
      bool& on = id == 323 ? ZemGlobals().urlProtocol : ZemGlobals().explorerVerbs;
      on = !on;
      if (id == 323)
        ZemUrlProtocolRegister(on);
      else
        ZemExplorerVerbsRegister(on);
      ZemSaveConfig();
      Repaint();
      return true;
    }
    case 392: {
      const auto state = static_cast<uint32_t>(ZemLockPagesState());
      // The message asks for the state again after the change; the value read above is from before
      // it.
      if (ZemLockPagesGrant(state > 2))
        ZemSetNotice(ZemTr(L"设置.内存.当前状态") + ZemLockPagesStateText(ZemLockPagesState()), 1);
      else
        ZemSetNotice(ZemTr(L"设置.内存.操作失败"), 2);
      return true;
    }
    case 393:
    case 395:
    case 398:
      // The three switches are not numbered in sequence: 393, 395 and 398 stand for 0, 1 and 2.
      // The clear buttons 394, 396 and 397 follow the same count.
      if (!ZemTogglePerfSwitch(id == 393 ? 0 : id == 395 ? 1 : 2)) ZemSetNotice(ZemTr(L"设置.性能.开关失败"), 2);
      return true;
    case 394:
    case 396:
    case 397:
      ZemClearPerfText(id == 394 ? 0 : id == 396 ? 1 : 2);
      return true;
    case 4102: {
      std::vector<std::wstring> texts;
      // Stays -1 if the stored limit is not among the choices, and then no item is marked.
      int current = -1;
      for (int i = 0; i < kZemReadLimitChoiceCount; ++i) {
        texts.push_back(ZemReadLimitText(ZemReadLimitChoices()[i]));
        if (ZemReadLimitChoices()[i] == ZemReadRules().readLimitMb) current = i;
      }
      ShowDropdown(row, 4102, 3960, texts, current, 160);
      return true;
    }
    case 320:
      for (auto& list : w->searchHistory) list.clear();
      ZemSaveConfig();
      ZemSetNotice(ZemTr(L"提示.历史已清空"), 1);
      return true;
    case 321:
      ShowEngineMenu(row);
      return true;
    case 330:
      // Only switches recording on; the key itself is not read here. Returning true brings the
      // repaint.
      ZemSettings().recordingHotkey = true;
      return true;
    case 331:
      // The first item has the same number as the command. They don't clash, since a choice is
      // read through the open menu and not through this switch.
      ShowDropdown(row, 331, 331, Keys({L"通用词.无", L"通用词.关闭窗口"}), w->focusLossBehaviour, 160);
      return true;
    case 337: ZemSetToggle(&w->showControlButtons, true); return true;
    case 338: ZemSetToggle(&w->showFilterBox, true); return true;
    case 339: ZemSetToggle(&w->showStatusBar, true); return true;
    case 340:
      ZemSetToggle(&w->taskbarIcon, false);
      ZemApplyTaskbarIcon(w);
      return true;
    case 341:
      ShowZoomMenu(row, w);
      return true;
    case 357:
      ShowDropdown(row, 357, 357, Keys({L"通用词.双击打开", L"通用词.单击打开"}), w->mouseOpen, 160);
      return true;
    case 359:
      ShowDropdown(row, 359, 359, Keys({L"通用词.清空", L"通用词.指定关键词", L"通用词.上一次搜索的词"}),
                   w->createFillMode, 220);
      return true;
    case 362:
      // Kind 2 marks the answer as the keyword; ZemSetInputAnswer checks and stores it later.
      ZemShowInputDialog(ZemSettings().hwnd, ZemTr(L"设置.新建窗口.指定关键词"), ZemTr(L"设置.新建窗口.执行首搜说明"),
                         w->createKeyword, 2, ZemTr(L"设置.新建窗口.关键词占位"));
      return true;
    case 363:
      ShowPresetMenu(row);
      return true;
    case 370:
      ShowDropdown(row, 370, 370, Keys({L"通用词.不自动选中", L"通用词.自动选中"}), w->defaultSelect, 180);
      return true;
    case 372: ZemSetToggle(&w->minimalControlMenu, true); return true;
    case 376: ZemSetToggle(&w->showSidebar, true); return true;
    // False means the target window is not repainted, here and for the next two switches.
    case 1640: ZemSetToggle(&w->openElevated, false); return true;
    case 1641: ZemSetToggle(&w->openAsync, false); return true;
    case 1642: ZemSetToggle(&w->hideAfterOpen, false); return true;
    case 1643: {
      std::vector<std::wstring> texts;
      int current = -1;
      for (int i = 0; i < 12; ++i) {
        texts.push_back(ZemOpenScoreText(kScoreBonuses[i]));
        if (kScoreBonuses[i] == w->openRating) current = i;
      }
      ShowDropdown(row, 1643, 3980, texts, current, 160);
      return true;
    }
    case 1660:
      ShowDropdown(row, 1660, 3950, {ZemHomophoneModeText(0), ZemHomophoneModeText(1), ZemHomophoneModeText(2)},
                   w->matchOptions.homophones, 240);
      return true;
    default:
      break;
  }
  if (id >= 1650 && id <= 1659) {
    // The range above gives indexes 0 to 9, for which MatchSwitch always has a pointer.
    bool* sw = MatchSwitch(w, id - 1650);
    *sw = !*sw;
    return MatchChanged(w);
  }
  // Renaming profile n is 1440 + n. The timing buttons use numbers from the same range, so the
  // page decides: 1600 copies a text on page 12 and renames profile 160 elsewhere.
  if (id > 1440 && id < 1640) {
    // 1600..1602 copy the timing texts on the performance page.
    if (id >= 1600 && id <= 1602 && ZemSettings().pageId == 12) {
      ZemCopyPerfText(id - 1600);
      return true;
    }
    OpenRename(id - 1440);
    return true;
  }
  // 1701 to 1899 delete profiles 1 to 199; profile 0 has no number here.
  if (id > 1700 && id < 1900) {
    DeleteProfile(id - 1700);
    return true;
  }
  if (id >= 2002 && id < 2002 + 256) {
    RemoveRow(ZemCategoryEditBoxes(), 3, static_cast<size_t>(id - 2002));
    return true;
  }
  if (id >= 2302 && id < 2302 + 1024) {
    RemoveRow(ZemAliasEditBoxes(), 2, static_cast<size_t>(id - 2302));
    return true;
  }
  if (id >= 6502 && id < 6502 + 200) {
    RemoveRow(ZemFavoriteEditBoxes(), 3, static_cast<size_t>(id - 6502));
    return true;
  }
  if (id >= 400 && id < 400 + 1024) {
    ZemRemoveExcludedDir(id - 400);
    return true;
  }
  // Two blocks of 512 follow each other: 4200 for the allow list, 4712 for the block list. So 4715
  // means chip 3 of the block list.
  if ((id >= 4200 && id < 4200 + 512) || (id >= 4712 && id < 4712 + 512)) {
    const bool block = id >= 4712;
    const int i = id - (block ? 4712 : 4200);
    const auto& list = block ? ZemReadRules().block : ZemReadRules().allow;
    // The index is checked against the list as it is now, since the button may come from an older
    // layout.
    if (i < static_cast<int>(list.size())) ZemDeleteRuleChips({ZemChipRef{block ? 1 : 0, i}});
    return true;
  }
  // The same split for editing: 5224 and up are allow rules, 5736 and up block rules.
  if ((id >= 5224 && id < 5224 + 512) || (id >= 5736 && id < 5736 + 512)) {
    const bool block = id >= 5736;
    ZemEditReadRule(ZemSettings().hwnd, block ? 1 : 0, id - (block ? 5736 : 5224));
    return true;
  }
  if (id == 4100 || id == 4101) {
    // 4100 and 4101 pick list 0 or 1; -1 in place of a chip index means that no existing rule is
    // being edited.
    ZemEditReadRule(ZemSettings().hwnd, id - 4100, -1);
    return true;
  }
  if (id >= 1900 && id < 1950) {
    const size_t i = static_cast<size_t>(id - 1900);
    // A number past the end of the list changes nothing but still counts as handled.
    if (i < w->scopeList.size()) {
      w->scopeList[i].recursive = !w->scopeList[i].recursive;
      ScopeChanged(w);
    }
    return true;
  }
  if (id >= 1950 && id < 2000) {
    const size_t i = static_cast<size_t>(id - 1950);
    if (i < w->scopeList.size()) {
      w->scopeList.erase(w->scopeList.begin() + static_cast<std::ptrdiff_t>(i));
      ScopeChanged(w);
    }
    return true;
  }
  // An unknown id makes ZemSetCommand skip the new layout and repaint.
  return false;
}

// Each menu checks the id against its own range before using it as an index. A known menu lays the
// page out again even if the id was not its own; an unknown one returns without doing anything.
void RunMenuChoice(int32_t menu, int32_t id, ZemSearchWindow* w) {
  switch (menu) {
    case 321:
      if (id == 901 || id == 902) {
        const int engine = id - 901;
        // Choosing the engine already in use neither saves nor shows a notice.
        if (engine != ZemConfigDrawingEngine()) {
          ZemConfigSetDrawingEngine(engine);
          ZemSaveConfig();
          ZemSetNotice(ZemTr(engine == 1 ? L"提示.切换兼容模式" : L"提示.切换标准模式"), 1);
        }
      }
      break;
    case 311: {
      std::wstring& target = ZemGlobals().doubleCtrlTarget;
      if (id == 1) {
        target.clear();
      } else if (id == 2) {
        target = L"默认窗口";
      } else if (id > 2 && id - 2 < ZemProfileCount()) {
        const ZemWindowProfile* p = ZemProfileAt(id - 2);
        target = p ? p->windowName : std::wstring();
      } else {
        // Leaves the switch before the hook and the save, so a number past the last profile keeps
        // the old target.
        break;
      }
      ZemDoubleCtrlHookStart();
      ZemSaveConfig();
      break;
    }
    case 6400:
      if (id == 6400) ZemDeleteSelectedChips();
      break;
    case 331:
      // The comma ties both steps to the condition; with a semicolon the list would be saved and
      // repainted for a foreign id too.
      if (id >= 331 && id <= 332) w->focusLossBehaviour = id - 331, SaveAndRepaintList(w);
      break;
    case 341:
      if (id >= 341 && id <= 356) ZemSetZoom(id - 336);
      break;
    case 322:
      // 919 becomes -1, follow the system; 920 to 925 become languages 0 to 5, so 923 is language
      // 3.
      if (id >= 919 && id <= 925) ZemSetLanguage(w, id == 919 ? -1 : id - 920);
      break;
    case 4102:
      if (id >= 3960 && id < 3960 + kZemReadLimitChoiceCount) ZemReadLimitChoose(id - 3960);
      break;
    case 357:
      if (id >= 357 && id <= 358) w->mouseOpen = id - 357, SaveAndRepaintList(w);
      break;
    case 359:
      if (id >= 359 && id <= 361) w->createFillMode = id - 359, SaveAndRepaintList(w);
      break;
    case 363:
      if (id >= 363 && id <= 369) {
        const ZemSortPreset& p = kPresets[id - 363];
        if (ZemWindowProfile* profile = ProfileOf(w)) {
          // The profile keeps the field as wide text, while the result takes the UTF-8 name.
          // ZemSortPresetIndex converts it back to find the marked item.
          profile->sortField = ZemUtf8ToWide(p.field);
          profile->sortAscending = p.ascending;
        }
        // The existing result is sorted at once, and the saved profile keeps the choice for later;
        // a window without a result just gets the second.
        if (w->result) ZemSetSortField(w->result, p.field, p.ascending);
        ZemSaveConfig();
        ZemStartSearch(false);
      }
      break;
    case 370:
      if (id >= 370 && id <= 371) w->defaultSelect = id - 370, SaveAndRepaintList(w);
      break;
    case 1643:
      if (id >= 3980 && id <= 3991) {
        w->openRating = kScoreBonuses[id - 3980];
        ZemSaveConfig();
      }
      break;
    case 1660:
      if (id >= 3950 && id <= 3952) {
        w->matchOptions.homophones = id - 3950;
        MatchChanged(w);
      }
      break;
    default:
      return;
  }
  Done();
}

}  // namespace

const ZemSortPreset* ZemSortPresets() { return kPresets; }

void ZemSetMenuShowForTests(ZemSetMenuShow show) { g_showMenu = show; }
int32_t ZemSetOpenMenu() { return g_openMenu; }

// Ids run on from base without gaps, so a choice minus base is the index. A current outside the
// list, such as -1, marks nothing.
std::vector<ZemMenuItem> ZemSetDropdown(int32_t base, const std::vector<std::wstring>& texts, int current) {
  std::vector<ZemMenuItem> items;
  for (size_t i = 0; i < texts.size(); ++i) {
    ZemMenuItem item;
    item.id = base + static_cast<int32_t>(i);
    item.label = texts[i];
    item.marked = static_cast<int>(i) == current;
    items.push_back(item);
  }
  return items;
}

// Flips and saves at once. With repaintTarget it also repaints the window being configured; the
// settings page is left to the caller.
void ZemSetToggle(bool* setting, bool repaintTarget) {
  if (!setting) return;
  *setting = !*setting;
  ZemSaveConfig();
  ZemSearchWindow* w = ZemSettingsTargetWindow();
  if (repaintTarget && w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

// Runs one command of the settings page on the window being configured. Tabs and galleries use
// their own number ranges and are told apart by the kind of row, so they come before the general
// ids in RunId.
void ZemSetCommand(const ZemSetRow* row, int32_t id) {
  ZemSettingsState& s = ZemSettings();
  // 0 stands for the row's own command.
  if (id == 0 && row) id = row->id;
  ZemSearchWindow* target = ZemSettingsTargetWindow();
  // Much of what runs below works on the current window, so the target takes that place for the
  // time of the command. There must be no return between here and ZemRestoreCur, or the target
  // would stay current.
  ZemSearchWindow* previous = ZemSwitchCur(target);
  ZemSearchWindowApplySkin(target);
  if (row && row->kind == kZemSetTabs && id >= 6300 && id <= 6305) {
    s.tabIndex = id - 6300;
    // The new tab starts at the top; the old scroll position belonged to other rows.
    s.scrollY = 0;
    Done();
  } else if (row && row->kind == kZemSetGallery && id >= 3600 &&
             static_cast<size_t>(id - 3600) < row->galleryValues.size()) {
    // The id gives the position in the row and not the value itself: 3602 takes the third entry of
    // galleryValues.
    const int value = row->galleryValues[static_cast<size_t>(id - 3600)];
    if (target) {
      switch (row->galleryKind) {
        case kZemGallerySkins: {
          const auto& skins = ZemSetSkinList();
          // A skin value is an index into the skin list, so it is checked against that list's
          // size, which may differ from the number of tiles.
          if (value >= 0 && static_cast<size_t>(value) < skins.size()) ZemSetWindowSkin(target, skins[value]);
          break;
        }
        case kZemGalleryViews: ZemSetView(value); break;
        case kZemGalleryTimeDisplay: target->timeDisplay = value, ZemSaveConfig(); break;
        case kZemGalleryPositions: target->appearPosition = value, ZemSaveConfig(); break;
        case kZemGalleryDriveBar: target->driveProgressBar = value, ZemSaveConfig(); break;
        default: break;
      }
      target->InvalidateList();
    }
    Done();
  } else if (target && RunId(row, id, target)) {
    Done();
  }
  ZemRestoreCur(previous);
}

void ZemSetMenuChoice(int32_t id) {
  const int32_t menu = g_openMenu;
  // Taken and cleared before anything runs, so one menu gives one choice, and a menu opened by
  // that choice is not wiped out afterwards.
  g_openMenu = 0;
  if (menu == 0) return;
  ZemSearchWindow* target = ZemSettingsTargetWindow();
  // Leaves before the current window is switched, so there is nothing to restore.
  if (!target) return;
  ZemSearchWindow* previous = ZemSwitchCur(target);
  RunMenuChoice(menu, id, target);
  ZemRestoreCur(previous);
}

// Receives the answers of both input dialogs: kind 1 is a new profile name, kind 2 the keyword for
// new windows. A null text means the dialog was cancelled, whereas an empty keyword is a valid
// answer that clears the stored one.
void ZemSetInputAnswer(int32_t kind, const std::wstring* text) {
  // A cancelled dialog changes nothing.
  if (!text) {
    if (kind == 1) g_renameProfile = 0;
    return;
  }
  ZemSearchWindow* target = ZemSettingsTargetWindow();
  ZemSearchWindow* previous = ZemSwitchCur(target);
  if (kind == 1) {
    const int profile = g_renameProfile;
    // Cleared before the commit, so a second answer can't rename the same profile again.
    g_renameProfile = 0;
    ZemRenameProfileCommit(profile, *text);
  } else if (kind == 2 && target) {
    const std::wstring keyword = ZemBetween(*text, L" \t\r\n");
    // 200 characters are accepted, 201 are not; then the old keyword stays and a notice is shown.
    if (keyword.size() > 200) {
      ZemSetNotice(ZemTr(L"错误.关键词过长"), 2);
    } else {
      target->createKeyword = keyword;
      ZemSaveConfig();
      Done();
      ZemSetNotice(ZemTr(keyword.empty() ? L"提示.关键词已清空" : L"提示.关键词已保存"), 1);
    }
  }
  ZemRestoreCur(previous);
}

// Handles a click on a rule chip. Deleting takes two clicks on the same cross. The chip itself
// opens for editing, or joins the selection while Ctrl or Shift is held.
void ZemRuleChipClick(const ZemSetRow& row, int32_t id) {
  ZemSettingsState& s = ZemSettings();
  const int list = row.chipList;
  const int deleteBase = list == 1 ? 4712 : 4200, chipBase = list == 1 ? 5736 : 5224;
  // A row without a chip list has a negative number; without this check it would be treated as the
  // allow list.
  if (list < 0) return;
  if (id >= deleteBase && id < deleteBase + 512) {
    const ZemChipRef ref{list, id - deleteBase};
    // The first click only arms the cross. A click on another chip's cross arms that one instead,
    // so two quick clicks on different chips delete nothing.
    if (s.armedDelete == ref) {
      ZemDeleteRuleChips({ref});
    } else {
      s.armedDelete = ref;
      s.tooltipShown = false;
      if (s.hwnd) KillTimer(s.hwnd, 16);
      Repaint();
    }
  } else if (id >= chipBase && id < chipBase + 512) {
    const ZemKeyModifiers m = ZemCurrentKeyModifiers();
    if (!m.ctrl && !m.shift) {
      // The edit ids are the ones RunId knows, so the plain click goes the same way as any other
      // command.
      ZemSetCommand(&row, id);
      return;
    }
    // Shift comes first: with both keys held the range is selected.
    if (m.shift)
      ZemRuleChipRangeSelect(list, id - chipBase);
    else
      ZemRuleChipToggleSelect(list, id - chipBase);
    // Selecting chips disarms a cross clicked before, so the next click on it has to arm it again.
    s.armedDelete = ZemChipRef{};
    Repaint();
  }
}

void ZemSetAskForTests(ZemSetAsk ask) { g_ask = ask; }

// Carries out the chip menu's Delete. If the clicked chip is part of a selection of at least two,
// all selected chips go, after a question; otherwise the clicked one goes alone and without a
// question, even if others are selected.
void ZemDeleteSelectedChips() {
  ZemSettingsState& s = ZemSettings();
  const ZemChipRef context = s.contextRow;
  // Cleared at once, so a cancelled question leaves no chip behind for a later call.
  s.contextRow = ZemChipRef{};
  if (!context.Set()) return;
  const bool inSelection = std::find(s.selectedRules.begin(), s.selectedRules.end(), context) != s.selectedRules.end();
  std::vector<ZemChipRef> chips = inSelection && s.selectedRules.size() >= 2 ? s.selectedRules
                                                                             : std::vector<ZemChipRef>{context};
  if (chips.size() >= 2) {
    const std::wstring message = ZemFormat(ZemTr(L"设置.内容搜索限制.批量删除确认"),
                                           ZemFormatThousands(static_cast<int64_t>(chips.size())));
    const std::string buttons = "[{\"text\":" + JsonText(ZemTr(L"通用词.删除")) +
                                ",\"style\":\"danger\"},{\"text\":" + JsonText(ZemTr(L"通用词.取消")) + "}]";
    if (Ask(ZemTr(L"通用词.删除"), message, buttons) != 0) return;
  }
  ZemDeleteRuleChips(chips);
}

// Builds a new rule set without the given chips and applies it in one step. The list order of
// chips does not matter, and a chip named twice is removed once.
void ZemDeleteRuleChips(const std::vector<ZemChipRef>& chips) {
  ZemSettingsState& s = ZemSettings();
  const ZemFileReadRuleSet& rules = ZemReadRules();
  // All indexes refer to the lists as they are now, so they are marked first. Erasing one by one
  // would shift the rest: removing 1 and 3 from a, b, c, d must leave a and c.
  std::vector<bool> allowGone(rules.allow.size()), blockGone(rules.block.size());
  for (const ZemChipRef& c : chips) {
    auto& gone = c.list == 1 ? blockGone : allowGone;
    // Indexes outside the list are skipped.
    if (c.chip >= 0 && static_cast<size_t>(c.chip) < gone.size()) gone[static_cast<size_t>(c.chip)] = true;
  }
  ZemFileReadRuleSet copy;
  // The read limit belongs to the same set and would be lost if it were not carried over.
  copy.readLimitMb = rules.readLimitMb;
  for (size_t i = 0; i < rules.allow.size(); ++i)
    if (!allowGone[i]) copy.allow.push_back(rules.allow[i]);
  for (size_t i = 0; i < rules.block.size(); ++i)
    if (!blockGone[i]) copy.block.push_back(rules.block[i]);
  // Every stored chip reference is an index into the old lists and could mean another rule
  // afterwards, so all are dropped before the new set is applied.
  s.selectedRules.clear();
  s.selectionAnchor = s.armedDelete = s.contextRow = ZemChipRef{};
  ZemReadRulesApply(copy);
}

void ZemRuleChipContextMenu(ZemPoint client) {
  ZemSettingsState& s = ZemSettings();
  // Brings the rows' positions up to date before the pointer is compared with them.
  ZemSetLayout();
  // Rows are placed in page coordinates: a click at 40 on a page scrolled by 200 is looked up at
  // 240.
  const float pageY = client.y + s.scrollY;
  for (const ZemSetCard& card : s.sections)
    for (const ZemSetRow& r : card.rows) {
      if (r.kind != kZemSetRuleChips || pageY < r.y || pageY >= r.y + r.height) continue;
      const int chip = ZemRuleChipAt(r, client.x, pageY);
      // A click beside the chips opens no menu and leaves contextRow as it was.
      if (chip < 0) return;
      // Remembered for ZemDeleteSelectedChips, because the menu's answer brings only the id 6400.
      s.contextRow = ZemChipRef{r.chipList, chip};
      const bool inSelection =
          std::find(s.selectedRules.begin(), s.selectedRules.end(), s.contextRow) != s.selectedRules.end();
      ZemMenuItem item;
      item.id = 6400;
      item.glyph = 9;
      item.accentText = true;
      item.label = inSelection && s.selectedRules.size() >= 2
                       ? ZemFormat(ZemTr(L"设置.内容搜索限制.删除已选"), std::to_wstring(s.selectedRules.size()))
                       : ZemTr(L"通用词.删除");
      // The menu is placed in screen coordinates, while the click arrives relative to the window.
      POINT p{static_cast<LONG>(client.x), static_cast<LONG>(client.y)};
      if (s.hwnd) ClientToScreen(s.hwnd, &p);
      // Set by hand, as this menu opens at the pointer and does not go through ShowMenu; without
      // it the choice would be ignored.
      g_openMenu = 6400;
      const ZemPoint at{static_cast<float>(p.x), static_cast<float>(p.y)};
      const float width = ZemSetScale(160);
      if (s.hwnd) g_showMenu ? g_showMenu(s.hwnd, at, {item}, width) : ZemShowPopupMenu(s.hwnd, at, {item}, width);
      return;
    }
}

// Any number other than 1 and 2 reads as disabled.
std::wstring ZemHomophoneModeText(int mode) {
  if (mode == 1) return ZemTr(L"设置.搜索匹配.同音全部启用");
  if (mode == 2) return ZemTr(L"设置.搜索匹配.同音无准确结果时启用");
  return ZemTr(L"通用词.禁用");
}

std::wstring ZemReadLimitText(int megabytes) {
  // 0 and negative numbers mean no limit.
  return megabytes > 0 ? ZemFormat(ZemTr(L"设置.内容搜索限制.上限MB"), std::to_wstring(megabytes))
                       : ZemTr(L"设置.内容搜索限制.不限制");
}

std::wstring ZemOpenScoreText(int bonus) {
  return bonus > 0 ? ZemFormat(ZemTr(L"设置.打开.增加N分"), std::to_wstring(bonus)) : ZemTr(L"通用词.禁用");
}

// Finds the preset that matches the current window's profile. No profile or no stored field counts
// as preset 0; a sorting that fits none gives -1. It reads the current window, so during a command
// that is the window being configured.
int ZemSortPresetIndex() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemWindowProfile* p = ProfileOf(w);
  if (!p || p->sortField.empty()) return 0;
  const std::string field = ZemWideToUtf8(p->sortField);
  // Field and direction must both match, as most fields appear twice in the table, once for each
  // direction.
  for (int i = 0; i < kZemSortPresetCount; ++i)
    if (field == kPresets[i].field && p->sortAscending == kPresets[i].ascending) return i;
  return -1;
}

// Turns a typed list into upper case with single commas: "txt; pdf,,Doc" becomes "TXT,PDF,DOC".
// Order, repeated entries and leading dots stay as typed.
std::wstring ZemSetNormalizeExtensions(const std::wstring& text) {
  static const std::wstring kSeparators = L",，;； \t\r\n";
  std::wstring out, token;
  auto flush = [&] {
    // Separators in a row, or at either end, meet an empty token here and so leave no empty
    // entries.
    if (token.empty()) return;
    if (!out.empty()) out += L',';
    out += token;
    token.clear();
  };
  for (wchar_t ch : text) {
    if (kSeparators.find(ch) != std::wstring::npos)
      flush();
    else
      token += static_cast<wchar_t>(std::towupper(ch));
  }
  // The last entry usually has no separator behind it and would be lost without this call.
  flush();
  return out;
}
