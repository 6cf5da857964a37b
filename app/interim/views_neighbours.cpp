// Stand-ins for what the views ask of neighbours not built yet (shell
// integration, the plug-in host): nothing, or "none";
// a few are real already because they are a few lines: the file path, the
// Properties dialog, copying names and paths, the favourites' placeholder
// values and the status message. (The ask dialog's stand-in is the frame's.)
#include "app/config/sentence_data.h"
#include "app/interim/neighbours.h"
#include "app/shell/program_utils.h"
#include "app/shell/start/debug_switches.h"
#include "app/shell/win32.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/placement.h"
#include "app/ui/controls/clipboard.h"
#include "app/views/list/engine_calls.h"
#include "app/views/neighbours.h"
#include "app/views/views.h"

namespace {

std::wstring JoinSelected(bool names) {
  std::wstring out;
  zem_engine* engine = ZemViewsEngineHandle();
  if (!engine) return out;
  for (int32_t id : ZemSelectedFileIds()) {
    std::wstring text = names ? ZemUtf8ToWide(zem_db_GetName(engine, id)) : ZemFilePath(id);
    if (text.empty()) continue;
    if (!out.empty()) out += L"\r\n";
    out += text;
  }
  return out;
}

}  // namespace

int32_t ZemRenameRow() { return -1; }
bool ZemIsContentSearch() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && w->contentSearch;
}
void ZemCutRowsClear() {}
bool ZemCutRowsAny() { return false; }


std::wstring ZemFilePath(int32_t fileId) {
  zem_engine* engine = ZemViewsEngineHandle();
  if (!engine || fileId < 0 || !zem_db_IsFileIdValid(engine, fileId)) return {};
  return ZemUtf8ToWide(zem_db_GetPath(engine, fileId));
}
void ZemOpenFile(const std::wstring& path) { ZemDebugLog("open %s", ZemWideToUtf8(path).c_str()); }
void ZemExploreFile(const std::wstring& path) { ZemDebugLog("explore %s", ZemWideToUtf8(path).c_str()); }
void ZemShowProperties(const std::wstring& path) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  info.hwnd = w ? w->hwnd : nullptr;
  info.lpVerb = L"properties";
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
}
void ZemDeleteFiles() { ZemDebugLog("delete (not built yet)"); }
void ZemClipboardSetFilesCopy() { ZemDebugLog("copy files (not built yet)"); }
void ZemClipboardSetFilesCut() { ZemDebugLog("cut files (not built yet)"); }
void ZemCopySelectedNames() {
  std::wstring text = JoinSelected(true);
  if (!text.empty()) ZemClipboardSetText(text);
}
void ZemCopySelectedPaths() {
  std::wstring text = JoinSelected(false);
  if (!text.empty()) ZemClipboardSetText(text);
}
bool ZemRenameStart(int32_t) { return false; }
void ZemRenameCommit(bool) {}
void ZemRenameBoxMouseDown(int32_t, int32_t) {}
void ZemRenameBoxPaint() {}
void ZemStartFileDrag(const std::vector<int32_t>& fileIds) {
  ZemDebugLog("drag %d files (not built yet)", static_cast<int>(fileIds.size()));
}
bool ZemIsCutRow(int32_t) { return false; }
void ZemScanProgress(std::wstring* drive, int32_t* done, int32_t* total) { ZemLastScanProgress(drive, done, total); }
void ZemAliasDialog() {}
bool ZemFavoritePlaceholders(int32_t fileId, ZemFavoriteValues* values, bool* isFolder) {
  zem_engine* engine = ZemViewsEngineHandle();
  std::wstring path = ZemFilePath(fileId);
  if (!engine || path.empty()) return false;
  *values = ZemFavoriteValues();
  values->fullPath = path;
  values->parentFolder = ZemUtf8ToWide(zem_db_GetParentDirectory(engine, fileId));
  values->fileName = ZemUtf8ToWide(zem_db_GetName(engine, fileId));
  size_t dot = values->fileName.rfind(L'.');
  values->stem = dot == std::wstring::npos || dot == 0 ? values->fileName : values->fileName.substr(0, dot);
  values->extension = dot == std::wstring::npos || dot == 0 ? std::wstring() : values->fileName.substr(dot + 1);
  *isFolder = zem_db_IsDir(engine, fileId) != 0;
  return true;
}

void ZemDismissCurrentWindow() {
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) ZemDismissWindow(w->hwnd);
}
void ZemSetStatusMessage(const std::wstring& text) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->statusText = text;
  w->InvalidateStatusBar();
}

bool ZemPluginBatchRename(const std::vector<int32_t>&) { return false; }
