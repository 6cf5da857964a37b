// The rating rules on a fixed machine (system drive C, desktop
// C:\Users\u\Desktop\, LOCALAPPDATA C:\Users\u\AppData\Local): the rule
// lists InitRules builds, each term of RateFile on the paths that show it,
// clamping, and the same answers from eight threads as from one.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/indexing/rating/path_heuristics.h"
#include "engine/indexing/rating/rating.h"
#include "engine/indexing/tests/rating_fakes.h"
#include "engine/textkit/text/feature_mask.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {
namespace {

using testing_support::DictionaryRegistry;
using testing_support::FakeEnvironment;

// Mask of the full path, separators included, with * and ? named as the wildcard characters.
uint64_t MaskOf(const std::string& path) {
  uint64_t m = 0;
  zem::ComputeTextFeatureMask(&m, path.c_str(), zem::kEncodingUtf8, '*', '?', 0);
  return m;
}

// The mask of the names alone (as a row and its ancestors give it): no
// separator bits.
uint64_t NamesMaskOf(const std::string& path) {
  uint64_t all = 0;
  size_t begin = 0;
  // The <= lets an empty path, or the empty piece after a final backslash, have its turn. For
  // "C:\a" begin goes 0, 3, 5 and the loop ends past the size of 4.
  while (begin <= path.size()) {
    size_t end = path.find('\\', begin);
    if (end == std::string::npos) end = path.size();
    const std::string piece = path.substr(begin, end - begin);
    uint64_t m = 0;
    zem::ComputeTextFeatureMask(&m, piece.c_str(), zem::kEncodingUtf8, '*', '?', 0);
    // Joined with OR, so a bit set by one name stays set for the whole path.
    all |= m;
    begin = end + 1;
  }
  return all;
}

// A path ending in a backslash gives an empty name; one without a backslash is its own name.
std::string NameOf(const std::string& path) {
  const size_t cut = path.rfind('\\');
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The helpers R, X, Q and Rate each call one scoring step of the same rater, so a test can check a
// term alone or the whole sum.
class RatingRules : public ::testing::Test {
 protected:
  RatingRules() : rater(env, registry) {}
  // Scores a path with three different masks and expects one answer. The checks are EXPECT, since
  // ASSERT cannot be used in a function that returns a value.
  int32_t R(const std::string& path) const {
    const int32_t withMask = rater.PathRuleScore(path.data(), int32_t(path.size()), MaskOf(path));
    // The pre-filter never changes the answer: no mask, or a mask of the
    // names alone, give the same score.
    EXPECT_EQ(withMask, rater.PathRuleScore(path.data(), int32_t(path.size()), 0)) << path;
    EXPECT_EQ(withMask, rater.PathRuleScore(path.data(), int32_t(path.size()), NamesMaskOf(path))) << path;
    return withMask;
  }
  int32_t X(const std::string& name, int32_t isDirectory = 0) const {
    return rater.ExtensionScore(name.data(), int32_t(name.size()), isDirectory);
  }
  // The feature is built from the very path that is passed beside it, and the two must stay a
  // pair.
  int32_t Q(const std::string& path, int32_t isDirectory = 0) const {
    const std::string name = NameOf(path);
    const auto feature = BuildPathFeature(path.data(), int32_t(path.size()));
    return rater.ScorePrefixAndSegments(name.data(), int32_t(name.size()), path.data(), int32_t(path.size()),
                                        isDirectory, feature);
  }
  // Returns the raw 16-bit pattern, so callers cast it to int16_t before doing arithmetic or
  // comparing signs.
  int32_t Rate(const std::string& path, double modifyDate, int32_t isDirectory = 0) const {
    const std::string name = NameOf(path);
    return rater.RateFile(name.data(), int32_t(name.size()), path.data(), int32_t(path.size()), isDirectory,
                          modifyDate, MaskOf(path));
  }

  // Members are built in the order they are declared, so env and registry must stay above rater,
  // whose constructor takes both.
  FakeEnvironment env;
  DictionaryRegistry registry;
  rg_WenJianPingFenLei rater;
};

// The order is part of the behaviour, because the first rule that matches decides. Word.lnk on the
// desktop matches both "*.lnk" and "*" there and gets 80 from the earlier one, not 1 from the
// later.
TEST_F(RatingRules, InitRulesBuildsTheListsInOrder) {
  std::vector<std::string> negative, other;
  for (const auto& r : rater.NegativePathRules()) negative.push_back(r.pattern);
  for (const auto& r : rater.OtherPathRules()) other.push_back(r.pattern);
  const std::vector<std::string> expectedNegative = {
      "C:\\Users\\u\\AppData\\Local\\Temp\\", "?:\\$RECYCLE.BIN\\*", "C:\\Windows\\", "C:\\Windows\\system32\\",
      "?:\\Program Files (x86)\\*.dll",       "?:\\Program Files\\*.dll", "*\\.git\\**"};
  const std::vector<std::string> expectedOther = {
      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\*.lnk",
      "C:\\Users\\u\\Desktop\\*.lnk",
      "*\\wxid_*\\msg\\file\\*\\*",
      "C:\\Users\\u\\Desktop\\*",
      "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\",
      "C:\\Users\\u\\Documents\\",
      "C:\\Users\\u\\Favorites\\",
      "C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\",
      "C:\\Windows\\System32\\drivers\\etc\\*",
      "C:\\Windows\\System32\\*.exe",
      "C:\\Windows\\SysWOW64\\*.exe"};
  EXPECT_EQ(negative, expectedNegative);
  EXPECT_EQ(other, expectedOther);
  // The first score is for a path as long as its pattern, the second for a longer one.
  EXPECT_EQ(rater.NegativePathRules()[0].firstScore, -80);
  EXPECT_EQ(rater.NegativePathRules()[0].secondScore, -50);
  EXPECT_EQ(rater.OtherPathRules()[2].secondScore, 1);

  std::vector<std::string> prefixes;
  for (const auto& r : rater.PrefixRules()) prefixes.push_back(r.prefix);
  const std::vector<std::string> expectedPrefixes = {
      "C:\\Windows\\Installer\\",          "C:\\Program Files\\WindowsApps\\", "C:\\ProgramData\\Package Cache\\",
      "C:\\Users\\u\\AppData\\Local\\Temp\\", "C:\\Users\\u\\Downloads\\",       "C:\\Users\\u\\AppData\\Local\\",
      "C:\\Program Files\\",               "C:\\Program Files (x86)\\"};
  EXPECT_EQ(prefixes, expectedPrefixes);
  // Restricts this prefix to programs: below AppData\Local app.exe earns 20 and app.dll nothing,
  // while Downloads rewards a .zip too. The Temp prefix must stay ahead of this one, which would
  // otherwise catch its files.
  EXPECT_EQ(rater.PrefixRules()[5].executablesOnly, 1);
  EXPECT_EQ(rater.PrefixRules()[4].executablesOnly, 0);
  EXPECT_EQ(rater.PrefixRules()[0].driveLetter, 'C');

  std::vector<std::string> segments;
  for (const auto& r : rater.SegmentRules()) segments.push_back(r.name);
  EXPECT_EQ(segments, (std::vector<std::string>{"node_modules", "GPUCache", "INetCache", "xwechat_files", "IM File"}));

  // 93 extensions; "doc", named twice in the table, is one key.
  const auto& keys = rater.ExtensionKeys();
  // A duplicate in the source table must not produce a second key, or the count would be 94.
  EXPECT_EQ(keys.size(), 93u);
  EXPECT_EQ(std::count(keys.begin(), keys.end(), "doc"), 1);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  // A missing extension gives a null pointer, hence the ASSERT before the value is read. Keys are
  // matched with case, so "LNK" is not found although "lnk" has a score.
  ASSERT_NE(rater.FindExtensionScore("lzma86"), nullptr);
  EXPECT_EQ(*rater.FindExtensionScore("lzma86"), 4);
  EXPECT_EQ(*rater.FindExtensionScore("001"), 4);
  EXPECT_EQ(rater.FindExtensionScore("LNK"), nullptr);
}

// The length decides between a rule's two scores. The desktop pattern "*.lnk" has 24 characters in
// full: a.lnk makes a path of 24 and gets 100, Word.lnk makes 27 and gets 80. Folder rules have no
// wildcard and so match nothing below the folder.
TEST_F(RatingRules, PathRuleScores) {
  struct Case {
    const char* path;
    int32_t expected;
  };
  const Case cases[] = {
      {"C:\\Users\\u\\Desktop\\Word.lnk", 80},           // rule 2, longer than its pattern
      {"C:\\Users\\u\\Desktop\\a.lnk", 100},             // as long as the pattern
      {"C:\\Users\\u\\Desktop\\notes.txt", 1},           // rule 4
      {"D:\\$RECYCLE.BIN\\S-1-5-21\\x.txt", -100},       // the negative rules come first
      {"D:\\$Recycle.Bin\\x.txt", 0},                    // patterns are case-sensitive
      {"C:\\Windows\\System32\\notepad.exe", 5},         // rule 10
      {"C:\\Windows\\SysWOW64\\a.exe", 8},               // rule 11, as long as its pattern
      {"C:\\Windows\\SysWOW64\\ab.exe", 4},
      {"C:\\Windows\\System32\\drivers\\etc\\hosts", 20},
      {"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Word.lnk", 80},
      {"E:\\src\\.git\\objects\\ab", -50},
      {"E:\\Program Files\\App\\x.dll", -3},
      {"E:\\Program Files\\App\\x.exe", 0},
      {"C:\\Users\\u\\Documents\\", 17},  // a folder rule matches only its own text
      {"C:\\Users\\u\\Documents\\a.doc", 0},
      {"C:\\Users\\u\\AppData\\Local\\Temp\\x.tmp", 0},
      {"E:\\u\\wxid_abc\\msg\\file\\2024-01\\a.pdf", 1},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(R(c.path), c.expected) << c.path;
}

// Files with no extension, an empty one or an unknown one get -50, and upper case counts as
// unknown: photo.jpg is 2, photo.JPG -50. Folders get 0 whatever their name. The registry is empty
// here, so no extension is excused for being registered.
TEST_F(RatingRules, ExtensionScores) {
  struct Case {
    const char* name;
    int32_t isDirectory;
    int32_t expected;
  };
  const Case cases[] = {
      {"Word.lnk", 0, 7}, {"notepad.exe", 0, 6}, {"README", 0, -50}, {"photo.JPG", 0, -50},
      {"photo.jpg", 0, 2}, {"a.", 0, -50},       {"any.thing", 1, 0}, {"README", 1, 0},
      {"x.unknown", 0, -50}, {"", 0, -50},
  };
  for (const Case& c : cases) EXPECT_EQ(X(c.name, c.isDirectory), c.expected) << c.name;
}

// Drive G has no prefix rule, so those paths show the uninstaller and segment terms alone. The
// terms add up: GPUCache -20, node_modules -40 and unins000.exe -50 make -110. Uninstaller names
// ignore case, while prefixes and segments do not.
TEST_F(RatingRules, UninstallerPrefixAndSegmentScores) {
  struct Case {
    const char* path;
    int32_t isDirectory;
    int32_t expected;
  };
  const Case cases[] = {
      {"G:\\x\\unins000.exe", 0, -50},
      {"G:\\x\\uninstall.exe", 0, -50},
      {"G:\\x\\UNINSTALL.LNK", 0, -50},
      {"G:\\x\\unins-1.exe", 0, 0},
      {"G:\\x\\unins000.exe", 1, 0},
      {"C:\\Users\\u\\AppData\\Local\\Prog\\app.exe", 0, 20},
      {"C:\\Users\\u\\AppData\\Local\\Prog\\app.dll", 0, 0},
      {"C:\\Users\\u\\AppData\\Local\\Temp\\x.exe", 0, -30},  // prefix rule 4 comes first
      {"C:\\Users\\u\\AppData\\Local\\Temp", 1, -20},         // the folder itself: second score
      {"C:\\Users\\u\\Downloads\\a.zip", 0, 20},
      {"C:\\Users\\u\\Downloads", 1, 30},
      {"c:\\Users\\u\\Downloads\\a.zip", 0, 0},  // prefixes compare bytes with case
      {"C:\\Windows\\Installer\\x.msi", 0, -60},
      {"C:\\Program Files\\App\\app.exe", 0, 20},
      {"C:\\Program Files (x86)\\App\\app.exe", 0, 20},
      {"G:\\a\\NODE_MODULES\\b\\node_modules\\c.js", 0, -40},  // once however often
      {"G:\\a\\node_modulesx\\c.js", 0, 0},
      {"G:\\x\\GPUCache\\data_0", 0, -20},
      {"G:\\x\\IM File\\a.txt", 0, 20},
      {"G:\\xwechat_files\\a.txt", 0, 25},
      {"G:\\x\\GPUCache\\node_modules\\unins000.exe", 0, -110},
      {"", 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Q(c.path, c.isDirectory), c.expected) << c.path;
}

// Both ends of each band are tested. The upper ends are 5, 15, 30, 90, 180, 365 and 730 days, and
// a date in the future counts as fresh.
TEST_F(RatingRules, AgeBonusByDays) {
  struct Case {
    double days;
    int32_t expected;
  };
  const Case cases[] = {{-3, 5},  {0, 5},   {5, 5},    {6, 4},    {15, 4},   {16, 3},  {30, 3},  {31, 2},
                        {90, 2},  {91, 1},  {180, 1},  {181, -1}, {365, -1}, {366, -2}, {730, -2}, {731, -5},
                        {5.9999, 5}, {20000, -5}};
  // Only whole days count: 5.9999 days is about 8.6 seconds short of six and still earns 5.
  for (const Case& c : cases) EXPECT_EQ(AgeBonus(env.now, env.now - c.days), c.expected) << c.days;
  // Half a second short of 731 days counts as 731.
  EXPECT_EQ(AgeBonus(env.now, env.now - 731 + 0.4 / 86400.0), -5);
  // Converting a double this far out of range to an integer would be undefined behaviour in C++,
  // so the clamp has to come first.
  EXPECT_EQ(AgeBonus(env.now, -1e300), -5);  // clamped, not overflowed
}

TEST_F(RatingRules, RateFileSumsTheTermsAndTheDriveBonus) {
  // Paths equal but for the drive letter differ by the drive bonus only.
  const int32_t g = int16_t(Rate("G:\\docs1\\x.txt", env.now));
  EXPECT_EQ(int16_t(Rate("D:\\docs1\\x.txt", env.now)) - g, 3);
  EXPECT_EQ(int16_t(Rate("E:\\docs1\\x.txt", env.now)) - g, 2);
  EXPECT_EQ(int16_t(Rate("F:\\docs1\\x.txt", env.now)) - g, 1);
  EXPECT_EQ(int16_t(Rate("Z:\\docs1\\x.txt", env.now)) - g, 0);

  // The whole sum for one path: R 80, X 7, heuristics, 4 separators, no
  // drive bonus, age +5, no prefix or segment rule.
  const std::string word = "C:\\Users\\u\\Desktop\\Word.lnk";
  // Taken from the scorer and not written as a number, so changed heuristic weights do not upset
  // this sum. What remains is fixed: 80 + 7 - 4 + 5 = 88 above h.
  const int32_t h = PathHeuristicScore(word.data(), int32_t(word.size()));
  EXPECT_EQ(int16_t(Rate(word, env.now)), 80 + 7 + h - 4 + 0 + 5 + 0);
  // A folder of the same name: no extension score.
  EXPECT_EQ(int16_t(Rate(word, env.now, 1)), 80 + 0 + h - 4 + 5);
}

TEST_F(RatingRules, ClampsAtTheBounds) {
  // No built-in path rule matches G:\a.txt, so the search gets as far as this added one. 40000 is
  // above the 16-bit maximum of 32767 and must stop there, not wrap to a negative rating.
  rater.AddPathRule(L"*", 40000, 40000);
  EXPECT_EQ(Rate("G:\\a.txt", env.now), 0x7FFF);
  // A second rater is needed because the first now has a "*" rule worth 40000, which would match
  // first.
  rg_WenJianPingFenLei low(env, registry);
  low.AddPathRule(L"*", -40000, -40000);
  const std::string p = "G:\\a.txt";
  EXPECT_EQ(low.RateFile("a.txt", 5, p.data(), int32_t(p.size()), 0, env.now, 0), 0x8000);
  // The result is the two's complement pattern of the clamped value, so -1 becomes 0xFFFF, and
  // both limits can be reached without being changed.
  EXPECT_EQ(ClampRating(-32768), 0x8000);
  EXPECT_EQ(ClampRating(-32767), 0x8001);
  EXPECT_EQ(ClampRating(32766), 0x7FFE);
  EXPECT_EQ(ClampRating(32767), 0x7FFF);
  EXPECT_EQ(ClampRating(-1), 0xFFFF);
}

TEST_F(RatingRules, AnyInputYieldsAValue) {
  // Null pointers are allowed together with a length of 0.
  EXPECT_NO_FATAL_FAILURE(rater.RateFile(nullptr, 0, nullptr, 0, 0, 0, 0));
  EXPECT_NO_FATAL_FAILURE(rater.RateFile("", 0, "", 0, 1, env.now, 0));
  // Separators, colons and wildcard characters in the path itself are plain text to be scored, and
  // must not upset the parsing.
  const std::string junk = "\\\\\\::..**??";
  EXPECT_NO_FATAL_FAILURE(rater.RateFile(junk.data(), int32_t(junk.size()), junk.data(), int32_t(junk.size()), 0,
                                         env.now, MaskOf(junk)));
  // A path that is not terminated where its length ends.
  const std::string longer = "C:\\Users\\u\\Desktop\\a.lnkXYZ";
  // The length leaves out "XYZ", so the path ends in a.lnk and is as long as the pattern: 100.
  // Reading on to the terminator would miss the .lnk rule.
  EXPECT_EQ(rater.PathRuleScore(longer.data(), int32_t(longer.size()) - 3, 0), 100);
}

TEST(RatingRulesMissingFolders, EmptyFolderTextsLeaveTheirRulesOut) {
  FakeEnvironment env;
  // The maps must be emptied before the rater is built, since its constructor turns their texts
  // into rules. The drive letter and user name stay set.
  env.folders.clear();
  env.csidl.clear();
  env.variables.clear();
  DictionaryRegistry registry;
  rg_WenJianPingFenLei rater(env, registry);
  // Rules 1, 3, 9, 10, 11 and 13, 16, 17, 18 stay.
  EXPECT_EQ(rater.OtherPathRules().size(), 5u);
  // The Temp, Windows and system32 folder rules drop out of the seven, leaving the recycle bin,
  // the two Program Files patterns and .git.
  EXPECT_EQ(rater.NegativePathRules().size(), 4u);
  // Had an empty folder text been joined to its pattern, "*.lnk" or "*" would remain and match
  // these paths anywhere.
  for (const std::string p : {"G:\\x\\foo.lnk", "G:\\x\\foo.txt", "C:\\foo.lnk"}) {
    EXPECT_EQ(rater.PathRuleScore(p.data(), int32_t(p.size()), 0), 0) << p;
  }
  // Prefix rules from empty variables start with a backslash and match no
  // stored path (those start with a drive letter); USERPROFILE falls back to the drive and the user name.
  EXPECT_EQ(rater.PrefixRules()[4].prefix, "C:\\Users\\u\\Downloads\\");
  EXPECT_EQ(rater.PrefixRules()[0].prefix, "\\Installer\\");
  // The path contains "\Installer\", but a prefix is compared from the first byte, where C meets a
  // backslash. With the variables set, this folder would cost 60.
  const std::string exe = "C:\\Windows\\Installer\\x.exe";
  const auto feature = BuildPathFeature(exe.data(), int32_t(exe.size()));
  EXPECT_EQ(rater.ScorePrefixAndSegments("x.exe", 5, exe.data(), int32_t(exe.size()), 0, feature), 0);
}

// Without a drive letter the patterns begin with a colon, which no path starting with a letter can
// match. notepad.exe, worth 5 on the normal machine, therefore gets 0.
TEST(RatingRulesMissingFolders, UnknownSystemDriveRulesNeverMatch) {
  FakeEnvironment env;
  env.drive = 0;
  DictionaryRegistry registry;
  rg_WenJianPingFenLei rater(env, registry);
  EXPECT_EQ(rater.OtherPathRules()[0].pattern, ":\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\*.lnk");
  const std::string p = "C:\\Windows\\System32\\notepad.exe";
  EXPECT_EQ(rater.PathRuleScore(p.data(), int32_t(p.size()), 0), 0);
}

// Ratings are first computed on one thread and then repeated on eight against the same rater with
// no lock, so scoring must not change shared state.
TEST_F(RatingRules, SameRatingsFromEightThreads) {
  std::vector<std::string> paths;
  const char* const folders[] = {"C:\\Users\\u\\Desktop", "C:\\Windows\\System32", "D:\\$RECYCLE.BIN\\S-1",
                                 "E:\\proj\\node_modules\\x", "C:\\Users\\u\\AppData\\Local\\Temp", "F:\\下载",
                                 "C:\\Program Files\\App", "G:\\build\\obj"};
  const char* const names[] = {"a.lnk", "notepad.exe", "unins000.exe", "0123456789abcdef0123456789abcdef.tmp",
                               "报告2024.docx", "README", "photo.JPG", "x.dll", "setup_log.txt"};
  // Eight folders times nine names give 72 paths, mixing path, prefix, segment, uninstaller and
  // heuristic terms.
  for (const char* f : folders)
    for (const char* n : names) paths.push_back(std::string(f) + "\\" + n);
  std::vector<uint16_t> expected;
  for (const auto& p : paths) expected.push_back(uint16_t(Rate(p, env.now - 10)));
  // A rating stuck at the upper clamp would hide differences in the terms beneath it.
  for (uint16_t v : expected) EXPECT_NE(v, 0x7FFF);
  std::vector<std::vector<uint16_t>> got(8);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      // Each thread appends to its own vector, 20 rounds of 72 ratings, so the results need no
      // lock either.
      for (int round = 0; round < 20; ++round)
        for (const auto& p : paths) got[size_t(t)].push_back(uint16_t(Rate(p, env.now - 10)));
    });
  for (auto& th : threads) th.join();
  // Compared after the joins; i % paths.size() leads from a position in any round back to its
  // path.
  for (int t = 0; t < 8; ++t)
    for (size_t i = 0; i < got[size_t(t)].size(); ++i)
      ASSERT_EQ(got[size_t(t)][i], expected[i % paths.size()]) << paths[i % paths.size()];
}

TEST_F(RatingRules, CopyFromKeepsEveryRule) {
  rg_WenJianPingFenLei copy(env, registry);
  // Emptied first, so that the rules found afterwards can only have come from CopyFrom and not
  // from the copy's own constructor.
  copy.Destruct();
  EXPECT_TRUE(copy.OtherPathRules().empty());
  copy.CopyFrom(rater);
  // One path with a bonus rule, one with a negative rule and one that matches no path rule.
  for (const std::string p : {"C:\\Users\\u\\Desktop\\Word.lnk", "D:\\$RECYCLE.BIN\\x", "G:\\a\\b.txt"}) {
    // The fixed name need not belong to the path: both raters get the same arguments, so a
    // difference can only come from their rules.
    EXPECT_EQ(copy.RateFile("b.txt", 5, p.data(), int32_t(p.size()), 0, env.now, 0),
              rater.RateFile("b.txt", 5, p.data(), int32_t(p.size()), 0, env.now, 0))
        << p;
  }
}

}  // namespace
}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
