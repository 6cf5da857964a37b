// Paths of ids and rows, the favourites' placeholders, opening, revealing,
// properties, the recycle-bin delete and the file clipboard with its cut marks.
#include "app/base/win32.h"
#include <exdisp.h>
#include <ole2.h>
#include <shellapi.h>
#include <shldisp.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "app/config/sentence_data.h"
#include "app/links/links_routes.h"
#include "app/links/links_engine.h"
#include "app/links/rename.h"
#include "app/links/shell_files.h"
#include "app/core/bridge/bridge.h"
#include "app/core/bridge/job_queue.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/ui/controls/clipboard.h"

namespace {

ZemLinksEngineCalls g_engine;
ZemShellOps g_ops;
ZemRecycleFn g_recycle = nullptr;

std::unordered_map<const ZemSearchWindow*, std::unordered_set<int32_t>>& CutMarks() {
  static auto* marks = new std::unordered_map<const ZemSearchWindow*, std::unordered_set<int32_t>>;
  return *marks;
}

std::wstring Wide(const char* utf8) { return utf8 ? ZemUtf8ToWide(utf8) : std::wstring(); }

HWND CurHwnd() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->hwnd : nullptr;
}

// ---- The real system calls behind ZemShellOps ----

bool RealAssoc(ASSOCSTR what, const std::wstring& path, DWORD capacity, std::wstring* out) {
  std::wstring buffer(capacity, L'\0');
  DWORD size = capacity;
  if (FAILED(AssocQueryStringW(0, what, path.c_str(), L"open", buffer.data(), &size))) return false;
  buffer.resize(wcsnlen(buffer.c_str(), capacity));
  *out = buffer;
  return true;
}
bool RealAssocDelegate(const std::wstring& path, std::wstring* out) {
  return RealAssoc(ASSOCSTR_DELEGATEEXECUTE, path, 128, out);
}
bool RealAssocCommand(const std::wstring& path, std::wstring* out) {
  return RealAssoc(ASSOCSTR_COMMAND, path, 1024, out);
}

unsigned long RealShellProcessId() {
  HWND shell = GetShellWindow();
  if (!shell) return 0;
  DWORD pid = 0;
  GetWindowThreadProcessId(shell, &pid);
  return pid;
}

void EnableImpersonatePrivilege() {
  HANDLE own = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &own)) return;
  TOKEN_PRIVILEGES tp{};
  tp.PrivilegeCount = 1;
  if (LookupPrivilegeValueW(nullptr, L"SeImpersonatePrivilege", &tp.Privileges[0].Luid)) {
    tp.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(own, FALSE, &tp, sizeof tp, nullptr, nullptr);
  }
  CloseHandle(own);
}

bool RealCreateWithShellToken(unsigned long pid, const std::wstring& commandLine) {
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (!process) return false;
  HANDLE source = nullptr, token = nullptr;
  bool ok = OpenProcessToken(process, TOKEN_QUERY | TOKEN_DUPLICATE, &source) &&
            DuplicateTokenEx(source, MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary, &token);
  if (source) CloseHandle(source);
  CloseHandle(process);
  if (!ok) return false;
  EnableImpersonatePrivilege();
  std::wstring line = commandLine;  // CreateProcessWithTokenW may write into it
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  const bool created = CreateProcessWithTokenW(token, LOGON_WITH_PROFILE, nullptr, line.data(),
                                               CREATE_UNICODE_ENVIRONMENT, nullptr, nullptr, &si, &pi) != FALSE;
  CloseHandle(token);
  if (created) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  return created;
}

template <typename T>
void SafeRelease(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

bool RealShellDispatch(const std::wstring& path) {
  IShellWindows* windows = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                              reinterpret_cast<void**>(&windows))))
    return false;
  bool ok = false;
  VARIANT location{}, root{};
  location.vt = VT_I4;
  location.lVal = 0;  // CSIDL_DESKTOP
  root.vt = VT_EMPTY;
  long hwnd = 0;
  IDispatch* browserDispatch = nullptr;
  IServiceProvider* provider = nullptr;
  IShellBrowser* browser = nullptr;
  IShellView* view = nullptr;
  IDispatch* viewDispatch = nullptr;
  IShellFolderViewDual* folderView = nullptr;
  IDispatch* appDispatch = nullptr;
  IShellDispatch2* shell = nullptr;
  if (windows->FindWindowSW(&location, &root, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH, &browserDispatch) == S_OK &&
      browserDispatch &&
      SUCCEEDED(browserDispatch->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&provider))) &&
      SUCCEEDED(provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, reinterpret_cast<void**>(&browser))) &&
      SUCCEEDED(browser->QueryActiveShellView(&view)) && view &&
      SUCCEEDED(view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, reinterpret_cast<void**>(&viewDispatch))) &&
      SUCCEEDED(viewDispatch->QueryInterface(IID_IShellFolderViewDual, reinterpret_cast<void**>(&folderView))) &&
      SUCCEEDED(folderView->get_Application(&appDispatch)) && appDispatch &&
      SUCCEEDED(appDispatch->QueryInterface(IID_IShellDispatch2, reinterpret_cast<void**>(&shell)))) {
    BSTR file = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    VARIANT empty{}, show{};
    empty.vt = VT_BSTR;
    empty.bstrVal = SysAllocString(L"");
    show.vt = VT_I4;
    show.lVal = SW_SHOWNORMAL;
    if (file && empty.bstrVal) ok = SUCCEEDED(shell->ShellExecute(file, empty, empty, empty, show));
    SysFreeString(file);
    VariantClear(&empty);
  }
  SafeRelease(shell);
  SafeRelease(appDispatch);
  SafeRelease(folderView);
  SafeRelease(viewDispatch);
  SafeRelease(view);
  SafeRelease(browser);
  SafeRelease(provider);
  SafeRelease(browserDispatch);
  windows->Release();
  return ok;
}

void RealShellExecute(const std::wstring& path) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC;
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
}

bool RealRevealItem(const std::wstring& path) {
  PIDLIST_ABSOLUTE item = ILCreateFromPathW(path.c_str());
  if (!item) return false;
  SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
  ILFree(item);
  return true;
}

void RealExploreFolder(const std::wstring& folder) {
  ShellExecuteW(nullptr, L"explore", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void RealProperties(const std::wstring& path) {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_INVOKEIDLIST;
  info.lpVerb = L"properties";
  info.lpFile = path.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
}

DWORD WINAPI OpenThread(void* param) {
  ZemOpenJob* job = static_cast<ZemOpenJob*>(param);
  ZemRunOpenJob(*job);
  delete job;
  return 0;
}

bool RealStartThread(ZemOpenJob* job) {
  HANDLE thread = CreateThread(nullptr, 0, OpenThread, job, 0, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

void RealSubmitRating(int32_t fileId, int32_t value) {
  ZemEngineJob job;
  job.kind = 0;
  job.id = fileId;
  job.value = value;
  job.Submit();
}

int RealRecycle(HWND owner, const std::wstring& list) {
  SHFILEOPSTRUCTW op{};
  op.hwnd = owner;
  op.wFunc = FO_DELETE;
  op.pFrom = list.c_str();
  op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;
  return SHFileOperationW(&op);
}

template <typename F>
F Op(F slot, F real) {
  return slot ? slot : real;
}

// One button of a question: {"text": ..., "style": ...}; labels are quoted, so
// a translation with a quote or backslash cannot break the array.
std::string Button(const std::wstring& text, const char* style) {
  std::string out = "{\"text\":" + ZemJsonQuote(text);
  if (style) out += std::string(",\"style\":\"") + style + "\"";
  return out + "}";
}

}  // namespace

// ---- Engine table ----

const ZemLinksEngineCalls& ZemLinksEngine() { return g_engine; }
void ZemSetLinksEngineForTests(const ZemLinksEngineCalls* calls) { g_engine = calls ? *calls : ZemLinksEngineCalls(); }
zem_engine* ZemLinksEngineHandle() { return g_engine.engine ? g_engine.engine() : ZemEngine(); }
void ZemSetShellOpsForTests(const ZemShellOps* ops) { g_ops = ops ? *ops : ZemShellOps(); }
void ZemSetRecycleForTests(ZemRecycleFn fn) { g_recycle = fn; }

// ---- Paths ----

std::wstring ZemFilePath(int32_t fileId) {
  zem_engine* engine = ZemLinksEngineHandle();
  if (!engine || fileId < 0) return {};
  return Wide(g_engine.getPath(engine, fileId));
}

std::wstring ZemRowPath(int32_t row) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!ZemLinksEngineHandle() || !w || !w->result || row < 0) return {};
  return ZemFilePath(ZemRowFileId(row));
}

bool ZemFavoritePlaceholders(int32_t fileId, ZemFavoritePlaceholderValues* values) {
  zem_engine* engine = ZemLinksEngineHandle();
  if (!engine || fileId < 0 || !values || !g_engine.isFileIdValid(engine, fileId)) return false;
  *values = ZemFavoritePlaceholderValues();
  std::wstring path;
  bool folder = true;
  if (ZemIsDriveRootId(fileId)) {
    const int letter = g_engine.getDriveLetter(engine, fileId);
    if (letter) {
      path = std::wstring(1, static_cast<wchar_t>(letter)) + L":\\";
    } else {
      path = ZemFilePath(fileId);
      if (path.size() == 2 && path[1] == L':') path += L'\\';
    }
  } else {
    path = ZemFilePath(fileId);
    folder = g_engine.isDir(engine, fileId) != 0;
  }
  if (path.empty()) return false;
  const size_t slash = path.rfind(L'\\');
  const std::wstring name = slash == std::wstring::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
  values->path = path;
  values->name = name;
  values->isFolder = folder;
  if (folder) {
    values->folder = path.back() == L'\\' ? path : path + L'\\';
    values->stem = name;
  } else {
    values->folder = slash == std::wstring::npos ? path : path.substr(0, slash + 1);
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot != 0) {
      values->stem = name.substr(0, dot);
      values->extension = name.substr(dot + 1);
    } else {
      values->stem = name;
    }
  }
  return true;
}

bool ZemFavoritePlaceholders(int32_t fileId, ZemFavoriteValues* values, bool* isFolder) {
  ZemFavoritePlaceholderValues v;
  if (!values || !ZemFavoritePlaceholders(fileId, &v)) return false;
  values->fullPath = v.path;
  values->parentFolder = v.folder;
  values->fileName = v.name;
  values->stem = v.stem;
  values->extension = v.extension;
  if (isFolder) *isFolder = v.isFolder;
  return true;
}

// ---- Opening ----

bool ZemLaunchWithShellToken(const std::wstring& path) {
  std::wstring text;
  if (Op(g_ops.assocDelegate, RealAssocDelegate)(path, &text) && !text.empty()) return false;
  std::wstring command;
  const bool haveCommand = Op(g_ops.assocCommand, RealAssocCommand)(path, &command) && !command.empty();
  if (haveCommand && !ZemCommandPlaceholdersUsable(command)) return false;
  const unsigned long pid = Op(g_ops.shellProcessId, RealShellProcessId)();
  if (pid == 0) return false;
  std::wstring line;
  if (!haveCommand || !ZemTokenCommandLine(command, path, &line)) line = L"explorer.exe \"" + path + L"\"";
  return Op(g_ops.createWithShellToken, RealCreateWithShellToken)(pid, line);
}

bool ZemShellDispatchOpen(const std::wstring& path) { return Op(g_ops.shellDispatch, RealShellDispatch)(path); }

void ZemRunOpenJob(const ZemOpenJob& job) {
  const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE));
  bool done = false;
  if (!job.openElevated) {
    if (!job.isFolder) done = ZemLaunchWithShellToken(job.path);
    if (!done) done = ZemShellDispatchOpen(job.path);
  }
  if (!done) Op(g_ops.shellExecute, RealShellExecute)(job.path);
  if (com) CoUninitialize();
}

void ZemOpenFile(const std::wstring& path) {
  if (path.empty()) return;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    ZemShowAskDialog(w ? w->hwnd : nullptr, ZemTr(L"对话框.无法打开"), ZemFormat(ZemTr(L"对话框.文件不存在"), path),
                     "[" + Button(ZemTr(L"通用词.确定"), "primary") + "]");
    return;
  }
  zem_engine* engine = ZemLinksEngineHandle();
  const int32_t id = engine ? g_engine.getFileIdByPath(engine, ZemWideToUtf8(path).c_str()) : -1;
  if (zem::links_up::PluginOpenRequest(path, id)) return;
  const bool folder = id < 0 ? (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 : g_engine.isDir(engine, id) != 0;
  const bool elevated = w && w->openElevated;
  const bool async = !w || w->openAsync;
  if (async) {
    auto* job = new ZemOpenJob{path, elevated, folder};
    // A thread that cannot start: the open runs here instead.
    if (!Op(g_ops.startThread, RealStartThread)(job)) {
      ZemRunOpenJob(*job);
      delete job;
    }
  } else {
    ZemRunOpenJob(ZemOpenJob{path, elevated, folder});
  }
  const int32_t rating = w ? w->openRating : 2;
  if (rating > 0 && id >= 0 && engine && g_engine.isFieldEnabled(engine, "文件评分"))
    Op(g_ops.submitRating, RealSubmitRating)(id, rating);
  if (w && w->hideAfterOpen && w->hwnd) ShowWindow(w->hwnd, SW_HIDE);
}

bool ZemExploreFileSelected(const std::wstring& path) {
  if (path.empty()) return false;
  std::wstring p = path;
  for (wchar_t& c : p)
    if (c == L'/') c = L'\\';
  if (Op(g_ops.revealItem, RealRevealItem)(p)) return true;
  const size_t slash = p.rfind(L'\\');
  if (slash != std::wstring::npos && slash != 0) Op(g_ops.exploreFolder, RealExploreFolder)(p.substr(0, slash));
  return false;
}

void ZemExploreFile(const std::wstring& path) { ZemExploreFileSelected(path); }

void ZemShowFileProperties(const std::wstring& path) {
  if (path.empty()) return;
  Op(g_ops.properties, RealProperties)(path);
}

// ---- Delete and the file clipboard ----

std::vector<std::wstring> ZemSelectedPaths(bool skipDriveRoots) {
  std::vector<std::wstring> out;
  zem_engine* engine = ZemLinksEngineHandle();
  if (!engine) return out;
  for (int32_t id : ZemSelectedFileIds()) {
    if (id < 0) continue;
    if (skipDriveRoots && g_engine.getParentId(engine, id) == -1) continue;
    std::wstring path = ZemFilePath(id);
    if (!path.empty()) out.push_back(std::move(path));
  }
  return out;
}

void ZemLargeSelectionNotice(int64_t count) {
  if (count <= 30000) return;
  ZemShowNotice(CurHwnd(), ZemFormat(ZemTr(L"提示.选中文件过多"), ZemFormatThousands(count)), 2, ZemScale(1));
}

void ZemDeleteFiles() {
  const int32_t n = ZemSelectedCount();
  if (n <= 0) return;
  ZemLargeSelectionNotice(n);
  const std::string buttons =
      "[" + Button(ZemTr(L"通用词.删除"), "danger") + "," + Button(ZemTr(L"通用词.取消"), nullptr) + "]";
  if (ZemShowAskDialog(CurHwnd(), ZemTr(L"通用词.删除"), ZemFormat(ZemTr(L"对话框.删除确认"), ZemFormatThousands(n)),
                       buttons) != 0)
    return;
  const std::vector<std::wstring> paths = ZemSelectedPaths(true);
  if (paths.empty()) return;
  (g_recycle ? g_recycle : RealRecycle)(CurHwnd(), ZemDoubleNulList(paths));
  // Drives that are walked rather than watched never report the deletion:
  // what is gone from the disk leaves the index (and the lists) now. A
  // watched drive's later report finds no row and changes nothing.
  zem_engine* engine = ZemLinksEngineHandle();
  if (!engine) return;
  int removed = 0;
  for (const std::wstring& path : paths) {
    // Only a file the system says is not there: a path it cannot look at
    // (too long, no access) stays.
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
    const DWORD why = GetLastError();
    if (why != ERROR_FILE_NOT_FOUND && why != ERROR_PATH_NOT_FOUND) continue;
    removed += g_engine.removePath(engine, ZemWideToUtf8(path).c_str(), 1, 1);
  }
  ZemDebugLog("delete-index removed=%d of %zu", removed, paths.size());
}

void ZemCopySelectionText(bool namesOnly) {
  std::wstring text;
  bool first = true;
  for (const std::wstring& path : ZemSelectedPaths(false)) {
    if (!first) text += L"\r\n";
    first = false;
    const size_t slash = path.rfind(L'\\');
    text += namesOnly && slash != std::wstring::npos ? path.substr(slash + 1) : path;
  }
  if (HWND owner = CurHwnd()) ZemClipboardSetTextOwned(owner, text);
}

void ZemClipboardSetFiles(const std::vector<std::wstring>& paths, bool cut) {
  HWND owner = CurHwnd();
  if (paths.empty() || !owner || !ZemClipboardOpen(owner)) return;
  EmptyClipboard();
  const std::string block = ZemFileListBlock(paths);
  HGLOBAL list = GlobalAlloc(GMEM_MOVEABLE, block.size());
  if (list) {
    if (void* p = GlobalLock(list)) {
      std::memcpy(p, block.data(), block.size());
      GlobalUnlock(list);
    } else {
      GlobalFree(list);
      list = nullptr;
    }
  }
  HGLOBAL effect = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
  if (!effect) {
    if (list) GlobalFree(list);
    CloseClipboard();
    return;
  }
  DWORD* e = static_cast<DWORD*>(GlobalLock(effect));
  if (!e) {
    if (list) GlobalFree(list);
    GlobalFree(effect);
    CloseClipboard();
    return;
  }
  *e = cut ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  GlobalUnlock(effect);
  if (list && !SetClipboardData(CF_HDROP, list)) GlobalFree(list);
  if (!SetClipboardData(RegisterClipboardFormatW(L"Preferred DropEffect"), effect)) GlobalFree(effect);
  CloseClipboard();
  ZemClipboardNoteOwnChange();
  ZemDebugLog("clipboard-files n=%zu cut=%d", paths.size(), cut ? 1 : 0);
}

void ZemClipboardSetFilesCopy() {
  const std::vector<std::wstring> paths = ZemSelectedPaths(true);
  ZemLargeSelectionNotice(static_cast<int64_t>(paths.size()));
  ZemClipboardSetFiles(paths, false);
}

void ZemClipboardSetFilesCut() {
  const std::vector<int32_t> rows = ZemSelectedRows();
  const std::vector<std::wstring> paths = ZemSelectedPaths(true);
  if (paths.empty()) return;
  ZemLargeSelectionNotice(static_cast<int64_t>(paths.size()));
  ZemClipboardSetFiles(paths, true);
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  std::unordered_set<int32_t>& marks = CutMarks()[w];
  marks.clear();
  marks.insert(rows.begin(), rows.end());
  if (w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

bool ZemIsCutRow(int32_t row) {
  auto it = CutMarks().find(ZemSearchWindow::Cur());
  return it != CutMarks().end() && it->second.count(row) != 0;
}

bool ZemCutRowsAny() {
  auto it = CutMarks().find(ZemSearchWindow::Cur());
  return it != CutMarks().end() && !it->second.empty();
}

void ZemCutRowsClear() {
  auto it = CutMarks().find(ZemSearchWindow::Cur());
  if (it != CutMarks().end()) it->second.clear();
}

void ZemOnClipboardUpdate(HWND hwnd) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  auto it = CutMarks().find(w);
  if (!w || it == CutMarks().end() || it->second.empty()) return;
  if (GetClipboardSequenceNumber() == ZemClipboardOwnSequence()) return;
  it->second.clear();
  InvalidateRect(hwnd, nullptr, FALSE);
}

void ZemLinksForgetCutMarks(const ZemSearchWindow* w) { CutMarks().erase(w); }

void ZemLinksForgetWindow(const ZemSearchWindow* w) {
  ZemLinksForgetCutMarks(w);
  ZemLinksForgetRename(w);
}
