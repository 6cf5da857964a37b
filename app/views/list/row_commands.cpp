// Row commands and list keys: focus movement, open (Enter with its
// modifiers), Esc, group rows with Left and Right, the clipboard keys, Ctrl+F,
// the context-menu key, F2, Properties, searching the folders of the
// selection and running a one-sentence favourite on it.
#include "app/config/sentence_data.h"
#include "app/searchbox/box/search_box.h"
#include "app/ui/controls/notices.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

ZemViewsKeyModifiers DefaultModifiers() {
  return {GetKeyState(VK_CONTROL) < 0, GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_MENU) < 0};
}
ZemViewsKeyModifiers (*g_modifiers)() = DefaultModifiers;

void Move(ZemSearchWindow* w, int32_t delta, bool edge, bool shift) {
  if (ZemResultRowCount() > 0) {
    ZemListMoveFocus(delta, edge, shift);
    ZemListScrollToRow(w->listFocusedRow);
  }
  w->listFocused = true;
}

void Enter(ZemSearchWindow* w, ZemViewsKeyModifiers m) {
  if (w->listView.aggregate.aggregate && ZemGroupToggle(w->listFocusedRow)) return;
  std::vector<int32_t> ids = ZemSelectedFileIds();
  if (ids.empty()) {
    if (w->shared->searching.load()) {
      w->selectFirstPending = true;
    } else if (ZemResultRowCount() > 0) {
      ZemSelectSingle(0);
      ZemListScrollToRow(0);
      w->listFocused = true;
    }
    return;
  }
  std::wstring path = zem::list_up::FilePath(ids.front());
  if (m.ctrl) zem::list_up::ExploreFile(path);
  else if (m.alt) {
    if (!path.empty()) zem::list_up::ShowFileProperties(path);
  } else if (m.shift) ZemSearchRowFolder();
  else zem::list_up::OpenFile(path);
}

void Escape(ZemSearchWindow* w) {
  if (zem::list_up::CutRowsAny()) {
    zem::list_up::CutRowsClear();
  } else if (ZemSelectedCount() > 0) {
    ZemSelectClear();
    w->listFocusedRow = w->listAnchorRow = -1;
    zem::list_up::PreviewRequest();
  } else if (!ZemSearchText().empty()) {
    ZemSearchBoxClearText();
  } else {
    zem::list_up::DismissCurrentWindow();
  }
}

void KeyboardMenu(ZemSearchWindow* w) {
  int32_t r = w->listFocusedRow >= 0 ? w->listFocusedRow : ZemPrimaryRow();
  if (r < 0 || r >= ZemResultRowCount()) return;
  if (!(w->listView.aggregate.aggregate && ZemRowKind(r) == 1) && !ZemIsSelectedRow(r)) ZemSelectSingle(r);
  ZemListScrollToRow(r);
  ZemListRects rects = ZemListLayoutRects();
  int64_t line = ZemViewIsIcons() ? r / ZemIconColumns() : r;
  POINT pt{static_cast<LONG>(rects.list.left + ZemScaleF(120)),
           static_cast<LONG>(rects.list.top + line * ZemRowHeight() - w->listView.verticalOffset)};
  if (w->hwnd) ClientToScreen(w->hwnd, &pt);
  ZemFileContextMenu(pt.x, pt.y, r);
}

void Rename(ZemSearchWindow* w) {
  int32_t n = ZemSelectedCount();
  if (n == 1) {
    int32_t r = ZemPrimaryRow();
    if (r >= 0 && !zem::list_up::RenameStart(r) && ZemIsDriveRoot(r)) ZemSetStatusMessage(ZemTr(L"状态栏.驱动器不可重命名"));
  } else if (n >= 2) {
    if (!zem::list_up::PluginBatchRename(ZemSelectedFileIds())) ZemSetStatusMessage(ZemTr(L"状态栏.批量重命名未实现"));
  }
  w->Invalidate();
}

}  // namespace

void ZemSetViewsKeyModifiers(ZemViewsKeyModifiers (*modifiers)()) { g_modifiers = modifiers ? modifiers : DefaultModifiers; }

bool ZemListKeyDown(uint32_t key) {
  ZemSearchWindow* w = Win();
  if (!w) return false;
  ZemViewsKeyModifiers m = g_modifiers();
  switch (key) {
    case VK_RETURN: Enter(w, m); return true;
    case VK_ESCAPE:
      Escape(w);
      w->Invalidate();
      return true;
    case VK_PRIOR: Move(w, -10, false, m.shift); return true;
    case VK_NEXT: Move(w, 10, false, m.shift); return true;
    case VK_END: Move(w, 1, true, m.shift); return true;
    case VK_HOME: Move(w, -1, true, m.shift); return true;
    case VK_UP: Move(w, -1, false, m.shift); return true;
    case VK_DOWN: Move(w, 1, false, m.shift); return true;
    case VK_LEFT:
    case VK_RIGHT: {
      if (!w->listView.aggregate.aggregate) return false;
      ZemRowDetails* d = ZemGetRowDetails(w->listFocusedRow);
      if (!d || d->kind != 1) return false;
      if ((key == VK_RIGHT) != d->expanded) ZemGroupToggle(w->listFocusedRow);
      return true;
    }
    case VK_DELETE: zem::list_up::DeleteFiles(); return true;
    case VK_APPS: KeyboardMenu(w); return true;
    case VK_F2: Rename(w); return true;
    default: break;
  }
  if (!m.ctrl) return false;
  switch (key) {
    case 'A': ZemSelectAll(); return true;
    case 'C': zem::list_up::ClipboardSetFilesCopy(); return true;
    case 'X': zem::list_up::ClipboardSetFilesCut(); return true;
    case 'F':
      ZemSearchBoxFocus(true);
      ZemCapsuleBlockSelClear();
      ZemSearchBoxSelectAllText();
      ZemSearchBoxTextChanged();
      return true;
    default: return false;
  }
}

void ZemRowCommand(unsigned vk) { ZemListKeyDown(vk); }

void ZemRowProperties(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  int32_t id = ZemRowFileId(row);
  if (row >= 0 && id < 0) return;
  std::wstring path = ZemViewsEngineHandle() && w->result && row >= 0 ? zem::list_up::FilePath(id) : std::wstring();
  if (!path.empty()) zem::list_up::ShowFileProperties(path);
}

std::vector<std::wstring> ZemSelectionFolders() {
  std::vector<std::wstring> folders;
  zem_engine* engine = ZemViewsEngineHandle();
  if (!engine) return folders;
  for (int32_t id : ZemSelectedFileIds()) {
    if (id < 0) continue;
    std::wstring folder;
    if (E().db_GetParentDirectoryId(engine, id) == -1) {
      if (!E().db_IsFileIdValid(engine, id)) continue;
      int letter = E().db_GetDriveLetter(engine, id);
      if (letter) {
        folder = std::wstring(1, static_cast<wchar_t>(letter)) + L":\\";
      } else {
        folder = zem::list_up::FilePath(id);
        if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
      }
    } else {
      std::wstring path = zem::list_up::FilePath(id);
      if (path.empty()) continue;
      if (E().db_IsDir(engine, id)) {
        folder = path;
      } else {
        size_t slash = path.rfind(L'\\');
        if (slash == std::wstring::npos) continue;
        folder = path.substr(0, slash + 1);
      }
    }
    if (!folder.empty()) folders.push_back(folder);
  }
  return folders;
}

void ZemSearchRowFolder() {
  if (!ZemViewsEngineHandle()) return;
  ZemSearchInFolders(ZemSelectionFolders());
}

void ZemRunFavoriteOnSelection(int32_t n) {
  ZemSearchWindow* w = Win();
  const std::vector<ZemFavorite>& favorites = ZemFavorites();
  if (!w || n < 0 || n >= static_cast<int32_t>(favorites.size())) return;
  std::vector<int32_t> ids = ZemSelectedFileIds();
  if (ids.empty()) return;
  ZemFavoriteValues values;
  bool folder = false;
  if (!zem::list_up::FavoritePlaceholders(ids.front(), &values, &folder)) return;
  const ZemFavorite& f = favorites[static_cast<size_t>(n)];
  std::wstring text, error;
  if (!ZemExpandFavorite(f, values, &text, &error)) {
    if (!error.empty()) ZemShowNotice(w->hwnd, error, 2, ZemScaleF(1));
    return;
  }
  if ((f.target == L"文件" && folder) || (f.target == L"文件夹" && !folder)) return;
  ZemCapsulesClear();
  ZemSearchBoxInsertAndRun(L"@一句话:" + text);
}
