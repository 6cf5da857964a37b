// The search executor the engine's search thread hands each query to: it
// raises result event 1, sends stage lists and Lua programs to their own
// runners, prepares every other query, picks the candidate list (the
// database's default order or the result's own sorted ids, so the found ids
// come out already in the result's order), runs the parallel scan or the
// id-list filter with the row test, narrows the found ids by content, and
// publishes them (event 4, or 12 when the query does not prepare).
//
// Runs only on the search thread, which holds the engine's read lock.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/database/content/file_content.h"
#include "engine/search/engine.h"
#include "engine/search/query/search_params.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;

// Ids the content pass tests per batch (one event 14 each).
constexpr int32_t kContentBatch = 256;

// Files, each calling only those after it: executor.cpp (RunSearch,
// ShowAllFiles, the content pass), multi_stage.cpp, program_runs.cpp, then
// executor_steps.cpp (candidates, types, the match, publishing).

// The ids a search runs over: a paged array (the default order) or an id list.
struct CandidateList {
  const int32_t* ids = nullptr;
  int32_t count = 0;
  const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int* paged = nullptr;
  const IdList* list = nullptr;
};
CandidateList ChooseCandidates(rg_WenJianSouSuoLei& engine, EngineResult& result);
// The result's selected types, copied once under their mutex.
FileTypeSet CopyTypeSet(const EngineResult& result);
// Processors less one, at least one.
int32_t SearchWorkerCount();

class SearchExecutor : public rg_Zemlok_WenJianSouSuo::SearchRunner {
 public:
  explicit SearchExecutor(SearchServices services = SearchServices());

  void RunSearch(rg_WenJianSouSuoLei& engine, EngineResult& result, const zem::Text& keyword,
                 int32_t fingerprint) override;
  void ShowAllFiles(rg_WenJianSouSuoLei& engine, EngineResult& result, int32_t fingerprint) override;

  // Stage lists (multi_stage.cpp).
  void RunMultiStageSearch(rg_WenJianSouSuoLei& engine, EngineResult& result, const zem::Text& query,
                           int32_t fingerprint);
  // Lua programs and SQL plans (program_runs.cpp).
  void RunLuaExec(rg_WenJianSouSuoLei& engine, EngineResult& result, const zem::Text& program, int32_t fingerprint);
  // Fills ids and output, or leaves ids empty and stores the error in the
  // engine (last error 20) and the result.
  void RunSqlPlan(rg_WenJianSouSuoLei& engine, EngineResult& result, IdList& ids, SqlOutputList* output,
                  rg_BingHangSouSuoCanShu& params, const CandidateList& candidates);

  // Narrows ids in place to files whose content matches, batch by batch.
  void FilterByContent(rg_WenJianSouSuoLei& engine, EngineResult& result, IdList& ids,
                       rg_BingHangSouSuoCanShu& params, int32_t fingerprint);
  // Tests ids[from, to) in parallel into batch (id or -1); 0 when the run must stop.
  int32_t FilterContentBatch(rg_WenJianSouSuoLei& engine, rg_BingHangSouSuoCanShu& params, const IdList& ids,
                             int32_t from, int32_t to, std::vector<int32_t>& batch);

  const SearchServices& Services() const { return services_; }
  int32_t workerCount;
  // Where file content is read (null: the Windows file system).
  rg_Zemlok_ShuJuKu::ContentFileSystem* contentFiles = nullptr;

 private:
  // The name scan or the id-list filter of a prepared name/path or Lua
  // filter search (executor_steps.cpp, with Publish).
  int32_t RunMatch(rg_WenJianSouSuoLei& engine, EngineResult& result, rg_BingHangSouSuoCanShu& params,
                   const CandidateList& input, const FileTypeSet& types, IdList& out);
  void Publish(EngineResult& result, IdList& ids, int32_t fingerprint, SqlOutputList* output);

  SearchServices services_;
};

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
