// Tests of the engine-wide helpers: the skipping binary search, the choice of
// NTFS file names, the compares and the machine identity.
#include <gtest/gtest.h>

#include <vector>

#include "engine/foundation/threads/helpers.h"

namespace zem {
namespace {

// Comparator over a sorted vector for a sought value; entries equal to
// `skip` answer kSearchSkip (stale slots).
struct VectorProbe {
  const std::vector<int>& values;
  int sought;
  int skip = -1000;
  int* calls = nullptr;
  int operator()(int32_t i) const {
    if (calls) ++*calls;
    int v = values[static_cast<size_t>(i)];
    if (v == skip) return kSearchSkip;
    if (sought > v) return kSearchAfter;
    if (sought < v) return kSearchBefore;
    return 0;
  }
};

struct SearchCase {
  std::vector<int> values;
  bool descending;
  int sought;
  bool matched;
  int32_t found;
  int32_t insertion;
};

TEST(BinarySearchInsertPos, FindsLeftmostMatchOrInsertionPoint) {
  const int S = -1000;  // a skipped entry
  const SearchCase cases[] = {
      {{1, 3, 3, 5}, false, 3, true, 1, 1},
      {{1, 3, 3, 5}, false, 4, false, -1, 3},
      {{1, 3, 3, 5}, false, 0, false, -1, 0},
      {{1, 3, 3, 5}, false, 6, false, -1, 4},
      {{1, 3, 3, 5}, false, 5, true, 3, 3},
      {{3, 3, 3, 3, 3, 3, 3}, false, 3, true, 0, 0},
      {{}, false, 3, false, -1, 0},
      {{7}, false, 7, true, 0, 0},
      // Descending order: the meaning of after/before is swapped.
      {{5, 3, 3, 1}, true, 3, true, 1, 1},
      {{5, 3, 3, 1}, true, 4, false, -1, 1},
      {{5, 3, 3, 1}, true, 0, false, -1, 4},
      {{5, 3, 3, 1}, true, 9, false, -1, 0},
      // Skipped entries are stepped over in both directions.
      {{1, S, S, 5}, false, 5, true, 3, 3},
      {{1, S, S, 5}, false, 1, true, 0, 0},
      {{1, S, 3, S, S, S, 9}, false, 3, true, 2, 2},
      {{1, S, 3, S, S, S, 9}, false, 4, false, -1, 3},
      {{S, S, S, S}, false, 3, false, -1, 0},
  };
  for (const SearchCase& c : cases) {
    int32_t found = 99, insertion = 99;
    bool matched = BinarySearchInsertPos(static_cast<int32_t>(c.values.size()), c.descending,
                                         VectorProbe{c.values, c.sought, S}, &found, &insertion);
    SCOPED_TRACE(::testing::Message() << "sought " << c.sought << (c.descending ? " descending" : " ascending")
                                      << " over " << c.values.size() << " values");
    EXPECT_EQ(matched, c.matched);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(insertion, c.insertion);
  }
}

TEST(BinarySearchInsertPos, InsertionKeepsOrderOverManySizes) {
  // For every size and sought value the insertion point is the lower bound.
  for (int n = 0; n < 40; ++n) {
    std::vector<int> values;
    for (int i = 0; i < n; ++i) values.push_back(i / 3 * 2);  // duplicates and gaps
    for (int sought = -1; sought <= n; ++sought) {
      int32_t found = 0, insertion = 0;
      int calls = 0;
      bool matched = BinarySearchInsertPos(n, false, VectorProbe{values, sought, -1000, &calls}, &found, &insertion);
      auto lower = std::lower_bound(values.begin(), values.end(), sought) - values.begin();
      bool present = lower < n && values[static_cast<size_t>(lower)] == sought;
      ASSERT_EQ(matched, present) << n << " " << sought;
      ASSERT_EQ(insertion, lower) << n << " " << sought;
      ASSERT_EQ(found, present ? lower : -1);
      ASSERT_LE(calls, 8) << "not logarithmic";
    }
  }
}

TEST(BinarySearchInsertPos, AllSkippedAnswersGiveInsertionZero) {
  int calls = 0;
  int32_t found = 0, insertion = 5;
  bool matched = BinarySearchInsertPos(
      100, false, [&](int32_t) { return ++calls, kSearchSkip; }, &found, &insertion);
  EXPECT_FALSE(matched);
  EXPECT_EQ(found, -1);
  EXPECT_EQ(insertion, 0);
  EXPECT_EQ(calls, 100);  // every entry asked once, then the search ends
}

FileNameEntry Entry(uint64_t parent, uint8_t nameSpace, const wchar_t* name) {
  return FileNameEntry{parent, nameSpace, name, static_cast<int32_t>(wcslen(name))};
}

TEST(SelectFileNameEntries, KeepsOneNamePerParentPreferringWin32) {
  struct Case {
    const char* what;
    std::vector<FileNameEntry> entries;
    std::vector<int32_t> kept;
  } cases[] = {
      {"win32+dos then win32", {Entry(5, 3, L"a.txt"), Entry(5, 1, L"a.txt")}, {1}},
      {"win32 then win32+dos", {Entry(5, 1, L"a.txt"), Entry(5, 3, L"a.txt")}, {0}},
      {"dos short name never kept", {Entry(5, 2, L"LONGNA~1.TXT"), Entry(5, 1, L"long name.txt")}, {1}},
      {"hard links in two folders", {Entry(5, 1, L"a.txt"), Entry(6, 1, L"a.txt")}, {0, 1}},
      {"two names in one folder", {Entry(5, 1, L"a.txt"), Entry(5, 1, L"b.txt")}, {0, 1}},
      {"posix loses to win32", {Entry(5, 0, L"x"), Entry(7, 1, L"y"), Entry(5, 1, L"x")}, {1, 2}},
      {"only low 32 bits of the parent", {Entry(0x100000005ull, 0, L"x"), Entry(5, 1, L"x")}, {1}},
      {"empty name and bad namespace", {Entry(5, 1, L""), Entry(5, 4, L"z"), Entry(5, 0, L"p")}, {2}},
      {"same length, different case", {Entry(5, 1, L"ab"), Entry(5, 1, L"aB")}, {0, 1}},
      {"nothing", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SelectFileNameEntries(c.entries), c.kept) << c.what;

  // The output vector is emptied and reused.
  std::vector<int32_t> out = {9, 9, 9};
  std::vector<FileNameEntry> one = {Entry(1, 1, L"n")};
  SelectFileNameEntries(one.data(), 1, out);
  EXPECT_EQ(out, std::vector<int32_t>{0});
}

TEST(CompareHelpers, WideAndByteCompare) {
  EXPECT_EQ(WideCompare(L"ab", L"aB", 2), 1);  // 0x62 > 0x42
  EXPECT_EQ(WideCompare(L"aB", L"ab", 2), -1);
  EXPECT_EQ(WideCompare(L"ab", L"aB", 1), 0);
  EXPECT_EQ(WideCompare(L"x", L"y", 0), 0);
  // Unsigned comparison: U+FFFF is above 'a'.
  const wchar_t high[] = {static_cast<wchar_t>(0xFFFF), 0};
  EXPECT_EQ(WideCompare(high, L"a", 1), 1);

  EXPECT_EQ(ByteBufferCompare({1, 2, 3}, {1, 2, 3}), 0);
  EXPECT_EQ(ByteBufferCompare({}, {}), 0);
  EXPECT_EQ(ByteBufferCompare({1, 2, 3}, {1, 2, 4}), 1);
  EXPECT_EQ(ByteBufferCompare({1, 2}, {1, 2, 3}), 1);
}

TEST(MachineGuid, ReadsTheCryptographyValue) {
  Text guid = GetMachineGuid();
  // Wine's prefix carries a MachineGuid: 36 characters with four hyphens.
  ASSERT_EQ(guid.size(), 36u) << std::string(guid.begin(), guid.end());
  EXPECT_EQ(std::count(guid.begin(), guid.end(), L'-'), 4);
}

}  // namespace
}  // namespace zem
