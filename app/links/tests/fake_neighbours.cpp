/*
 * Stands in for the engine, the result views, the dialogs and the plug-in host, so the link code
 * runs without any of them. Inputs and records share one LinksFakes object behind Fakes(): a test
 * scripts files, rows and answers there, the fake functions read them, and what the code asked for
 * is appended for later checks. SetUp replaces that object before it creates a window and installs
 * the table of engine calls, so scripting belongs after SetUp. The plug-in routes are installed
 * once, during static initialisation.
 */
#include "app/links/tests/fake_neighbours.h"

#include "app/links/links_routes.h"

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include <ole2.h>

namespace {

// Returns a pointer into the map, or null for an id that was not added. The engine callbacks below
// turn that null into their own result for an unknown id.
const FakeFile* File(int id) {
  auto it = Fakes().files.find(id);
  return it == Fakes().files.end() ? nullptr : &it->second;
}
// The engine's text buffer: valid until the next call.
const char* Text(const std::string& s) {
  static std::string buffer;
  buffer = s;
  return buffer.c_str();
}

// The handle is just a non-null number. No fake dereferences its engine argument, and clearing
// Fakes().engine makes the engine look absent.
zem_engine* Engine() { return Fakes().engine ? reinterpret_cast<zem_engine*>(uintptr_t{0x2000}) : nullptr; }
const char* ZEM_CALL GetPath(zem_engine*, int id) { return File(id) ? Text(File(id)->path) : nullptr; }
const char* ZEM_CALL GetName(zem_engine*, int id) {
  const FakeFile* f = File(id);
  if (!f) return nullptr;
  // A drive root keeps its whole path as its name, as does a path without a backslash. Otherwise
  // the part after the last backslash is used: "C:\a\b.txt" gives "b.txt".
  const size_t slash = f->path.rfind('\\');
  return Text(slash == std::string::npos || f->driveLetter ? f->path : f->path.substr(slash + 1));
}
int ZEM_CALL IsDir(zem_engine*, int id) { return File(id) && File(id)->dir; }
int ZEM_CALL FileType(zem_engine*, int id) { return File(id) && File(id)->dir ? 255 : 1; }
// Only a drive root reports -1. Other ids get parent 1, whether or not a file with id 1 was added.
int ZEM_CALL ParentId(zem_engine*, int id) { return File(id) && File(id)->driveLetter ? -1 : 1; }
int ZEM_CALL DriveLetter(zem_engine*, int id) { return File(id) ? File(id)->driveLetter : 0; }
int ZEM_CALL Valid(zem_engine*, int id) { return File(id) != nullptr; }
int ZEM_CALL FieldEnabled(zem_engine*, const char* name) {
  const std::string n = name;
  return n == "文件评分" ? Fakes().ratingField : n == "别名" ? Fakes().aliasField : 0;
}
const char* ZEM_CALL Alias(zem_engine*, int id) { return File(id) ? Text(File(id)->alias) : nullptr; }
int ZEM_CALL IdByPath(zem_engine*, const char* path) {
  // The match is exact, including case and slash direction, so a test must add the path in the
  // same spelling the code looks up.
  for (const auto& [id, f] : Fakes().files)
    if (f.path == path) return id;
  return -1;
}

int ZEM_CALL RemovePath(zem_engine*, const char* path, int updateOrders, int updateResults) {
  // A call that lacks either update flag leaves a marked entry, so comparing the record with the
  // plain path also checks both flags.
  Fakes().removedPaths.push_back(path + std::string(updateOrders && updateResults ? "" : " (not updated)"));
  return 1;
}

int ZEM_CALL RenamePath(zem_engine*, const char* path, const char* newName) {
  Fakes().renamedPaths.push_back(std::string(path) + " -> " + newName);
  return 1;
}
const char* ZEM_CALL MonitoredDrives(zem_engine*) { return Text(Fakes().monitoredDrives); }

}  // namespace

LinksFakes& Fakes() {
  // Created on first use and not deleted, so it exists for callers that run before main and for
  // those that run during exit.
  static auto* f = new LinksFakes;
  return *f;
}

void LinksTest::SetUp() {
  OleInitialize(nullptr);
  Fakes() = LinksFakes();
  ZemResetWindowsForTests();
  ZemSetUiThreadId(GetCurrentThreadId());
  w_ = ZemSearchWindow::Create(true, 0);
  ASSERT_NE(w_, nullptr);
  ZemSearchWindow::SetCur(w_);
  w_->result = reinterpret_cast<zem_result*>(uintptr_t{0x1000});
  ZemLinksEngineCalls calls;
  calls.engine = Engine;
  calls.getPath = GetPath;
  calls.getName = GetName;
  calls.isDir = IsDir;
  calls.getFileType = FileType;
  calls.getParentId = ParentId;
  calls.getDriveLetter = DriveLetter;
  calls.isFileIdValid = Valid;
  calls.isFieldEnabled = FieldEnabled;
  calls.getAlias = Alias;
  calls.getFileIdByPath = IdByPath;
  calls.removePath = RemovePath;
  calls.renamePath = RenamePath;
  calls.monitoredDrives = MonitoredDrives;
  ZemSetLinksEngineForTests(&calls);
}

void LinksTest::TearDown() {
  ZemSetLinksEngineForTests(nullptr);
  // The result is a made-up address, so it is cleared before the windows are reset and nothing can
  // treat it as a real object.
  if (w_) w_->result = nullptr;
  ZemResetWindowsForTests();
}

int32_t LinksTest::Add(int32_t id, const std::string& path, bool dir, char driveLetter) {
  Fakes().files[id] = FakeFile{path, dir, driveLetter, ""};
  Fakes().rows.push_back(id);
  // The new row's index, counted from 0. Adding an id again replaces its file but still appends
  // another row.
  return static_cast<int32_t>(Fakes().rows.size()) - 1;
}

// ---- The views ----
int32_t ZemSelectedCount() { return static_cast<int32_t>(Fakes().selectedRows.size()); }
std::vector<int32_t> ZemSelectedRows() { return Fakes().selectedRows; }
int32_t ZemRowFileId(int32_t row) {
  return row >= 0 && row < static_cast<int32_t>(Fakes().rows.size()) ? Fakes().rows[row] : -1;
}
std::vector<int32_t> ZemSelectedFileIds() {
  std::vector<int32_t> ids;
  // Keeps the order of the selection. A row outside the list yields -1 rather than being skipped.
  for (int32_t r : Fakes().selectedRows) ids.push_back(ZemRowFileId(r));
  return ids;
}
bool ZemIsDriveRootId(int32_t id) { return File(id) && File(id)->driveLetter; }
bool ZemIsDriveRoot(int32_t row) { return ZemIsDriveRootId(ZemRowFileId(row)); }
bool ZemRenameBoxRect(float* rect) {
  // A hidden box leaves the caller's rectangle untouched.
  if (!Fakes().renameBoxShown) return false;
  for (int i = 0; i < 4; ++i) rect[i] = Fakes().renameBox[i];
  return true;
}
void ZemSearchBoxFocus(bool) { ++Fakes().searchBoxBlurs; }

// ---- Dialogs ----
int ZemShowAskDialog(HWND, const std::wstring& title, const std::wstring& message, const std::string& buttons) {
  Fakes().asks.push_back({title, message, buttons});
  return Fakes().askAnswer;
}
void ZemShowInputDialog(HWND, const std::wstring& title, const std::wstring& prompt, const std::wstring& text,
                        int request, const std::wstring& placeholder) {
  Fakes().inputs.push_back({title, prompt, text, placeholder, request});
}

// ---- Plug-in host ----
void ZemPluginLinkDepthRaise() { ++Fakes().linkDepth; }
void ZemPluginLinkDepthLower() { --Fakes().linkDepth; }
bool ZemPluginOpenRequest(const std::wstring& path, int32_t) {
  Fakes().openRequests.push_back(path);
  return Fakes().pluginTakesOpen;
}
namespace {
// The fakes above as shell integration's routes up to the host, in place before main.
const bool g_linksRoutesInstalled = [] {
  ZemLinksRoutes r;
  r.pluginOpenRequest = ZemPluginOpenRequest;
  r.linkDepthRaise = ZemPluginLinkDepthRaise;
  r.linkDepthLower = ZemPluginLinkDepthLower;
  ZemSetLinksRoutes(r);
  return true;
}();
}  // namespace
