// The engine operations over real loopback sockets against engines of the
// engine DLL over the fixture drive X: (known folders, sizes and times):
// entries and folder pages checked against the drive's manifest, get_stats
// against the engine's counts, and the answers while a scan or a load holds
// the engine (the first search, list_fields, get_stats).
#include <httplib.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <thread>

#include "plugins/agentgate/testing/index_engine.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::EventGate;
using testing::RunningPlugin;

struct Reply {
  int status = -1;
  picojson::value json;
  std::string body;
};

Reply Post(int port, const std::string& path, const std::string& body) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(60, 0);
  auto r = c.Post(path.c_str(), body, "application/json");
  Reply out;
  if (!r) return out;
  out.status = r->status;
  out.body = r->body;
  picojson::parse(out.json, r->body);
  return out;
}

const picojson::value& At(const picojson::value& v, const char* key) { return v.get(key); }
std::string Str(const picojson::value& v, const char* key) {
  return v.get(key).is<std::string>() ? v.get(key).get<std::string>() : std::string("(not a text)");
}
long long Num(const picojson::value& v, const char* key) {
  return v.get(key).is<double>() ? static_cast<long long>(v.get(key).get<double>()) : -999;
}
std::string Error(const Reply& r) { return r.json.is<picojson::object>() ? Str(r.json, "error") : r.body; }

const char* const kBusy = "引擎忙 (状态 %d: 正在加载/保存/扫描), 稍后再试";
std::string BusyText(int state) {
  char buf[128];
  snprintf(buf, sizeof buf, kBusy, state);
  return buf;
}

// One engine over X: for the suite, with size, time and attributes switched
// on and the creation and access times off.
class IndexOps : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine_ = testing::ScanFixtureDrive({"文件大小", "修改时间", "文件属性"}); }
  static void TearDownTestSuite() {
    zem_SetDefaultEngine(nullptr);
    if (engine_) zem_Destroy(engine_);
    engine_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(engine_, nullptr) << "the fixture drive X: is missing (engine.indexing.SetupDrives)";
    manifest_ = testing::FixtureManifest();
    ASSERT_GT(manifest_.size(), 190u);
    plugin_ = std::make_unique<RunningPlugin>("", engine_);
    ASSERT_EQ(plugin_->initResult(), 0);
  }
  void TearDown() override { plugin_.reset(); }
  int port() const { return plugin_->port(); }

  static inline zem_engine* engine_ = nullptr;
  std::vector<testing::ManifestEntry> manifest_;
  std::unique_ptr<RunningPlugin> plugin_;
};

TEST_F(IndexOps, EveryEntryOfTheDriveCarriesItsManifestSizeTimeAndKind) {
  Reply r = Post(port(), "/search", R"({"条件":"*","条数":500,"字段":"path,size,mtime,dir,attrs,ctime"})");
  ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
  const picojson::array& items = At(r.json, "items").get<picojson::array>();
  EXPECT_EQ(Num(r.json, "count"), static_cast<long long>(items.size()));
  EXPECT_EQ(Num(r.json, "total"), static_cast<long long>(items.size())) << "one page holds the whole drive";
  EXPECT_EQ(At(r.json, "字段未开启").serialize(), R"(["创建时间"])");
  std::map<std::string, const picojson::value*> byPath;
  for (const picojson::value& item : items) {
    EXPECT_TRUE(byPath.emplace(Str(item, "path"), &item).second) << "listed twice: " << Str(item, "path");
    EXPECT_TRUE(At(item, "ctime").is<picojson::null>());
  }
  for (const testing::ManifestEntry& m : manifest_) {
    auto it = byPath.find(m.path);
    if (it == byPath.end()) {
      ADD_FAILURE() << "not found: " << m.path;
      continue;
    }
    const picojson::value& item = *it->second;
    EXPECT_EQ(At(item, "dir").get<bool>(), m.dir) << m.path;
    EXPECT_EQ(Num(item, "mtime_epoch"), m.mtime) << m.path;
    EXPECT_EQ(Str(item, "mtime").substr(0, 10), "2024-05-06") << m.path;
    if (!m.dir) EXPECT_EQ(Num(item, "size"), m.size) << m.path;
    std::string letters = Str(item, "attr_text");
    EXPECT_EQ(letters.find('D') != std::string::npos, m.dir) << m.path << " " << letters;
  }
}

TEST_F(IndexOps, PagesOfAFolderCoverItsChildrenOnceAndSayWhenMoreFollow) {
  std::set<std::string> expected;
  for (const testing::ManifestEntry& m : manifest_)
    if (m.path.rfind("X:\\many\\", 0) == 0) expected.insert(m.path.substr(8));
  ASSERT_EQ(expected.size(), 61u);
  std::multiset<std::string> seen;
  struct Page {
    int offset;
    size_t size;
    bool more;
  } pages[] = {{0, 25, true}, {25, 25, true}, {50, 11, false}, {61, 0, false}};
  for (const Page& p : pages) {
    Reply r = Post(port(), "/children",
                   R"({"路径":"X:\\many","条数":25,"字段":"name,size","偏移":)" + std::to_string(p.offset) + "}");
    ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
    const picojson::array& items = At(r.json, "items").get<picojson::array>();
    EXPECT_EQ(items.size(), p.size) << p.offset;
    EXPECT_EQ(Num(r.json, "取到"), static_cast<long long>(p.size)) << p.offset;
    EXPECT_EQ(At(r.json, "还有更多").get<bool>(), p.more) << p.offset;
    for (const picojson::value& item : items) {
      seen.insert(Str(item, "name"));
      EXPECT_EQ(Num(item, "size"), 16) << Str(item, "name");
    }
  }
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), expected);
  EXPECT_EQ(seen.size(), expected.size()) << "a child listed on two pages";

  // The whole subtree of deep: 120 nested folders and the file at the bottom.
  Reply r = Post(port(), "/children", R"({"路径":"X:\\deep","递归":true,"条数":500,"字段":"path,dir"})");
  ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
  size_t dirs = 0, files = 0;
  for (const picojson::value& item : At(r.json, "items").get<picojson::array>()) (At(item, "dir").get<bool>() ? dirs : files)++;
  EXPECT_EQ(dirs, 120u);
  EXPECT_EQ(files, 1u);
  EXPECT_FALSE(At(r.json, "还有更多").get<bool>());
}

// Files of the manifest by extension (the text after the last dot of the name).
struct ExtensionTotals {
  long long files = 0;
  long long bytes = 0;
};
std::map<std::string, ExtensionTotals> FilesByExtension(const std::vector<testing::ManifestEntry>& manifest) {
  std::map<std::string, ExtensionTotals> n;
  for (const testing::ManifestEntry& m : manifest) {
    if (m.dir) continue;
    std::string name = m.path.substr(m.path.rfind('\\') + 1);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) continue;
    ExtensionTotals& t = n[name.substr(dot + 1)];
    ++t.files;
    t.bytes += m.size;
  }
  return n;
}

TEST_F(IndexOps, SearchPagesAndAGroupedCountAgreeWithTheManifest) {
  std::map<std::string, ExtensionTotals> byExt = FilesByExtension(manifest_);
  ASSERT_EQ(byExt["bin"].files, 63);
  // Pages of 25 over the .bin files: each once, the last page short, then nothing.
  std::set<std::string> seen;
  for (int offset = 0; offset <= 75; offset += 25) {
    Reply r = Post(port(), "/search",
                   R"({"条件":"*.bin","条数":25,"字段":"path","偏移":)" + std::to_string(offset) + "}");
    ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
    EXPECT_EQ(Num(r.json, "total"), 63);
    long long expect = offset >= 63 ? 0 : std::min(25, 63 - offset);
    EXPECT_EQ(Num(r.json, "count"), expect) << offset;
    EXPECT_EQ(At(r.json, "还有更多").get<bool>(), offset + 25 < 63) << offset;
    EXPECT_EQ(Num(r.json, "ID已失效跳过"), 0);
    for (const picojson::value& item : At(r.json, "items").get<picojson::array>())
      EXPECT_TRUE(seen.insert(Str(item, "path")).second) << "on two pages: " << Str(item, "path");
  }
  EXPECT_EQ(seen.size(), 63u);

  Reply r = Post(port(), "/search", R"({"条件":"SELECT Ext, COUNT(*) FROM alltable GROUP BY Ext","类型":"sql","表格":false})");
  ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
  EXPECT_TRUE(At(r.json, "total").is<picojson::null>());
  EXPECT_EQ(Str(r.json, "结果形态"), "SQL聚合");
  EXPECT_TRUE(At(r.json, "items").get<picojson::array>().empty());
  // Every extension's group counts its files and their bytes as the manifest does.
  std::map<std::string, const picojson::value*> groups;
  for (const picojson::value& g : At(At(r.json, "表格"), "分组").get<picojson::array>()) groups[Str(g, "键文本")] = &g;
  EXPECT_EQ(Num(r.json, "分组数"), static_cast<long long>(groups.size()));
  for (const auto& [ext, totals] : byExt) {
    auto it = groups.find(ext);
    if (it == groups.end()) {
      ADD_FAILURE() << "no group for ." << ext;
      continue;
    }
    EXPECT_EQ(Num(*it->second, "计数"), totals.files) << ext;
    EXPECT_EQ(Num(At(*it->second, "统计"), "totalSize"), totals.bytes) << ext;
  }
}

// The note about SELECT * shows only for a query without output columns; a
// named-column query answers in its table, with rows or without. Where the
// rows go follows the engine: every spelling of a star query (the engine
// gives it no output columns) keeps its rows in items.
TEST_F(IndexOps, TheSelectStarNoteShowsOnlyForAQueryWithoutOutputColumns) {
  const std::string starNote = "引擎这次没给表格行 (SQL 的 SELECT * 从来不给";
  // A folder the index does not hold: a scope that finds nothing.
  const std::string elsewhere = ",\"范围\":" + JsonQuote(WideToUtf8(FullPathW(L".")));
  struct Case {
    const char* query;
    bool starNote;
    long long rows;   // -1: no table
    long long items;  // entries in items
    const char* more = "";  // further arguments
  } cases[] = {
      {"SELECT * FROM alltable WHERE FName LIKE '%.bin'", true, -1, 50},
      {"SELECT * FROM alltable WHERE FName = 'none such'", true, -1, 0},
      {"SELECT FName FROM alltable WHERE FName = 'none such'", false, 0, 0},
      {"SELECT FName, Size FROM alltable WHERE FName = 'none such'", false, 0, 0},
      {"SELECT FName FROM alltable WHERE FName LIKE '%.bin'", false, 50, 0},
      {"SELECT *, Size FROM alltable WHERE FName LIKE '%.bin'", true, -1, 50},
      {"WITH c AS (SELECT * FROM alltable WHERE FName LIKE '%.bin') SELECT * FROM c", true, -1, 50},
      {"(SELECT * FROM alltable WHERE FName LIKE '%.bin')", true, -1, 50},
      {"TABLE alltable", true, -1, 50},
      // Found nothing: the same place as with rows.
      {"SELECT *, Size FROM alltable WHERE FName = 'none such'", true, -1, 0},
      {"WITH c AS (SELECT * FROM alltable WHERE FName = 'none such') SELECT * FROM c", true, -1, 0},
      {"(SELECT * FROM alltable WHERE FName = 'none such')", true, -1, 0},
      {"TABLE alltable", true, -1, 0, elsewhere.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    Reply r = Post(port(), "/search",
                   "{\"条件\":" + JsonQuote(c.query) + ",\"类型\":\"sql\",\"表格\":true,\"条数\":50" + c.more + "}");
    ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
    EXPECT_EQ(Str(r.json, "说明").rfind(starNote, 0) == 0, c.starNote) << Str(r.json, "说明");
    EXPECT_EQ(static_cast<long long>(At(r.json, "items").get<picojson::array>().size()), c.items);
    if (c.rows < 0) {
      EXPECT_TRUE(At(r.json, "表格").is<picojson::null>());
      EXPECT_EQ(Str(r.json, "数据位置"), "items");
      EXPECT_EQ(Num(r.json, "count"), c.items);
    } else {
      ASSERT_TRUE(At(r.json, "表格").is<picojson::object>()) << r.body.substr(0, 400);
      EXPECT_EQ(static_cast<long long>(At(At(r.json, "表格"), "行").get<picojson::array>().size()), c.rows);
      EXPECT_EQ(Str(r.json, "数据位置"), "table");
    }
  }
}

TEST_F(IndexOps, GetStatsCountsTheIndexAndNamesItsDrive) {
  Reply r = Post(port(), "/stats", "{}");
  ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
  EXPECT_EQ(Num(r.json, "文件总数"), zem_db_GetFileCount(engine_));
  EXPECT_EQ(Num(r.json, "文件总数含目录"), zem_db_GetFileCountEX(engine_));
  EXPECT_GE(Num(r.json, "文件总数"), static_cast<long long>(manifest_.size()));
  EXPECT_EQ(Num(r.json, "引擎状态"), 0);
  EXPECT_FALSE(At(r.json, "正在扫描").get<bool>());
  EXPECT_EQ(At(r.json, "扫描进度").get<double>(), -1.0);
  std::string fields = At(r.json, "已开启字段").serialize();
  EXPECT_NE(fields.find("文件属性"), std::string::npos) << fields;
  EXPECT_EQ(fields.find("创建时间"), std::string::npos) << fields;
  bool fixedX = false;
  for (const picojson::value& d : At(r.json, "盘符").get<picojson::array>())
    fixedX = fixedX || (Str(d, "盘符") == "X:" && Num(d, "盘类型") == 3);
  EXPECT_TRUE(fixedX) << At(r.json, "盘符").serialize();
  EXPECT_GT(Num(r.json, "内存字节"), 0);

  Reply file = Post(port(), "/file", R"({"路径":"x:\\longfilename.TEXT","字段":"path,size,dir,parent"})");
  ASSERT_EQ(file.status, 200) << file.body.substr(0, 400);
  EXPECT_EQ(Str(At(file.json, "文件"), "path"), "X:\\LongFileName.text");
  EXPECT_EQ(Num(At(file.json, "文件"), "size"), 11);
}

// Engines made busy by the test: a scan held inside its drive event, a load
// held inside its first event.
class EngineBusy : public ::testing::Test {
 protected:
  void TearDown() override {
    plugin_.reset();
    zem_SetDefaultEngine(nullptr);
    for (zem_engine* e : engines_) zem_Destroy(e);
  }
  zem_engine* NewEngine(const std::vector<const char*>& fields) {
    zem_engine* e = zem_Create();
    for (const char* f : fields) zem_db_AddField(e, f, nullptr);
    engines_.push_back(e);
    return e;
  }
  void Start(zem_engine* e) {
    plugin_ = std::make_unique<RunningPlugin>("", e);
    ASSERT_EQ(plugin_->initResult(), 0);
  }
  static bool WaitIdle(zem_engine* e) {
    for (int i = 0; i < 600; ++i) {
      if (zem_db_GetEngineState(e) == 0) return true;
      Sleep(50);
    }
    return false;
  }
  int port() const { return plugin_->port(); }
  std::vector<zem_engine*> engines_;
  std::unique_ptr<RunningPlugin> plugin_;
};

TEST_F(EngineBusy, ASearchWhileADriveIsScannedIsRefusedAndGetStatsStillAnswers) {
  zem_engine* e = NewEngine({"文件大小"});
  Start(e);
  {
    EventGate gate(e, 3);
    ASSERT_EQ(zem_db_ScanPath(e, "[\"X:\\\\\"]", 1), 1);
    ASSERT_TRUE(gate.WaitEntered(30000)) << "the scan never began X:";
    Reply r = Post(port(), "/search", R"({"条件":"LongFileName"})");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(Error(r), BusyText(3));
    r = Post(port(), "/fields", "{}");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(Error(r), BusyText(3));
    r = Post(port(), "/stats", "{}");
    ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
    EXPECT_EQ(Num(r.json, "引擎状态"), 3);
    EXPECT_TRUE(At(r.json, "正在扫描").get<bool>());
    EXPECT_GE(At(r.json, "扫描进度").get<double>(), 0.0);
    EXPECT_EQ(At(r.json, "盘符").serialize(), "[]") << "the engine gives no drive list while it scans";
    gate.Release();
    ASSERT_TRUE(WaitIdle(e));
  }
  // The empty list of the busy engine was not kept: the drives come at once.
  Reply stats = Post(port(), "/stats", "{}");
  EXPECT_NE(At(stats.json, "盘符").serialize().find("\"X:\""), std::string::npos) << stats.body.substr(0, 400);
  Reply r = Post(port(), "/search", R"({"条件":"LongFileName","字段":"path,size"})");
  ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
  EXPECT_EQ(Num(r.json, "total"), 1);
  EXPECT_EQ(Num(At(r.json, "items").get<picojson::array>().at(0), "size"), 11);

  // A later scan: the plug-in's result object exists now; the rebuild takes it
  // out of service, so the answer is the same.
  {
    EventGate gate(e, 3);
    ASSERT_EQ(zem_db_ScanPath(e, "[\"X:\\\\\"]", 1), 1);
    ASSERT_TRUE(gate.WaitEntered(30000));
    r = Post(port(), "/search", R"({"条件":"LongFileName"})");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(Error(r), BusyText(3));
    gate.Release();
    ASSERT_TRUE(WaitIdle(e));
  }
  r = Post(port(), "/search", R"({"条件":"LongFileName"})");
  EXPECT_EQ(r.status, 200) << r.body.substr(0, 400);
  EXPECT_EQ(Num(r.json, "total"), 1);
}

TEST_F(EngineBusy, ListFieldsWhileTheIndexLoadsIsRefusedAndGetStatsSaysLoading) {
  zem_engine* scanned = testing::ScanFixtureDrive({"文件大小", "别名"});
  ASSERT_NE(scanned, nullptr) << "the fixture drive X: is missing";
  engines_.push_back(scanned);
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::string file = WideToUtf8(tmp) + "agentgate_index_" + std::to_string(GetCurrentProcessId()) + ".db";
  ASSERT_EQ(zem_db_Save(scanned, file.c_str()), 1) << zem_GetLastErrorMsg(scanned);

  zem_engine* e = NewEngine({});
  Start(e);
  {
    EventGate gate(e, 1);
    ASSERT_EQ(zem_db_Load(e, file.c_str(), 1), 0);
    ASSERT_TRUE(gate.WaitEntered(30000)) << "the load never began";
    Reply r = Post(port(), "/fields", "{}");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(Error(r), BusyText(1));
    r = Post(port(), "/search", R"({"条件":"LongFileName"})");
    EXPECT_EQ(r.status, 503);
    EXPECT_EQ(Error(r), BusyText(1));
    r = Post(port(), "/stats", "{}");
    ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
    EXPECT_EQ(Num(r.json, "引擎状态"), 1);
    gate.Release();
    ASSERT_TRUE(WaitIdle(e));
  }
  Reply r = Post(port(), "/fields", "{}");
  ASSERT_EQ(r.status, 200) << r.body.substr(0, 400);
  EXPECT_TRUE(At(At(r.json, "字段开关"), "别名").get<bool>()) << "the loaded index brings its fields";
  r = Post(port(), "/search", R"({"条件":"LongFileName","字段":"path"})");
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(Num(r.json, "total"), 1);
  DeleteFileW(Utf8ToWide(file).c_str());
}

}  // namespace
}  // namespace agentgate
