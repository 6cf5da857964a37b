// The manifest reader: its five failures, the lenient list readers with
// their limits, and the accessors.
#include <gtest/gtest.h>

#include "app/pluginhost/manifest.h"
#include "app/base/program_utils.h"

namespace {

// Drops the parser's return value; the tests read valid and error from the manifest instead.
ZemPluginManifest Parse(const std::string& text) {
  ZemPluginManifest m;
  ZemPluginManifestParse(text, &m);
  return m;
}

// A valid manifest with one list member.
ZemPluginManifest With(const std::string& member) { return Parse("{\"名称\":\"n\"," + member + "}"); }

// The parser's error text is dropped, so callers must pass well-formed JSON.
picojson::value Json(const std::string& text) {
  picojson::value v;
  picojson::parse(v, text);
  return v;
}

// Each case fails at one check, and the error text tells which. A type that is not a string counts
// as absent and passes, while a name that is not a string counts as missing and fails. Type words
// are matched with their case, so "App" is unknown.
TEST(Manifest, FailuresInTheOrderOfTheChecks) {
  struct Case {
    const char* text;
    bool ok;
    const wchar_t* error;
  } cases[] = {
      {"", false, L"清单为空"},
      {"[1,2]", false, L"清单不是 JSON 对象"},
      {"{", false, L"JSON 语法错误"},
      {"{\"名称\":\"\"}", false, L"缺 名称"},
      {"{\"名称\":\"n\",\"类型\":\"App\"}", false, L"类型 字段未知"},
      {"{\"类型\":\"x\"}", false, L"类型 字段未知"},  // the type before the name
      {"{\"名称\":\"n\",\"类型\":5}", true, L""},
      {"{\"名称\":\"n\",\"类型\":\"app\"}", true, L""},
      {"{\"名称\":7}", false, L"缺 名称"},
  };
  for (const Case& c : cases) {
    ZemPluginManifest m = Parse(c.text);
    EXPECT_EQ(m.valid, c.ok) << c.text;
    EXPECT_EQ(m.error, c.error) << c.text;
  }
  EXPECT_TRUE(Parse("{\"名称\":\"n\",\"类型\":\"app\"}").app);
  ZemPluginManifest null;
  // The overload with pointer and length must take a null pointer as an empty manifest.
  EXPECT_FALSE(ZemPluginManifestParse(nullptr, 0, &null));
  EXPECT_EQ(null.error, L"清单为空");
}

// Parsing fills the fields as it goes, so a manifest that fails at its type still has its id and
// interface version.
TEST(Manifest, ScalarsAndAFailureKeepsWhatWasRead) {
  ZemPluginManifest m = Parse(
      "{\"标识\":\"p\",\"名称\":\"N\",\"版本\":\"1.2\",\"作者\":\"a\",\"简介\":\"d\",\"图标\":\"i.png\","
      "\"动态库\":\"p.dll\",\"接口版本\":4.9}");
  EXPECT_TRUE(m.valid);
  EXPECT_EQ(m.id, L"p");
  EXPECT_EQ(m.version, L"1.2");
  EXPECT_EQ(m.dll, L"p.dll");
  // A fraction is cut off, not rounded: 4.9 gives 4.
  EXPECT_EQ(m.abi, 4);
  ZemPluginManifest bad = Parse("{\"标识\":\"p\",\"接口版本\":1e300,\"类型\":\"App\"}");
  EXPECT_FALSE(bad.valid);
  EXPECT_EQ(bad.id, L"p");
  EXPECT_EQ(bad.abi, 2147483647);  // clamped, never undefined
}

TEST(Manifest, CapabilitiesAndExtensions) {
  // The name in other case and the number are skipped without failing the list; the two known
  // names give 0x5 together.
  EXPECT_EQ(With("\"能力\":[\"fileContextMenu\",\"FileContextMenu\",5,\"searchModes\"]").caps, 0x5u);
  // Each name sets one bit, so the repeated urlCommand changes nothing.
  EXPECT_EQ(With("\"能力\":[\"preview-panel\",\"urlCommand\",\"urlCommand\"]").caps, 0x1200u);
  EXPECT_EQ(With("\"能力\":\"fileContextMenu\"").caps, 0u);
  ZemPluginManifest m = With("\"菜单\":[{\"标识\":\"a\",\"文字\":\"A\",\"扩展名\":[\"*.TXT\",\".Md\",\"*\",\"\",\"rs\"]}]");
  ASSERT_EQ(m.fileMenu.size(), 1u);
  // A leading "*." or "." goes and letters become lower case. "*" and the empty text leave nothing
  // to match and are dropped.
  EXPECT_EQ(m.fileMenu[0].extensions, (std::vector<std::wstring>{L"txt", L"md", L"rs"}));
}

TEST(Manifest, MenuItems) {
  ZemPluginManifest m = With(
      "\"菜单\":[{\"标识\":\"a\"},{\"标识\":\"b\",\"文字\":\"B\",\"时机\":\"folder\",\"顺序\":3},"
      "{\"标识\":\"c\",\"文字\":\"C\",\"时机\":\"dir\"},{\"标识\":\"d\",\"文字\":\"D\",\"时机\":\"drive\"},"
      "{\"标识\":\"e\",\"文字\":\"E\",\"时机\":\"file\"},7],"
      "\"搜索框菜单\":[{\"标识\":\"s\",\"文字\":\"S\",\"时机\":\"file\",\"扩展名\":[\"x\"]}]");
  // Six elements give four items: a has no text and 7 is not an object.
  ASSERT_EQ(m.fileMenu.size(), 4u);
  EXPECT_EQ(m.fileMenu[0].id, L"b");
  // "folder" is not a known word and falls back to 0, the value for no condition; the known words
  // are dir, drive and file.
  EXPECT_EQ(m.fileMenu[0].when, 0);
  EXPECT_EQ(m.fileMenu[0].order, 3);
  EXPECT_EQ(m.fileMenu[1].when, 2);
  EXPECT_EQ(m.fileMenu[2].when, 3);
  EXPECT_EQ(m.fileMenu[3].when, 1);
  ASSERT_EQ(m.boxMenu.size(), 1u);
  // Items of the search box menu ignore both the condition and the extensions, though the manifest
  // gives them.
  EXPECT_EQ(m.boxMenu[0].when, 0);
  EXPECT_TRUE(m.boxMenu[0].extensions.empty());
}

// Builds n switch entries with keys k0, k1 and so on. The keys must differ, or the duplicate check
// would drop entries before the limit is reached.
std::string Entries(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "{\"类型\":\"开关\",\"名称\":\"n\",\"键\":\"k" + std::to_string(i) + "\"}";
  return s;
}

TEST(Manifest, ConfigurationSchemaLimitsAndSkips) {
  // The entry after the fortieth is dropped and the manifest stays valid.
  EXPECT_EQ(With("\"配置\":[" + Entries(41) + "]").config.size(), 40u);
  ZemPluginManifest m = With(
      "\"配置\":["
      "{\"类型\":\"开关\",\"名称\":\"a\",\"键\":\" k \"},"
      "{\"类型\":\"开关\",\"名称\":\"dup\",\"键\":\"k\"},"
      "{\"类型\":\"分段\",\"名称\":\"s1\",\"键\":\"s1\",\"选项\":[\"x\"]},"
      "{\"类型\":\"分段\",\"名称\":\"s8\",\"键\":\"s8\",\"选项\":[\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\"]},"
      "{\"类型\":\"多行\",\"名称\":\"m1\",\"键\":\"m1\",\"行数\":1},"
      "{\"类型\":\"多行\",\"名称\":\"m20\",\"键\":\"m20\",\"行数\":20,\"最长\":50000},"
      "{\"类型\":\"文本\",\"名称\":\"t\",\"键\":\"t\",\"最长\":0},"
      "{\"类型\":\"整数\",\"名称\":\"i\",\"键\":\"i\",\"最小\":10,\"最大\":5},"
      "{\"类型\":\"滑条\",\"名称\":\"sl\",\"键\":\"sl\",\"步进\":0,\"默认\":7},"
      "{\"类型\":\"下拉\",\"名称\":\"d\",\"键\":\"d\",\"选项\":[{\"值\":\"\",\"标签\":\"e\"},{\"值\":\"v\"},3,\"w\"]},"
      "{\"类型\":\"按钮\",\"名称\":\"b\"},"
      "{\"类型\":\"按钮\",\"名称\":\"b\",\"标识\":\"go\"},"
      "{\"类型\":\"分组\",\"名称\":\"g\"},"
      "{\"类型\":\"信息\",\"名称\":\"info\",\"默认\":true},"
      "{\"类型\":\"Switch\",\"名称\":\"x\",\"键\":\"x\"},"
      "{\"类型\":\"文本\",\"键\":\"noname\"},"
      "{\"类型\":\"文本\",\"名称\":\"nokey\"}"
      "]");
  std::vector<std::wstring> names;
  for (const ZemPluginConfigEntry& e : m.config) names.push_back(e.name);
  // Dropped entries leave no gap, so the indexes below count the kept ones: s8 is 1, although it
  // is the fourth in the text. Dropped are the repeated key, the segment with one option, the
  // button without an id, the unknown type, and the texts without a name or a key.
  EXPECT_EQ(names, (std::vector<std::wstring>{L"a", L"s8", L"m1", L"m20", L"t", L"i", L"sl", L"d", L"b", L"g", L"info"}));
  // Keys are trimmed before they are compared, which is why the later "k" counts as a duplicate of
  // " k ".
  EXPECT_EQ(m.config[0].key, L"k");
  // Eight options are cut to six, and the first becomes the default as none is given.
  EXPECT_EQ(m.config[1].options.size(), 6u);
  EXPECT_EQ(m.config[1].defaultValue, L"1");
  // Row counts are held between 2 and 12: 1 becomes 2 here, and 20 becomes 12 below.
  EXPECT_EQ(m.config[2].rows, 2);
  // m1 gives no length and gets 20000; m20 asks for 50000 and is cut to the same value.
  EXPECT_EQ(m.config[2].maxLength, 20000);
  EXPECT_EQ(m.config[3].rows, 12);
  EXPECT_EQ(m.config[3].maxLength, 20000);
  // A length of 0 doesn't mean an empty field: a single-line text then gets 4000.
  EXPECT_EQ(m.config[4].maxLength, 4000);
  EXPECT_EQ(m.config[5].minimum, 10);
  // A maximum below the minimum is raised to it, so 10 and 5 become 10 and 10, and the default
  // follows.
  EXPECT_EQ(m.config[5].maximum, 10);
  EXPECT_EQ(m.config[5].defaultValue, L"10");
  // A step of 0 becomes 1.
  EXPECT_EQ(m.config[6].step, 1);
  EXPECT_EQ(m.config[6].defaultValue, L"7");
  // The option with an empty value and the number 3 are dropped. An option without a label, or
  // given as plain text, uses its value as the label.
  ASSERT_EQ(m.config[7].options.size(), 2u);
  EXPECT_EQ(m.config[7].options[0], (ZemWStrPair{L"v", L"v"}));
  EXPECT_EQ(m.config[7].options[1], (ZemWStrPair{L"w", L"w"}));
  EXPECT_EQ(m.config[7].defaultValue, L"v");
  EXPECT_EQ(m.config[8].buttonId, L"go");
  EXPECT_EQ(m.config[10].defaultValue, L"1");
}

// A refused address removes the link's text along with it, but the entry itself stays. The scheme
// is matched without regard to case and after trimming, and an address that is only a scheme is
// refused.
TEST(Manifest, LinksAreKeptOnlyForWebAndProgramAddresses) {
  struct Case {
    const char* url;
    bool kept;
  } cases[] = {{"ftp://x", false},     {"https://", false},  {"HTTPS://x", true}, {" http://a ", true},
               {"tolvar://search", true}, {"javascript:alert(1)", false}, {"file:///c:/x", false}};
  for (const Case& c : cases) {
    ZemPluginManifest m = With(std::string("\"配置\":[{\"类型\":\"信息\",\"名称\":\"n\",\"链接文字\":\"L\",\"链接地址\":\"") +
                               c.url + "\"}]");
    ASSERT_EQ(m.config.size(), 1u) << c.url;
    EXPECT_EQ(!m.config[0].linkUrl.empty(), c.kept) << c.url;
    EXPECT_EQ(!m.config[0].linkText.empty(), c.kept) << c.url;
  }
  // The scheme's 8 characters and 2041 more make 2049, so a limit above 2048 would fail this test.
  std::string longUrl = "https://" + std::string(2041, 'a');  // 2049 units
  ZemPluginManifest m = With("\"配置\":[{\"类型\":\"信息\",\"名称\":\"n\",\"链接文字\":\"L\",\"链接地址\":\"" + longUrl + "\"}]");
  EXPECT_TRUE(m.config[0].linkUrl.empty());
}

TEST(Manifest, SidebarGroups) {
  std::string groups;
  for (int i = 0; i < 17; ++i) groups += std::string(i ? "," : "") + "{\"标识\":\"g" + std::to_string(i) + "\"}";
  EXPECT_EQ(With("\"侧栏\":[" + groups + "]").sidebarGroups.size(), 16u);
  ZemPluginManifest m = With(
      "\"侧栏\":[{\"分组\":\"G\",\"项\":["
      "{\"标题\":\"a\",\"容量\":150,\"选中\":true,\"图标\":\"abcdefghij\"},"
      "{\"标题\":\"b\",\"容量\":-5,\"选中\":1,\"标识\":\"bid\"},"
      "{\"标题\":\"c\",\"容量\":\"50\",\"选中\":\"true\"},"
      "{\"标题\":\"\"},{\"标题\":\"d\",\"容量\":42.9}]},{}]");
  // The empty object still makes a group, one without items.
  ASSERT_EQ(m.sidebarGroups.size(), 2u);
  const std::vector<ZemSidebarItem>& items = m.sidebarGroups[0].items;
  // Only the item with an empty title is dropped; wrong values in the others are replaced.
  ASSERT_EQ(items.size(), 4u);
  // Above 100 the capacity is cut to 100, but a negative one or one given as text becomes -1 and
  // not 0.
  EXPECT_EQ(items[0].capacity, 100);
  EXPECT_TRUE(items[0].selected);
  // The icon text keeps its first 8 characters.
  EXPECT_EQ(items[0].glyph, L"abcdefgh");
  // Without an id of its own, an item takes its title.
  EXPECT_EQ(items[0].id, L"a");
  EXPECT_EQ(items[1].capacity, -1);
  EXPECT_TRUE(items[1].selected);
  EXPECT_EQ(items[1].id, L"bid");
  EXPECT_EQ(items[2].capacity, -1);
  // The number 1 selects an item, the text "true" doesn't.
  EXPECT_FALSE(items[2].selected);
  EXPECT_EQ(items[3].capacity, 42);
  EXPECT_TRUE(m.sidebarGroups[1].items.empty());
}

TEST(Manifest, HostedTagsModesStatusAndPreview) {
  ZemPluginManifest m = With(
      "\"托管标签\":[{\"标签\":\"a\",\"别名\":[\"A\",\"a\",\"b\"],\"输入框\":0,\"历史输入\":\"1\","
      "\"可选输入\":[{\"类型\":\"分割线\"},{\"值\":\"\"},{\"值\":\"x\",\"显示\":\"X\"}],\"依赖字段\":\"f\"},{\"标识\":\"none\"}],"
      "\"搜索模式\":[{\"标识\":\"m\",\"名称\":\"M\",\"模板\":\"ext:txt\"},{\"标识\":\"m2\"}],"
      "\"状态栏\":[{\"标识\":\"s\",\"文字\":\"S\",\"顺序\":2},{\"文字\":\"x\"}],"
      "\"预览\":[{\"扩展名\":[\"*.PDF\",\"md\"]},{\"扩展名\":[\"md\"]}]");
  // A hosted tag needs its tag text; an id alone is not enough.
  ASSERT_EQ(m.hostedTags.size(), 1u);
  const ZemHostedTag& t = m.hostedTags[0];
  EXPECT_EQ(t.id, L"a");
  // Aliases are put in lower case first, so "A" and "a" become one. An alias equal to the tag
  // itself is kept.
  EXPECT_EQ(t.aliases, (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_FALSE(t.inputBox);
  // The text "1" counts as true here, and the number 0 for the input box as false.
  EXPECT_TRUE(t.history);
  // The manifest doesn't mention this flag, so true is its default.
  EXPECT_TRUE(t.cache);
  // A separator row needs no value; another row with an empty value is dropped.
  ASSERT_EQ(t.rows.size(), 2u);
  EXPECT_TRUE(t.rows[0].separator);
  EXPECT_EQ(t.rows[1].value, L"x");
  EXPECT_EQ(t.dependsField, "f");
  ASSERT_EQ(m.modes.size(), 1u);
  EXPECT_EQ(m.modes[0].templ, "ext:txt");
  ASSERT_EQ(m.statusItems.size(), 1u);
  EXPECT_EQ(m.statusItems[0].order, 2);
  // The lists of all preview entries are joined in order, and repeats stay, unlike in the aliases.
  EXPECT_EQ(m.previewExtensions, (std::vector<std::wstring>{L"pdf", L"md", L"md"}));
  std::string tags;
  for (int i = 0; i < 17; ++i) tags += std::string(i ? "," : "") + "{\"标签\":\"t" + std::to_string(i) + "\"}";
  EXPECT_EQ(With("\"托管标签\":[" + tags + "]").hostedTags.size(), 16u);
}

TEST(Manifest, ValueText) {
  struct Case {
    const char* json;
    const wchar_t* text;
  } cases[] = {{"3.0", L"3"},   {"2.5", L"2.500000"}, {"true", L"1"},  {"false", L"0"},
               {"null", L""},   {"[1]", L""},         {"\"s\"", L"s"}, {"-7", L"-7"}};
  // Whole numbers are written without a fraction and others with six decimals. Null and arrays
  // give an empty text, which can't be told from an empty string value.
  for (const Case& c : cases) EXPECT_EQ(ZemJsonValueText(Json(c.json)), c.text) << c.json;
}

TEST(Manifest, BadInputNeverCrashes) {
  // 10 MB of menu items, nesting 1000 deep, invalid UTF-8 in a name.
  std::string big = "{\"名称\":\"n\",\"菜单\":[";
  for (int i = 0; i < 10000; ++i) big += std::string(i ? "," : "") + "{\"标识\":\"i" + std::to_string(i) + "\",\"文字\":\"" + std::string(1000, 'x') + "\"}";
  big += "]}";
  ZemPluginManifest m = Parse(big);
  EXPECT_TRUE(m.valid);
  // The menu has no limit on its count, unlike the settings, groups and hosted tags.
  EXPECT_EQ(m.fileMenu.size(), 10000u);
  // The error is about syntax, not about the root being no object as for "[1,2]": nesting this
  // deep is refused while parsing.
  EXPECT_EQ(Parse(std::string(1000, '[') + std::string(1000, ']')).error, L"JSON 语法错误");
  // The deep value sits in a member the manifest doesn't use, and it still fails the whole text.
  EXPECT_EQ(Parse("{\"名称\":\"n\",\"x\":" + std::string(1000, '[') + std::string(1000, ']') + "}").error,
            L"JSON 语法错误");
  // None of these bytes forms valid UTF-8, yet the name must not turn out empty, since an empty
  // name would make the manifest invalid.
  ZemPluginManifest bad = Parse("{\"名称\":\"\xff\xfe\xc3\"}");
  EXPECT_TRUE(bad.valid);
  EXPECT_FALSE(bad.name.empty());
}

}  // namespace
