// The search window's menus: search mode (F3 and the magnifier), main menu,
// history, type filter and the more menu, and what their choices do.
#include <algorithm>

#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/searchbox/box/search_box.h"
#include "app/ui/controls/notices.h"
#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"
#include "zemlok.h"

// Defined in hover.cpp, so the pin and maximise entries of the more menu act exactly like the
// window buttons.
void ZemFrameTogglePin();
void ZemFrameMaximiseToggle();

namespace {

// While set, ZemFrameShowMenu passes the menu here and opens no popup.
void (*g_showHook)(const std::vector<ZemMenuItem>&, ZemPoint, float) = nullptr;

// The index is the search mode, 0 to 4, and also the command id minus 2000. The hints below must
// keep the same order.
const wchar_t* const kModeTexts[5] = {L"通配符", L"正则表达式", L"SQL", L"Lua 过滤", L"Lua 执行"};
const wchar_t* const kModeHints[5] = {
    L"支持 * ? 通配与拼音/首拼搜索", L"按正则语法匹配文件名", L"执行 SQL 语句查询 (SELECT ...)",
    L"用 Lua 表达式过滤每个文件 (f 为文件信息)", L"脚本即程序: 自己遍历数据库、自己排序 (return ID 数组)"};

ZemMenuItem Item(int id, const std::wstring& text, const std::wstring& hint = L"") {
  ZemMenuItem m;
  m.id = id;
  m.label = text;
  m.keyText = hint;
  return m;
}
// A header carries id 0, which lies outside the id ranges tested in ZemFrameMenuCommand.
ZemMenuItem Header(const std::wstring& text, const std::wstring& hint = L"") {
  ZemMenuItem m = Item(0, text, hint);
  m.header = true;
  return m;
}
ZemMenuItem Separator() {
  ZemMenuItem m;
  m.separator = true;
  return m;
}

// The bottom-left corner of a client rectangle, in screen coordinates.
ZemPoint Below(const ZemSearchWindow* w, float left, float bottom) {
  // The cast drops fractions of a pixel. Without a window handle the point comes back in client
  // coordinates.
  POINT pt{static_cast<LONG>(left), static_cast<LONG>(bottom)};
  if (w && w->hwnd) ClientToScreen(w->hwnd, &pt);
  return ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)};
}

// Any value outside 1 to 4 gets the wildcard title, in line with the callers' fallback to mode 0.
std::wstring ModeTitle(int mode) {
  switch (mode) {
    case 1: return ZemTr(L"搜索模式.正则");
    case 2: return L"SQL";
    case 3: return L"Lua";
    case 4: return ZemTr(L"搜索模式.Lua执行");
    default: return ZemTr(L"搜索模式.通配符");
  }
}

// Shared by the filter menu and the more menu. An id is 4000 plus the index into ZemFilterNames,
// and ZemFrameMenuCommand looks the name up again by that index, so the id is tied to the order of
// the list.
std::vector<ZemMenuItem> FilterItems(const ZemSearchWindow* w) {
  std::vector<ZemMenuItem> items;
  const std::vector<std::wstring>& names = ZemFilterNames();
  for (size_t i = 0; i < names.size(); ++i) {
    ZemMenuItem m = Item(4000 + static_cast<int>(i), names[i]);
    m.marked = w && static_cast<int>(i) == w->selectedFilter;
    items.push_back(m);
  }
  return items;
}

void Rerun() { ZemStartSearch(false); }

}  // namespace

void ZemSetShowMenuHookForTests(void (*hook)(const std::vector<ZemMenuItem>&, ZemPoint, float)) { g_showHook = hook; }

// The common exit of the menus in this file; the point is in screen coordinates. Without a window
// handle or a hook nothing is shown.
void ZemFrameShowMenu(const std::vector<ZemMenuItem>& items, ZemPoint at, float width) {
  if (g_showHook) {
    g_showHook(items, at, width);
    return;
  }
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (w && w->hwnd) ZemShowPopupMenu(w->hwnd, at, items, width);
}

// An index out of range gives an empty string, so callers need no null check.
const wchar_t* ZemBuiltinModeText(int mode) { return mode >= 0 && mode < 5 ? kModeTexts[mode] : L""; }
const wchar_t* ZemBuiltinModeHint(int mode) { return mode >= 0 && mode < 5 ? kModeHints[mode] : L""; }

// Ties the variable rows of the mode menu to their modes: command 2500 + k means the key at index
// k. ZemSearchModeMenuItems refills the list and ZemFrameMenuCommand reads it when a choice
// arrives.
std::vector<std::wstring>& ZemModeMenuKeys() {
  static auto* keys = new std::vector<std::wstring>;
  return *keys;
}

std::vector<ZemMenuItem> ZemSearchModeMenuItems() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  std::vector<ZemMenuItem> items;
  std::vector<std::wstring>& keys = ZemModeMenuKeys();
  // Ids start again at 2500 with each build, so old keys must go. Building the items a second time
  // also changes what the ids of an earlier menu refer to.
  keys.clear();
  const int mode = w ? w->searchMode : 0;
  const bool content = w && w->contentSearch;
  items.push_back(Header(ZemTr(L"菜单.搜索模式"), L"F3"));
  for (int i = 0; i < 5; ++i) {
    ZemMenuItem m = Item(2000 + i, kModeTexts[i], kModeHints[i]);
    m.marked = mode == i;
    items.push_back(m);
  }
  items.push_back(Header(ZemTr(L"菜单.搜索对象")));
  ZemMenuItem names = Item(2005, ZemTr(L"菜单.搜索对象.文件名"));
  names.marked = !content;
  items.push_back(names);
  // Content search is not offered in the two Lua modes: the row is greyed and its hint explains
  // why.
  const bool lua = mode == 3 || mode == 4;
  ZemMenuItem files = Item(2006, ZemTr(L"菜单.搜索对象.文件内容"),
                           ZemTr(lua ? L"菜单.搜索对象.内容不支持" : L"菜单.搜索对象.内容说明"));
  files.marked = content;
  files.disabled = lua;
  items.push_back(files);
  // Custom modes: a window-private one only in its own window.
  bool first = true;
  for (const ZemSearchMode& m : ZemSearchModes()) {
    // The cap is shared with the plug-in modes below. ZemFrameMenuCommand accepts 2500 to 2999 for
    // these rows, so the cap must not exceed 500.
    if (static_cast<int>(keys.size()) >= kZemMaxModeMenuKeys) break;
    // Ownership is matched by window name, so without a current window no private mode is listed.
    if (m.privateFlag == 1 && (!w || m.owner != w->name)) continue;
    if (first) items.push_back(Separator());
    first = false;
    // The size before the push is the index the key is about to get, so the id must be built
    // first. The first custom mode gets 2500 and key 0; after three custom modes the first plug-in
    // mode gets 2503.
    ZemMenuItem it = Item(2500 + static_cast<int>(keys.size()), m.name,
                          m.privateFlag == 1 ? ZemTr(L"菜单.仅本窗口") : m.description);
    // Clicks on these two buttons arrive as the same id with a flag bit added, which the command
    // handler tests.
    it.editButton = it.deleteButton = true;
    keys.push_back(m.id);
    items.push_back(it);
  }
  // Starts the separator logic afresh, so the plug-in modes get their own line, and just when at
  // least one is listed.
  first = true;
  const int plugins = zem::frame_up::PluginModeCount();
  for (int j = 0; j < plugins && static_cast<int>(keys.size()) < kZemMaxModeMenuKeys; ++j) {
    std::wstring key, name, hint;
    // A skipped entry adds no key, which keeps ids and keys in step.
    if (!zem::frame_up::PluginModeEntry(j, &key, &name, &hint)) continue;
    if (first) items.push_back(Separator());
    first = false;
    items.push_back(Item(2500 + static_cast<int>(keys.size()), name, hint));
    keys.push_back(key);
  }
  items.push_back(Separator());
  ZemMenuItem add = Item(5045, ZemTr(L"菜单.添加搜索模式"));
  add.accentText = true;
  items.push_back(add);
  return items;
}

std::vector<ZemMenuItem> ZemMainMenuItems() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  std::vector<ZemMenuItem> items;
  ZemMenuItem create = Item(5046, ZemTr(L"菜单.创建新窗口"), L"Ctrl+N");
  // Parent and child share id 5046, so both lead to the same command.
  create.children.push_back(Item(5046, ZemTr(L"菜单.新建空白窗口"), L"Ctrl+N"));
  const std::wstring doubleCtrl = ZemGlobals().doubleCtrlTarget;
  // Profile 0 is left out. The bound of 64 keeps the ids within 5081 to 5143, inside the 5080 to
  // 5143 range that the command handler accepts.
  for (int i = 1; i < ZemProfileCount() && i < 64; ++i) {
    const ZemWindowProfile* p = ZemProfileAt(i);
    if (!p) continue;
    // For an open window its current name and hot key take precedence over the ones saved in the
    // profile.
    const ZemSearchWindow* live = ZemSearchWindow::FromProfile(i);
    std::wstring name = live && !live->name.empty() ? live->name : p->windowName;
    if (name.empty()) name = ZemTr(L"菜单.未命名窗口");
    const int mods = live ? live->hotKeyModifiers : p->hotKeyModifiers;
    const int key = live ? live->hotKeyVirtualKey : p->hotKeyVirtualKey;
    std::wstring hint = key ? zem::frame_up::HotkeyText(mods, key) : L"";
    // The double-Ctrl note follows the hot key after " / ", or stands alone when the profile has
    // no key.
    if (!doubleCtrl.empty() && p->windowName == doubleCtrl)
      hint += (hint.empty() ? L"" : L" / ") + ZemTr(L"菜单.双击Ctrl");
    ZemMenuItem m = Item(5080 + i, name, hint);
    // The mark means that the profile's window is open.
    m.marked = live != nullptr;
    create.children.push_back(m);
  }
  items.push_back(create);
  ZemMenuItem view = Item(0, ZemTr(L"菜单.视图"));
  // Without a current window the compact view, 1, is marked.
  const int v = w ? w->view : 1;
  const struct {
    int id, view;
    const wchar_t* key;
  } views[] = {{5047, 0, L"菜单.严密模式"}, {5041, 1, L"菜单.紧凑视图"}, {5042, 2, L"菜单.详情视图"},
               {5043, 3, L"菜单.中等图标"}, {5044, 4, L"菜单.大图标"}};
  // Ids 5041 to 5044 are 5040 plus the view; view 0 has the separate id 5047, which the command
  // handler treats as a special case.
  for (const auto& e : views) {
    ZemMenuItem m = Item(e.id, ZemTr(e.key));
    m.marked = v == e.view;
    view.children.push_back(m);
  }
  items.push_back(view);
  ZemMenuItem sidebar = Item(5015, ZemTr(L"菜单.显示侧栏"));
  sidebar.marked = w && w->showSidebar;
  items.push_back(sidebar);
  ZemMenuItem preview = Item(5014, ZemTr(L"菜单.预览面板"), L"F4");
  preview.marked = w && w->previewVisible;
  items.push_back(preview);
  items.push_back(Separator());
  items.push_back(Item(5050, ZemTr(L"菜单.设置")));
  items.push_back(Item(5052, ZemTr(L"菜单.插件商城")));
  items.push_back(Item(5054, ZemTr(L"菜单.检查更新")));
  items.push_back(Separator());
  items.push_back(Item(5048, ZemTr(L"引导.菜单项")));
  return items;
}

std::vector<ZemMenuItem> ZemHistoryMenuItems() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  std::vector<ZemMenuItem> items;
  // The mode indexes searchHistory, so a value out of range falls back to 0. ZemFrameMenuCommand
  // applies the same fallback, so that row i means the same entry in both.
  const int mode = w && w->searchMode >= 0 && w->searchMode < kZemModeCount ? w->searchMode : 0;
  items.push_back(Header(ModeTitle(mode)));
  // A named vector gives the reference below something to bind to that lives until the function
  // returns.
  const std::vector<std::wstring> empty;
  const std::vector<std::wstring>& history = w ? w->searchHistory[mode] : empty;
  for (size_t i = 0; i < history.size() && i < 14; ++i) {
    ZemMenuItem m = Item(3000 + static_cast<int>(i), history[i]);
    // Lets a right click on the row report its own flag, which the command handler turns into
    // copying the text.
    m.rightClickAction = true;
    items.push_back(m);
  }
  if (history.empty()) items.push_back(Header(ZemTr(L"菜单.暂无搜索历史")));
  items.push_back(Separator());
  items.push_back(Item(3999, ZemTr(L"菜单.清空当前模式历史")));
  items.push_back(Item(3998, ZemTr(L"菜单.清空全部历史")));
  return items;
}

std::vector<ZemMenuItem> ZemFilterMenuItems() { return FilterItems(ZemSearchWindow::Cur()); }

std::vector<ZemMenuItem> ZemMoreMenuItems() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  std::vector<ZemMenuItem> items;
  if (w && w->showFilterBox) {
    items = FilterItems(w);
    if (!items.empty()) items.push_back(Separator());
  }
  ZemMenuItem pin = Item(9103, ZemTr(L"通用词.置顶"));
  pin.marked = w && w->topmost;
  items.push_back(pin);
  items.push_back(Item(9100, ZemTr(L"通用词.最小化")));
  // Read from the window when the menu is built, so the entry offers restore or maximise to suit
  // the present state.
  const bool zoomed = w && w->hwnd && IsZoomed(w->hwnd);
  items.push_back(Item(9101, ZemTr(zoomed ? L"通用词.还原" : L"通用词.最大化")));
  items.push_back(Item(9102, ZemTr(L"通用词.关闭窗口")));
  return items;
}

void ZemSearchModeMenu() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  ZemSearchBoxBlur();
  const std::vector<ZemMenuItem> items = ZemSearchModeMenuItems();
  float width = ZemMeasureMenuItems(items, ZemFmtUi, ZemFmtSmall, false, ZemU(10));
  // A width of zero or less counts as no measurement and gives the minimum. Otherwise the width is
  // held between the two limits: a result of ZemU(700) becomes ZemU(560), and one of ZemU(420)
  // stays.
  width = width <= 0 ? ZemU(300) : std::clamp(width, ZemU(300), ZemU(560));
  // Set and followed by a repaint request before the menu is shown, so the open state is already
  // recorded by then.
  f->modeMenuOpen = true;
  if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
  ZemFrameShowMenu(items, Below(w, w->layout.modeButtonRect.left, w->layout.modeButtonRect.bottom), width);
}

void ZemMainMenu() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  f->mainMenuOpen = true;
  if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
  ZemFrameShowMenu(ZemMainMenuItems(), Below(w, w->layout.menuButtonRect.left, w->layout.menuButtonRect.bottom), ZemU(260));
}

void ZemHistoryMenu() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemFrameShowMenu(ZemHistoryMenuItems(), Below(w, w->layout.historyButtonRect.left, w->layout.historyButtonRect.bottom),
                   ZemU(340));
}

void ZemFilterMenu(ZemPoint screen) { ZemFrameShowMenu(ZemFilterMenuItems(), screen, ZemU(180)); }

void ZemMoreMenu() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  ZemFrameShowMenu(ZemMoreMenuItems(), Below(w, ZemRectOf(w->layout.minimalButtonRect).left, ZemRectOf(w->layout.minimalButtonRect).bottom), ZemU(180));
}

// Carries out a menu choice; the id sits in the low 28 bits, with flags for the edit button,
// delete button and right click above it. True means the id was recognised, even if it did nothing
// because its entry had gone.
bool ZemFrameMenuCommand(uint32_t idWithFlags) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  // Capsule and search-source commands get the first chance at an id, and see it without its
  // flags.
  if (ZemCapsuleMenuCommand(static_cast<int>(idWithFlags & 0x0fffffffu))) return true;
  if (ZemSearchSourceCommand(static_cast<int>(idWithFlags & 0x0fffffffu))) return true;
  const bool edit = idWithFlags & kZemMenuEditBit, del = idWithFlags & kZemMenuDeleteBit,
             right = idWithFlags & kZemMenuRightClickBit;
  const int id = static_cast<int>(idWithFlags & 0x0fffffffu);
  const int mode = w->searchMode >= 0 && w->searchMode < kZemModeCount ? w->searchMode : 0;
  if (id >= 2000 && id <= 2004) {
    ZemSetSearchMode(id - 2000);
  } else if (id == 2005 || id == 2006) {
    // Repeats the rule behind the greyed menu row, so the command cannot switch content search on
    // in a Lua mode however it arrives.
    if (id == 2006 && (mode == 3 || mode == 4)) return true;
    w->contentSearch = id == 2006;
    ZemSaveConfig();
    // A notice alone: content search stays on and the search still runs without a scope.
    if (id == 2006 && (!w->scopeEnabled || w->scopeList.empty()) && w->hwnd)
      ZemShowNotice(w->hwnd, ZemTr(L"菜单.内容搜索无范围"), 2, ZemScale(1));
    Rerun();
  } else if (id >= 2500 && id <= 2999) {
    const size_t k = static_cast<size_t>(id - 2500);
    const std::vector<std::wstring>& keys = ZemModeMenuKeys();
    if (k >= keys.size()) return true;  // a mode removed meanwhile
    // A copy, because the calls below may lead to the key list being rebuilt while the key is
    // still in use.
    const std::wstring key = keys[k];
    // Tested before the delete and edit flags, so those have no effect on a plug-in mode.
    if (key.rfind(L"p:", 0) == 0) {
      // A mode with a template is applied by its name; one without runs in
      // its plug-in with the current text.
      ZemSearchMode mode;
      if (ZemResolveSearchMode(key, &mode) && !mode.templ.empty()) ZemApplySearchMode(mode.name, 0);
      else ZemApplyCustomMode(key, ZemSearchText());
    } else if (del) {
      if (ZemDeleteSearchMode(key) && w->hwnd) ZemShowNotice(w->hwnd, ZemTr(L"模式对话框.已删除"), 1, ZemScale(1));
    } else if (edit) {
      ZemModeDlgOpen(true, key);
    } else {
      // Looked up by id at the time of the choice; if the mode is no longer in the list, nothing
      // is applied.
      for (const ZemSearchMode& m : ZemSearchModes())
        if (m.id == key) ZemApplySearchMode(m.name, 0);
    }
  } else if (id == 5045) {
    ZemModeDlgOpen(false, L"");
  } else if (id >= 3000 && id <= 3997) {  // the menu lists 14; the range is wider
    const size_t i = static_cast<size_t>(id - 3000);
    // The history may have become shorter since the menu was built.
    if (i >= w->searchHistory[mode].size()) return true;
    // Copied because running the search may alter the history list that holds it.
    const std::wstring text = w->searchHistory[mode][i];
    if (right) {
      ZemClipboardSetText(text);
      if (w->hwnd) ZemShowNotice(w->hwnd, ZemTr(L"状态栏.已复制"), 1, ZemScale(1));
    } else {
      // Removed first, so that the old entry runs without the capsules now in the box.
      ZemCapsulesClear();
      ZemSetSearchTextAndRun(text);
    }
  } else if (id == 3999 || id == 3998) {
    // 3998 empties the history of each mode, 3999 just that of the current one.
    for (int m = 0; m < kZemModeCount; ++m)
      if (id == 3998 || m == mode) w->searchHistory[m].clear();
    ZemSaveConfig();
  } else if (id >= 4000 && id < 4000 + 1000) {
    const std::vector<std::wstring>& names = ZemFilterNames();
    const size_t i = static_cast<size_t>(id - 4000);
    // Checked before anything is stored, so a missing result or a stale index leaves the present
    // filter in force.
    if (!w->result || i >= names.size()) return true;
    // The window keeps the index, which the menus use for their mark, while the result is given
    // the name in UTF-8. Both are set together so that they agree.
    w->selectedFilter = static_cast<int32_t>(i);
    zem_result_SetSelectedFilter(w->result, ZemWideToUtf8(names[i]).c_str());
    Rerun();
  } else if (id == 5046) {
    zem::frame_up::NewSearchWindow(-1);
  } else if (id >= 5080 && id <= 5143) {
    // Undoes the offset used in ZemMainMenuItems: 5083 toggles profile 3.
    zem::frame_up::ToggleProfileWindow(id - 5080);
  } else if (id == 5047 || (id >= 5041 && id <= 5044)) {
    // 5047 becomes view 0, and 5043 becomes view 3.
    ZemSetView(id == 5047 ? 0 : id - 5040);
  } else if (id == 5015) {
    w->showSidebar = !w->showSidebar;
    ZemSaveConfig();
    if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
  } else if (id == 5014) {
    zem::frame_up::PreviewToggle();
  } else if (id == 5050) {
    zem::frame_up::SettingsOpen(-1);
  } else if (id == 5052) {
    zem::frame_up::MarketWindowOpen(L"");
  } else if (id == 9103) {
    ZemFrameTogglePin();
  } else if (id == 9100) {
    if (w->hwnd) ShowWindow(w->hwnd, SW_MINIMIZE);
  } else if (id == 9101) {
    ZemFrameMaximiseToggle();
  } else if (id == 9102) {
    if (w->hwnd) zem::frame_up::DismissWindow(w->hwnd);
  } else if (id >= 17000 && id <= 17007) {
    ZemFrameState* f = ZemFrameOf(w);
    // Taken and cleared in one go, so the id serves a single command; another one without a newly
    // stored plug-in id opens nothing. The block cannot be null here because w was checked at the
    // top.
    const std::wstring plugin = f->sidebarMenuPlugin;
    f->sidebarMenuPlugin.clear();
    if (!plugin.empty()) zem::frame_up::MarketWindowOpen(plugin);
  } else {
    return false;
  }
  return true;
}
