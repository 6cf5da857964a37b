// The search input manager of one result object: the query the host last
// submitted (keyword, filter JSON, search type) and its fingerprint. The
// host's thread stores a query (SetQuery); the search thread sees the
// fingerprint change and runs it; every running search compares its own
// fingerprint with the current one and stops when they differ. It also
// answers which pieces of a shown name the current query matched, for
// highlighting.
//
// Keyword, filter, type and fingerprint change together under the mutex;
// type and fingerprints are atomic so hot paths read them without it.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/database/rows/data_classes.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianSouSuo {
class rg_WenJianSouSuoLei;
class EngineResult;
}  // namespace rg_Zemlok_WenJianSouSuo

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

using rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_SouSuoSheZhi4;

// Backtracking bounds of query patterns on names and paths, per match (the
// search and the highlighter).
constexpr uint32_t kNameMatchLimit = 100000;
constexpr uint32_t kNameDepthLimit = 100000;

// Match target codes of the highlighting.
enum MatchTarget : int32_t {
  kTargetAuto = 0,
  kTargetPath = 1,
  kTargetName = 2,
  kTargetStem = 3,
  kTargetExtension = 4,
};

class rg_SouSuoShuRuGuanLiQi {
 public:
  rg_SouSuoShuRuGuanLiQi() = default;
  rg_SouSuoShuRuGuanLiQi(const rg_SouSuoShuRuGuanLiQi&) = delete;
  rg_SouSuoShuRuGuanLiQi& operator=(const rg_SouSuoShuRuGuanLiQi&) = delete;

  // Set when the result is attached to its engine.
  void Bind(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, rg_Zemlok_WenJianSouSuo::EngineResult* result) {
    engine_ = engine;
    result_ = result;
  }
  rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* Engine() const { return engine_; }

  // Cancels the running search, stores the query (a filter text that is not
  // a JSON object leaves no filter), raises the fingerprint, then wakes the
  // engine. The new fingerprint; 0 when the result is no longer effective.
  int32_t SetQuery(const zem::Text& keyword, int32_t searchType, const zem::Text* filterJson);
  zem::Text GetKeyword() const;
  int32_t IsKeywordEmpty() const;
  // "Lua时间预算毫秒" of the filter; 0 when missing or negative.
  int32_t GetLuaBudget() const;
  // An owned copy of the filter object (empty when none), made under the mutex.
  void CopyFilter(rg_TolvarMoKuai_json::rg_HaXiBiao7& out) const;
  // The pieces of text the current query matches, in the order found.
  zem::TextArray GetMatchKeywords(const zem::Text& text) const;

  std::atomic<int32_t> searchType{0};
  std::atomic<int32_t> fingerprint{0};
  std::atomic<int32_t> completedFingerprint{0};

 private:
  rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine_ = nullptr;
  zem::Text keyword_;
  rg_TolvarMoKuai_json::rg_HaXiBiao7 filter_;
  mutable std::mutex mutex_;
  rg_Zemlok_WenJianSouSuo::EngineResult* result_ = nullptr;
};

// ---- Highlighting (each appends what it finds to out) ----

// The part of text a target looks at: after the last "\", then for 3 the
// part before the last ".", for 4 the part after it.
zem::Text NamePartForTarget(const zem::Text& text, int32_t target);
void HighlightWildcard(const rg_SouSuoSheZhi4& settings, const zem::Text& text, const zem::Text& keyword,
                       int32_t target, zem::TextArray& out);
void HighlightWildcardTerms(const rg_SouSuoSheZhi4& settings, const zem::Text& text, const zem::Text& keyword,
                            zem::TextArray& out);
void HighlightRegex(const rg_SouSuoSheZhi4& settings, const zem::Text& text, const zem::Text& pattern,
                    int32_t target, zem::TextArray& out);
void HighlightSql(const rg_SouSuoSheZhi4& settings, const zem::Text& text, const zem::Text& sql,
                  zem::TextArray& out);
// The effective flags for highlighting a text: the settings' flags, the
// abbreviation bit kept only for names that IsPreferredExecutableName accepts.
uint32_t HighlightFlagsForText(const rg_SouSuoSheZhi4& settings, const zem::Text& text);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
