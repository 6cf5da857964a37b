// The engine with its real services (InstallEngineServices): searches of
// every mode run through the search thread, the real executor and the SQL
// engine over a small table.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/search/engine.h"
#include "engine/api/wiring/services.h"
#include "engine/api/wiring/sql_adapter.h"
#include "engine/search/sql_output_list.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/results/testing/logging_result.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using Paths = std::vector<std::string>;

using rg_Zemlok_WenJianSouSuo::IdList;
using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;
using rg_Zemlok_WenJianSouSuo::SqlOutputList;
using rg_Zemlok_WenJianSouSuo::testing::LoggingResult;
using rg_Zemlok_WenJianSouSuo::testing::WaitUntil;

// Keeps the shape of the SQL output it was handed.
class OutputResult : public LoggingResult {
 public:
  // A run without SQL output passes null, recorded as -1 rows and no columns, so it can be told
  // from an SQL run of 0 rows. The columns are plain data, so a test reads them only once the run
  // has completed.
  void PublishResults(IdList& ids, int32_t fingerprint, SqlOutputList* output) override {
    outputRows = output ? output->cells.GetRowCount() : -1;
    outputColumns = output ? output->cells.columnNames : std::vector<std::string>();
    LoggingResult::PublishResults(ids, fingerprint, output);
  }
  std::atomic<int32_t> outputRows{-1};
  std::vector<std::string> outputColumns;
  std::vector<std::string> sqlSortColumns;
  std::vector<int32_t> sqlSortAscending;
  // Records the sort keys in place of the base's handling; the two lists run in parallel, 0 in the
  // second meaning descending.
  void SetSortColumns(const std::vector<std::string>& c, const std::vector<int32_t>& a) override {
    sqlSortColumns = c;
    sqlSortAscending = a;
  }
};

// The path is UTF-8, split at its backslashes by Add; the size goes into the file's row, not its
// folders'.
struct FileSpec {
  const char* path;
  int64_t size;
};

// Holds seven files and their folders in a table built by hand, with the search thread running.
// Nothing on disk backs these rows, so tests here rest on names, sizes and parents alone.
class WiredEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    // Takes and drops what was recorded so far, so boxes of an earlier test do not count for this
    // one.
    zem::TakeRecordedMessageBoxes();
    engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    // The real result object, logging its events.
    engine->SetResultFactory([] { return new OutputResult(); });
    auto& db = engine->database;
    engine->lock.WriteLock();
    // The fields have to exist before Add makes the first row.
    for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"文件属性", L"创建时间", L"访问时间"})
      db.AddField(f, L"");
    db.ResetFieldTable();
    // Released here because Add takes the write lock itself for each path.
    engine->lock.WriteUnlock();
    const FileSpec files[] = {
        {"C:\\docs\\report.txt", 300}, {"C:\\docs\\readme.md", 50},   {"C:\\docs\\中国.txt", 700},
        {"C:\\src\\main.cpp", 1200},   {"C:\\src\\util.cpp", 90},     {"C:\\src\\lib\\libz.so.1", 5000},
        {"C:\\src\\lib\\notes.txt", 10},
    };
    for (const FileSpec& f : files) Add(f.path, f.size);
    engine->lock.WriteLock();
    // The rows went in as listed above, not by name. The sorted names, the tree indexes and the
    // default order are therefore built after the last Add; the expected lists of the tests count
    // on that order.
    db.NameStore().Sorted().Rebuild(true);
    db.RebuildTreeIndexes();
    rg_Zemlok_ShuJuKu::BuildDefaultOrder(db);
    engine->lock.WriteUnlock();
    // Started last, so no search can meet a half-built table.
    ASSERT_TRUE(engine->StartSearchThread());
  }
  void TearDown() override { rg_WenJianSouSuoLei::Destroy(engine); }

  // Walks the path piece by piece and adds a row for each prefix not yet in ids. After
  // C:\src\lib\libz.so.1, adding C:\src\lib\notes.txt finds C:, C:\src and C:\src\lib and makes
  // one row, under the id of C:\src\lib. A path added twice keeps its first row and size. The path
  // must not end in a backslash, or its last piece would be a file with an empty name.
  void Add(const std::string& path, int64_t size) {
    auto& db = engine->database;
    engine->lock.WriteLock();
    zem::FileId parent = -1;
    std::string prefix;
    size_t start = 0;
    for (;;) {
      const size_t k = path.find('\\', start);
      const std::string name = path.substr(start, k == std::string::npos ? std::string::npos : k - start);
      prefix += (prefix.empty() ? "" : "\\") + name;
      // A backslash after the piece makes it a folder: type 255, size 0 and the directory
      // attribute 0x10. The last piece is the file.
      const bool folder = k != std::string::npos;
      auto it = ids.find(prefix);
      if (it == ids.end()) {
        const int32_t index = db.NameStore().FindOrAddName({name.c_str(), int32_t(name.size())});
        const uint8_t type = folder ? 255 : engine->fileTypeFilter.TypeOfName(name);
        const zem::FileId id = rg_Zemlok_ShuJuKu::AddRow(db, index, parent, 0, type, folder ? 0 : size, 45000.0,
                                                        45000.0, 45000.0, folder ? 0x10 : 0x20, 0);
        it = ids.emplace(prefix, id).first;
      }
      // Whether found or just added, this row is the parent of the next piece.
      parent = it->second;
      if (!folder) break;
      start = k + 1;
    }
    engine->lock.WriteUnlock();
  }

  // The cast holds because the factory set in SetUp makes OutputResult objects.
  OutputResult& NewResult() { return *static_cast<OutputResult*>(engine->CreateResult()); }

  // Submits from the test thread and waits for the run to complete.
  void Run(OutputResult& r, const std::wstring& query, int32_t type) {
    // The type picks the mode: 0 wildcard, 1 regular expression, 2 SQL, -2 staged, -3 Lua filter.
    // Waiting for this very fingerprint keeps an earlier run on the same result from passing for
    // this one. A failed ASSERT leaves Run, not the test that called it.
    const int32_t fp = engine->SubmitQuery(&r, query, type, nullptr, 0);
    ASSERT_GT(fp, 0);
    ASSERT_TRUE(WaitUntil([&] { return r.input.completedFingerprint.load() == fp; }));
  }
  // Keeps the result's own order, so comparing with a list checks the order as well as the files.
  std::vector<std::string> PathsOf(OutputResult& r) {
    std::vector<std::string> out;
    for (int32_t id : r.Ids()) out.push_back(zem::Utf16ToUtf8(engine->GetFilePath(id)));
    return out;
  }

  rg_WenJianSouSuoLei* engine = nullptr;
  // Row id by path prefix, folders included; Add uses it to share folders between files.
  std::map<std::string, zem::FileId> ids;
};



// The content gate on the engine's own compile path: a caller that may not
// read file contents gets every use of FileContent refused at its place.
TEST(EngineSqlRunner, ContentColumnsOffRefusesFileContent) {
  const struct {
    const char* sql;
    // Also gives the expected error position, the byte offset of its first occurrence: 29 in the
    // first query, 43 inside MD5( ) in the third.
    const char* blamed;  // null: compiles either way
  } cases[] = {
      {"SELECT * FROM alltable WHERE FileContent LIKE '%a%'", "FileContent"},
      {"SELECT * FROM alltable WHERE 文件内容 LIKE '%a%'", "文件内容"},
      {"SELECT COUNT(*) FROM alltable GROUP BY MD5(FileContent)", "FileContent"},
      {"SELECT * FROM alltable WHERE FName LIKE '%a%'", nullptr},
  };
  for (const auto& c : cases) {
    for (int32_t allowed : {1, 0}) {
      SCOPED_TRACE(std::string(c.sql) + (allowed ? " (allowed)" : " (refused)"));
      PgQueryParseResult parsed{};
      rg_TolvarMoKuai_json::rg_HaXiBiao7 tree;
      ASSERT_EQ(rg_Zemlok_SQL::ParsePgSqlToJson(parsed, c.sql, tree, nullptr), 1);
      rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::rg_BingHangSouSuoCanShu params;
      params.sqlContentColumns = allowed;
      std::unique_ptr<rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SqlPlan> plan;
      std::string text;
      // No offset can be -2, so a refusal that leaves the position unwritten fails the check
      // below.
      int32_t position = -2;
      const int32_t ok = rg_Zemlok_WenJianSouSuo::EngineSqlRunner().Compile(tree, params, &plan, &text, &position);
      // Freed after Compile and before the checks, so accepted and refused queries both release
      // it.
      pg_query_free_parse_result(parsed);
      if (allowed || !c.blamed) {
        EXPECT_EQ(ok, 1) << text;
      } else {
        EXPECT_EQ(ok, 0);
        // The message gives both names of the column, whichever one the query used.
        EXPECT_EQ(text, "FileContent(文件内容)列未对当前调用方开放");
        EXPECT_EQ(position, int32_t(std::string(c.sql).find(c.blamed)));
      }
    }
  }
}

TEST_F(WiredEngine, EveryModeFindsTheTablesFiles) {
  struct Case {
    const wchar_t* query;
    int32_t type;
    Paths expected;  // in the default order (name, ascending)
  };
  // Names decide the order, not paths or sizes: notes.txt in C:\src\lib comes before report.txt in
  // C:\docs, and the Chinese name follows the Latin ones.
  const Case cases[] = {
      {L"*.txt", 0, {"C:\\src\\lib\\notes.txt", "C:\\docs\\report.txt", "C:\\docs\\中国.txt"}},
      {L"c:\\src\\*.cpp", 0, {"C:\\src\\main.cpp", "C:\\src\\util.cpp"}},
      {L"\\.so\\.[0-9]+$", 1, {"C:\\src\\lib\\libz.so.1"}},
      {L"SELECT * FROM alltable WHERE Ext = 'cpp'", 2, {"C:\\src\\main.cpp", "C:\\src\\util.cpp"}},
      {L"SELECT * FROM alltable WHERE Size > 500 AND IsDir = 0", 2,
       {"C:\\src\\lib\\libz.so.1", "C:\\src\\main.cpp", "C:\\docs\\中国.txt"}},
      {L"SELECT * FROM alltable WHERE ParentName = 'docs'", 2,
       {"C:\\docs\\readme.md", "C:\\docs\\report.txt", "C:\\docs\\中国.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.query));
    OutputResult& r = NewResult();
    Run(r, c.query, c.type);
    ASSERT_FALSE(r.EventTypes().empty());
    // Event 4 closes a run that succeeded; a query that fails to compile ends with event 12
    // instead.
    EXPECT_EQ(r.EventTypes().back(), 4);
    EXPECT_EQ(PathsOf(r), c.expected);
    engine->DestroyResult(&r, 0);
  }
}

// A run the host cancels as it starts (its fingerprint unchanged) ends with
// event 4 and no SQL error, through the real SQL engine.
TEST_F(WiredEngine, CancelledSqlRunIsNoExecutionFailure) {
  OutputResult& r = NewResult();
  // Set before the submit, so that it is in place when event 1 arrives. It cancels the work but
  // submits nothing new, so the run still completes under its fingerprint and Run returns.
  r.onEvent = [](LoggingResult& self, const rg_Zemlok_WenJianSouSuo::testing::RecordedResultEvent& e) {
    if (e.type == 1) self.cancelContext.cancel_group_execution();
  };
  // Cleared first, so the checks after the run see what this run left.
  engine->SetSqlError("");
  engine->SetLastError(0);
  Run(r, L"SELECT * FROM alltable WHERE Size > 0", 2);
  EXPECT_EQ(r.EventTypes().back(), 4);
  EXPECT_EQ(engine->SqlError(), "");
  EXPECT_NE(engine->LastError(), 20);
}

TEST_F(WiredEngine, SqlOrderByOrdersTheIdsAndMarksTheResult) {
  OutputResult& r = NewResult();
  Run(r, L"SELECT FName, Size FROM alltable WHERE IsDir = 0 AND Size >= 300 ORDER BY Size DESC", 2);
  // The sizes run 5000, 1200, 700, 300: report.txt is in because >= takes the bound itself.
  EXPECT_EQ(PathsOf(r), (Paths{"C:\\src\\lib\\libz.so.1", "C:\\src\\main.cpp", "C:\\docs\\中国.txt",
                             "C:\\docs\\report.txt"}));
  EXPECT_EQ(r.queryOrdered.load(), 1);
  EXPECT_EQ(r.searchKind.load(), 2);
  EXPECT_EQ(r.sqlSortColumns, std::vector<std::string>{"Size"});
  EXPECT_EQ(r.sqlSortAscending, std::vector<int32_t>{0});
  EXPECT_EQ(r.outputRows.load(), 4);
  // The output's column names come in lower case, while the sort column above keeps the query's
  // spelling.
  EXPECT_EQ(r.outputColumns, (std::vector<std::string>{"fname", "size"}));

  // The same result is used again: a query without ORDER BY has to take the mark back to 0.
  Run(r, L"SELECT * FROM alltable WHERE Size = 90", 2);
  EXPECT_EQ(PathsOf(r), Paths{"C:\\src\\util.cpp"});
  EXPECT_EQ(r.queryOrdered.load(), 0);
}

TEST_F(WiredEngine, SqlThatDoesNotCompileRaisesEvent12WithThePosition) {
  struct Case {
    const wchar_t* query;
    const char* message;  // part of the error object
  };
  // The first query breaks off and fails as syntax; the second is well formed but names an unknown
  // column.
  const Case cases[] = {
      {L"SELECT * FROM alltable WHERE", "SQL错误"},
      {L"SELECT * FROM alltable WHERE NoSuchColumn = 1", "SQL错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.query));
    OutputResult& r = NewResult();
    Run(r, c.query, 2);
    const auto events = r.Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, 12);
    EXPECT_NE(events.back().text.find(c.message), std::string::npos) << events.back().text;
    EXPECT_NE(events.back().text.find("出错位置"), std::string::npos);
    // A failed compile must not report a finished search at any point, not just at the end. The
    // run still completes its fingerprint, or Run would time out.
    for (const auto& e : events) EXPECT_NE(e.type, 4);
    engine->DestroyResult(&r, 0);
  }
}

TEST_F(WiredEngine, StagedSearchRunsAnSqlStageThenAWildcardStage) {
  OutputResult& r = NewResult();
  // Neither stage alone gives the answer: the SQL stage also finds main.cpp and libz.so.1, and
  // *.txt also matches notes.txt, whose size is 10.
  Run(r,
      L"[{\"搜索模式\":\"SQL\",\"搜索词\":\"SELECT * FROM alltable WHERE Size >= 300\"},"
      L"{\"搜索模式\":\"通配符\",\"搜索词\":\"*.txt\"}]",
      -2);
  EXPECT_EQ(r.EventTypes().back(), 4);
  EXPECT_EQ(PathsOf(r), (Paths{"C:\\docs\\report.txt", "C:\\docs\\中国.txt"}));
}

TEST_F(WiredEngine, LuaFilterThatDoesNotCompileRaisesEvent12) {
  OutputResult& r = NewResult();
  // With type -3 the query text is the Lua source itself; the open brackets keep it from
  // compiling.
  Run(r, L"return (((", -3);
  const auto events = r.Events();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().type, 12);
  EXPECT_NE(events.back().text.find("Lua"), std::string::npos) << events.back().text;
}

// Two real files in the process's temp folder, named in the table.
class WiredContent : public WiredEngine {
 protected:
  void SetUp() override {
    // The base comes first, since Write adds rows to its engine.
    WiredEngine::SetUp();
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, temp);
    ASSERT_GT(n, 0u);
    // GetTempPathW ends its path with a backslash, so none is put in here. The process id keeps
    // test processes running side by side out of each other's folder.
    folder = std::wstring(temp, n) + L"tolvar-content-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    Write(L"hit.txt", "first line\nthe needle is here\n");
    Write(L"miss.txt", "nothing to see\n");
    auto& db = engine->database;
    // The search thread is already running, so the rebuild holds the write lock. It repeats the
    // base's steps because the two new files are not yet in the order built there.
    engine->lock.WriteLock();
    db.NameStore().Sorted().Rebuild(true);
    db.RebuildTreeIndexes();
    rg_Zemlok_ShuJuKu::BuildDefaultOrder(db);
    engine->lock.WriteUnlock();
  }
  void TearDown() override {
    // The engine goes first, so no search is still reading the files when they are deleted. The
    // folder goes last, as RemoveDirectoryW takes an empty one.
    WiredEngine::TearDown();
    for (const wchar_t* name : {L"hit.txt", L"miss.txt"}) DeleteFileW((folder + L"\\" + name).c_str());
    RemoveDirectoryW(folder.c_str());
  }
  void Write(const wchar_t* name, const std::string& bytes) {
    const std::wstring path = folder + L"\\" + name;
    // Binary mode keeps \n as one byte, so the size given to Add equals the size on disk.
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    Add(zem::Utf16ToUtf8(path), int64_t(bytes.size()));
  }
  std::vector<rg_Zemlok_WenJianSouSuo::testing::RecordedResultEvent> Of(const OutputResult& r, int32_t type) {
    std::vector<rg_Zemlok_WenJianSouSuo::testing::RecordedResultEvent> out;
    for (const auto& e : r.Events())
      if (e.type == type) out.push_back(e);
    return out;
  }
  std::wstring folder;
};

TEST_F(WiredContent, ContentMatchesReportSnippetsAndSqlHandsHitsOverWhileItScans) {
  const std::string hit = zem::Utf16ToUtf8(folder + L"\\hit.txt");
  // The wildcard content pass: its match span becomes the snippet.
  OutputResult& wildcard = NewResult();
  wildcard.snippetHandler = true;
  const std::wstring filter = L"{\"内容包含\":\"needle\"}";
  // Submitted directly, since Run passes no filter. Of the names *.txt matches, the filter has to
  // leave hit.txt alone.
  const int32_t fp = engine->SubmitQuery(&wildcard, L"*.txt", 0, &filter, 0);
  ASSERT_TRUE(WaitUntil([&] { return wildcard.input.completedFingerprint.load() == fp; }));
  EXPECT_EQ(PathsOf(wildcard), (Paths{hit}));
  auto snippets = Of(wildcard, 15);
  ASSERT_EQ(snippets.size(), 1u);
  EXPECT_EQ(snippets[0].fingerprint, fp);
  EXPECT_NE(snippets[0].text.find("needle"), std::string::npos) << snippets[0].text;
  EXPECT_EQ(snippets[0].value % 1000, 6) << "the keyword's length";
  // The needle stands on the second line of hit.txt, and lines count from 1.
  EXPECT_EQ(wildcard.SnippetLines(), (std::vector<int32_t>{2}));

  // SQL over file content: hits reach the result during the scan (event 14), then event 4.
  OutputResult& sql = NewResult();
  sql.snippetHandler = true;
  Run(sql, L"SELECT * FROM alltable WHERE FileContent LIKE '%needle%'", 2);
  EXPECT_EQ(PathsOf(sql), (Paths{hit}));
  const auto appended = Of(sql, 14);
  ASSERT_FALSE(appended.empty());
  // Each event 14 carries the number of hits it hands over, so the sum counts, however the scan
  // splits them.
  int32_t handed = 0;
  for (const auto& e : appended) handed += e.value;
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(sql.EventTypes().back(), 4);
  EXPECT_EQ(sql.SnippetLines(), (std::vector<int32_t>{2}));

  // Without a handler nothing is cut; a plain SQL query hands nothing over early.
  OutputResult& quiet = NewResult();
  // snippetHandler is left unset here, so the same kind of match must raise no event 15.
  Run(quiet, L"SELECT * FROM alltable WHERE Ext = 'txt' AND FileContent LIKE '%needle%'", 2);
  EXPECT_TRUE(Of(quiet, 15).empty());
  OutputResult& plain = NewResult();
  Run(plain, L"SELECT * FROM alltable WHERE Ext = 'txt'", 2);
  EXPECT_TRUE(Of(plain, 14).empty());
}

}  // namespace
