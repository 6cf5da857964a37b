// The index file zem_db.dat in the program folder: saved once at the end
// (log-off or the main window's destruction), and rebuilt on request.
#pragma once
#include <string>

std::wstring ZemIndexPath();
void ZemSaveDatabase(bool showError);
// One save of the index to path: nothing at all while the file is being
// loaded (it is the good index), nor before a load or a build has completed
// (a failed load leaves an empty table); never while a scan builds drives in
// place (the scan stops; the file is deleted when that scan is a full build,
// unless the build follows a load that did not complete, and left as it is
// when it walks some drives again after a load); a walk
// aside is stopped and, once it has ended (at most kZemIndexSaveStopWaitMs),
// the live rows are saved; up to 10 tries of writing path.tmp, 100 ms apart,
// each success moved over path; after the last failure the .tmp goes and,
// when asked, a warning box. The engine calls and the pause are the ops'.
constexpr unsigned kZemIndexSaveStopWaitMs = 10000;
struct ZemIndexSaveOps {
  bool (*loading)() = nullptr;  // the index file is being read in
  bool (*scanning)() = nullptr;
  bool (*fullBuild)() = nullptr;  // the running scan builds the whole index
  // That build follows a load that did not complete: the file it could not
  // read stays (a later start may load it).
  bool (*fileStays)() = nullptr;
  // The running scan walks drives aside while the live rows stay searchable.
  bool (*walkingAside)() = nullptr;
  bool (*completed)() = nullptr;  // a load or a build has completed in this run
  void (*stop)(bool scanRunning) = nullptr;  // stops the scan (when running) and the change sync
  bool (*save)(const std::string& tempPathUtf8) = nullptr;
  void (*pause)(unsigned ms) = nullptr;
};
// True when the file was saved.
bool ZemSaveIndexFile(const std::wstring& path, const ZemIndexSaveOps& ops, bool showError);
// Test hook: lets the save run again.
void ZemResetSaveOnceForTests();
// Records that this run builds the whole index: each rebuild (its file is
// gone), and with fileStays the start when no file loaded (none there, or one
// that did not load and stays until the build has completed).
void ZemNoteFullBuild(bool fileStays = false);
// Builds the whole index when no good file loaded (none at the start, or a
// load that failed): the fields switched on, the user's tables, a scan of the
// selection (empty: every drive); the window's status shows statusKey, or
// that the engine refused the scan, with its code.
struct ZemSearchWindow;
void ZemBuildIndex(ZemSearchWindow* cur, const wchar_t* statusKey, const bool fields[7],
                   const std::wstring& selection);
// Rebuilds the whole index of the selection (empty: every drive) with the
// fields switched on (文件评分, 文件大小, 修改时间, 创建时间, 访问时间, 文件属性,
// 别名). The scan is started first: refused (the engine scanning, busy,
// exiting, its previous rebuild not ended), the file, the table and the
// results stay as they were and the status says so; started, the file is
// deleted and the table cleared before the scan's thread reads it. True
// when the rebuild started.
bool ZemRebuildDatabase(const bool switches[7], const std::wstring& selection);
// The engine calls of a build and a rebuild (the engine's own unless a test
// serves them; null restores them).
struct ZemIndexBuildCalls {
  int (*addField)(const char* name);
  int (*scan)(const char* selectionJsonOrNull);  // non-zero when the scan started
  int (*lastError)();
  // The rebuild's: the table's write level (non-zero when taken), its
  // release, the clearing of the table and the stop of all change tracking.
  int (*lock)();
  void (*unlock)();
  int (*clear)();
  void (*stopTracking)();
};
void ZemSetIndexBuildCallsForTests(const ZemIndexBuildCalls* calls);
