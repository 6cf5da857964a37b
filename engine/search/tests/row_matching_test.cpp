// Row matching: type sets, match targets 3 and 4, the path plans (their
// entries, when they switch off, and a property test that they never reject
// a file the full match accepts), aliases in name and path mode, and a
// pattern that hits its match limit.
#include "engine/search/query/row_matching.h"

#include "engine/search/query/input_manager.h"

#include <random>

#include "engine/search/tests/search_params_fixture.h"

namespace {

using namespace searchtest;
using rg_Zemlok_ShuJuKu::FileTypeSet;

// Checks the row test at three depths: MatchName on a bare string, PathPlansAccept on a row id,
// and MatchFileRow on a whole row. SetUp builds a small table and finishes its indexes, then each
// test prepares a parameters object for a stored query and reads verdicts from it. A test that
// writes to the table takes the engine's write lock and gives it back before it prepares. Storing
// another query on the same result cancels the objects prepared earlier, so a test that loops over
// cases prepares a new object each time.
class RowMatching : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    // "C:\\archive" has no trailing backslash, so it is added as a file, and it serves as the name
    // without an extension.
    for (const char* p : {"C:\\Windows\\System32\\kernel32.dll", "C:\\Windows\\System32\\drivers\\x.dll",
                          "C:\\Program Files\\App\\app.dll", "C:\\Windows\\notes.txt", "C:\\archive", "C:\\a.tar.gz"})
      Add(p);
    // The only row of type 7; the other files get type 1 from Add's default, and folders get 255.
    Add("C:\\pic.jpg", 7);
    Finish();
  }
  // The row test on one id (position 1: no checkpoint).
  int32_t Row(const rg_BingHangSouSuoCanShu& p, FileId id, const FileTypeSet& types = {}) {
    auto& db = engine->database;
    // The parameters and the type set travel as addresses in integers, so both must outlive the
    // call.
    return MatchFileRow(db, reinterpret_cast<intptr_t>(&p), 0, reinterpret_cast<intptr_t>(&types), 0, 1, id,
                        db.GetLiveRow(id), -2);
  }
  // Walks a map keyed by path, so hits come back in byte order of their paths and expected lists
  // must be sorted the same way ("drivers" before "kernel32.dll"). Verdicts 0 and -1 are both left
  // out.
  std::vector<std::string> Matching(const rg_BingHangSouSuoCanShu& p, const FileTypeSet& types = {}) {
    std::vector<int32_t> hits;
    for (const auto& [path, id] : ids)
      if (Row(p, id, types) == 1) hits.push_back(id);
    return Paths(hits);
  }
};

TEST_F(RowMatching, TypeSets) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  // "*" accepts every name, which leaves the type set as the only thing that can reject a row.
  ASSERT_EQ(Prepare(p, r, L"*", kSearchWildcard, nullptr), 1);
  FileTypeSet every, zero, folders, pictures, withAll;
  folders.Set(255);
  pictures.Set(7);
  // Type 0 in a set lifts the restriction: with 0 and 7 set all 13 rows still match, although only
  // one has type 7. A set with nothing in it accepts every row too.
  withAll.Set(0);
  withAll.Set(7);
  (void)every;
  const size_t all = Matching(p, zero).size();
  EXPECT_EQ(all, ids.size());
  EXPECT_EQ(Matching(p, withAll).size(), all);
  const auto dirs = Matching(p, folders);
  EXPECT_EQ(dirs.size(), 6u);  // C:, Windows, System32, drivers, Program Files, App
  for (const auto& d : dirs) EXPECT_TRUE(engine->database.IsDir(Id(d))) << d;
  EXPECT_EQ(Matching(p, pictures), std::vector<std::string>{"C:\\pic.jpg"});
}

TEST_F(RowMatching, StemAndExtensionTargets) {
  struct Case {
    const char* name;
    int32_t target;
    const wchar_t* regex;
    int32_t match;
  };
  // Target 3 sees the text before the last dot, target 4 the text after it, and target 2 the whole
  // name. "a.tar.gz" gives "a.tar", "gz" and "a.tar.gz". Without a dot the stem is the whole name
  // and the extension is empty, which is why "^$" matches "archive" under target 4.
  const Case cases[] = {
      {"archive", 4, L"^$", 1},        {"archive", 4, L"arch", 0},  {"archive", 3, L"^archive$", 1},
      {"a.tar.gz", 3, L"^a\\.tar$", 1}, {"a.tar.gz", 4, L"^gz$", 1}, {"a.tar.gz", 2, L"^a\\.tar\\.gz$", 1},
      {"a.tar.gz", 3, L"gz", 0},
  };
  StageResult& r = NewResult();
  for (const Case& c : cases) {
    rg_BingHangSouSuoCanShu p;
    ASSERT_EQ(Prepare(p, r, c.regex, kSearchRegex, nullptr, c.target), 1);
    EXPECT_EQ(p.MatchName(c.name, int32_t(strlen(c.name)), 0, 0), c.match)
        << c.name << " target " << c.target << " " << zem::Utf16ToUtf8(c.regex);
  }
}

TEST_F(RowMatching, PathPlanEntries) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  ASSERT_EQ(Prepare(p, r, L"windows\\system32\\*.dll", kSearchWildcard, nullptr), 1);
  ASSERT_EQ(p.pathPlansValid, 1);
  ASSERT_EQ(p.anchorMasks.size(), 2u);
  EXPECT_EQ(p.entryChainLength[0], 0);  // ".dll", no chain
  EXPECT_EQ(p.entryChainLength[1], 1);  // "system32" under "windows"
  // "*" also crosses backslashes, so the file one folder deeper in "drivers" is accepted. app.dll
  // meets the ".dll" entry but has no "system32" above it, and one entry alone is not enough.
  EXPECT_EQ(PathPlansAccept(p, Id("C:\\Windows\\System32\\kernel32.dll")), 1);
  EXPECT_EQ(PathPlansAccept(p, Id("C:\\Windows\\System32\\drivers\\x.dll")), 1);
  EXPECT_EQ(PathPlansAccept(p, Id("C:\\Program Files\\App\\app.dll")), 0);
  // A term with wildcards spans the whole path; its plans chain up from the drive.
  rg_BingHangSouSuoCanShu whole;
  ASSERT_EQ(Prepare(whole, r, L"c:\\windows\\system32\\*.dll", kSearchWildcard, nullptr), 1);
  EXPECT_EQ(whole.pathPlansValid, 1);
  EXPECT_EQ(PathPlansAccept(whole, Id("C:\\Program Files\\App\\app.dll")), 0);
  EXPECT_EQ(Matching(whole), (std::vector<std::string>{"C:\\Windows\\System32\\drivers\\x.dll",
                                                       "C:\\Windows\\System32\\kernel32.dll"}));
}

TEST_F(RowMatching, PlansSwitchOffWithTheSameResults) {
  struct Case {
    const wchar_t* term;
    std::vector<std::string> expected;
  };
  // A wildcard inside a folder segment, or a trailing backslash, leaves the term without plans,
  // while a "*" in the last segment keeps them. "\\app\\" finds the file but not the folder App,
  // because a folder's own path has no backslash at its end.
  const Case cases[] = {
      {L"c:\\win?ows\\system32\\*.dll",
       {"C:\\Windows\\System32\\drivers\\x.dll", "C:\\Windows\\System32\\kernel32.dll"}},
      {L"c:\\w*s\\system32\\kernel32.dll", {"C:\\Windows\\System32\\kernel32.dll"}},
      {L"\\app\\", {"C:\\Program Files\\App\\app.dll"}},
  };
  StageResult& r = NewResult();
  for (const Case& c : cases) {
    rg_BingHangSouSuoCanShu p;
    ASSERT_EQ(Prepare(p, r, c.term, kSearchWildcard, nullptr), 1);
    EXPECT_EQ(p.fullPath, 1);
    EXPECT_EQ(p.pathPlansValid, 0) << zem::Utf16ToUtf8(c.term);
    EXPECT_EQ(Matching(p), c.expected) << zem::Utf16ToUtf8(c.term);
  }
}

TEST_F(RowMatching, AliasCountsInNameModeOnly) {
  const FileId notes = Id("C:\\Windows\\notes.txt");
  auto& db = engine->database;
  engine->lock.WriteLock();
  // The length is in bytes: three characters of three bytes each make 9. The alias is stored as an
  // index into the name store, so the text has to be added there first.
  ASSERT_EQ(db.SetAlias(notes, db.NameStore().FindOrAddName({"备忘录", 9})), 1);
  engine->lock.WriteUnlock();
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu name, path;
  ASSERT_EQ(Prepare(name, r, L"备忘", kSearchWildcard, nullptr), 1);
  EXPECT_EQ(Row(name, notes), 1);
  // The backslash turns this into a path search, and a path is matched by the real name notes.txt,
  // so the alias that matched above does not count.
  ASSERT_EQ(Prepare(path, r, L"windows\\备忘", kSearchWildcard, nullptr), 1);
  EXPECT_EQ(Row(path, notes), 0);
}

TEST_F(RowMatching, NullRowsAndCancellationAtCheckpoints) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  ASSERT_EQ(Prepare(p, r, L"dll", kSearchWildcard, nullptr), 1);
  auto& db = engine->database;
  const FileTypeSet types;
  const FileId dll = Id("C:\\Program Files\\App\\app.dll");
  auto call = [&](int32_t position, const uint8_t* row) {
    return MatchFileRow(db, reinterpret_cast<intptr_t>(&p), 0, reinterpret_cast<intptr_t>(&types), 0, position, dll,
                        row, 0);
  };
  EXPECT_EQ(call(1, nullptr), 0);
  // A worker only raises this flag and returns 0; the message box waits for ReportWorkerFaults.
  EXPECT_EQ(p.nullRowFault.load(), 1);
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());  // no box from the row test
  p.ReportWorkerFaults();
  EXPECT_EQ(zem::TakeRecordedMessageBoxes().size(), 1u);
  // The new query cancels p, but the row test looks at that only where the position is a multiple
  // of 0x4000 (16384). 0x4001 leaves a remainder of 1, while 0x8000 is exactly twice 0x4000.
  r.input.SetQuery(L"newer", 0, nullptr);
  EXPECT_EQ(call(0x4001, db.GetLiveRow(dll)), 1);   // between checkpoints: still matched
  EXPECT_EQ(call(0x8000, db.GetLiveRow(dll)), -1);  // low 14 bits 0: stops
}

TEST_F(RowMatching, PatternOverItsMatchLimitIsNoMatch) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  ASSERT_EQ(Prepare(p, r, L"^(a+)+$", kSearchRegex, nullptr), 1);
  // Forty letters can be split among the nested repeats in 2^39 ways, and the final "b" makes each
  // of them fail.
  const std::string evil = std::string(40, 'a') + "b";
  EXPECT_EQ(p.MatchName(evil.c_str(), int32_t(evil.size()), 0, 0), 0);
  EXPECT_GE(p.matchLimitHits.load(), 1);
  // One limit hit does not disable the pattern: a later name is still matched as usual.
  const std::string fine = std::string(10, 'a');
  EXPECT_EQ(p.MatchName(fine.c_str(), int32_t(fine.size()), 0, 0), 1);
}

// The search's budget of match-limit hits: once spent, the search counts
// as stopped and further names cost no match at all.
TEST_F(RowMatching, MatchLimitHitsStopAtTheSearchsBudget) {
  StageResult& r = NewResult();
  rg_BingHangSouSuoCanShu p;
  ASSERT_EQ(Prepare(p, r, L"^(.*.*)*\\.$", kSearchRegex, nullptr), 1);
  EXPECT_EQ(p.IsCancelled(), 0);
  // The names end in ".txt", so the pattern's final dot can never match, and MatchName returns 0
  // whether or not it really ran. Only the hit counter tells the two apart.
  for (int i = 0; i < kRegexLimitHitBudget + 200; ++i) {
    const std::string name = "some file name number " + std::to_string(i) + ".txt";
    EXPECT_EQ(p.MatchName(name.c_str(), int32_t(name.size()), 0, 0), 0);
  }
  // The hit that goes past the budget is the last one counted. At one hit a name, the remaining
  // 199 names return 0 without running the pattern.
  EXPECT_EQ(p.matchLimitHits.load(), kRegexLimitHitBudget + 1) << "names past the budget were still matched";
  EXPECT_EQ(p.limitBudgetSpent.load(), 1);
  EXPECT_EQ(p.IsCancelled(), 1);
  rg_HaXiBiao7 error;
  p.LimitBudgetError(&error);
  EXPECT_EQ(error.GetText(kKeyErrorType), L"正则错误");
  EXPECT_EQ(error.GetText(kKeyErrorMessage), kRegexBudgetSpent);
}

// The highlighter matches what the search matches: the same UTF, caseless
// pattern under the same match limits. A text whose match costs more than
// the limit (the first branch backtracks 2^n steps before the second
// matches) is neither found by the search nor highlighted.
TEST_F(RowMatching, HighlightingFollowsTheSearchsMatchLimits) {
  StageResult& r = NewResult();
  const zem::Text pattern = L"^(?:(a+)+$|a+x)";
  rg_BingHangSouSuoCanShu p;
  ASSERT_EQ(Prepare(p, r, pattern, kSearchRegex, nullptr), 1);
  int32_t found = 0, limited = 0;
  for (int n = 4; n <= 30; n += 2) {
    const std::string name = std::string(size_t(n), 'a') + "x";
    const int32_t hitsBefore = p.matchLimitHits.load();
    const int matched = p.MatchName(name.c_str(), int32_t(name.size()), 0, 0);
    // Counts the names that moved the hit counter, so a plain mismatch is not taken for a limit.
    limited += p.matchLimitHits.load() != hitsBefore;
    found += matched;
    zem::TextArray pieces;
    HighlightRegex(r.settings, zem::Utf8ToUtf16(name), pattern, kTargetAuto, pieces);
    EXPECT_EQ(!pieces.empty(), matched == 1) << n << " a's";
  }
  // Both outcomes must occur; otherwise the comparison in the loop would have tested only one
  // side.
  EXPECT_GT(found, 0);
  EXPECT_GT(limited, 0) << "no text reached the match limit";
}

// Random paths and terms: the plans never reject a file the full match accepts.
TEST_F(RowMatching, PathPlansNeverRejectAFullMatch) {
  // The fixed seed gives the same paths and terms on each run, so a failure can be repeated.
  std::mt19937 rng(20261215);
  const std::vector<std::string> pieces = {"ab",   "Ba",  "zhong", "guo", "\xE4\xB8\xAD", "\xE5\x9B\xBD",
                                           "\xE6\x96\x87\xE4\xBB\xB6", "x1", "dll", ".txt", "Q",   "zg"};
  auto word = [&](int n) {
    std::string w;
    for (int i = 0; i < n; ++i) w += pieces[rng() % pieces.size()];
    return w;
  };
  std::vector<FileId> files;
  for (int i = 0; i < 300; ++i) {
    std::string path = "C:";
    const int depth = 1 + int(rng() % 4);
    for (int d = 0; d < depth; ++d) path += "\\" + word(1 + int(rng() % 2));
    // Add returns the existing row for a path it already knows, so the list can hold duplicates
    // and even folders.
    files.push_back(Add(path));
  }
  // The indexes built in SetUp do not know the new rows and must be rebuilt before the plans are
  // used.
  Finish();
  StageResult& r = NewResult();
  int planned = 0, accepted = 0;
  for (int t = 0; t < 150; ++t) {
    std::string term;
    const int segments = 2 + int(rng() % 2);
    for (int s = 0; s < segments; ++s) {
      std::string seg = pieces[rng() % pieces.size()];
      // % and / run left to right, so 1 to 1 + (size - 1) / 2 bytes remain: "zhong" becomes "z",
      // "zh" or "zho". A segment is never empty, but a multi-byte character can be cut in the
      // middle.
      if (rng() % 3 == 0) seg = seg.substr(0, 1 + rng() % seg.size() / 2 + 0);
      if (s == segments - 1 && rng() % 3 == 0) seg = "*" + seg;
      term += (s ? "\\" : "") + seg;
    }
    if (rng() % 4 == 0) term += " " + pieces[rng() % pieces.size()];
    rg_BingHangSouSuoCanShu p;
    ASSERT_EQ(Prepare(p, r, zem::Utf8ToUtf16(term), kSearchWildcard, nullptr), 1);
    if (!p.pathPlansValid) continue;
    ++planned;
    char buffer[4096];
    for (FileId id : files) {
      int32_t length = 0;
      uint64_t mask = 0;
      const char* path = engine->database.BuildPath(id, buffer, sizeof buffer, &length, &mask);
      if (!path || !p.MatchName(path, length, mask, 0)) continue;
      ++accepted;
      // Only this direction is required: the plans may accept a file that the full match then
      // rejects.
      EXPECT_EQ(PathPlansAccept(p, id), 1) << term << " on " << path;
    }
  }
  // Terms without plans are skipped above, so these floors keep the test from passing with hardly
  // anything compared.
  EXPECT_GT(planned, 50);
  EXPECT_GT(accepted, 20);
}

}  // namespace
