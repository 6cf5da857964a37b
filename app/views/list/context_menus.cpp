// The group and file context menus of the result list, the favourites
// submenu, and the commands the menus post back (through the shell's
// command dispatcher).
#include <algorithm>

#include "app/config/sentence_data.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

// Caps the submenu so favourite ids stay within 18000 to 18199, the range ZemViewsCommand accepts.
constexpr int32_t kMaxFavorites = 200;

// The key is translated while the menu is being built; hint fills the keyText slot, which holds
// the shortcut for ordinary items.
ZemMenuItem Item(int32_t id, const wchar_t* key, int32_t glyph, const wchar_t* hint = L"", bool disabled = false) {
  ZemMenuItem i;
  i.id = id;
  i.label = ZemTr(key);
  i.keyText = hint;
  i.glyph = glyph;
  i.disabled = disabled;
  return i;
}

ZemMenuItem Separator() {
  ZemMenuItem i;
  i.separator = true;
  return i;
}

// Also true while there is no engine, so the alias item is greyed out instead of the field being
// queried through a null handle.
bool AliasOff() {
  zem_engine* engine = ZemViewsEngineHandle();
  return !engine || !E().db_IsFieldEnabled(engine, "别名");
}

// Asks before acting on many files: true to go on.
bool Confirm(ZemSearchWindow* w, size_t count, size_t limit, const wchar_t* title, const wchar_t* message,
             const wchar_t* go) {
  // The limit is the first count that asks: with 11, ten files go ahead silently and eleven bring
  // up the dialog.
  if (count < limit) return true;
  std::string buttons = "[{\"text\":" + ZemJsonQuote(ZemTr(go)) + ",\"style\":\"primary\"},{\"text\":" +
                        ZemJsonQuote(ZemTr(L"通用词.取消")) + ",\"style\":\"\"}]";
  // The go button is first in the list, and only answer 0 proceeds; any other answer counts as a
  // refusal.
  return ZemShowAskDialog(w->hwnd, ZemTr(title),
                          ZemFormat(ZemTr(message), ZemFormatThousands(static_cast<int64_t>(count))), buttons) == 0;
}

}  // namespace

// Building the menu also stores the group in contextGroup, because ids 1045 to 1047 do not say
// which group they are for. The result is empty when there is no window or the row is not a group
// row.
std::vector<ZemMenuItem> ZemGroupMenuItems(int32_t row) {
  std::vector<ZemMenuItem> items;
  ZemSearchWindow* w = Win();
  ZemGroupRowInfo info;
  if (!w || !ZemGroupRowLookup(row, &info)) return items;
  w->listView.aggregate.contextGroup = info.group;
  items.push_back(Item(1045, ZemGroupIsExpanded(info.group) ? L"右键菜单.收起本组" : L"右键菜单.展开本组", 2));
  ZemMenuItem select = Item(1046, L"右键菜单.选中本组", 8);
  // The translated label is itself a format string; the group's member count is put into it here.
  select.label = ZemFormat(select.label, ZemFormatThousands(ZemGroupMemberCount(info.group)));
  items.push_back(select);
  items.push_back(Separator());
  items.push_back(Item(1047, L"右键菜单.复制组键", 6));
  return items;
}

void ZemGroupContextMenu(int32_t x, int32_t y, int32_t row) {
  std::vector<ZemMenuItem> items = ZemGroupMenuItems(row);
  if (!items.empty()) ZemViewsShowMenu(items, static_cast<float>(x), static_cast<float>(y), ZemScale(230));
}

// Appends one submenu to the caller's items, or nothing when there are no favourites. An entry
// that cannot run on the current selection stays visible but disabled, with the reason in place of
// a shortcut.
void ZemFavoritesSubmenu(std::vector<ZemMenuItem>* items, int32_t row, bool several) {
  const std::vector<ZemFavorite>& favorites = ZemFavorites();
  if (favorites.empty()) return;
  ZemSearchWindow* w = Win();
  bool known = false, folder = false;
  ZemFavoriteValues values;
  // known stays false for several files, for no row, without a result, or when the placeholder
  // route fails; the checks on file or folder targets are then skipped.
  if (!several && row >= 0 && w && w->result) {
    int32_t id = ZemRowFileId(row);
    known = id >= 0 && zem::list_up::FavoritePlaceholders(id, &values, &folder);
  }
  std::vector<ZemMenuItem> children;
  for (size_t i = 0; i < favorites.size() && i < kMaxFavorites; ++i) {
    const ZemFavorite& f = favorites[i];
    ZemMenuItem item;
    // The id carries only the position in the favourites list: the fourth entry gets 18003, and
    // ZemViewsCommand turns that back into index 3.
    item.id = 18000 + static_cast<int32_t>(i);
    item.label = f.name.empty() ? f.content : f.name;
    bool placeholders = f.content.find(L'{') != std::wstring::npos;
    std::wstring reason;
    // The first reason that matches wins. Placeholder values are fetched for one file only, so a
    // text containing a brace is refused for a multiple selection before its target is looked at.
    if (several && placeholders) {
      reason = ZemTr(L"收藏.仅单选");
    } else if (known && f.target == L"文件" && folder) {
      reason = ZemTr(L"收藏.仅文件");
    } else if (known && f.target == L"文件夹" && !folder) {
      reason = ZemTr(L"收藏.仅文件夹");
    } else if (known && placeholders) {
      std::wstring text, error;
      // A trial expansion: the text is thrown away and only failure counts, with a general message
      // when no error text came back.
      if (!ZemExpandFavorite(f, values, &text, &error)) reason = error.empty() ? ZemTr(L"收藏.不可用") : error;
    } else if (!known && !several && placeholders) {
      reason = ZemTr(L"收藏.不可用");
    }
    if (!reason.empty()) {
      item.disabled = true;
      item.keyText = reason;
    }
    children.push_back(item);
  }
  if (children.empty()) return;
  // Avoids a leading separator and two in a row, since the caller's list may be empty or already
  // end with one.
  if (!items->empty() && !items->back().separator) items->push_back(Separator());
  ZemMenuItem sub;
  // Id 0 matches no case in ZemViewsCommand, so the parent entry itself runs nothing.
  sub.id = 0;
  sub.label = ZemTr(L"右键菜单.一句话收藏");
  sub.children = std::move(children);
  items->push_back(std::move(sub));
}

// Group rows get the group menu. Otherwise the selection count picks the item set, then favourites
// and plug-in items are appended in that order.
std::vector<ZemMenuItem> ZemFileMenuItems(int32_t row) {
  std::vector<ZemMenuItem> items;
  ZemSearchWindow* w = Win();
  if (!w) return items;
  if (w->listView.aggregate.aggregate && ZemRowKind(row) == 1) return ZemGroupMenuItems(row);
  int32_t n = ZemSelectedCount();
  // With no row given, the primary row decides whether this is a drive root.
  int32_t ref = row >= 0 ? row : ZemPrimaryRow();
  bool drive = ref >= 0 && ZemIsDriveRoot(ref);
  bool aliasOff = AliasOff();
  // Zero selected files are handled like one. A drive root keeps rename, cut, copy and delete
  // visible but disabled.
  if (n <= 1) {
    items = {Item(1001, L"通用词.打开", 1),
             Item(1002, L"右键菜单.打开路径", 2),
             Item(1013, L"右键菜单.搜索此文件夹", 15, L"Shift+Enter"),
             Item(1009, L"右键菜单.重命名", 3, L"F2", drive),
             Item(1010, L"右键菜单.设置别名", 4, L"", aliasOff),
             Separator(),
             Item(1007, L"编辑菜单.剪切", 5, L"Ctrl+X", drive),
             Item(1008, L"通用词.复制", 6, L"Ctrl+C", drive),
             Item(1004, L"右键菜单.复制名称", 3),
             Item(1003, L"右键菜单.复制路径", 10),
             Separator(),
             Item(1006, L"通用词.删除", 9, L"Del", drive),
             Separator(),
             Item(1005, L"右键菜单.属性", 11)};
  } else {
    // Open and open path use 1011 and 1012 here instead of 1001 and 1002: those handlers walk the
    // whole selection and ask first when it is large. Rename and properties are left out.
    items = {Item(1011, L"通用词.打开", 1),
             Item(1012, L"右键菜单.打开路径", 2),
             Item(1013, L"右键菜单.搜索此文件夹", 15, L"Shift+Enter"),
             Separator(),
             Item(1007, L"编辑菜单.剪切", 5, L"Ctrl+X"),
             Item(1008, L"通用词.复制", 6, L"Ctrl+C"),
             Item(1004, L"右键菜单.复制名称", 3),
             Item(1003, L"右键菜单.复制路径", 10),
             Separator(),
             Item(1010, L"右键菜单.设置别名", 4, L"", aliasOff),
             Separator(),
             Item(1006, L"通用词.删除", 9, L"Del")};
  }
  ZemFavoritesSubmenu(&items, row, n > 1);
  if (zem::list_up::PluginFileMenuAvailable()) {
    std::vector<int32_t> ids = ZemSelectedFileIds();
    int32_t own = ZemRowFileId(row);
    // With nothing selected, the row the menu was opened on stands in for the selection.
    if (ids.empty() && own >= 0) ids.push_back(own);
    zem_engine* engine = ZemViewsEngineHandle();
    // A drive root counts as a folder without asking the engine; the engine is asked only with a
    // valid id and a live handle.
    bool folder = drive || (own >= 0 && engine && E().db_IsDir(engine, own));
    zem::list_up::PluginAppendFileMenu(&items, ids, folder, drive);
  }
  return items;
}

void ZemFileContextMenu(int32_t x, int32_t y, int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  if (w->listView.aggregate.aggregate && ZemRowKind(row) == 1) {
    ZemGroupContextMenu(x, y, row);
    return;
  }
  ZemViewsShowMenu(ZemFileMenuItems(row), static_cast<float>(x), static_cast<float>(y), ZemScale(230));
}

// True means the id belongs to the list, even if there was nothing to act on or the user declined.
// False means an unknown id or no window.
bool ZemViewsCommand(int32_t id) {
  ZemSearchWindow* w = Win();
  if (!w) return false;
  // Gives an empty path when nothing is selected or the path route is not installed; the callers
  // then do nothing.
  auto firstPath = [] {
    std::vector<int32_t> rows = ZemSelectedRows();
    return rows.empty() ? std::wstring() : zem::list_up::FilePath(ZemRowFileId(rows.front()));
  };
  switch (id) {
    case 1001: {
      std::wstring path = firstPath();
      if (!path.empty()) zem::list_up::OpenFile(path);
      return true;
    }
    case 1002: {
      std::wstring path = firstPath();
      if (!path.empty()) zem::list_up::ExploreFile(path);
      return true;
    }
    case 1003: zem::list_up::CopySelectionText(false); return true;
    case 1004: zem::list_up::CopySelectionText(true); return true;
    case 1005: {
      std::vector<int32_t> rows = ZemSelectedRows();
      ZemRowProperties(rows.empty() ? ZemPrimaryRow() : rows.front());
      return true;
    }
    case 1006: zem::list_up::DeleteFiles(); return true;
    case 1007: zem::list_up::ClipboardSetFilesCut(); return true;
    case 1008:
      zem::list_up::ClipboardSetFilesCopy();
      ZemSetStatusMessage(ZemTr(L"状态栏.已复制"));
      return true;
    case 1009:
      if (ZemSelectedCount() == 1) zem::list_up::RenameStart(ZemPrimaryRow());
      return true;
    case 1010: zem::list_up::AliasEditStart(); return true;
    case 1011: {
      // The ids are copied before the question is asked, so the files opened afterwards are the
      // ones that were counted. An id without a path is skipped.
      std::vector<int32_t> ids = ZemSelectedFileIds();
      if (!Confirm(w, ids.size(), 11, L"通用词.打开", L"对话框.打开确认", L"通用词.打开")) return true;
      for (int32_t fileId : ids) {
        std::wstring path = zem::list_up::FilePath(fileId);
        if (!path.empty()) zem::list_up::OpenFile(path);
      }
      return true;
    }
    case 1012: {
      std::vector<int32_t> ids = ZemSelectedFileIds();
      // Up to 20 files are located without asking; the 21st brings up the dialog.
      if (!Confirm(w, ids.size(), 21, L"通用词.打开所在文件夹", L"对话框.定位确认", L"通用词.定位")) return true;
      for (int32_t fileId : ids) {
        std::wstring path = zem::list_up::FilePath(fileId);
        if (!path.empty()) zem::list_up::ExploreFile(path);
      }
      return true;
    }
    case 1013: ZemSearchRowFolder(); return true;
    case 1045:
    case 1046:
    // Maps 1045, 1046 and 1047 to group commands 0, 1 and 2.
    case 1047: ZemGroupMenuCmd(id - 1045); return true;
    case 5041: ZemSetView(kZemViewList); return true;
    case 5042: ZemSetView(kZemViewDetails); return true;
    case 5043: ZemSetView(kZemViewMedium); return true;
    case 5044: ZemSetView(kZemViewLarge); return true;
    case 5047: ZemSetView(kZemViewDense); return true;
    default: break;
  }
  if (id >= 6000 && id <= 6011) {
    ZemListColumnCommand(id);
    return true;
  }
  // The upper bound is 18000 + kMaxFavorites - 1 and has to change together with that constant.
  if (id >= 18000 && id <= 18199) {
    ZemRunFavoriteOnSelection(id - 18000);
    return true;
  }
  return false;
}
