/*
 * Tests the trigger dictionaries and favourites read from the Config folder, along with comment
 * stripping, favourite templates and word patterns. The loaded lists live in state shared by the
 * whole process, so the fixture resets it before and after each test. LoadDict and LoadFavs write
 * a file, reset, load and hand back the shared list; without the reset a second load in one test
 * would show the old entries. The later tests lock files or make them read-only to see that a
 * failed read or write loses no favourites.
 */
#include "app/config/sentence_data.h"

#include <gtest/gtest.h>

#include "app/config/settings_files.h"
#include "app/config/tests/config_test_support.h"
#include "app/base/localisation.h"
#include "app/base/win32.h"

namespace {

class SentenceData : public ZemTempProgramDir {
 protected:
  void SetUp() override {
    ZemTempProgramDir::SetUp();
    ZemResetSentenceDataForTests();
    // CreateDirectoryW makes only the last folder of a path, so Config has to exist before the
    // dictionary folder inside it.
    CreateDirectoryW(Path(L"Config").c_str(), nullptr);
    CreateDirectoryW(DictPath(L"").c_str(), nullptr);
  }
  void TearDown() override {
    ZemResetSentenceDataForTests();
    ZemTempProgramDir::TearDown();
  }
  std::wstring DictPath(const std::wstring& name) const {
    // An empty name gives the folder itself, without a trailing backslash.
    return Path(L"Config\\一句话词典") + (name.empty() ? L"" : L"\\" + name);
  }
  // The reference is to the shared list, which the next LoadDict refills, so a test must finish
  // with one result before it loads another.
  const std::vector<ZemTriggerEntry>& LoadDict(const std::string& text) {
    Put(DictPath(L"d.json"), text);
    ZemResetSentenceDataForTests();
    ZemLoadTriggerDictionary();
    return ZemTriggerDictionary();
  }
  const std::vector<ZemFavorite>& LoadFavs(const std::string& text) {
    Put(ConfigPath(L"一句话收藏.json"), text);
    ZemResetSentenceDataForTests();
    ZemLoadFavorites();
    return ZemFavorites();
  }
};

TEST_F(SentenceData, DictionaryEntries) {
  // Triggers made of wildcards alone are no use as triggers, and the entry is dropped even when it
  // lists words.
  EXPECT_TRUE(LoadDict(R"([{"触发词":["*"]},{"触发词":["*","??"],"词":["x"]}])").empty());
  // The name is the first trigger, wildcard and all, but the pattern leaves wildcard triggers out:
  // 照片* and 相片 give only (?:相片).
  auto& d = LoadDict(R"([{"触发词":["照片*","相片"]}])");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].regex, L"(?:相片)");
  EXPECT_EQ(d[0].name, L"照片*");
  EXPECT_EQ(d[0].dimension, 1);
  EXPECT_EQ(d[0].matchTarget, 2);
  EXPECT_EQ(d[0].matchMode, 1);
  EXPECT_EQ(LoadDict(R"([{"触发词":["照片*","相片"],"完整匹配":true}])")[0].regex, L"^(?:相片)$");
  // Of the four words the empty one and the number 3 are skipped, which leaves two alternatives.
  EXPECT_EQ(LoadDict(R"([{"触发词":["照片*"],"词":["相片","","图片",3]}])")[0].regex,
            L"(?:相片)|(?:图片)");
  EXPECT_TRUE(LoadDict(R"([{"触发词":["照片*"]}])").empty());  // no word remains
  EXPECT_TRUE(LoadDict(R"([{"触发词":["报告"],"胶囊":"@大小:"}])").empty());
  // An empty name falls back to the first trigger, and the empty category word is dropped, so one
  // of two remains. This capsule also gives another dimension and a match target of -1.
  auto& path = LoadDict(R"([{"触发词":["桌面"],"胶囊":"@路径:","名称":"","类别词":["文件夹",""]}])");
  ASSERT_EQ(path.size(), 1u);
  EXPECT_EQ(path[0].dimension, 11);
  EXPECT_EQ(path[0].matchTarget, -1);
  EXPECT_EQ(path[0].name, L"桌面");
  EXPECT_EQ(path[0].categories.size(), 1u);
  // An object without triggers, a bare number and triggers given as a string instead of an array
  // are each skipped.
  EXPECT_TRUE(LoadDict(R"([{"名称":"x"},3,{"触发词":"报告"}])").empty());
}

TEST_F(SentenceData, DictionaryFilesWithCommentsBomAndOneObject) {
  EXPECT_EQ(LoadDict(R"({"触发词":["报告"]})").size(), 1u);
  // Comment marks inside strings are text: the trigger stays a//b. The pattern is built from the
  // word and not from the trigger, and it is not escaped.
  auto& d = LoadDict("\xEF\xBB\xBF// 说明\n[ /* 块\n注释 */ {\"触发词\":[\"a//b\"],\"词\":[\"c/*d*/\"]}]");
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].triggers[0], L"a//b");
  EXPECT_EQ(d[0].regex, L"(?:c/*d*/)");
  // The open comment runs to the end of the file, but the array before it is complete and still
  // loads.
  EXPECT_TRUE(LoadDict("[{\"触发词\":[\"a\"]}] /* unterminated").size() == 1u);
  EXPECT_TRUE(LoadDict("[{\"触发词\":[\"a").empty());
  EXPECT_TRUE(LoadDict("\"text\"").empty());
  EXPECT_TRUE(LoadDict("").empty());
}

TEST_F(SentenceData, DictionaryLoadsOnceAndSkipsBadFiles) {
  Put(DictPath(L"a.json"), R"([{"触发词":["一"]}])");
  Put(DictPath(L"b.json"), "{broken");
  Put(DictPath(L"c.txt"), R"([{"触发词":["不读"]}])");
  CreateDirectoryW(DictPath(L"sub.json").c_str(), nullptr);
  ZemLoadTriggerDictionary();
  ASSERT_EQ(ZemTriggerDictionary().size(), 1u);
  // The second load does nothing because the dictionary is already loaded, so d.json stays unseen.
  // The first one took only a.json: b.json does not parse, c.txt has another extension and
  // sub.json is a folder.
  Put(DictPath(L"d.json"), R"([{"触发词":["二"]}])");
  ZemLoadTriggerDictionary();
  EXPECT_EQ(ZemTriggerDictionary().size(), 1u);
}

TEST_F(SentenceData, HostileFilesLoadWithoutHarm) {
  std::string many = "[";
  for (int i = 0; i < 100000; ++i) many += i ? ",{\"触发词\":[\"t\"]}" : "{\"触发词\":[\"t\"]}";
  many += "]";
  // Equal entries are not merged, and this many are not cut short.
  EXPECT_EQ(LoadDict(many).size(), 100000u);
  std::string favs = "[";
  for (int i = 0; i < 100000; ++i) favs += i ? ",{\"内容\":\"{文件名}\"}" : "{\"内容\":\"{文件名}\"}";
  favs += "]";
  EXPECT_EQ(LoadFavs(favs).size(), 100000u);
  EXPECT_TRUE(LoadFavs("[{\"内容\":\"a\"}] /* never closed").size() == 1u);
  // The text ends right after a backslash, where a scanner that skips the escaped character could
  // run past the end.
  EXPECT_TRUE(LoadDict("[\"\\").empty());
  EXPECT_TRUE(LoadFavs("[{\"内容\":\"{路径").empty());
  // Here the JSON is complete and only the braces in the content are not. A brace that is never
  // closed is plain text, so the favourite is kept.
  EXPECT_EQ(LoadFavs("[{\"内容\":\"{路径 {{{\"}]").size(), 1u);
}

TEST_F(SentenceData, StripComments) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"a//x\nb", "a\nb"},       {"a//x", "a"},           {"a/*x*/b", "ab"},
      {"a/*x", "a"},             {"\"//\"", "\"//\""},    {"\"\\\"//\"//c", "\"\\\"//\""},
      {"/*/ x */y", "y"},        {"a/b", "a/b"},          {"\"a\\", "\"a\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(ZemStripJsonComments(c.in), c.out) << c.in;
}

TEST_F(SentenceData, FavouritesLoad) {
  // Content is trimmed before it is checked. The unknown placeholder {大小}, blank content, the
  // number and the object without content are dropped, which leaves two of six. An unknown target
  // only becomes empty; its favourite stays.
  auto& f = LoadFavs(R"([{"内容":"  {文件名}  ","名称":"n","目标":"文件夹"},{"内容":"{大小}"},)"
                     R"({"内容":"x","目标":"folder"},{"内容":" \t "},5,{"名称":"no content"}])");
  ASSERT_EQ(f.size(), 2u);
  EXPECT_EQ(f[0].content, L"{文件名}");
  EXPECT_EQ(f[0].target, L"文件夹");
  EXPECT_EQ(f[1].target, L"");
  EXPECT_EQ(LoadFavs("\xEF\xBB\xBF{\"内容\":\"a\"} // c").size(), 1u);
}

TEST_F(SentenceData, AFavouritesFileThatDoesNotParseIsKept) {
  EXPECT_TRUE(LoadFavs("[{\"内容\":").empty());
  EXPECT_EQ(Get(ConfigPath(L"一句话收藏.json.bad")), "[{\"内容\":");
  // The add writes a new favourites file and must leave the kept copy alone.
  ASSERT_TRUE(ZemAddFavorite({L"", L"", L"新的"}));
  EXPECT_EQ(Get(ConfigPath(L"一句话收藏.json.bad")), "[{\"内容\":");
}

// A favourites file that exists but could not be read at the load is never
// replaced by the next favourite: it is read again first (held open only
// during the load), kept as .bad when it stays unreadable but can be moved,
// and left alone when it can be neither. JSON of another shape is kept as .bad.
TEST_F(SentenceData, AFavouritesFileThatCouldNotBeReadIsNotReplaced) {
  const std::string two = R"([{"内容":"一"},{"内容":"二"}])";
  const std::wstring file = ConfigPath(L"一句话收藏.json");
  auto holdOpen = [&] {
    // Share mode 0 makes every other open of the file fail until this handle is closed, reading
    // included.
    return CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  };

  // Held during the load, released before the add: all three are saved.
  Put(file, two);
  // The reset makes the next load read the file again, as at a program start.
  ZemResetSentenceDataForTests();
  HANDLE h = holdOpen();
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  ZemLoadFavorites();
  EXPECT_TRUE(ZemFavorites().empty());
  CloseHandle(h);
  ASSERT_TRUE(ZemAddFavorite({L"", L"", L"三"}));
  ASSERT_EQ(ZemFavorites().size(), 3u);
  EXPECT_EQ(ZemFavorites()[0].content, L"一");
  EXPECT_EQ(ZemFavorites()[2].content, L"三");
  EXPECT_NE(Get(file).find("二"), std::string::npos);
  EXPECT_NE(Get(file).find("三"), std::string::npos);

  // Held during the load and the add: the add fails and the file stays whole.
  Put(file, two);
  ZemResetSentenceDataForTests();
  h = holdOpen();
  ZemLoadFavorites();
  EXPECT_FALSE(ZemAddFavorite({L"", L"", L"三"}));
  EXPECT_FALSE(ZemReplaceFavorites({{L"", L"", L"三"}}));
  EXPECT_TRUE(ZemFavorites().empty());
  CloseHandle(h);
  EXPECT_EQ(Get(file), two);
  // Released before the settings list is saved: the old ones stay in front.
  ASSERT_TRUE(ZemReplaceFavorites({{L"", L"", L"四"}}));
  // A replace normally discards the old list. Here the load had failed, so the caller could not
  // have known of the two favourites on disk; they are read now and kept, 2 + 1 = 3.
  ASSERT_EQ(ZemFavorites().size(), 3u);
  EXPECT_EQ(ZemFavorites()[2].content, L"四");

  // JSON of another shape is kept as .bad before the first add.
  DeleteFileW((file + L".bad").c_str());
  Put(file, "42");
  ZemResetSentenceDataForTests();
  ZemLoadFavorites();
  EXPECT_EQ(Get(file + L".bad"), "42");
  ASSERT_TRUE(ZemAddFavorite({L"", L"", L"五"}));
  EXPECT_EQ(Get(file + L".bad"), "42");
}

TEST_F(SentenceData, FavouritesSaveAndReplace) {
  LoadFavs(R"([{"内容":"a"}])");
  // One favourite with empty content rejects the whole list, and the one loaded before stays.
  EXPECT_FALSE(ZemReplaceFavorites({{L"x", L"", L"b"}, {L"y", L"", L""}}));
  ASSERT_EQ(ZemFavorites().size(), 1u);
  // The fields are name, target and content. Empty ones are left out of the file, and the rest
  // come in key order, not field order.
  EXPECT_TRUE(ZemReplaceFavorites({{L"", L"文件", L"b"}, {L"名", L"", L"c"}}));
  EXPECT_EQ(Get(ConfigPath(L"一句话收藏.json")),
            "[\n  {\n    \"内容\": \"b\",\n    \"目标\": \"文件\"\n  },\n"
            "  {\n    \"内容\": \"c\",\n    \"名称\": \"名\"\n  }\n]\n");
  // A file that cannot be written brings the previous list back.
  SetFileAttributesW(ConfigPath(L"一句话收藏.json").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_FALSE(ZemReplaceFavorites({{L"", L"", L"z"}}));
  EXPECT_FALSE(ZemAddFavorite({L"", L"", L"z"}));
  SetFileAttributesW(ConfigPath(L"一句话收藏.json").c_str(), FILE_ATTRIBUTE_NORMAL);
  ASSERT_EQ(ZemFavorites().size(), 2u);
  EXPECT_EQ(ZemFavorites()[0].content, L"b");
}

TEST_F(SentenceData, TemplateCheck) {
  // Text counts as a placeholder only from a { to a later }, and its name must then be known. So
  // {abc and a lone } pass as plain text, while {} fails for its empty name.
  const struct {
    const wchar_t* content;
    bool valid;
  } cases[] = {
      {L"{路径}{父目录}{文件名}{主文件名}{扩展名}", true}, {L"{大小}", false},
      {L"{abc", true}, {L"}", true}, {L"{}", false}, {L"a {文件名} {x", true},
      {L"{文件名}{x}", false}, {L"plain", true},
  };
  for (const auto& c : cases) EXPECT_EQ(ZemFavoriteTemplateValid(c.content), c.valid) << c.content;
}

TEST_F(SentenceData, Expansion) {
  // The index must match the language the source below returns. Both settings outlive the test, so
  // they are undone at its end.
  ZemLanguageTable& en = ZemLanguageTables()[2];
  en[L"收藏.值含分隔符"] = L"sep";
  en[L"收藏.没有扩展名"] = L"noext";
  en[L"收藏.缺属性"] = L"missing";
  en[L"收藏.未知占位符"] = L"unknown";
  ZemSetCurrentLanguageSource([] { return 2; });
  ZemFavoriteValues v{L"C:\\a\\b.txt", L"C:\\a\\", L"b.txt", L"b", L"txt"};
  // Separators are refused in the values and not in the template: the template with a space
  // expands, while a file name a,b or a。b gives an error. A folder without an extension and an
  // empty parent have messages of their own.
  const struct {
    const wchar_t* content;
    ZemFavoriteValues values;
    bool ok;
    const wchar_t* out;
  } cases[] = {
      {L"@文件名:{主文件名} {扩展名}", v, true, L"@文件名:b txt"},
      {L"{文件名}", {L"", L"", L"a,b", L"", L""}, false, L"sep"},
      {L"{文件名}", {L"", L"", L"a。b", L"", L""}, false, L"sep"},
      {L"{扩展名}", {L"C:\\d", L"C:\\d\\", L"d", L"d", L""}, false, L"noext"},
      {L"{父目录}", {L"x", L"", L"x", L"x", L""}, false, L"missing"},
      {L"{大小}", v, false, L"unknown"},
      {L"{abc", v, true, L"{abc"},
      {L"}", v, true, L"}"},
      {L"{路径}{", v, true, L"C:\\a\\b.txt{"},
  };
  for (const auto& c : cases) {
    // The stale texts show that both outputs are set on every call: the one that does not apply
    // comes back empty.
    std::wstring text = L"stale", error = L"stale";
    EXPECT_EQ(ZemExpandFavorite({L"", L"", c.content}, c.values, &text, &error), c.ok) << c.content;
    EXPECT_EQ(c.ok ? text : error, c.out) << c.content;
    EXPECT_TRUE(c.ok ? error.empty() : text.empty()) << c.content;
  }
  std::wstring text, error = L"x";
  // Empty content fails without a message, so a caller cannot take an empty error for success.
  EXPECT_FALSE(ZemExpandFavorite({L"", L"", L""}, v, &text, &error));
  EXPECT_TRUE(error.empty());
  EXPECT_TRUE(ZemExpandFavorite({L"", L"", L"{文件名}"}, v, nullptr, nullptr));
  ZemSetCurrentLanguageSource(nullptr);
  en.clear();
}

TEST_F(SentenceData, WordRegex) {
  EXPECT_EQ(ZemBuildWordRegex({}, true), L"");
  EXPECT_EQ(ZemBuildWordRegex({L"", L""}, false), L"");
  // Each word has a group of its own, so the | in a|b stays inside its word. The outer group makes
  // ^ and $ hold for all alternatives; without it ^ would bind only to the first and $ only to the
  // last.
  EXPECT_EQ(ZemBuildWordRegex({L"a|b", L"", L"c"}, true), L"^(?:(?:a|b)|(?:c))$");
}

}  // namespace
