// Slot 32's name lookup and the configuration functions it offers.
#include <picojson.h>

#include <thread>

#include "app/pluginhost/extensions.h"
#include "app/pluginhost/tests/plugin_fixture.h"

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
    get_ = reinterpret_cast<ZemExt_ConfigGet>(ZemPluginHostApi()->GetExtensionApi(h_, "config.get"));
    set_ = reinterpret_cast<ZemExt_ConfigSet>(ZemPluginHostApi()->GetExtensionApi(h_, "config.set"));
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
  ZemExt_ConfigGet get_ = nullptr;
  ZemExt_ConfigSet set_ = nullptr;
};

TEST_F(Extensions, NamesMatchExactlyAndOnlyAHandleIsNeeded) {
  const ZemHostApi* api = ZemPluginHostApi();
  ASSERT_TRUE(ZEM_HOST_HAS_SLOT(api, 32));
  EXPECT_EQ(api->size, 272u);
  for (const char* name : {"Config.Get", "config.get ", "config", "", "settings.get"})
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

}  // namespace
