// Reading and writing single fields of a row through the known-field
// offsets, the parent-chain walks, the directory-size pass and the renumbering
// of name indexes before a save.
#include "engine/database/names/name_extension.h"
#include "engine/database/database.h"

#include <algorithm>

#include "engine/database/rows/db_support.h"
#include "engine/database/orders/default_order.h"
#include "engine/database/rows/page_memory.h"

namespace rg_Zemlok_ShuJuKu {

using rg_Zemlok_WenJianMing::EntryView;
using rg_Zemlok_WenJianMing::NameEntry;

namespace {
// A 48-bit value takes six bytes in the row, the low 32 bits first and the high 16 after them:
// 0x123456789ABC is held as 0x56789ABC at p and 0x1234 at p + 4. Reading eight bytes instead would
// pull in the next field.
uint64_t Load48(const uint8_t* p) {
  return uint64_t(LoadField<uint32_t>(p)) | (uint64_t(LoadField<uint16_t>(p + 4)) << 32);
}
void Store48(uint8_t* p, uint64_t v) {
  StoreField<uint32_t>(p, uint32_t(v));
  StoreField<uint16_t>(p + 4, uint16_t(v >> 32));
}
// Five bytes, the top one unsigned, so the result is never negative. A stored -1 reads back as
// 2^40 - 1.
int64_t Load40(const uint8_t* p) { return int64_t(LoadField<uint32_t>(p)) | (int64_t(p[4]) << 32); }
void Store40(uint8_t* p, int64_t v) {
  StoreField<uint32_t>(p, uint32_t(v));
  p[4] = uint8_t(uint64_t(v) >> 32);
}
constexpr uint64_t kMax48 = (1ull << 48) - 1;
// a + b within 48 bits; false when the sum would wrap.
bool Add48(uint64_t a, uint64_t b, uint64_t* sum) {
  const uint64_t s = a + b;
  // The first test catches sums past 48 bits, the second a wrap of the 64-bit addition itself. On
  // false, *sum is left unwritten, so callers must test the result before using it.
  if (s > kMax48 || s < a) return false;
  *sum = s;
  return true;
}
}  // namespace

// ---------------------------------------------------------------- getters

NameView rg_WenJianShuJuKu::GetNameView(FileId id) const {
  const uint8_t* row = GetRow(id);
  if (!row) return {};
  return names_.View(RowNameIndex(row));
}

NameView rg_WenJianShuJuKu::GetExtension(FileId id) const {
  const uint8_t* row = GetRow(id);
  // Folders report no extension even when their name has a dot, and an index of -1 means the row
  // has no name to look up.
  if (!row || RowNameIndex(row) == -1 || IsDir(id)) return {};
  const NameView name = names_.View(RowNameIndex(row));
  if (!name.bytes) return {};
  const std::string_view ext = NameExtension({name.bytes, size_t(name.length)});
  if (ext.empty()) return {};
  return {ext.data(), int32_t(ext.size())};
}

// A negative offset means the table lacks this field. Like the other numeric getters, this gives 0
// for a missing field, a row that is not live and a stored 0 alike, so callers cannot tell these
// apart by the result.
uint8_t rg_WenJianShuJuKu::GetFileType(FileId id) const {
  const uint8_t* row = GetLiveRow(id);
  const int32_t off = knownOffset_[kKnownFileType];
  return row && off >= 0 ? row[off] : 0;
}

FileId rg_WenJianShuJuKu::GetParent(FileId id) const {
  const uint8_t* row = GetLiveRow(id);
  const int32_t off = knownOffset_[kKnownParent];
  return row && off >= 0 ? LoadField<int32_t>(row + off) : -1;
}

uint64_t rg_WenJianShuJuKu::GetFileNumber(FileId id) const {
  const uint8_t* row = GetLiveRow(id);
  const int32_t off = knownOffset_[kKnownFileNumber];
  return row && off >= 0 ? LoadField<uint64_t>(row + off) : 0;
}

uint64_t rg_WenJianShuJuKu::GetSize(FileId id) const {
  const int32_t off = knownOffset_[kKnownSize];
  const uint8_t* row = off >= 0 ? GetLiveRow(id) : nullptr;
  return row ? Load48(row + off) : 0;
}

uint16_t rg_WenJianShuJuKu::GetRating(FileId id) const {
  const int32_t off = knownOffset_[kKnownRating];
  const uint8_t* row = off >= 0 ? GetLiveRow(id) : nullptr;
  return row ? LoadField<uint16_t>(row + off) : 0;
}

uint16_t rg_WenJianShuJuKu::GetAttributes(FileId id) const {
  const int32_t off = knownOffset_[kKnownAttributes];
  const uint8_t* row = off >= 0 ? GetLiveRow(id) : nullptr;
  return row ? LoadField<uint16_t>(row + off) : 0;
}

int64_t rg_WenJianShuJuKu::GetTime40(FileId id, KnownField f) const {
  const int32_t off = knownOffset_[f];
  const uint8_t* row = off >= 0 ? GetLiveRow(id) : nullptr;
  return row ? Load40(row + off) : 0;
}

double rg_WenJianShuJuKu::GetDate(FileId id, KnownField f) const {
  const int32_t off = knownOffset_[f];
  const uint8_t* row = off >= 0 ? GetLiveRow(id) : nullptr;
  return row ? FileTime40ToOleDate(Load40(row + off)) : 0.0;
}

int32_t rg_WenJianShuJuKu::GetAliasNameIndex(FileId id) const {
  // The bit is a cheap test that spares the map lookup for rows without an alias. Bit and map
  // entry must be set and cleared together; a bit with no entry still reads as -1.
  if (!aliasBits_.Test(id)) return -1;
  auto it = aliasMap_.find(id);
  return it == aliasMap_.end() ? -1 : it->second;
}

NameView rg_WenJianShuJuKu::GetAliasView(FileId id) const {
  const int32_t index = GetAliasNameIndex(id);
  return index < 0 ? NameView{} : names_.View(index);
}

// ---------------------------------------------------------------- parent chains

FileId rg_WenJianShuJuKu::GetRootId(FileId id) const {
  // An id of -1 is answered quietly; other ids outside the table bring up the error box below.
  if (id == -1) return -1;
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth; ++step) {
    if (a < 0 || a >= rowCount_) {
      zem::db::ShowErrorOfferUpdate(L"发生错误", L"rg_WenJianShuJuKu::GetRootId");
      return a;
    }
    if (!GetLiveRow(a)) return a;
    const FileId p = GetParent(a);
    if (p == -1) return a;
    a = p;
  }
  return a;
}

// Same climb as GetRootId, but a broken chain, a row that is not live or a walk past the step
// limit gives an empty view instead of the last row reached.
NameView rg_WenJianShuJuKu::GetRootNameView(FileId id) const {
  if (id == -1) return {};
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth; ++step) {
    if (a < 0 || a >= rowCount_) {
      zem::db::ShowErrorOfferUpdate(L"发生错误", L"rg_WenJianShuJuKu::GetRootNameView");
      return {};
    }
    if (!GetLiveRow(a)) return {};
    const FileId p = GetParent(a);
    if (p == -1) return GetNameView(a);
    a = p;
  }
  return {};
}

char rg_WenJianShuJuKu::GetDriveLetter(FileId id) const {
  if (!IsIdValid(id)) return 0;
  const NameView root = GetRootNameView(id);
  if (root.empty()) return 0;
  char c = root.bytes[0];
  // Only ASCII a to z is raised, so a root "c:" gives 'C'. Any other first byte comes back as it
  // is, so a nonzero result is not proof of a letter.
  if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return c;
}

// Counts the folders between the two: a direct child of ancestor gives 0, a grandchild 1. The
// result is -1 when id is the ancestor itself or does not lie below it within the step limit.
int rg_WenJianShuJuKu::GetPathDepth(FileId ancestor, FileId id) const {
  if (id == ancestor) return -1;
  FileId a = GetParent(id);
  for (int depth = 0; depth < kMaxTreeDepth; ++depth) {
    if (a == -1 || !GetLiveRow(a)) return -1;
    if (a == ancestor) return depth;
    a = GetParent(a);
  }
  return -1;
}

// ---------------------------------------------------------------- setters

int rg_WenJianShuJuKu::SetNameIndex(FileId id, int32_t nameIndex) {
  if (id < 0 || id >= rowCount_ || !EnsurePage(id)) return 0;
  // MutableRow rather than MutableLiveRow, so a row that does not count as live can be given its
  // name here. EnsurePage must have succeeded first.
  uint8_t* row = MutableRow(id);
  // An unchanged index returns before the version moves, so nothing that depends on the row order
  // is made stale for no reason.
  if (RowNameIndex(row) == nameIndex) return 1;
  ++rowOrderVersion;
  NoteTreeChanged();
  StoreField<int32_t>(row, nameIndex);
  children_.NoteRenamed(id);
  return 1;
}

int rg_WenJianShuJuKu::SetParent(FileId id, FileId parent) {
  uint8_t* row = MutableLiveRow(id);
  const int32_t off = knownOffset_[kKnownParent];
  if (!row || off < 0) return 0;
  // The old parent is read before the store overwrites it, since the child lists and the root list
  // are both corrected from it.
  const FileId old = LoadField<int32_t>(row + off);
  NoteTreeChanged();
  StoreField<int32_t>(row + off, parent);
  if (old >= 0) children_.RemoveChild(old, id);
  if (parent >= 0) children_.LinkChild(parent, id);
  // The root list holds the rows whose parent is -1. Removing before appending keeps a root that
  // is set to -1 again from being listed twice; it just moves to the end.
  if (old == -1) RemoveRootId(id);
  if (parent == -1) rootList_.push_back(id);
  return 1;
}

int rg_WenJianShuJuKu::RemoveRootId(FileId id) {
  NoteTreeChanged();
  auto it = std::find(rootList_.begin(), rootList_.end(), id);
  if (it != rootList_.end()) rootList_.erase(it);
  return 1;
}

int rg_WenJianShuJuKu::SetFileType(FileId id, uint8_t type) {
  uint8_t* row = MutableLiveRow(id);
  const int32_t off = knownOffset_[kKnownFileType];
  if (!row || off < 0) return 0;
  // Both comparisons need the old type, so they must come before the store. A change between two
  // types that are not folders notes a tree change but leaves rowOrderVersion alone.
  if (row[off] != type) NoteTreeChanged();
  // A folder's rows lie in runs apart from the files' of its name.
  if ((row[off] == kDirectoryType) != (type == kDirectoryType)) ++rowOrderVersion;
  row[off] = type;
  return 1;
}

int rg_WenJianShuJuKu::SetFileNumber(FileId id, uint64_t number) {
  uint8_t* row = MutableLiveRow(id);
  const int32_t off = knownOffset_[kKnownFileNumber];
  if (!row || off < 0) return 0;
  StoreField<uint64_t>(row + off, number);
  return 1;
}

int rg_WenJianShuJuKu::SetSize(FileId id, uint64_t size) {
  const int32_t off = knownOffset_[kKnownSize];
  uint8_t* row = off >= 0 ? MutableLiveRow(id) : nullptr;
  if (!row) return 0;
  // Bits above the 48th are dropped, not clamped: 2^48 + 5 is stored as 5.
  Store48(row + off, size & kMax48);
  return 1;
}

int rg_WenJianShuJuKu::AddSizeDelta(FileId id, int64_t delta) {
  const int32_t off = knownOffset_[kKnownSize];
  uint8_t* row = off >= 0 ? MutableLiveRow(id) : nullptr;
  if (!row) return 0;
  // Each row is adjusted from its own old size. A decrease stops at 0: 100 with a delta of -300
  // becomes 0, while a parent holding 1000 becomes 700.
  auto apply = [&](uint8_t* r) {
    const uint64_t old = Load48(r + off);
    if (delta >= 0) {
      uint64_t sum;
      if (Add48(old, uint64_t(delta), &sum)) Store48(r + off, sum);  // a wrapping sum keeps the old size
    } else {
      // Negating the smallest int64 directly would overflow. Adding 1 first gives -(2^63 - 1),
      // which can be negated, and the 1 is put back in unsigned arithmetic to reach 2^63.
      const uint64_t down = uint64_t(-(delta + 1)) + 1;  // |delta| without overflow
      Store48(r + off, down >= old ? 0 : old - down);
    }
  };
  apply(row);
  // With the option on, the same delta goes to each ancestor up to the first id without a live
  // row, or to the step limit.
  if (owner_ && owner_->ParentSizeOption()) {
    FileId a = LoadField<int32_t>(row + knownOffset_[kKnownParent]);
    for (int step = 0; step < kMaxTreeDepth; ++step) {
      uint8_t* r = MutableLiveRow(a);
      if (!r) break;
      apply(r);
      a = LoadField<int32_t>(r + knownOffset_[kKnownParent]);
    }
  }
  return 1;
}

int rg_WenJianShuJuKu::SetAttributes(FileId id, uint16_t word) {
  const int32_t off = knownOffset_[kKnownAttributes];
  uint8_t* row = off >= 0 ? MutableLiveRow(id) : nullptr;
  if (!row) return 0;
  StoreField<uint16_t>(row + off, word);
  return 1;
}

int rg_WenJianShuJuKu::SetTime40(FileId id, KnownField field, int64_t time40) {
  // Only the three time fields may pass: storing five bytes at the offset of a narrower field,
  // such as the two-byte rating, would run over its neighbour. SetDate relies on this check as
  // well.
  if (field != kKnownModifyTime && field != kKnownCreateTime && field != kKnownAccessTime) return 0;
  const int32_t off = knownOffset_[field];
  uint8_t* row = off >= 0 ? MutableLiveRow(id) : nullptr;
  if (!row) return 0;
  Store40(row + off, time40);
  return 1;
}

int rg_WenJianShuJuKu::SetDate(FileId id, KnownField f, double oleDate) {
  return SetTime40(id, f, OleDateToFileTime40(oleDate));
}

// Stores the word as given, without the clamp and without the default-order move that AddRating
// makes.
int rg_WenJianShuJuKu::SetRatingRaw(FileId id, uint16_t rating) {
  const int32_t off = knownOffset_[kKnownRating];
  uint8_t* row = off >= 0 ? MutableLiveRow(id) : nullptr;
  if (!row) return 0;
  StoreField<uint16_t>(row + off, rating);
  return 1;
}

int rg_WenJianShuJuKu::AddRating(FileId id, int32_t delta) {
  const int32_t off = knownOffset_[kKnownRating];
  uint8_t* row = off >= 0 ? MutableLiveRow(id) : nullptr;
  if (!row) return 0;
  // Only the low 16 bits of delta count, read as signed: 65535 acts as -1.
  const int16_t d = int16_t(uint16_t(uint32_t(delta) & 0xFFFF));
  const uint16_t stored = LoadField<uint16_t>(row + off);
  // A stored 0x7FFF is not adjusted. This return must stay ahead of the removal below, or the row
  // would drop out of the default order and not be put back.
  if (stored == 0x7FFF) return 0;
  const bool inOrder = defaultOrderBuilt && defaultOrderField == 0;
  // The row leaves the order under its old rating and comes back under the
  // new one (binary searches on the order's keys).
  if (inOrder) rg_Zemlok_ShuJuKu::RemoveFromDefaultOrder(*this, id);
  // The sum is formed in 32 bits and then clamped, so 32760 + 20 gives 32767 rather than wrapping
  // to a negative rating.
  const int32_t sum = std::clamp<int32_t>(int32_t(int16_t(stored)) + d, -32768, 32767);
  StoreField<uint16_t>(row + off, uint16_t(int16_t(sum)));
  if (inOrder) rg_Zemlok_ShuJuKu::InsertIntoDefaultOrder(*this, id);
  return 1;
}

int rg_WenJianShuJuKu::SetAlias(FileId id, int32_t nameIndex) {
  if (!aliasFlag_ || !IsIdValid(id)) return 0;
  if (nameIndex == -1) return RemoveAliasEntry(id);
  aliasMap_[id] = nameIndex;
  if (id >= aliasBits_.size()) {
    // Growing to the whole row count spares a resize for each later id. If it fails, the map entry
    // just made is taken out again, so that map and bits still agree.
    if (!aliasBits_.Resize(std::max(rowCount_, id + 1))) {
      aliasMap_.erase(id);
      return 0;
    }
  }
  aliasBits_.Set(id);
  return 1;
}

int rg_WenJianShuJuKu::ClearAlias(FileId id) {
  if (!CheckWriteAccess(L"rg_WenJianShuJuKu::ClearAlias")) return -1;
  if (!aliasFlag_) return -1;
  // The index has to be fetched before the entry goes, because it is the only way to the name
  // released afterwards. RemoveAliasEntry by itself releases no name.
  const int32_t old = GetAliasNameIndex(id);
  if (old < 0) return -1;
  RemoveAliasEntry(id);
  return names_.ReleaseIndexedName(old);
}

int rg_WenJianShuJuKu::RemoveAliasEntry(FileId id) {
  aliasMap_.erase(id);
  aliasBits_.Reset(id);
  return 1;
}

// ---------------------------------------------------------------- whole-table passes

int rg_WenJianShuJuKu::ComputeDirectorySizes(FileId startId) {
  const int32_t off = knownOffset_[kKnownSize];
  if (off < 0) return 0;
  const int32_t end = rowCount_;
  if (startId < 0) startId = 0;
  if (startId >= end) return 1;
  auto isDir = [&](const uint8_t* r) { return r[knownOffset_[kKnownFileType]] == kDirectoryType; };
  auto parentOf = [&](const uint8_t* r) { return LoadField<int32_t>(r + knownOffset_[kKnownParent]); };
  auto addTo = [&](uint8_t* r, uint64_t v) {
    uint64_t sum;
    if (Add48(Load48(r + off), v, &sum)) Store48(r + off, sum);
  };
  for (FileId id = startId; id < end; ++id)
    if (uint8_t* r = MutableLiveRow(id); r && isDir(r)) Store48(r + off, 0);
  for (FileId id = startId; id < end; ++id) {
    const uint8_t* r = GetLiveRow(id);
    if (!r || isDir(r)) continue;
    if (uint8_t* p = MutableLiveRow(parentOf(r))) addTo(p, Load48(r + off));
  }
  // One counter per id, indexed directly, of child folders not yet added in. It relies on
  // AllocPages returning zeroed memory.
  auto* pending = static_cast<int32_t*>(zem::db::AllocPages(size_t(end) * 4));
  if (!pending) return 0;
  for (FileId id = startId; id < end; ++id) {
    const uint8_t* r = GetLiveRow(id);
    if (!r || !isDir(r)) continue;
    const FileId p = parentOf(r);
    if (p >= startId && p < end && GetLiveRow(p) && isDir(GetLiveRow(p))) ++pending[p];
  }
  int64_t capacity = 10000, count = 0;
  auto* work = static_cast<int32_t*>(zem::db::AllocPages(size_t(capacity) * 4));
  auto append = [&](int32_t v) {
    if (count == capacity) {
      // Room grows from 10000 to 30000 to 70000 entries. The old block is freed only after the
      // copy, so on failure work still points to a valid block for the final release.
      const int64_t bigger = capacity * 2 + 10000;
      auto* fresh = static_cast<int32_t*>(zem::db::AllocPages(size_t(bigger) * 4));
      if (!fresh) return false;
      std::memcpy(fresh, work, size_t(count) * 4);
      zem::db::FreePages(work);
      work = fresh;
      capacity = bigger;
    }
    work[count++] = v;
    return true;
  };
  bool ok = work != nullptr;
  for (FileId id = startId; ok && id < end; ++id) {
    const uint8_t* r = GetLiveRow(id);
    // Folders without child folders already have their final size after the file pass, so they
    // start the queue.
    if (r && isDir(r) && pending[id] == 0) ok = append(id);
  }
  // The list grows while it is read, and append may move it, so entries are reached by index and
  // never by a kept pointer. Folders whose parent links form a loop never count down to 0, so they
  // stay out and the loop still ends.
  for (int64_t i = 0; ok && i < count; ++i) {
    const FileId d = work[i];
    const uint8_t* r = GetLiveRow(d);
    const FileId p = parentOf(r);
    uint8_t* pr = MutableLiveRow(p);
    if (!pr) continue;
    const uint64_t size = Load48(r + off);
    if (size > 0) addTo(pr, size);
    // The counter goes down even for a child of size 0; otherwise the parent would never be
    // queued. It joins the list when its last child folder is in, so its total is complete when
    // passed on.
    if (p >= startId && p < end && --pending[p] == 0) ok = append(p);
  }
  zem::db::FreePages(work);
  zem::db::FreePages(pending);
  return ok ? 1 : 0;
}

void rg_WenJianShuJuKu::RemapNameIndexes() {
  std::vector<int32_t> mapping;
  if (!names_.RenumberSorted(mapping) || mapping.empty()) return;
  NoteTreeChanged();
  const int32_t n = int32_t(mapping.size());
  for (FileId id = 0; id < rowCount_; ++id) {
    const uint8_t* row = GetLiveRow(id);
    if (!row) continue;
    const int32_t old = RowNameIndex(row);
    // Each row is visited once and mapped from its old index, so with 3 to 5 and 5 to 2 in the
    // mapping, a row at 3 ends at 5. A mapping of -1 leaves the row as it is. SetNameIndex also
    // keeps the child lists and rowOrderVersion in step.
    if (old != -1 && old >= 0 && old < n && mapping[size_t(old)] != -1) SetNameIndex(id, mapping[size_t(old)]);
  }
  // Aliases refer to the same name indexes, so they must be mapped too, or they would show other
  // names after the renumbering.
  for (auto& entry : aliasMap_) {
    const int32_t old = entry.second;
    if (old >= 0 && old < n && mapping[size_t(old)] != -1) entry.second = mapping[size_t(old)];
  }
}

}  // namespace rg_Zemlok_ShuJuKu
