// Tests of the content-read rules: the default table, the size limits at
// exactly the limit and one byte over, black and white lists, and the JSON
// form in both directions.
#include <gtest/gtest.h>

#include "engine/database/content/content_rules.h"
#include "engine/database/database.h"

using rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu;

namespace {
constexpr int64_t kMiB = 1048576;
}

TEST(DbFileContentRules, DefaultTable) {
  rg_XianZhiWenJianDouQu rules;
  EXPECT_EQ(rules.WhiteCount(), 150u);
  EXPECT_EQ(rules.BlackCount(), 55u);
  EXPECT_EQ(rules.ReadSizeLimitMiB(), 2);
  EXPECT_EQ(rules.ByteLimit(), 2 * kMiB);
  const auto black = rules.BlackList();
  EXPECT_EQ(black[0].pattern, "*:\\$RECYCLE.BIN\\*");
  EXPECT_EQ(black[0].matchesPath, 1);
  EXPECT_EQ(black[0].description, "回收站/系统卷/升级残留");
  const auto white = rules.WhiteList();
  EXPECT_EQ(white[0].pattern, "*.txt");
  EXPECT_EQ(white[0].matchesPath, 0);
  EXPECT_EQ(white.back().pattern, "*.gcode");
}

// Every database holds its own rules, the defaults until replaced.
TEST(DbFileContentRules, EachDatabaseHoldsItsOwnRules) {
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu a, b;
  EXPECT_EQ(a.contentRules.GetJSON(), rg_XianZhiWenJianDouQu().GetJSON());
  ASSERT_TRUE(a.contentRules.SetJSON(L"{\"读取大小限制\":7}"));
  EXPECT_EQ(a.contentRules.ReadSizeLimitMiB(), 7);
  EXPECT_EQ(b.contentRules.ReadSizeLimitMiB(), 2);
  ASSERT_EQ(a.Clear(), 1);
  EXPECT_EQ(a.contentRules.ReadSizeLimitMiB(), 7) << "clearing the table keeps the rules";
}

TEST(DbFileContentRules, SizeLimitAtAndOverTheLimit) {
  rg_XianZhiWenJianDouQu rules;
  const char* path = "C:\\docs\\notes.TXT";
  const struct {
    int64_t size;
    bool allowed;
  } cases[] = {{kMiB, true}, {2 * kMiB, true}, {2 * kMiB + 1, false}, {3 * kMiB, false}, {0, true}};
  for (const auto& c : cases) EXPECT_EQ(rules.CanReadFile("notes.TXT", path, c.size), c.allowed) << c.size;
  ASSERT_TRUE(rules.SetJSON(L"{\"读取大小限制\":0}"));
  EXPECT_TRUE(rules.CanReadFile("notes.TXT", path, 199 * kMiB));
  EXPECT_TRUE(rules.CanReadFile("notes.TXT", path, 209715200));
  EXPECT_FALSE(rules.CanReadFile("notes.TXT", path, 209715201));
  EXPECT_FALSE(rules.CanReadFile("notes.TXT", path, 201 * kMiB));
}

TEST(DbFileContentRules, BlackAndWhiteLists) {
  rg_XianZhiWenJianDouQu rules;
  // Not on the white list; below a black-listed folder; a pattern without a
  // backslash never looks at the folders.
  EXPECT_FALSE(rules.CanReadFile("a.exe", "C:\\a.exe", 10));
  EXPECT_FALSE(rules.CanReadFile("x.txt", "C:\\proj\\.git\\x.txt", 10));
  EXPECT_TRUE(rules.CanReadFile("x.txt", "C:\\proj\\git\\x.txt", 10));
  EXPECT_FALSE(rules.CanReadFile("x.txt", "D:\\$RECYCLE.BIN\\S-1\\x.txt", 10));
  ASSERT_TRUE(rules.SetJSON(L"{\"白名单\":[{\"通配符\":\"txt\"}]}"));
  EXPECT_FALSE(rules.CanReadFile("a.md", "C:\\txt\\a.md", 10)) << "the name, not the folders";
  EXPECT_TRUE(rules.CanReadFile("txt", "C:\\x\\txt", 10));

  // An empty white list lets everything through the limit and the black list.
  ASSERT_TRUE(rules.SetJSON(L"{\"白名单\":[]}"));
  EXPECT_TRUE(rules.CanReadFile("a.exe", "C:\\a.exe", 10));
  EXPECT_FALSE(rules.CanReadFile("a.exe", "C:\\x\\node_modules\\a.exe", 10));

  // Per-entry limits: exactly 1 MiB passes, one byte more is refused unless a
  // further entry without a limit lets it through.
  ASSERT_TRUE(rules.SetJSON(L"{\"白名单\":[{\"通配符\":\"*.log\",\"限制大小\":1}]}"));
  EXPECT_TRUE(rules.CanReadFile("a.log", "C:\\a.log", kMiB));
  EXPECT_FALSE(rules.CanReadFile("a.log", "C:\\a.log", kMiB + 1));
  ASSERT_TRUE(rules.SetJSON(L"{\"白名单\":[{\"通配符\":\"*.log\",\"限制大小\":1},{\"通配符\":\"*.log\"}]}"));
  EXPECT_TRUE(rules.CanReadFile("a.log", "C:\\a.log", kMiB + 1));

  // A black entry's limit takes no part; forward slashes become backslashes.
  ASSERT_TRUE(rules.SetJSON(L"{\"白名单\":[],\"黑名单\":[{\"通配符\":\"*/.git/*\",\"限制大小\":5}]}"));
  EXPECT_FALSE(rules.CanReadFile("x", "C:\\r\\.git\\x", 1));
  EXPECT_FALSE(rules.CanReadFile("x", "C:\\r\\.git\\x", kMiB));
  const auto black = rules.BlackList();
  ASSERT_EQ(black.size(), 1u);
  EXPECT_EQ(black[0].pattern, "*\\.git\\*");
  EXPECT_EQ(black[0].matchesPath, 1);
  // A path pattern must match the whole path, drive letter included.
  ASSERT_TRUE(rules.SetJSON(L"{\"黑名单\":[{\"通配符\":\"\\\\secret\\\\*\"}]}"));
  EXPECT_TRUE(rules.CanReadFile("x", "C:\\secret\\x", 1));
}

TEST(DbFileContentRules, JsonReplacesOnlyNamedParts) {
  rg_XianZhiWenJianDouQu rules;
  ASSERT_TRUE(rules.SetJSON(L"{\"读取大小限制\":7}"));
  EXPECT_EQ(rules.WhiteCount(), 150u);
  EXPECT_EQ(rules.BlackCount(), 55u);
  EXPECT_EQ(rules.ReadSizeLimitMiB(), 7);
  ASSERT_TRUE(rules.SetJSON(L"{\"白名单\":[{\"通配符\":\"*.a\"}, 5, {\"通配符\":\"\"}, {\"说明\":\"x\"}]}"));
  EXPECT_EQ(rules.WhiteCount(), 1u);  // non-objects and empty patterns dropped
  EXPECT_EQ(rules.BlackCount(), 55u);
  EXPECT_EQ(rules.ReadSizeLimitMiB(), 7);
  ASSERT_TRUE(rules.SetJSON(L"{\"黑名单\":\"not an array\"}"));
  EXPECT_EQ(rules.BlackCount(), 0u);
  // A negative limit refuses the whole text.
  EXPECT_FALSE(rules.SetJSON(L"{\"读取大小限制\":-1,\"白名单\":[]}"));
  EXPECT_EQ(rules.WhiteCount(), 1u);
  EXPECT_EQ(rules.ReadSizeLimitMiB(), 7);
  for (const wchar_t* bad : {L"", L"[1]", L"{\"a\":}", L"\"text\"", L"not json"})
    EXPECT_FALSE(rules.SetJSON(bad)) << bad;
  // Full-width braces and colon are accepted.
  EXPECT_TRUE(rules.SetJSON(L"｛\"读取大小限制\"：3｝"));
  EXPECT_EQ(rules.ReadSizeLimitMiB(), 3);
  rules.Reset();
  EXPECT_EQ(rules.WhiteCount(), 150u);
  EXPECT_EQ(rules.ReadSizeLimitMiB(), 2);
}

TEST(DbFileContentRules, JsonOutputInKeyOrder) {
  rg_XianZhiWenJianDouQu rules;
  ASSERT_TRUE(rules.SetJSON(L"{\"读取大小限制\":4,\"白名单\":[{\"通配符\":\"*.md\",\"说明\":\"文档\",\"限制大小\":9}],"
                            L"\"黑名单\":[{\"通配符\":\"*/.git/*\"}]}"));
  // The tree's printer may set a space after a key's colon; the members and
  // their order are what counts here.
  zem::Text out = rules.GetJSON();
  for (size_t at; (at = out.find(L"\": ")) != zem::Text::npos;) out.erase(at + 2, 1);
  EXPECT_EQ(out,
            L"{\"白名单\":[{\"说明\":\"文档\",\"通配符\":\"*.md\",\"限制大小\":9}],\"读取大小限制\":4,"
            L"\"黑名单\":[{\"说明\":\"\",\"通配符\":\"*\\\\.git\\\\*\",\"限制大小\":0}]}");
  // The output reads back to the same rules.
  rg_XianZhiWenJianDouQu copy;
  ASSERT_TRUE(copy.SetJSON(rg_XianZhiWenJianDouQu().GetJSON()));
  EXPECT_EQ(copy.GetJSON(), rg_XianZhiWenJianDouQu().GetJSON());
  rg_XianZhiWenJianDouQu assigned = rules;
  EXPECT_EQ(assigned.GetJSON(), rules.GetJSON());
}
