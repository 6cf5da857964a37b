// Slot 32's name lookup and the configuration functions it offers.
#include <picojson.h>

#include <atomic>
#include <thread>

#include "app/pluginhost/contrib.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

class Extensions : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    AddFake("a", {}, true,
            "\"配置\":[{\"类型\":\"开关\",\"名称\":\"on\",\"键\":\"on\"},"
            "{\"类型\":\"整数\",\"名称\":\"n\",\"键\":\"n\",\"最小\":0,\"最大\":100,\"默认\":\"7\"},"
            "{\"类型\":\"文本\",\"名称\":\"t\",\"键\":\"t\"}]");
    StartOnThisThread();
    h_ = Record(L"a")->handle;
    get_ = reinterpret_cast<ZemExt_ConfigGet_Fn>(ZemPluginHostApi()->GetExtensionApi(h_, "config.get"));
    set_ = reinterpret_cast<ZemExt_ConfigSet_Fn>(ZemPluginHostApi()->GetExtensionApi(h_, "config.set"));
    ASSERT_NE(get_, nullptr);
    ASSERT_NE(set_, nullptr);
  }
  std::string Get() {
    char buf[512] = {};
    int32_t n = get_(h_, buf, sizeof buf - 1);
    if (n < 0) return "code " + std::to_string(n);
    picojson::value v;
    picojson::parse(v, std::string(buf, static_cast<size_t>(n)));
    return v.serialize();  // compact
  }
  ZemPluginHandle* h_ = nullptr;
  ZemExt_ConfigGet_Fn get_ = nullptr;
  ZemExt_ConfigSet_Fn set_ = nullptr;
};

TEST_F(Extensions, NamesMatchExactlyAndOnlyAHandleIsNeeded) {
  const ZemHostApi* api = ZemPluginHostApi();
  ASSERT_TRUE(ZEM_HOST_HAS_SLOT(api, 32));
  EXPECT_EQ(api->size, 272u);
  for (const char* name : {"Config.Get", "config.get ", "config", "", "settings.get."})
    EXPECT_EQ(api->GetExtensionApi(h_, name), nullptr) << name;
  EXPECT_NE(api->GetExtensionApi(h_, "config.get"), api->GetExtensionApi(h_, "config.set"));
  EXPECT_EQ(api->GetExtensionApi(nullptr, "config.get"), nullptr);
  EXPECT_EQ(api->GetExtensionApi(h_, nullptr), nullptr);
  // A copy of the handle still finds the function, which refuses it.
  ZemPluginHandle copy = *h_;
  EXPECT_EQ(reinterpret_cast<void*>(get_), api->GetExtensionApi(&copy, "config.get"));
  EXPECT_EQ(get_(&copy, nullptr, 0), -1);
  EXPECT_EQ(set_(&copy, "{\"on\":true}"), -1);
}

// A stored file that another program holds is not answered with the
// defaults: the plug-in would run on values the user did not choose.
TEST_F(Extensions, ConfigGetFailsWhileTheStoredFileDoesNotReadThenGivesItsValues) {
  const std::wstring path = plugins_ + L"\\a\\data\\配置";
  WriteBytes(path, R"({"on":"0","n":"9"})");
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(get_(h_, nullptr, 0), -6);
  EXPECT_EQ(Get(), "code -6");
  CloseHandle(held);
  EXPECT_EQ(Get(), R"({"n":"9","on":"0","t":""})");
}

// No file at the first read (an editor between its delete and its rename) is
// not remembered as no values: the next write keeps the file's other keys.
TEST_F(Extensions, AFileThatAppearsAfterAReadOfNoFileIsReadBeforeTheNextWrite) {
  const std::wstring path = plugins_ + L"\\a\\data\\配置";
  DeleteFileW(path.c_str());
  EXPECT_EQ(Get(), R"({"n":"7","on":"","t":""})");
  WriteBytes(path, R"({"on":"1","t":"留着"})");
  EXPECT_EQ(Get(), R"({"n":"7","on":"1","t":"留着"})");
  EXPECT_EQ(set_(h_, R"({"n":9})"), 0);
  EXPECT_EQ(Get(), R"({"n":"9","on":"1","t":"留着"})");
  const std::string stored = ReadBytes(path);
  EXPECT_NE(stored.find("留着"), std::string::npos) << stored;
}

TEST_F(Extensions, ConfigSetChecksEveryMemberBeforeAnyIsWritten) {
  EXPECT_EQ(Get(), R"({"n":"7","on":"","t":""})");
  const struct {
    const char* json;
    int32_t result;
    const char* after;
  } cases[] = {
      {R"({"on":true,"n":42})", 0, R"({"n":"42","on":"1","t":""})"},
      {R"({"n":5,"zz":1})", -5, R"({"n":"42","on":"1","t":""})"},  // nothing written
      {R"({"n":1.5})", -1, R"({"n":"42","on":"1","t":""})"},
      {R"({"n":101})", -1, R"({"n":"42","on":"1","t":""})"},
      {R"({"n":"042","on":false,"t":"报告"})", 0, R"({"n":"42","on":"0","t":"报告"})"},
      {R"({"n":3.0})", 0, R"({"n":"3","on":"0","t":"报告"})"},
      {R"({"t":null})", -1, R"({"n":"3","on":"0","t":"报告"})"},
      {"[1]", -1, R"({"n":"3","on":"0","t":"报告"})"},
      {"{", -1, R"({"n":"3","on":"0","t":"报告"})"},
      {nullptr, -1, R"({"n":"3","on":"0","t":"报告"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json ? c.json : "null");
    EXPECT_EQ(set_(h_, c.json), c.result);
    EXPECT_EQ(Get(), c.after);
  }
  EXPECT_NE(ReadBytes(plugins_ + L"\\a\\data\\配置").find("报告"), std::string::npos);
  // Any thread may read and write its configuration.
  int32_t fromWorker = -9;
  std::string seen;
  std::thread([&] {
    fromWorker = set_(h_, R"({"t":"w"})");
    seen = Get();
  }).join();
  EXPECT_EQ(fromWorker, 0);
  EXPECT_EQ(seen, R"({"n":"3","on":"0","t":"w"})");
  std::wstring error;
  ZemPluginSetEnabled(L"a", false, &error);
  EXPECT_EQ(set_(h_, R"({"t":"x"})"), -2);
}

// config.get and config.set on a plug-in's own thread while the UI thread
// removes and inserts the record before it (an uninstall through a mover that
// succeeds without moving, then a scan that finds the folder again): the
// caller's index changes under it, its answer and its writes stay its own.
using ConfigRace = PluginHostTest;

TEST_F(ConfigRace, AnotherThreadsConfigurationStaysItsOwnWhileRecordsComeAndGo) {
  const std::string schema = "\"配置\":[{\"类型\":\"密钥\",\"名称\":\"令牌\",\"键\":\"令牌\"}]";
  AddFake("a", {}, true, schema);
  AddFake("b", {}, true, schema);
  StartOnThisThread();
  auto get = reinterpret_cast<ZemExt_ConfigGet_Fn>(ZemPluginHostApi()->GetExtensionApi(Record(L"b")->handle, "config.get"));
  auto set = reinterpret_cast<ZemExt_ConfigSet_Fn>(ZemPluginHostApi()->GetExtensionApi(Record(L"b")->handle, "config.set"));
  ZemPluginHandle* a = Record(L"a")->handle;
  ZemPluginHandle* b = Record(L"b")->handle;
  ASSERT_EQ(set(a, "{\"令牌\":\"a-secret\"}"), 0);
  ASSERT_EQ(set(b, "{\"令牌\":\"b-secret\"}"), 0);
  const std::wstring aFile = plugins_ + L"\\a\\data\\配置";
  const std::string aBytes = ReadBytes(aFile);
  ZemPluginSetFolderMoverForTests([](const std::wstring&, const std::wstring&) { return true; });
  std::atomic<bool> stop{false};
  std::atomic<int> calls{0}, foreign{0}, failed{0};
  std::thread worker([&] {
    char buf[256];
    while (!stop.load()) {
      const int32_t n = get(b, buf, sizeof buf - 1);
      const std::string answer = n > 0 ? std::string(buf, n) : std::string();
      if (answer.find("a-secret") != std::string::npos) ++foreign;
      if (answer.find("b-secret") == std::string::npos) ++failed;
      if (set(b, "{\"令牌\":\"b-secret\"}") != 0) ++failed;
      ++calls;
    }
  });
  std::wstring error;
  for (int round = 0; round < 1000; ++round) {
    ZemPluginsScan();
    const int32_t index = ZemPluginIndexById(L"a");
    ASSERT_EQ(index, 0) << round;
    ASSERT_TRUE(ZemPluginUninstall(index, &error)) << round << " " << ZemWideToUtf8(error);
  }
  stop = true;
  worker.join();
  ZemPluginSetFolderMoverForTests(nullptr);
  EXPECT_GT(calls.load(), 0);
  EXPECT_EQ(foreign.load(), 0) << calls.load();
  EXPECT_EQ(failed.load(), 0) << calls.load();
  EXPECT_EQ(ReadBytes(aFile), aBytes);
}

template <typename F>
F Ext(ZemPluginHandle* h, const char* name) {
  return reinterpret_cast<F>(ZemPluginHostApi()->GetExtensionApi(h, name));
}

std::string Answer(int32_t n, const char* buf) { return n < 0 ? "code " + std::to_string(n) : std::string(buf, n); }

TEST_F(Extensions, PlugInsAreListedAndLookedUpByExactId) {
  AddFolder(L"b", Manifest("b", "", "\"类型\":\"app\",\"版本\":\"2.0\"").c_str());
  ZemPluginsScan();
  auto list = Ext<ZemExt_PluginsList_Fn>(h_, "plugins.list");
  auto state = Ext<ZemExt_PluginsState_Fn>(h_, "plugins.state");
  ASSERT_TRUE(list && state);
  char buf[1024];
  EXPECT_EQ(Answer(list(h_, buf, sizeof buf), buf),
            R"([{"标识":"a","名称":"a name","版本":"","作者":"","简介":"","类型":"library","启用":true,"已加载":true},)"
            R"({"标识":"b","名称":"b name","版本":"2.0","作者":"","简介":"","类型":"app","启用":false,"已加载":false}])");
  EXPECT_EQ(Answer(state(h_, "b", buf, sizeof buf), buf),
            R"({"存在":true,"启用":false,"已加载":false,"名称":"b name","版本":"2.0","作者":"","简介":"","类型":"app"})");
  EXPECT_EQ(Answer(state(h_, "B", buf, sizeof buf), buf), R"({"存在":false})");
  EXPECT_EQ(state(h_, "", buf, sizeof buf), -1);
  EXPECT_EQ(state(h_, nullptr, buf, sizeof buf), -1);
  int32_t fromWorker = 0;
  std::thread([&] { fromWorker = list(h_, buf, sizeof buf); }).join();
  EXPECT_EQ(fromWorker, -3);
  auto setEnable = Ext<ZemExt_PluginsSetEnable_Fn>(h_, "plugins.setEnable");
  ASSERT_NE(setEnable, nullptr);
  EXPECT_EQ(Answer(setEnable(h_, "b", 1, buf, sizeof buf), buf),
            R"({"ok":true,"标识":"b","名称":"b name","启用":true,"错误":"","需重启生效":false})");
  EXPECT_EQ(setEnable(h_, "B", 1, buf, sizeof buf), -5);
  EXPECT_EQ(setEnable(h_, "", 1, buf, sizeof buf), -1);
  auto send = Ext<ZemExt_MsgSend_Fn>(h_, "msg.send");
  auto broadcast = Ext<ZemExt_MsgBroadcast_Fn>(h_, "msg.broadcast");
  ASSERT_TRUE(send && broadcast);
  EXPECT_EQ(send(h_, "zz", "x", nullptr, 0), -5);
  EXPECT_EQ(send(nullptr, "a", "x", nullptr, 0), -1);
  EXPECT_EQ(broadcast(h_, nullptr), -1);
  std::thread([&] { fromWorker = broadcast(h_, "x"); }).join();
  EXPECT_EQ(fromWorker, -3);
}

TEST_F(Extensions, AddedModesBelongToTheirPlugInAndGoWhenRemoved) {
  PluginHostTest::TearDown();
  PluginHostTest::SetUp();
  AddFake("m", {}, true, "\"能力\":[\"searchModes\"],\"搜索模式\":[{\"标识\":\"own\",\"名称\":\"Own\"}]");
  AddFake("o", {}, true);
  StartOnThisThread();
  ZemAddedPluginModes().clear();
  ZemPluginHandle* m = Record(L"m")->handle;
  ZemPluginHandle* o = Record(L"o")->handle;
  auto add = Ext<ZemExt_ModesAdd_Fn>(m, "modes.add");
  auto remove = Ext<ZemExt_ModesRemove_Fn>(m, "modes.remove");
  ASSERT_TRUE(add && remove);
  char buf[256];
  const char* good = R"({"名称":"报告","模板":"report ","类型":"regex","简介":"d","extra":null})";
  EXPECT_EQ(Answer(add(m, 0, good, buf, sizeof buf), buf), R"({"标识":"p:m:10001"})");
  EXPECT_EQ(Answer(add(m, 0, R"({"名称":"b","模板":"t"})", buf, sizeof buf), buf), R"({"标识":"p:m:10002"})");
  EXPECT_EQ(add(o, 0, good, buf, sizeof buf), -2);  // no searchModes
  for (const char* bad : {R"({"名称":"","模板":"t"})", R"({"名称":"x"})", R"({"名称":"x","模板":"t","类型":"lua-exec"})",
                          R"({"名称":"x","模板":"t","颜色":"red"})", R"({"名称":1,"模板":"t"})", "[]", "{", ""})
    EXPECT_EQ(add(m, 0, bad, buf, sizeof buf), -1) << bad;
  EXPECT_EQ(ZemPluginModeCount(), 3);
  ZemPluginModeRef ref;
  ZemPluginMode mode;
  ASSERT_TRUE(ZemPluginModeAt(1, &ref));
  ASSERT_TRUE(ZemPluginModeGet(ref, &mode));
  EXPECT_EQ(ref.mode, 10001);
  EXPECT_EQ(mode.name, L"报告");
  EXPECT_EQ(mode.kind, L"regex");
  EXPECT_EQ(mode.templ, "report ");
  FakeWindowCalls().clear();
  EXPECT_EQ(remove(o, "p:m:10001"), -2);
  EXPECT_EQ(remove(m, "own"), -5);  // manifest modes stay
  EXPECT_EQ(remove(m, ""), -1);
  EXPECT_EQ(remove(m, "p:m:10001"), 0);
  EXPECT_EQ(remove(m, "p:m:10001"), -5);
  EXPECT_EQ(FakeWindowCalls(), (std::vector<std::string>{"drop-mode p:m:10001"}));
  EXPECT_EQ(ZemPluginModeCount(), 2);
  for (int i = 0; i < 63; ++i) ASSERT_GT(add(m, 0, good, buf, sizeof buf), 0) << i;
  EXPECT_EQ(add(m, 0, good, buf, sizeof buf), -4);
  ZemAddedPluginModes().clear();
}

TEST_F(Extensions, SidebarSetReplacesTheGroupsOrRefusesTheWholeText) {
  PluginHostTest::TearDown();
  PluginHostTest::SetUp();
  AddFake("s", {}, true, "\"能力\":[\"sidebar\"],\"侧栏\":[{\"分组\":\"M\"}]");
  AddFake("t", {}, true);
  StartOnThisThread();
  ZemPluginHandle* sh = Record(L"s")->handle;
  auto set = Ext<ZemExt_SidebarSet_Fn>(sh, "sidebar.set");
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(ZemPluginSidebarGroupCount(), 1);
  const int resets = FakeSidebarResets();
  EXPECT_EQ(set(sh, R"([{"标识":"g","分组":"G","项":[{"标题":"a","图标文件":"..\\..\\x.png"},{"标题":"b"}]},{"分组":"H"}])"), 0);
  EXPECT_EQ(FakeSidebarResets(), resets + 1);
  ASSERT_EQ(ZemPluginSidebarGroupCount(), 2);
  const ZemSidebarGroup* g = nullptr;
  ASSERT_TRUE(ZemPluginSidebarGroupAt(0, nullptr, &g));
  EXPECT_EQ(g->items.size(), 2u);
  EXPECT_EQ(g->items[0].iconFile, L"");  // climbed out of the folder
  const char* const bads[] = {R"([{"项":[{"标题":""}]}])", R"([{"项":{}}])", R"([1])", R"({})", "", "[", nullptr};
  for (const char* bad : bads)
    EXPECT_EQ(set(sh, bad), -1) << (bad ? bad : "null");
  EXPECT_EQ(ZemPluginSidebarGroupCount(), 2);  // the old groups stay
  EXPECT_EQ(set(sh, "[]"), 0);
  EXPECT_EQ(ZemPluginSidebarGroupCount(), 0);
  EXPECT_EQ(set(Record(L"t")->handle, "[]"), -2);
  std::string many = "[";
  for (int i = 0; i < 17; ++i) many += (i ? "," : "") + std::string("{\"分组\":\"x\"}");
  EXPECT_EQ(set(sh, (many + "]").c_str()), 0);
  EXPECT_EQ(ZemPluginSidebarGroupCount(), 16);
}

}  // namespace
