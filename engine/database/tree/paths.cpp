// Paths and tree queries: ids to paths (built backwards into per-thread
// buffers, no allocation), paths to ids (exact and ASCII-no-case), child
// lists, traversal and counts. Every child walk skips stale chain entries and
// unlinks them only on the write-lock thread outside parallel passes.
#include <cstring>

#include "engine/database/database.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/database/rows/db_support.h"
#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_ShuJuKu {

using rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::rg_FuMuLuZiLianSuoYin;

namespace {
// Every path mask starts from these bits, because BuildPath puts backslashes between the names
// that the names' own feature masks do not account for. The value is computed once, on first use.
uint64_t DriveSeparatorMask() {
  static const uint64_t mask = zem::db::ComputeNameFeatureMask(":\\");
  return mask;
}
}  // namespace

template <class Visit>
void rg_WenJianShuJuKu::WalkChildren(FileId p, Visit&& visit) const {
  // The chain is only a hint and the rows decide: an entry counts as a child when its row is live
  // and names p as its parent. Returning false from visit ends the walk, and stale entries further
  // on stay in the chain.
  rg_FuMuLuZiLianSuoYin& index = children_;
  FileId c = index.GetFirstChild(p);
  FileId prev = -1;
  // A chain without loops has at most one entry per row, so this limit ends the walk even if links
  // form a circle.
  const int64_t limit = int64_t(rowCount_) + 1;
  const bool repair = c != -1 && MayRepairChains();
  for (int64_t steps = 0; c != -1 && steps < limit; ++steps) {
    // Read before anything else, because Unlink overwrites the link of c.
    const FileId next = index.NextSibling(c);
    if (GetLiveRow(c) && GetParent(c) == p) {
      if (!visit(c)) return;
      // prev moves only past genuine children. In the chain 9, 7, 4 with 7 stale, Unlink gets prev
      // 9 and joins 9 to 4; with several stale entries in a row prev stays at 9 for each of them.
      prev = c;
    } else if (repair) {
      index.Unlink(p, prev, c);
    }
    c = next;
  }
}

// ---------------------------------------------------------------- ids to paths

const char* rg_WenJianShuJuKu::BuildPath(FileId id, char* buffer, int32_t L, int32_t* length, uint64_t* mask) const {
  // The path is written from the end of the buffer towards its start, since the walk goes from the
  // row up to its root. With L = 16, "Old" goes to 12-14, "Data" to 7-10 and "D:" to 4-5, each
  // with a backslash before it; the result starts at 4 and is 15 - 4 = 11 bytes long. The result
  // therefore rarely starts at buffer itself, and callers must use the returned pointer.
  ZEM_FUNCTION_TAG(L"{095F5E4E-8467-4C8A-9092-801941574DCA}");
  uint64_t m = DriveSeparatorMask();
  if (!buffer || L < 1) {
    // No room even for the terminating zero.
    if (length) *length = 0;
    if (mask) *mask = m;
    return "";
  }
  buffer[L - 1] = 0;
  int32_t pos = L - 1;
  int32_t len = 0;
  bool copied = false;
  if (IsIdValid(id)) {
    FileId a = id;
    // The step limit ends the climb when parent links form a loop. Leaving the loop early for any
    // reason keeps the lower part built so far as the result, for instance "Data\Old" without its
    // drive.
    for (int step = 0; step < kMaxTreeDepth; ++step) {
      if (a < 0 || a >= rowCount_) {
        zem::db::ShowPlainBox(L"路径构建: 上级索引越界", std::to_wstring(a));
        break;
      }
      const uint8_t* row = GetLiveRow(a);
      if (!row) break;
      const int32_t nameIndex = RowNameIndex(row);
      const rg_Zemlok_WenJianMing::NameEntry* e = names_.Entry(nameIndex);
      if (!e) {
        zem::db::ShowErrorOfferUpdate(L"文件名为NULL, 文件名索引:" + std::to_wstring(nameIndex),
                                      L"rg_WenJianShuJuKu::BuildPath");
        break;
      }
      m |= names_.GetTextFeature(nameIndex);
      const NameView n = rg_Zemlok_WenJianMing::EntryView(e);
      // Room is needed for the name and the backslash before it, even for the root, whose leading
      // backslash is skipped at the end.
      if (pos - n.length - 1 < 0) {
        const char* built = copied ? buffer + pos : buffer + L - 1;
        zem::db::ShowPlainBox(zem::db::Utf8ToText(built, int32_t(std::strlen(built))),
                              L"缓冲区不足..请搜索源码..ID:" + std::to_wstring(a));
        break;
      }
      std::memcpy(buffer + pos - n.length, n.bytes, size_t(n.length));
      pos -= n.length + 1;
      buffer[pos] = '\\';
      copied = true;
      // The parent comes straight from the row already at hand; -1 marks a root and ends the path.
      a = LoadField<int32_t>(row + knownOffset_[kKnownParent]);
      if (a == -1) break;
    }
  }
  // pos stands on the leading backslash, so the path starts one byte later. When nothing was
  // copied the result is the terminating zero, an empty string.
  const char* result = copied ? buffer + pos + 1 : buffer + L - 1;
  len = int32_t(buffer + L - 1 - result);
  if (length) *length = len;
  if (mask) *mask = m;
  return result;
}

NameView rg_WenJianShuJuKu::GetPathToBuffer(FileId id, int slot) const {
  ZEM_FUNCTION_TAG(L"{96E9C2E3-BB82-4545-AE50-632D460B3C77}");
  int32_t size = 0;
  // The returned view points into this rotating buffer and holds only until the buffer is used
  // again; keep a path longer by copying it, as GetPathText does.
  char* buffer = zem::db::GetRotatingBuffer(kPathBufferRequest, &size, false, slot);
  int32_t length = 0;
  const char* p = BuildPath(id, buffer, size, &length, nullptr);
  return {p, length};
}

NameView rg_WenJianShuJuKu::GetParentPathToBuffer(FileId id, int slot) const {
  ZEM_FUNCTION_TAG(L"{B0985A31-9FEF-40D9-A66F-3C4E9E57C91C}");
  if (!IsIdValid(id)) return {};
  const FileId p = GetParent(id);
  // A root has no parent and gives an empty view.
  if (p < 0 || !IsIdValid(p)) return {};
  return GetPathToBuffer(p, slot);
}

zem::Text rg_WenJianShuJuKu::GetPathText(FileId id) const {
  ZEM_FUNCTION_TAG(L"{F51DA193-08D8-4EA9-BFE5-139079A519C9}");
  const NameView v = GetPathToBuffer(id, 0);
  return zem::db::Utf8ToText(v.bytes, v.length);
}

zem::Text rg_WenJianShuJuKu::GetNameText(FileId id) const {
  if (!IsIdValid(id)) return {};
  const NameView v = GetNameView(id);
  return zem::db::Utf8ToText(v.bytes, v.length);
}

std::vector<NameView> rg_WenJianShuJuKu::GetAncestorNames(FileId id) const {
  ZEM_FUNCTION_TAG(L"{91FF3E3B-9DC1-4578-A7A0-D4076BEB94C0}");
  std::vector<NameView> list;
  if (id == -1) return list;
  list.reserve(200);
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth; ++step) {
    if (a < 0 || a >= rowCount_) {
      zem::db::ShowPlainBox(L"上级名称: 索引越界", std::to_wstring(a));
      break;
    }
    if (!GetLiveRow(a)) break;
    // The row's own name comes first and the root's last, the reverse of the order in a path.
    list.push_back(GetNameView(a));
    a = GetParent(a);
    if (a == -1) break;
  }
  return list;
}

// Gives the same mask as BuildPath for an intact chain, without building the text. An id out of
// range gives 0, without even the separator bits.
uint64_t rg_WenJianShuJuKu::GetAncestorFeatures(FileId id) const {
  if (id < 0 || id >= rowCount_) return 0;
  uint64_t mask = DriveSeparatorMask();
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth; ++step) {
    if (a < 0 || a >= rowCount_) {
      zem::db::ShowPlainBox(L"上级特征: 索引越界", std::to_wstring(a));
      break;
    }
    if (!GetLiveRow(a)) break;
    mask |= names_.GetTextFeature(GetNameIndex(a));
    a = GetParent(a);
    if (a == -1) break;
  }
  return mask;
}

uint64_t rg_WenJianShuJuKu::GetParentFeatures(FileId id) const {
  if (!IsIdValid(id)) return 0;
  // The climb starts at the parent, so the row's own name adds nothing; a root gives 0.
  FileId a = GetParent(id);
  if (!IsIdValid(a)) return 0;
  uint64_t mask = DriveSeparatorMask();
  for (int step = 0; step < kMaxTreeDepth && IsIdValid(a); ++step) {
    mask |= names_.GetTextFeature(GetNameIndex(a));
    a = GetParent(a);
    if (a == -1) break;
  }
  return mask;
}

// ---------------------------------------------------------------- paths to ids

FileId rg_WenJianShuJuKu::FindChildNamed(FileId parent, NameView name, bool noCase, const uint32_t* nextHash) const {
  // The result has three meanings: an id is the child, -1 is a proven miss, and anything lower
  // means the chain has to be walked. The miss can be trusted because a table never lacks a
  // genuine child, so no walk follows it.
  const FileId listed = children_.LookupChild(parent, name, noCase, nextHash);
  if (listed >= -1) return listed;
  // No table (or several matches): the chain decides, first match wins.
  FileId found = -1;
  int32_t steps = 0;
  WalkChildren(parent, [&](FileId c) {
    ++steps;
    const NameView n = GetNameView(c);
    // Folding ASCII letters never changes the length, so a differing length rules out a match in
    // both modes.
    if (n.length != name.length || !n.bytes) return true;
    if (noCase ? !NameEqualsAsciiNoCase(n.bytes, n.length, name.bytes, name.length)
               : !zem::db::SameBytes(n.bytes, name.bytes, name.length))
      return true;
    // Among several matches the one nearest the head of the chain wins: the child linked last, or
    // the highest id after a rebuild.
    found = c;
    return false;
  });
  // steps counts genuine children only, whether or not the name was found. An ambiguous lookup
  // builds nothing, as the folder already has its table.
  if (listed == rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::kLookupNoTable && steps >= rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::ChildNameTables::kBuildAfterSteps)
    children_.BuildLookup(parent);
  return found;
}

FileId rg_WenJianShuJuKu::FindRootNamed(NameView name, bool noCase) const {
  for (FileId r : rootList_) {
    // The root list can hold rows that were freed or moved below a folder since they were added,
    // so each is checked against its row.
    if (!GetLiveRow(r) || GetParent(r) != -1) continue;
    const NameView v = GetNameView(r);
    if (v.length != name.length || !v.bytes) continue;
    if (noCase ? NameEqualsAsciiNoCase(v.bytes, v.length, name.bytes, name.length)
               : zem::db::SameBytes(v.bytes, name.bytes, name.length))
      return r;
  }
  return -1;
}

FileId rg_WenJianShuJuKu::FindChildByName(FileId parent, NameView name) const {
  ZEM_FUNCTION_TAG(L"{AD675E8F-16F8-4075-A2F1-7D62551338F4}");
  if (!name.bytes) return -1;
  if (children_.GetFirstChild(parent) == -1) return -1;
  return FindChildNamed(parent, name, false);
}

// Takes the path apart piece by piece and goes down one level for each: "D:\\Data\Old\" gives
// "D:", "Data" and "Old". The first piece is looked up among the roots, the others among the
// children of the row found before. The comparison is exact; a missing level gives -1.
FileId rg_WenJianShuJuKu::FindIdByPath(const char* path, int32_t length) const {
  ZEM_FUNCTION_TAG(L"{E6EEDBEA-6FC7-4906-AA67-8DD7CA75EE2E}");
  if (!path) return -1;
  // Pieces between separators; empty pieces dropped; stop at a zero byte.
  int32_t end = 0;
  while (end < length && path[end] != 0) ++end;
  // The piece from i on: its start and length, 0 when none is left.
  auto pieceAt = [&](int32_t i, int32_t* start) {
    while (i < end && path[i] == '\\') ++i;
    *start = i;
    while (i < end && path[i] != '\\') ++i;
    return i - *start;
  };
  int32_t start = 0;
  int32_t n = pieceAt(0, &start);
  if (n == 0) return -1;
  FileId current = -1;
  bool first = true;
  while (n > 0) {
    // A piece longer than any name the store can hold cannot match, so no lookup is made.
    if (n > rg_Zemlok_WenJianMing::kMaxNameBytes) return -1;
    const NameView piece{path + start, n};
    int32_t nextStart = 0;
    // The next piece is cut out before the current one is looked up, so that its hash can be
    // handed down with this lookup.
    const int32_t nextLength = pieceAt(start + n, &nextStart);
    if (first) {
      first = false;
      current = FindRootNamed(piece, false);
    } else {
      // A file, or a folder whose block has no page of chain heads, has no children to search.
      if (!children_.DirectoryBits().Test(current) || !children_.HasPage(current)) return -1;
      // The next piece's hash: its slot in the found child's table is
      // fetched while the child's row is read.
      const uint32_t nextHash = nextLength > 0 && nextLength <= rg_Zemlok_WenJianMing::kMaxNameBytes
                                    ? rg_Zemlok_WenJianTongBu_WenJianBianHaoHaXi::ChildNameTables::HashName(
                                          path + nextStart, nextLength)
                                    : 0;
      // The hash only steers a prefetch. The 0 passed for an overlong next piece does no harm,
      // since the next round returns -1 for that piece.
      current = FindChildNamed(current, piece, false, nextLength > 0 ? &nextHash : nullptr);
    }
    if (current == -1) return -1;
    start = nextStart;
    n = nextLength;
  }
  return current;
}

// Works like FindIdByPath but reads up to the terminating zero, so path must have one. A path that
// is empty or all backslashes has no pieces and gives -1.
FileId rg_WenJianShuJuKu::FindIdByPathNoCase(const char* path) const {
  ZEM_FUNCTION_TAG(L"{12224AA3-C165-4C76-B716-C936CD820F92}");
  if (!path) return -1;
  FileId current = -1;
  bool first = true;
  const char* p = path;
  for (;;) {
    while (*p == '\\') ++p;
    if (*p == 0) break;
    const char* start = p;
    while (*p && *p != '\\') ++p;
    const NameView piece{start, int32_t(p - start)};
    if (first) {
      first = false;
      current = FindRootNamed(piece, true);
    } else {
      current = FindChildNamed(current, piece, true);
    }
    if (current == -1) return -1;
  }
  return current;
}

std::vector<FileId> rg_WenJianShuJuKu::GetSubtreeIdsByPath(const char* path, int32_t length) const {
  ZEM_FUNCTION_TAG(L"{640794F5-E6ED-4FB8-AAE9-0094D29AE8ED}");
  std::vector<FileId> list;
  const FileId id = FindIdByPath(path, length);
  if (id == -1) return list;
  if (IsIdValid(id) && IsDir(id)) CollectChildIds(list, id, 1, 0);
  // The folder itself comes last, after everything below it, although inside the list each
  // subfolder stands before its own contents.
  list.push_back(id);
  return list;
}

// ---------------------------------------------------------------- children

int32_t rg_WenJianShuJuKu::GetChildIds(std::vector<FileId>& list, FileId id, int recursive) const {
  ZEM_FUNCTION_TAG(L"{31EA05EF-1AC8-4092-8934-C09E6615B594}");
  // CollectChildIds appends and returns the size of the whole list, so the list must be empty for
  // the result to be the number of children.
  list.clear();
  if (!IsIdValid(id) || !IsDir(id)) return 0;
  return CollectChildIds(list, id, recursive, 0);
}

int32_t rg_WenJianShuJuKu::CollectChildIds(std::vector<FileId>& list, FileId id, int recursive, int depth) const {
  // Guards the recursion against folders that are their own ancestors and against exhausting the
  // stack.
  if (depth > kMaxTreeDepth) return int32_t(list.size());
  WalkChildren(id, [&](FileId c) {
    list.push_back(c);
    if (recursive && IsDir(c)) CollectChildIds(list, c, recursive, depth + 1);
    return true;
  });
  return int32_t(list.size());
}

void rg_WenJianShuJuKu::TraverseChildrenStep(FileId p, int recursive, TraverseCallback callback, void* u1, void* u2,
                                             void* u3, int32_t* counter, bool* stop, int depth) const {
  if (depth > kMaxTreeDepth) return;
  WalkChildren(p, [&](FileId c) {
    // Counted before the callback runs, so the row at which the callback stops the traversal is
    // included.
    ++*counter;
    if (callback && callback(engineObject_, c, u1, u2, u3) == 1) {
      *stop = true;
      return false;
    }
    if (recursive && IsDir(c)) {
      TraverseChildrenStep(c, recursive, callback, u1, u2, u3, counter, stop, depth + 1);
      // Returning false ends one walk only; the shared flag carries the stop up through every
      // level of the recursion.
      if (*stop) return false;
    }
    return true;
  });
}

int32_t rg_WenJianShuJuKu::TraverseChildren(FileId id, int recursive, TraverseCallback callback, void* u1, void* u2,
                                            void* u3) const {
  ZEM_FUNCTION_TAG(L"{78B1998D-60EC-4CA8-B421-6177C25A8453}");
  if (!IsIdValid(id) || !IsDir(id)) return 0;
  int32_t counter = 0;
  bool stop = false;
  TraverseChildrenStep(id, recursive, callback, u1, u2, u3, &counter, &stop, 0);
  return counter;
}

int32_t rg_WenJianShuJuKu::GetChildrenCount(FileId id, int mode) const {
  ZEM_FUNCTION_TAG(L"{BA17E307-E69A-46BD-B950-CD7E4E8228BA}");
  // The unsigned comparison rejects negative modes together with those above 4.
  if (unsigned(mode) > 4u || !IsIdValid(id) || !IsDir(id)) return 0;
  return CountChildren(id, mode, 0);
}

int32_t rg_WenJianShuJuKu::CountChildren(FileId p, int mode, int depth) const {
  if (depth > kMaxTreeDepth) return 0;
  int32_t n = 0;
  WalkChildren(p, [&](FileId c) {
    const bool dir = IsDir(c);
    // Modes 0, 1 and 2 count files, folders and both in the whole subtree; 3 and 4 count files and
    // folders directly in p. For a folder holding one file and a subfolder with one file, modes 0
    // to 4 give 2, 1, 3, 1 and 1.
    switch (mode) {
      case 0: n += dir ? CountChildren(c, 0, depth + 1) : 1; break;
      case 1: if (dir) n += 1 + CountChildren(c, 1, depth + 1); break;
      case 2: n += dir ? 1 + CountChildren(c, 2, depth + 1) : 1; break;
      case 3: if (!dir) n += 1; break;
      case 4: if (dir) n += 1; break;
      default: break;
    }
    return true;
  });
  return n;
}

// ---------------------------------------------------------------- directory numbers

void rg_WenJianShuJuKu::AddDirNumber(uint64_t number, FileId id) {
  // 0 stands for no number: the index uses it as the key of stale slots, so it must never be
  // inserted.
  if (number == 0 || !IsIdValid(id) || !IsDir(id)) return;
  dirNumbers_.Insert(number, id);
}

void rg_WenJianShuJuKu::RemoveDirNumber(uint64_t number, FileId id) {
  // The row must still be a valid folder at this point, so call this before the row is freed or
  // its type changes.
  if (!IsIdValid(id) || !IsDir(id)) return;
  dirNumbers_.Remove(number, id);
}

FileId rg_WenJianShuJuKu::FindDirByNumber(const char* drive, uint64_t number) const {
  ZEM_FUNCTION_TAG(L"{DCE4D487-F6D9-4ADA-8078-C6E7F5E179A7}");
  if (!drive || !*drive || number == 0) return -1;
  // One list per thread: change tracking calls this once per change record.
  static zem::ThreadScratch<std::vector<FileId>> tCandidatesSlot;
  std::vector<FileId>& candidates = tCandidatesSlot.Get();
  if (candidates.capacity() < 200) candidates.reserve(200);
  // FindIds clears the list first, so nothing from an earlier call on this thread is left in it.
  if (!dirNumbers_.FindIds(number, candidates)) return -1;
  const size_t driveLength = std::strlen(drive);
  for (FileId id : candidates) {
    // Folders on different drives can share a number, so the root name picks the right one. It is
    // compared byte for byte: "d:" does not find a root named "D:".
    const NameView root = GetRootNameView(id);
    if (!root.empty() && size_t(root.length) == driveLength && zem::db::SameBytes(root.bytes, drive, int32_t(driveLength)))
      return id;
  }
  return -1;
}

FileId rg_WenJianShuJuKu::FindChildOfDirByNumber(const char* drive, uint64_t folderNumber, NameView childName) const {
  const FileId folder = FindDirByNumber(drive, folderNumber);
  return folder == -1 ? -1 : FindChildByName(folder, childName);
}

int rg_WenJianShuJuKu::RebuildTreeIndexes() {
  ZEM_FUNCTION_TAG(L"{5C240370-B83F-414A-808E-C3E17CFA2B38}");
  const zem::DatabaseTimingNodes& nodes = zem::g_databaseTimingNodes;
  {
    // Timed only when the rebuild succeeds.
    const int64_t start = databaseTiming ? zem::PerformanceStampNs() : -1;
    // On failure the child chains are not rebuilt either, and the caller gets 0.
    if (!dirNumbers_.Rebuild()) return 0;
    if (start >= 0) zem::AddTiming(databaseTimingTable, nodes.sortRebuildDirNumbers, zem::PerformanceStampNs() - start);
  }
  return RebuildChildChains();
}

int rg_WenJianShuJuKu::RebuildChildChains() {
  ZEM_FUNCTION_TAG(L"{0B7C61D9-5E1A-4F0C-9A63-2D8E4C7B15A2}");
  DatabaseStepTiming timing(*this, zem::g_databaseTimingNodes.sortRebuildChildChains);
  NoteTreeChanged();
  // Fills the root list in the same pass over the rows, in ascending id order; false means that
  // memory ran out.
  const bool built = children_.RebuildFromRows(&rootList_);
  if (!built) {
    // The roots all the same (the walks from them still work on a cleared index).
    rootList_.clear();
    for (FileId id = 0; id < rowCount_; ++id)
      if (GetLiveRow(id) && GetParent(id) == -1) rootList_.push_back(id);
  }
  if (!built)
    zem::db::ShowErrorOfferUpdate(L"子链索引重建失败: 扩容失败!", L"rg_WenJianShuJuKu::RebuildChildChains");
  return built ? 1 : 0;
}

// Checks the ancestors only, not the row of id itself, which the caller must know to be valid. A
// root gives 0.
int rg_WenJianShuJuKu::IsParentChainBroken(FileId id) const {
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth; ++step) {
    const FileId p = GetParent(a);
    if (p == -1) return 0;
    if (!IsIdValid(p)) return 1;
    a = p;
  }
  // Reached when no root turned up within kMaxTreeDepth steps, as with parents that form a loop;
  // the chain then counts as broken.
  zem::db::ShowErrorOfferUpdate(L"迭代次数过多.", L"rg_WenJianShuJuKu::IsParentChainBroken");
  return 1;
}

}  // namespace rg_Zemlok_ShuJuKu
