// Directory walking over the system's directory API: the entry record, the
// finder (one running search over one folder, entries one at a time) and the
// enumerator (a depth-first walk of a tree with an extension filter and an
// entry callback). Within a folder all files come first, then each subfolder
// followed at once by its subtree. The walk calls back on the calling thread;
// the entry record it passes is reused, so a callback copies what it keeps.
#pragma once
#include <atomic>
#include <memory>
#include <set>

#include "engine/foundation/object.h"
#include "engine/foundation/types.h"

namespace tolvar_file {

using zem::Text;
using zem::TextArray;

// One directory entry as the listing reports it. Times are local OLE dates;
// a time that cannot be converted is kFailedOleDate (drives.h), never 0.0.
class rg_WenJianJiBenXinXi : public zem::ObjectImpl<rg_WenJianJiBenXinXi> {
 public:
  ZEM_CLASS_INFO(rg_WenJianJiBenXinXi, L"tolvar_file::rg_WenJianJiBenXinXi")
  ZEM_MEMBERS(rg_WenJianJiBenXinXi, name, attributes, size, creationTime, accessTime, writeTime)

  Text name;
  uint32_t attributes = 0;  // Windows file attributes; 0x10 marks a folder
  int64_t size = 0;         // 0 for folders
  double creationTime = 0;
  double accessTime = 0;
  double writeTime = 0;
};

// Owns one system search handle; closes it on destruction. Not copyable: the
// finder shares it through a counted holder instead.
class rg_WenJianChaZhaoGouBingLei1 {
 public:
  rg_WenJianChaZhaoGouBingLei1() = default;
  rg_WenJianChaZhaoGouBingLei1(const rg_WenJianChaZhaoGouBingLei1&) = delete;
  rg_WenJianChaZhaoGouBingLei1& operator=(const rg_WenJianChaZhaoGouBingLei1&) = delete;
  ~rg_WenJianChaZhaoGouBingLei1() { Close(); }
  void Close();
  intptr_t handle = 0;  // FindFirstFileExW handle; 0 = none
};

class rg_w_WenJianChaZhaoLeiEX;

// Optional per-entry hook of a finder: a result of 1 returns the entry at once.
using FinderEntryHandler = int32_t (*)(void* target, rg_w_WenJianChaZhaoLeiEX& finder, int32_t userValue,
                                       uint32_t wantedAttributes, const rg_WenJianJiBenXinXi& info);

// Files only, for wantedAttributes.
constexpr uint32_t kWantFilesOnly = 0xFFFFFFFFu;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr uint32_t kAttributeReparsePoint = 0x400;

class rg_w_WenJianChaZhaoLeiEX {
 public:
  rg_w_WenJianChaZhaoLeiEX();
  // A copy continues the same search (the handle holder is shared).
  rg_w_WenJianChaZhaoLeiEX(const rg_w_WenJianChaZhaoLeiEX& other) : findHandle(other.findHandle) {}
  rg_w_WenJianChaZhaoLeiEX& operator=(const rg_w_WenJianChaZhaoLeiEX& other) {
    findHandle = other.findHandle;
    return *this;
  }

  // Name of the next qualifying entry, "" when the search has run out. A
  // non-empty pattern ("folder\*") starts a new search; an empty one goes on.
  Text FindNext(const Text& pattern, uint32_t wantedAttributes, uint32_t skipAttributes, rg_WenJianJiBenXinXi& info);
  // The same without a result text: false when run out; the name is info.name.
  bool FindNextEntry(const Text& pattern, uint32_t wantedAttributes, uint32_t skipAttributes,
                     rg_WenJianJiBenXinXi& info);
  // Gives the finder a new, empty holder (the old search ends with its last user).
  void Reset();
  bool IsSearching() const { return findHandle && findHandle->handle != 0; }

  void SetEntryHandler(FinderEntryHandler handler, std::shared_ptr<void> target, int32_t userValue);

  std::shared_ptr<rg_WenJianChaZhaoGouBingLei1> findHandle;

 private:
  struct HandlerSlot {
    std::atomic_flag busy = ATOMIC_FLAG_INIT;  // short spin guard
    FinderEntryHandler handler = nullptr;
    std::weak_ptr<void> target;
    int32_t userValue = 0;
  };
  std::shared_ptr<HandlerSlot> entryHandler_;  // not copied with the finder
};

// Called for every entry of a walk. Results: 0 list it (and descend into a
// folder); -1 stop the whole walk; 2 neither list nor descend; other values
// do not list but still descend.
using EntryCallback = int32_t (*)(intptr_t userValue, const Text& folder, const Text& name,
                                  const rg_WenJianJiBenXinXi& info);

constexpr int32_t kEntryList = 0;
constexpr int32_t kEntryStop = -1;
constexpr int32_t kEntrySkipFolder = 2;
constexpr int32_t kEntryNoList = 1;

class rg_w_WenJianMeiJuLei : public zem::ObjectImpl<rg_w_WenJianMeiJuLei> {
 public:
  ZEM_CLASS_INFO(rg_w_WenJianMeiJuLei, L"tolvar_file::rg_w_WenJianMeiJuLei")
  ZEM_MEMBERS(rg_w_WenJianMeiJuLei, foundPaths, rootFolder, started, stopRequested, skipAttributes)

  // Walks root; returns the number of paths in foundPaths afterwards (also
  // after a stop). extensionList: extensions without dots separated by '|' or
  // ','; "*" admits every file. An empty root returns 0 and changes nothing.
  int32_t Enumerate(const Text& root, const Text& extensionList, EntryCallback callback, intptr_t userValue);
  // One level and its subtree; folder ends with a backslash. 0 walked to the
  // end, -1 stopped.
  int32_t Walk(const Text& folder, const std::set<Text>& extensions, EntryCallback callback, intptr_t userValue);

  // Pieces of an extension list: trimmed, A-Z folded, empty ones dropped.
  static std::set<Text> ParseExtensionList(const Text& extensionList);

  TextArray foundPaths;  // accepted paths, folders with a trailing backslash
  Text rootFolder;       // root of the last walk, ending with a backslash
  int32_t started = 0;
  int32_t stopRequested = 0;
  int32_t skipAttributes = 0;  // entries with these attributes are passed over

 private:
  int32_t WalkLevel(Text& folder, const std::set<Text>& extensions, bool allFiles, EntryCallback callback,
                    intptr_t userValue);
};

}  // namespace tolvar_file
