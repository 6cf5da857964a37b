// Run-time boosts: rule ids and weights, the saturating sums, when a boost
// applies at all, what path and extension rules reach, and the reorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "engine/database/changes/changes.h"
#include "engine/database/tests/db_test_util.h"
#include "engine/results/result_boosts.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace rg_Zemlok_SouSuoJieGuo1;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;
using IdList = zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

// C:\Work\{a.txt, B.Txt, x.tar.gz, README, Sub\{deep.md, Inner\leaf.bin}}, C:\Other\{o.txt, pinned.txt}.
struct BoostFixture {
  // With withRating false the fields are not enabled, which gives a database without a rating
  // field. The index rebuilds come last because path lookups and name ranks depend on them, so a
  // test that adds rows later has to repeat both.
  explicit BoostFixture(bool withRating = true) {
    db.SetOwner(&owner);
    if (withRating) dbtest::EnableAllFields(db);
    db.ResetFieldTable();
    c = Add("C:", -1, true);
    work = Add("Work", c, true);
    aTxt = Add("a.txt", work, false);
    bTxt = Add("B.Txt", work, false);
    tarGz = Add("x.tar.gz", work, false);
    readme = Add("README", work, false);
    sub = Add("Sub", work, true);
    deep = Add("deep.md", sub, false);
    inner = Add("Inner", sub, true);
    leaf = Add("leaf.bin", inner, false);
    other = Add("Other", c, true);
    oTxt = Add("o.txt", other, false);
    pinned = Add("pinned.txt", other, false, 32767);
    db.RebuildTreeIndexes();
    db.NameStore().Sorted().Rebuild(true);
  }
  // The row holds an index into the name store, not the text, so rows with equal names share one
  // entry. The number after the parent is one above the current row count and so differs for each
  // row. The rating is passed unsigned but read back as int16_t by the tests: -100 goes in as
  // 65436 and comes out as -100.
  FileId Add(const std::string& name, FileId parent, bool dir, uint16_t rating = 0) {
    const int32_t n = db.NameStore().FindOrAddName(dbtest::View(name));
    return rg_Zemlok_ShuJuKu::AddRow(db, n, parent, uint64_t(db.RowCount() + 1),
                                     dir ? rg_Zemlok_ShuJuKu::kDirectoryType : 1, 0, 0, 0, 0, 0, rating);
  }
  // Ids run from 0 to the row count without gaps, so the list holds folders and the drive row as
  // well as files.
  std::vector<FileId> AllIds() const {
    std::vector<FileId> ids;
    for (FileId id = 0; id < db.RowCount(); ++id) ids.push_back(id);
    return ids;
  }
  // The run points at this fixture's database, so the fixture has to outlive it. Way 0 sorts
  // descending, way 1 ascending.
  BoostRun Run(int32_t way = 0) const {
    BoostRun r;
    r.db = &db;
    r.sortWay = way;
    return r;
  }
  // Declared before db, which is given its address, so that it is destroyed after db.
  dbtest::TestOwner owner;
  rg_WenJianShuJuKu db;
  FileId c, work, aTxt, bTxt, tarGz, readme, sub, deep, inner, leaf, other, oTxt, pinned;
};

// ApplyBoosts reorders the list it is given in place, so the tests build a fresh one for each
// call.
IdList ListOf(const std::vector<FileId>& ids) {
  IdList l;
  l.Assign(ids.data(), int32_t(ids.size()));
  return l;
}

std::vector<FileId> VectorOf(const IdList& l) { return std::vector<FileId>(l.begin(), l.end()); }

TEST(ResultBoosts, RuleIdsAndWeights) {
  rg_YunHangShiPingFenPaiXuQi boosts;
  EXPECT_FALSE(boosts.HasRules());
  // A weight is kept as the signed low 16 bits, and one that comes out as 0 is refused. 65536 is
  // therefore refused like 0, 65537 becomes 1, and -65536 + 7 becomes 7. Refused rules use up no
  // id, so the first accepted rule gets 0.
  EXPECT_EQ(boosts.AddPathRule("C:\\Work", 0), -1);
  EXPECT_EQ(boosts.AddPathRule("C:\\Work", 65536), -1);
  EXPECT_FALSE(boosts.HasRules());
  EXPECT_EQ(boosts.AddPathRule("C:\\Work", 100), 0);
  EXPECT_EQ(boosts.AddExtRule("txt", 65537), 1);  // one counter for both kinds
  EXPECT_EQ(boosts.AddExtRule("md", -5), 2);
  EXPECT_EQ(boosts.AddPathRule("C:\\Other", -65536 + 7), 3);
  EXPECT_TRUE(boosts.HasRules());
  // Ids are shared between the two kinds, but the lists are separate: the rule with id 3 is
  // path[1].
  const auto path = boosts.PathRules();
  const auto ext = boosts.ExtRules();
  ASSERT_EQ(path.size(), 2u);
  ASSERT_EQ(ext.size(), 2u);
  EXPECT_EQ(path[0].weight, 100);
  EXPECT_EQ(path[1].weight, 7);
  EXPECT_EQ(ext[0].weight, 1);
  EXPECT_EQ(ext[1].weight, -5);
  EXPECT_EQ(ext[0].ruleText, "txt");
}

TEST(ResultBoosts, SaturatingSums) {
  // 32767 is sticky: once there, a score ignores even -30000, so 32766 with {1, -5} stays at
  // 32767. The lower end only clamps, and -32768 plus 1 gives -32767. Sums past the range stop at
  // its ends: 20000 + 20000 gives 32767, and -10000 - 30000 gives -32768.
  struct Case {
    int16_t score;
    std::vector<int32_t> weights;
    int16_t expected;
  } cases[] = {{32767, {-30000}, 32767},     {32767, {5}, 32767},         {0, {20000, 20000}, 32767},
               {-10000, {-30000}, -32768},   {32766, {1}, 32767},         {32766, {1, -5}, 32767},
               {-32768, {-1}, -32768},       {-32768, {1}, -32767},       {100, {-50, 25}, 75}};
  for (const Case& c : cases) {
    int16_t s = c.score;
    for (int32_t w : c.weights) s = BoostAdd(s, w);
    EXPECT_EQ(s, c.expected) << c.score;
  }
}

TEST(ResultBoosts, NothingHappensOutsideItsConditions) {
  BoostFixture f;
  BoostFixture noRating(false);
  rg_YunHangShiPingFenPaiXuQi none;
  rg_YunHangShiPingFenPaiXuQi boosts;
  boosts.AddExtRule("md", 500);
  tbb::task_group_context cancelled;
  // Cancelled before any run starts, so the outcome does not depend on timing.
  cancelled.cancel_group_execution();
  struct Case {
    const char* what;
    const rg_YunHangShiPingFenPaiXuQi* b;
    BoostRun run;
    bool emptyIds = false;
  } cases[] = {
      {"no rules", &none, f.Run()},
      {"SQL search", &boosts, [&] { auto r = f.Run(); r.searchType = 2; return r; }()},
      {"Lua sort key", &boosts, [&] { auto r = f.Run(); r.hasLuaSortKey = true; return r; }()},
      {"sorted by name", &boosts, [&] { auto r = f.Run(); r.sortField = 1; return r; }()},
      {"sorted by size", &boosts, [&] { auto r = f.Run(); r.sortField = 7; return r; }()},
      {"no rating field", &boosts, noRating.Run()},
      {"cancelled", &boosts, [&] { auto r = f.Run(); r.cancel = &cancelled; return r; }()},
      {"no ids", &boosts, f.Run(), true},
  };
  // Apart from the case without rules, each case spoils one condition of a run that would
  // otherwise be boosted. Both the false result and the untouched order are checked, since a
  // caller may rely on either.
  for (const Case& c : cases) {
    const std::vector<FileId> before = c.emptyIds ? std::vector<FileId>() : f.AllIds();
    IdList ids = ListOf(before);
    EXPECT_FALSE(c.b->ApplyBoosts(c.run, ids)) << c.what;
    EXPECT_EQ(VectorOf(ids), before) << c.what;
  }
  // Lua filter, stage and wildcard runs (types -3, -2, 0, 1) are boosted.
  for (int32_t type : {-3, -2, 0, 1}) {
    IdList ids = ListOf(f.AllIds());
    BoostRun run = f.Run();
    run.searchType = type;
    EXPECT_TRUE(boosts.ApplyBoosts(run, ids)) << type;
    // pinned.txt leads with its rating of 32767, then deep.md with 0 + 500; the other rows stay at
    // 0.
    EXPECT_EQ(ids[0], f.pinned) << type;
    EXPECT_EQ(ids[1], f.deep) << type;
  }
}

TEST(ResultBoosts, ExtensionRulesMatchTheLastExtensionWithoutCase) {
  BoostFixture f;
  struct Case {
    const char* rule;
    std::vector<FileId> boosted;  // in the order they come out (descending)
  } cases[] = {
      {"TXT", {f.aTxt, f.bTxt, f.oTxt}},
      {"txt", {f.aTxt, f.bTxt, f.oTxt}},
      {".txt", {}},
      {"gz", {f.tarGz}},
      {"tar.gz", {}},
      {"", {}},  // no name here ends with a dot
  };
  for (const Case& c : cases) {
    rg_YunHangShiPingFenPaiXuQi boosts;
    // pinned.txt matches the txt rules too, but its score cannot move from 32767, so it is missing
    // from the boosted lists.
    boosts.AddExtRule(c.rule, 1000);
    IdList ids = ListOf(f.AllIds());
    const bool changed = boosts.ApplyBoosts(f.Run(), ids);
    // A rule that reaches no row makes ApplyBoosts return false, and there is no order to check.
    EXPECT_EQ(changed, !c.boosted.empty()) << c.rule;
    if (!changed) continue;
    // The pinned file (32767) leads; the boosted ones follow.
    ASSERT_EQ(ids[0], f.pinned) << c.rule;
    // The boosted rows share one score, 1000, and their order among themselves is the subject of
    // another test, so both sides are sorted by id and compared as sets.
    std::vector<FileId> next(ids.begin() + 1, ids.begin() + 1 + c.boosted.size());
    std::vector<FileId> want = c.boosted;
    std::sort(next.begin(), next.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(next, want) << c.rule;
  }
}

TEST(ResultBoosts, PathRulesReachTheFolderAndEverythingBelow) {
  BoostFixture f;
  struct Case {
    const char* path;
    std::vector<FileId> boosted;
  } cases[] = {
      {"C:\\Work\\Sub", {f.sub, f.deep, f.inner, f.leaf}},
      {"C:\\Work\\Sub\\", {f.sub, f.deep, f.inner, f.leaf}},  // empty pieces skipped
      {"C:/Work/Sub", {}},
      {"C:\\work\\sub", {}},
      {"C:\\Missing", {}},
  };
  // Paths are split at backslashes only and matched with case, so the forward-slash and lower-case
  // spellings find no folder and leave the list alone.
  for (const Case& c : cases) {
    rg_YunHangShiPingFenPaiXuQi boosts;
    boosts.AddPathRule(c.path, 300);
    IdList ids = ListOf(f.AllIds());
    const bool changed = boosts.ApplyBoosts(f.Run(), ids);
    EXPECT_EQ(changed, !c.boosted.empty()) << c.path;
    if (!changed) continue;
    // Position 0 is skipped because pinned.txt holds it. With the Sub rule the next four positions
    // must be the four rows at 300.
    std::vector<FileId> next(ids.begin() + 1, ids.begin() + 1 + c.boosted.size());
    std::vector<FileId> want = c.boosted;
    std::sort(next.begin(), next.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(next, want) << c.path;
  }
  // Only ids of the search are boosted: the folder itself is not added.
  rg_YunHangShiPingFenPaiXuQi boosts;
  boosts.AddPathRule("C:\\Work\\Sub", 300);
  // Sub itself is not in this list. leaf.bin is still reached through its parents and moves ahead
  // of the two files at 0, and the count stays 3.
  IdList ids = ListOf({f.aTxt, f.leaf, f.oTxt});
  EXPECT_TRUE(boosts.ApplyBoosts(f.Run(), ids));
  EXPECT_EQ(VectorOf(ids)[0], f.leaf);
  EXPECT_EQ(ids.count(), 3);
}

TEST(ResultBoosts, EqualScoresOrderFoldersAndNamesByTheWay) {
  BoostFixture f;
  rg_YunHangShiPingFenPaiXuQi boosts;
  boosts.AddPathRule("C:\\Work", -1);  // everything below C:\Work at -1
  const std::vector<FileId> all = f.AllIds();
  // Way 0 (descending): pinned, then the unboosted at 0 (folders first, names
  // ascending), then the boosted at -1 (folders first, names ascending).
  IdList down = ListOf(all);
  ASSERT_TRUE(boosts.ApplyBoosts(f.Run(0), down));
  // Names compare with case: B.Txt and README come before a.txt.
  EXPECT_EQ(VectorOf(down), (std::vector<FileId>{f.pinned, f.c, f.other, f.oTxt, f.inner, f.sub, f.work, f.bTxt,
                                                 f.readme, f.aTxt, f.deep, f.leaf, f.tarGz}));
  // Way 1 (ascending): lower scores first, files before folders, names descending.
  IdList up = ListOf(all);
  ASSERT_TRUE(boosts.ApplyBoosts(f.Run(1), up));
  // This is the way 0 order read backwards, which holds because no two rows here share score, kind
  // and name.
  EXPECT_EQ(VectorOf(up), (std::vector<FileId>{f.tarGz, f.leaf, f.deep, f.aTxt, f.readme, f.bTxt, f.work, f.sub,
                                               f.inner, f.oTxt, f.other, f.c, f.pinned}));
}

TEST(ResultBoosts, CancelledReorderKeepsTheUnboostedOrder) {
  BoostFixture f;
  const std::vector<FileId> all = f.AllIds();
  std::vector<int16_t> scores(all.size(), 0);
  // Scores go by position in the list, not by file id; the two coincide here because AllIds counts
  // up from 0.
  scores[3] = 9;
  tbb::task_group_context cancelled;
  cancelled.cancel_group_execution();
  IdList ids = ListOf(all);
  EXPECT_FALSE(rg_YunHangShiPingFenPaiXuQi::ReorderByBoost(f.db, scores, 0, &cancelled, ids));
  EXPECT_EQ(VectorOf(ids), all);
  // The same scores without the cancelled context do move the row, so the unchanged list above was
  // due to the cancellation.
  EXPECT_TRUE(rg_YunHangShiPingFenPaiXuQi::ReorderByBoost(f.db, scores, 0, nullptr, ids));
  EXPECT_EQ(ids[0], all[3]);
}

// Above 499 positions the sort runs in parallel: the same order as a plain
// stable sort by the comparison.
TEST(ResultBoosts, ParallelReorderMatchesTheComparison) {
  BoostFixture f;
  // A fixed seed gives the same tree and the same shuffle on each run.
  std::mt19937 rng(7);
  for (int i = 0; i < 3000; ++i) {
    // At most 800 different names spread over 3000 rows, so many rows share a name and the tie
    // handling gets real work.
    const std::string name = "n" + std::to_string(rng() % 400) + (i % 3 ? ".txt" : ".log");
    f.Add(name, i % 5 ? f.work : f.other, i % 11 == 0, uint16_t(int16_t(int32_t(rng() % 200) - 100)));
  }
  // The fixture's constructor built these indexes before the new rows existed, so they are built
  // again before paths and name ranks are used.
  f.db.RebuildTreeIndexes();
  f.db.NameStore().Sorted().Rebuild(true);
  rg_YunHangShiPingFenPaiXuQi boosts;
  boosts.AddExtRule("log", 40);
  boosts.AddPathRule("C:\\Other", -25);
  std::vector<FileId> all = f.AllIds();
  std::shuffle(all.begin(), all.end(), rng);
  for (int32_t way : {0, 1}) {
    IdList ids = ListOf(all);
    ASSERT_TRUE(boosts.ApplyBoosts(f.Run(way), ids));
    // Reference: scores recomputed directly, then std::stable_sort.
    auto scoreOf = [&](FileId id) {
      int16_t s = int16_t(f.db.GetRating(id));
      FileId p = id;
      // Walks up from the row itself, so the Other folder is boosted along with its contents. The
      // drive row has parent -1, which ends the walk.
      for (int d = 0; d < 10 && p >= 0; ++d, p = f.db.GetParent(p))
        if (p == f.other) s = BoostAdd(s, -25);
      const auto v = f.db.GetNameView(id);
      const std::string n(v.bytes, size_t(v.length));
      // Kind is not looked at: generated folders named .log are expected to be boosted too.
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".log") == 0) s = BoostAdd(s, 40);
      return s;
    };
    // The name position fills the low 32 bits and the folder bit sits above it, so a folder
    // outranks a file whatever their names. Way 0 puts larger values first and still lists names
    // ascending, which means positions fall as names rise.
    auto tie = [&](FileId id) {
      const uint64_t rank = uint64_t(uint32_t(f.db.NameStore().Sorted().PositionOf(f.db.GetNameIndex(id))));
      return rank | (f.db.IsDir(id) ? uint64_t(1) << 32 : 0);
    };
    std::vector<FileId> want = all;
    std::stable_sort(want.begin(), want.end(), [&](FileId a, FileId b) {
      const int16_t sa = scoreOf(a), sb = scoreOf(b);
      if (sa != sb) return way == 1 ? sa < sb : sa > sb;
      const uint64_t ta = tie(a), tb = tie(b);
      if (ta != tb) return way == 1 ? ta < tb : ta > tb;
      return false;
    });
    // Ranks may differ from sorted-index positions by holes, never in order.
    std::vector<FileId> got = VectorOf(ids);
    // Compares score and tie value instead of ids, because rows with the same name, kind and score
    // may come out in either order.
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(scoreOf(got[i]), scoreOf(want[i])) << way << " at " << i;
      ASSERT_EQ(tie(got[i]), tie(want[i])) << way << " at " << i;
    }
  }
}

// Nested, repeated and file rules, with weights large enough that the order
// of the additions decides where a score saturates (32767 pins it): the
// scores are those of the rules applied one by one in rule order, each to
// its folder's whole subtree, on a tree bigger than one worker's share.
TEST(ResultBoosts, PathRulesApplyInRuleOrderThroughNestedFolders) {
  BoostFixture f;
  std::mt19937 rng(11);
  std::vector<FileId> folders{f.work, f.sub, f.inner, f.other};
  for (int i = 0; i < 6000; ++i) {
    const bool dir = rng() % 6 == 0;
    // Parents are drawn from a list that grows with each new folder, so generated folders nest
    // inside one another and under the four starting ones.
    const FileId parent = folders[rng() % folders.size()];
    // The running number makes each name unique. No two rows tie completely, so the whole order is
    // fixed and the lists can be compared id by id.
    const FileId id = f.Add("e" + std::to_string(i) + (i % 4 ? ".dat" : ".txt"), parent, dir,
                            uint16_t(int16_t(int32_t(rng() % 30000) - 15000)));
    if (dir) folders.push_back(id);
  }
  f.db.RebuildTreeIndexes();
  f.db.NameStore().Sorted().Rebuild(true);
  auto pathOf = [&](FileId id) { return zem::Utf16ToUtf8(f.db.GetPathText(id)); };
  // Rules: an outer folder, one inside it named twice, a file inside both,
  // a missing path and a folder deep in the generated tree.
  const FileId deepFolder = folders.back();
  // The order matters. A file in Sub rated 0 goes to 20000, -10000, 15000 and, with the last rule,
  // 15001. One rated 14999 reaches 32767 at the first rule and ignores the -30000 and 25000 that
  // follow.
  struct Rule {
    std::string path;
    int16_t weight;
  } rules[] = {{pathOf(f.work), 20000},       {pathOf(f.sub), -30000}, {pathOf(f.leaf), 9000},
               {"C:\\Missing", 5},             {pathOf(f.sub), 25000},  {pathOf(deepFolder), -7},
               {pathOf(f.c), 1}};
  rg_YunHangShiPingFenPaiXuQi boosts;
  for (const Rule& r : rules) boosts.AddPathRule(r.path, r.weight);
  // The reference adds this weight after the path rules, so it expects extension rules to be
  // applied last, even though ids are shared between the kinds.
  boosts.AddExtRule("txt", 3000);

  std::vector<FileId> all = f.AllIds();
  std::shuffle(all.begin(), all.end(), rng);
  // Reference: each rule walks its folder's subtree through the child lists.
  std::vector<int16_t> expected(size_t(f.db.RowCount()));
  // Indexed by file id, unlike the scores handed to ReorderByBoost, which go by list position.
  for (FileId id = 0; id < f.db.RowCount(); ++id) expected[size_t(id)] = int16_t(f.db.GetRating(id));
  for (const Rule& r : rules) {
    const FileId t = f.db.FindIdByPath(r.path.data(), int32_t(r.path.size()));
    // The missing path finds no id and adds nothing.
    if (t < 0) continue;
    std::vector<FileId> below;
    f.db.GetChildIds(below, t, 1);
    // The child list leaves out the folder itself, so it is added here. For the rule that names a
    // file, this one entry is the whole reach.
    below.push_back(t);
    for (FileId id : below) expected[size_t(id)] = BoostAdd(expected[size_t(id)], r.weight);
  }
  for (FileId id = 0; id < f.db.RowCount(); ++id) {
    const auto v = f.db.GetNameView(id);
    std::string n(v.bytes, size_t(v.length));
    // Extension rules ignore case, so B.Txt has to count as .txt. The cast is needed because
    // tolower is undefined for negative char values.
    for (char& ch : n) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0)
      expected[size_t(id)] = BoostAdd(expected[size_t(id)], 3000);
  }
  int pinned = 0;
  for (int16_t s : expected) pinned += s == 32767;
  ASSERT_GT(pinned, 10);  // saturation happens, so the order of additions shows
  for (int32_t way : {0, 1}) {
    IdList ids = ListOf(all);
    ASSERT_TRUE(boosts.ApplyBoosts(f.Run(way), ids));
    // The same order as the reorder of the reference scores, with packed and with wide keys.
    std::vector<int16_t> scores;
    // Turns the scores from file id order into the order of the shuffled list.
    for (FileId id : all) scores.push_back(expected[size_t(id)]);
    for (bool wide : {false, true}) {
      IdList want = ListOf(all);
      ASSERT_TRUE(rg_YunHangShiPingFenPaiXuQi::ReorderByBoost(f.db, scores, way, nullptr, want, wide));
      // Reports only the first difference, with both paths; the assertion after it then stops the
      // test, since later positions would mostly repeat the same shift.
      for (int32_t i = 0; i < ids.count(); ++i)
        if (ids[i] != want[i]) {
          ADD_FAILURE() << "at " << i << " got " << pathOf(ids[i]) << " want " << pathOf(want[i]);
          break;
        }
      ASSERT_EQ(VectorOf(ids), VectorOf(want)) << "way " << way << (wide ? " wide" : " packed");
    }
    // Both lists compared above come out of the class's own reorder. This check uses only the
    // reference scores, so a wrong direction shared by both would still show.
    for (int32_t i = 1; i < ids.count(); ++i) {
      const int16_t a = expected[size_t(ids[i - 1])], b = expected[size_t(ids[i])];
      ASSERT_TRUE(way == 1 ? a <= b : a >= b) << "way " << way << " at " << i;
    }
  }
}

}  // namespace
