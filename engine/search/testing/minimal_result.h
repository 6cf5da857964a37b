// A minimal result object for tests and benchmarks: keeps the published
// ids and records every result event (with the thread it came on), until
// the result sets implement EngineResult for real.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/search/result_registry.h"
#include "engine/search/testing/recorded_event.h"

namespace rg_Zemlok_WenJianSouSuo::testing {

class MinimalResult : public EngineResult {
 public:
  MinimalResult() = default;
  ~MinimalResult() override;

  // Set by tests: called on every recorded event, on the raising thread.
  std::function<void(MinimalResult&, const RecordedResultEvent&)> onEvent;
  // FireBeforeSearch's answer.
  std::atomic<int32_t> beforeSearchAnswer{0};
  // A snippet handler is set: event 15 is recorded (text the snippet,
  // value the keyword offset * 1000 + keyword length, fingerprint as given).
  std::atomic<bool> snippetHandler{false};
  std::vector<int32_t> SnippetLines() const;
  // Counts destructions of MinimalResult objects (tests check freeing).
  static std::atomic<int32_t> destroyed;

  std::vector<RecordedResultEvent> Events() const;
  std::vector<int32_t> EventTypes() const;
  std::vector<int32_t> Ids() const;
  bool InDefaultOrderMode() const { return defaultOrderMode_.load() != 0; }
  int32_t rebinds() const { return rebinds_.load(); }
  void SetOwnOrder(const std::vector<int32_t>& ids);
  void SetOrder(int32_t field, bool ascending) {
    field_ = field;
    ascending_ = ascending;
  }

  // ---- EngineResult ----
  bool IsDatabaseDefaultOrder() const override;
  const IdList& OwnOrder() const override { return ownOrder_; }
  void InitSortOrder(rg_WenJianSouSuoLei* owner, bool noRatingField) override;
  void SetSortField(int32_t field, bool ascending) override { SetOrder(field, ascending); }
  int32_t FireBeforeSearch(int32_t fingerprint) override;
  int32_t FireProgress(int32_t fingerprint, const zem::Text& keyword, int32_t position, int32_t fileId) override;
  void PublishResults(IdList& ids, int32_t fingerprint, SqlOutputList* sqlOutput) override;
  int32_t AppendFound(const int32_t* ids, int32_t count, int32_t fingerprint, int32_t position,
                      int32_t total) override;
  void FireFailed(int32_t fingerprint, const std::string& errorJson) override;
  void Clear(bool freeMemory) override;
  void SetDefaultOrderMode(bool on) override;
  void ApplyBoosts(IdList&) override {}
  void ClearLuaOutput() override {}
  void SetSqlErrorText(const std::string& text) override;
  void SetSqlErrorSpan(int32_t, int32_t) override {}
  bool HasSnippetHandler() const override { return snippetHandler.load(); }
  void FireSnippet(int32_t fingerprint, int32_t fileId, std::string_view utf8, int32_t keywordOffset,
                   int32_t keywordLength, int32_t line) override;

  // ---- ResultHooks (no live changes in these tests) ----
  bool NeedsReevaluation() const override { return false; }
  int32_t SortField() const override { return field_; }
  bool SortAscending() const override { return ascending_; }
  int OrderInsertId(zem::FileId) override { return 0; }
  int OrderRemoveId(zem::FileId) override { return 0; }
  int OrderRemoveIds(std::span<const zem::FileId>) override { return 0; }
  int32_t FindIdPosition(zem::FileId) override { return -1; }
  bool RemoveIdAt(zem::FileId, int32_t) override { return false; }
  int RemoveChangedId(zem::FileId) override { return 0; }
  int32_t RemoveMarkedIds(std::span<const zem::FileId>, const zem::PageBitArray&) override { return 0; }
  int InsertChangedId(zem::FileId) override { return 0; }
  int SyncFileChange(zem::FileId, int32_t, int32_t) override { return 0; }
  void FireChanged(int32_t) override {}

 private:
  void Record(int32_t type, int32_t fingerprint, int32_t value, std::string text = std::string());

  mutable std::mutex mutex_;
  std::vector<RecordedResultEvent> events_;
  std::vector<int32_t> snippetLines_;
  IdList ids_;
  IdList ownOrder_;
  std::string sqlError_;
  std::atomic<int32_t> defaultOrderMode_{0};
  std::atomic<int32_t> rebinds_{0};
  int32_t field_ = 0;        // 文件评分
  bool ascending_ = false;   // the default order's direction
};

}  // namespace rg_Zemlok_WenJianSouSuo::testing
