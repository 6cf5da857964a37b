// The user's trigger dictionary in sentences: a clause that is a trigger,
// a trigger glued to other words, entries inside a clause with exclusions,
// possessive triggers and time qualifiers, and regex name chips that name
// an entry. The dictionary is only read.
#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "app/config/sentence_data.h"
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/driver.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/recognisers.h"

namespace {

// Turns text into chips by matching it against the triggers of a dictionary. A shared snapshot
// indexes the triggers by their leading literal text, so look-ups test a few candidates instead of
// every trigger, and ZemTriggerMatches then decides on each. ZemDictionaryChips is the widest
// path: it strips exclusion words, tries possessive triggers, then the best entry inside the text,
// and recurses through ZemSplitFragment or itself for the words around the trigger. Answers point
// into the caller's dictionary, not into the snapshot, so that dictionary must outlive them and
// stay unchanged while they are in use.
constexpr const wchar_t* kProgramWords[] = {L"软件", L"工具", L"程序", L"应用", L"客户端"};
// These come off only after a program or category word has gone, so 微信的 alone stays whole while
// 微信的软件 shrinks to 微信.
constexpr const wchar_t* kTrailingAfterStrip[] = {L"那个", L"的", L"用"};
// Order matters, since the first hit wins: a longer form stands before its own prefix, as 屏蔽掉
// before 屏蔽. Otherwise the 掉 would be left at the front of the name.
constexpr const wchar_t* kExclusionVerbs[] = {
    L"过滤掉", L"筛掉", L"排除掉", L"剔除掉", L"屏蔽掉", L"去除掉", L"去掉",     L"去除",
    L"剔除",   L"滤掉", L"排除",   L"隐藏",   L"不显示", L"别显示", L"屏蔽",     L"不要",
    L"拿掉",   L"扣掉", L"刨去掉", L"刨去",   L"刨掉",   L"别给我整", L"别给我", L"不带"};
// 除了 stands before 除, and 不在 and 不是 before 不, because the scan stops at the first word that fits.
constexpr const wchar_t* kNegationWords[] = {L"除了", L"不在", L"没有", L"不是", L"除", L"非", L"不"};
constexpr const wchar_t* kUnwantedWords[] = {
    L"不想要", L"就不要了", L"不要了", L"就不用了", L"就不必了", L"不要",   L"排除掉", L"排除",
    L"去掉",   L"过滤掉",   L"筛掉",   L"滤掉",     L"拿掉",     L"拉倒",   L"除外",   L"屏蔽掉",
    L"屏蔽",   L"不显示",   L"别显示", L"剔除掉",   L"剔除",     L"去除掉", L"去除"};
constexpr wchar_t kConflictSeparators[] = L"的，,、；;是";

using Dictionary = std::vector<ZemTriggerEntry>;
bool Empty(const Dictionary* d) { return !d || d->empty(); }
bool Literal(const std::wstring& t) { return t.find_first_of(L"*?") == std::wstring::npos; }

ZemChip EntryChip(const ZemTriggerEntry& e) { return ZemChip{e.dimension, e.regex, e.matchMode, e.matchTarget, -2}; }

// Nested dictionary look-ups on this thread (left qualifiers and possessive
// parts call back in); past the bound a call answers false.
constexpr int kNestingBound = 32;
thread_local int t_nesting = 0;
// Counts on construction and uncounts on destruction, so each return path restores the depth. The
// 32nd nested call still works and the 33rd is refused.
struct DictionaryNesting {
  DictionaryNesting() { ++t_nesting; }
  ~DictionaryNesting() { --t_nesting; }
  bool Over() const { return t_nesting > kNestingBound; }
};

// Needs at least one unit after the verb, so a text that is only a verb is not an exclusion. The
// length is written only on success.
bool ExclusionVerbAt0(const std::wstring& t, size_t* length) {
  for (const wchar_t* w : kExclusionVerbs) {
    const size_t n = ZemLen(w);
    if (t.size() <= n || !ZemStartsWith(t, w)) continue;
    // 隐藏的 describes something hidden rather than asking to hide it, so it does not count as a verb
    // here.
    if (std::wstring_view(w) == L"隐藏" && t[n] == L'的') continue;
    *length = n;
    return true;
  }
  return false;
}

}  // namespace

const ZemWordList kZemProgramWords = kProgramWords;
const ZemWordList kZemDictionaryExclusionVerbs = kExclusionVerbs;
const ZemWordList kZemDictionaryNegationWords = kNegationWords;
const ZemWordList kZemUnwantedWords = kUnwantedWords;

// Matches the whole text, ASCII case ignored, remembering only the latest star. With abcbd against
// *bd, the star first takes a, the b at 1 fails on c, and the star grows until bd fits at 3. An
// empty pattern matches only an empty text.
bool ZemTriggerWildcardMatch(const std::wstring& text, const std::wstring& pattern) {
  size_t t = 0, p = 0, starT = std::wstring::npos, starP = std::wstring::npos;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starP = p++;
      starT = t;
    } else if (p < pattern.size() && (pattern[p] == L'?' || ZemFoldAscii(pattern[p]) == ZemFoldAscii(text[t]))) {
      ++p;
      ++t;
    } else if (starP != std::wstring::npos) {
      // On a mismatch the latest star swallows one more unit and matching restarts behind it.
      // Earlier stars need no second try, because the latest one can absorb whatever they would
      // have taken.
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // Trailing stars may stand for nothing; any other unit left over means the text was too short.
  return p == pattern.size();
}

// Peels words off the end until none fits: 微信工具用软件 loses 软件, then 用, then 工具, and leaves 微信.
// Returns false, with the text untouched, when no program or category word came off. Each round
// shortens the copy, so the loop ends.
bool ZemStripTriggerSuffixes(std::wstring& text, const std::vector<std::wstring>& categoryWords) {
  std::wstring t = text;
  bool removed = false;
  for (;;) {
    int w = ZemFirstSuffix(kProgramWords, t, false, true);
    if (w >= 0) {
      t.erase(t.size() - ZemLen(kProgramWords[w]));
      removed = true;
      continue;
    }
    bool category = false;
    for (const std::wstring& c : categoryWords) {
      // A category word that is the whole text stays, so this step cannot empty it.
      if (c.empty() || c.size() >= t.size() || !ZemEndsWith(t, c.c_str())) continue;
      t.erase(t.size() - c.size());
      removed = category = true;
      break;
    }
    if (category) continue;
    if (!removed) return false;
    w = ZemFirstSuffix(kTrailingAfterStrip, t, false, true);
    if (w < 0) break;
    // Goes round again, because another program or category word may now stand at the end.
    t.erase(t.size() - ZemLen(kTrailingAfterStrip[w]));
  }
  text = t;
  return true;
}

namespace {

// A trigger that begins with a plain unit matches, whole or with its
// suffixes stripped, only a text that begins with that unit (ASCII folded):
// the cheap test before the full one.
bool FirstUnitMayMatch(const std::wstring& text, size_t start, const std::wstring& trigger) {
  if (trigger.empty() || trigger[0] == L'*' || trigger[0] == L'?') return true;
  return start < text.size() && ZemFoldAscii(text[start]) == ZemFoldAscii(trigger[0]);
}

}  // namespace

// Tries the trigger as written, then both sides without their suffix words. Trigger 微信 thus
// matches 微信软件, and 微信软件 matches 微信工具. The text must lose a word for the second try: trigger 微信软件
// does not match a bare 微信.
bool ZemTriggerMatches(const std::wstring& text, const std::wstring& trigger, const ZemTriggerEntry& entry) {
  if (ZemTriggerWildcardMatch(text, trigger)) return true;
  std::wstring a = text, b = trigger;
  if (!ZemStripTriggerSuffixes(a, entry.categories)) return false;
  // The result is ignored on purpose: a trigger without suffix words is compared as it stands.
  ZemStripTriggerSuffixes(b, entry.categories);
  // Two empty remainders would match each other, so both sides must keep something.
  return !a.empty() && !b.empty() && ZemTriggerWildcardMatch(a, b);
}

namespace {

// Folds unit by unit and keeps the length, so a position in the folded text is the same position
// in the original.
std::wstring Folded(std::wstring s) {
  for (wchar_t& c : s) c = ZemFoldAscii(c);
  return s;
}

// A literal trigger matches a part of the text only when the text holds the
// trigger without its program and category words: the part, stripped,
// equals it and begins the part.
bool MayMatchWithin(const std::wstring& foldedText, const std::wstring& trigger, const ZemTriggerEntry& entry) {
  // A trigger with wildcards cannot be ruled out by a plain search, so it goes on to the full
  // test.
  if (!Literal(trigger)) return true;
  std::wstring core = trigger;
  ZemStripTriggerSuffixes(core, entry.categories);
  return core.empty() || foldedText.find(Folded(core)) != std::wstring::npos;
}

// One non-empty trigger of the dictionary, in load order. `need` is the
// trigger with its program and category words stripped, up to its first
// wildcard, ASCII folded: a text the trigger matches from some position
// holds `need` at that position (stripping only shortens from the end).
struct IndexedTrigger {
  // Positions rather than pointers: the index is built from the snapshot's copy but applied to the
  // caller's dictionary.
  uint32_t entry = 0, trigger = 0;
  std::wstring need;
};

// The lists hold positions in triggers and are filled in load order, so each one is ascending by
// itself.
struct DictionaryIndex {
  std::vector<IndexedTrigger> triggers;
  // A trie over the needs: (node << 16 | unit) -> child; node 0 is the root.
  std::unordered_map<uint64_t, uint32_t> edges;
  // Starts with one empty list for the root, which keeps node numbers equal to positions in this
  // vector.
  std::vector<std::vector<uint32_t>> ends = std::vector<std::vector<uint32_t>>(1);  // node -> triggers whose need ends there
  std::vector<uint32_t> always;                 // empty needs
  std::unordered_map<wchar_t, std::vector<uint32_t>> byFirst;  // folded first unit, plain
  std::vector<uint32_t> wildFirst;                              // first unit * or ?
  std::vector<uint32_t> possessive;                             // literal, longer than 1, ending in 的
};

void BuildIndex(const Dictionary& d, DictionaryIndex& x) {
  x = DictionaryIndex{};
  for (uint32_t i = 0; i < d.size(); ++i) {
    const ZemTriggerEntry& e = d[i];
    for (uint32_t j = 0; j < e.triggers.size(); ++j) {
      const std::wstring& t = e.triggers[j];
      if (t.empty()) continue;
      std::wstring core = t;
      ZemStripTriggerSuffixes(core, e.categories);
      const uint32_t k = uint32_t(x.triggers.size());
      // For 微信*软件 the suffix goes first, leaving 微信*, and the cut at the star gives the need 微信.
      // Without a wildcard the whole core is kept.
      x.triggers.push_back({i, j, Folded(core.substr(0, core.find_first_of(L"*?")))});
      const std::wstring& need = x.triggers.back().need;
      uint32_t node = 0;
      for (wchar_t c : need) {
        // TriggersWithin builds the same key for its walk, so the two must change together.
        const uint64_t key = uint64_t(node) << 16 | uint16_t(c);
        auto it = x.edges.find(key);
        if (it == x.edges.end()) {
          // The new node takes the current size of ends as its number, and the list added next
          // lands at exactly that position.
          it = x.edges.emplace(key, uint32_t(x.ends.size())).first;
          x.ends.emplace_back();
        }
        node = it->second;
      }
      (need.empty() ? x.always : x.ends[node]).push_back(k);
      // Sorted by the trigger's own first unit, not by its need, because these lists serve matches
      // that start at the first unit of a text.
      if (t[0] == L'*' || t[0] == L'?') x.wildFirst.push_back(k);
      else x.byFirst[ZemFoldAscii(t[0])].push_back(k);
      if (t.size() > 1 && t.back() == L'的' && Literal(t)) x.possessive.push_back(k);
    }
  }
}

// Compares in order, so a mere reordering counts as a change; it has to, as the index stores
// positions and load order settles ties. A new entry field that affects matching or the
// fingerprint must be added here.
bool SameEntries(const Dictionary& a, const Dictionary& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const ZemTriggerEntry &x = a[i], &y = b[i];
    if (x.name != y.name || x.regex != y.regex || x.dimension != y.dimension || x.matchMode != y.matchMode ||
        x.matchTarget != y.matchTarget || x.triggers != y.triggers || x.categories != y.categories)
      return false;
  }
  return true;
}

// A dictionary as indexed, with a copy of it to tell a changed one and a
// number no other snapshot has. The last one is shared by every thread;
// each thread also keeps the one it used last.
struct Snapshot {
  // Used only for comparison. Equal dictionaries at two addresses therefore count as different
  // snapshots.
  const Dictionary* address = nullptr;
  Dictionary copy;
  DictionaryIndex index;
  // The first snapshot gets 1, which leaves 0 free to mean that nothing is kept yet.
  uint64_t generation = 0;
};
using SnapshotPtr = std::shared_ptr<const Snapshot>;
// Guards g_last and g_generations. The thread_local values below need no lock.
std::mutex g_lock;
SnapshotPtr g_last;
uint64_t g_generations = 0;
thread_local SnapshotPtr t_last;
// The dictionary that the outermost ZemDictionaryScope on this thread has already compared; Know
// then goes by address alone.
thread_local const Dictionary* t_trusted = nullptr;
thread_local int t_trustDepth = 0;
thread_local bool t_useIndex = true;

// A null dictionary has no content to compare, so the null address is enough.
bool Matches(const SnapshotPtr& s, const Dictionary* d) {
  return s && s->address == d && (!d || SameEntries(*d, s->copy));
}

// Goes from cheap to dear: address only inside a scope, then a full comparison with this thread's
// last snapshot, then the shared one under the lock. The result is not null even for a null
// dictionary, which gets an empty index.
SnapshotPtr Know(const Dictionary* d) {
  if (t_last && t_last->address == d && t_trustDepth > 0 && d == t_trusted) return t_last;
  if (Matches(t_last, d)) return t_last;
  // Held while comparing and indexing, so threads that arrive with the same new dictionary wait
  // and share one build.
  std::lock_guard<std::mutex> hold(g_lock);
  if (!Matches(g_last, d)) {
    auto s = std::make_shared<Snapshot>();
    s->address = d;
    if (d) s->copy = *d;
    BuildIndex(s->copy, s->index);
    s->generation = ++g_generations;
    // Threads still using the old snapshot keep it alive through their own pointers.
    g_last = std::move(s);
  }
  t_last = g_last;
  return t_last;
}

// Ascending trigger numbers are load order. Duplicates arise when a text holds the same need
// twice.
void SortUnique(std::vector<uint32_t>& v) {
  std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

// Triggers whose need the folded text holds somewhere, in load order.
std::vector<uint32_t> TriggersWithin(const DictionaryIndex& x, const std::wstring& folded) {
  std::vector<uint32_t> out = x.always;
  // Walks the trie from each position and collects every need that ends on the way: for needs ab
  // and abc, the text xabc yields both from position 1.
  for (size_t p = 0; p < folded.size(); ++p) {
    uint32_t node = 0;
    for (size_t q = p; q < folded.size(); ++q) {
      auto it = x.edges.find(uint64_t(node) << 16 | uint16_t(folded[q]));
      if (it == x.edges.end()) break;
      node = it->second;
      out.insert(out.end(), x.ends[node].begin(), x.ends[node].end());
    }
  }
  SortUnique(out);
  return out;
}

// Triggers that may match a text from its first unit, in load order.
std::vector<uint32_t> TriggersAtStart(const DictionaryIndex& x, const std::wstring& text, bool wild) {
  std::vector<uint32_t> out;
  if (wild) out = x.wildFirst;
  if (!text.empty()) {
    auto it = x.byFirst.find(ZemFoldAscii(text[0]));
    if (it != x.byFirst.end()) out.insert(out.end(), it->second.begin(), it->second.end());
  }
  // Two ascending lists were joined, so they must be merged back into load order; a single list
  // already has it.
  if (wild) SortUnique(out);
  return out;
}

}  // namespace

// Affects the calling thread only. When off, look-ups walk the dictionary directly, but the
// fingerprint still goes through Know.
void ZemUseDictionaryIndex(bool use) { t_useIndex = use; }

// Pays for one full comparison up front, so look-ups inside the scope skip it. The dictionary must
// not change while the scope lives, or the index would no longer fit it. A nested scope does not
// take over: another dictionary used inside is still compared in full.
ZemDictionaryScope::ZemDictionaryScope(const Dictionary* dictionary) {
  if (t_trustDepth++ == 0) {
    // The depth is already 1 here, so a leftover address would let Know skip the very comparison
    // this call is for.
    t_trusted = nullptr;
    Know(dictionary);
    t_trusted = dictionary;
  }
}

ZemDictionaryScope::~ZemDictionaryScope() {
  if (--t_trustDepth == 0) t_trusted = nullptr;
}

// Keeps one result for all threads. The snapshot's generation stands in for the dictionary's
// content, while categories are compared by value; a null list and an empty one count as
// different.
uint64_t ZemCachedSplitFingerprint(const std::vector<std::wstring>* categories, const Dictionary* dictionary) {
  struct Kept {
    bool hasCategories = false;
    std::vector<std::wstring> categories;
    uint64_t generation = 0, fingerprint = 0;
  };
  static std::mutex lock;
  static Kept kept;
  // Know releases g_lock before the lock below is taken.
  const SnapshotPtr s = Know(dictionary);
  std::lock_guard<std::mutex> hold(lock);
  if (kept.generation == s->generation && kept.hasCategories == (categories != nullptr) &&
      (!categories || *categories == kept.categories))
    return kept.fingerprint;
  kept.hasCategories = categories != nullptr;
  kept.categories = categories ? *categories : std::vector<std::wstring>{};
  kept.generation = s->generation;
  kept.fingerprint = ZemSplitFingerprint(categories, dictionary);
  return kept.fingerprint;
}

namespace {

// The first place the trigger matches in text (where the folded text holds
// need, when given); the entry becomes the best when its trigger has more
// literal units than the best so far.
void Consider(const std::wstring& text, const std::wstring& folded, const std::wstring* need,
              const std::wstring& trigger, const ZemTriggerEntry& e, const ZemTriggerEntry*& best, int& bestScore) {
  // Runs up to and including the end of the text, where a trigger made of stars can still match
  // the empty rest.
  for (size_t start = 0; start <= text.size(); ++start) {
    if (need && folded.compare(start, need->size(), *need) != 0) continue;
    if (!FirstUnitMayMatch(text, start, trigger) || !ZemMayCutAt(text, start)) continue;
    if (!ZemTriggerMatches(text.substr(start), trigger, e)) continue;
    // Wildcards add nothing to the score: 微信* counts 2.
    const int score = int(std::count_if(trigger.begin(), trigger.end(), [](wchar_t c) { return c != L'*' && c != L'?'; }));
    // Strictly greater, so on a tie the trigger loaded first stays the best.
    if (score > bestScore) {
      bestScore = score;
      best = &e;
    }
    // The score depends on the trigger alone, so a later match position could not improve it.
    return;
  }
}

}  // namespace

const ZemTriggerEntry* ZemFindDictionaryEntry(const std::wstring& text, const Dictionary* dictionary) {
  if (Empty(dictionary)) return nullptr;
  const ZemTriggerEntry* best = nullptr;
  // Below zero, so that even a trigger of nothing but stars, which scores 0, can be chosen.
  int bestScore = -1;
  const std::wstring folded = Folded(text);
  if (t_useIndex) {
    const SnapshotPtr snapshot = Know(dictionary);
    const DictionaryIndex& x = snapshot->index;
    for (uint32_t k : TriggersWithin(x, folded)) {
      const IndexedTrigger& it = x.triggers[k];
      // Taken from the caller's dictionary, so the returned pointer does not depend on the
      // snapshot staying alive.
      const ZemTriggerEntry& e = (*dictionary)[it.entry];
      const std::wstring& trigger = e.triggers[it.trigger];
      // A trigger may be somewhat longer than the text, since its suffix words can come off: 微信客户端
      // has five units yet matches the four of 微信工具.
      if (trigger.size() > text.size() + 4) continue;
      Consider(text, folded, &it.need, trigger, e, best, bestScore);
    }
    return best;
  }
  for (const ZemTriggerEntry& e : *dictionary) {
    for (const std::wstring& trigger : e.triggers) {
      if (trigger.empty() || trigger.size() > text.size() + 4) continue;
      if (!MayMatchWithin(folded, trigger, e)) continue;
      Consider(text, folded, nullptr, trigger, e, best, bestScore);
    }
  }
  return best;
}

// Tries the text as given before the form without filler particles. On success, matched receives
// the form that hit, so that the caller can look for qualifiers in the same wording; on failure it
// is left alone.
const ZemTriggerEntry* ZemFindDictionaryEntryLoose(const std::wstring& text, const Dictionary* dictionary,
                                                   std::wstring* matched) {
  if (const ZemTriggerEntry* e = ZemFindDictionaryEntry(text, dictionary)) {
    if (matched) *matched = text;
    return e;
  }
  const std::wstring stripped = ZemStripFillerParticles(text);
  const ZemTriggerEntry* e = ZemFindDictionaryEntry(stripped, dictionary);
  if (e && matched) *matched = stripped;
  return e;
}

// Accepts a clause only when all of it is a literal trigger of dimension 1, optionally followed by
// a dot and an extension. Clauses with an exclusion at either end are refused, and the list
// changes only on success.
bool ZemApplyTriggerDictionary(const std::wstring& rawClause, const Dictionary* dictionary, ZemChipList& list) {
  if (Empty(dictionary)) return false;
  std::wstring clause = rawClause;
  size_t length = 0;
  if (ZemFindExclusionPrefix(clause, &length) || ZemFindExclusionSuffix(clause) > 0) return false;
  if (ZemStripTrailingQuestion(clause)) {
    if (clause.empty()) return false;
    clause = N(clause);
  }
  // Returns the first match in load order, unlike ZemFindDictionaryEntry, which prefers the
  // trigger with more literal units.
  auto literalMatch = [&](const std::wstring& text) -> const ZemTriggerEntry* {
    const std::wstring folded = Folded(text);
    if (t_useIndex) {
      const SnapshotPtr snapshot = Know(dictionary);
      const DictionaryIndex& x = snapshot->index;
      for (uint32_t k : TriggersAtStart(x, text, false)) {
        const IndexedTrigger& it = x.triggers[k];
        const ZemTriggerEntry& e = (*dictionary)[it.entry];
        const std::wstring& t = e.triggers[it.trigger];
        if (e.dimension == 1 && Literal(t) && (it.need.empty() || folded.find(it.need) != std::wstring::npos) &&
            ZemTriggerMatches(text, t, e))
          return &e;
      }
      return nullptr;
    }
    for (const ZemTriggerEntry& e : *dictionary) {
      if (e.dimension != 1) continue;
      for (const std::wstring& t : e.triggers)
        if (!t.empty() && Literal(t) && FirstUnitMayMatch(text, 0, t) && MayMatchWithin(folded, t, e) &&
            ZemTriggerMatches(text, t, e))
          return &e;
    }
    return nullptr;
  };
  if (const ZemTriggerEntry* e = literalMatch(clause)) {
    ZemChipAddUnique(list, EntryChip(*e));
    return true;
  }
  const size_t dot = clause.rfind(L'.');
  // Both sides of the last dot must be non-empty. 微信.exe splits into 微信 and exe, and gives the
  // entry's chip followed by one for the extension.
  if (dot != std::wstring::npos && dot > 0 && dot + 1 < clause.size()) {
    const std::wstring ext = clause.substr(dot + 1);
    std::string sql;
    // The SQL itself is thrown away; only whether the extension yields some is of interest.
    if (!ZemExtValueToSql(sql, "Ext", ext, false).empty()) {
      if (const ZemTriggerEntry* e = literalMatch(clause.substr(0, dot))) {
        ZemChipAddUnique(list, EntryChip(*e));
        ZemChipAddUnique(list, ZemChip{12, ext, -1, -1, -2});
        return true;
      }
    }
  }
  return false;
}

// True when a literal trigger begins the text but other words are glued on. For trigger 微信, a
// cleaned text 微信支付 conflicts. 微信软件 does not, because it matches once stripped, nor does 微信的图片,
// because 的 follows the trigger.
bool ZemDictionaryConflict(const std::wstring& clause, const Dictionary* dictionary) {
  if (Empty(dictionary)) return false;
  std::wstring t = N(ZemStripSentenceTail(N(clause)));
  const std::wstring f = ZemStripFillerParticles(t);
  // The form without fillers is used only if two units remain; otherwise the fuller text is
  // judged.
  if (f != t && f.size() >= 2) t = f;
  if (t.size() < 3 || t.size() > 12) return false;
  auto conflicts = [&t](const ZemTriggerEntry& e, const std::wstring& trigger) {
    // A single-unit trigger would clash with a great many longer words that merely begin with it,
    // so it is passed over.
    if (e.dimension != 1 || trigger.size() <= 1 || !Literal(trigger)) return false;
    if (t.size() <= trigger.size() || t.compare(0, trigger.size(), trigger) != 0) return false;
    if (t[trigger.size()] == L'的' || ZemTriggerMatches(t, trigger, e)) return false;
    // The search starts behind the trigger, so a separator inside the trigger itself does not
    // count.
    return t.find_first_of(kConflictSeparators, trigger.size()) == std::wstring::npos;
  };
  if (t_useIndex) {
    const SnapshotPtr snapshot = Know(dictionary);
    const DictionaryIndex& x = snapshot->index;
    for (uint32_t k : TriggersAtStart(x, t, false)) {
      const ZemTriggerEntry& e = (*dictionary)[x.triggers[k].entry];
      if (conflicts(e, e.triggers[x.triggers[k].trigger])) return true;
    }
    return false;
  }
  for (const ZemTriggerEntry& e : *dictionary)
    for (const std::wstring& trigger : e.triggers)
      if (conflicts(e, trigger)) return true;
  return false;
}

// Removes one leading and one trailing word per round until neither fits, and returns how many
// went. Callers use the parity: 不要微信 gives 1, while 不要排除微信 gives 2, a double negation.
int ZemStripExclusionWords(std::wstring& text) {
  std::wstring t = N(text);
  int count = 0;
  for (bool again = true; again;) {
    again = false;
    size_t length = 0;
    bool found = ExclusionVerbAt0(t, &length);
    for (const wchar_t* n : kNegationWords) {
      const size_t m = ZemLen(n);
      // The longer word wins over the verb already found: 不要微信 loses 不要 rather than 不, which would
      // leave 要微信.
      if (t.size() > m && ZemStartsWith(t, n) && m > length) {
        length = m;
        found = true;
        break;
      }
    }
    if (found) {
      const std::wstring rest = N(t.substr(length));
      // A removal that would leave nothing is dropped, so exclusion words alone do not empty a
      // text.
      if (!rest.empty()) {
        t = rest;
        ++count;
        again = true;
      }
    }
    const int u = ZemFirstSuffix(kUnwantedWords, t, false, true);
    if (u >= 0) {
      const std::wstring rest = N(t.substr(0, t.size() - ZemLen(kUnwantedWords[u])));
      if (!rest.empty()) {
        t = rest;
        ++count;
        again = true;
      }
    }
  }
  text = t;
  return count;
}

// Finds the words left of the trigger and splits them into chips. In 昨天的微信 the cut before 微信
// matches, and 昨天 is what remains to be split.
bool ZemDictionaryLeftQualifier(const std::wstring& text, const ZemTriggerEntry& entry, const Dictionary* dictionary,
                                const ZemSplitContext& context, ZemChipList& out) {
  // Cuts move from the end towards the front, so the shortest matching right part is tried first.
  // Stopping at 1 keeps the left part non-empty and the unsigned counter from wrapping.
  for (size_t i = text.size() > 0 ? text.size() - 1 : 0; i >= 1; --i) {
    if (!ZemMayCutAt(text, i)) continue;
    const std::wstring right = text.substr(i);
    bool matches = false;
    for (const std::wstring& t : entry.triggers)
      matches = matches || (!t.empty() && FirstUnitMayMatch(right, 0, t) && ZemTriggerMatches(right, t, entry));
    if (!matches) continue;
    const std::wstring left = N(text.substr(0, i));
    std::wstring bare = left;
    while (!bare.empty() && bare.back() == L'的') bare = N(bare.substr(0, bare.size() - 1));
    if (bare.empty()) continue;
    ZemChipList chips;
    if (ZemSplitFragment(bare, chips, ZemNestSplitContext(context)) && !chips.empty()) {
      // Only chips of dimensions 3 to 5 count as a qualifier here. If the left part splits into
      // something else, the next cut is tried.
      if (std::all_of(chips.begin(), chips.end(), [](const ZemChip& c) { return c.dim >= 3 && c.dim <= 5; })) {
        out = chips;
        return true;
      }
      continue;
    }
    out.clear();
    // The left part did not split at all, so it may itself name an entry; this answer ends the
    // search either way.
    return ZemDictionaryChips(left, out, dictionary, context);
  }
  return false;
}

// Looks for a trigger such as 老板的 with something after it, as in 昨天老板的图片, and needs both sides to
// make sense. The first candidate that fits wins, in load order, and the output parameters are
// written only then.
const ZemTriggerEntry* ZemMatchPossessiveTrigger(const std::wstring& text, const Dictionary* dictionary,
                                                 const ZemSplitContext& context, ZemChip& chip, ZemChipList& left,
                                                 ZemChipList& right) {
  if (Empty(dictionary)) return nullptr;
  std::vector<std::pair<const ZemTriggerEntry*, const std::wstring*>> candidates;
  if (t_useIndex) {
    const SnapshotPtr snapshot = Know(dictionary);
    const DictionaryIndex& x = snapshot->index;
    for (uint32_t k : x.possessive) {
      const ZemTriggerEntry& e = (*dictionary)[x.triggers[k].entry];
      candidates.emplace_back(&e, &e.triggers[x.triggers[k].trigger]);
    }
  } else {
    for (const ZemTriggerEntry& e : *dictionary)
      for (const std::wstring& trigger : e.triggers) candidates.emplace_back(&e, &trigger);
  }
  for (const auto& [entry, triggerText] : candidates) {
    const ZemTriggerEntry& e = *entry;
    {
      const std::wstring& trigger = *triggerText;
      if (trigger.size() <= 1 || trigger.back() != L'的' || !Literal(trigger)) continue;
      for (size_t o = text.find(trigger); o != std::wstring::npos; o = text.find(trigger, o + 1)) {
        // With nothing behind the trigger there is no possessed part, so this place is skipped.
        if (o + trigger.size() >= text.size()) continue;
        ZemChipList l, r;
        if (o > 0) {
          const std::wstring before = N(text.substr(0, o));
          bool ok = ZemSplitFragment(before, l, ZemNestSplitContext(context)) && !l.empty();
          if (!ok) {
            l.clear();
            // The marker stands for the rest of the sentence. If it is all that remains, the words
            // before the trigger were only a request phrase, which is accepted and adds no chips.
            ok = N(ZemStripRequestPrefix(before + L"\x0001")) == L"\x0001";
          }
          if (!ok) ok = ZemDictionaryChips(before, l, dictionary, context) && !l.empty();
          if (!ok) continue;
        }
        const std::wstring after = N(text.substr(o + trigger.size()));
        // A failed split leaves its chips behind: they are no part of the answer.
        const bool split = ZemSplitFragment(after, r, ZemNestSplitContext(context));
        if (!split) r.clear();
        // A right side of nothing but dimension 1 chips is not enough; the dictionary is then
        // asked about it.
        bool ok = split && std::any_of(r.begin(), r.end(), [](const ZemChip& c) { return c.dim != 1; });
        if (!ok) ok = ZemDictionaryChips(after, r, dictionary, context) && !r.empty();
        if (!ok || e.regex.empty()) continue;
        chip = EntryChip(e);
        left = std::move(l);
        right = std::move(r);
        return &e;
      }
    }
  }
  return nullptr;
}

// Tries the text without its exclusion words first, then as written, for possessive triggers and
// afterwards for the best entry inside. Chips are added only on success, in the order left, entry,
// right.
bool ZemDictionaryChips(const std::wstring& text, ZemChipList& list, const Dictionary* dictionary,
                        const ZemSplitContext& context) {
  if (Empty(dictionary)) return false;
  DictionaryNesting nesting;
  if (nesting.Over()) return false;
  std::wstring rest = text;
  const int count = ZemStripExclusionWords(rest);
  ZemChip chip{0, std::wstring(), -1, -1, -2};
  ZemChipList left, right;
  bool negate = false;
  const ZemTriggerEntry* entry = nullptr;
  if (count > 0 && (entry = ZemMatchPossessiveTrigger(rest, dictionary, context, chip, left, right))) {
    // An odd number of exclusion words negates and an even number cancels out.
    negate = count % 2 == 1;
  } else if ((entry = ZemMatchPossessiveTrigger(text, dictionary, context, chip, left, right))) {
    // Only the unstripped text matched, so its exclusion words are taken as part of the wording
    // and nothing is negated.
    negate = false;
  } else {
    std::wstring matched;
    if (count > 0) entry = ZemFindDictionaryEntryLoose(rest, dictionary, &matched);
    if (entry) negate = count % 2 == 1;
    else entry = ZemFindDictionaryEntryLoose(text, dictionary, &matched);
    if (!entry || entry->regex.empty()) return false;
    chip = EntryChip(*entry);
    left.clear();
    right.clear();
    // The result is ignored because a qualifier is optional; without one the entry's chip stands
    // alone.
    ZemDictionaryLeftQualifier(matched, *entry, dictionary, context, left);
  }
  if (negate) {
    // Negation works by rewriting a name regex, so a negated entry of another dimension is refused
    // before the list is touched.
    if (entry->dimension != 1) return false;
    chip.value = ZemNegateNameRegex(chip.value);
  }
  for (const ZemChip& c : left) ZemChipAddUnique(list, c);
  ZemChipAddUnique(list, chip);
  for (const ZemChip& c : right) ZemChipAddUnique(list, c);
  return true;
}

// Rewrites chips in place from position from onwards; the list keeps its length and order. The
// first matching entry in load order wins.
void ZemApplyDictionaryToNameChips(ZemChipList& list, size_t from, const Dictionary* dictionary) {
  if (Empty(dictionary)) return;
  for (size_t i = from; i < list.size(); ++i) {
    ZemChip& c = list[i];
    if (c.dim != 1 || c.mode != 1) continue;
    std::wstring test = c.value;
    // A program word split off into the next chip is put back for the test, so name 微信 followed by
    // 软件 can match the trigger 微信软件. That next chip stays in the list.
    if (i + 1 < list.size() && list[i + 1].dim == 12 && ZemFirstEqual(kProgramWords, list[i + 1].value, false) >= 0)
      test += list[i + 1].value;
    const std::wstring folded = Folded(test);
    if (t_useIndex) {
      const SnapshotPtr snapshot = Know(dictionary);
      const DictionaryIndex& x = snapshot->index;
      // Triggers that begin with a wildcard take part here too, which the literal-only look-ups
      // leave out.
      for (uint32_t k : TriggersAtStart(x, test, true)) {
        const IndexedTrigger& it = x.triggers[k];
        const ZemTriggerEntry& e = (*dictionary)[it.entry];
        const std::wstring& t = e.triggers[it.trigger];
        if (e.dimension != 1 || e.regex.empty() || !FirstUnitMayMatch(test, 0, t)) continue;
        if (!(it.need.empty() || folded.find(it.need) != std::wstring::npos) || !ZemTriggerMatches(test, t, e)) continue;
        c.dim = e.dimension;
        c.value = e.regex;
        c.mode = e.matchMode;
        c.target = e.matchTarget;
        break;
      }
      continue;
    }
    for (const ZemTriggerEntry& e : *dictionary) {
      if (e.dimension != 1 || e.regex.empty()) continue;
      const bool hit = std::any_of(e.triggers.begin(), e.triggers.end(), [&](const std::wstring& t) {
        return !t.empty() && FirstUnitMayMatch(test, 0, t) && MayMatchWithin(folded, t, e) &&
               ZemTriggerMatches(test, t, e);
      });
      if (!hit) continue;
      c.dim = e.dimension;
      c.value = e.regex;
      c.mode = e.matchMode;
      c.target = e.matchTarget;
      break;
    }
  }
}
