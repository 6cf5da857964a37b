/*
 * Turns the engine's index into the folder lists the map shows, and keeps one window's lists in a
 * bounded cache. ListFolderChildren counts, ranks and cuts a folder's children under the engine
 * lock; BuildFolderTree repeats it for larger subfolders, and the expansion functions reach it
 * through LoadChildren for folders without loaded children. Nodes own their children by value, so
 * a pointer into a list lasts only until that list is replaced or reordered. Loads still to be
 * done are therefore queued as paths and looked up again with FindNode.
 */
#include "plugins/diskatlas/data/folders.h"

#include <algorithm>

#include "plugins/diskatlas/plugin/plugin.h"
#include "zemlok.h"

namespace diskatlas {

namespace {

int32_t g_pinnedState = -1;

// A file row with bytes met by a listing, under the child it lies in (the
// child's index); its hard links have the same file number.
struct Met {
  uint64_t number;
  uint32_t child;
  int32_t id;
};

// Running counts of one child folder's traversal. met must be set before the walk starts, because
// CountTraversedItem pushes through it.
struct Counters {
  uint64_t bytes = 0, files = 0, folders = 0;
  std::vector<Met>* met = nullptr;
  uint32_t child = 0;
};

// A file whose number is 0 is not recorded, so CountLinksOnce can't take it for a link of another
// file and its bytes stay counted.
void NoteFile(zem_engine* engine, int id, uint32_t child, std::vector<Met>* met) {
  const uint64_t number = static_cast<uint64_t>(zem_db_GetFileNumber(engine, id));
  if (number != 0) met->push_back(Met{number, child, id});
}

int CountTraversedItem(zem_engine* engine, int id, void* context, void*, void*) {
  Counters* c = static_cast<Counters*>(context);
  if (zem_db_IsDir(engine, id)) {
    ++c->folders;
  } else {
    ++c->files;
    int64_t size = zem_db_GetFileSize(engine, id);
    if (size > 0) {
      c->bytes += static_cast<uint64_t>(size);
      NoteFile(engine, id, c->child, c->met);
    }
  }
  return 0;
}

// One direct child of the listed folder. Until the cut to 200 its position equals Met::child;
// beneath stays 0 for a file.
struct Kept {
  int32_t id = -1;
  uint64_t bytes = 0, files = 0, folders = 0, beneath = 0, key = 0;
};

// Each file counted once, as its first name met: the bytes of every further
// hard link (same file number and size) come off the child it lies in.
void CountLinksOnce(zem_engine* engine, std::vector<Met>* met, std::vector<Kept>* children) {
  // Ordering by child within a number lets the lowest child index keep the bytes. For a 100-byte
  // file met once in child 0 and twice in child 2, child 0 keeps its 100 and child 2 loses 200.
  std::sort(met->begin(), met->end(),
            [](const Met& a, const Met& b) { return a.number != b.number ? a.number < b.number : a.child < b.child; });
  for (size_t first = 0; first < met->size();) {
    size_t end = first + 1;
    while (end < met->size() && (*met)[end].number == (*met)[first].number) ++end;
    if (end - first > 1) {
      const int64_t size = zem_db_GetFileSize(engine, (*met)[first].id);
      for (size_t k = first + 1; k < end; ++k) {
        Kept& child = (*children)[(*met)[k].child];
        // The second test keeps the unsigned byte count from wrapping below zero.
        if (zem_db_GetFileSize(engine, (*met)[k].id) == size && child.bytes >= static_cast<uint64_t>(size))
          child.bytes -= static_cast<uint64_t>(size);
      }
    }
    first = end;
  }
}

std::wstring Text(const char* utf8) { return utf8 ? Utf8ToWide(utf8) : std::wstring(); }

// The result points into *list, so the list must not be resized or sorted while the pointers are
// in use.
std::vector<N*> FoldersSorted(std::vector<N>* list, int32_t mode) {
  std::vector<N*> f;
  for (N& n : *list) {
    if (n.isDir) f.push_back(&n);
  }
  std::stable_sort(f.begin(), f.end(), [mode](N* a, N* b) { return SortsBefore(*a, *b, mode); });
  return f;
}

void LoadChildren(N* n, int32_t mode) { n->children = ListFolderChildren(n->path, nullptr, mode); }

// Takes up to k folders in sort order. Those with loaded children are expanded at once; the rest
// are only queued, yet both kinds land in picked, so callers must check for children before going
// deeper.
void PickLargestFolders(std::vector<N>* list, size_t k, int32_t mode, std::vector<N*>* picked,
                        std::vector<std::wstring>* toLoad) {
  std::vector<N*> f = FoldersSorted(list, mode);
  for (size_t i = 0; i < f.size() && i < k; ++i) {
    if (!f[i]->children.empty()) {
      f[i]->expanded = true;
    } else {
      toLoad->push_back(f[i]->path);
    }
    picked->push_back(f[i]);
  }
}

// Walks all loaded levels, including those under folders that are not in the saved set. A folder
// already found empty is not queued again, which lets RestoreExpansion run out of work.
void MarkSavedExpansion(std::vector<N>* list, const std::set<std::wstring>& saved, std::vector<std::wstring>* toLoad) {
  for (N& n : *list) {
    if (saved.count(n.path)) {
      n.expanded = true;
      if (n.children.empty() && !n.loadedEmpty) toLoad->push_back(n.path);
    }
    if (!n.children.empty()) MarkSavedExpansion(&n.children, saved, toLoad);
  }
}

void CollapseBeneath(std::vector<N>* list) {
  for (N& c : *list) {
    c.expanded = false;
    CollapseBeneath(&c.children);
  }
}

}  // namespace

void PinEngineState(int32_t state) { g_pinnedState = state; }

bool IsEngineReady(zem_engine* engine) {
  // A pinned state doesn't stand in for a missing engine: null is never ready.
  if (!engine) return false;
  int32_t state = g_pinnedState >= 0 ? g_pinnedState : zem_db_GetEngineState(engine);
  return state == 0 || state == 4 || state == 5;
}

// A folder with 3 items and 10 bytes gets 3 * 2^44 + 10 and so outranks any file, whose beneath is
// 0 and whose key stays under 2^44. The caps keep the two fields from overlapping.
uint64_t RankKey(uint64_t bytes, uint64_t beneath) {
  const uint64_t kBytes = (1ULL << 44) - 1, kItems = (1ULL << 20) - 1;
  return std::min(bytes, kBytes) | (std::min(beneath, kItems) << 44);
}

int32_t CurrentFileId(const N& node) {
  zem_engine* engine = zem_GetDefaultEngine();
  if (!IsEngineReady(engine) || node.path.empty()) return -1;
  const std::string path = WideToUtf8(node.path);
  zem_Lock(engine, 1);
  int32_t id = -1;
  const char* now = node.id >= 0 ? zem_db_GetPath(engine, node.id) : nullptr;
  // The engine's text is compared before the lock is released, and the comparison is exact,
  // including case.
  if (now && path == now) {
    id = node.id;
  } else {
    id = zem_db_GetFileIdByPath(engine, path.c_str());
  }
  zem_Unlock(engine, 1);
  return id < 0 ? -1 : id;
}

std::vector<N> ListFolderChildren(const std::wstring& path, FolderTotals* totals, int32_t mode) {
  std::vector<N> list;
  FolderTotals sum;
  // Cleared first, so the early returns below leave the caller with zeros and not with old totals.
  if (totals) *totals = sum;
  zem_engine* engine = zem_GetDefaultEngine();
  if (!IsEngineReady(engine)) return list;
  zem_Lock(engine, 1);
  int dirId = zem_db_GetFileIdByPath(engine, WideToUtf8(TrimTrailingSeparators(path)).c_str());
  if (dirId < 0) {
    zem_Unlock(engine, 1);
    return list;
  }
  std::vector<int> ids(1024, 0);
  int n = zem_db_GetChildrenIds(engine, dirId, 0, ids.data(), static_cast<int>(ids.size()));
  // A completely filled buffer may mean there were more ids, so it is doubled and read again. A
  // folder with exactly 1024 children takes a second call with room for 2048.
  while (n >= 1 && n == static_cast<int>(ids.size())) {
    ids.assign(ids.size() * 2, 0);
    n = zem_db_GetChildrenIds(engine, dirId, 0, ids.data(), static_cast<int>(ids.size()));
  }
  std::vector<Kept> all(static_cast<size_t>(std::max(n, 0)));
  std::vector<Met> met;
  for (int i = 0; i < n; ++i) {
    Kept& k = all[static_cast<size_t>(i)];
    k.id = ids[i];
    if (zem_db_IsDir(engine, k.id)) {
      Counters c;
      c.met = &met;
      c.child = static_cast<uint32_t>(i);
      zem_db_TraverseChildrenIds(engine, k.id, 1, CountTraversedItem, &c, nullptr, nullptr);
      k.bytes = c.bytes;
      k.files = c.files;
      k.folders = c.folders;
      // The 1 is the child folder itself; its own node counts only the folders beneath it.
      sum.folders += c.folders + 1;
      sum.files += c.files;
      k.beneath = c.files + c.folders;
    } else {
      int64_t size = zem_db_GetFileSize(engine, k.id);
      k.bytes = size > 0 ? static_cast<uint64_t>(size) : 0;
      if (k.bytes > 0) NoteFile(engine, k.id, static_cast<uint32_t>(i), &met);
      sum.files += 1;
    }
  }
  // Must run while all is still in index order, since Met::child indexes it, and before the loop
  // below, which sums and ranks by the corrected bytes.
  CountLinksOnce(engine, &met, &all);
  met = std::vector<Met>();
  std::vector<Kept> slots;
  slots.reserve(200);
  size_t minSlot = 0;
  for (const Kept& k0 : all) {
    Kept k = k0;
    sum.bytes += k.bytes;
    k.key = RankKey(k.bytes, k.beneath);
    // minSlot always marks the lowest key kept. Once 200 are held, a child must beat that key to
    // replace it, so on a tie the earlier one stays; after a replacement the minimum is searched
    // anew. The sum is taken before this cut and covers every child.
    if (slots.size() < 200) {
      slots.push_back(k);
      if (slots.size() == 1 || k.key < slots[minSlot].key) minSlot = slots.size() - 1;
    } else if (k.key > slots[minSlot].key) {
      slots[minSlot] = k;
      minSlot = 0;
      for (size_t j = 1; j < slots.size(); ++j) {
        if (slots[j].key < slots[minSlot].key) minSlot = j;
      }
    }
  }
  for (const Kept& k : slots) {
    std::wstring p = Text(zem_db_GetPath(engine, k.id));
    if (p.empty()) continue;
    N node;
    node.path = p;
    node.name = Text(zem_db_GetName(engine, k.id));
    if (node.name.empty()) node.name = LeafName(p);
    node.id = k.id;
    node.size = k.bytes;
    node.files = k.files;
    node.folders = k.folders;
    node.items = k.files + k.folders;
    node.isDir = zem_db_IsDir(engine, k.id) != 0;
    list.push_back(std::move(node));
  }
  zem_Unlock(engine, 1);
  SortList(&list, mode);
  if (totals) *totals = sum;
  return list;
}

std::vector<N> BuildFolderTree(const std::wstring& path, FolderTotals* totals, int32_t mode) {
  std::vector<N> list = ListFolderChildren(path, totals, mode);
  std::vector<N*> f = FoldersSorted(&list, mode);
  uint64_t d = f.empty() ? 0 : f[0]->size;
  for (size_t i = 0; i < f.size() && i < 8; ++i) {
    // The cutoff is in bytes whatever the mode: with a first folder of 5000 bytes, loading stops
    // at the first one below 50. When d is under 100 the division gives 0 and only the limit of 8
    // applies.
    if (d > 0 && f[i]->size < d / 100) break;
    LoadChildren(f[i], mode);
  }
  struct Candidate {
    std::wstring path;
    uint64_t value;
  };
  std::vector<Candidate> candidates;
  // Only the folders loaded above contribute, as the others have no children yet. Their subfolders
  // compete in one ranking, so all 12 further loads may fall under a single large folder.
  for (N* top : f) {
    for (N& c : top->children) {
      if (c.isDir) candidates.push_back({c.path, std::max<uint64_t>(1, SortValue(c, mode))});
    }
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.value > b.value; });
  int loaded = 0;
  for (const Candidate& c : candidates) {
    if (loaded >= 12) break;
    N* found = nullptr;
    for (N* top : f) {
      for (N& child : top->children) {
        if (child.path == c.path) found = &child;
      }
      if (found) break;
    }
    if (found) {
      LoadChildren(found, mode);
      ++loaded;
    }
  }
  return list;
}

// Opens at most 3 folders, 2 in each of these and 1 in each of those, 15 in all. Picking is
// finished before anything is loaded, so a folder loaded here is opened without any of its new
// children being picked.
void DefaultExpansion(std::vector<N>* list, int32_t mode) {
  std::vector<N*> a, b, c;
  std::vector<std::wstring> toLoad;
  PickLargestFolders(list, 3, mode, &a, &toLoad);
  for (N* n : a) {
    if (!n->children.empty()) PickLargestFolders(&n->children, 2, mode, &b, &toLoad);
  }
  for (N* n : b) {
    if (!n->children.empty()) PickLargestFolders(&n->children, 1, mode, &c, &toLoad);
  }
  for (const std::wstring& p : toLoad) {
    N* n = FindNode(list, p);
    if (!n) continue;
    if (n->children.empty()) LoadChildren(n, mode);
    if (!n->children.empty()) n->expanded = true;
  }
}

void RestoreExpansion(std::vector<N>* list, const std::set<std::wstring>& saved, int32_t mode) {
  std::vector<std::wstring> toLoad;
  MarkSavedExpansion(list, saved, &toLoad);
  // Each round can reveal one more level. With a, a\b and a\b\c saved and only a listed, the first
  // round loads a, the marking then finds b, and the second round loads b. Eight rounds bound the
  // depth loaded.
  for (int round = 0; round < 8 && !toLoad.empty(); ++round) {
    for (const std::wstring& p : toLoad) {
      N* n = FindNode(list, p);
      if (!n) continue;
      if (n->children.empty()) {
        LoadChildren(n, mode);
        if (n->children.empty()) {
          // Without this flag the next marking would queue the same empty folder in every
          // remaining round.
          n->loadedEmpty = true;
          continue;
        }
      }
      n->expanded = true;
    }
    toLoad.clear();
    MarkSavedExpansion(list, saved, &toLoad);
  }
}

// Closing keeps the children loaded, so reopening needs no listing; the levels beneath are
// collapsed then, and just one level opens. A folder whose load gives nothing stays closed, and
// the next click tries again.
void ToggleExpand(N* n, int32_t mode) {
  if (n->expanded) {
    n->expanded = false;
  } else if (n->children.empty()) {
    LoadChildren(n, mode);
    if (!n->children.empty()) {
      n->expanded = true;
      CollapseBeneath(&n->children);
    }
  } else {
    n->expanded = true;
    CollapseBeneath(&n->children);
  }
}

// A lookup does not count as showing the folder; callers must use Touch for that. The pointer
// holds until the entry is erased, as map elements don't move.
std::vector<N>* FolderCache::Find(const std::wstring& path) {
  auto it = lists_.find(path);
  return it == lists_.end() ? nullptr : &it->second;
}

const FolderTotals* FolderCache::Totals(const std::wstring& path) const {
  auto it = totals_.find(path);
  return it == totals_.end() ? nullptr : &it->second;
}

void FolderCache::Touch(const std::wstring& path) {
  shown_.remove(path);
  shown_.push_back(path);
}

std::vector<N>* FolderCache::Put(const std::wstring& path, std::vector<N> list, const FolderTotals& totals,
                                 const std::set<std::wstring>& kept) {
  lists_[path] = std::move(list);
  totals_[path] = totals;
  Touch(path);
  // Kept folders and the one just stored are passed over, so the cache can exceed the bound when
  // too few others remain. With 65 lists and the oldest one kept, the second oldest goes.
  for (auto it = shown_.begin(); lists_.size() > kMaxCachedFolders && it != shown_.end();) {
    if (*it == path || kept.count(*it)) {
      ++it;
      continue;
    }
    lists_.erase(*it);
    totals_.erase(*it);
    expanded_.erase(*it);
    it = shown_.erase(it);
  }
  return &lists_[path];
}

// Unlike eviction in Put, this leaves the folder's entry in expanded_, so its saved expansion
// outlives the list.
void FolderCache::Remove(const std::wstring& path) {
  lists_.erase(path);
  totals_.erase(path);
  shown_.remove(path);
}

void FolderCache::Clear() {
  lists_.clear();
  totals_.clear();
  expanded_.clear();
  shown_.clear();
}

}  // namespace diskatlas
