// The real result object for tests, logging every result event it raises
// (with the thread it came on) and answering event 1 as a test sets it.
// Everything else (ids, sort orders, default-order mode, SQL output) is the
// result object's own.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/results/result_object.h"
#include "engine/search/testing/recorded_event.h"

namespace rg_Zemlok_WenJianSouSuo::testing {

class LoggingResult : public rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo {
 public:
  LoggingResult() = default;
  ~LoggingResult() override;

  // Called on every logged event, on the raising thread.
  std::function<void(LoggingResult&, const RecordedResultEvent&)> onEvent;
  // Event 1's answer (0: the result's own).
  std::atomic<int32_t> beforeSearchAnswer{0};
  // A snippet handler is set: event 15 is logged.
  std::atomic<bool> snippetHandler{false};
  // Destructions of LoggingResult objects (tests check freeing).
  static std::atomic<int32_t> destroyed;

  std::vector<RecordedResultEvent> Events() const;
  std::vector<int32_t> EventTypes() const;
  std::vector<int32_t> SnippetLines() const;
  // The ids as the C interface lists them (the default order in that mode).
  std::vector<int32_t> Ids();
  bool InDefaultOrderMode() const { return defaultOrderMode.load() != 0; }
  int32_t rebinds() const { return rebinds_.load(); }

  int32_t FireBeforeSearch(int32_t fingerprint) override;
  int32_t FireProgress(int32_t fingerprint, const zem::Text& keyword, int32_t done, int32_t total) override;
  void PublishResults(IdList& ids, int32_t fingerprint, SqlOutputList* sqlOutput) override;
  int32_t AppendFound(const int32_t* ids, int32_t count, int32_t fingerprint, int32_t scanned,
                      int32_t toScan) override;
  void FireFailed(int32_t fingerprint, const std::string& errorJson) override;
  void InitSortOrder(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* owner, bool noRatingField) override;
  bool HasSnippetHandler() const override { return snippetHandler.load(); }
  void FireSnippet(int32_t fingerprint, int32_t fileId, std::string_view utf8, int32_t keywordOffset,
                   int32_t keywordLength, int32_t line) override;

 private:
  void Record(int32_t type, int32_t fingerprint, int32_t value, std::string text = std::string());

  mutable std::mutex logMutex_;
  std::vector<RecordedResultEvent> events_;
  std::vector<int32_t> snippetLines_;
  std::atomic<int32_t> rebinds_{0};
};

}  // namespace rg_Zemlok_WenJianSouSuo::testing
