// Capsules run by the real engine over the indexing tests' fixture drive X:
// (an NTFS image of known folders, sizes and times): contains and statistics
// programs and chains of capsules are searched through the window's own
// result object, and the rows are checked.
//
// X:\ holds 7 files (empty1.txt, empty2, streams.txt, LongFileName.text,
// 报告2024.docx, big.bin of 20,000 bytes, sparse.bin of 3 MiB) and the
// folders a (linked.txt), b (linked-again.txt), 我的下载 (季度报表.xlsx),
// emptydir, many (61 .bin files of 16 bytes) and deep (d1 in it, d2 in d1,
// ..., d120 holding bottom.txt); every time is 2024-05-06.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/searchbox/sentence/lua_program.h"
#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

// deep\d1\...\d120, the folder that holds bottom.txt.
std::string Deepest() {
  std::string p = "deep";
  for (int i = 1; i <= 120; ++i) p += "\\d" + std::to_string(i);
  return p;
}

class EngineRuns : public SearchBoxTest {
 protected:
  static zem_engine* engine_;
  static void SetUpTestSuite() {
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    for (const char* field : {"文件大小", "修改时间"}) zem_db_AddField(engine_, field, nullptr);
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"X:\\\\\"]", 0), 1);
  }
  static void TearDownTestSuite() {
    zem_Destroy(engine_);
    engine_ = nullptr;
  }
  void SetUp() override {
    SearchBoxTest::SetUp();
    ZemSetEngine(engine_);
    ZemIndexReady().store(true);
    ASSERT_GT(zem_db_GetFileCount(engine_), 190) << "the fixture drive X: is missing (setup-drives)";
    ASSERT_TRUE(ZemEnsureResultCur());
    // The scripted chip maker: extension chips (the real extension parser
    // compiles them, 文档 to its whole list), a size, two time and a folder chip.
    Host().innerChips = [](const ZemContainsTerm& t, ZemChipList* chips) {
      ZemChip c;
      const std::wstring& s = t.subject;
      if (s == L"bin" || s == L"文档") c.dim = kZemDimExtension, c.value = s;
      else if (s == L"大文件") c.dim = kZemDimSize, c.value = L">1MB";
      else if (s == L"旧文件") c.dim = kZemDimModTime, c.value = L"<2023-01-01";
      else if (s == L"新文件") c.dim = kZemDimModTime, c.value = L">2024-01-01";
      else if (s == L"文件夹") c.dim = kZemDimSql, c.value = L"SELECT * FROM alltable WHERE IsDir = 1";
      else if (s == L"文件") c.dim = kZemDimSql, c.value = L"SELECT * FROM alltable WHERE IsDir = 0";
      else return false;
      chips->push_back(c);
      return true;
    };
  }
  void TearDown() override {
    ZemReleaseResult(window_);
    ZemIndexReady().store(false);
    SearchBoxTest::TearDown();
  }

  // Reads the chain as the box does, searches it, and waits for the engine.
  void Search(const std::wstring& text) {
    ASSERT_TRUE(ZemRunSearch(ReadChain(text), false)) << U8(text);
    const int id = window_->shared->searchId.load();
    for (int i = 0; i < 400 && !zem_result_IsCompleted(window_->result, id); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(zem_result_IsCompleted(window_->result, id)) << U8(text);
  }
  // The rows in result order, as paths without "X:\" (the root is "X:").
  std::vector<std::string> Rows() {
    std::vector<std::string> out;
    const int n = zem_result_GetCount(window_->result);
    for (int i = 0; i < n; ++i) {
      std::string p = zem_db_GetPath(engine_, zem_result_GetFileId(window_->result, i));
      out.push_back(p.rfind("X:\\", 0) == 0 ? p.substr(3) : p);
    }
    return out;
  }
  std::vector<std::string> SortedRows() {
    std::vector<std::string> r = Rows();
    std::sort(r.begin(), r.end());
    return r;
  }
  int Id(const char* path) {
    return zem_db_GetFileIdByPath(engine_, *path ? (std::string("X:\\") + path).c_str() : "X:");
  }
  std::string Keyword() { return zem_result_GetKeyword(window_->result); }
  using Paths = std::vector<std::string>;
};
zem_engine* EngineRuns::engine_ = nullptr;

TEST_F(EngineRuns, ContainsProgramsFindTheFoldersWithThoseChildren) {
  struct Case {
    const wchar_t* value;
    Paths folders;
  } cases[] = {
      {L"50个bin", {"many"}},
      {L"2个bin", {"X:", "many"}},
      {L"正好2个bin", {"X:"}},
      {L"2个bin和1个文档", {"X:"}},
      {L"3个bin或者1个文档", {"X:", "a", "b", Deepest(), "many"}},
      {L"5个文件夹", {"X:"}},
      {L"大文件", {"X:"}},
      {L"7个新文件", {"X:", "many"}},
      // The volume's own files in the root are older than 2023.
      {L"旧文件", {"X:"}},
  };
  for (const Case& c : cases) {
    const std::wstring program = ZemContainsCapsuleLua(c.value, false);
    ASSERT_FALSE(program.empty()) << U8(c.value);
    Search(std::wstring(L"@包含:") + c.value);
    EXPECT_EQ(zem_result_GetSearchType(window_->result), -3) << U8(c.value);
    EXPECT_EQ(Keyword(), U8(program)) << U8(c.value);
    EXPECT_EQ(SortedRows(), c.folders) << U8(c.value) << "\n" << U8(program);
  }
  // "没有bin": every folder but the two (128 with the volume's $Extend).
  Search(L"@包含:没有bin");
  EXPECT_EQ(zem_result_GetCount(window_->result), 128 - 2);
}

TEST_F(EngineRuns, StatisticsFillTheirColumnAndSortByIt) {
  Search(L"@统计:文件");
  EXPECT_EQ(SortedRows(), (Paths{"$Extend", "X:", "a", "b", Deepest(), "many", "我的下载"}));
  struct Count {
    const char* folder;
    int64_t files;  // the root also holds the volume's 10 files
  } counts[] = {{"many", 61}, {"", 7 + 10}, {"a", 1}, {"b", 1}, {"我的下载", 1}};
  for (const Count& c : counts) {
    EXPECT_EQ(zem_result_IsLuaValueWritten(window_->result, "文件数量", Id(c.folder)), 1) << c.folder;
    EXPECT_EQ(zem_result_GetLuaNumber(window_->result, "文件数量", Id(c.folder)), c.files) << c.folder;
  }
  EXPECT_NE(std::string(zem_result_GetLuaKeyArray(window_->result)).find("文件数量"), std::string::npos);

  // The count sort goes as a one-stage array with its column.
  Search(L"@统计[数量]:bin");
  EXPECT_EQ(zem_result_GetSearchType(window_->result), -2);
  EXPECT_EQ(Rows(), (Paths{"many", "X:"})) << Keyword();
  Search(L"@统计[数量升]:bin");
  EXPECT_EQ(Rows(), (Paths{"X:", "many"})) << Keyword();

  // The total size of a folder's bin files.
  Search(L"@统计:bin总大小");
  EXPECT_EQ(zem_result_GetLuaNumber(window_->result, "bin总大小", Id("")), 20000 + 3145728);
  EXPECT_EQ(zem_result_GetLuaNumber(window_->result, "bin总大小", Id("many")), 61 * 16);
}

// What the box's chains send reaches the engine as sent, and finds the rows
// the drive holds.
TEST_F(EngineRuns, ChainsReachTheEngineAsSentAndFindTheirRows) {
  struct Case {
    const wchar_t* chain;
    int mode;  // the window's search mode
    int type;
    const char* keyword;  // null: not compared
    Paths rows;           // sorted
  } cases[] = {
      {L"@文件名:报告", 0, 0, "报告", {"报告2024.docx"}},
      {L"@文件名[正则,主文件名]:^big$", 0, -2, R"([{"匹配目标":"主文件名","搜索模式":"正则","搜索词":"^big$"}])",
       {"big.bin"}},
      {L"@文件名:^linked", 1, 1, "^linked", {"a\\linked.txt", "b\\linked-again.txt"}},
      {L"@扩展名:text", 0, 2, nullptr, {"LongFileName.text"}},
      {L"@路径:X:\\a", 0, 0, "X:\\a\\*", {"a\\linked.txt"}},
      {L"@路径:X:\\a|X:\\b", 0, 0, "X:\\a\\*|X:\\b\\*", {"a\\linked.txt", "b\\linked-again.txt"}},
      {L"@路径:X:\\我的下载 @扩展名:xlsx", 0, -2, nullptr, {"我的下载\\季度报表.xlsx"}},
      {L"linked @扩展名:txt", 0, -2, nullptr, {"a\\linked.txt", "b\\linked-again.txt"}},
      {L"@大小:>1MB @扩展名:bin", 0, -2, nullptr, {"sparse.bin"}},
      {L"@修改时间:<2023-01-01", 0, 2, "SELECT * FROM alltable WHERE ModTime < '2023-01-01 00:00:00'",
       {"$MFT", "X:"}},
      {L"@SQL:SELECT * FROM alltable WHERE Size > 15000 AND Size < 30000 AND IsDir = 0", 0, 2,
       "SELECT * FROM alltable WHERE Size > 15000 AND Size < 30000 AND IsDir = 0", {"big.bin"}},
  };
  for (const Case& c : cases) {
    window_->searchMode = c.mode;
    Search(c.chain);
    EXPECT_EQ(zem_result_GetSearchType(window_->result), c.type) << U8(c.chain);
    if (c.keyword) EXPECT_EQ(Keyword(), c.keyword) << U8(c.chain);
    EXPECT_EQ(SortedRows(), c.rows) << U8(c.chain) << "\n" << Keyword();
  }
  // A sort capsule orders the rows of the stage before it, wherever it stands.
  window_->searchMode = 0;
  Search(L"@排序:大小 降序 @扩展名:bin");
  Paths rows = Rows();
  ASSERT_EQ(rows.size(), 63u) << Keyword();
  EXPECT_EQ(rows[0], "sparse.bin");
  EXPECT_EQ(rows[1], "big.bin");
}

// Content capsules over files written on the removable fixture drive Y:
// (a walked folder): a typed "_" or "%" is matched as itself, "*" stays a
// wildcard, and the pattern is a substring of the content.
class ContentRuns : public SearchBoxTest {
 protected:
  void SetUp() override {
    SearchBoxTest::SetUp();
    namespace fs = std::filesystem;
    ASSERT_TRUE(fs::exists(L"Y:\\")) << "the fixture drive Y: is missing (setup-drives)";
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(L"Y:\\", ec)) fs::remove_all(e.path(), ec);
    const std::pair<const wchar_t*, const char*> files[] = {{L"Y:\\under.txt", "x my_var y"},
                                                            {L"Y:\\other.txt", "x myXvar y"},
                                                            {L"Y:\\percent.txt", "100% done"},
                                                            {L"Y:\\thousand.txt", "1000 done"}};
    for (const auto& f : files) std::ofstream(fs::path(f.first), std::ios::binary) << f.second;
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"Y:\\\\\"]", 0), 1);
    ASSERT_GE(zem_db_GetFileIdByPath(engine_, "Y:\\under.txt"), 0) << zem_db_GetDrivesJson(engine_, 0);
    ZemSetEngine(engine_);
    ZemIndexReady().store(true);
    ASSERT_TRUE(ZemEnsureResultCur());
  }
  void TearDown() override {
    ZemReleaseResult(window_);
    ZemIndexReady().store(false);
    SearchBoxTest::TearDown();
    if (engine_) zem_Destroy(engine_);
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(L"Y:\\", ec)) std::filesystem::remove_all(e.path(), ec);
  }
  std::vector<std::string> Found(const std::wstring& text) {
    EXPECT_TRUE(ZemRunSearch(ReadChain(text), false)) << U8(text);
    const int id = window_->shared->searchId.load();
    for (int i = 0; i < 400 && !zem_result_IsCompleted(window_->result, id); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<std::string> out;
    const int n = zem_result_GetCount(window_->result);
    for (int i = 0; i < n; ++i) out.push_back(zem_db_GetPath(engine_, zem_result_GetFileId(window_->result, i)));
    std::sort(out.begin(), out.end());
    return out;
  }
  zem_engine* engine_ = nullptr;
};

TEST_F(ContentRuns, UnderscoreAndPercentAreMatchedAsThemselves) {
  struct Case {
    const wchar_t* chain;
    std::vector<std::string> rows;
  } cases[] = {
      {L"@文件内容:my_var", {"Y:\\under.txt"}},
      {L"@文件内容:100%", {"Y:\\percent.txt"}},
      {L"@文件内容:my*var", {"Y:\\other.txt", "Y:\\under.txt"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Found(c.chain), c.rows) << U8(c.chain) << "\n" << zem_result_GetKeyword(window_->result);
}

}  // namespace
