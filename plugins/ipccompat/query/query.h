// The query record every outside search becomes, the single query worker,
// the query core and the sort decision.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plugins/ipccompat/query/translation.h"
#include "plugins/ipccompat/service/service.h"

namespace ipccompat {

struct PipeRequest;  // a pipe search's request record (its own folder)

struct IpcQuery {
  uint64_t queryNumber = 0;
  double submitTime = 0;
  uint32_t version = 1;
  uint8_t wide = 1;
  uint32_t searchFlags = 0;
  uint32_t offset = 0;
  uint32_t maxResults = 0xFFFFFFFFu;
  uint32_t requestFlags = 0;
  uint32_t sortType = 1;
  uint32_t replyMessage = 0;
  uint64_t replyWindow = 0;
  std::wstring text;
  uint32_t windowSearchFlags = 0, windowFilter = 0, windowSort = 1;
  std::shared_ptr<PipeRequest> pipeRequest;
};

struct ReplySort {
  uint32_t property = 0;
  uint8_t ascending = 0;
};

struct IpcQueryResult {
  uint8_t ok = 0;
  uint8_t oneSentence = 0;
  std::string sql;
  std::vector<NativeSegment> segments;
  uint8_t sqlEmpty = 0;
  std::string prefilter;
  std::vector<std::wstring> highlightTerms;
  uint8_t understood = 0;
  std::string skipped;
  std::string engineText;
  int32_t totalCount = 0;
  int32_t folderCount = -1;
  std::vector<uint32_t> ids;
  int32_t offset = 0;
  uint32_t replySortType = 1;
  std::vector<ReplySort> replySorts;
  std::string error;
};

struct SentenceReply {
  uint8_t queryable = 0, success = 0, hasError = 0;
  std::string chain, errorName, errorText, errorNote, wholeChainSpeech, capsuleSpeech;
  int32_t conditionCount = 0, formedCount = 0;
  int32_t errorKind = 0;  // 6: read in part, errorText holds the clauses left
  std::string raw;
};

// The engine's completion probe: done (1), not yet (0); a test may hold it.
using CompletionProbeFn = int (*)(zem_result* result, int32_t searchId);
void SetCompletionProbe(CompletionProbeFn probe);
// Whether the engine is idle (result objects are made only then); a test
// may make it read busy.
using EngineIdleFn = bool (*)(zem_engine* engine);
void SetEngineIdleProbe(EngineIdleFn probe);

// Worker.
void QueryWorkerThread();
// Queues a query (window queries update the latest-query map); dropped while stopping.
void SubmitQuery(IpcQuery query);
bool IsSuperseded(const IpcQuery& query);
bool QueueHasRoom();
// Removes the latest-query entry of its reply window when it names this query.
void ForgetLatestQuery(const IpcQuery& query);
// Empties the queue and the latest-query map (under stateMutex, by the stop).
void DiscardQueuedQueries();
void AnswerWindowQuery(IpcQuery& query, const IpcSettings& settings);
void RunIpcQuery(const IpcQuery& query, const IpcSettings& settings, IpcQueryResult* result, std::string* diag);
bool BuildSearchChainJson(const TranslationResult& translation, std::string* engineText);
bool DetectOneSentence(const std::wstring& text, const IpcSettings& settings, std::wstring* sentence);
bool CallSentenceSplitter(const std::wstring& sentence, SentenceReply* reply);
IndexFieldFlags GetIndexedFieldFlags();
// Cancels the shared result's search, clears its callbacks and destroys it.
void ReleaseSharedResult();

// Sort tables.
struct SortRow {
  const char* field;  // engine sort field, null when none
  int need;           // 0 none, 1 size, 2 created, 3 modified, 4 accessed, 5 attributes
};
const SortRow* FindWindowSortRow(uint32_t sortType);
const SortRow* FindIpc3SortRow(uint32_t property);
bool IsIndexFieldOn(const SortRow& row, const IndexFieldFlags& flags);

struct SortDecision {
  std::string field;  // empty: no engine sort field
  bool ascending = true;
  std::string orderText;
  uint32_t replySortType = 1;
  std::vector<ReplySort> replySorts;
};
SortDecision DecideSort(const IpcQuery& query, bool sentenceChain, const IpcSettings& settings,
                        const IndexFieldFlags& flags);

}  // namespace ipccompat
