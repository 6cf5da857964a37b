// The row evaluator, function, CASE and CAST values included: a CASE
// condition is a node of the same program. Subjects reach PCRE2 with the
// UTF check on: patterns are compiled to accept invalid UTF-8 (file bytes,
// damaged names), which then never matches a character.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/foundation/threads/thread_scratch.h"

#include <vector>

#include "engine/database/database.h"
#include "engine/database/orders/row_scan.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/sql/conditions/sql_time.h"
#include "engine/sql/run/sql_run_host.h"
#include "engine/sql/run/sql_snippets.h"
#include "engine/sql/subqueries/sql_subquery.h"

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

namespace {

// Bits 0 to 57 and bit 60: the ones whose absence in the column may reject a row. Bit 61, the
// ASCII letter flag, is not among them and just steers the letter rule in SqlFeatureRejects.
constexpr uint64_t kRequiredBits = 0x13FFFFFFFFFFFFFFull;
constexpr uint64_t kAsciiLetterBits = 0x3FFFFFFull;
constexpr uint64_t kHasAsciiLetter = 1ull << 61;
constexpr uint64_t kHasIdeograph = 1ull << 60;

// Length by the lead byte alone. Stray continuation bytes and other invalid leads count as 1, so a
// scan over damaged text still moves forward.
int CharLength(uint8_t lead) {
  if (lead >= 0xC0 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF7) return 4;
  return 1;
}

// One shared match context: backtracking and depth bounded so a row costs
// at most a few milliseconds. Read-only once made.
pcre2_match_context_8* LimitedMatchContext() {
  // Built once by the first caller; C++ makes other threads wait until a static local is
  // initialised. It is kept until the process ends.
  static pcre2_match_context_8* context = [] {
    pcre2_match_context_8* c = pcre2_match_context_create_8(nullptr);
    pcre2_set_match_limit_8(c, kSqlRegexMatchLimit);
    pcre2_set_depth_limit_8(c, kSqlRegexDepthLimit);
    return c;
  }();
  return context;
}

char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool Rejected(uint64_t constant, uint64_t column) { return SqlFeatureRejects(constant, column); }

// The view points into the value's own memory, so it must not be used after SqlReleaseColumnValue.
// A null pointer becomes an empty text.
std::string_view ViewOf(const SqlTextValue& v) { return {v.data ? v.data : "", size_t(v.length)}; }

// Candidate names of AnyParent: the row's own name, then its ancestors'.
void CandidateNames(const rg_WenJianShuJuKu& db, FileId id, std::vector<std::string_view>& out) {
  out.clear();
  FileId a = id;
  // The step limit ends the walk even when damaged parent links form a circle; an invalid parent
  // id ends it as well.
  for (int step = 0; step < rg_Zemlok_ShuJuKu::kMaxTreeDepth && db.IsIdValid(a); ++step) {
    const auto n = db.GetNameView(a);
    out.emplace_back(n.bytes ? n.bytes : "", size_t(n.length));
    a = db.GetParent(a);
    if (a == -1) break;
  }
}

// The order of the branches matters. Column against column and function conditions come first
// because there the left column is not simply compared with the stored constant; then come the
// folder flag, AnyParent, integers and plain text.
bool EvaluateLeaf(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& n, int32_t slot,
                  const SqlRunHost* host, const SqlNodeArray* nodesOf) {
  if (n.rightColumnId != 0) {
    const int32_t a = n.columnId, b = n.rightColumnId;
    if (a == kColIsDir && b == kColIsDir) return n.op == kOpEq;
    if (n.valueClass == kClassInteger)
      return SqlColumnIsInteger(b) && CompareSqlInt(n.op, SqlColumnIntValue(db, id, a), SqlColumnIntValue(db, id, b));
    if (n.valueClass != kClassText || !SqlColumnIsText(b) || n.op < 1 || n.op > 6) return false;
    // One scratch list for each side, as both are filled before the comparison. Keeping them
    // between rows saves an allocation per row.
    static zem::ThreadScratch<std::vector<std::string_view>> tLeftSlot;
    std::vector<std::string_view>& left = tLeftSlot.Get();
    static zem::ThreadScratch<std::vector<std::string_view>> tRightSlot;
    std::vector<std::string_view>& right = tRightSlot.Get();
    if (a == kColAnyParent || b == kColAnyParent) {
      // Declared outside the branches because left and right hold views into them; they may be
      // released only after the loops. A side that is AnyParent leaves its value empty.
      SqlTextValue lv{}, rv{};
      if (a == kColAnyParent) CandidateNames(db, id, left);
      else {
        lv = SqlColumnTextValue(db, id, a, host, -1);
        left.assign(1, ViewOf(lv));
      }
      if (b == kColAnyParent) CandidateNames(db, id, right);
      else {
        rv = SqlColumnTextValue(db, id, b, host, 1);
        right.assign(1, ViewOf(rv));
      }
      // One pair that satisfies the operator is enough. With <> that means some name on one side
      // differs from the other side, not that all do. Empty names are skipped for AnyParent, while
      // an empty ordinary column is still compared.
      bool hit = false;
      for (auto l : left)
        for (auto r : right)
          if (!hit && (a != kColAnyParent || !l.empty()) && (b != kColAnyParent || !r.empty()) &&
              CompareSqlText(n.op, l, r))
            hit = true;
      SqlReleaseColumnValue(lv, a);
      SqlReleaseColumnValue(rv, b);
      return hit;
    }
    // The two reads pass different buffer arguments, -1 and 1, because both texts are in use at
    // the same time.
    SqlTextValue lv = SqlColumnTextValue(db, id, a, host, -1);
    SqlTextValue rv = SqlColumnTextValue(db, id, b, host, 1);
    const bool result = CompareSqlText(n.op, ViewOf(lv), ViewOf(rv));
    SqlReleaseColumnValue(lv, a);
    SqlReleaseColumnValue(rv, b);
    return result;
  }
  if (n.exprKind != 0 || n.outerExprKind != 0)
    return EvaluateSqlFunctionCondition(db, id, n, *nodesOf, slot, host);
  if (n.columnId == kColIsDir) {
    const int64_t f = db.IsDir(id) ? 1 : 0;
    switch (n.op) {
      case kOpEq: return f == n.boolValue;
      case kOpNe: return f != n.boolValue;
      case kOpLt: case kOpLe: case kOpGt: case kOpGe: return CompareSqlInt(n.op, f, n.intValue);
      case kOpIsNotNull: return true;
      default: return false;
    }
  }
  if (n.columnId == kColAnyParent) {
    static zem::ThreadScratch<std::vector<std::string_view>> tNamesSlot;
    std::vector<std::string_view>& names = tNamesSlot.Get();
    CandidateNames(db, id, names);
    if (n.op == kOpIsNull) return false;
    // One fitting name is enough for the negative operators too: NOT LIKE 'a%' holds as soon as
    // the row or one of its ancestors has a name that does not begin with a.
    for (auto name : names) {
      if (name.empty()) continue;
      if (n.op == kOpIsNotNull || ApplySqlTextOperator(n.op, name, n, slot, host)) return true;
    }
    return false;
  }
  if (n.valueClass == kClassInteger) {
    // Integer columns have no empty state, so IS NULL fails and IS NOT NULL holds without reading
    // the value.
    if (n.op == kOpIsNull) return false;
    if (n.op == kOpIsNotNull) return true;
    return CompareSqlInt(n.op, SqlColumnIntValue(db, id, n.columnId), n.intValue);
  }
  if (n.valueClass != kClassText) return false;  // a damaged node
  // Settles the row without reading the text, which matters most for file contents. A rejection
  // proves that the constant cannot occur, so = and LIKE are false while <> and NOT LIKE are true.
  // Other operators go on to the full test.
  if (n.constFeatureMask != 0 && (n.op == kOpEq || n.op == kOpNe || n.op == kOpLike || n.op == kOpNotLike)) {
    if (Rejected(uint64_t(n.constFeatureMask), SqlColumnTextFeature(db, id, n.columnId)))
      return n.op == kOpNe || n.op == kOpNotLike;
  }
  SqlTextValue v = SqlColumnTextValue(db, id, n.columnId, host, n.bufferSlot);
  const bool result = ApplySqlTextOperator(n.op, ViewOf(v), n, slot, host);
  // Has to stay before the release below, because the snippet is cut from the text the view points
  // to.
  if (result && n.columnId == kColFileContent && host && host->WantsSnippets())
    EmitSqlItemSnippet(host, id, n, slot, ViewOf(v), n.op, n.textValue, false);
  SqlReleaseColumnValue(v, n.columnId);
  return result;
}

// Tests one list item against one text. columnMask and maskRead belong to the caller and last for
// one row, so the column's mask is fetched at most once however many items the list has.
bool TextItemHolds(int32_t op, std::string_view value, const std::string& item, uint64_t itemMask,
                   uint64_t& columnMask, bool& maskRead, const rg_WenJianShuJuKu& db, FileId id, int32_t column,
                   const SqlRunHost* host) {
  if (op == kOpIsNull) return value.empty();
  if (op == kOpIsNotNull) return !value.empty();
  if (itemMask != 0 && (op == kOpEq || op == kOpNe || op == kOpLike || op == kOpNotLike)) {
    if (!maskRead) {
      columnMask = SqlColumnTextFeature(db, id, column);
      maskRead = true;
    }
    if (Rejected(itemMask, columnMask)) return op == kOpNe || op == kOpNotLike;
  }
  if (op >= 1 && op <= 6) return CompareSqlText(op, value, item);
  if (op == kOpLike || op == kOpILike) return SqlLikeMatch(value, item, op == kOpILike, host);
  if (op == kOpNotLike || op == kOpNotILike) return !SqlLikeMatch(value, item, op == kOpNotILike, host);
  return false;
}

bool EvaluateItemList(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& n,
                      const SqlRunHost* host) {
  // Operator 2 means that every item must hold, as for NOT IN; any other value means that one item
  // is enough, as for IN.
  const bool every = n.op == 2;
  if (n.itemSet && n.valueClass == kClassInteger) {
    // One hash lookup replaces the walk over the items. A value that is found makes IN true and
    // NOT IN false.
    const bool found = n.itemSet->ints.count(SqlColumnIntValue(db, id, n.columnId)) != 0;
    return every ? !found : found;
  }
  if (n.itemSet) {
    SqlTextValue v = SqlColumnTextValue(db, id, n.columnId, host, n.bufferSlot);
    // The set maps each text to its position in textList, which the snippet call uses to name the
    // item that matched.
    const auto it = n.itemSet->texts.find(ViewOf(v));
    const bool found = it != n.itemSet->texts.end();
    const bool result = every ? !found : found;
    if (result && !every && n.columnId == kColFileContent && host && host->WantsSnippets())
      EmitSqlItemSnippet(host, id, n, -1, ViewOf(v), n.itemOps[size_t(it->second)], n.textList[size_t(it->second)],
                         false);
    SqlReleaseColumnValue(v, n.columnId);
    return result;
  }
  if (n.valueClass == kClassInteger) {
    const int64_t value = SqlColumnIntValue(db, id, n.columnId);
    for (size_t i = 0; i < n.intList.size() && i < n.itemOps.size(); ++i) {
      const int32_t op = n.itemOps[i];
      // An operator outside the six comparisons cannot be evaluated: it fails a list where every
      // item must hold and is passed over where one is enough.
      if (op < 1 || op > 6) {
        if (every) return false;
        continue;
      }
      const bool holds = CompareSqlInt(op, value, n.intList[i]);
      if (every && !holds) return false;
      if (!every && holds) return true;
    }
    // Also the result of an empty list: true when every item must hold, false when one would be
    // enough.
    return every;
  }
  static zem::ThreadScratch<std::vector<std::string_view>> tNamesSlot;
  std::vector<std::string_view>& names = tNamesSlot.Get();
  SqlTextValue v{};
  if (n.columnId == kColAnyParent) CandidateNames(db, id, names);
  else {
    v = SqlColumnTextValue(db, id, n.columnId, host, n.bufferSlot);
    names.assign(1, ViewOf(v));
  }
  uint64_t columnMask = 0;
  // Starting as read, together with the zero mask passed below, switches mask rejection off here:
  // the candidate names come from several rows, so no single column mask speaks for them.
  bool maskRead = n.columnId == kColAnyParent;  // no rejection for AnyParent
  bool result = every;
  size_t hit = 0;
  for (size_t i = 0; i < n.textList.size() && i < n.itemOps.size(); ++i) {
    const uint64_t mask = i < n.itemMasks.size() ? uint64_t(n.itemMasks[i]) : 0;
    bool holds = false;
    // Each item looks for its own name. In a list where every item must hold, different ancestors
    // may satisfy different items.
    for (auto name : names) {
      if (n.columnId == kColAnyParent && name.empty()) continue;
      if (TextItemHolds(n.itemOps[i], name, n.textList[i], n.columnId == kColAnyParent ? 0 : mask, columnMask,
                        maskRead, db, id, n.columnId, host)) {
        holds = true;
        break;
      }
    }
    if (every && !holds) {
      result = false;
      break;
    }
    if (!every && holds) {
      result = true;
      // Remembered for the snippet after the loop, which needs the operator and text of the item
      // that matched.
      hit = i;
      break;
    }
  }
  if (result && !every && n.columnId == kColFileContent && host && host->WantsSnippets())
    EmitSqlItemSnippet(host, id, n, -1, ViewOf(v), n.itemOps[hit], n.textList[hit], false);
  SqlReleaseColumnValue(v, n.columnId);
  return result;
}

}  // namespace

// Rejects when the constant needs a feature that the column lacks. With constant bits 101, a
// column with 001 lacks 100 and is rejected, while one with 111 goes on to the real comparison. A
// false answer therefore does not mean a match, and a mask of 0 on either side decides nothing.
bool SqlFeatureRejects(uint64_t constant, uint64_t column) {
  if (constant == 0 || column == 0) return false;
  // If the constant has ASCII letters and the column has ideographs, the 26 letter bits are left
  // out of the decision; the other required bits can still reject.
  if ((constant & kHasAsciiLetter) && (column & kHasIdeograph)) constant &= ~kAsciiLetterBits;
  constant &= kRequiredBits;
  return (constant & ~column) != 0;
}

// Orders by bytes, without locale or case rules, and a text sorts after its own prefix: "ab" <
// "abc".
bool CompareSqlText(int32_t op, std::string_view a, std::string_view b) {
  const size_t common = a.size() < b.size() ? a.size() : b.size();
  int c = 0;
  // The casts matter where char is signed: without them bytes from 0x80 up, such as those of
  // Chinese names, would sort before ASCII.
  for (size_t i = 0; i < common && c == 0; ++i) c = int(uint8_t(a[i])) - int(uint8_t(b[i]));
  if (c == 0) c = a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  switch (op) {
    case kOpEq: return c == 0;
    case kOpNe: return c != 0;
    case kOpLt: return c < 0;
    case kOpLe: return c <= 0;
    case kOpGt: return c > 0;
    case kOpGe: return c >= 0;
    default: return false;
  }
}

bool CompareSqlInt(int32_t op, int64_t a, int64_t b) {
  switch (op) {
    case kOpEq: return a == b;
    case kOpNe: return a != b;
    case kOpLt: return a < b;
    case kOpLe: return a <= b;
    case kOpGt: return a > b;
    case kOpGe: return a >= b;
    default: return false;
  }
}

// Walks text and pattern together and goes back to the latest percent sign on a mismatch. For
// "%ab" on "aab", the first try matches a and fails at the second a; the restart at offset 1
// matches ab and ends both. An earlier percent sign need not be kept, as the latest can absorb
// whatever it could.
bool SqlLikeMatch(std::string_view text, std::string_view pattern, bool ignoreCase, const SqlRunHost* host) {
  // The single backtrack point costs up to text x pattern steps: a budget
  // linear in both ends the match (the run fails), and the cancel test is
  // asked every 64K steps.
  int64_t left = kSqlLikeStepsPerByte * int64_t(text.size() + pattern.size()) + kSqlLikeBaseSteps;
  int64_t untilPoll = kSqlLikePollSteps;
  size_t t = 0, p = 0, s = std::string_view::npos, m = 0;
  while (t < text.size()) {
    // Budget and cancel test are touched just once per kSqlLikePollSteps steps, so short texts pay
    // for a counter and nothing more.
    if (--untilPoll == 0) {
      untilPoll = kSqlLikePollSteps;
      left -= kSqlLikePollSteps;
      if (left < 0) {
        if (host && host->ReadDamage()) host->ReadDamage()->NoteLikeLimit(pattern);
        // Not a verdict: NOT LIKE turns this false into true, so it is the noted limit that tells
        // the run about it.
        return false;
      }
      if (host && host->IsCancelled()) return false;
    }
    bool mismatch = false;
    if (p < pattern.size()) {
      char c = pattern[p];
      bool literal = false;
      // A backslash makes the following character literal, so "\%" matches a percent sign. One at
      // the very end has nothing to escape and counts as a mismatch.
      if (c == '\\') {
        if (p + 1 >= pattern.size()) mismatch = true;
        else {
          ++p;
          literal = true;
        }
      }
      if (!mismatch && !literal && c == '%') {
        // A final percent sign takes the rest whatever it is, so a search like '%needle%' stops
        // right after the word.
        if (p + 1 == pattern.size()) return true;
        s = p;
        m = t;
        ++p;
        continue;
      }
      if (!mismatch && !literal && c == '_') {
        ++p;
        // An underscore takes one whole UTF-8 character. A truncated character can push t past the
        // end, which just ends the loop.
        t += size_t(CharLength(uint8_t(text[t])));
        continue;
      }
      if (!mismatch) {
        const size_t pl = size_t(CharLength(uint8_t(pattern[p])));
        const size_t tl = size_t(CharLength(uint8_t(text[t])));
        // Both characters must have the same length and lie fully inside their texts before any
        // byte is read; the check protects against truncated characters.
        bool equal = pl == tl && p + pl <= pattern.size() && t + tl <= text.size();
        for (size_t k = 0; equal && k < pl; ++k) {
          const char x = pattern[p + k], y = text[t + k];
          // Case is ignored for the ASCII letters alone; longer characters have to agree byte for
          // byte.
          equal = x == y || (ignoreCase && pl == 1 && Fold(x) == Fold(y) &&
                             ((x | 32) >= 'a' && (x | 32) <= 'z'));
        }
        if (equal) {
          p += pl;
          t += tl;
          continue;
        }
        mismatch = true;
      }
    } else {
      mismatch = true;
    }
    if (mismatch) {
      if (s == std::string_view::npos) return false;
      // The percent sign absorbs a whole character, so a new attempt does not begin in the middle
      // of a valid one.
      m += size_t(CharLength(uint8_t(text[m])));
      t = m;
      p = s + 1;
    }
  }
  while (p < pattern.size() && pattern[p] == '%') ++p;
  // The text is used up, so what is left of the pattern may be percent signs and nothing else:
  // "abc%" matches "abc", "abc_" does not.
  return p == pattern.size();
}

// Returns 1 for a match, 0 for none, and a negative value when there is no answer: -1 after a
// limit was hit, kSqlRegexNoSlot without a match block. Callers must test for negative first, or
// NOT conditions would take a failure for a non-match.
int32_t MatchSqlRegex(const rg_SQLBianYiBiaoDaShi& n, std::string_view text, int32_t slot) {
  if (!n.regexCode) return 0;
  // PCRE2 writes into the match block during a match, so each parallel worker needs one of its
  // own, chosen by slot.
  if (slot < 0 || size_t(slot) >= n.regexMatchData.size() || !n.regexMatchData[size_t(slot)])
    return kSqlRegexNoSlot;
  // A cheap test on the texts kept for the expression; if it rules the subject out, the PCRE2 call
  // is spared.
  if (!n.regexTexts.MayMatch(text.data(), text.size())) return 0;
  const int rc = pcre2_match_8(n.regexCode.get(), reinterpret_cast<PCRE2_SPTR8>(text.data()), text.size(), 0, 0,
                               n.regexMatchData[size_t(slot)], LimitedMatchContext());
  if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
      rc == PCRE2_ERROR_JIT_STACKLIMIT)
    return -1;
  // A result of 0 is still a match: PCRE2 returns it when the block has too few places for the
  // captured groups. Other negative codes, among them the ordinary no-match, give 0.
  return rc >= 0 ? 1 : 0;
}

bool ApplySqlTextOperator(int32_t op, std::string_view text, const rg_SQLBianYiBiaoDaShi& n, int32_t slot,
                          const SqlRunHost* host) {
  switch (op) {
    case kOpIsNull: return text.empty();
    case kOpIsNotNull: return !text.empty();
    case kOpRegex:
    case kOpRegexNoCase:
    case kOpNotRegex:
    case kOpNotRegexNoCase: {
      const bool positive = op == kOpRegex || op == kOpRegexNoCase;
      const int32_t verdict = MatchSqlRegex(n, text, slot);
      if (verdict < 0) {
        // Never "no match": the run fails (the host's record says why).
        if (host && host->ReadDamage()) {
          if (verdict == kSqlRegexNoSlot) host->ReadDamage()->NoteRegexSlotMissing(&n.textValue);
          else host->ReadDamage()->NoteRegexLimit(&n.textValue);
        }
        // False for the positive and the negated operators alike, so a row whose match was broken
        // off is not listed by either.
        return false;
      }
      return positive ? verdict == 1 : verdict == 0;
    }
    case kOpLike: return SqlLikeMatch(text, n.textValue, false, host);
    case kOpNotLike: return !SqlLikeMatch(text, n.textValue, false, host);
    case kOpILike: return SqlLikeMatch(text, n.textValue, true, host);
    case kOpNotILike: return !SqlLikeMatch(text, n.textValue, true, host);
    default: return CompareSqlText(op, text, n.textValue);
  }
}

// Children are indexes into the same array, evaluated recursively from left to right, and AND and
// OR stop at the first child that decides. A null node, such as a missing condition, accepts the
// row. An AND without children is true, an OR without children false.
bool EvaluateSqlNode(const rg_WenJianShuJuKu& db, FileId id, const SqlNodeArray& nodes, int32_t index,
                     int32_t slot, const SqlRunHost* host) {
  const rg_SQLBianYiBiaoDaShi* n = nodes.At(index);
  if (!n) return true;
  switch (n->kind) {
    case kNodeLeaf: return EvaluateLeaf(db, id, *n, slot, host, &nodes);
    case kNodeAnd:
      for (int32_t i = 0; i < n->children.count(); ++i)
        if (!EvaluateSqlNode(db, id, nodes, n->children[i], slot, host)) return false;
      return true;
    case kNodeOr:
      for (int32_t i = 0; i < n->children.count(); ++i)
        if (EvaluateSqlNode(db, id, nodes, n->children[i], slot, host)) return true;
      return false;
    case kNodeNot:
      return n->children.count() > 0 ? !EvaluateSqlNode(db, id, nodes, n->children[0], slot, host) : true;
    case kNodeTrue: return true;
    case kNodeFalse: return false;
    case kNodeItemList: return EvaluateItemList(db, id, *n, host);
    case kNodeExists: return EvaluateSqlExists(db, id, nodes, index, slot, host);
    case kNodeInSubquery: return EvaluateSqlInSubquery(db, id, nodes, index, slot, host);
    case kNodeAnyAll: return EvaluateSqlQuantified(db, id, nodes, index, slot, host);
    default: return true;
  }
}

// ---------------------------------------------------------------- function, CASE and CAST values

namespace {

// ASCII case of a function value (LOWER, UPPER); other bytes stay.
std::string AsciiCase(std::string s, bool upper) {
  for (char& c : s)
    if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z')) c = char(upper ? c - 32 : c + 32);
  return s;
}


// Text value of the node's column (FileContent copied and released).
std::string ColumnText(const rg_WenJianShuJuKu& db, FileId id, int32_t column, const SqlRunHost* host, int slot) {
  SqlTextValue v = SqlColumnTextValue(db, id, column, host, slot);
  // Copied before the release, so the returned string no longer depends on the column's buffer.
  std::string s = v.str();
  SqlReleaseColumnValue(v, column);
  return s;
}

// Counts characters, not bytes, and stops at a zero byte or a truncated last character: the letter
// a followed by two bytes of a three-byte character counts as 1.
int64_t CharacterCount(std::string_view s) {
  int64_t n = 0;
  size_t i = 0;
  while (i < s.size() && s[i] != 0) {
    const uint8_t b = uint8_t(s[i]);
    const size_t len = b >= 0xC0 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF7 ? 4 : 1;
    if (i + len > s.size()) break;
    ++n;
    i += len;
  }
  return n;
}

// Reads an optional minus sign and the digits after it, and stops at anything else: "-12abc" gives
// -12, "abc" gives 0, and a leading blank also gives 0.
int64_t LeadingNumber(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && s[i] == '-') {
    negative = true;
    ++i;
  }
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return negative ? -v : v;
}

// isInt tells whether number or text holds the value. A false valid stands for NULL or for a value
// that cannot be computed.
struct Result {
  bool isInt = false;
  int64_t number = 0;
  std::string text;
  bool valid = true;
};

// Shared by conditions and output columns. The output flag tells them apart, because textValue is
// the comparison constant in a condition but may be the function's own argument in an output
// column.
Result Compute(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& n, int32_t kind,
               const SqlNodeArray& nodes, int32_t slot, const SqlRunHost* host, bool output) {
  Result r;
  const int32_t column = n.columnId;
  switch (kind) {
    case kFnLower:
    case kFnUpper: {
      std::string s = SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                              : std::to_string(SqlColumnIntValue(db, id, column));
      r.text = AsciiCase(s, kind == kFnUpper);
      return r;
    }
    case kFnLength:
    case kFnOctetLength: {
      const std::string s = SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                                    : std::to_string(SqlColumnIntValue(db, id, column));
      r.isInt = true;
      r.number = kind == kFnLength ? CharacterCount(s) : int64_t(s.size());
      return r;
    }
    case kFnSubstring: {
      const std::string s = SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                                    : std::to_string(SqlColumnIntValue(db, id, column));
      const int64_t len = int64_t(s.size());
      // The start is a zero-based byte offset, clamped to the text so that substr cannot throw.
      const int64_t start = n.intValue < 0 ? 0 : n.intValue > len ? len : n.intValue;
      if (n.substrLength < 0) return r;
      // Length 0 means up to the end. For "abcdef" from 2, length 3 gives "cde" and length 0 gives
      // "cdef"; a start of 9 is clamped to 6 and gives an empty text.
      const int64_t piece = n.substrLength == 0 ? len - start : std::min(n.substrLength, len - start);
      r.text = s.substr(size_t(start), size_t(piece));
      return r;
    }
    case kFnCoalesce:
    case kFnNullIf: {
      // A name that is no column (id 0) reads as empty.
      const std::string value = column == 0                ? std::string()
                                : SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                                          : std::to_string(SqlColumnIntValue(db, id, column));
      std::string second;
      // A second argument that is a column takes precedence over a literal. It is read with buffer
      // argument 1, the first with -1.
      if (n.argColumnId != 0)
        second = SqlColumnIsText(n.argColumnId) ? ColumnText(db, id, n.argColumnId, host, 1)
                                                : std::to_string(SqlColumnIntValue(db, id, n.argColumnId));
      else second = output ? n.textValue : n.argText;
      if (kind == kFnCoalesce) {
        r.text = !value.empty() ? value : second;
      } else {
        const bool equal = value == second && (n.argColumnId != 0 || !output || !second.empty());
        // Equal values make NULLIF NULL: a condition then fails and an output column stays empty.
        if (equal) r.valid = false;
        else r.text = value;
      }
      return r;
    }
    case kFnCase:
      // The condition is a node of the same program, so the caller's slot is passed on for any
      // regular expression in it.
      r.text = EvaluateSqlNode(db, id, nodes, n.conditionNode, slot, host) ? n.thenText : n.elseText;
      return r;
    case kFnCast:
      if (n.castTarget == kColSize || SqlColumnIsInteger(n.castTarget)) {
        r.isInt = true;
        // Integer columns keep their value, while text goes through LeadingNumber, so a name such
        // as "2024-report" casts to 2024.
        r.number = SqlColumnIsInteger(column) ? SqlColumnIntValue(db, id, column)
                                              : LeadingNumber(ColumnText(db, id, column, host, -1));
      } else {
        r.text = SqlColumnIsInteger(column) ? std::to_string(SqlColumnIntValue(db, id, column))
                                            : ColumnText(db, id, column, host, -1);
      }
      return r;
    case kFnMd5:
      // File contents go to a function of their own instead of being copied into a string here
      // first.
      if (column == kColFileContent) r.text = SqlFileContentMd5(db, id, host);
      else {
        const std::string s = SqlColumnIsText(column) ? ColumnText(db, id, column, host, -1)
                                                      : std::to_string(SqlColumnIntValue(db, id, column));
        r.text = SqlTextMd5({s.data(), int64_t(s.size()), false});
      }
      return r;
    case kFnDateTrunc:
      // Has a value in output columns only; as a condition it is invalid and no row passes.
      if (!output) r.valid = false;
      else r.text = DateTruncLabel(TruncateTime(SqlColumnIntValue(db, id, column), int32_t(n.intValue)),
                                   int32_t(n.intValue));
      return r;
    default:
      r.valid = false;
      return r;
  }
}

}  // namespace

bool EvaluateSqlFunctionCondition(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& n,
                                  const SqlNodeArray& nodes, int32_t slot, const SqlRunHost* host) {
  // When both kinds are set, exprKind is the one evaluated here.
  const int32_t kind = n.exprKind != 0 ? n.exprKind : n.outerExprKind;
  const Result r = Compute(db, id, n, kind, nodes, slot, host, false);
  // A NULL result meets no operator, the negated ones included.
  if (!r.valid) return false;
  if (r.isInt) return CompareSqlInt(n.op, r.number, n.intValue);
  if (n.op == kOpIsNull) return r.text.empty();
  if (n.op == kOpIsNotNull) return !r.text.empty();
  const bool holds = ApplySqlTextOperator(n.op, r.text, n, slot, host);
  // A folded FileContent match shows the file's own bytes, found without case.
  if (holds && (kind == kFnLower || kind == kFnUpper) && n.columnId == kColFileContent && host &&
      host->WantsSnippets()) {
    // Reads the content a second time, because Compute returned a folded copy and the snippet has
    // to show the original letters. The last argument, true, asks for a search without case.
    SqlTextValue v = SqlColumnTextValue(db, id, kColFileContent, host, -1);
    EmitSqlItemSnippet(host, id, n, slot, {v.data ? v.data : "", size_t(v.length)}, n.op, n.textValue, true);
    SqlReleaseColumnValue(v, kColFileContent);
  }
  return holds;
}

std::string SqlFunctionValueText(const rg_WenJianShuJuKu& db, FileId id, const rg_SQLBianYiBiaoDaShi& n,
                                 const SqlNodeArray& nodes, const SqlRunHost* host) {
  // Output runs in parallel passes too: the calling worker's match blocks
  // (slot 0 outside a pass).
  const int32_t slot = rg_Zemlok_ShuJuKu::CurrentWorkerSlot();
  const Result r = Compute(db, id, n, n.exprKind, nodes, slot < 0 ? 0 : slot, host, true);
  // NULL is written as an empty text, so in the output it looks the same as an empty value.
  if (!r.valid) return {};
  return r.isInt ? std::to_string(r.number) : r.text;
}

}  // namespace rg_Zemlok_SQL
