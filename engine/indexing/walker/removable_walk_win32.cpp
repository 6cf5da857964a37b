// The removable walker's directory walk over FindFirstFileExW /
// FindNextFileW at the basic information level: one listing per folder,
// its files added as they come, its subfolders after the listing ends (the
// search handle is closed before the walk goes down), each followed by its
// subtree. The system's structures never leave this file.
#include "engine/foundation/win32.h"
#include "engine/indexing/local_time.h"
#include "engine/indexing/mft/utf16_to_utf8.h"
#include "engine/indexing/walker/path_file_number.h"
#include "engine/indexing/walker/removable_walker.h"

#include <cwchar>

namespace rg_Zemlok_WenJianSouSuoGongJu {

namespace {

uint64_t TicksOf(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

bool IsDotEntry(const wchar_t* n) { return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0)); }

}  // namespace

int32_t rg_UPanMeiJuQi::WalkFolder(zem::Text& folder, std::string& folderUtf8, uint64_t folderCrc, FileId parent,
                                   size_t depth) {
  const zem::ScanTimingNodes& nodes = ScanTiming();
  const size_t folderLength = folder.size(), folderUtf8Length = folderUtf8.size();
  if (pending_.size() <= depth) pending_.resize(depth + 1);
  // Taken out while the subtree is walked: deeper levels resize pending_.
  std::vector<PendingFolder> subfolders = std::move(pending_[depth]);
  subfolders.clear();
  WIN32_FIND_DATAW data;
  folder.push_back(L'*');
  HANDLE h = FindFirstFileExW(folder.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  folder.resize(folderLength);
  bool stopped = false;
  if (h == INVALID_HANDLE_VALUE) Step(nodes.removableList);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      Step(nodes.removableList);  // the call that gave this entry
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsDotEntry(data.cFileName)) continue;
      EntryFacts facts;
      facts.attributes = data.dwFileAttributes;
      facts.created = FileTimeToLocalOleDateFast(TicksOf(data.ftCreationTime), biasTicks_);
      facts.accessed = FileTimeToLocalOleDateFast(TicksOf(data.ftLastAccessTime), biasTicks_);
      facts.written = FileTimeToLocalOleDateFast(TicksOf(data.ftLastWriteTime), biasTicks_);
      Step(nodes.removableTimes);
      if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        subfolders.push_back({std::wstring(data.cFileName), facts});
        Step(nodes.removableFolders);
        continue;
      }
      facts.size = int64_t((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
      if (!CountEntry()) {
        stopped = true;
        break;
      }
      Step(nodes.removableProgress);
      if (parent >= 0) AddEntry(parent, data.cFileName, std::wcslen(data.cFileName), facts, folderCrc);
    } while (FindNextFileW(h, &data));
    FindClose(h);
    Step(nodes.removableList);
  }
  for (size_t k = 0; !stopped && k < subfolders.size(); ++k) {
    const PendingFolder& f = subfolders[k];
    if (!CountEntry()) {
      stopped = true;
      break;
    }
    Step(nodes.removableProgress);
    const FileId id = parent >= 0 ? AddEntry(parent, f.name.data(), f.name.size(), f.facts, folderCrc) : -1;
    // A folder without a row is still walked: its entries are counted, not added.
    if (id >= 0 && (f.facts.attributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
    folder.append(f.name);
    folder.push_back(L'\\');
    uint64_t crc = folderCrc;
    if (id >= 0) {
      folderUtf8 += utf8_;  // the name AddEntry converted
      folderUtf8 += '\\';
      crc = PathCrc64Continue(folderCrc, folderUtf8.data() + folderUtf8Length, folderUtf8.size() - folderUtf8Length);
    }
    Step(nodes.removableFolders);
    if (WalkFolder(folder, folderUtf8, crc, id, depth + 1) == -1) stopped = true;
    folder.resize(folderLength);
    folderUtf8.resize(folderUtf8Length);
  }
  subfolders.clear();
  pending_[depth] = std::move(subfolders);
  return stopped ? -1 : 0;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
