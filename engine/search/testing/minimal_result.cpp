/*
 * Turns the calls a search makes on its result into a stored id list and an event log that other
 * threads can read. A search normally passes through FireBeforeSearch, which empties the list,
 * then AppendFound or PublishResults, which fill it if the fingerprint is still the current one.
 * Events end in Record, and the readers return copies taken under the same mutex.
 */
#include "engine/search/testing/minimal_result.h"

#include "engine/foundation/threads/rw_lock.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_WenJianSouSuo::testing {

std::atomic<int32_t> MinimalResult::destroyed{0};

MinimalResult::~MinimalResult() { destroyed.fetch_add(1); }

void MinimalResult::Record(int32_t type, int32_t fingerprint, int32_t value, std::string text) {
  RecordedResultEvent e{type, fingerprint, value, zem::CurrentThreadId(), std::move(text)};
  {
    std::lock_guard<std::mutex> g(mutex_);
    // The log gets its own copy because e is still needed for the hook. The hook runs after the
    // lock is released, since it may call Events() or Ids(), which take the same non-recursive
    // mutex.
    events_.push_back(e);
  }
  if (onEvent) onEvent(*this, e);
}

std::vector<RecordedResultEvent> MinimalResult::Events() const {
  std::lock_guard<std::mutex> g(mutex_);
  return events_;
}

std::vector<int32_t> MinimalResult::EventTypes() const {
  std::vector<int32_t> types;
  for (const auto& e : Events()) types.push_back(e.type);
  return types;
}

std::vector<int32_t> MinimalResult::Ids() const {
  std::lock_guard<std::mutex> g(mutex_);
  // In default order mode ids_ has been emptied, so the list comes from the database order,
  // without its negative entries.
  if (defaultOrderMode_.load() && engine) {
    std::vector<int32_t> out;
    const auto& order = engine->database.defaultOrderIds;
    for (int32_t i = 0; i < order.count(); ++i)
      if (order[i] >= 0) out.push_back(order[i]);
    return out;
  }
  return std::vector<int32_t>(ids_.begin(), ids_.end());
}

void MinimalResult::SetOwnOrder(const std::vector<int32_t>& ids) {
  std::lock_guard<std::mutex> g(mutex_);
  ownOrder_.Assign(ids.data(), int32_t(ids.size()));
}

bool MinimalResult::IsDatabaseDefaultOrder() const {
  return engine && rg_Zemlok_ShuJuKu::FollowsDefaultOrder(engine->database, *this);
}

void MinimalResult::InitSortOrder(rg_WenJianSouSuoLei* owner, bool noRatingField) {
  (void)owner;
  // Only field 0 is replaced, by field 1 ascending; another chosen field stays. The rebind is
  // counted either way.
  if (noRatingField && field_ == 0) SetOrder(1, true);
  rebinds_.fetch_add(1);
}

int32_t MinimalResult::FireBeforeSearch(int32_t fingerprint) {
  if (effective.load() == 0) return 0;
  Clear(false);
  Record(1, fingerprint, 0);
  return beforeSearchAnswer.load();
}

int32_t MinimalResult::FireProgress(int32_t fingerprint, const zem::Text&, int32_t position, int32_t) {
  if (effective.load() == 0) return 0;
  Record(2, fingerprint, position);
  return 0;
}

void MinimalResult::PublishResults(IdList& ids, int32_t fingerprint, SqlOutputList*) {
  if (effective.load() == 0) return;
  // With input at 4, a publish for 3 leaves ids_ alone but still logs event 4, with value 1.
  const bool latest = fingerprint == input.fingerprint.load();
  if (latest && !defaultOrderMode_.load()) {
    std::lock_guard<std::mutex> g(mutex_);
    ids_.swap(ids);
  }
  // Cleared before the event, so a hook on event 4 already sees the search as ended.
  searching.store(0);
  Record(4, fingerprint, latest ? 0 : 1);
}

int32_t MinimalResult::AppendFound(const int32_t* ids, int32_t count, int32_t fingerprint, int32_t, int32_t) {
  if (effective.load() == 0 || defaultOrderMode_.load() || fingerprint != input.fingerprint.load()) return 0;
  {
    std::lock_guard<std::mutex> g(mutex_);
    ids_.Append(ids, count);
  }
  Record(14, fingerprint, count);
  return 1;
}

void MinimalResult::FireFailed(int32_t fingerprint, const std::string& errorJson) {
  if (effective.load() == 0) return;
  Record(12, fingerprint, 0, errorJson);
}

void MinimalResult::Clear(bool freeMemory) {
  std::lock_guard<std::mutex> g(mutex_);
  if (freeMemory) {
    IdList none;
    ids_.swap(none);
  } else {
    ids_.SetCount(0);
  }
  defaultOrderMode_.store(0);
  sqlError_.clear();
}

void MinimalResult::SetDefaultOrderMode(bool on) {
  std::lock_guard<std::mutex> g(mutex_);
  // Mode and list change under one lock, so Ids() cannot pair the new mode with the old list.
  defaultOrderMode_.store(on ? 1 : 0);
  if (on) {
    IdList none;
    ids_.swap(none);
  }
}

void MinimalResult::SetSqlErrorText(const std::string& text) {
  std::lock_guard<std::mutex> g(mutex_);
  sqlError_ = text;
}

void MinimalResult::FireSnippet(int32_t fingerprint, int32_t fileId, std::string_view utf8, int32_t keywordOffset,
                                int32_t keywordLength, int32_t line) {
  {
    std::lock_guard<std::mutex> g(mutex_);
    // Stored before Record, so the hook for event 15 already finds its line in SnippetLines().
    snippetLines_.push_back(line);
  }
  (void)fileId;
  // Offset 12 and length 3 give 12003.
  Record(15, fingerprint, keywordOffset * 1000 + keywordLength, std::string(utf8));
}

std::vector<int32_t> MinimalResult::SnippetLines() const {
  std::lock_guard<std::mutex> g(mutex_);
  return snippetLines_;
}

}  // namespace rg_Zemlok_WenJianSouSuo::testing
