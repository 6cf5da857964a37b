// The tile menu and what a chosen row of the drop-down list does.
#include <algorithm>

#include "plugins/diskatlas/pathbox/pathbox.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/popup/popup.h"
#include "plugins/diskatlas/window/window.h"
#include "zemlok.h"

namespace diskatlas {

namespace {

// Takes "D:", "D:\" and "D:/", but not "D:\x". The first character isn't checked to be a letter.
bool IsDriveForm(const std::wstring& p) {
  return (p.size() == 2 && p[1] == L':') || (p.size() == 3 && p[1] == L':' && (p[2] == L'\\' || p[2] == L'/'));
}

// Trimming first lets the label come with or without its separator. The stack is replaced by the
// root alone, so nothing of the former path stays above it, and the expanded paths are saved
// before that happens.
void ShowDriveRoot(const std::wstring& label) {
  SaveExpandedPaths();
  Win().navStack = {TrimTrailingSeparators(label) + L"\\"};
  ShowFolder(Win().navStack.back());
}

void CopyText(const std::wstring& text, const wchar_t* notice) {
  PluginState& st = State();
  if (!st.api) return;
  if (ZEM_HOST_HAS_SLOT(st.api, 9) && st.api->ClipboardSetText)
    st.api->ClipboardSetText(st.handle, WideToUtf8(text).c_str());
  View().statusText = notice;
  Repaint();
}

}  // namespace

// The id is looked up at the moment of opening. A negative one opens nothing and leads to one of
// three status texts: no engine, an index not ready yet, or a path the index no longer has.
void OpenNodeFile(const N& node, int32_t locate) {
  PluginState& st = State();
  if (!st.api || !ZEM_HOST_HAS_SLOT(st.api, 12) || !st.api->OpenFile) return;
  const int32_t id = CurrentFileId(node);
  if (id < 0) {
    // Only a ready index that lacks the path means the file is gone.
    zem_engine* engine = zem_GetDefaultEngine();
    if (!engine) {
      View().statusText = L"引擎不可用, 无法打开 " + node.path;
    } else if (!IsEngineReady(engine)) {
      View().statusText = L"索引正在更新, 请稍后再试";
    } else {
      View().statusText = L"索引中已没有 " + node.path + L", 请刷新当前视图";
    }
    Repaint();
    return;
  }
  st.api->OpenFile(st.handle, st.callerWindow, static_cast<uint32_t>(id), locate);
}

// Fills and opens the one shared list. Each row's value is what HandleMapCommand switches on
// later, so the two must be changed together; a null label makes a separator.
void ShowMapContextMenu(const std::wstring& path, bool isFolder, POINT screen) {
  PopupList& list = Popup();
  const float s = Win().s;
  list.rows.clear();
  list.kind = 1;
  list.itemPath = path;
  list.itemIsFolder = isFolder;
  const struct {
    const wchar_t* label;
    int32_t icon;
    uint64_t value;
  } rows[] = {{L"进入此目录", 2, 1}, {isFolder ? L"打开所在位置" : L"打开", 4, 2}, {L"在资源管理器中定位", 5, 3},
              {nullptr, 0, 0},      {L"复制路径", 6, 4},                          {L"复制名称", 7, 5},
              {nullptr, 0, 0},      {L"刷新当前视图", 8, 6}};
  // The width grows with the longest label between two limits. At s = 1 a 100 wide label gives
  // 151, then 161 with the last 10; a 280 wide one gives 341 and is cut to 300.
  float widest = 120 * s;
  for (const auto& r : rows) {
    PopupEntry e;
    e.separator = r.label == nullptr;
    if (!e.separator) {
      e.label = r.label;
      widest = std::max(widest, UiTextWidth(e.label, 11.8f * s) + 51 * s);
    }
    e.icon = r.icon;
    e.value = r.value;
    list.rows.push_back(e);
  }
  // A file is no folder to enter: the row stays, disabled.
  list.rows[0].disabled = !isFolder && !IsDriveForm(path);
  // PlacePopup gets client coordinates. Without a window the point stays as given and the client
  // size is 0 x 0.
  POINT at = screen;
  RECT rc{0, 0, 0, 0};
  if (Win().hwnd) {
    ScreenToClient(Win().hwnd, &at);
    GetClientRect(Win().hwnd, &rc);
  }
  PlacePopup(&list, static_cast<float>(at.x), static_cast<float>(at.y), std::min(300 * s, widest + 10 * s),
             static_cast<float>(rc.right), static_cast<float>(rc.bottom), s);
  MapWindowState& w = Win();
  // The hover state is dropped and both timers are stopped before the list opens, so no hover card
  // is left shown or pending beneath the menu.
  w.hoverNode = nullptr;
  w.hoverPending = w.hoverShown = false;
  if (w.hwnd) {
    KillTimer(w.hwnd, 1);
    KillTimer(w.hwnd, 2);
  }
  list.open = true;
  list.hoverRow = -1;
  if (w.hwnd) SetCapture(w.hwnd);
  Repaint();
}

// What value means depends on the list's kind: a sort row for 3, a menu action for 1, and nothing
// for 2, which goes by the hovered row. The kind and the other fields needed are read from the
// shared list before ClosePopupList.
void HandleMapCommand(uint64_t value) {
  PopupList& list = Popup();
  const int32_t kind = list.kind;
  if (kind == 2) {
    std::wstring label;
    if (list.hoverRow >= 0 && list.hoverRow < static_cast<int32_t>(list.rows.size()))
      label = list.rows[static_cast<size_t>(list.hoverRow)].label;
    ClosePopupList();
    // With no row hovered the label is empty and the list merely closes.
    if (label.size() > 1) {
      View().statusText.clear();
      ShowDriveRoot(label);
    }
    return;
  }
  if (kind == 3) {
    static const wchar_t* const kDone[] = {L"已按大小排序", L"已按子项数排序", L"已按子文件数排序", L"已按子文件夹数排序"};
    ClosePopupList();
    // Rows 1 to 4 stand for modes 0 to 3. A value of 0 becomes -1 and is refused by the range
    // test, which also protects the index into kDone.
    const int64_t mode = static_cast<int64_t>(value) - 1;
    if (mode >= 0 && mode <= 3 && mode != State().sortMode) {
      State().sortMode = static_cast<int32_t>(mode);
      WriteConfigValue("排序", std::to_wstring(mode));
      if (View().currentList) {
        SortTree(View().currentList, State().sortMode);
        RebuildTreemap();
        UpdateStatusText();
        // Set after UpdateStatusText, so that the notice is the text that remains.
        View().statusText = kDone[mode];
      }
      Repaint();
    }
    return;
  }
  if (kind != 1) {
    ClosePopupList();
    return;
  }
  // Path, flag and node are taken before the list closes; from here on the list itself isn't read
  // again.
  const std::wstring path = list.itemPath;
  const bool folder = list.itemIsFolder;
  const N* node = View().currentList ? FindNode(View().currentList, path) : nullptr;
  ClosePopupList();
  switch (value) {
    case 1:
      // The drive test comes before the folder flag: a drive replaces the whole stack, while a
      // folder is entered from the current one. This is also why the menu keeps its first row
      // enabled for a drive not flagged as a folder.
      if (IsDriveForm(path)) {
        ShowDriveRoot(path);
      } else if (folder) {
        EnterFolder(path);
      }
      break;
    case 2:
      // A file is opened itself (locate 0); a folder or drive is shown in its place (locate 1).
      if (node) OpenNodeFile(*node, folder || IsDriveForm(path) ? 1 : 0);
      break;
    case 3:
      if (node) OpenNodeFile(*node, 1);
      break;
    case 4: CopyText(path, L"已复制路径"); break;
    case 5: CopyText(LeafName(path), L"已复制名称"); break;
    case 6: {
      ViewData& v = View();
      // Copied first, since the view is taken apart below. The cache entry is removed so that
      // ShowFolder can't be served the old list, and the hover node, list and tiles are dropped
      // with it so that none of them refers to the old contents.
      const std::wstring current = v.currentPath;
      Win().hoverNode = nullptr;
      Win().hoverShown = Win().hoverPending = false;
      v.cache.Remove(current);
      v.currentList = nullptr;
      v.tiles.clear();
      ShowFolder(current);
      break;
    }
    default: break;
  }
}

}  // namespace diskatlas
