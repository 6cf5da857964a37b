/*
 * Checks the table that maps a file name to a type number by its extension, and a category name to
 * a type and back. The tests load a table from JSON, look names up in it and write it out again.
 * Loading replaces the whole table, and text that is no usable list brings back the built-in one.
 * Type 0 stands for all files and 255 for folders, and both have names even when the loaded list
 * leaves them out.
 */
#include "engine/search/query/file_type_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/json/json_document.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi;

TEST(FileTypeFilter, DefaultTableTypesOfNames) {
  rg_WenJianShaiXuanQi table;
  // The part after the last dot counts and case is ignored: "archive.tar.gz" is looked up as "gz".
  // A name without a dot, with nothing after it or with an unlisted extension gets 0.
  const struct {
    std::string name;
    int type;
  } cases[] = {
      {"report.PDF", 79},
      {"archive.tar.gz", 60},
      {"Makefile", 0},
      {"name.", 0},
      {".gitignore", 0},
      {"setup.Exe", 99},
      {"song.flac", 98},
      {"x." + std::string(59, 'a'), 0},
      {"x." + std::string(60, 'a'), 0},
      {"照片.JPG", 96},
      {"notes.txt", 80},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(table.TypeOfName(c.name), c.type) << c.name;
}

TEST(FileTypeFilter, LongExtensionNeverMatchesEvenWhenListed) {
  rg_WenJianShaiXuanQi table;
  // One length on each side of the limit, both listed under type 5. The extension of 59 characters
  // is found and the one of 60 is not, so the limit is on length and not on what the list holds.
  const std::string ext59(59, 'q'), ext60(60, 'q');
  std::wstring json = L"[{\"名称\":\"长\",\"类型\":5,\"后缀\":\"" + std::wstring(ext59.begin(), ext59.end()) + L"," +
                      std::wstring(ext60.begin(), ext60.end()) + L"\"}]";
  ASSERT_EQ(table.SetFilterJson(json), 1);
  EXPECT_EQ(table.TypeOfName("a." + ext59), 5);
  EXPECT_EQ(table.TypeOfName("a." + ext60), 0);
}

TEST(FileTypeFilter, ElementsOutOfRangeOrRepeatedAreIgnored) {
  rg_WenJianShaiXuanQi table;
  // Types outside 0 to 255 are dropped, and of two elements with the same type the first stays.
  // Extensions are split at the plain and the full-width comma, with blanks trimmed and case
  // ignored.
  ASSERT_EQ(table.SetFilterJson(LR"([
    {"名称":"大","类型":300,"后缀":"big"},
    {"名称":"负","类型":-1,"后缀":"neg"},
    {"名称":"甲","类型":80,"后缀":"aaa,shared"},
    {"名称":"乙","类型":80,"后缀":"bbb"},
    {"名称":"丙","类型":81,"后缀":"shared, doc ,doc,DOC"},
    {"名称":"丁","类型":82,"后缀":" jpg , ，PNG"}
  ])"),
            1);
  EXPECT_EQ(table.TypeOfName("x.big"), 0);
  EXPECT_EQ(table.TypeOfName("x.neg"), 0);
  EXPECT_EQ(table.TypeOfFilterName("大"), -1);
  EXPECT_EQ(table.TypeOfFilterName("负"), -1);
  EXPECT_EQ(table.TypeOfName("x.aaa"), 80);
  EXPECT_EQ(table.TypeOfName("x.bbb"), 0) << "the second element with 80 is dropped";
  EXPECT_EQ(table.GetTypeName(80), "甲");
  EXPECT_EQ(table.TypeOfFilterName("乙"), -1);
  EXPECT_EQ(table.TypeOfName("x.shared"), 80) << "the first category keeps a shared extension";
  EXPECT_EQ(table.TypeOfName("x.JPG"), 82);
  EXPECT_EQ(table.TypeOfName("x.png"), 82);

  int docCount = 0, type82 = 0;
  // The pairs are counted because a lookup gives the same answer whether an extension is stored
  // once or three times.
  for (const auto& [ext, type] : table.Extensions()) {
    docCount += ext == "doc";
    type82 += type == 82;
  }
  EXPECT_EQ(docCount, 1) << "an extension listed twice counts once";
  EXPECT_EQ(type82, 2) << "blanks and empty pieces dropped: jpg and png only";
  EXPECT_EQ(table.Category(81).extensions, "shared, doc ,doc,DOC") << "kept as written";
}

TEST(FileTypeFilter, DefaultTableFromEmptyOrBrokenText) {
  // Empty text, no JSON, an object in place of a list, and a list cut short. Each still returns 1,
  // so the return value does not tell a caller that the built-in table was used.
  for (const std::wstring text : {L"", L"not json", L"{\"名称\":1}", L"[1,2"}) {
    rg_WenJianShaiXuanQi table;
    // A custom table goes in first, with pdf as type 7. Getting 79 afterwards proves that the bad
    // text replaced this table and did not just leave it alone.
    ASSERT_EQ(table.SetFilterJson(L"[{\"名称\":\"自定义\",\"类型\":7,\"后缀\":\"pdf\"}]"), 1);
    ASSERT_EQ(table.TypeOfName("a.pdf"), 7);
    ASSERT_EQ(table.SetFilterJson(text), 1);
    EXPECT_EQ(table.TypeOfName("a.pdf"), 79);
    EXPECT_EQ(table.TypeOfFilterName("自定义"), -1);
    rg_TolvarMoKuai_json::rg_ShuZuLei3 array;
    ASSERT_EQ(array.Parse(zem::Utf8ToUtf16(table.GetFilterJson()), 0, nullptr), 1);
    // The list is written in rising order of type, so index 8 is type 100 and index 9 is type 255,
    // the folders, which have no extensions.
    const int expected[] = {0, 60, 79, 80, 96, 97, 98, 99, 100, 255};
    ASSERT_EQ(array.Count(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(array.GetInt(i, L"类型"), expected[i]);
    EXPECT_EQ(array.GetText(0, L"名称"), L"全部");
    EXPECT_EQ(array.GetText(9, L"名称"), L"文件夹");
    EXPECT_EQ(array.GetText(9, L"后缀"), L"");
    EXPECT_EQ(array.GetText(8, L"后缀"), L"LNK");
  }
}

TEST(FileTypeFilter, JsonRoundTripKeepsTheTable) {
  rg_WenJianShaiXuanQi a;
  ASSERT_EQ(a.SetFilterJson(L"[{\"名称\":\"乙\",\"类型\":9,\"后缀\":\"b，C\"},{\"名称\":\"甲\",\"类型\":3,\"后缀\":\"a\"}]"), 1);
  rg_WenJianShaiXuanQi b;
  ASSERT_EQ(b.SetFilterJson(zem::Utf8ToUtf16(a.GetFilterJson())), 1);
  EXPECT_EQ(b.TypeOfName("x.c"), 9);
  EXPECT_EQ(b.TypeOfName("x.a"), 3);
  EXPECT_EQ(b.GetTypeName(3), "甲");
  // The two written forms are compared, not the first input with an output, since writing may
  // change the layout of the text without changing the table.
  EXPECT_EQ(b.GetFilterJson(), a.GetFilterJson());
}

TEST(FileTypeFilter, NamesAndFallbacks) {
  rg_WenJianShaiXuanQi table;
  ASSERT_EQ(table.SetFilterJson(L"[{\"名称\":\"图\",\"类型\":5,\"后缀\":\"png\"}]"), 1);
  // The loaded list has type 5 alone, so these names are fall-backs. An unlisted type such as 17
  // gets the name of type 0.
  EXPECT_EQ(table.GetTypeName(0), "全部");
  EXPECT_EQ(table.GetTypeName(255), "目录");
  EXPECT_EQ(table.GetTypeName(17), "全部");
  EXPECT_EQ(table.GetTypeName(5), "图");
  const struct {
    const char* name;
    // The two lookups differ on names missing from the table: filterType falls back to 255 for the
    // folder words and to 0 for others, while exact is -1.
    int filterType;
    int exact;
  } cases[] = {
      {"图", 5, 5}, {"文件夹", 255, -1}, {"目录", 255, -1}, {"全部", 0, -1}, {"别的", 0, -1}, {"", 0, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(table.FilterTypeOfName(c.name), c.filterType) << c.name;
    EXPECT_EQ(table.TypeOfFilterName(c.name), c.exact) << c.name;
  }
  // A table that names its types wins over the fall-backs.
  ASSERT_EQ(table.SetFilterJson(L"[{\"名称\":\"目录\",\"类型\":40,\"后缀\":\"d\"},{\"名称\":\"所有\",\"类型\":0}]"), 1);
  EXPECT_EQ(table.FilterTypeOfName("目录"), 40);
  EXPECT_EQ(table.GetTypeName(0), "所有");
  EXPECT_EQ(table.AllTypesName(), "所有");
}

}  // namespace
