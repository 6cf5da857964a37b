/*
 * Checks key lookup, language choice, file loading and update parsing against the real tables of
 * the process. The fixture empties those tables and installs a language source around each test,
 * so the tests do not depend on their order. Two tests read the program's own language files,
 * which must lie in a languages folder beside the test program. They load into local tables and
 * leave the shared ones alone.
 */
#include "app/base/localisation.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

// A global because the language source is a plain function pointer, so the lambda given to it
// cannot capture. The fixture does not reset it; a test that depends on the language sets it
// first.
int g_language = -1;

class Localisation : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < kZemLanguageCount; ++i) ZemLanguageTables()[i].clear();
    ZemSetCurrentLanguageSource([] { return g_language; });
  }
  void TearDown() override {
    for (int i = 0; i < kZemLanguageCount; ++i) ZemLanguageTables()[i].clear();
    // Takes the lambda out again, so later tests in the same program get the automatic language.
    ZemSetCurrentLanguageSource(nullptr);
  }
  static std::wstring WriteTemp(const std::string& bytes) {
    wchar_t dir[MAX_PATH], path[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // With 0 as the number, Windows picks a unique name and creates the file, which the next call
    // then overwrites. The calling test deletes it.
    GetTempFileNameW(dir, L"lng", 0, path);
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(h);
    return path;
  }
};

TEST_F(Localisation, FallsBackToEnglishThenChineseThenTheKey) {
  ZemLanguageTable* t = ZemLanguageTables();
  t[0][L"a.only_zh"] = L"中";
  // The key exists in English but its text is empty, so the lookup must go on to Chinese.
  t[2][L"a.empty_en"] = L"";
  t[0][L"a.empty_en"] = L"中文";
  t[2][L"a.both"] = L"en";
  t[4][L"a.both"] = L"th";
  g_language = 4;
  EXPECT_EQ(ZemTr(L"a.only_zh"), L"中");
  EXPECT_EQ(ZemTr(L"a.empty_en"), L"中文");
  EXPECT_EQ(ZemTr(L"a.both"), L"th");
  EXPECT_EQ(ZemTr(L"a.missing"), L"a.missing");
  EXPECT_EQ(ZemTr(static_cast<const wchar_t*>(nullptr)), L"");
  // Table 1 is empty, so the answer must come from English and not from the related Chinese table.
  g_language = 1;
  EXPECT_EQ(ZemTr(L"a.both"), L"en");
}

TEST_F(Localisation, AutomaticLanguageFromTheUiLanguage) {
  // Covers the Chinese sublanguages 1 to 5, of which 1, 3 and 5 select index 1. 0x0407 is German,
  // which has no table and so gets English.
  const struct {
    unsigned short langId;
    int expected;
  } cases[] = {
      {0x0804, 0}, {0x0404, 1}, {0x0C04, 1}, {0x1004, 0}, {0x1404, 1},
      {0x0412, 3}, {0x041E, 4}, {0x043E, 5}, {0x0407, 2}, {0x0409, 2},
  };
  for (const auto& c : cases) EXPECT_EQ(ZemAutoLanguageIndex(c.langId), c.expected) << c.langId;
}

TEST_F(Localisation, CodesAndNames) {
  EXPECT_EQ(ZemLangIndex(L"zh-TW"), 1);
  EXPECT_EQ(ZemLangIndex(L"ZH"), -1);
  EXPECT_EQ(ZemLangCode(5), L"ms");
  EXPECT_EQ(ZemLangCode(9), L"auto");
  EXPECT_EQ(ZemLangDisplayName(-1), L"");
  EXPECT_EQ(ZemLangDisplayName(0), L"简体中文");
}

TEST_F(Localisation, LanguageFileTakesFlatStringMembersOnly) {
  // The nested object must not be flattened: "a.b" has to be "y" from the dotted key, not "x" from
  // inside "a". The empty key and the number are dropped, which leaves two entries.
  std::wstring path =
      WriteTemp("\xEF\xBB\xBF{\"a\":{\"b\":\"x\"},\"a.b\":\"y\",\"\":\"z\",\"n\":3,\"状态栏.就绪\":\"就绪\"}");
  ZemLanguageTable table;
  ZemLoadLanguageFile(path, &table);
  EXPECT_EQ(table.size(), 2u);
  EXPECT_EQ(table[L"a.b"], L"y");
  EXPECT_EQ(table[L"状态栏.就绪"], L"就绪");
  EXPECT_EQ(table.count(L"a"), 0u);
  DeleteFileW(path.c_str());

  std::wstring bad = WriteTemp("{\"a\": ");
  // An entry from before the load, which must vanish although the file does not parse: the table
  // is cleared before the file is read.
  table[L"old"] = L"x";
  ZemLoadLanguageFile(bad, &table);
  EXPECT_TRUE(table.empty());
  DeleteFileW(bad.c_str());
}

// The program's English texts of a count of things, with counts of one and two.
TEST_F(Localisation, EnglishCountsOfOneAreSingular) {
  ZemLanguageTable english;
  ZemLoadLanguage(2, &english);
  ASSERT_FALSE(english.empty()) << "languages\\en.json beside the test";
  // Each row names a key and the full text expected for one and for two, so a change to the
  // wording in en.json has to be made here too.
  const struct {
    const wchar_t* key;
    const wchar_t* one;
    const wchar_t* two;
  } cases[] = {
      {L"状态栏.共N项", L"1 item", L"2 items"},
      {L"状态栏.聚合共N组M项", L"1 group, 1 item", L"2 groups, 2 items"},
      {L"状态栏.就绪索引", L"Ready: 1 file in the index", L"Ready: 2 files in the index"},
      {L"状态栏.索引完成", L"Index ready: 1 file in 1", L"Index ready: 2 files in 2"},
      {L"右键菜单.选中本组", L"Select group (1 item)", L"Select group (2 items)"},
      {L"对话框.删除确认", L"Move the 1 selected item to the Recycle Bin?",
       L"Move the 2 selected items to the Recycle Bin?"},
      {L"对话框.批量别名说明", L"One alias for the 1 selected item", L"One alias for the 2 selected items"},
      {L"对话框.打开确认", L"Open 1 file?", L"Open 2 files?"},
      {L"搜索框.候选还有模式", L"1 more mode", L"2 more modes"},
      {L"设置.内容搜索限制.批量删除确认", L"Delete this rule?", L"Delete these 2 rules?"},
      {L"模式对话框.超上限提示", L"At most 100 search modes: the oldest was removed",
       L"At most 100 search modes: the 2 oldest were removed"},
      {L"时间.N天", L"1 day ago", L"2 days ago"},
      {L"时间.N个月", L"1 month ago", L"2 months ago"},
      {L"时间.N年", L"1 year ago", L"2 years ago"},
      {L"设置.别名.计数", L"1 alias", L"2 aliases"},
      {L"设置.文件分类.计数", L"1 category", L"2 categories"},
      {L"设置.一句话收藏.计数", L"1 favourite", L"2 favourites"},
      {L"预览.共N组", L"1 group", L"2 groups"},
      {L"设置.打开.增加N分", L"Add 1 point", L"Add 2 points"},
      {L"错误.读取条目过多", L"At most 1 entry in each list", L"At most 2 entries in each list"},
  };
  for (const auto& c : cases) {
    const std::wstring text = english[c.key];
    // Both arguments carry the same number, so a text with two counts has both of its choices
    // tested in one call.
    EXPECT_EQ(ZemFormat(text, L"1", L"1"), c.one) << ZemWideToUtf8(c.key);
    EXPECT_EQ(ZemFormat(text, L"2", L"2"), c.two) << ZemWideToUtf8(c.key);
  }
}

// True when the text holds a count choice {N:one|other}.
bool HasCountChoice(const std::wstring& text) {
  // Written as i + 2 < size because size - 2 would wrap round for texts shorter than two
  // characters.
  for (size_t i = 0; i + 2 < text.size(); ++i)
    if (text[i] == L'{' && text[i + 1] >= L'0' && text[i + 1] <= L'3' && text[i + 2] == L':') return true;
  return false;
}

// A language file that keeps an English text of a count (not translated yet)
// keeps its singular too: whatever reads as the English text for two reads as
// it for one.
TEST_F(Localisation, EveryLanguageFilesEnglishCountsOfOneAreSingular) {
  ZemLanguageTable english;
  ZemLoadLanguage(2, &english);
  ASSERT_FALSE(english.empty()) << "languages\\en.json beside the test";
  int counts = 0;
  for (int i = 0; i < kZemLanguageCount; ++i) {
    ZemLanguageTable table;
    ZemLoadLanguage(i, &table);
    // This also makes a missing or unreadable language file fail here, with its code in the
    // message.
    EXPECT_FALSE(table.empty()) << ZemWideToUtf8(ZemLangCode(i));
    for (const auto& [key, text] : table) {
      const auto found = english.find(key);
      if (found == english.end()) continue;
      const std::wstring& en = found->second;
      if (!HasCountChoice(en)) continue;
      // Two is the count compared because it selects the second form, where a text without a
      // choice still matches the English. "{0} items" equals "{0} {0:item|items}" for 2, and then
      // fails below for 1, as "1 items" against "1 item".
      if (ZemFormat(text, L"2", L"2", L"2") != ZemFormat(en, L"2", L"2", L"2")) continue;  // translated
      ++counts;
      EXPECT_EQ(ZemFormat(text, L"1", L"1", L"1"), ZemFormat(en, L"1", L"1", L"1"))
          << ZemWideToUtf8(ZemLangCode(i)) << " " << ZemWideToUtf8(key);
    }
  }
  // Without this the test would pass when the loop compared nothing, for example if the choices
  // were gone from the English file.
  EXPECT_GT(counts, 0) << "no English count text was found";
}

TEST_F(Localisation, UpdateInformation) {
  // The starting value shows whether a failed parse has written to the output.
  std::wstring v = L"keep", url, notes;
  EXPECT_FALSE(ZemParseUpdateInfo("{\"下载地址\":\"u\"}", &v, &url, &notes));
  EXPECT_EQ(v, L"keep");
  EXPECT_FALSE(ZemParseUpdateInfo("not json", &v, nullptr, nullptr));
  EXPECT_TRUE(ZemParseUpdateInfo("{\"最新版本\":\"1.2\",\"下载地址\":\"u\"}", &v, &url, &notes));
  EXPECT_EQ(v, L"1.2");
  EXPECT_EQ(url, L"u");
  // Notes missing from the JSON still count as success and come back empty.
  EXPECT_EQ(notes, L"");
}

}  // namespace
