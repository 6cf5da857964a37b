// The path plans of a wildcard whole-path search: per term, anchors and
// folder chains a file's ancestors must show by their name masks before its
// path is built (row_matching.cpp tests them).
#include "engine/search/query/search_params.h"

#include <vector>

#include "engine/textkit/text/feature_mask.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

namespace {

// Turns the terms of a wildcard search into flat mask tables inside the parameters: groups index
// terms, terms index entries, and an entry is an anchor mask with a chain of masks for the folders
// above it. BuildPathPlans empties the tables and feeds the matcher's terms to PlanTerm, which
// splits a term at its backslashes, classifies the segments and walks them from right to left. One
// term that cannot be planned leaves pathPlansValid at 0, and the row test then builds paths
// without this pre-filter.
uint64_t TermMask(const zem::Text& text) {
  uint64_t mask = 0;
  zem::ComputeTextFeatureMask(&mask, text.c_str(), zem::kEncodingUtf16, L'*', L'?', 0);
  return mask;
}

// Segment kinds of a planned term.
enum SegmentKind { kNoCondition = 0, kAnchor = 1, kAnyContent = 2, kTail = 3 };

// Plans one term into the parameters' tables; false when it cannot be planned.
bool PlanTerm(rg_BingHangSouSuoCanShu& p, const zem::Text& term) {
  std::vector<zem::Text> segments;
  size_t start = 0;
  for (;;) {
    const size_t k = term.find(L'\\', start);
    segments.push_back(term.substr(start, k == zem::Text::npos ? zem::Text::npos : k - start));
    if (k == zem::Text::npos) break;
    start = k + 1;
  }
  struct Seg {
    int kind;
    uint64_t mask;
  };
  std::vector<Seg> kinds;
  const size_t n = segments.size();
  for (size_t i = 0; i < n; ++i) {
    const zem::Text& s = segments[i];
    const bool last = i + 1 == n;
    if (s.empty()) {
      if (!last) return false;
      kinds.push_back({kNoCondition, 0});
    } else if (s == L"*") {
      kinds.push_back({kNoCondition, 0});
    } else if (s.find(L'?') != zem::Text::npos) {
      if (!last) return false;
      kinds.push_back({kAnyContent, 0});
    } else if (s.find(L'*') != zem::Text::npos) {
      if (!last) return false;
      const size_t b = s.find_first_not_of(L'*');
      const size_t e = s.find_last_not_of(L'*');
      if (b == zem::Text::npos) {
        kinds.push_back({kNoCondition, 0});
        continue;
      }
      // Outer stars are stripped: *.txt gives the text .txt, while a*b keeps a star inside and so
      // sets no condition.
      const zem::Text inner = s.substr(b, e - b + 1);
      if (inner.find(L'*') != zem::Text::npos) {
        kinds.push_back({kAnyContent, 0});
        continue;
      }
      const uint64_t m = TermMask(inner);
      kinds.push_back(m ? Seg{kTail, m} : Seg{kAnyContent, 0});
    } else {
      const uint64_t m = TermMask(s);
      kinds.push_back(m ? Seg{kAnchor, m} : Seg{kAnyContent, 0});
    }
  }
  const int32_t firstEntry = int32_t(p.anchorMasks.size());
  bool pending = false;
  uint64_t anchor = 0;
  std::vector<uint64_t> chain;
  auto addEntry = [&](uint64_t mask, const std::vector<uint64_t>& links) {
    p.anchorMasks.push_back(mask);
    p.entryFirstChain.push_back(int32_t(p.chainMasks.size()));
    p.entryChainLength.push_back(int32_t(links.size()));
    p.chainMasks.insert(p.chainMasks.end(), links.begin(), links.end());
  };
  auto close = [&] {
    if (!pending) return;
    addEntry(anchor, chain);
    pending = false;
    chain.clear();
  };
  // Right to left, because the row test climbs from child to parent: given non-zero masks, a\b\c
  // becomes anchor c with chain b, a, and src\*\lib\x.c becomes x.c with chain lib, then src as an
  // entry of its own.
  for (size_t i = n; i-- > 0;) {
    const Seg& s = kinds[i];
    switch (s.kind) {
      case kNoCondition:
        close();
        break;
      case kTail:
        // The stars let this text lie apart from the folder before it, so it becomes an entry
        // without a chain; docs\*rep* gives rep and docs separately.
        close();
        addEntry(s.mask, {});
        break;
      case kAnchor:
        if (!pending) {
          pending = true;
          anchor = s.mask;
          chain.clear();
        } else {
          chain.push_back(s.mask);
        }
        break;
      default:
        // A 0 link tests nothing but still uses up one folder level, so the masks after it stay
        // lined up with the right ancestors.
        if (pending) chain.push_back(0);
        break;
    }
  }
  close();
  const int32_t count = int32_t(p.anchorMasks.size()) - firstEntry;
  // A lone * yields no entry, so the term is refused and BuildPathPlans gives up the plans of all
  // groups.
  if (count == 0) return false;
  p.termFirstEntry.push_back(firstEntry);
  p.termEntryCount.push_back(count);
  return true;
}

}  // namespace

void BuildPathPlans(rg_BingHangSouSuoCanShu& p) {
  p.pathPlansValid = 0;
  p.pathGroupCount = 0;
  p.groupFirstTerm.clear();
  p.groupTermCount.clear();
  p.termFirstEntry.clear();
  p.termEntryCount.clear();
  p.entryFirstChain.clear();
  p.entryChainLength.clear();
  p.anchorMasks.clear();
  p.chainMasks.clear();
  const int32_t groups = p.matcher.GroupCount();
  if (groups <= 0) return;
  for (int32_t g = 0; g < groups; ++g) {
    zem::TextArray terms;
    p.matcher.GetGroupTerms(g, terms);
    if (terms.empty()) return;
    p.groupFirstTerm.push_back(int32_t(p.termFirstEntry.size()));
    for (const zem::Text& t : terms)
      if (!PlanTerm(p, t)) return;
    p.groupTermCount.push_back(int32_t(terms.size()));
  }
  p.pathGroupCount = groups;
  p.pathPlansValid = 1;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
