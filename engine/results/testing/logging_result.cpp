/*
 * Records the events of a search result for tests while the base class still does the real work.
 * The overridden callbacks forward to the base and pass type, fingerprint and a value to Record,
 * which adds the thread id, stores the event and then calls onEvent. One mutex guards the event
 * and snippet logs, and readers get copies. Several callbacks do nothing, and log nothing, while
 * effective is 0.
 */
#include "engine/results/testing/logging_result.h"

#include "engine/foundation/threads/rw_lock.h"

namespace rg_Zemlok_WenJianSouSuo::testing {

std::atomic<int32_t> LoggingResult::destroyed{0};

LoggingResult::~LoggingResult() { destroyed.fetch_add(1); }

void LoggingResult::Record(int32_t type, int32_t fingerprint, int32_t value, std::string text) {
  RecordedResultEvent e{type, fingerprint, value, zem::CurrentThreadId(), std::move(text)};
  {
    // The lock ends before onEvent runs, so the handler may call Events(); the mutex isn't
    // recursive, and holding it would deadlock. The event is copied, not moved, because the
    // handler still needs it.
    std::lock_guard<std::mutex> g(logMutex_);
    events_.push_back(e);
  }
  if (onEvent) onEvent(*this, e);
}

std::vector<RecordedResultEvent> LoggingResult::Events() const {
  std::lock_guard<std::mutex> g(logMutex_);
  return events_;
}

std::vector<int32_t> LoggingResult::EventTypes() const {
  std::vector<int32_t> types;
  for (const auto& e : Events()) types.push_back(e.type);
  return types;
}

std::vector<int32_t> LoggingResult::SnippetLines() const {
  std::lock_guard<std::mutex> g(logMutex_);
  return snippetLines_;
}

std::vector<int32_t> LoggingResult::Ids() {
  std::vector<int32_t> out;
  for (int32_t i = 0, n = GetCount(); i < n; ++i) out.push_back(GetIdAt(i));
  return out;
}

int32_t LoggingResult::FireBeforeSearch(int32_t fingerprint) {
  if (effective.load() == 0) return 0;
  const int32_t own = rg_WenJianSouSuoJieGuo::FireBeforeSearch(fingerprint);
  Record(1, fingerprint, 0);
  const int32_t answer = beforeSearchAnswer.load();
  // A non-zero answer set by the test wins; 0 keeps the base's answer.
  return answer != 0 ? answer : own;
}

int32_t LoggingResult::FireProgress(int32_t fingerprint, const zem::Text& keyword, int32_t done, int32_t total) {
  if (effective.load() == 0) return 0;
  const int32_t answer = rg_WenJianSouSuoJieGuo::FireProgress(fingerprint, keyword, done, total);
  Record(2, fingerprint, done);
  return answer;
}

void LoggingResult::PublishResults(IdList& ids, int32_t fingerprint, SqlOutputList* sqlOutput) {
  if (effective.load() == 0) return;
  // Compared before the base call, so the logged value (0 current, 1 outdated) reflects the moment
  // of entry.
  const bool latest = fingerprint == input.fingerprint.load();
  rg_WenJianSouSuoJieGuo::PublishResults(ids, fingerprint, sqlOutput);
  Record(4, fingerprint, latest ? 0 : 1);
}

int32_t LoggingResult::AppendFound(const int32_t* ids, int32_t count, int32_t fingerprint, int32_t scanned,
                                   int32_t toScan) {
  const int32_t taken = rg_WenJianSouSuoJieGuo::AppendFound(ids, count, fingerprint, scanned, toScan);
  // Refused batches aren't logged. The value is the count offered.
  if (taken) Record(14, fingerprint, count);
  return taken;
}

void LoggingResult::FireFailed(int32_t fingerprint, const std::string& errorJson) {
  if (effective.load() == 0) return;
  rg_WenJianSouSuoJieGuo::FireFailed(fingerprint, errorJson);
  Record(12, fingerprint, 0, errorJson);
}

void LoggingResult::InitSortOrder(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* owner, bool noRatingField) {
  rg_WenJianSouSuoJieGuo::InitSortOrder(owner, noRatingField);
  rebinds_.fetch_add(1);
}

void LoggingResult::FireSnippet(int32_t fingerprint, int32_t fileId, std::string_view utf8, int32_t keywordOffset,
                                int32_t keywordLength, int32_t line) {
  {
    std::lock_guard<std::mutex> g(logMutex_);
    snippetLines_.push_back(line);
  }
  rg_WenJianSouSuoJieGuo::FireSnippet(fingerprint, fileId, utf8, keywordOffset, keywordLength, line);
  // Packs both numbers into one value: offset 12 and length 5 give 12005, which can be split again
  // while the length is below 1000. The line has no room here and goes to snippetLines_.
  Record(15, fingerprint, keywordOffset * 1000 + keywordLength, std::string(utf8));
}

}  // namespace rg_Zemlok_WenJianSouSuo::testing
