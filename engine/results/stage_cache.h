// The stage cache of a live multi-stage result: the parsed stages of its
// current query and one prepared matcher per stage (none for a Lua filter
// stage, which is compiled again for every test, and none for a stage whose
// preparation failed), kept for the fingerprint they were prepared for.
// Used on the sync thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/results/cached_matcher.h"
#include "engine/search/query/stage_list.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

class StageCache {
 public:
  // Empties the cache; its fingerprint becomes 0.
  void Clear();
  // Parses the stage array and prepares its stages; the fingerprint stays 0
  // when no stage could be parsed.
  void Prepare(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, EngineResult& result, rg_WenJianShuJuKu& db,
               const zem::Text& keyword, int32_t fingerprint);
  int32_t Fingerprint() const { return fingerprint_; }
  int32_t StageCount() const { return int32_t(stages_.size()); }
  // kRowMatch when the file passes every stage, kRowNoMatch when one stage
  // refuses it (or has no matcher), kRowUntestable when an SQL stage cannot
  // decide one row or a Lua stage ran out of its budget.
  int32_t Test(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, EngineResult& result, rg_WenJianShuJuKu& db,
               zem::FileId id, int32_t fingerprint, int64_t luaBudgetMs);

 private:
  std::vector<rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::rg_DuoChongSouSuoJieDuan> stages_;
  std::vector<std::unique_ptr<PreparedMatcher>> matchers_;
  int32_t fingerprint_ = 0;
};

}  // namespace rg_Zemlok_SouSuoJieGuo1
