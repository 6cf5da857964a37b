// The configuration store: value checks, batches written whole or not at
// all, sanitising on load, secrets, the JSON of every value and buttons.
#include "app/pluginhost/config_store.h"
#include "app/pluginhost/tests/plugin_fixture.h"

#include "app/config/settings_files.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

// Declares one plug-in with a group, five kinds of stored value and a button, and drives the
// configuration store through it. Each write is checked as a batch, merged with the cached values
// and put in the data file, whose exact bytes the tests compare. Loading goes through the cache,
// so a test that wants the file read again has to clear the cache first. Entries are addressed by
// their index in the manifest, where the group takes 0 and the button comes last.
const char* kSchema =
    "\"配置\":["
    "{\"类型\":\"分组\",\"名称\":\"G\"},"
    "{\"类型\":\"整数\",\"名称\":\"n\",\"键\":\"n\",\"最小\":0,\"最大\":100},"
    "{\"类型\":\"开关\",\"名称\":\"s\",\"键\":\"s\",\"默认\":\"1\"},"
    "{\"类型\":\"文本\",\"名称\":\"t\",\"键\":\"t\"},"
    "{\"类型\":\"密钥\",\"名称\":\"k\",\"键\":\"k\"},"
    "{\"类型\":\"下拉\",\"名称\":\"d\",\"键\":\"d\",\"选项\":[\"x\",\"y\"]},"
    "{\"类型\":\"按钮\",\"名称\":\"b\",\"标识\":\"press\"}]";

class ConfigStore : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    // The cache outlives a single test, so it is cleared before and after each one; values of an
    // earlier p would otherwise answer here.
    ZemPluginConfigCacheClear();
    AddFake("p", {}, true, kSchema);
    StartOnThisThread();
    // The index exists only once the start has registered the plug-in.
    p_ = ZemPluginIndexById(L"p");
  }
  void TearDown() override {
    ZemPluginConfigCacheClear();
    PluginHostTest::TearDown();
  }
  // The raw bytes on disk, past the cache, so a test can tell what was stored from what the store
  // answers.
  std::string File() { return ReadBytes(plugins_ + L"\\p\\data\\配置"); }
  int32_t E(const wchar_t* key) { return ZemPluginConfigEntryIndex(p_, key); }
  int32_t p_ = -1;
};

TEST_F(ConfigStore, ValueChecks) {
  struct Case {
    const wchar_t* key;
    const wchar_t* value;
    bool ok;
    const wchar_t* out;  // normalised, or the error
  } cases[] = {
      {L"n", L"042", true, L"42"},          {L"n", L"-5", false, L"取值范围 0 ~ 100"},
      {L"n", L"4.2", false, L"只能填整数"}, {L"n", L"+4", false, L"只能填整数"},
      {L"n", L"-", false, L"只能填整数"},   {L"n", L"", false, L"只能填整数"},
      {L"n", L"-0", true, L"0"},            {L"n", L"100", true, L"100"},
      {L"n", L"99999999999999999999", false, L"只能填整数"},
      {L"s", L"1", true, L"1"},             {L"s", L"true", false, L"开关值只接受 0 或 1"},
      {L"d", L"y", true, L"y"},             {L"d", L"Y", false, L"取值不在清单声明的选项内"},
      // A secret typed with the mark of the protected form would never read back.
      {L"k", L"enc:abc", false, L"密钥不能以 enc: 开头 (那是受保护形式的记号, 这样存进去就再也读不出来)"},
      {L"k", L"enc:", false, L"密钥不能以 enc: 开头 (那是受保护形式的记号, 这样存进去就再也读不出来)"},
      {L"k", L"Enc:abc", true, L"Enc:abc"}, {L"k", L"x enc:", true, L"x enc:"},
      {L"t", L"enc:abc", true, L"enc:abc"},
  };
  for (const Case& c : cases) {
    const ZemPluginConfigEntry* e = ZemPluginConfigEntryAt(p_, E(c.key));
    ASSERT_NE(e, nullptr);
    // Fresh for each case, so a text left by the case before cannot make this one pass.
    std::wstring norm, error;
    bool ok = ZemPluginConfigCheckValue(*e, c.value, &norm, &error);
    EXPECT_EQ(ok, c.ok) << ZemWideToUtf8(c.value);
    EXPECT_EQ(ok ? norm : error, c.out) << ZemWideToUtf8(c.value);
  }
  const ZemPluginConfigEntry* t = ZemPluginConfigEntryAt(p_, E(L"t"));
  std::wstring error;
  // Both out pointers may be null when only the verdict is wanted. 4000 characters is the last
  // length that passes.
  EXPECT_TRUE(ZemPluginConfigCheckValue(*t, std::wstring(4000, L'x'), nullptr, nullptr));
  EXPECT_FALSE(ZemPluginConfigCheckValue(*t, std::wstring(4001, L'x'), nullptr, &error));
  EXPECT_EQ(error, L"最长 4000 个字符");
  EXPECT_FALSE(ZemPluginConfigCheckValue(*ZemPluginConfigEntryAt(p_, 0), L"x", nullptr, &error));
  EXPECT_EQ(error, L"分组/按钮/信息不存值");
}

TEST_F(ConfigStore, BatchesAreWrittenWholeOrNotAtAll) {
  std::wstring error;
  // Values are stored in their normalised form, so 042 reaches the file as 42.
  EXPECT_TRUE(ZemPluginConfigWrite(p_, {{E(L"n"), L"042"}, {E(L"s"), L"0"}}, &error));
  EXPECT_EQ(File(), "{\n  \"n\": \"42\",\n  \"s\": \"0\"\n}\n");
  // n would pass by itself, but s is refused, so neither is written and the file still holds 42
  // afterwards.
  EXPECT_FALSE(ZemPluginConfigWrite(p_, {{E(L"n"), L"7"}, {E(L"s"), L"2"}}, &error));
  EXPECT_EQ(error, L"开关值只接受 0 或 1");
  EXPECT_FALSE(ZemPluginConfigWrite(p_, {{99, L"1"}}, &error));
  EXPECT_EQ(error, L"配置项不存在");
  EXPECT_FALSE(ZemPluginConfigWrite(77, {{0, L"1"}}, &error));
  EXPECT_EQ(error, L"插件不存在");
  EXPECT_EQ(File(), "{\n  \"n\": \"42\",\n  \"s\": \"0\"\n}\n");
  // A folder in the way of the file: the write fails, cache and file unchanged.
  DeleteFileW((plugins_ + L"\\p\\data\\配置").c_str());
  // A folder of the same name can only be made once the file is gone, hence the deletion just
  // before.
  CreateDirectoryW((plugins_ + L"\\p\\data\\配置").c_str(), nullptr);
  EXPECT_FALSE(ZemPluginConfigWrite(p_, {{E(L"n"), L"8"}}, &error));
  EXPECT_EQ(error, L"写入配置文件失败 (磁盘或权限)");
  std::wstring text;
  ASSERT_TRUE(ZemPluginConfigValueText(p_, E(L"n"), &text));
  EXPECT_EQ(text, L"42");
  RemoveDirectoryW((plugins_ + L"\\p\\data\\配置").c_str());
  // The next write recreates the file from the cached values.
  EXPECT_TRUE(ZemPluginConfigWrite(p_, {{E(L"t"), L"hi"}}, &error));
  EXPECT_EQ(File(), "{\n  \"n\": \"42\",\n  \"s\": \"0\",\n  \"t\": \"hi\"\n}\n");
}

TEST_F(ConfigStore, LoadDropsUnknownKeysAndRefusedValues) {
  WriteBytes(plugins_ + L"\\p\\data\\配置",
             "\xEF\xBB\xBF{\"n\":\"007\",\"s\":\"2\",\"gone\":\"x\",\"d\":\"x\",\"G\":\"1\",\"t\":5}");
  std::vector<ZemWStrPair> pairs;
  ZemPluginConfigLoad(*Record(L"p"), &pairs);
  // n is normalised from 007, and the bare number 5 is read as text. Dropped are s with the
  // refused value 2, gone as unknown, and G, which names a group and no key. The byte order mark
  // is skipped.
  EXPECT_EQ(pairs, (std::vector<ZemWStrPair>{{L"d", L"x"}, {L"n", L"7"}, {L"t", L"5"}}));
  std::wstring error;
  EXPECT_TRUE(ZemPluginConfigWrite(p_, {{E(L"s"), L"1"}}, &error));
  EXPECT_EQ(File(), "{\n  \"d\": \"x\",\n  \"n\": \"7\",\n  \"s\": \"1\",\n  \"t\": \"5\"\n}\n");
  // A file deleted while the host runs: the cache still answers.
  DeleteFileW((plugins_ + L"\\p\\data\\配置").c_str());
  ZemPluginConfigLoad(*Record(L"p"), &pairs);
  EXPECT_EQ(pairs.size(), 4u);
  ZemPluginConfigCacheClear();
  ZemPluginConfigLoad(*Record(L"p"), &pairs);
  EXPECT_TRUE(pairs.empty());
}

TEST_F(ConfigStore, SecretsAreStoredProtectedAndHandedOutPlain) {
  std::wstring error;
  EXPECT_TRUE(ZemPluginConfigWrite(p_, {{E(L"k"), L"abc"}}, &error));
  // Under the fixture's protection abc becomes bcd, each letter moved up by one, with the mark
  // enc: in front.
  EXPECT_EQ(File(), "{\n  \"k\": \"enc:bcd\"\n}\n");
  // The JSON lists each entry that holds a value, also those never written: d falls back to its
  // first option, n to 0, s to its declared 1 and t to empty.
  EXPECT_EQ(ZemPluginConfigJson(p_), "{\n  \"d\": \"x\",\n  \"k\": \"abc\",\n  \"n\": \"0\",\n  \"s\": \"1\",\n  \"t\": \"\"\n}\n");
  std::wstring text;
  ASSERT_TRUE(ZemPluginConfigValueText(p_, E(L"k"), &text));
  EXPECT_EQ(text, L"abc");
  EXPECT_TRUE(ZemPluginConfigWrite(p_, {{E(L"k"), L""}}, &error));
  // An empty secret is stored empty, without the mark.
  EXPECT_EQ(File(), "{\n  \"k\": \"\"\n}\n");
  EXPECT_EQ(ZemPluginConfigJson(99), "{}");
  EXPECT_FALSE(ZemPluginConfigValueText(p_, 99, &text));
  EXPECT_FALSE(ZemPluginConfigValueText(p_, 0, nullptr));
}

TEST_F(ConfigStore, AFileThatDoesNotReadIsNeverOverwrittenAndOneThatDoesNotParseIsKept) {
  const std::wstring path = plugins_ + L"\\p\\data\\配置";
  std::wstring error;
  ASSERT_TRUE(ZemPluginConfigWrite(p_, {{E(L"t"), L"kept"}}, &error));
  // Forces the next write to read the file before merging; with the cache filled it would not
  // notice that the file cannot be read.
  ZemPluginConfigCacheClear();
  // Share mode 0 makes other attempts to open the file fail until this handle is closed.
  HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_FALSE(ZemPluginConfigWrite(p_, {{E(L"n"), L"5"}}, &error));
  EXPECT_EQ(error, L"写入配置文件失败 (磁盘或权限)");
  CloseHandle(held);
  EXPECT_EQ(File(), "{\n  \"t\": \"kept\"\n}\n");
  // Once it reads again, the write keeps the old value beside the new one.
  EXPECT_TRUE(ZemPluginConfigWrite(p_, {{E(L"n"), L"5"}}, &error));
  EXPECT_EQ(File(), "{\n  \"n\": \"5\",\n  \"t\": \"kept\"\n}\n");

  ZemPluginConfigCacheClear();
  WriteBytes(path, "{not json");
  EXPECT_TRUE(ZemPluginConfigWrite(p_, {{E(L"n"), L"6"}}, &error));
  // The unparsable text is kept beside the file under .bad, and the new file starts from the
  // written value alone.
  EXPECT_EQ(ReadBytes(path + L".bad"), "{not json");
  EXPECT_EQ(File(), "{\n  \"n\": \"6\"\n}\n");
}

TEST_F(ConfigStore, TheEditorNotifiesTheButtonsCommand) {
  std::wstring error;
  // The in-process module exports neither OnConfigChanged nor OnCommand.
  EXPECT_TRUE(ZemPluginConfigSetFromUi(p_, E(L"n"), L"5", &error));
  EXPECT_FALSE(ZemPluginConfigSetFromUi(p_, 42, L"5", &error));
  EXPECT_EQ(error, L"配置项不存在");
  EXPECT_FALSE(ZemPluginConfigSetFromUi(p_, E(L"n"), L"x", &error));
  EXPECT_EQ(error, L"只能填整数");
  // The button is the last entry of the schema; it has no key, so E cannot find it.
  int32_t button = static_cast<int32_t>(Record(L"p")->manifest.config.size()) - 1;
  // 2 means nobody takes the command, 0 that the entry is no button, and 1 that the plug-in is
  // disabled.
  EXPECT_EQ(ZemPluginConfigButtonPress(p_, button, nullptr), 2);
  EXPECT_EQ(ZemPluginConfigButtonPress(p_, E(L"n"), nullptr), 0);
  Record(L"p")->enabled = false;
  EXPECT_EQ(ZemPluginConfigButtonPress(p_, button, nullptr), 1);
  // The escape ends at G, which is no hex digit. A group name starting with A to F would have to
  // go in a string of its own.
  EXPECT_EQ(ZemPluginConfigGroupKey(L"p", L"G"), std::wstring(L"p\x1FG"));
}

}  // namespace
