// The dimension registry: the constant table, alias look-up, titles,
// presets and switches, and plug-in dimensions rebuilt from the host.
#include <set>

#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

using Registry = SearchBoxTest;

TEST_F(Registry, TableHasNineteenRowsAndOneHundredSevenAliases) {
  int aliases = 0;
  std::set<int> ids;
  std::map<std::wstring, int> folded;
  for (const ZemDimDef& d : ZEM_DIMS) {
    ids.insert(d.id);
    for (const wchar_t* const* a = d.aliases; *a; ++a) {
      ++aliases;
      ++folded[ZemFoldLower(*a)];
    }
  }
  EXPECT_EQ(ids.size(), 19u);
  EXPECT_EQ(*ids.begin(), 1);
  EXPECT_EQ(*ids.rbegin(), 19);
  EXPECT_EQ(aliases, 107);
  for (const auto& [name, n] : folded) {
    if (name == L"sql") EXPECT_EQ(n, 2);
    else EXPECT_EQ(n, 1) << ZemWideToUtf8(name);
  }
  EXPECT_EQ(ZEM_DIMS[0].id, 13);  // row order decides alias look-up
}

TEST_F(Registry, AliasLookUp) {
  struct Case {
    const wchar_t* name;
    int id;
  } cases[] = {{L"sql", 14}, {L"select", 14}, {L"时间", 4}, {L"按", 10}, {L"name", 1},
               {L"doccount", 19}, {L"人话", 13}, {L"has", 15}};
  for (const Case& c : cases) {
    int32_t id = 0;
    EXPECT_TRUE(ZemDimByAlias(c.name, &id)) << ZemWideToUtf8(c.name);
    EXPECT_EQ(id, c.id) << ZemWideToUtf8(c.name);
  }
  int32_t id = -5;
  EXPECT_FALSE(ZemDimByAlias(L"", &id));
  EXPECT_FALSE(ZemDimByAlias(L"nosuch", &id));
  EXPECT_EQ(id, -5);
}

}  // namespace
