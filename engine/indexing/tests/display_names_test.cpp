// Display names: desktop.ini files in a temporary folder tree mirrored by
// rows of a small table (the rows' paths are the real paths), the bulk pass
// of a scan, the change tracker's operations, shortcut initials, and the
// name reference counts against a recount after every pass.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/database/tests/db_test_util.h"
#include "engine/foundation/win32.h"
#include "engine/indexing/rating/display_names.h"
#include "engine/textkit/files/tests/test_tree.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {
namespace {

using files_test::TempTree;
using rg_Zemlok_WenJianMing::EntryRefCount;

// Rules that claim the rows listed.
class FakeAliases final : public SystemAliasSource {
 public:
  bool HasSystemAliasRules() const override { return !rules.empty(); }
  bool FindSystemAlias(const rg_WenJianShuJuKu&, FileId id, std::string_view* alias) const override {
    auto it = rules.find(id);
    if (it == rules.end()) return false;
    *alias = it->second;
    return true;
  }
  std::map<FileId, std::string> rules;
};

std::string Utf16Le(const std::wstring& text) {
  std::string out = "\xFF\xFE";
  for (wchar_t c : text) {
    out.push_back(char(c & 0xFF));
    out.push_back(char((c >> 8) & 0xFF));
  }
  return out;
}

Text ExePath() {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  return exe;
}

class DisplayNames : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    dbtest::EnableAllFields(db);
    db.SetOwner(&owner);
    db.ResetFieldTable();
    resource = L"@" + ExePath() + L",-";
  }
  void TearDown() override { EXPECT_EQ(dbtest::TakeBoxes(), 0u); }

  // Rows for every component of a path below the temporary tree (made as
  // needed); the id of the last one.
  FileId Row(const Text& relative, bool dir) {
    const Text full = tree.Path(relative);
    FileId parent = -1;
    size_t begin = 0;
    while (begin < full.size()) {
      size_t end = full.find(L'\\', begin);
      if (end == Text::npos) end = full.size();
      const std::string name = zem::Utf16ToUtf8(full.substr(begin, end - begin));
      const bool last = end >= full.size();
      FileId found = -1;
      for (FileId id = 0; id < db.RowCount() && found < 0; ++id)
        if (db.IsIdValid(id) && db.GetParent(id) == parent && db.GetNameText(id) == zem::Utf8ToUtf16(name))
          found = id;
      parent = found >= 0 ? found : dbtest::AddRow(db, name, parent, last ? dir : true);
      begin = end + 1;
    }
    return parent;
  }
  std::string Alias(FileId id) const {
    const auto v = db.GetAliasView(id);
    return v.empty() ? std::string() : std::string(v.bytes, size_t(v.length));
  }
  // Every stored count equals the references of the live rows.
  void ExpectCountsMatchRecount() const {
    std::map<int32_t, uint32_t> refs;
    for (FileId id = 0; id < db.RowCount(); ++id) {
      if (!db.IsIdValid(id)) continue;
      ++refs[db.GetNameIndex(id)];
      if (db.GetAliasNameIndex(id) >= 0) ++refs[db.GetAliasNameIndex(id)];
    }
    const auto& store = db.NameStore();
    for (int32_t i = 0; i < store.count(); ++i) {
      const auto* e = store.Entry(i);
      const uint32_t expected = refs.count(i) ? refs.at(i) : 0;
      EXPECT_EQ(e ? EntryRefCount(e) : 0u, expected) << "name " << i;
    }
  }
  // The name map a rebuild builds over the whole store before a scan.
  void FillMap() {
    const auto& store = db.NameStore();
    for (int32_t i = 0; i < store.count(); ++i)
      if (const auto* e = store.Entry(i)) names.Put(rg_Zemlok_WenJianMing::EntryBytes(e), rg_Zemlok_WenJianMing::EntryLength(e), i);
  }

  TempTree tree;
  dbtest::TestOwner owner;
  rg_WenJianShuJuKu db;
  NameIndexMap names;
  Text resource;  // "@<test program>,-" (strings 101 and 102)
};

TEST_F(DisplayNames, ScanPassNamesFoldersAndFiles) {
  // A: UTF-16 with BOM, indirect folder name, a capitalised file key.
  tree.WriteFile(L"A\\desktop.ini", Utf16Le(L"[.ShellClassInfo]\r\nLocalizedResourceName=" + resource +
                                            L"101\r\n[LocalizedFileNames]\r\nREPORT.TXT=" + resource +
                                            L"102\r\nplain.txt=Plain Name\r\n"));
  tree.WriteFile(L"A\\report.txt", "x");
  tree.WriteFile(L"A\\plain.txt", "x");
  tree.WriteFile(L"A\\other.txt", "x");
  // B: UTF-8, a plain value, the file's name in capitals.
  tree.WriteFile(L"B\\DESKTOP.INI", "\xEF\xBB\xBF[.ShellClassInfo]\nLocalizedResourceName=下载文件\n");
  // C: a folder named desktop.ini, holding an INI of its own.
  tree.WriteFile(L"C\\desktop.ini\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=Wrong\n");
  // D: not INI; E: a value that does not resolve; F: claimed by a rule.
  tree.WriteFile(L"D\\desktop.ini", "LocalizedResourceName=No section\n");
  tree.WriteFile(L"E\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=" +
                                        zem::Utf16ToUtf8(resource) + "999\n");
  tree.WriteFile(L"F\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=Not this\n[LocalizedFileNames]\nf.txt=Nor this\n");
  tree.WriteFile(L"F\\f.txt", "x");

  // A is older than the scan; its desktop.ini row is new and names it.
  const FileId a = Row(L"A", true);
  const FileId first = db.RowCount();
  const FileId aIni = Row(L"A\\desktop.ini", false), report = Row(L"A\\report.txt", false);
  const FileId plain = Row(L"A\\plain.txt", false), other = Row(L"A\\other.txt", false);
  const FileId b = Row(L"B", true), bIni = Row(L"B\\DESKTOP.INI", false);
  const FileId c = Row(L"C", true), cDir = Row(L"C\\desktop.ini", true);
  Row(L"C\\desktop.ini\\desktop.ini", false);
  const FileId d = Row(L"D", true), e = Row(L"E", true), f = Row(L"F", true), fTxt = Row(L"F\\f.txt", false);
  Row(L"D\\desktop.ini", false);
  Row(L"E\\desktop.ini", false);
  Row(L"F\\desktop.ini", false);
  const FileId missing = Row(L"G\\desktop.ini", false);  // no such file
  (void)aIni;
  (void)bIni;
  (void)missing;
  ASSERT_TRUE(SetAliasText(db, a, "old alias"));  // replaced, its name released

  FakeAliases aliases;
  aliases.rules[f] = "rule F";
  aliases.rules[fTxt] = "rule f.txt";
  FillMap();
  ApplyDesktopIniNames(db, first, names, &aliases);

  EXPECT_EQ(Alias(a), "Localized Folder");
  EXPECT_EQ(Alias(report), "Localized File");
  EXPECT_EQ(Alias(plain), "Plain Name");
  EXPECT_EQ(Alias(other), "");
  EXPECT_EQ(Alias(b), "下载文件");
  EXPECT_EQ(Alias(c), "");
  EXPECT_EQ(Alias(cDir), "Wrong");  // its own desktop.ini names it, not its parent
  EXPECT_EQ(Alias(d), "");
  EXPECT_EQ(Alias(e), "");
  EXPECT_EQ(Alias(f), "");  // the rule's alias comes later, in the alias pass
  EXPECT_EQ(Alias(fTxt), "");
  ExpectCountsMatchRecount();
}

TEST_F(DisplayNames, NothingWithoutTheAliasField) {
  rg_WenJianShuJuKu plain;
  plain.SetOwner(&owner);
  plain.ResetFieldTable();
  tree.WriteFile(L"A\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=X\n");
  const FileId parent = dbtest::AddRow(plain, "A", -1, true);
  dbtest::AddRow(plain, "desktop.ini", parent, false);
  ApplyDesktopIniNames(plain, 0, names, nullptr);
  EXPECT_EQ(plain.GetAliasNameIndex(parent), -1);
  EXPECT_FALSE(SetAliasText(plain, parent, "x"));
  EXPECT_EQ(plain.NameStore().View(plain.NameStore().count() - 1).length, 0) << "the refused name is released";
}

TEST_F(DisplayNames, ChangeTrackerOperations) {
  tree.WriteFile(L"A\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=Folder A\n[LocalizedFileNames]\n"
                                    "Report.txt=Report A\nclaimed.txt=Not used\n");
  tree.WriteFile(L"A\\report.txt", "x");
  const FileId a = Row(L"A", true), report = Row(L"A\\report.txt", false);
  const FileId claimed = Row(L"A\\claimed.txt", false), sub = Row(L"A\\sub", true);
  ASSERT_TRUE(SetAliasText(db, report, "stale"));
  FakeAliases aliases;
  aliases.rules[claimed] = "system name";

  ApplyDesktopIniToFolder(db, a, tree.Path(L"A\\desktop.ini"), &aliases);
  EXPECT_EQ(Alias(a), "Folder A");
  EXPECT_EQ(Alias(report), "Report A");
  EXPECT_EQ(Alias(claimed), "");
  EXPECT_EQ(Alias(sub), "");
  ExpectCountsMatchRecount();

  // Not a folder, a missing file, a folder named desktop.ini: nothing.
  ApplyDesktopIniToFolder(db, report, tree.Path(L"A\\desktop.ini"), &aliases);
  EXPECT_EQ(Alias(report), "Report A");
  tree.MakeFolder(L"A\\sub\\desktop.ini");
  ApplyDesktopIniToFolder(db, sub, tree.Path(L"A\\sub\\desktop.ini"), &aliases);
  EXPECT_EQ(Alias(sub), "");
  tree.WriteFile(L"Big\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=Big\n;" +
                                          std::string(size_t(kMaxDesktopIniBytes), 'x') + "\n");
  const FileId big = Row(L"Big", true);
  ApplyDesktopIniToFolder(db, big, tree.Path(L"Big\\desktop.ini"), &aliases);
  EXPECT_EQ(Alias(big), "") << "larger than 1 MiB";
  EXPECT_FALSE(ApplyLocalizedFileName(db, report, tree.Path(L"A\\none.ini"), L"report.txt"));
  EXPECT_EQ(Alias(report), "Report A");  // kept when nothing resolves

  // One file: its lower-cased name looked up, the old alias replaced
  // (SetAliasText itself releases the alias it replaces).
  ASSERT_TRUE(SetAliasText(db, report, "again stale"));
  ExpectCountsMatchRecount();
  EXPECT_TRUE(ApplyLocalizedFileName(db, report, tree.Path(L"A\\desktop.ini"), L"report.txt"));
  EXPECT_EQ(Alias(report), "Report A");
  EXPECT_FALSE(ApplyLocalizedFileName(db, report, tree.Path(L"A\\desktop.ini"), L"Report.txt"));
  ExpectCountsMatchRecount();
}

TEST_F(DisplayNames, NewEntries) {
  tree.WriteFile(L"A\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=Folder A\n[LocalizedFileNames]\n"
                                    "new.txt=New File\n");
  const FileId a = Row(L"A", true);
  InitialsPattern pattern;
  ASSERT_NE(pattern.Code(), nullptr);
  FakeAliases aliases;
  auto add = [&](const Text& relative, bool dir) {
    const FileId id = Row(relative, dir);
    UpdateDisplayNamesForNewEntry(db, id, dir, tree.Path(relative), pattern.Code(), pattern.MatchData(), &aliases);
    return id;
  };
  // A new file named by its folder's desktop.ini; the desktop.ini itself
  // names its folder; a new folder reads its own desktop.ini.
  const FileId file = add(L"A\\new.txt", false);
  EXPECT_EQ(Alias(file), "New File");
  EXPECT_EQ(Alias(a), "");
  add(L"A\\desktop.ini", false);
  EXPECT_EQ(Alias(a), "Folder A");
  tree.WriteFile(L"B\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=Folder B\n");
  const FileId b = add(L"B", true);
  EXPECT_EQ(Alias(b), "Folder B");

  // Shortcuts get initials and +5.
  struct Case {
    const wchar_t* name;
    const char* alias;
    int32_t rating;
  };
  const Case cases[] = {{L"Photo Editor Pro.lnk", "PEP", 5},
                        {L"2048 Game Launcher.lnk", "2048GL", 5},
                        {L"my app.LNK", "ma", 5},
                        {L"notepad.lnk", "", 0},
                        {L".lnk", "", 0}};
  for (const Case& c : cases) {
    const FileId id = add(Text(L"L\\") + c.name, false);
    EXPECT_EQ(Alias(id), c.alias) << c.alias;
    EXPECT_EQ(int16_t(db.GetRating(id)), c.rating) << c.alias;
  }
  const FileId folderLink = add(L"L\\My Folder.lnk", true);
  EXPECT_EQ(Alias(folderLink), "");

  // A system alias wins over desktop.ini and initials, with +5.
  const FileId pending = Row(L"A\\Big Tool.lnk", false);
  aliases.rules[pending] = "系统别名";
  UpdateDisplayNamesForNewEntry(db, pending, false, tree.Path(L"A\\Big Tool.lnk"), pattern.Code(),
                                pattern.MatchData(), &aliases);
  EXPECT_EQ(Alias(pending), "系统别名");
  EXPECT_EQ(int16_t(db.GetRating(pending)), 5);
  ExpectCountsMatchRecount();
}

TEST_F(DisplayNames, UpdaterForTheChangeTracker) {
  FakeAliases aliases;
  DisplayNameUpdater updater(&aliases);
  const FileId link = Row(L"L\\Photo Editor Pro.lnk", false);
  updater.UpdateDisplayNamesForNewEntry(db, link, 0, tree.Path(L"L\\Photo Editor Pro.lnk"));
  EXPECT_EQ(Alias(link), "PEP");
  tree.WriteFile(L"L\\desktop.ini", "[.ShellClassInfo]\nLocalizedResourceName=Links\n");
  const FileId folder = db.GetParent(link);
  updater.ApplyDesktopIniToFolder(db, folder, tree.Path(L"L\\desktop.ini"));
  EXPECT_EQ(Alias(folder), "Links");
  ExpectCountsMatchRecount();
}

TEST(DisplayNamesInitials, Pieces) {
  InitialsPattern p;
  struct Case {
    const wchar_t* name;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {L"Photo Editor Pro", L"PEP"}, {L"2048 Game Launcher", L"2048GL"}, {L"my app", L"ma"},
      {L"notepad", L""},             {L"PhotoShop", L""},                 {L"Visual Studio Code", L"VSC"},
      {L"a", L""},                   {L"", L""},                          {L"x-1 y", L"x1y"},
      {L"微信 App Ok", L"AO"},       {L"HTML Help", L"HTMLH"},
  };
  for (const Case& c : cases) EXPECT_EQ(MakeNameInitials(c.name, p.Code(), p.MatchData()), c.expected) << c.name;
  EXPECT_EQ(MakeNameInitials(L"Photo Editor Pro", p.Code(), nullptr), L"");
  EXPECT_EQ(MakeNameInitials(L"Photo Editor Pro", nullptr, p.MatchData()), L"");
}

}  // namespace
}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
