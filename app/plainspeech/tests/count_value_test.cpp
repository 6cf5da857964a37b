/*
 * Checks how depth and directory-count wording becomes an SQL condition. Each kind has a direct
 * compiler and a variant that goes through the per-thread parse cache, and both must give the same
 * text. Wording that cannot be read gives an empty string, not an error.
 */
#include "app/plainspeech/count_value.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

// Open bounds become closed ones inside a range: 大于2到5 gives >= 3 and 2到小于5 gives <= 4, while the
// reversed 5到2 gives nothing. A bare number means "equal" for a depth but "at least" for a
// directory count, whose conditions also carry IsDir = 1.
TEST(CountValue, DepthAndDirectoryCountTable) {
  struct Case {
    bool depth;
    const wchar_t* value;
    const char* condition;
  } cases[] = {
      {true, L"3", "Depth = 3"},
      {true, L"第三层", "Depth = 3"},
      {true, L"共3层", "Depth = 3"},
      {true, L"恰好三层", "Depth = 3"},
      {true, L"深度大于3", "Depth > 3"},
      {true, L"不超过5层", "Depth <= 5"},
      {true, L"3层以上", "Depth >= 3"},
      {true, L"2到4层", "Depth >= 2 AND Depth <= 4"},
      {true, L"大于2到5", "Depth >= 3 AND Depth <= 5"},
      {true, L"2到小于5", "Depth >= 2 AND Depth <= 4"},
      {true, L"5到2", ""},
      {true, L"层数", ""},
      {true, L"很深", ""},
      {true, L"", ""},
      {true, L"目录深度 ２ 层的", "Depth = 2"},
      {false, L"子文件数大于100", "ChildFileCount > 100 AND IsDir = 1"},
      {false, L"子树文件数100", "TreeFileCount >= 100 AND IsDir = 1"},
      {false, L"直接子文件数量超过10", "ChildFileCount > 10 AND IsDir = 1"},
      {false, L"文件夹数3到5个", "ChildDirCount >= 3 AND ChildDirCount <= 5 AND IsDir = 1"},
      {false, L"总条目数至少1000", "TreeItemCount >= 1000 AND IsDir = 1"},
      {false, L"子树文件夹数恰好2个", "TreeDirCount = 2 AND IsDir = 1"},
      {false, L"100", ""},
      {false, L"文件数", ""},
      {false, L"子文件数很多", ""},
      {false, L"子目录数两三", "ChildDirCount >= 3 AND IsDir = 1"},
  };
  for (const Case& c : cases) {
    // The common prefix P is added only to a real condition; a refused value stays completely
    // empty.
    std::string want = *c.condition ? P + c.condition : "";
    std::string out;
    if (c.depth) {
      EXPECT_EQ(ZemCompileDepthValue(c.value), want) << ZemWStringToUtf8(c.value);
      EXPECT_EQ(ZemDepthValueToSql(out, c.value), want);
    } else {
      EXPECT_EQ(ZemCompileDirCountValue(c.value), want) << ZemWStringToUtf8(c.value);
      EXPECT_EQ(ZemDirCountValueToSql(out, c.value), want);
    }
  }
  EXPECT_EQ(kZemDirCountColumns.size(), 18u);
}

TEST(CountValue, MemoTagsKeepTheParsersApart) {
  // A fresh thread has an empty parse cache, so the count of 2 comes from these two calls alone.
  std::thread([] {
    std::string out;
    ZemDepthValueToSql(out, L"3");
    ZemDirCountValueToSql(out, L"3");
    EXPECT_EQ(ZemParseCacheSize(), 2u);
    EXPECT_TRUE(ZemParseCacheGet("depth", "Depth", L"3", out));
    EXPECT_EQ(out, P + "Depth = 3");
    // An empty result is remembered too: the lookup succeeds and overwrites the earlier text with
    // an empty string.
    EXPECT_TRUE(ZemParseCacheGet("doccnt", "DocCount", L"3", out));
    EXPECT_EQ(out, "");
  }).join();
}

TEST(CountValue, BadInput) {
  // The explicit length keeps the leading NUL, which would otherwise end the string. The last
  // value is an unpaired low surrogate.
  for (const std::wstring& v : {std::wstring(100000, L'3'), std::wstring(400, L'9'), std::wstring(L"\0\x01", 2),
                                std::wstring(L"子文件数") + std::wstring(50, L'到'), std::wstring(1, wchar_t(0xDC00))}) {
    std::string a = ZemCompileDepthValue(v), b = ZemCompileDirCountValue(v);
    EXPECT_TRUE(a.empty() || a.rfind(P, 0) == 0);
    EXPECT_TRUE(b.empty() || b.rfind(P, 0) == 0);
  }
}

}  // namespace
