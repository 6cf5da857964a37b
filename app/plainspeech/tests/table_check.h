// Length and duplicate checks for the word tables.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/plainspeech/text.h"

// Words compare by content. Each occurrence after the first is returned, so a word held three
// times comes back twice.
inline std::vector<std::wstring> ZemTestDuplicates(ZemWordList list) {
  std::set<std::wstring> seen;
  std::vector<std::wstring> dups;
  for (const wchar_t* w : list)
    if (!seen.insert(w).second) dups.push_back(w);
  return dups;
}

// The do-while wrapper makes both checks one statement, so the macro also fits an unbraced if.
#define EXPECT_TABLE(list, count)                                              \
  do {                                                                         \
    EXPECT_EQ((list).size(), size_t(count)) << #list;                          \
    EXPECT_TRUE(ZemTestDuplicates(list).empty()) << #list << " has repeats";  \
  } while (0)
