/*
 * Replaces the pane's neighbours (plug-in host, list views, search box, configuration and index)
 * with functions that read and write one shared PreviewFakes object. A test sets fields there to
 * choose what the neighbours answer, then reads the recorded calls to see what the pane asked of
 * them. The index is reached through a table of function pointers and the plug-in host through a
 * set of routes, both installed by PreviewTest::SetUp before the test's window is created.
 * LoaderTest adds a message window, a temporary folder and a message pump for results that arrive
 * from loaders.
 */
#include <windows.h>

#include <algorithm>

#include "app/config/config_model.h"
#include "app/plainspeech/group/group_value.h"
#include "app/preview/media/player.h"
#include "app/preview/preview.h"
#include "app/searchbox/box/search_box.h"
#include "app/views/paint/list_mouse.h"
#include "app/views/views.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/core/bridge/bridge.h"

namespace {
void Call(const std::string& name) { Fakes().calls.push_back(name); }
}  // namespace

// Built on first use and never deleted, so it can be used during static initialisation and at
// exit.
PreviewFakes& Fakes() {
  static auto* f = new PreviewFakes;
  return *f;
}

// Compares whole entries. Calls recorded with an argument, such as "ZemGroupToggle 3", are counted
// only under that full text.
int PreviewFakes::Count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

// ---- Plug-in host: the pane's plug-in routes, installed before main ----
namespace {
bool PreviewAvailable() { return Fakes().pluginAvailable; }
void NotifyCurrent() { Call("ZemPluginNotifyCurrent"); }
// The offer is recorded whether or not it is taken, so a test can read the request number and
// token of a refused one.
bool PreviewRequest(int32_t fileId, int32_t requestNo, uint64_t token) {
  Call("ZemPluginPreviewRequest");
  Fakes().offers.push_back({fileId, requestNo, token});
  return Fakes().pluginTakes;
}
uint64_t CurrentWindowToken() { return Fakes().token; }

void PanelEvent(uint64_t token, int32_t type, uint64_t surface, int32_t width, int32_t height, float scale,
                int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) {
  Call("panel-event " + std::to_string(type));
  Fakes().panelEvents.push_back({token, type, surface, width, height, scale, {a1, a2, a3, a4, a5}});
}

ZemPreviewPluginRoutes FakePluginRoutes() {
  ZemPreviewPluginRoutes r;
  r.previewAvailable = PreviewAvailable;
  r.notifyCurrent = NotifyCurrent;
  r.previewRequest = PreviewRequest;
  r.currentWindowToken = CurrentWindowToken;
  r.panelEvent = PanelEvent;
  return r;
}
const bool g_pluginRoutesInstalled = [] {
  ZemSetPreviewPluginRoutes(FakePluginRoutes());
  return true;
}();
}  // namespace

// Assigns over the existing object, so a reference from Fakes() stays good while everything inside
// it starts afresh. The routes are set again in case a test put its own in place.
void FakesReset() {
  Fakes() = PreviewFakes();
  ZemSetPreviewPluginRoutes(FakePluginRoutes());
}

bool ZemListBoxSelecting() { return Fakes().boxSelecting; }

// ---- Later pieces of the pane ----
void ZemPreviewMediaOpen(ZemSearchWindow*, int32_t, const std::wstring&) { Call("ZemMediaOpen"); }
void ZemMediaStop() { Call("ZemMediaStop"); }
bool ZemMediaHolds(ZemSearchWindow*, int32_t) { return false; }

// ---- Views, search box, configuration ----
int32_t ZemRowFileId(int32_t row) {
  auto it = Fakes().rowIds.find(row);
  return it == Fakes().rowIds.end() ? -1 : it->second;
}
// The pointer leads into the fakes' own map: the caller must not free it, and FakesReset ends its
// life.
ZemRowDetails* ZemGetRowDetails(int32_t row) {
  auto it = Fakes().rowDetails.find(row);
  return it == Fakes().rowDetails.end() ? nullptr : &it->second;
}
ZemBitmap* ZemRowIcon(int32_t, int32_t, int32_t pixelSize, const char* tag) {
  Call(std::string("ZemRowIcon ") + tag + " " + std::to_string(pixelSize));
  return nullptr;
}
ZemColor ZemUsageBarColor(int32_t percent) {
  return percent >= 90 ? ZemColor{0.94f, 0.27f, 0.27f, 1} : ZemColor{0.13f, 0.77f, 0.37f, 1};
}
void ZemOpenFile(const std::wstring&) { Call("ZemOpenFile"); }
void ZemExploreFile(const std::wstring&) { Call("ZemExploreFile"); }
bool ZemFramePaintBegin() { return true; }
void ZemFramePaintEnd(const ZemRect&) {}
int ZemPreviewWidthMax(float) { return Fakes().widthMax; }
bool ZemResultIsAggregate() { return Fakes().aggregate; }
void ZemListClampScroll() { Call("ZemListClampScroll"); }
void ZemSetSearchTextAndRun(const std::wstring& text) {
  Call("ZemSetSearchTextAndRun");
  Fakes().searchText = text;
}
void ZemSaveConfig() { Call("ZemSaveConfig"); }
void ZemAggChartBuild() { Call("ZemAggChartBuild"); }
bool ZemGroupIsExpanded(int32_t group) {
  const auto& e = Fakes().expanded;
  return std::find(e.begin(), e.end(), group) != e.end();
}
int32_t ZemGroupFirstRow(int32_t group) {
  auto it = Fakes().groupFirstRow.find(group);
  return it == Fakes().groupFirstRow.end() ? -1 : it->second;
}
// Finds the group whose heading is at this row and flips its place in the expanded list. With
// groupFirstRow {2: 5}, toggling row 5 adds group 2 and toggling it again removes it. The call is
// recorded even when the row is no heading and the answer is false.
bool ZemGroupToggle(int32_t row) {
  Call("ZemGroupToggle " + std::to_string(row));
  for (const auto& [group, first] : Fakes().groupFirstRow) {
    if (first != row) continue;
    auto& e = Fakes().expanded;
    auto it = std::find(e.begin(), e.end(), group);
    if (it == e.end()) e.push_back(group);
    else e.erase(it);
    return true;
  }
  return false;
}
std::wstring ZemGroupKeyText(int32_t group) {
  Call("ZemGroupKeyText");
  return L"group " + std::to_wstring(group);
}
// 1 for a group heading, 2 for other rows from 0 up, 0 for a negative row. The row is not compared
// with listRows.
int32_t ZemRowKind(int32_t row) { return Fakes().rowGroup.count(row) ? 1 : row >= 0 ? 2 : 0; }
int32_t ZemRowGroupIndex(int32_t row) {
  auto it = Fakes().rowGroup.find(row);
  return it == Fakes().rowGroup.end() ? -1 : it->second;
}
int32_t ZemListRowCount() { return Fakes().listRows; }
double ZemRowHeight() { return Fakes().rowHeight; }
// iconColumns is also the switch of the view: 0 means a list, anything above it icons.
bool ZemViewIsIcons() { return Fakes().iconColumns > 0; }
int32_t ZemIconColumns() { return Fakes().iconColumns; }
void ZemListSetScroll(double offset) { Fakes().scrollSet = offset; }
void ZemListScrollToRow(int row) { Fakes().scrolledToRow = row; }
// Only the exact y values a test has entered hit a row; one pixel beside them gives -1. The x is
// ignored.
int ZemRowAtPoint(int, int y) {
  auto it = Fakes().rowAtY.find(y);
  return it == Fakes().rowAtY.end() ? -1 : it->second;
}
bool ZemGroupOrdersBySize(const std::wstring&) { return Fakes().ordersBySize; }

// ---- The scripted index ----
zem_engine* FakeEngine() { return reinterpret_cast<zem_engine*>(static_cast<uintptr_t>(0x1000)); }
zem_result* FakeResult() { return reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x2000)); }

namespace {

const FakeFile* FileOf(int id) {
  auto it = Fakes().files.find(id);
  return it == Fakes().files.end() ? nullptr : &it->second;
}

// One buffer shared by all the text calls: the next call overwrites the text of the one before, so
// a caller must copy it first. It also keeps the formatted size alive after its temporary string
// is gone.
const char* Text(const std::string& s) {
  static std::string buffer;
  buffer = s;
  return buffer.c_str();
}

}  // namespace

// The lambdas capture nothing, as they must to become plain function pointers, and so take their
// data from Fakes(). Only name, path and size reads are recorded; the other reads leave no trace
// in the call list.
ZemPreviewEngineCalls FakeEngineCalls() {
  ZemPreviewEngineCalls t;
  t.db_GetName = [](zem_engine*, int id) -> const char* {
    Call("db_GetName");
    const FakeFile* f = FileOf(id);
    return Text(f ? f->name : "");
  };
  t.db_GetPath = [](zem_engine*, int id) -> const char* {
    Call("db_GetPath");
    const FakeFile* f = FileOf(id);
    return Text(f ? f->path : "");
  };
  t.db_GetParentDirectory = [](zem_engine*, int id) -> const char* {
    const FakeFile* f = FileOf(id);
    return Text(f ? f->parent : "");
  };
  t.db_GetFileSize = [](zem_engine*, int id) -> int64_t {
    Call("db_GetFileSize");
    const FakeFile* f = FileOf(id);
    // With the size field off even an unknown file reports 0; with it on, an unknown file reports
    // -1.
    if (!Fakes().sizeFieldOn) return 0;
    return f ? f->size : -1;
  };
  t.db_GetModifyTime = [](zem_engine*, int id) -> int64_t {
    const FakeFile* f = FileOf(id);
    return f ? f->modified : 0;
  };
  t.db_GetRating = [](zem_engine*, int id) -> int {
    const FakeFile* f = FileOf(id);
    return f ? f->rating : 0;
  };
  t.db_IsFieldEnabled = [](zem_engine*, const char* field) -> int {
    // The file size is the one field a test can switch off.
    return std::string(field) == "文件大小" ? Fakes().sizeFieldOn : 1;
  };
  t.result_GetFileIdIndex = [](zem_result*, int id) -> int {
    auto it = Fakes().resultRows.find(id);
    return it == Fakes().resultRows.end() ? -1 : it->second;
  };
  t.util_FormatFileSize = [](int64_t size) -> const char* { return Text(std::to_string(size) + " B"); };
  t.db_GetChildrenCount = [](zem_engine*, int id, int) -> int {
    const FakeFile* f = FileOf(id);
    return f ? f->children : 0;
  };
  t.result_GetFileIco = [](zem_result*, int, int, int, int* length, const char*) -> const char* {
    if (length) *length = static_cast<int>(Fakes().icon.size());
    return Fakes().icon.data();
  };
  return t;
}

// A derived fixture must call this before it adds files or changes fakes, because FakesReset drops
// whatever was set earlier.
void PreviewTest::SetUp() {
  ZemResetWindowsForTests();
  ZemSetUiThreadId(GetCurrentThreadId());
  FakesReset();
  const ZemPreviewEngineCalls calls = FakeEngineCalls();
  ZemSetPreviewEngine(&calls);
  ZemSetEngine(FakeEngine());
  w_ = ZemSearchWindow::Create(true, 0);
  ASSERT_NE(w_, nullptr);
  ZemSearchWindow::SetCur(w_);
  w_->result = FakeResult();
  w_->previewVisible = true;
}

void PreviewTest::TearDown() {
  // GoogleTest runs TearDown even after a fatal failure in SetUp, so w_ may still be null. The
  // made-up result is taken off the window before the windows are reset.
  if (w_) {
    ZemPreviewForget(w_);
    w_->result = nullptr;
  }
  ZemSetEngine(nullptr);
  ZemSetPreviewEngine(nullptr);
  ZemResetWindowsForTests();
  w_ = nullptr;
}

void PreviewTest::AddFile(int32_t id, const std::string& name, int64_t size, const std::string& path) {
  FakeFile f;
  f.name = name;
  f.path = path.empty() ? "C:\\fixture\\" + name : path;
  f.parent = "C:\\fixture\\";
  f.size = size;
  Fakes().files[id] = f;
  Fakes().rowIds[id] = id;
  Fakes().resultRows[id] = id;
}

// ---- Loader tests ----
#include "app/preview/loaders/page_loader.h"
#include "app/preview/loaders/text_reader.h"
#include "app/base/program_utils.h"

// A message-only window: it is never shown and gets no broadcasts, but loaders can post their
// results to it.
HWND LoaderTest::MakeMessageWindow() {
  return CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

void LoaderTest::SetUp() {
  PreviewTest::SetUp();
  w_->hwnd = MakeMessageWindow();
  ASSERT_NE(w_->hwnd, nullptr);
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // The process id keeps test programs running side by side out of each other's folder.
  // GetTempPathW already ends its path with a backslash.
  dir_ = std::wstring(tmp) + L"zem_preview_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir_.c_str(), nullptr);
}

void LoaderTest::TearDown() {
  WIN32_FIND_DATAW fd;
  HANDLE f = FindFirstFileW((dir_ + L"\\*").c_str(), &fd);
  if (f != INVALID_HANDLE_VALUE) {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW((dir_ + L"\\" + fd.cFileName).c_str());
    } while (FindNextFileW(f, &fd));
    // The search handle has to be closed first, as it would keep the folder from being removed;
    // RemoveDirectoryW also needs the folder empty.
    FindClose(f);
  }
  RemoveDirectoryW(dir_.c_str());
  // Kept aside because the base TearDown sets w_ to null. The window is destroyed only after the
  // preview has been forgotten.
  HWND h = w_ ? w_->hwnd : nullptr;
  PreviewTest::TearDown();
  if (h) DestroyWindow(h);
}

// Runs the message loop until `count` preview results have been handled or `ms` has passed, and
// returns how many were. Other messages are dispatched but not counted, so a result below `count`
// means the time ran out.
int LoaderTest::Pump(int count, int ms) {
  int handled = 0;
  const ULONGLONG end = GetTickCount64() + ms;
  while (handled < count && GetTickCount64() < end) {
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // Sleeps until a message comes, but for 20 ms at most, so that the deadline is checked even
      // when the queue stays empty.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      continue;
    }
    // Handled here and not dispatched, because the window is a plain STATIC control whose
    // procedure does not know these messages.
    if (m.message == kZemWmPreviewText) {
      ++textMessages_;
      ++handled;
      ZemTextResultReceive(m.hwnd, static_cast<uint64_t>(m.lParam));
    } else if (m.message == kZemWmPreviewPage) {
      ++pageMessages_;
      ++handled;
      ZemPageResultReceive(m.hwnd, static_cast<uint64_t>(m.lParam));
    } else {
      DispatchMessageW(&m);
    }
  }
  return handled;
}

std::wstring LoaderTest::WriteFile(const std::wstring& name, const std::string& bytes) {
  const std::wstring path = dir_ + L"\\" + name;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD put = 0;
  if (h != INVALID_HANDLE_VALUE) {
    // The leading :: picks the Windows function, which this method's own name hides.
    if (!bytes.empty()) ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
  }
  return path;
}

// Makes a file on disk the focused row and requests its preview. With a negative size the real one
// is read from disk, so the file must be written first; a failed read counts as 0.
void LoaderTest::Target(int32_t id, const std::wstring& path, int64_t size) {
  const std::string utf8 = ZemWideToUtf8(path);
  const size_t slash = utf8.rfind('\\');
  // The name is what follows the last backslash: in C:\t\a.txt that is at 4, so the name starts at
  // 5. Without a backslash npos + 1 wraps to 0 and the whole text is the name.
  AddFile(id, utf8.substr(slash + 1), size >= 0 ? size : std::max<int64_t>(ZemPreviewFileSystemSize(path), 0), utf8);
  Focus(id);
  ZemPreviewRequest();
}
