// Context operations the script tables share: rows, parent walks (bounded
// at 256 steps, never a box: these run on search workers), child chains,
// subtree walks, cancellation polls, the wildcard matcher and the regex
// cache of db.match.
#define PCRE2_CODE_UNIT_WIDTH 8

#include <pcre2.h>

#include "engine/lua/lua_host.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/files/drives.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

using namespace rg_Zemlok_ShuJuKu;

// Answers scripts' questions about indexed rows. The climbs and child walks test ids through
// RowOf, so an id out of range or without a live row ends or is skipped there. Parents come from a
// field of the row, children from the database's child index, and WalkChain checks the second
// against the first. The list and subtree walks keep their cursors in the context, bind one row at
// a time and poll for a cancel. Compiled regexes belong to the context, and this destructor frees
// them.
rg_LuaVMShangXiaWen::~rg_LuaVMShangXiaWen() { ClearRegexCache(); }

const uint8_t* rg_LuaVMShangXiaWen::RowOf(int64_t id) const {
  if (!database || id < 0 || id >= rowCount) return nullptr;
  return database->GetLiveRow(FileId(id));
}

// A result of -1 covers a dead row, a parent field that is off and a stored -1 alike. A caller
// that must tell them apart checks RowOf and FieldOn first, as DriveRootOf does.
FileId rg_LuaVMShangXiaWen::ParentOf(FileId id) const {
  const uint8_t* row = RowOf(id);
  const int32_t off = fieldOffsets[kKnownParent];
  return row && off >= 0 ? LoadField<int32_t>(row + off) : -1;
}

int32_t rg_LuaVMShangXiaWen::DepthOf(FileId id) const {
  if (id < 0 || !FieldOn(kKnownParent)) return 0;
  int32_t depth = 0;
  FileId a = id;
  while (depth < kMaxClimb) {
    const FileId p = ParentOf(a);
    // For Y:\a\b.txt the climb goes from b.txt to a to Y: and gives 2; a root gives 0. A row that
    // is its own parent ends it, and kMaxClimb ends a chain that runs in a circle.
    if (p == -1 || p == a || !RowOf(p)) break;
    ++depth;
    a = p;
  }
  return depth;
}

// On a broken chain this gives the last live row reached, possibly id itself, where DriveRootOf
// gives -1.
FileId rg_LuaVMShangXiaWen::RootOf(FileId id) const {
  FileId a = id;
  for (int32_t step = 0; step < kMaxClimb; ++step) {
    const FileId p = ParentOf(a);
    if (p < 0 || p == a || !RowOf(p)) break;
    a = p;
  }
  return a;
}

FileId rg_LuaVMShangXiaWen::DriveRootOf(FileId id) const {
  // With the parent field off ParentOf gives -1 for every row, and without this test each row
  // would pass as its own drive root.
  if (!RowOf(id) || !FieldOn(kKnownParent)) return -1;
  FileId a = id;
  for (int32_t step = 0; step < kMaxClimb; ++step) {
    const FileId p = ParentOf(a);
    if (p == -1 || p == a) return a;
    if (p < -1 || !RowOf(p)) return -1;
    a = p;
  }
  return -1;
}

// The comparison starts at the parent of id, so a folder is not under itself just by being the
// same row.
bool rg_LuaVMShangXiaWen::IsUnder(FileId id, FileId dir) const {
  if (!RowOf(id) || !RowOf(dir)) return false;
  FileId a = id;
  for (int32_t step = 0; step < kMaxClimb; ++step) {
    const FileId p = ParentOf(a);
    if (p < 0 || p == a || !RowOf(p)) return false;
    if (p == dir) return true;
    a = p;
  }
  return false;
}

// Gives -1 when no drive root or no name is found, and 0 when the name does not begin with a
// letter. A drive in the database's own letter list gives 3 without the system being asked.
int32_t rg_LuaVMShangXiaWen::DriveTypeOf(FileId id) const {
  const FileId root = DriveRootOf(id);
  if (root < 0 || !database) return -1;
  const NameView name = database->GetNameView(root);
  if (!name.bytes || name.length <= 0) return -1;
  char letter = name.bytes[0];
  if (letter >= 'a' && letter <= 'z') letter = char(letter - 32);
  if (letter < 'A' || letter > 'Z') return 0;
  const zem::Text want = zem::Text(1, wchar_t(letter)) + L":";
  for (const zem::Text& d : GetDriveLetters(*database))
    if (d == want) return 3;
  return int32_t(tolvar_file::GetDriveTypeOfLetter(wchar_t(letter)));
}

namespace {
// Children of p in chain order that are live rows whose parent is p (every
// live link when the parent field is off); gives up after limit links.
template <class Visit>
void WalkChain(const rg_LuaVMShangXiaWen& c, FileId p, int64_t& links, int64_t limit, Visit&& visit) {
  const auto& index = c.database->ChildIndex();
  for (FileId ch = index.GetFirstChild(p); ch >= 0 && links < limit; ch = index.NextSibling(ch)) {
    // Links to skipped rows count too, so a chain that loops still uses up the limit. The counter
    // belongs to the caller, which lets a subtree walk spend one budget over many chains.
    ++links;
    if (!c.RowOf(ch)) continue;
    if (c.FieldOn(kKnownParent) && c.ParentOf(ch) != p) continue;
    if (!visit(ch)) return;
  }
}
bool IsDirRow(const rg_LuaVMShangXiaWen& c, FileId id) {
  const uint8_t* row = c.RowOf(id);
  const int32_t off = c.fieldOffsets[kKnownFileType];
  // With the type field off no row is a directory, so the subtree walks then stay on the first
  // level.
  return row && off >= 0 && row[off] == kDirectoryType;
}
}  // namespace

int32_t rg_LuaVMShangXiaWen::ChildCountOf(FileId id) const {
  if (!database || id < 0) return -1;
  int64_t links = 0;
  int32_t n = 0;
  WalkChain(*this, id, links, int64_t(rowCount) + 1, [&](FileId) { return ++n, true; });
  return n;
}

int32_t rg_LuaVMShangXiaWen::CountChildrenOfKind(FileId id, int32_t kind) const {
  if (!database || id < 0 || !FieldOn(kKnownFileType)) return -1;
  int64_t links = 0;
  int32_t n = 0;
  bool cancelled = false;
  WalkChain(*this, id, links, int64_t(rowCount) + 1, [&](FileId ch) {
    // The cancel is looked at when the link count is a multiple of 65536. The result -2 keeps a
    // cancelled count apart from -1, an unusable request.
    if ((links & 0xFFFF) == 0 && Cancelled()) return cancelled = true, false;
    if (IsDirRow(*this, ch) == (kind == 1)) ++n;
    return true;
  });
  return cancelled ? -2 : n;
}

int32_t rg_LuaVMShangXiaWen::CountSubtree(FileId id, int32_t mode) const {
  if (!database || !RowOf(id)) return -1;
  // The stack holds directories whose children are still to be read, so deep trees cost no
  // recursion. Mode 0 counts non-directories, 1 directories, 2 both; the starting row is not
  // counted.
  std::vector<FileId> stack{id};
  int64_t links = 0;
  const int64_t limit = int64_t(rowCount) + 1;
  int32_t n = 0;
  bool cancelled = false;
  while (!stack.empty() && links < limit && !cancelled) {
    const FileId d = stack.back();
    stack.pop_back();
    WalkChain(*this, d, links, limit, [&](FileId ch) {
      if ((links & 0xFFFF) == 0 && Cancelled()) return cancelled = true, false;
      if (IsDirRow(*this, ch)) {
        if (mode == 1 || mode == 2) ++n;
        stack.push_back(ch);
      } else if (mode == 0 || mode == 2) {
        ++n;
      }
      return true;
    });
  }
  return cancelled ? -2 : n;
}

int32_t rg_LuaVMShangXiaWen::CollectSubtree(FileId id) {
  subtreeIds.clear();
  subtreeCursor = 0;
  subtreeCount = 0;
  if (!database || !RowOf(id)) return -1;
  // A folder's children are listed together, and the folder pushed last is opened next: with
  // children A, b and C, where A and C are folders, the list runs A, b, C, then what is in C, then
  // what is in A.
  std::vector<FileId> stack{id};
  int64_t links = 0;
  const int64_t limit = int64_t(rowCount) + 1;
  bool cancelled = false;
  while (!stack.empty() && links < limit && !cancelled) {
    const FileId d = stack.back();
    stack.pop_back();
    WalkChain(*this, d, links, limit, [&](FileId ch) {
      if ((links & 0xFFFF) == 0 && Cancelled()) return cancelled = true, false;
      subtreeIds.push_back(ch);
      if (IsDirRow(*this, ch)) stack.push_back(ch);
      return true;
    });
  }
  if (cancelled) {
    // subtreeCount is still 0 here, so no partial list can be iterated.
    subtreeIds.clear();
    return -2;
  }
  subtreeCount = int32_t(subtreeIds.size());
  return subtreeCount;
}

bool rg_LuaVMShangXiaWen::Cancelled() const {
  // The parallel loops reset the context before they start: the cancelled
  // fingerprint keeps a cancel that came earlier.
  if (cancel && (cancel->is_group_execution_cancelled() ||
                 (result && result->cancelledFingerprint.load(std::memory_order_relaxed) == fingerprint)))
    return true;
  // A search whose input has moved on to another fingerprint counts as cancelled, as does one
  // whose effective value is 0.
  return result && (result->effective.load(std::memory_order_relaxed) == 0 ||
                    result->input.fingerprint.load(std::memory_order_relaxed) != fingerprint);
}

bool rg_LuaVMShangXiaWen::PollCancel() {
  // True means go on. The progress call is made once in kPollSteps steps, and its answer of -1
  // stops the walk.
  if (stepCounter % kPollSteps != 0 || !result) return true;
  if (Cancelled()) return false;
  return result->FireProgress(fingerprint, result->input.GetKeyword(), boundPosition, int32_t(boundId)) != -1;
}

// Gives 1 with the next live row bound, 0 at the end of the list and 2 on a cancel.
int32_t rg_LuaVMShangXiaWen::NextListedId(bool wildcardOnly) {
  if (!scanIds) return 0;
  while (idsCursor < scanCount) {
    const int32_t position = idsCursor++;
    const FileId id = scanIds[position];
    if (id < 0) continue;
    const uint8_t* row = RowOf(id);
    if (!row) continue;
    Bind(id, row, position);
    // Counted before the wildcard test, so a pattern that matches nothing still reaches the polls.
    ++stepCounter;
    if (!PollCancel()) return 2;
    if (wildcardOnly && !MatchWildcard(id)) continue;
    return 1;
  }
  return 0;
}

int32_t rg_LuaVMShangXiaWen::PrepareWildcard(const std::string& pattern) {
  if (pattern.empty()) return 0;
  if (wildcardReady && pattern == lastPattern) return 1;
  // The old pattern is dropped before compiling, so a failed compile leaves nothing ready and
  // MatchWildcard gives false.
  wildcard.Clear();
  wildcardReady = false;
  lastPattern.clear();
  if (wildcard.Compile(pattern.c_str(), zem::kEncodingUtf8, u'|', u' ', 1, 1) <= 0) return 0;
  wildcardReady = true;
  lastPattern = pattern;
  return 1;
}

bool rg_LuaVMShangXiaWen::MatchWildcard(FileId id) const {
  if (!wildcardReady || !database) return false;
  const NameView name = database->GetNameView(id);
  if (!name.bytes) return false;
  return wildcard.Match(0, name.bytes, name.length, 0, kWildcardMatchFlags, nullptr) >= 0;
}

int32_t rg_LuaVMShangXiaWen::CompileRegex(const std::string& pattern, int32_t* errorCode, size_t* errorOffset) {
  // A full cache is emptied as a whole, so an entry index from an earlier call must not be used
  // after this one.
  if (int32_t(regexCache.size()) >= kRegexCacheSize) ClearRegexCache();
  int code = 0;
  PCRE2_SIZE offset = 0;
  // MATCH_INVALID_UTF: a name with invalid UTF-8 from a damaged index never
  // reaches a matcher called without the UTF check.
  const uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  pcre2_code* re =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &code, &offset, nullptr);
  if (!re) {
    *errorCode = code;
    *errorOffset = offset;
    return -1;
  }
  // The result can be ignored: without JIT code pcre2_match runs the pattern in its interpreter.
  pcre2_jit_compile(re, PCRE2_JIT_COMPLETE);
  pcre2_match_data* md = pcre2_match_data_create_from_pattern(re, nullptr);
  if (!md) {
    pcre2_code_free(re);
    *errorCode = 0;
    *errorOffset = 0;
    return -1;
  }
  // From here the cache owns both pointers, and ClearRegexCache releases them.
  regexCache.push_back({pattern, re, md, {}});
  regexCache.back().texts.Build(pattern.data(), int32_t(pattern.size()), options);
  return int32_t(regexCache.size()) - 1;
}

void rg_LuaVMShangXiaWen::ClearRegexCache() {
  for (auto& e : regexCache) {
    pcre2_match_data_free(e.matchData);
    pcre2_code_free(e.code);
  }
  regexCache.clear();
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
