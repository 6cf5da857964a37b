// Column catalogue: name lookups in both languages and any ASCII case,
// names that must not match, id -> name round trip, classes and slots.
#include <gtest/gtest.h>

#include <string>

#include "engine/sql/front/sql_catalog.h"

namespace {

using namespace rg_Zemlok_SQL;

// The whole name must match and only ASCII letters fold: "Pat", "Paths" and the qualified
// "alltable.Path" all miss. A miss returns 0, so 0 can't serve as a column id.
TEST(SqlCatalog, NameLookup) {
  const struct {
    const char* name;
    int32_t id;
  } cases[] = {
      {"fattr", 16}, {"FAttr", 16}, {"FATTR", 16}, {"Fattr", 16}, {"ID", 14}, {"Id", 14}, {"id", 14},
      {"ISDIR", 1}, {"isdir", 1}, {"父目录id", 15}, {"父目录ID", 15}, {"文件路径", 13}, {"path", 13},
      {"childdircount", 27}, {"子树条目数", 25}, {"", 0}, {"File Name", 0}, {"alltable.Path", 0},
      {"\xEF\xBC\xB0" "ath", 0},  // full-width P
      {"Path ", 0}, {"Pat", 0}, {"Paths", 0}, {"文件", 0}, {"文件名称", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SqlColumnIdByName(c.name), c.id) << c.name;
}

TEST(SqlCatalog, IdsRoundTripAndClasses) {
  EXPECT_STREQ(SqlColumnNameById(0), "");
  EXPECT_STREQ(SqlColumnNameById(28), "");
  EXPECT_STREQ(SqlColumnNameById(-1), "");
  EXPECT_EQ(SqlColumnValueClass(28), 0);
  EXPECT_EQ(SqlColumnValueClass(0), 0);
  EXPECT_STREQ(SqlColumnNameById(1), "IsDir");
  EXPECT_STREQ(SqlColumnNameById(14), "ID");
  EXPECT_STREQ(SqlColumnNameById(16), "Fattr");
  // A space follows each id, so a search for the id between two spaces can't hit part of a longer
  // number: " 1 " is not found in "12 13". The first entry has no space before it, so id 2 is
  // caught by the starts-with test instead.
  const std::string text = "2 3 4 5 6 12 13 16 17 18 20 21 ";
  int32_t texts = 0, integers = 0;
  for (int32_t id = 1; id <= 27; ++id) {
    EXPECT_EQ(SqlColumnIdByName(SqlColumnNameById(id)), id) << id;
    EXPECT_EQ(SqlColumnIdByName(SqlColumnChineseNameById(id)), id) << id;
    const bool isText = text.find(" " + std::to_string(id) + " ") != std::string::npos ||
                        text.rfind(std::to_string(id) + " ", 0) == 0;
    EXPECT_EQ(SqlColumnIsText(id), isText) << id;
    EXPECT_EQ(SqlColumnIsInteger(id), !isText) << id;
    EXPECT_EQ(SqlColumnValueClass(id), isText ? 1 : 3) << id;
    (isText ? texts : integers)++;
  }
  // 12 and 15 add up to the 27 ids of the loop; change these counts together with the id list
  // above.
  EXPECT_EQ(texts, 12);
  EXPECT_EQ(integers, 15);
  // Id 0 is neither text nor integer, so "not text" doesn't imply "integer" outside 1 to 27.
  EXPECT_FALSE(SqlColumnIsText(0));
  EXPECT_FALSE(SqlColumnIsInteger(0));
}

TEST(SqlCatalog, BufferSlots) {
  for (int32_t id = 0; id <= 28; ++id) {
    // Ids 6, 13 and 21 share slot 0 and id 16 has slot 2. The rest, including the out-of-range 0
    // and 28, give -1.
    const int32_t want = (id == 6 || id == 13 || id == 21) ? 0 : id == 16 ? 2 : -1;
    EXPECT_EQ(SqlColumnBufferSlot(id), want) << id;
  }
}

}  // namespace
