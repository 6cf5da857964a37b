// What the SQL column readers ask of a running search, in place of the
// per-search parameters: the cancel test, the category name of a type byte,
// the content-read rules and the files behind them, and the record in which
// readers note damage they met (a read never shows a box; the search thread
// reports the damage once, after the pass). The engine object implements it
// on the search parameters; tests use a fake.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/textkit/files/search_may_continue.h"

namespace rg_Zemlok_ShuJuKu {
class rg_XianZhiWenJianDouQu;
class ContentFileSystem;
class rg_WenJianShuJuKu;
}  // namespace rg_Zemlok_ShuJuKu

namespace rg_Zemlok_SQL {

// Damage met by readers on worker threads: one bit per kind, the first file
// id that showed it. Written with atomics only.
enum SqlReadDamageKind : uint32_t {
  kDamageParentOutOfRange = 1u << 0,  // a parent id on a walk is outside the table
  kDamagePathTooLong = 1u << 1,       // a path did not fit the path buffer and was cut
  kDamageMissingName = 1u << 2,       // a row on a walk has no name entry
  kRegexLimitReached = 1u << 3,       // a regular expression (or a LIKE) hit its limit: the run fails
  kLikeLimitReached = 1u << 4,        // with kRegexLimitReached: the pattern was a LIKE's, over its steps
  kRegexSlotMissing = 1u << 5,        // with kRegexLimitReached: a worker's slot had no match block
};

class SqlReadDamage {
 public:
  void Note(SqlReadDamageKind kind, int32_t fileId) {
    int32_t none = -1;
    firstId_.compare_exchange_strong(none, fileId);
    kinds_.fetch_or(kind);
  }
  // A regular expression that hit its limit; the text must outlive the run
  // (the plan's node holds it).
  void NoteRegexLimit(const std::string* pattern) {
    const std::string* none = nullptr;
    regexPattern_.compare_exchange_strong(none, pattern);
    kinds_.fetch_or(kRegexLimitReached);
  }
  // A regular expression met on a worker slot the compile made no match
  // block for: the run fails rather than answer "no match".
  void NoteRegexSlotMissing(const std::string* pattern) {
    const std::string* none = nullptr;
    regexPattern_.compare_exchange_strong(none, pattern);
    kinds_.fetch_or(kRegexLimitReached | kRegexSlotMissing);
  }
  // A LIKE over its step budget; the pattern (a row's value, in subqueries)
  // is copied by the first thread that notes it.
  void NoteLikeLimit(std::string_view pattern) {
    if (likeClaimed_.exchange(1) == 0) {
      likePattern_.assign(pattern.data(), pattern.size());
      const std::string* none = nullptr;
      regexPattern_.compare_exchange_strong(none, &likePattern_);
      kinds_.fetch_or(kRegexLimitReached | kLikeLimitReached);
    }
  }
  // Read after the pass only.
  const std::string* RegexPattern() const { return regexPattern_.load(); }
  uint32_t Kinds() const { return kinds_.load(); }
  int32_t FirstId() const { return firstId_.load(); }
  void Clear() {
    kinds_.store(0);
    firstId_.store(-1);
    regexPattern_.store(nullptr);
    likeClaimed_.store(0);
  }

 private:
  std::atomic<uint32_t> kinds_{0};
  std::atomic<int32_t> firstId_{-1};
  std::atomic<const std::string*> regexPattern_{nullptr};
  std::atomic<int> likeClaimed_{0};
  std::string likePattern_;
};

// The one message the search thread shows for a run's damage; empty when
// there was none. A regular expression over its limit fails the run with
// "正则匹配超出回溯上限: " + the pattern, a LIKE over its step budget with
// "LIKE匹配超出步数上限: " + the pattern, a worker slot without a match block
// with "正则匹配缺少工作线程的匹配块: " + the pattern.
std::wstring SqlReadDamageMessage(const SqlReadDamage& damage);

class SqlRunHost : public tolvar_file::SearchStopQuery {
 public:
  // Non-zero once the running search must stop (SearchStopQuery).
  int IsCancelled() const override = 0;
  // Category name of a type byte as UTF-8: the configured name, else "目录"
  // for 255 and "全部" for any other byte.
  virtual std::string_view TypeName(uint8_t typeByte) const = 0;
  // Content-read rules (size limit, white and black lists).
  virtual const rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu& ContentRules() const = 0;
  // The files FileContent and MD5 read; the real file system by default.
  virtual rg_Zemlok_ShuJuKu::ContentFileSystem& ContentFiles() const;
  // Where readers note damage; null: not recorded.
  virtual SqlReadDamage* ReadDamage() const { return nullptr; }
  // Whether the search has scope entries, and the scope test (1 in scope).
  virtual bool HasScope() const { return false; }
  virtual int IsInScope(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu&, int32_t) const { return 1; }
  // The engine's oneTBB task_arena and the result's task_group_context;
  // null: the caller's arena, a fresh context per pass.
  virtual void* TaskArena() const { return nullptr; }
  virtual void* ResultTaskGroup() const { return nullptr; }

  // Progressive output: set for a top-level SQL search (and the last stage
  // of a multi-stage one); a content scan then hands its hits over per chunk.
  virtual bool ProgressiveOutput() const { return false; }
  // One chunk's hits for the result, with the rows done so far; 0 when the
  // result no longer takes this search's hits (closed, replaced, stopped).
  virtual int AppendFound(const int32_t* ids, int32_t count, int32_t rowsDone, int32_t rowsTotal) const {
    (void)ids, (void)count, (void)rowsDone, (void)rowsTotal;
    return 1;
  }
  // Content snippets: whether the result has a snippet callback, its length
  // limit in bytes (64..8192), and the report, which the host makes only
  // while the result is live and this search's fingerprint is its current
  // one. Called on scan workers; the text is valid during the call only.
  virtual bool WantsSnippets() const { return false; }
  virtual int32_t SnippetLimit() const { return 1024; }
  // Whether the result is live and this search's fingerprint still its
  // current one; asked right before each report.
  virtual bool SnippetSearchCurrent() const { return true; }
  virtual void ReportSnippet(int32_t fileId, std::string_view utf8, int32_t keywordOffset, int32_t keywordLength,
                             int32_t line) const {
    (void)fileId, (void)utf8, (void)keywordOffset, (void)keywordLength, (void)line;
  }

 protected:
  ~SqlRunHost() = default;
};

// The default category name of a type byte when none is configured.
std::string_view SqlDefaultTypeName(uint8_t typeByte);

}  // namespace rg_Zemlok_SQL
