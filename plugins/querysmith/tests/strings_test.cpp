// The string tables, their reader, the language of a window and the
// builder's name in the search-box menu.
#include <gtest/gtest.h>

#include "plugins/querysmith/platform/platform.h"
#include "plugins/querysmith/tests/fake_platform.h"

namespace querysmith {
namespace {

using testing::FakePlatform;

// The reply is put together by hand, so the code must not contain characters that JSON would need
// escaped. The language stands behind the window name, which lets nameLength push it as far back
// in the reply as a case needs.
std::string SettingsWithLanguage(const std::string& code, size_t nameLength = 4) {
  return "{\"窗口名称\":\"" + std::string(nameLength, 'w') + "\",\"置顶\":false,\"语言\":\"" + code + "\",\"x\":1}";
}

// An empty setting or "auto" follows the Windows language id, whose low ten bits are the language
// and the rest the region: 0x0C04 is Chinese with region 3. Any other setting wins over the
// system. The code is case-sensitive, so "ZH" is kept as it is but gets the English table. A key
// with a blank before its colon is not found, and then the answer is "en" even on a Chinese
// system.
TEST(Strings, LanguageOfAWindow) {
  struct Case {
    std::string reply;
    uint16_t ui;
    const char* code;
    int32_t table;
  } cases[] = {
      {SettingsWithLanguage("auto"), 0x0C04, "zh-TW", 1},  // zh-HK
      {SettingsWithLanguage("auto"), 0x1004, "zh", 0},     // zh-SG
      {SettingsWithLanguage(""), 0x0412, "ko", 3},
      {SettingsWithLanguage("auto"), 0x041E, "th", 4},
      {SettingsWithLanguage("auto"), 0x043E, "ms", 2},
      {SettingsWithLanguage("auto"), 0x0407, "en", 2},
      {SettingsWithLanguage("ms"), 0x0804, "ms", 2},
      {SettingsWithLanguage("zh"), 0x0409, "zh", 0},
      {SettingsWithLanguage("zh-TW"), 0x0409, "zh-TW", 1},
      {SettingsWithLanguage("ZH"), 0x0409, "ZH", 2},
      {"{\"语言\" : \"zh\"}", 0x0804, "en", 2},
      {"{\"语言\":\"zh", 0x0409, "zh", 0},
      // Far behind a long window name: read from the whole reply.
      {SettingsWithLanguage("zh", 3000), 0x0409, "zh", 0},
  };
  for (const Case& c : cases) {
    FakePlatform p;
    p.settingsReply = c.reply;
    p.uiLanguage = c.ui;
    EXPECT_EQ(PickSqlBuilderLanguage(&p, 3), c.code) << c.reply.substr(0, 60);
    EXPECT_EQ(LanguageTableIndex(c.code), c.table) << c.code;
  }
  // Without a settings call, without a platform or with a negative answer there is nothing to
  // read, and the language is "en" rather than a guess.
  FakePlatform none;
  none.settingsPresent = false;
  EXPECT_EQ(PickSqlBuilderLanguage(&none, 3), "en");
  EXPECT_EQ(PickSqlBuilderLanguage(nullptr, 3), "en");
  FakePlatform failing;
  failing.settingsAnswer = -5;
  EXPECT_EQ(PickSqlBuilderLanguage(&failing, 3), "en");
}

// A code with an entry of its own is used directly, as zh-TW is. Otherwise the part before the
// dash decides, so pt-BR gives the name for pt, and zh-HK gets the simplified name. Unknown and
// empty codes get the English one.
TEST(Strings, MenuNames) {
  struct Case {
    const char* code;
    const wchar_t* name;
  } cases[] = {
      {"zh-CN", L"SQL 生成器"},     {"zh-TW", L"SQL 產生器"},     {"en", L"SQL Generator"}, {"ja", L"SQL ジェネレーター"},
      {"ko", L"SQL 생성기"},        {"de", L"SQL-Generator"},     {"fr", L"Générateur SQL"}, {"es", L"Generador SQL"},
      {"pt", L"Gerador SQL"},       {"ru", L"SQL-генератор"},     {"it", L"Generatore SQL"}, {"ar", L"مولّد SQL"},
      {"hi", L"SQL जनरेटर"},        {"th", L"ตัวสร้าง SQL"},       {"vi", L"Trình tạo SQL"},  {"nl", L"SQL-generator"},
      {"pl", L"Generator SQL"},     {"tr", L"SQL Üretici"},       {"id", L"Pembuat SQL"},    {"zh", L"SQL 生成器"},
      {"en-GB", L"SQL Generator"},  {"pt-BR", L"Gerador SQL"},    {"xx", L"SQL Generator"},  {"", L"SQL Generator"},
      {"ms", L"SQL Generator"},     {"zh-HK", L"SQL 生成器"},
  };
  for (const Case& c : cases) EXPECT_EQ(MenuLabelFor(c.code), c.name) << c.code;
}

TEST(Strings, TableReader) {
  struct Case {
    const char* text;
    std::map<std::string, std::wstring> map;
  } cases[] = {
      {"{\"Sg\":{\"a\":\"1\",\n\"b\" : \"2\"\r\n,\t\"c\":\"3\",\"d\":\"4\",\"e\":5,\"f\":\"6\"}}",
       {{"a", L"1"}, {"b", L"2"}, {"c", L"3"}, {"d", L"4"}}},
      {"{\"Sg\":{\"e\":\"caf\\u00e9 \\u4e2D\\\" \\/\\\\\\n\\r\\t\"}}", {{"e", L"café 中\" /\\\n\r\t"}}},
      {"{\"Sg\":{\"a\":\"1\",\"b\":\"x\\by\",\"c\":\"3\"}}", {{"a", L"1"}}},
      {"{\"Sg\":{\"a\":\"1\",\"a\":\"2\"}}", {{"a", L"2"}}},
      {"{\"Sg\":{\"a\":\"x\\u0000y\"}}", {{"a", L"x"}}},
      {"{\"Sg\":{\"a\":\"1\",\"b\":\"\\u00", {{"a", L"1"}}},  // cut inside an escape
      {"{\"Sg\":{\"a\":\"1\",\"b\":\"\\uZZZZ\"}}", {{"a", L"1"}}},
      {"{\"Sg\":{\"a\":\"1\",\"b\":\"\xe4\xb8", {{"a", L"1"}}},  // cut inside a character
      {"{\"Sg\":{\"a\":\"1\",\"b\":\"2\"", {{"a", L"1"}, {"b", L"2"}}},
      {"{\"Sg\":{\"a\" \"1\"}}", {}},
      {"{\"Sg\":[\"a\"]}", {}},
      {"{\"sg\":{\"a\":\"1\"}}", {}},
      {"{}", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    // The map starts with an old entry, so a text that yields nothing must still clear it.
    std::map<std::string, std::wstring> map = {{"old", L"gone"}};
    ParseSgTable(c.text, &map);
    EXPECT_EQ(map, c.map) << c.text;
  }
  // A lone surrogate half is encoded by itself and comes out replaced.
  std::map<std::string, std::wstring> map;
  ParseSgTable("{\"Sg\":{\"s\":\"a\\ud800b\"}}", &map);
  ASSERT_EQ(map.count("s"), 1u);
  // Only the two ends are checked, which leaves open how many replacement characters stand between
  // them.
  EXPECT_EQ(map["s"].front(), L'a');
  EXPECT_EQ(map["s"].back(), L'b');
}

TEST(Strings, LookupFallsBackToTheBuiltInText) {
  FakePlatform p;
  p.settingsReply = SettingsWithLanguage("en");
  // Id 303 belongs to table index 2, the English one. The empty "Copy" must count as missing, or a
  // button could end up without a label.
  p.tables[303] = "{\"Sg\":{\"Run\":\"Go\",\"Copy\":\"\"}}";
  Strings() = StringTables();
  EXPECT_EQ(SgText("Run", L"执行"), L"执行");  // nothing loaded yet
  ChooseStringTable(&p, 9);
  EXPECT_EQ(p.tablesLoaded, std::vector<int>{303});
  EXPECT_EQ(Strings().current, 2);
  EXPECT_EQ(SgText("Run", L"执行"), L"Go");
  EXPECT_EQ(SgText("Copy", L"复制 SQL"), L"复制 SQL");
  EXPECT_EQ(SgText("Missing", L"默认"), L"默认");
  // A table that does not load empties only its own map.
  p.tables.erase(303);
  ChooseStringTable(&p, 9);
  EXPECT_EQ(SgText("Run", L"执行"), L"执行");
  // The tables are global, so they are emptied again for the tests that run afterwards.
  Strings() = StringTables();
}

// The tables compiled into this program (as into the plug-in), read back
// through the real resource loader.
TEST(Strings, CompiledTablesHoldEveryKey) {
  // Reading the string resources needs neither a host nor a window, so both pointers may be null
  // here.
  HostPlatform real(nullptr, nullptr);
  std::map<std::string, std::wstring> maps[kStringTableCount];
  for (int i = 0; i < kStringTableCount; ++i) {
    const std::string text = real.LoadStringTable(kStringTableFirstId + i);
    ASSERT_FALSE(text.empty()) << kStringTableFirstId + i;
    ParseSgTable(text, &maps[i]);
    // The exact count has to be changed along with the tables when a key is added or removed.
    // Together with the loop below it proves that the tables share one set of keys: equal sizes,
    // and every key of table 0 present in the others.
    EXPECT_EQ(maps[i].size(), 119u) << kStringTableFirstId + i;
    for (const auto& kv : maps[i]) EXPECT_FALSE(kv.second.empty()) << i << " " << kv.first;
    for (const char* key : {"Hint", "FooterTip", "StatusRun"})
      EXPECT_NE(maps[i][key].find(L"Tolvar"), std::wstring::npos) << i << " " << key;
  }
  for (int i = 1; i < kStringTableCount; ++i)
    for (const auto& kv : maps[0]) EXPECT_EQ(maps[i].count(kv.first), 1u) << i << " " << kv.first;
  EXPECT_EQ(maps[0]["Title"], L"SQL 生成器");
  EXPECT_EQ(maps[2]["Title"], L"SQL Generator");
  EXPECT_EQ(maps[2]["StatusInit"],
            L"Configure conditions or pick a template to generate SQL, then click \"Fill Search Box & Run\"");
  EXPECT_EQ(maps[0]["PhPath"], L"如 D:\\Work");
  // The id just past the last table gives an empty text, not a failure.
  EXPECT_TRUE(real.LoadStringTable(306).empty());
}

}  // namespace
}  // namespace querysmith
