// Row matching: the name and path tests of a prepared search, with the path
// plans (path_plans.cpp) that spare most files the building of their path.
#include "engine/search/query/row_matching.h"

#include "engine/foundation/threads/thread_scratch.h"

// Decides row by row what a prepared search takes in. The id filter calls MatchFileRow through the
// RowTest from MakeRowTest; it checks cancellation, type and scope first, then runs the Lua filter
// or hands a name, alias or built path to MatchName. For whole-path wildcards PathPlansAccept
// compares name masks beforehand: its yes is provisional, its no spares building the path. Workers
// share one parameter object, so the hit count, budget flag and null-row mark are atomic and text
// buffers are per thread. The define must precede pcre2.h, which picks its 8-bit functions by it.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <vector>

#include "engine/textkit/text/feature_mask.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

using rg_Zemlok_ShuJuKu::RowNameIndex;

namespace {

zem::ThreadScratch<std::vector<char>> tPathBuffer;
// Separate from the path buffer, because MatchName may copy the stem of a path that still lies
// there.
zem::ThreadScratch<std::vector<char>> tBaseBuffer;

uint64_t NameMaskOf(const rg_WenJianShuJuKu& db, FileId id) {
  const int32_t name = db.GetNameIndex(id);
  return name >= 0 ? db.NameStore().GetTextFeature(name) : 0;
}

bool Outside(const rg_WenJianShuJuKu& db, FileId id) { return id < 0 || id >= db.RowCount() || !db.GetLiveRow(id); }

}  // namespace

char* ThreadPathBuffer() {
  std::vector<char>& buffer = tPathBuffer.Get();
  if (buffer.size() < size_t(rg_Zemlok_ShuJuKu::kPathBufferRequest))
    buffer.resize(size_t(rg_Zemlok_ShuJuKu::kPathBufferRequest));
  return buffer.data();
}

bool NameMaskCovers(uint64_t n, uint64_t m) {
  // NameMaskOf gives 0 for a row without a name; with nothing to compare, the row is let through.
  if (n == 0) return true;
  if ((m & zem::kMaskAsciiLetter) && (n & zem::kMaskIdeograph)) m &= ~zem::kMaskLetters;
  // With n = 0010 and m = 0110 the bit 0100 is missing, which rejects the name if kMaskRequired
  // contains that bit.
  return ((m & ~n) & zem::kMaskRequired) == 0;
}

// Climbs from the file towards the root, looking for a name that covers the anchor and whose
// parents cover the chain in turn. For anchor c with chain b, a, the file a\b\c\d.txt passes at c.
// An entry out of range or a row that is not live answers 1, so that doubt leads to the full path
// test.
int32_t PathPlanEntryMatches(const rg_BingHangSouSuoCanShu& p, FileId fileId, int32_t entry) {
  if (entry < 0 || entry >= int32_t(p.anchorMasks.size())) return 1;
  if (fileId == -1) return 0;
  const rg_WenJianShuJuKu& db = *p.database;
  const uint64_t anchor = p.anchorMasks[size_t(entry)];
  const int32_t first = p.entryFirstChain[size_t(entry)];
  const int32_t length = p.entryChainLength[size_t(entry)];
  FileId x = fileId;
  for (int step = 0; step < rg_Zemlok_ShuJuKu::kMaxTreeDepth; ++step) {
    if (Outside(db, x)) return 1;
    if (NameMaskCovers(NameMaskOf(db, x), anchor)) {
      FileId node = x;
      bool ok = true;
      for (int32_t k = 0; k < length && ok; ++k) {
        node = db.GetParent(node);
        // A missing parent fails this anchor position only; the climb goes on, and a dead ancestor
        // met there answers 1.
        if (node == -1 || Outside(db, node)) {
          ok = false;
          break;
        }
        const uint64_t want = p.chainMasks[size_t(first + k)];
        if (want != 0 && !NameMaskCovers(NameMaskOf(db, node), want)) ok = false;
      }
      if (ok) return 1;
    }
    x = db.GetParent(x);
    if (x == -1) break;
  }
  return 0;
}

// With pathGroupCount 0 the answer is 0, which would drop every file, so the caller must test
// pathPlansValid first.
int32_t PathPlansAccept(const rg_BingHangSouSuoCanShu& p, FileId fileId) {
  for (int32_t g = 0; g < p.pathGroupCount; ++g) {
    const int32_t t0 = p.groupFirstTerm[size_t(g)], tn = p.groupTermCount[size_t(g)];
    bool all = true;
    for (int32_t t = t0; t < t0 + tn && all; ++t) {
      const int32_t e0 = p.termFirstEntry[size_t(t)], en = p.termEntryCount[size_t(t)];
      for (int32_t e = e0; e < e0 + en && all; ++e) all = PathPlanEntryMatches(p, fileId, e) != 0;
    }
    if (all) return 1;
  }
  return 0;
}

// ---- The parameters' name test ----

int32_t rg_BingHangSouSuoCanShu::FirstCandidateGroup(uint64_t featureMask) const {
  return matcher.FirstCandidateGroup(featureMask, MatchFlags());
}

uint64_t rg_BingHangSouSuoCanShu::CandidateMaskBits() const { return matcher.CandidateMaskBits(MatchFlags()); }

uint64_t rg_BingHangSouSuoCanShu::RequiredNameMask() const {
  // The subject is the name or a piece of it, never more.
  if (fullPath != 0) return 0;
  if (searchType == kSearchRegex) return regexTextsMask;
  return searchType == kSearchWildcard ? matcher.RequiredMaskBits(MatchFlags()) : 0;
}

int rg_BingHangSouSuoCanShu::IsInScope(const rg_WenJianShuJuKu& db, FileId id) const {
  return filter.IsInScope(db, id, &scopeFault);
}

// The mask describes the whole text even when a stem or extension is cut from it: it can then let
// through too much, but a part holds no character the whole lacks.
int rg_BingHangSouSuoCanShu::MatchName(const char* text, int32_t length, uint64_t mask, int32_t worker) const {
  if (matchTarget == 3 || matchTarget == 4) {
    int32_t dot = -1;
    for (int32_t i = length - 1; i >= 0; --i)
      if (text[i] == '.') {
        dot = i;
        break;
      }
    if (matchTarget == 4) {
      // a.tar.gz has its last dot at 5, so the extension is gz with length 8 - 5 - 1 = 2, and the
      // stem below is a.tar; without a dot the extension is empty and the stem stays the whole
      // text.
      text = dot >= 0 ? text + dot + 1 : text + length;
      length = dot >= 0 ? length - dot - 1 : 0;
    } else if (dot >= 0) {
      std::vector<char>& base = tBaseBuffer.Get();
      if (base.size() < size_t(dot) + 2) base.resize(size_t(dot) + 2);
      std::memcpy(base.data(), text, size_t(dot));
      base[size_t(dot)] = 0;
      text = base.data();
      length = dot;
    }
  }
  if (searchType == kSearchRegex) {
    if (!regexCode) return 0;
    // The search's budget is spent: the scan stops; names still in hand cost nothing.
    if (limitBudgetSpent.load(std::memory_order_relaxed)) return 0;
    if (!regexTexts.MayMatch(text, size_t(length))) return 0;
    // Without the UTF check PCRE2 relies on valid text from the caller. Match data and context are
    // picked by worker, so two threads must not use one worker number at the same time.
    const int rc = pcre2_match(regexCode.get(), reinterpret_cast<PCRE2_SPTR>(text), size_t(length), 0,
                               PCRE2_NO_UTF_CHECK, MatchDataFor(worker), MatchContextFor(worker));
    if (rc >= 0) return 1;
    if (rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT) {
      // fetch_add returns the old count, hence the + 1: the budget itself may be used up, and the
      // hit after it sets the flag that ends matching.
      if (matchLimitHits.fetch_add(1, std::memory_order_relaxed) + 1 > kRegexLimitHitBudget)
        limitBudgetSpent.store(1, std::memory_order_relaxed);
      // A pattern this costly: look for a newer query (or the spent budget)
      // now, not at the next checkpoint.
      if (IsCancelled() && result) result->cancelContext.cancel_group_execution();
    }
    return 0;
  }
  if (searchType != kSearchWildcard) return 0;
  const uint32_t flags = MatchFlags();
  const int32_t g = matcher.FirstCandidateGroup(mask, flags);
  if (g < 0) return 0;
  return matcher.Match(g, text, length, mask, flags, nullptr) >= 0 ? 1 : 0;
}

// ---- The row test ----

int32_t MatchFileRow(const rg_WenJianShuJuKu& db, intptr_t paramsValue, intptr_t, intptr_t typeSet, intptr_t,
                     int32_t position, FileId fileId, const uint8_t* row, int32_t worker) {
  const auto& p = *reinterpret_cast<const rg_BingHangSouSuoCanShu*>(paramsValue);
  EngineResult* result = p.result;
  if (result && result->effective.load(std::memory_order_relaxed) == 0) return -1;
  if ((position & kCheckpointMask) == 0) {
    if (p.IsCancelled()) return -1;
    const bool syncThread = p.services && p.services->onSyncThread && p.services->onSyncThread();
    if (result && !syncThread && result->FireProgress(p.fingerprint, p.keyword, position, fileId) == -1) return -1;
  }
  if (!row) {
    p.nullRowFault.store(1, std::memory_order_relaxed);
    return 0;
  }
  if (p.sqlFlag) return p.IsCancelled() ? -1 : 0;
  const auto* types = reinterpret_cast<const FileTypeSet*>(typeSet);
  if (types && !types->PassesAll() && !types->Has(db.GetFileType(fileId))) return 0;
  if (p.scopeFlag && !p.filter.IsInScope(db, fileId, &p.scopeFault)) return 0;
  if (p.lua && p.lua->Active()) {
    p.lua->BindFile(worker, fileId, row, position);
    return p.lua->CallFilter(worker) ? 1 : 0;
  }
  const auto& store = db.NameStore();
  if (!p.fullPath) {
    const int32_t nameIndex = RowNameIndex(row);
    const auto view = store.View(nameIndex);
    if (view.bytes && p.MatchName(view.bytes, view.length, store.GetTextFeature(nameIndex), worker)) return 1;
    const int32_t before = p.matchLimitHits.load(std::memory_order_relaxed);
    if (p.aliasFlag && fileId < p.aliasLimit) {
      const int32_t alias = db.GetAliasNameIndex(fileId);
      if (alias >= 0) {
        const auto a = store.View(alias);
        if (a.bytes && p.MatchName(a.bytes, a.length, store.GetTextFeature(alias), worker)) return 1;
      }
    }
    if (p.matchLimitHits.load(std::memory_order_relaxed) != before && p.IsCancelled()) return -1;
    return 0;
  }
  if (p.pathPlansValid && !PathPlansAccept(p, fileId)) return 0;
  char* buffer = ThreadPathBuffer();
  int32_t length = 0;
  uint64_t mask = 0;
  const char* path = db.BuildPath(fileId, buffer, rg_Zemlok_ShuJuKu::kPathBufferRequest, &length, &mask);
  if (!path) return 0;
  const int32_t hits = p.matchLimitHits.load(std::memory_order_relaxed);
  if (p.MatchName(path, length, mask, worker)) return 1;
  // The counter is shared, so a change may come from another worker; that costs one extra
  // IsCancelled call.
  if (p.matchLimitHits.load(std::memory_order_relaxed) != hits && p.IsCancelled()) return -1;
  return 0;
}

// Stores plain addresses: params and types must outlive the filter run, and the pass order must
// follow the parameters of MatchFileRow.
rg_Zemlok_ShuJuKu::RowTest MakeRowTest(const rg_BingHangSouSuoCanShu& params, const FileTypeSet& types) {
  rg_Zemlok_ShuJuKu::RowTest test;
  test.function = &MatchFileRow;
  test.pass[0] = reinterpret_cast<intptr_t>(&params);
  test.pass[1] = reinterpret_cast<intptr_t>(params.engine);
  test.pass[2] = reinterpret_cast<intptr_t>(&types);
  test.pass[3] = params.lua ? 1 : 0;
  return test;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
