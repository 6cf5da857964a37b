// A prepared search for the row-scan tests: wildcard keywords through the
// engine's text-condition matcher (terms split at blanks, all must match,
// literal terms match anywhere), regular expressions through std::regex,
// an optional scope of parent folders, a cancel switch and a count of name
// matches (to see that each distinct name is matched once).
#pragma once
#include <atomic>
#include <regex>
#include <set>
#include <string>

#include "engine/database/orders/row_scan.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/text_condition.h"
#include "engine/textkit/text/wildcard.h"

namespace sorttest {

class KeywordSearch : public rg_Zemlok_ShuJuKu::ScanSearchParams {
 public:
  static constexpr uint32_t kFlags = zem::kMatchQuestion | zem::kMatchStar;
  explicit KeywordSearch(const std::string& keyword, int32_t kind = 0) : kind_(kind) {
    if (kind == 0) matcher_.Compile(keyword.c_str(), zem::kEncodingUtf8, '|', ' ', 1, 1);
    else regex_ = std::regex(keyword);
  }
  int32_t MatchKind() const override { return kind_; }
  bool FullPathSearch() const override { return fullPath; }
  int IsCancelled() const override { return cancelled.load() ? 1 : 0; }
  tbb::task_group_context* ResultContext() const override { return context; }
  int MatchName(const char* text, int32_t length, uint64_t mask, int32_t) const override {
    calls.fetch_add(1);
    if (kind_ == 1) return std::regex_search(text, text + length, regex_) ? 1 : 0;
    if (kind_ != 0) return 0;
    if (matcher_.FirstCandidateGroup(mask, kFlags) < 0) return 0;
    return matcher_.Match(0, text, length, mask, kFlags, nullptr) >= 0 ? 1 : 0;
  }
  int32_t FirstCandidateGroup(uint64_t mask) const override { return matcher_.FirstCandidateGroup(mask, kFlags); }
  uint64_t CandidateMaskBits() const override { return matcher_.CandidateMaskBits(kFlags); }
  uint64_t RequiredNameMask() const override { return requiredMask; }
  bool HasScope() const override { return !scope.empty(); }
  int IsInScope(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, zem::FileId id) const override {
    return db.IsIdValid(id) && scope.count(db.GetParent(id)) ? 1 : 0;
  }

  std::set<zem::FileId> scope;  // parent folders in scope (not recursive)
  std::atomic<bool> cancelled{false};
  bool fullPath = false;
  uint64_t requiredMask = 0;  // what RequiredNameMask reports
  tbb::task_group_context* context = nullptr;
  mutable std::atomic<int64_t> calls{0};

 private:
  int32_t kind_;
  rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi matcher_;
  std::regex regex_;
};

}  // namespace sorttest
