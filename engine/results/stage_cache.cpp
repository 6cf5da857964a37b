// The stage cache of a live multi-stage result (see stage_cache.h).
#include "engine/results/stage_cache.h"

#include <cstring>

#include "engine/foundation/crash/function_stack.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kSearchLuaFilter;

void StageCache::Clear() {
  matchers_.clear();
  stages_.clear();
  fingerprint_ = 0;
}

void StageCache::Prepare(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, EngineResult& result,
                         rg_WenJianShuJuKu& db, const zem::Text& keyword, int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{8C2F6A04-D1E7-4B93-A5C0-7E3B9D1F4A28}");
  // Clearing first means a keyword that doesn't parse leaves an empty cache with fingerprint 0
  // instead of the previous query's stages.
  Clear();
  std::vector<rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::rg_DuoChongSouSuoJieDuan> stages;
  if (rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::ParseStageList(keyword, stages, nullptr) <= 0) return;
  stages_ = std::move(stages);
  for (const auto& stage : stages_) {
    std::unique_ptr<PreparedMatcher> m;
    if (stage.mode != kSearchLuaFilter) {
      m = std::make_unique<PreparedMatcher>();
      if (!m->Prepare(engine, result, db, stage.keyword, stage.mode, fingerprint, stage.matchTarget)) m.reset();
    }
    // A null is pushed for Lua stages and failed preparations too, because Test finds the matcher
    // of stages_[i] at matchers_[i].
    matchers_.push_back(std::move(m));
  }
  fingerprint_ = fingerprint;
}

int32_t StageCache::Test(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, EngineResult& result,
                         rg_WenJianShuJuKu& db, zem::FileId id, int32_t fingerprint, int64_t luaBudgetMs) {
  ZEM_FUNCTION_TAG(L"{3E9A1C75-B8D2-4067-9F4E-C1A6D08B5E39}");
  if (!db.IsIdValid(id)) return kRowNoMatch;
  uint8_t bytes[32];
  // The selected types are read again for each test, so a changed selection counts without a new
  // Prepare. The words of FileTypeSet must fit in these 32 bytes.
  result.selectedTypes.CopyValues(bytes);
  FileTypeSet types;
  std::memcpy(types.words, bytes, sizeof types.words);
  for (size_t i = 0; i < stages_.size(); ++i) {
    if (stages_[i].mode == kSearchLuaFilter) {
      const int32_t r = TestLuaScript(engine, db, &result, stages_[i].keyword, fingerprint, luaBudgetMs, id);
      if (r != kRowMatch) return r;
      continue;
    }
    PreparedMatcher* m = matchers_[i].get();
    if (!m) return kRowNoMatch;
    m->Refresh(result, db);
    const int32_t r = m->Test(db, types, id);
    // The first stage that doesn't match decides: an untestable stage 0 is reported even if stage
    // 1 would refuse the file.
    if (r != kRowMatch) return r;
  }
  // Also reached with no stages at all, so callers should check Fingerprint() or StageCount()
  // first.
  return kRowMatch;
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
