// Candidate narrowing. The bit arrays are one bit per row slot, made once
// per call; the folder walks are bounded by the input size (a bigger set
// would not help), by the tree depth limit and by the row count (a damaged
// sibling chain cannot loop), and test cancellation as they go.
#include "engine/sql/run/sql_narrowing.h"

#include <atomic>

#include "engine/database/database.h"
#include "engine/database/tree/tree_index.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/run/sql_run_host.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;
using zem::FileId;

namespace {

constexpr int32_t kCancelStride = 16384;
std::atomic<bool> gNarrowingEnabled{true};

bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

class RowBits {
 public:
  explicit RowBits(int32_t rows) : words_(size_t(rows) / 64 + 1, 0) {}
  void Set(FileId id) { words_[size_t(id) >> 6] |= uint64_t(1) << (id & 63); }
  bool Test(FileId id) const { return (words_[size_t(id) >> 6] >> (id & 63)) & 1; }

 private:
  std::vector<uint64_t> words_;
};

// A child of `folder` that the chain may still list after a change: only
// live rows that name the folder as parent count.
bool IsChildOf(const rg_WenJianShuJuKu& db, FileId child, FileId folder, int32_t rows) {
  return child >= 0 && child < rows && db.IsIdValid(child) && db.GetParent(child) == folder;
}

struct SubtreeWalk {
  const rg_WenJianShuJuKu& db;
  const SqlRunHost* host;
  int32_t rows;
  int32_t minimumDepth;
  int64_t markLimit;
  RowBits& bits;
  int64_t visited = 0;
  int64_t marked = 0;
};

// Marks the rows below `folder` at least minimumDepth levels down; false
// when cancelled, past the mark limit, too deep or looping.
bool MarkSqlSubtree(SubtreeWalk& w, FileId folder, int depth) {
  if (depth >= rg_Zemlok_ShuJuKu::kMaxTreeDepth) return false;
  const auto& index = w.db.ChildIndex();
  for (FileId c = index.GetFirstChild(folder); c != -1; c = index.NextSibling(c)) {
    ++w.visited;
    if (w.visited % kCancelStride == 0 && Cancelled(w.host)) return false;
    if (w.visited > int64_t(w.rows) * 2) return false;  // a chain that loops
    if (w.marked >= w.markLimit) return false;
    if (!IsChildOf(w.db, c, folder, w.rows)) continue;
    if (depth + 1 >= w.minimumDepth) {
      w.bits.Set(c);
      ++w.marked;
    }
    if (w.db.IsDir(c) && !MarkSqlSubtree(w, c, depth + 1)) return false;
  }
  return true;
}

// Equal values or a contradiction; false for a contradiction.
bool SingleValue(const std::vector<int64_t>& values, int64_t* value) {
  for (size_t i = 1; i < values.size(); ++i)
    if (values[i] != values[0]) return false;
  if (!values.empty()) *value = values[0];
  return true;
}

// Resolves path texts to row ids; false means no narrowing.
bool ResolvePaths(const rg_WenJianShuJuKu& db, const std::vector<std::string>& texts, int32_t rows,
                  std::vector<int64_t>& ids) {
  for (std::string t : texts) {
    if (t.empty()) return false;
    if (t.size() > 1 && t.back() == '\\') t.pop_back();
    const FileId id = db.FindIdByPath(t.data(), int32_t(t.size()));
    if (id < 0 || id >= rows) return false;
    ids.push_back(id);
  }
  return true;
}

}  // namespace

void SetSqlNarrowingEnabled(bool enabled) { gNarrowingEnabled.store(enabled); }
bool SqlNarrowingEnabled() { return gNarrowingEnabled.load(); }

std::string SqlLikeLiteralPrefix(const std::string& pattern, bool* exact) {
  *exact = false;
  std::string prefix;
  if (pattern.empty()) return prefix;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    if (c == '%' || c == '_') return prefix;
    if (c == '\\') {
      if (i + 1 >= pattern.size()) return std::string();
      prefix += pattern[++i];
      continue;
    }
    prefix += c;
  }
  *exact = true;
  return prefix;
}

void CollectSqlSeekKeys(const SqlNodeArray& nodes, int32_t index, bool collecting, SqlSeekKeys& keys, int depth) {
  const rg_SQLBianYiBiaoDaShi* n = nodes.At(index);
  if (!n || !collecting || depth > 1000) return;
  // Below an OR or a NOT nothing contributes, so only AND is walked.
  if (n->kind == kNodeAnd) {
    for (int32_t i = 0; i < n->children.count(); ++i) CollectSqlSeekKeys(nodes, n->children[i], true, keys, depth + 1);
    return;
  }
  if (n->kind == kNodeLeaf) {
    if (n->rightColumnId != 0 || n->exprKind != 0 || n->outerExprKind != 0) return;
    const bool path = n->columnId == kColPath, parentPath = n->columnId == kColParentPath;
    if ((path || parentPath) && n->op == kOpEq) {
      (path ? keys.paths : keys.parentPaths).push_back(n->textValue);
    } else if ((path || parentPath) && n->op == kOpLike) {
      if (keys.prefixColumn != 0) return;
      bool exact = false;
      const std::string prefix = SqlLikeLiteralPrefix(n->textValue, &exact);
      if (exact) {
        (path ? keys.paths : keys.parentPaths).push_back(prefix);
      } else if (prefix.size() > 2 && prefix.back() == '\\') {
        keys.prefix = prefix;
        keys.prefixColumn = n->columnId;
      }
    } else if ((n->columnId == kColID || n->columnId == kColParentID) && n->op == kOpEq) {
      (n->columnId == kColID ? keys.ids : keys.parentIds).push_back(n->intValue);
    }
    return;
  }
  if (n->kind == kNodeItemList && n->op != kOpNe && n->valueClass == kClassInteger && n->intList.size() == 1 &&
      !n->itemOps.empty()) {
    for (int32_t op : n->itemOps)
      if (op != kOpEq) return;
    if (n->columnId == kColID) keys.ids.push_back(n->intList[0]);
    else if (n->columnId == kColParentID) keys.parentIds.push_back(n->intList[0]);
  }
}

int NarrowSqlCandidates(const rg_WenJianShuJuKu& db, const SqlRunHost* host, const rg_SQLPGChaXunJiHua& plan,
                        SqlIdView input, rg_DaYeShuZu_int& candidates) {
  if (!SqlNarrowingEnabled() || plan.whereNodes.empty()) return kNoNarrowing;
  SqlSeekKeys keys;
  CollectSqlSeekKeys(plan.whereNodes, plan.whereNodes.count() - 1, true, keys);
  if (keys.ids.empty() && keys.parentIds.empty() && keys.paths.empty() && keys.parentPaths.empty() &&
      keys.prefixColumn == 0)
    return kNoNarrowing;
  const int32_t rows = db.RowCount();
  auto empty = [&] {
    candidates.SetCountDiscard(0);
    return kNarrowed;
  };
  std::vector<int64_t> ids = keys.ids, parents = keys.parentIds;
  int64_t id = -1, parent = -1;
  if (!SingleValue(ids, &id) || !SingleValue(parents, &parent)) return empty();
  if (!ResolvePaths(db, keys.paths, rows, ids) || !ResolvePaths(db, keys.parentPaths, rows, parents))
    return kNoNarrowing;
  if (!SingleValue(ids, &id) || !SingleValue(parents, &parent)) return empty();
  // A drive root's parent id is -1: that value holds for rows, it only gives
  // no child list to seek.
  const bool hasId = !ids.empty(), hasParent = !parents.empty() && parent != -1;
  if (hasId && (id < 0 || id >= rows)) return empty();
  if (hasParent && (parent < 0 || parent >= rows)) return empty();

  std::unique_ptr<RowBits> parentBits, subtreeBits;
  if (hasParent) {
    parentBits = std::make_unique<RowBits>(rows);
    const auto& index = db.ChildIndex();
    const FileId p = FileId(parent);
    int64_t counted = 0, visited = 0;
    for (FileId c = index.GetFirstChild(p); c != -1; c = index.NextSibling(c)) {
      if (visited % kCancelStride == 0 && Cancelled(host)) return kNoNarrowing;
      if (++visited > int64_t(rows) * 2) return kNoNarrowing;  // a chain that loops
      if (!IsChildOf(db, c, p, rows)) continue;
      parentBits->Set(c);
      if (++counted >= input.count) return kNoNarrowing;
    }
  }
  if (keys.prefixColumn != 0) {
    std::string prefix = keys.prefix;
    prefix.pop_back();
    const FileId folder = db.FindIdByPath(prefix.data(), int32_t(prefix.size()));
    if (folder >= 0 && folder < rows) {
      subtreeBits = std::make_unique<RowBits>(rows);
      SubtreeWalk walk{db, host, rows, keys.prefixColumn == kColPath ? 1 : 2, input.count, *subtreeBits};
      if (!MarkSqlSubtree(walk, folder, 0)) return kNoNarrowing;
    }
  }
  if (!hasId && !parentBits && !subtreeBits) return kNoNarrowing;

  // A bit test per id: one pass on this thread costs less than handing it out.
  rg_DaYeShuZu_int kept;
  for (int32_t i = 0; i < input.count; ++i) {
    if (i % kCancelStride == 0 && Cancelled(host)) return kNoNarrowing;
    const FileId x = input.data[i];
    if (x < 0 || x >= rows) continue;
    if (hasId && x != id) continue;
    if (parentBits && !parentBits->Test(x)) continue;
    if (subtreeBits && !subtreeBits->Test(x)) continue;
    if (kept.Push(x) < 0) return kNoNarrowing;
  }
  candidates.swap(kept);
  return kNarrowed;
}

}  // namespace rg_Zemlok_SQL
