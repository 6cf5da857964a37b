// Content snippets (result event 15) through the C interface: real files in
// the process's temp folder, searched by content with and without a handler.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/tests/api_fixture.h"
#include "engine/database/orders/default_order.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/win32.h"

namespace {

// One recorded call with all its arguments. The text is held as a string of its own, so it can be
// read after the handler has returned.
struct Snippet {
  void* engine;
  void* result;
  int fingerprint;
  int fileId;
  std::string text;
  int length;
  int keywordOffset;
  int keywordLength;
  int line;
};

// Take moves the list out under the mutex and leaves it empty, so each call yields just the
// snippets since the last one and the cases of a loop do not mix.
struct SnippetLog {
  std::mutex mutex;
  std::vector<Snippet> snippets;
  std::vector<Snippet> Take() {
    std::lock_guard<std::mutex> g(mutex);
    return std::move(snippets);
  }
};

// Called on scan workers.
int __stdcall OnSnippet(void* user, void* engine, void* result, int fingerprint, int fileId, const char* text,
                        int length, int keywordOffset, int keywordLength, int line) {
  auto* log = static_cast<SnippetLog*>(user);
  std::lock_guard<std::mutex> g(log->mutex);
  log->snippets.push_back({engine, result, fingerprint, fileId, std::string(text ? text : "", size_t(length)),
                           length, keywordOffset, keywordLength, line});
  return 0;
}

class ResultSnippets : public apitest::ApiTree {
 protected:
  void SetUp() override {
    ApiTree::SetUp();
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    ASSERT_GT(n, 0u);
    // GetTempPathW returns a path ending in a backslash, so the name is appended directly. The
    // process id keeps test processes running at the same time out of each other's folder.
    folder = std::wstring(temp, n) + L"tolvar-snippets-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    hit = Write(L"hit.txt", "first line\nthe needle is here\n");
    Write(L"miss.txt", "nothing to see\n");
    longHit = Write(L"long.log", "x\n" + std::string(3000, 'a') + "needle" + std::string(3000, 'b') + "\n");
    auto& db = engine().database;
    // Name ranks, tree indexes and default order are built once, after all three files are in the
    // tree; a row added later would be missing from them.
    ASSERT_EQ(engine().lock.WriteLock(), 1);
    db.NameStore().Sorted().Rebuild(true);
    db.RebuildTreeIndexes();
    rg_Zemlok_ShuJuKu::BuildDefaultOrder(db);
    engine().lock.WriteUnlock();
    r = zem_result_Create(e);
    ASSERT_NE(r, nullptr);
  }
  void TearDown() override {
    ApiTree::TearDown();
    // RemoveDirectoryW removes only an empty folder, so a file newly added in SetUp must be listed
    // here too.
    for (const wchar_t* name : {L"hit.txt", L"miss.txt", L"long.log"}) DeleteFileW((folder + L"\\" + name).c_str());
    RemoveDirectoryW(folder.c_str());
  }
  // Writes the file and enters it (with each folder of its path) into the tree.
  zem::FileId Write(const wchar_t* name, const std::string& bytes) {
    const std::wstring path = folder + L"\\" + name;
    FILE* f = _wfopen(path.c_str(), L"wb");
    EXPECT_NE(f, nullptr);
    if (!f) return -1;
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    const std::string full = zem::Utf16ToUtf8(path);
    apitest::Engine& en = engine();
    EXPECT_EQ(en.lock.WriteLock(), 1);
    zem::FileId parent = -1;
    std::string prefix;
    for (size_t start = 0;;) {
      // Searching bytes works here because UTF-8 never uses the backslash byte inside a longer
      // character.
      const size_t k = full.find('\\', start);
      const bool dir = k != std::string::npos;
      const std::string part = full.substr(start, dir ? k - start : std::string::npos);
      prefix += (prefix.empty() ? "" : "\\") + part;
      // For a path such as C:\T\hit.txt the prefixes are C:, C:\T and the full path. Each gets a
      // row under the one before unless it is already known, so the second file reuses the folder
      // rows of the first.
      auto it = ids.find(prefix);
      if (it == ids.end())
        it = ids.emplace(prefix, dbtest::AddRow(en.database, part, parent, dir, dir ? 0 : bytes.size())).first;
      parent = it->second;
      if (!dir) break;
      start = k + 1;
    }
    en.lock.WriteUnlock();
    return parent;
  }
  // Runs the query to its end; its fingerprint, or 0.
  int RunQuery(const char* query, int type, const char* filter = nullptr) {
    // Polls about once a millisecond, up to 20000 times. A refused query and one that never
    // completes both give 0, so callers need only check for a value above 0.
    const int fp = zem_result_Query(r, query, type, filter, 0);
    if (fp <= 0) return 0;
    for (int i = 0; i < 20000; ++i) {
      if (zem_result_IsCompleted(r, fp) == 1) return fp;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
  }

  std::wstring folder;
  zem::FileId hit = -1;
  zem::FileId longHit = -1;
  zem_result* r = nullptr;
  SnippetLog log;
};

// The SQL content condition and the wildcard search's content filter both
// report the first match of each matching file, with every argument.
TEST_F(ResultSnippets, ContentSearchesReportTheSnippetToTheHandler) {
  ASSERT_EQ(zem_result_SetCallback(r, 15, reinterpret_cast<void*>(&OnSnippet), &log), 1);
  struct Case {
    const char* query;
    int type;
    const char* filter;
  } cases[] = {
      {"SELECT * FROM alltable WHERE Ext = 'txt' AND FileContent LIKE '%needle%'", 2, nullptr},
      {"*.txt", 0, "{\"内容包含\":\"needle\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    const int fp = RunQuery(c.query, c.type, c.filter);
    ASSERT_GT(fp, 0);
    // miss.txt has the right extension but not the word, and long.log has the word but not the
    // extension, so hit.txt alone remains.
    EXPECT_EQ(Ids(r), (std::vector<zem::FileId>{hit}));
    const std::vector<Snippet> got = log.Take();
    ASSERT_EQ(got.size(), 1u);
    const Snippet& s = got[0];
    EXPECT_EQ(s.engine, static_cast<void*>(e));
    EXPECT_EQ(s.result, static_cast<void*>(r));
    EXPECT_EQ(s.fingerprint, fp);
    EXPECT_EQ(s.fileId, hit);
    EXPECT_EQ(s.length, int(s.text.size()));
    // Lines count from 1, and the needle stands after the first line break.
    EXPECT_EQ(s.line, 2);
    ASSERT_GE(s.keywordOffset, 0);
    // The offset is in bytes from the start of the snippet, not of the file.
    EXPECT_EQ(s.text.substr(size_t(s.keywordOffset), size_t(s.keywordLength)), "needle") << s.text;
    EXPECT_EQ(s.text.find("first line"), std::string::npos) << "never reaches back past the match's line";
  }

  // A handler taken away again: the same searches find the file, nothing is fired.
  ASSERT_EQ(zem_result_SetCallback(r, 15, nullptr, nullptr), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    ASSERT_GT(RunQuery(c.query, c.type, c.filter), 0);
    EXPECT_EQ(Ids(r), (std::vector<zem::FileId>{hit}));
    // The log is still there, so an entry would show that the removed handler had been called.
    EXPECT_TRUE(log.Take().empty());
  }
}

// The stored limit bounds every snippet; the keyword stays inside it.
TEST_F(ResultSnippets, SnippetsKeepToTheResultsLimit) {
  ASSERT_EQ(zem_result_SetCallback(r, 15, reinterpret_cast<void*>(&OnSnippet), &log), 1);
  struct Case {
    int set;     // given to zem_result_SetSnippetLimit
    int stored;  // what the result keeps
  } cases[] = {{0, 1024}, {10, 64}, {300, 300}, {100000, 8192}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    // The setter answers with the value kept: 0 selects 1024, 10 is raised to 64, 300 stays, and
    // 100000 is cut to 8192.
    ASSERT_EQ(zem_result_SetSnippetLimit(r, c.set), c.stored);
    ASSERT_GT(RunQuery("SELECT * FROM alltable WHERE Ext = 'log' AND FileContent LIKE '%needle%'", 2), 0);
    const std::vector<Snippet> got = log.Take();
    ASSERT_EQ(got.size(), 1u);
    const Snippet& s = got[0];
    EXPECT_EQ(s.fileId, longHit);
    EXPECT_EQ(s.line, 2);
    // The line holds 6006 bytes: a limit below that is filled, never passed.
    EXPECT_LE(s.length, c.stored);
    // At 8192 the whole line of 6006 bytes fits and exceeds 4096. At 64 the snippet must begin
    // among the 3000 letters before the keyword, or it would never reach it.
    EXPECT_GT(s.length, c.stored / 2);
    EXPECT_EQ(s.length, int(s.text.size()));
    ASSERT_GE(s.keywordOffset, 0);
    // The keyword must lie wholly inside the snippet, even at the smallest limit.
    ASSERT_LE(s.keywordOffset + s.keywordLength, s.length);
    EXPECT_EQ(s.text.substr(size_t(s.keywordOffset), size_t(s.keywordLength)), "needle");
  }
}

}  // namespace
