/*
 * Turns a plain sentence into chips in the caller's list. ZemSplitSentence cleans the text, cuts
 * it into clauses and runs them in order through one Driver, which writes to that list directly
 * and passes an optional error text and code back. Driver::Clause either claims a clause at once
 * or parks a value that no chip can take yet in the inherited pending fields. Driver::End then
 * applies those pending values, folds sorts into a group and merges groups, so it has to run after
 * the last clause read. A thread-wide work budget may stop the loop early; EndCut then closes the
 * sentence, and the clauses not used are handed back as text.
 */
#include "app/plainspeech/split/driver.h"

#include <algorithm>

#include "app/config/sentence_data.h"
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/contains.h"
#include "app/plainspeech/drive.h"
#include "app/plainspeech/group/filler.h"
#include "app/plainspeech/group/group_modifiers.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/memo.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/rating.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_terms.h"
#include "app/plainspeech/split/explain.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/missing.h"
#include "app/plainspeech/time_value.h"
#include "app/base/program_utils.h"

namespace {

constexpr ZemNormPair kNormPairs[] = {{L"有且仅有", L"有正好"}, {L"有且只有", L"有正好"}, {L"且仅有", L"正好"},
                                   {L"且只有", L"正好"},     {L"也不是", L",不是"},   {L"且不是", L",不是"}};
constexpr const wchar_t* kRatingWords[] = {L"<=",   L">=",   L"<",    L">",    L"=",    L"不等于", L"不为",   L"不多于",
                                           L"不少于", L"不高于", L"不低于", L"不超过", L"大于", L"小于",   L"高于",   L"低于",
                                           L"超过", L"不到",   L"至少", L"至多", L"最多", L"最少",   L"等于"};
// Longer words stand before their own beginnings, so a search in list order takes 有过 whole and
// does not leave 过 in front of the count that Clause reads next.
constexpr const wchar_t* kOccurrenceWords[] = {L"有过", L"出现过", L"存在", L"出现", L"重复", L"有"};
// Indexed by a chip's dim. The first three places are null, so a reader must check for 3 to 5
// first, as End does.
constexpr const char* kTimeColumns[] = {nullptr, nullptr, nullptr, "CreateTime", "ModTime", "AccessTime"};

// The search resumes behind the inserted text, so a replacement that contains its own search word
// is not replaced again. The search word must not be empty: it would be found at each step and the
// loop would not end.
void ReplaceEvery(std::wstring& s, const std::wstring& from, const std::wstring& to) {
  for (size_t p = s.find(from); p != std::wstring::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// An empty result is the signal the callers look for: the value could not be turned into a time
// condition.
std::string TimeSql(const char* column, const std::wstring& value) {
  std::string sql;
  return ZemTimeValueToSql(sql, column, value);
}

struct Pending {
  std::wstring clause;
  bool set = false;
};

// One call's state; the pending values are inherited so that a sentence's
// progress over its first clauses can be kept.
struct Driver : ZemSentencePending {
  const std::wstring& sentence;
  ZemChipList& list;
  std::wstring* errorText;
  int32_t* code;
  ZemSplitContext context;
  const std::vector<ZemTriggerEntry>* dictionary;

  bool HasDictionary() const { return dictionary && !dictionary->empty(); }

  // Gives back false so that a caller can write its refusal as one return statement. The error
  // code is not touched here; it keeps what ZemSplitSentence or Describe put there.
  bool Fail(const std::wstring& text, bool moveTail = true) {
    if (errorText) *errorText = text;
    if (moveTail) ZemMoveTailChipsLast(list);
    return false;
  }
  std::wstring Conflict(const std::wstring& stored, const std::wstring& clause) const {
    return stored.empty() ? clause : stored + L"," + clause;
  }
  bool HasGroupChip(size_t from = 0) const {
    for (size_t i = from; i < list.size(); ++i)
      if (list[i].dim == 17) return true;
    return false;
  }

  // Step 1: a clause that continues the last contains or statistics chip.
  bool ContinuesContains(const std::wstring& clause) {
    // The search runs from the end because the clause can only carry on the latest such chip.
    // Behind that chip only dim 12 chips made of kind words may stand; another condition in
    // between means the thought has moved on.
    size_t last = list.size();
    for (size_t i = list.size(); i-- > 0;)
      if (list[i].dim == 15 || list[i].dim == 16) {
        last = i;
        break;
      }
    if (last == list.size()) return false;
    for (size_t i = last + 1; i < list.size(); ++i) {
      int dir = 0;
      if (list[i].dim != 12 || !ZemParseKindWordsNonEmpty(list[i].value, &dir)) return false;
    }
    ZemChip& chip = list[last];
    std::vector<ZemContainsTerm> a, b;
    const bool parsedA = ZemParseContainsValue(chip.value, a);
    bool continues = ZemStartsWithEach(clause);
    if (!continues && parsedA && !a.empty()) {
      const std::wstring& subject = a.back().subject;
      // Repeating the last term's subject also counts as going on, provided that more text follows
      // it; a clause equal to the subject adds nothing.
      continues = !subject.empty() && subject.size() < clause.size() && ZemStartsWith(clause, subject.c_str());
    }
    if (!continues) return false;
    const std::wstring joined = chip.value + L"," + clause;
    if (!ZemParseContainsValue(joined, b) || b.empty()) return false;
    // The joined text must parse to more terms than before. With an equal count the clause was
    // merely swallowed by an old term, and taking it would hide a clause that was not understood.
    if (parsedA && b.size() <= a.size()) return false;
    // Each subject has to read as a fragment by itself. The chips go to a scratch list, and the
    // chip's value is written after the last check, so a false answer leaves the list as it was.
    for (const ZemContainsTerm& t : b) {
      ZemChipList scratch;
      if (!ZemSplitFragment(t.subject, scratch, context) || scratch.empty()) return false;
      if (chip.dim == 16 && t.op != 0) return false;
    }
    chip.value = joined;
    return true;
  }

  // Step 2: an each-word clause must name folders, drives or one countable thing.
  bool EachWordGate(const std::wstring& clause) {
    // Clauses without an each-word pass at once. For the others a false answer makes Clause refuse
    // the clause, so that the later, more general steps do not get to read it as something else.
    if (!ZemStartsWithEach(clause)) return true;
    size_t pos = 0;
    int dir = 0;
    if (ZemFindKindSuffix(clause, &pos, &dir) && pos > 0 && dir == 1) return true;
    std::vector<std::wstring> roots;
    if (ZemParseDrivePhrase(clause, &roots)) return true;
    size_t offset = 0;
    if (ZemMatchQuantifierPrefix(clause, &offset)) {
      const std::wstring rest = N(clause.substr(offset));
      if (!rest.empty()) {
        if (ZemParseKindWordsNonEmpty(rest, &dir)) return true;
        ZemChipList one;
        // The rest is split into a list of its own and must give exactly one chip of a countable
        // kind; two chips would leave open which of them is being counted.
        if (ZemSplitFragment(rest, one, ZemNestSplitContext(context)) && one.size() == 1 &&
            (one[0].dim == 12 || one[0].dim == 14 || one[0].dim == 15 || one[0].dim == 17))
          return true;
      }
    }
    return false;
  }

  // Step 15's first three checks on the clause's own chips.
  bool ReversedTimeRange(const std::wstring& clause) const {
    if (clause.size() < 3) return false;
    // The bounds leave at least one character on both sides of 到 or 至, which is why a clause
    // shorter than three characters is turned away above.
    for (size_t k = 1; k + 1 < clause.size(); ++k) {
      if (clause[k] != L'到' && clause[k] != L'至') continue;
      // The column name is a mere probe, since the SQL is just tested for being empty. If 2024年
      // and 2023年 each give SQL but 2024年到2023年 gives none, the ends are taken to be in the wrong
      // order; a clause that reads as a whole is not reversed.
      if (!TimeSql("ModTime", clause).empty()) return false;
      const std::wstring before = N(clause.substr(0, k)), after = N(clause.substr(k + 1));
      if (!before.empty() && !after.empty() && !TimeSql("ModTime", before).empty() &&
          !TimeSql("ModTime", after).empty())
        return true;
    }
    return false;
  }
  // Looks at the chips from start on, so it compares bounds given within one clause. With >5MB and
  // <5MB both bounds are equal and strict, which is a contradiction; >=5MB and <=5MB pass, since
  // exactly 5MB fits both.
  bool ContradictorySizes(size_t start) const {
    bool haveLow = false, haveHigh = false, lowStrict = false, highStrict = false;
    int64_t low = 0, high = 0;
    for (size_t i = start; i < list.size(); ++i) {
      if (list[i].dim != 6) continue;
      size_t length = 0;
      const char* op = ZemMatchLeadingComparator(list[i].value, 0, &length);
      if (!op) continue;
      const std::string o = op;
      if (o != ">" && o != ">=" && o != "<" && o != "<=") continue;
      int64_t bytes = 0;
      if (!ZemParseSizeBytes(N(list[i].value.substr(length)), &bytes)) continue;
      // The tightest bound on each side; at equal values the strict one.
      if (o[0] == '>') {
        const bool strict = o == ">";
        if (!haveLow || bytes > low) {
          low = bytes;
          lowStrict = strict;
        } else if (bytes == low && strict) {
          lowStrict = true;
        }
        haveLow = true;
      } else {
        const bool strict = o == "<";
        if (!haveHigh || bytes < high) {
          high = bytes;
          highStrict = strict;
        } else if (bytes == high && strict) {
          highStrict = true;
        }
        haveHigh = true;
      }
    }
    return haveLow && haveHigh && (high < low || (high == low && (lowStrict || highStrict)));
  }
  // Compares each pair of dim 12 chips that the current clause added; chips of earlier clauses lie
  // before start and are not weighed against them.
  bool DisjointExtensions(size_t start) const {
    for (size_t i = start; i < list.size(); ++i)
      for (size_t j = i + 1; j < list.size(); ++j)
        if (list[i].dim == 12 && list[j].dim == 12 && ZemExtChipsConflict(list[i].value, list[j].value)) return true;
    return false;
  }

  bool Describe(const std::wstring& clause) {
    // A clause cut short by the spent budget is left as text: nothing to explain.
    if ((!errorText && !code) || ZemWorkBudgetSpent()) return false;
    int32_t c = 0;
    const std::wstring text = ZemDescribeClauseError(clause, &c, context);
    if (errorText) *errorText = text;
    if (code) *code = c;
    return false;
  }

  // Returns false when the call fails (its error already written).
  bool Clause(const std::wstring& raw) {
    const std::wstring clause = N(raw);
    if (clause.empty()) return true;
    // No clause is that long; its interpretation would hold the caller.
    if (clause.size() > kZemMaxClauseLength) return Fail(clause);
    if (ContinuesContains(clause)) return true;
    if (!EachWordGate(clause)) return Fail(clause);
    // Right after a dim 9 chip a bare comparison is taken as a further bound on the same score,
    // but just when it yields SQL for Score; otherwise the clause goes on to the steps below.
    if (!list.empty() && list.back().dim == 9 && ZemFirstPrefix(kRatingWords, clause, false, false) >= 0) {
      std::string sql;
      if (!ZemScoreValueToSql(sql, "Score", clause).empty()) {
        ZemChipAddUnique(list, ZemChip{9, clause, -1, -1, -2});
        return true;
      }
    }
    ZemChip sort{0, std::wstring(), -1, -1, -2};
    if (ZemMatchSortChip(clause, sort)) {
      ZemChipAddUnique(list, sort);
      return true;
    }
    {
      int32_t order = 0, statKind = -1;
      std::wstring field;
      if (ZemMatchSortField(clause, order, field, statKind)) {
        // The pattern of this step and the next ones: try the chips already present, else park the
        // value with its clause for End. A repeat of the same value is accepted, while a different
        // one fails with both clauses in the error text.
        if (ZemApplySortField(list, order, field, statKind)) return true;
        if (sortDirection != -2 && (sortDirection != order || sortField != field || sortStatKind != statKind))
          return Fail(Conflict(sortClause, clause));
        sortDirection = order;
        sortField = field;
        sortStatKind = statKind;
        sortClause = clause;
        return true;
      }
    }
    {
      std::wstring unit;
      if (ZemMatchGroupDateUnit(clause, unit)) {
        if (ZemApplyGroupDateUnit(list, unit)) return true;
        if (!dateUnit.empty() && dateUnit != unit) return Fail(Conflict(dateUnitClause, clause));
        dateUnit = unit;
        dateUnitClause = clause;
        return true;
      }
    }
    {
      int32_t kind = -1;
      bool ascending = false;
      ZemChip probe{0, std::wstring(), -1, -1, -2};
      // A clause that reads as a sort once its tail is stripped is not a group order; it falls
      // through to the later steps.
      if (ZemMatchGroupOrder(clause, kind, ascending) && !ZemMatchSortChip(N(ZemStripSentenceTail(N(clause))), probe)) {
        if (ZemApplyGroupOrder(list, kind, ascending)) return true;
        // A group chip that holds another order refuses it: the order stays
        // pending, and the end of the sentence fails on it.
        if (orderKey >= 0 && (orderKey != kind || orderAscending != ascending)) return Fail(Conflict(orderClause, clause));
        orderKey = kind;
        orderAscending = ascending;
        orderClause = clause;
        return true;
      }
    }
    {
      std::wstring t = N(ZemStripSentenceTail(N(clause)));
      const int w = ZemFirstPrefix(kOccurrenceWords, t, false, true);
      // The occurrence word goes first and a closing 的 after it, so that the threshold and top-N
      // matchers see the bare count phrase.
      if (w >= 0) t = N(t.substr(ZemLen(kOccurrenceWords[w])));
      if (!t.empty() && t.back() == L'的') t.pop_back();
      std::wstring op, count, mod;
      if (ZemMatchGroupThreshold(t, op, count)) mod = ZemGroupThresholdText(op, count);
      else if (ZemMatchGroupTopN(t, count)) mod = L"前" + count + L"组";
      if (!mod.empty()) {
        ZemChipList own;
        // The text counts as a group modifier only if the clause cannot be interpreted as a
        // condition by itself. The chips in own are thrown away; if there are any, the clause goes
        // on to the steps below.
        if (!ZemInterpretFragment(clause, own, context)) {
          if (ZemApplyGroupModifier(list, mod)) return true;
          if (!modifier.empty() && modifier != mod) return Fail(Conflict(modifierClause, clause));
          modifier = mod;
          modifierClause = clause;
          return true;
        }
      }
    }
    {
      ZemChipList alternatives;
      if (ZemBracketAlternatives(clause, &alternatives, context)) {
        for (const ZemChip& c : alternatives) ZemChipAddUnique(list, c);
        return true;
      }
    }
    if (ZemIsNoSortClause(clause)) {
      // End reads the two seen flags when no chip came out: a sentence with just a no-sort wish
      // succeeds with an empty list, but one that also held a filler clause is refused.
      noSortSeen = true;
      return true;
    }
    if (ZemIsFillerOnlyClause(clause)) {
      fillerSeen = true;
      return true;
    }
    if (HasDictionary()) {
      // The dictionary comes before the general interpretation, so a clause that it claims gets
      // the dictionary's chips.
      if (ZemApplyTriggerDictionary(clause, dictionary, list)) return true;
      if (ZemDictionaryConflict(clause, dictionary)) return Fail(clause);
    }
    // The interpretation writes straight into the pending target. The old pair is kept to undo a
    // failed attempt and, at the end of the method, to notice that this clause replaced a target
    // set by an earlier one.
    const int32_t targetBefore = target;
    const std::wstring targetClauseBefore = targetClause;
    const size_t start = list.size();
    if (!ZemInterpretClause(clause, list, context, &target, &targetClause)) {
      // Whatever the failed interpretation left is set aside so that the splitting fallbacks start
      // from a clean tail. It is put back for the last fallback, which works on the list with
      // those chips in it.
      const ZemChipList aside(list.begin() + ptrdiff_t(start), list.end());
      list.resize(start);
      bool ok = ZemSplitAtBlanks(clause, list, &target, &targetClause, context, L" \t\u3000");
      // Cutting at 、 is tried only without a negation in the clause: cut apart, 不要A、B would leave
      // B without its 不 and turn an exclusion into a condition.
      if (!ok && !ZemContains(clause, L"不") && !ZemContains(clause, L"没有") && !ZemContains(clause, L"别") &&
          !ZemContains(clause, L"无需"))
        ok = ZemSplitAtBlanks(clause, list, &target, &targetClause, context, L"、");
      bool restoreTarget = false;
      if (!ok) {
        ok = ZemSplitAtAnd(clause, list, context, start);
        // This fallback and the dictionary one are not handed the target, so a value found there
        // now is left over from a failed attempt and has to be undone.
        restoreTarget = ok;
      }
      if (!ok) {
        list.resize(start);
        for (const ZemChip& c : aside) list.push_back(c);
        ok = ZemDictionaryChips(clause, list, dictionary, context) || ZemNameShapeFallback(clause, list);
        restoreTarget = ok;
      }
      if (restoreTarget) {
        target = targetBefore;
        targetClause = targetClauseBefore;
      }
      if (!ok) {
        Describe(clause);
        // The min keeps resize from padding the list with blank chips in case a fallback left it
        // shorter than start. If no missing column is found, chips read before the failure stay in
        // the list although the answer is false.
        if (ZemDetectMissingColumn(clause, false)) list.resize(std::min(list.size(), start));
        ZemMoveTailChipsLast(list);
        return false;
      }
    }
    if (ReversedTimeRange(clause) || ContradictorySizes(start) || DisjointExtensions(start)) {
      list.resize(start);
      return Fail(clause);
    }
    // Runs even though the clause was read: a clause that asks for something the columns or
    // categories do not offer is refused rather than answered by the part that was understood.
    if (ZemDetectMissingColumn(clause, HasGroupChip(start)) ||
        ZemDetectMissingDimension(clause, context.categories)) {
      Describe(clause);
      list.resize(start);
      ZemMoveTailChipsLast(list);
      return false;
    }
    if (HasDictionary()) {
      // One dim 12 chip at least two characters shorter than the clause suggests that words were
      // passed over: for a clause of 6 characters a value of 4 leads to a second try through the
      // dictionary, a value of 5 does not. The old chip goes only if that try gives chips.
      if (list.size() == start + 1 && list[start].dim == 12 && list[start].value.size() + 2 <= clause.size()) {
        ZemChipList fresh;
        if (ZemDictionaryChips(clause, fresh, dictionary, context) && !fresh.empty()) {
          list.resize(start);
          for (const ZemChip& c : fresh) ZemChipAddUnique(list, c);
        }
      }
      ZemApplyDictionaryToNameChips(list, start, dictionary);
      if (list.size() > start) {
        if (const ZemTriggerEntry* e = ZemFindDictionaryEntry(clause, dictionary)) {
          bool covered = false;
          for (size_t i = start; i < list.size() && !covered; ++i) {
            const ZemChip& c = list[i];
            // The entry counts as covered by a chip equal to it in all four fields, or by a dim 1
            // or 2 chip whose value holds the clause's last character. Otherwise the dictionary's
            // own chips replace those of the clause, if it has any to give.
            covered = (c.dim == e->dimension && c.mode == e->matchMode && c.target == e->matchTarget &&
                       c.value == e->regex) ||
                      ((c.dim == 1 || c.dim == 2) && c.value.find(clause.back()) != std::wstring::npos);
          }
          if (e->regex.empty() || !covered) {
            ZemChipList fresh;
            if (ZemDictionaryChips(clause, fresh, dictionary, context) && !fresh.empty()) {
              list.resize(start);
              for (const ZemChip& c : fresh) ZemChipAddUnique(list, c);
            }
          }
        }
      }
    }
    // The first target of a sentence is accepted, since targetBefore is negative then; a later
    // clause may repeat it but not change it.
    if (targetBefore >= 0 && target != targetBefore) return Fail(Conflict(targetClauseBefore, clause));
    // 24 chips pass and a 25th fails the whole sentence. The list is empty by then, so there are
    // no tail chips to move.
    if (list.size() > kZemMaxChips) {
      list.clear();
      return Fail(sentence, false);
    }
    return true;
  }

  // Sort chips fold into the first group chip as its order.
  void FoldSorts() {
    size_t group = list.size();
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].dim == 17) {
        group = i;
        break;
      }
    if (group == list.size()) return;
    // Going backwards keeps the indexes still to be visited valid after an erase. The group's own
    // index must follow when a chip before it goes, because the conflict text reads the group's
    // value through it.
    for (size_t i = list.size(); i-- > 0;) {
      if (list[i].dim != 10) continue;
      const std::wstring& v = list[i].value;
      int32_t key = -1;
      // 别名 contains 名 and would otherwise be taken for the name key below.
      if (ZemContains(v, L"别名")) continue;
      if (ZemContains(v, L"大小") || ZemContains(v, L"体积")) key = 1;
      else if (ZemContains(v, L"时间") || ZemContains(v, L"日期")) key = ZemContains(v, L"创建") || ZemContains(v, L"访问") ? -1 : 3;
      else if (ZemContains(v, L"名") || ZemContains(v, L"类型") || ZemContains(v, L"扩展名") || ZemContains(v, L"分类")) key = 4;
      if (key < 0) continue;
      const bool ascending = ZemContains(v, L"升");
      // One order only: the same order goes without a trace, another fails
      // the sentence through the caller.
      if (!ZemApplyGroupOrder(list, key, ascending)) {
        foldConflict = list[group].value + L"," + v;
        return;
      }
      list.erase(list.begin() + ptrdiff_t(i));
      if (i < group) --group;
    }
  }
  std::wstring foldConflict;

  // The dimension is the text before the first comma, or the whole value if there is none: 类型,前3组
  // gives 类型.
  static std::wstring GroupDimension(const std::wstring& value) { return N(value.substr(0, value.find(L','))); }

  // Moves the modifiers of a later group chip into the group when both have the same dimension.
  // The later chip is erased only if each piece was taken; otherwise it stays, and End refuses the
  // sentence for holding two groups.
  void MergeGroups() {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].dim != 17) continue;
      for (size_t j = list.size(); j-- > i + 1;) {
        if (list[j].dim != 17 || GroupDimension(list[j].value) != GroupDimension(list[i].value)) continue;
        const std::wstring value = list[j].value;
        bool all = true;
        // Here p stands on a comma and q on the next one. For 类型,A,B the first round has p=2 and
        // q=4 and takes A, the second has p=4 and no further comma and takes B.
        for (size_t p = value.find(L','); p != std::wstring::npos && all;) {
          const size_t q = value.find(L',', p + 1);
          const std::wstring piece = N(value.substr(p + 1, q == std::wstring::npos ? std::wstring::npos : q - p - 1));
          if (!piece.empty()) all = ZemApplyGroupModifier(list, piece);
          p = q;
        }
        if (all) list.erase(list.begin() + ptrdiff_t(j));
      }
    }
  }

  // Clears every pending value written by the given clause; false when none was.
  bool DropPending(const std::wstring& clause) {
    bool dropped = false;
    // The values set by the clear functions must be the same ones that the tests in Clause and End
    // read as nothing pending, such as -2 for the sort direction and -1 for the order key.
    auto drop = [&](bool set, const std::wstring& from, auto clear) {
      if (!set || from != clause) return;
      clear();
      dropped = true;
    };
    drop(target >= 0, targetClause, [&] { target = -1, targetClause.clear(); });
    drop(sortDirection != -2, sortClause,
         [&] { sortDirection = -2, sortField.clear(), sortStatKind = -1, sortClause.clear(); });
    drop(orderKey >= 0, orderClause, [&] { orderKey = -1, orderAscending = false, orderClause.clear(); });
    drop(!dateUnit.empty(), dateUnitClause, [&] { dateUnit.clear(), dateUnitClause.clear(); });
    drop(!modifier.empty(), modifierClause, [&] { modifier.clear(), modifierClause.clear(); });
    return dropped;
  }

  // The end of a sentence cut by its budget. A pending value that the chips
  // read cannot take may wait for a clause left as text (a group modifier
  // before its group): its clause is dropped and handed back, to be named
  // with the rest. With no chips every pending clause is. Any other failure
  // fails the sentence as End does.
  bool EndCut(std::vector<std::wstring>* dropped) {
    if (list.empty()) {
      for (const std::wstring* c : {&targetClause, &sortClause, &orderClause, &dateUnitClause, &modifierClause})
        if (!c->empty() && std::find(dropped->begin(), dropped->end(), *c) == dropped->end()) dropped->push_back(*c);
      return true;
    }
    std::wstring* const callerText = errorText;
    std::wstring text;
    // End reports through a local text during the tries. EndCut needs that text to find the
    // pending value at fault, and the caller's text stays untouched until the outcome is known.
    errorText = &text;
    for (;;) {
      // End changes the chips before it may fail, so each try starts from this copy. The loop ends
      // because a new try needs at least one of the five pending values to have been dropped.
      const ZemChipList chips = list;
      text.clear();
      foldConflict.clear();
      if (End()) break;
      if (text.empty() || !DropPending(text)) {
        errorText = callerText;
        if (errorText) *errorText = text;
        return false;
      }
      dropped->push_back(text);
      list = chips;
    }
    errorText = callerText;
    return true;
  }

  // Pending values are applied before sorts are folded and groups merged, since those two steps
  // work on the chips as they stand then. The first value that finds no chip fails the sentence
  // with its own clause, which is the text EndCut compares.
  bool End() {
    if (target >= 0 && !ZemApplyMatchTarget(list, 0, target)) return Fail(targetClause);
    if (sortDirection != -2 && !ZemApplySortField(list, sortDirection, sortField, sortStatKind)) {
      // A pending sort without a field that no sort takes may still be the order of a group: key 1
      // for stat kind 1, else key 0. With a field named, this second reading is not tried.
      const int32_t key = sortStatKind == 1 ? 1 : 0;
      if (!sortField.empty() || !ZemApplyGroupOrder(list, key, sortDirection == 1)) return Fail(sortClause);
    }
    if (orderKey >= 0 && !ZemApplyGroupOrder(list, orderKey, orderAscending)) return Fail(orderClause);
    if (!dateUnit.empty() && !ZemApplyGroupDateUnit(list, dateUnit)) return Fail(dateUnitClause);
    if (!modifier.empty() && !ZemApplyGroupModifier(list, modifier)) return Fail(modifierClause);
    FoldSorts();
    if (!foldConflict.empty()) return Fail(foldConflict);
    MergeGroups();
    const ZemChip* first = nullptr;
    for (const ZemChip& c : list) {
      if (c.dim != 17 || c.value.empty()) continue;
      // Equal dimensions are merged by now, so a second group chip means two different groupings
      // or a modifier that was refused; the error names both.
      if (first) return Fail(first->value + L"," + c.value);
      first = &c;
    }
    if (list.empty()) {
      if (noSortSeen && !fillerSeen) return true;
      if (errorText && errorText->empty()) *errorText = N(sentence);
      return false;
    }
    for (const ZemChip& c : list) {
      if (c.dim < 3 || c.dim > 5 || c.value.empty()) continue;
      // A time value without SQL is reported here only if it lies in the future, with a code of
      // its own and an empty list. Other time values without SQL are left in place.
      if (TimeSql(kTimeColumns[c.dim], c.value).empty() && ZemTimeValueIsFuture(kTimeColumns[c.dim], c.value)) {
        if (code) *code = kZemNlTimeInFuture;
        if (errorText) *errorText = N(sentence);
        list.clear();
        return false;
      }
    }
    ZemMoveTailChipsLast(list);
    return true;
  }
};

}  // namespace

const std::span<const ZemNormPair> kZemNormPairs(kNormPairs);
const ZemWordList kZemRatingComparisonWords = kRatingWords;
const ZemWordList kZemOccurrenceWords = kOccurrenceWords;

bool ZemSplitSentence(const std::wstring& sentence, ZemChipList& list, std::wstring* errorText, int32_t* errorCode,
                      const std::vector<std::wstring>* categories, const std::vector<ZemTriggerEntry>* dictionary,
                      const ZemSplitOptions* options) {
  // All outputs are reset before the first return, so a caller never sees results of an earlier
  // call.
  list.clear();
  if (errorText) errorText->clear();
  if (errorCode) *errorCode = 0;
  // The outermost split of this thread owns the work budget.
  thread_local int depth = 0;
  // Recognisers may re-enter this function on the same thread. The count makes the outermost call
  // alone reset and close the work, and the destructor does so on each return path.
  struct Nesting {
    int& d;
    explicit Nesting(int& x) : d(x) {
      if (d++ == 0) ZemResetWorkBudget();
    }
    ~Nesting() {
      if (--d == 0) ZemEndClauseWork();
    }
  } nesting(depth);
  ZemDictionaryScope dictionaryScope(dictionary);
  if (sentence.size() > kZemMaxSentenceLength) {
    if (errorText) *errorText = sentence;
    return false;
  }

  // The invisible characters a paste brings along (byte-order mark, zero
  // widths, word joiner) would stand as name conditions that match nothing.
  std::wstring text;
  text.reserve(sentence.size());
  for (wchar_t c : sentence)
    if (c != 0xFEFF && !(c >= 0x200B && c <= 0x200D) && c != 0x2060) text.push_back(c);
  for (const ZemNormPair& p : kNormPairs) ReplaceEvery(text, p.from, p.to);
  // Leading separators are trimmed only if one of these marks stands before the last character.
  // That covers the comma put in by the pairs: 也不是图片 becomes ,不是图片 and then 不是图片.
  if (text.size() >= 2 && text.substr(0, text.size() - 1).find_first_of(L",\uFF0C、;\uFF1B") != std::wstring::npos) {
    size_t i = 0;
    while (i < text.size() && std::wstring_view(L",\uFF0C\uFF01\uFF1B\uFF1F、。;? \t\r\n\u3000").find(text[i]) !=
                                  std::wstring_view::npos)
      ++i;
    text = N(text.substr(i));
  }
  std::vector<std::wstring> clauses;
  ZemSplitClauses(text, clauses);
  // Nothing to read: the answer is false while the error text stays empty.
  if (clauses.empty()) return false;
  if (clauses.size() > kZemMaxClauses) {
    if (errorText) *errorText = sentence;
    return false;
  }
  // The first braces fill the inherited pending part and the rest follows the order of the fields,
  // so both must change together. The sentence handed over is the raw one, so errors that quote it
  // show it as it was typed.
  Driver d{{}, sentence, list, errorText, errorCode, ZemSplitContext{}, dictionary};
  d.context.categories = categories;
  d.context.dictionary = dictionary;
  d.context.options = options;
  d.context.fingerprint = ZemCachedSplitFingerprint(categories, dictionary);
  // An outermost split keeps its progress after each clause, so the clauses
  // before the one being typed are not interpreted again. The key holds
  // everything the clause steps read besides the memos: the fingerprint, the
  // option bits, the clock's minute (as time answers do) and the clauses.
  const bool memo = depth == 1 && ZemOpenFragments() == 0 && !ZemClauseInterpreterReplaced() && !ZemStepsWatched();
  std::wstring key;
  std::vector<size_t> ends;
  ZemPrefixMark mark;
  size_t from = 0;
  // The top-level clauses share one work budget.
  if (depth == 1) ZemStartSentenceWork();
  if (memo) {
    auto put64 = [&key](uint64_t v) {
      for (int i = 0; i < 4; ++i) key.push_back(wchar_t(uint16_t(v >> (16 * i))));
    };
    put64(d.context.fingerprint);
    key.push_back(wchar_t(ZemSplitOptionBits(d.context)));
    put64(uint64_t(ZemNowUnixMs() / 60000));
    for (const std::wstring& clause : clauses) {
      // The length before each clause keeps the borders apart in the key: the clauses ab and c
      // must not give the same key as a and bc.
      key.push_back(wchar_t(uint16_t(clause.size() >> 16)));
      key.push_back(wchar_t(uint16_t(clause.size())));
      key += clause;
      ends.push_back(key.size());
    }
    mark = ZemPrefixMarkNow();
    // The longest known beginning is tried first. With clauses A, B and C a hit on A and B sets
    // from to 2, so only C is interpreted.
    for (size_t k = clauses.size(); k > 0 && from == 0; --k) {
      uint64_t runs = 0, work = 0;
      if (const ZemSentenceProgress* p = ZemPrefixMemoFind(key.substr(0, ends[k - 1]), mark, &runs, &work)) {
        list = p->chips;
        static_cast<ZemSentencePending&>(d) = p->pending;
        // The work recorded with the progress is charged again, so a sentence resumed from the
        // memo does not get more budget than one read from the start.
        ZemChargeCentralRuns(runs);
        ZemChargeClauseWork(work);
        from = k;
      }
    }
  }
  // Once the budget is spent the clauses from here on are left as text.
  size_t left = clauses.size();
  for (size_t i = from; i < clauses.size(); ++i) {
    if (depth == 1 && ZemWorkBudgetSpent()) {
      left = i;
      break;
    }
    // A copy of the chips and pending values as they were before the clause, so that a clause in
    // which the budget ran out can be undone completely.
    const ZemSentenceProgress before{list, d};
    const bool read = d.Clause(clauses[i]);
    // At the outermost level a refusal counts only while budget is left; otherwise it may come
    // from steps that did not run, and the clause is handled as cut. A nested call always passes
    // its refusal up.
    if (!read && (depth != 1 || !ZemWorkBudgetSpent())) return false;
    if (depth == 1 && ZemWorkBudgetSpent()) {
      // The budget ran out in this clause: the steps that were refused did
      // not look, so whatever claimed it may be wrong. Left as text, whether
      // it was refused or claimed.
      list = before.chips;
      static_cast<ZemSentencePending&>(d) = before.pending;
      if (errorText) errorText->clear();
      if (errorCode) *errorCode = 0;
      left = i;
      break;
    }
    // An answer cut short by the work budget holds only this once.
    if (memo && ZemCentralRuns() <= kZemCentralRunBudget)
      ZemPrefixMemoStore(key.substr(0, ends[i]), ZemSentenceProgress{list, d}, ZemCentralRuns(), mark,
                         ZemClauseWork());
  }
  if (left == clauses.size()) return d.End();
  // Cut: the text left names the clauses not read and those read whose
  // pending value found nothing to apply to, in the sentence's order. Cut
  // before any clause gave a condition, it is no success.
  std::vector<std::wstring> dropped;
  if (!d.EndCut(&dropped)) return false;
  std::vector<bool> named(clauses.size(), false);
  for (size_t i = left; i < clauses.size(); ++i) named[i] = true;
  std::wstring unplaced;
  for (const std::wstring& c : dropped) {
    // A pending value's clause is its whole clause, or a part of it.
    size_t at = left;
    // Exact matches are searched through all the clauses read before a partial match is accepted;
    // otherwise an earlier, longer clause that happens to contain the text would be named in place
    // of the right one.
    for (size_t i = 0; i < left && at == left; ++i)
      if (N(clauses[i]) == c) at = i;
    for (size_t i = 0; i < left && at == left; ++i)
      if (N(clauses[i]).find(c) != std::wstring::npos) at = i;
    if (at < left) named[at] = true;
    else unplaced += (unplaced.empty() ? L"" : L"，") + c;
  }
  std::wstring rest = unplaced;
  // The flags name a clause once, even if it held two dropped values. With three clauses, a cut at
  // the third and the first one dropped, the text is the first and the third, joined by ，.
  for (size_t i = 0; i < clauses.size(); ++i)
    if (named[i]) rest += (rest.empty() ? L"" : L"，") + N(clauses[i]);
  if (errorText) *errorText = rest;
  if (errorCode) *errorCode = kZemNlSentenceCut;
  // A cut sentence can answer true with a nonzero code, so a caller has to look at the code as
  // well to learn that some text was left unread.
  return !list.empty();
}

bool ZemSplitSentence(const std::wstring& sentence, ZemChipList* chips, std::wstring* errorText, int32_t* code,
                      const std::vector<std::wstring>& categoryNames, const void* triggerDictionary,
                      const ZemSplitOptions& options) {
  // The dictionary pointer is cast without a check, so it must point to a vector of
  // ZemTriggerEntry; null goes through as no dictionary.
  if (!chips) return false;
  return ZemSplitSentence(sentence, *chips, errorText, code, &categoryNames,
                          static_cast<const std::vector<ZemTriggerEntry>*>(triggerDictionary), &options);
}
