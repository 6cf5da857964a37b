// open_item and file_op with items named by id, over an engine of the fixture
// drive X:: the records' paths reach the host (OpenFile's id, the properties
// link, the file slots' path list), also for the window's selection. The host
// is the fake one: nothing on the drive is opened or changed.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "plugins/agentgate/ops/ops.h"
#include "plugins/agentgate/testing/index_engine.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::FakeAnswer;

class GuardedIndex : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine_ = testing::ScanFixtureDrive({}); }
  static void TearDownTestSuite() {
    zem_SetDefaultEngine(nullptr);
    if (engine_) zem_Destroy(engine_);
    engine_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(engine_, nullptr) << "the fixture drive X: is missing (engine.indexing.SetupDrives)";
    plugin_ = std::make_unique<testing::RunningPlugin>("\"允许改磁盘\":\"1\",\"危险动作要确认\":\"0\"", engine_);
    ASSERT_EQ(plugin_->initResult(), 0);
  }
  void TearDown() override { plugin_.reset(); }

  // InvokeOp on a request thread while this thread runs the UI jobs.
  int Call(const char* name, const std::string& json, std::string* out, std::string* err) {
    picojson::value v;
    picojson::parse(v, json);
    Args args;
    for (const auto& m : v.get<picojson::object>()) args[m.first] = m.second;
    return testing::InvokePumping(name, args, out, err);
  }
  std::vector<std::string> ArgsOf(const char* name) { return plugin_->host().ArgsOf(name); }
  static int IdOf(const char* path) { return zem_db_GetFileIdByPathIgnoreCase(engine_, path); }

  static inline zem_engine* engine_ = nullptr;
  std::unique_ptr<testing::RunningPlugin> plugin_;
};

TEST_F(GuardedIndex, AnIdOrAPathInTheIndexNamesTheRecordForOpenAndProperties) {
  const int file = IdOf("X:\\LongFileName.text"), folder = IdOf("X:\\deep");
  ASSERT_GE(file, 0);
  ASSERT_GE(folder, 0);
  testing::FakeHost& h = plugin_->host();
  h.Script("OpenFile", FakeAnswer::Code(0));
  h.Script("url.run", FakeAnswer::Code(0));
  std::string out, err;
  ASSERT_EQ(Call("open_item", "{\"文件ID\":" + std::to_string(file) + "}", &out, &err), 200) << err;
  EXPECT_EQ(out, "{\"ok\":true,\"动作\":\"打开\",\"文件ID\":" + std::to_string(file) +
                     ",\"路径\":\"X:\\\\LongFileName.text\",\"说明\":\"打开走宿主那条路 (降权/异步/打开后隐藏与用户双击完全一致); "
                     "定位 = 资源管理器选中它\"}");
  // A path is looked up without regard to case; a folder opens like a file.
  ASSERT_EQ(Call("open_item", R"({"路径":"x:\\LONGFILENAME.TEXT","动作":"定位"})", &out, &err), 200) << err;
  ASSERT_EQ(Call("open_item", "{\"文件ID\":" + std::to_string(folder) + "}", &out, &err), 200) << err;
  EXPECT_EQ(ArgsOf("OpenFile"), (std::vector<std::string>{"0 " + std::to_string(file) + " 0", "0 " + std::to_string(file) + " 1",
                                                         "0 " + std::to_string(folder) + " 0"}));
  // Properties of an id alone: the record's path in the link, 路径 echoing the empty argument.
  ASSERT_EQ(Call("open_item", "{\"文件ID\":" + std::to_string(file) + ",\"动作\":\"属性\"}", &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"动作":"属性","路径":""})");
  EXPECT_EQ(ArgsOf("url.run"), std::vector<std::string>{"0 tolvar://focus?props=X%3A%5CLongFileName.text"});
  EXPECT_TRUE(ArgsOf("ui.confirm").empty());
}

// The answer holds for the path the box showed: a record renamed while it
// was open is not opened (409); one left alone is.
TEST_F(GuardedIndex, AnExecutableRenamedWhileItsBoxIsOpenIsNotOpened) {
  const int file = IdOf("X:\\LongFileName.text");
  ASSERT_GE(file, 0);
  ASSERT_EQ(zem_db_RenamePath(engine_, "X:\\LongFileName.text", "a.bat"), 1);
  testing::FakeHost& h = plugin_->host();
  plugin_->Reconfigure("\"允许改磁盘\":\"1\",\"危险动作要确认\":\"1\"");
  h.Script("OpenFile", FakeAnswer::Code(0));
  FakeAnswer yes = FakeAnswer::Code(1);
  yes.out = 0;
  h.Script("ui.confirm", yes);
  const std::string byId = "{\"文件ID\":" + std::to_string(file) + "}";
  std::string out, err;
  h.BeforeNextCall("ui.confirm", [] { zem_db_RenamePath(engine_, "X:\\a.bat", "b.bat"); });
  EXPECT_EQ(Call("open_item", byId, &out, &err), 409) << out;
  EXPECT_EQ(err, "确认期间这条记录的路径变了, 没有打开: X:\\a.bat");
  EXPECT_EQ(ArgsOf("ui.confirm").size(), 1u);
  EXPECT_TRUE(ArgsOf("OpenFile").empty());
  // Left alone while the box is up: opened by its id.
  ASSERT_EQ(Call("open_item", byId, &out, &err), 200) << err;
  EXPECT_EQ(ArgsOf("OpenFile"), std::vector<std::string>{"0 " + std::to_string(file) + " 0"});
  EXPECT_EQ(zem_db_RenamePath(engine_, "X:\\b.bat", "LongFileName.text"), 1);
}

TEST_F(GuardedIndex, IdsAndTheSelectionGiveFileActionsTheirRecordsPaths) {
  const int file = IdOf("X:\\LongFileName.text"), folder = IdOf("X:\\deep");
  ASSERT_GE(file, 0);
  ASSERT_GE(folder, 0);
  testing::FakeHost& h = plugin_->host();
  h.Script("DeleteToRecycle", FakeAnswer::Text(R"({"ok":1,"fail":0})"));
  std::string out, err;
  // 路径 first, then the ids' paths; an id without a record is dropped.
  ASSERT_EQ(Call("file_op", "{\"操作\":\"delete\",\"路径\":[\"X:\\\\a\"],\"文件ID\":[" + std::to_string(file) +
                                ",99999999]}",
                 &out, &err),
            200)
      << err;
  EXPECT_EQ(out.find(R"({"ok":true,"操作":"删除到回收站","条数":2,)"), 0u) << out;
  // Without sources the window's selection: its numbers as ids, other entries skipped.
  h.Script("window.selection",
           FakeAnswer::Text("{\"选中数\":3,\"文件ID\":[" + std::to_string(folder) + ",\"7\",-1,4294967296]}"));
  ASSERT_EQ(Call("file_op", R"({"操作":"delete","窗口":4294967299})", &out, &err), 200) << err;
  EXPECT_EQ(ArgsOf("DeleteToRecycle"),
            (std::vector<std::string>{R"(["X:\\a","X:\\LongFileName.text"])", R"(["X:\\deep"])"}));
  EXPECT_EQ(ArgsOf("window.selection").back(), "4294967299 20000");
}

// A window page read on after a stop released its waiter: rows go into the
// job's own page, never into the request thread's dead frames.
TEST_F(GuardedIndex, AWindowPageReadOnAfterItsWaiterLeftTouchesOnlyTheJobsPage) {
  zem_result* r = zem_result_Create(engine_);
  ASSERT_NE(r, nullptr);
  int fp = zem_result_Query(r, "*.bin", 0, nullptr, 0);
  ASSERT_GE(fp, 0);
  for (int i = 0; i < 1000 && !zem_result_IsCompleted(r, fp); ++i) Sleep(10);
  ASSERT_GE(zem_result_GetCount(r), 10);
  testing::FakeHost& h = plugin_->host();
  FakeAnswer window;
  window.out = static_cast<int64_t>(reinterpret_cast<uintptr_t>(r));
  h.Script("window.result", window);
  h.Script("window.snippet", FakeAnswer::Text(R"({"命中":"a"})"));
  Args args{{"片段", picojson::value(true)}, {"条数", picojson::value(10.0)}};
  testing::DeadFrameWatch watch("get_window_result", args);
  bool returned = false;
  h.BeforeNextCall("window.snippet", [&] {
    ZemPlugin_OnDisabled(h.Handle());
    returned = watch.WaitReturned(5000);
  });
  EXPECT_TRUE(testing::PumpUntil([&] { return watch.Returned(); }, 10000));
  watch.Finish();
  EXPECT_TRUE(returned);
  EXPECT_EQ(watch.status, 503);
  EXPECT_EQ(watch.err, kUiClosed);
  EXPECT_TRUE(watch.stackWhole);
  EXPECT_EQ(h.ArgsOf("window.snippet").size(), 20u);  // a size query and a read a row
  plugin_.reset();
  zem_result_Destroy(r);
}

}  // namespace
}  // namespace agentgate
