// The index file zem_db.dat in the program folder: saved once at the end
// (log-off or the main window's destruction), and rebuilt on request.
#pragma once
#include <string>

std::wstring ZemIndexPath();
void ZemSaveDatabase(bool showError);
// One save of the index to path: nothing at all while the file is being
// loaded (it is the good index); never while a scan runs (the scan stops; the
// file is deleted when that scan is a full build, and left as it is when it
// walks some drives again after a load); up to 10 tries of writing path.tmp, 100 ms apart,
// each success moved over path; after the last failure the .tmp goes and,
// when asked, a warning box. The engine calls and the pause are the ops'.
struct ZemIndexSaveOps {
  bool (*loading)() = nullptr;  // the index file is being read in
  bool (*scanning)() = nullptr;
  bool (*fullBuild)() = nullptr;  // the running scan builds the whole index
  void (*stop)(bool scanRunning) = nullptr;  // stops the scan (when running) and the change sync
  bool (*save)(const std::string& tempPathUtf8) = nullptr;
  void (*pause)(unsigned ms) = nullptr;
};
// True when the file was saved.
bool ZemSaveIndexFile(const std::wstring& path, const ZemIndexSaveOps& ops, bool showError);
// Test hook: lets the save run again.
void ZemResetSaveOnceForTests();
// Records that this run builds the whole index (no good file to keep): the
// start when the file did not load, and each rebuild.
void ZemNoteFullBuild();
// Switches: 文件评分, 文件大小, 修改时间, 创建时间, 访问时间, 文件属性, 别名.
void ZemRebuildDatabase(const bool switches[7], const std::wstring& selection);
