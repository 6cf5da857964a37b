// Subquery row lists and the evaluation of kinds 7, 14 and 15. The lists are
// filled on the calling thread before a parallel pass; during the pass they
// and their lookup sets are only read.
#include "engine/sql/subqueries/sql_subquery.h"
#include "engine/foundation/threads/thread_scratch.h"

#include <vector>

#include "engine/database/database.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/run/sql_run_host.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

namespace {

// Decides EXISTS, IN and ANY/ALL conditions for one outer row at a time. Precomputing runs each
// inner WHERE over the table once and stores the matching row ids, plus, for IN and ANY/ALL, the
// distinct values with their smallest and largest. The evaluators probe that form when the node is
// marked ready; otherwise they scan the table again for the outer row at hand. Long scans ask for
// cancellation every 16384 rows, and a cancelled one makes the condition false.
constexpr int32_t kCancelStride = 16384;

// Without a host nothing can cancel.
bool Cancelled(const SqlRunHost* host) { return host && host->IsCancelled(); }

int32_t RootOf(const rg_SQLBianYiBiaoDaShi& n) { return n.children.count() > 0 ? n.children[0] : -1; }

bool LikeOperator(int32_t op) { return op == kOpLike || op == kOpNotLike || op == kOpILike || op == kOpNotILike; }

// One column value of a row as an owned text (FileContent released).
void ReadText(const rg_WenJianShuJuKu& db, FileId id, int32_t column, const SqlRunHost* host, std::string& out) {
  SqlTextValue v = SqlColumnTextValue(db, id, column, host, -1);
  // Copied before the release below, after which the value's bytes must not be read. A null
  // pointer becomes an empty text.
  out.assign(v.data ? v.data : "", size_t(v.length));
  SqlReleaseColumnValue(v, column);
}

// A FileContent value stands in the sets by its digest.
void ReadKey(const rg_WenJianShuJuKu& db, FileId id, int32_t column, const SqlRunHost* host, std::string& out) {
  if (column != kColFileContent) {
    ReadText(db, id, column, host, out);
    return;
  }
  SqlTextValue v = SqlColumnTextValue(db, id, column, host, -1);
  // Hashed straight from the reader's value, so the file's contents are not copied into out.
  out = SqlTextMd5(v);
  SqlReleaseColumnValue(v, column);
}

// The outer row's values: one, or for AnyParent the row's and its
// ancestors' non-empty names. The texts are kept between rows, so a row
// allocates nothing once they have grown (workers would queue on the heap).
struct OuterValues {
  // Entries from count onward are leftovers of earlier rows and must not be read.
  std::vector<std::string> texts;
  size_t count = 0;
  // Hands out a buffer that may still hold an old text, so the caller must assign it. A later call
  // can grow the vector and invalidate the reference.
  std::string& Next() {
    if (count == texts.size()) texts.emplace_back();
    return texts[count++];
  }
  const std::string* begin() const { return texts.data(); }
  const std::string* end() const { return texts.data() + count; }
};

void OuterTexts(const rg_WenJianShuJuKu& db, FileId id, int32_t column, const SqlRunHost* host, OuterValues& out) {
  // Resets the count only; clearing the vector would free the buffers it is meant to keep.
  out.count = 0;
  if (column != kColAnyParent) {
    ReadText(db, id, column, host, out.Next());
    return;
  }
  FileId a = id;
  // The step limit ends the climb even if the parent links form a loop. A file a.txt in C:\docs
  // gives "a.txt", "docs", "C:", in that order.
  for (int step = 0; step < rg_Zemlok_ShuJuKu::kMaxTreeDepth && db.IsIdValid(a); ++step) {
    const auto n = db.GetNameView(a);
    if (n.length > 0) out.Next().assign(n.bytes, size_t(n.length));
    a = db.GetParent(a);
    if (a == -1) break;
  }
}

// One quantified item: outer value against one inner value.
bool TextItemHolds(int32_t op, std::string_view outer, std::string_view inner, const SqlRunHost* host) {
  // Relies on the comparison codes from kOpEq to kOpGe being consecutive.
  if (op >= kOpEq && op <= kOpGe) return CompareSqlText(op, outer, inner);
  // The inner value is the pattern and the outer value the text matched against it.
  if (op == kOpLike || op == kOpILike) return SqlLikeMatch(outer, inner, op == kOpILike, host);
  if (op == kOpNotLike || op == kOpNotILike) return !SqlLikeMatch(outer, inner, op == kOpNotILike, host);
  return false;
}

// Walks the candidate rows of a node (the filled list, or the live rows
// that pass the inner WHERE) until `visit` returns true; false when the
// walk was cancelled.
template <class Visit>
bool WalkCandidates(const rg_WenJianShuJuKu& db, const rg_SQLBianYiBiaoDaShi& n, const SqlNodeArray& nodes,
                    int32_t slot, const SqlRunHost* host, Visit&& visit) {
  // The true returned here says only that the walk was not cancelled; what was found reaches the
  // caller through variables the visitor captured.
  if (n.subqueryReady) {
    for (int32_t i = 0; i < n.subqueryRows.count(); ++i)
      if (visit(FileId(n.subqueryRows[i]))) return true;
    return true;
  }
  // The fallback costs a table scan per outer row, with the inner WHERE tested on each live row.
  const int32_t root = RootOf(n);
  const int32_t rows = db.RowCount();
  for (FileId id = 0; id < rows; ++id) {
    // The test also fires at id 0, so a query already cancelled does no work here.
    if (id % kCancelStride == 0 && Cancelled(host)) return false;
    if (!db.IsIdValid(id)) continue;
    if (root >= 0 && !EvaluateSqlNode(db, id, nodes, root, slot, host)) continue;
    if (visit(id)) return true;
  }
  return true;
}

// ANY / ALL from the lookup form; false in *decided when only a walk can say.
bool QuantifiedFromValues(const SqlSubqueryValues& v, int32_t op, bool all, std::string_view x, int64_t xi,
                          bool* decided, const SqlRunHost* host) {
  *decided = true;
  const size_t distinct = v.text ? v.texts.size() : v.ints.size();
  // When the set holds digests, x must be a digest too; the callers see to that.
  auto contains = [&] { return v.text ? v.texts.find(x) != v.texts.end() : v.ints.count(xi) > 0; };
  auto compare = [&](bool useMax) {
    return v.text ? CompareSqlText(op, x, useMax ? v.maxText : v.minText)
                  : CompareSqlInt(op, xi, useMax ? v.maxInt : v.minInt);
  };
  // Over an empty set ALL holds and ANY does not, whatever the operator.
  if (distinct == 0) return all;
  switch (op) {
    // "= ALL" needs the set to be x alone: for x = 5, {5} holds and {5, 6} does not.
    case kOpEq: return all ? distinct == 1 && contains() : contains();
    // "<> ANY" holds as soon as two distinct values exist, since x cannot equal both. With one
    // value it must differ from x.
    case kOpNe: return all ? !contains() : distinct >= 2 || !contains();
    case kOpLt:
    // For x = 5 and the set {3, 9}, "< ANY" compares with 9 and holds, while "< ALL" compares with
    // 3 and fails.
    case kOpLe: return compare(!all);  // ANY: below the largest; ALL: below the smallest
    case kOpGt:
    // The mirror case: with the same numbers "> ANY" compares with 3 and holds, "> ALL" with 9 and
    // fails.
    case kOpGe: return compare(all);
    default: break;
  }
  if (!v.text) return false;  // no other operator holds on integers
  if (!LikeOperator(op)) return false;
  // A pattern cannot be matched from a digest, so the caller has to read the contents again. The
  // range operators above still work, because the smallest and largest are kept as raw text.
  if (v.digests) {
    *decided = false;
    return false;
  }
  for (const std::string& inner : v.texts) {
    const bool holds = TextItemHolds(op, x, inner, host);
    if (all && !holds) return false;
    if (!all && holds) return true;
  }
  return all;
}

}  // namespace

bool IsSqlSubqueryNode(const rg_SQLBianYiBiaoDaShi& n) {
  return n.kind == kNodeExists || n.kind == kNodeInSubquery || n.kind == kNodeAnyAll;
}

bool HasSqlSubqueries(const SqlNodeArray& nodes) {
  for (int32_t i = 0; i < nodes.count(); ++i)
    if (IsSqlSubqueryNode(nodes[i])) return true;
  return false;
}

// Goes in array order. The compilers append an inner WHERE before its subquery node, so a nested
// subquery is ready by the time the enclosing one evaluates it. After a cancellation the remaining
// nodes stay unready.
void PrecomputeSqlSubqueries(const rg_WenJianShuJuKu& db, const SqlNodeArray& nodes, const SqlRunHost* host) {
  for (int32_t i = 0; i < nodes.count(); ++i) {
    // The array is const but its nodes are written here, which is why no other thread may be
    // evaluating them yet.
    rg_SQLBianYiBiaoDaShi& n = nodes[i];
    if (!IsSqlSubqueryNode(n) || n.subqueryReady) continue;
    if (!PrecomputeSqlSubquery(db, n, nodes, host)) return;
  }
}

bool PrecomputeSqlSubquery(const rg_WenJianShuJuKu& db, rg_SQLBianYiBiaoDaShi& n, const SqlNodeArray& nodes,
                           const SqlRunHost* host) {
  // Cleared first and set again only at the end. A cancelled fill leaves a partial row list
  // behind, but the evaluators ignore it while this is 0.
  n.subqueryReady = 0;
  n.subqueryValues.reset();
  n.subqueryRows.SetCountDiscard(0);
  const int32_t root = RootOf(n);
  const int32_t rows = db.RowCount();
  for (FileId id = 0; id < rows; ++id) {
    if (id % kCancelStride == 0 && Cancelled(host)) return false;
    if (!db.IsIdValid(id)) continue;
    if (root >= 0 && !EvaluateSqlNode(db, id, nodes, root, 0, host)) continue;
    n.subqueryRows.Push(id);  // an id that cannot be stored is left out
  }
  // EXISTS needs nothing beyond the row count.
  if (n.kind != kNodeExists) {
    auto values = std::make_shared<SqlSubqueryValues>();
    values->text = n.subValueClass == kClassText;
    values->digests = n.subColumnId == kColFileContent;
    std::string key, raw;
    for (int32_t i = 0; i < n.subqueryRows.count(); ++i) {
      if (i % kCancelStride == 0 && Cancelled(host)) return false;
      const FileId id = n.subqueryRows[i];
      if (values->text) {
        ReadText(db, id, n.subColumnId, host, raw);
        if (values->digests) {
          // Uses the same digest as ReadKey and the evaluators, so that equal contents meet in the
          // set.
          key = SqlTextMd5({raw.data(), int64_t(raw.size()), false});
          values->texts.insert(key);
        } else {
          values->texts.insert(raw);
        }
        // The first value is taken without comparing; otherwise the starting minimum would compete
        // with real values. With digests this still compares the raw text.
        if (!values->any || CompareSqlText(kOpLt, raw, values->minText)) values->minText = raw;
        if (!values->any || CompareSqlText(kOpGt, raw, values->maxText)) values->maxText = raw;
      } else {
        const int64_t x = SqlColumnIntValue(db, id, n.subColumnId);
        values->ints.insert(x);
        if (!values->any || x < values->minInt) values->minInt = x;
        if (!values->any || x > values->maxInt) values->maxInt = x;
      }
      values->any = true;
    }
    // Attached only once complete, so a cancelled loop leaves no half-filled set on the node.
    n.subqueryValues = std::move(values);
  }
  n.subqueryReady = 1;
  return true;
}

// The outer row is not used: the subquery cannot refer to it, so the answer is the same for every
// row.
bool EvaluateSqlExists(const rg_WenJianShuJuKu& db, FileId, const SqlNodeArray& nodes, int32_t index, int32_t slot,
                       const SqlRunHost* host) {
  const rg_SQLBianYiBiaoDaShi* n = nodes.At(index);
  if (!n) return false;
  if (n->subqueryReady) return n->subqueryRows.count() > 0;
  bool found = false;
  // The assignment doubles as the return value true, which ends the walk at the first match.
  WalkCandidates(db, *n, nodes, slot, host, [&](FileId) { return found = true; });
  return found;
}

// Looks for an equal inner value and inverts the result for NOT IN. An empty set therefore gives
// IN false and NOT IN true.
bool EvaluateSqlInSubquery(const rg_WenJianShuJuKu& db, FileId id, const SqlNodeArray& nodes, int32_t index,
                           int32_t slot, const SqlRunHost* host) {
  const rg_SQLBianYiBiaoDaShi* n = nodes.At(index);
  if (!n) return false;
  const bool notIn = n->op == kOpNe;
  // Null when the node was not precomputed; each branch below then walks the candidates.
  const SqlSubqueryValues* values = n->subqueryReady ? n->subqueryValues.get() : nullptr;
  bool found = false;
  if (n->valueClass == kClassInteger) {
    const int64_t x = SqlColumnIntValue(db, id, n->columnId);
    if (values) {
      found = values->ints.count(x) > 0;
    } else if (!WalkCandidates(db, *n, nodes, slot, host,
                               [&](FileId c) { return found = SqlColumnIntValue(db, c, n->subColumnId) == x; })) {
      // Returned before the inversion, since "not found" after a cancelled walk would otherwise
      // make NOT IN true.
      return false;
    }
    return notIn ? !found : found;
  }
  const bool digests = n->subColumnId == kColFileContent;
  // Needs a single outer value and a set of raw texts; AnyParent and digest sets take the longer
  // way below.
  if (values && !digests && n->columnId != kColAnyParent) {
    // The common form: one probe with the reader's view.
    SqlTextValue v = SqlColumnTextValue(db, id, n->columnId, host, -1);
    found = values->texts.find(std::string_view(v.data ? v.data : "", size_t(v.length))) != values->texts.end();
    // The view passed to find points into the value, so the release has to follow the probe.
    SqlReleaseColumnValue(v, n->columnId);
    return notIn ? !found : found;
  }
  static zem::ThreadScratch<OuterValues> tOuterSlot;
  OuterValues& outer = tOuterSlot.Get();
  static zem::ThreadScratch<std::string> tInnerSlot;
  std::string& inner = tInnerSlot.Get();
  OuterTexts(db, id, n->columnId, host, outer);
  // Each outer text is hashed once before the search, because both the set and ReadKey give
  // digests. The loop stops at count to skip leftovers.
  if (digests)
    for (size_t i = 0; i < outer.count; ++i)
      outer.texts[i] = SqlTextMd5({outer.texts[i].data(), int64_t(outer.texts[i].size()), false});
  if (values) {
    // One match among the names is enough. For AnyParent, NOT IN therefore rejects a row if its
    // own name or an ancestor's is in the set.
    for (const std::string& x : outer)
      if (values->texts.find(x) != values->texts.end()) {
        found = true;
        break;
      }
  } else {
    const bool walked = WalkCandidates(db, *n, nodes, slot, host, [&](FileId c) {
      ReadKey(db, c, n->subColumnId, host, inner);
      for (const std::string& x : outer)
        if (x == inner) return found = true;
      return false;
    });
    if (!walked) return false;
  }
  return notIn ? !found : found;
}

// Tries the precomputed values first and walks the candidate rows only when they are not there or
// cannot decide.
bool EvaluateSqlQuantified(const rg_WenJianShuJuKu& db, FileId id, const SqlNodeArray& nodes, int32_t index,
                           int32_t slot, const SqlRunHost* host) {
  const rg_SQLBianYiBiaoDaShi* n = nodes.At(index);
  if (!n) return false;
  const bool all = n->boolValue != 0;
  const int32_t op = n->op;
  const SqlSubqueryValues* values = n->subqueryReady ? n->subqueryValues.get() : nullptr;
  // ALL is false at the first item that fails, ANY true at the first that holds.
  if (n->valueClass == kClassInteger) {
    const int64_t x = SqlColumnIntValue(db, id, n->columnId);
    bool decided = false;
    if (values) {
      const bool r = QuantifiedFromValues(*values, op, all, std::string_view(), x, &decided, host);
      if (decided) return r;
    }
    // Starts as the answer for an empty set: true for ALL, false for ANY.
    bool result = all;
    const bool walked = WalkCandidates(db, *n, nodes, slot, host, [&](FileId c) {
      const bool holds = CompareSqlInt(op, x, SqlColumnIntValue(db, c, n->subColumnId));
      // Differs exactly when the item settles the matter: ALL meets a failing item (true, false)
      // or ANY a holding one (false, true). The result is then the item's own.
      if (all != holds) {
        result = holds;
        return true;
      }
      return false;
    });
    // A cancelled walk must not let the starting true of ALL through.
    return walked && result;
  }
  // Equality over a digest set is left out because the value read here is raw text, while the set
  // holds hashes; the loop below converts it.
  if (values && n->columnId != kColAnyParent && !(values->digests && (op == kOpEq || op == kOpNe))) {
    SqlTextValue v = SqlColumnTextValue(db, id, n->columnId, host, -1);
    bool decided = false;
    const bool r =
        QuantifiedFromValues(*values, op, all, std::string_view(v.data ? v.data : "", size_t(v.length)), 0, &decided, host);
    // Released on both outcomes, before the early return. An undecided LIKE over file contents
    // goes on below and reads the value again.
    SqlReleaseColumnValue(v, n->columnId);
    if (decided) return r;
  }
  static zem::ThreadScratch<OuterValues> tOuterSlot;
  OuterValues& outer = tOuterSlot.Get();
  static zem::ThreadScratch<std::string> tInnerSlot;
  std::string& inner = tInnerSlot.Get();
  OuterTexts(db, id, n->columnId, host, outer);
  // AnyParent: the condition holds when it holds for one of the names.
  for (const std::string& x : outer) {
    bool decided = false;
    if (values) {
      // Only = and <> look x up in the set and need its digest; the range operators compare it
      // with the raw smallest and largest.
      const bool digest = values->digests && (op == kOpEq || op == kOpNe);
      const bool r = QuantifiedFromValues(
          *values, op, all, digest ? SqlTextMd5({x.data(), int64_t(x.size()), false}) : x, 0, &decided, host);
      if (decided) {
        if (r) return true;
        // A decided false settles this name only; the next one may still hold.
        continue;
      }
    }
    bool result = all;
    const bool walked = WalkCandidates(db, *n, nodes, slot, host, [&](FileId c) {
      // Reads the raw text rather than a digest, so patterns and comparisons see the real
      // contents.
      ReadText(db, c, n->subColumnId, host, inner);
      const bool holds = TextItemHolds(op, x, inner, host);
      if (all != holds) {
        result = holds;
        return true;
      }
      return false;
    });
    if (!walked) return false;
    if (result) return true;
  }
  // Also reached when the outer row gave no names at all, so ALL is false then even over an empty
  // set.
  return false;
}

}  // namespace rg_Zemlok_SQL
