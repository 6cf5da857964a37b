// System alias rules over a small file table: variables of the running
// system, anchors at each depth, wildcard-only patterns, precedence, equal
// patterns, byte-wise literal segments and rejected JSON.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/database/tests/db_test_util.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/indexing/walker/new_row_passes.h"
#include "engine/search/aliases/system_aliases.h"
#include "engine/textkit/files/drives.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace dbtest;
using rg_Zemlok_BieMingGuanLiQi::AnchorKey;
using rg_Zemlok_BieMingGuanLiQi::rg_JiTongBieMingGuanLiQi;

class SystemAliases : public ::testing::Test {
 protected:
  void SetUp() override {
    db.SetOwner(&owner);
    EnableAllFields(db);
    db.ResetFieldTable();
    const wchar_t letter = tolvar_file::GetSystemDriveLetter();
    ASSERT_NE(letter, 0);
    drive = std::string(1, char(letter)) + ":";
    user = zem::Utf16ToUtf8(zem::GetCurrentUserName());
    ASSERT_FALSE(user.empty());
    // <drive>:\Users\<user>\Desktop, <drive>:\Users\bob-x\Desktop, Q:\Desktop,
    // <drive>:\Temp\{a.txt, sub\b.txt}, Q:\Temp\c.txt, <drive>:\x.log ...
    root = AddRow(db, drive, -1, true);
    otherRoot = AddRow(db, "Q:", -1, true);
    const FileId users = AddRow(db, "Users", root, true);
    const FileId me = AddRow(db, user, users, true);
    myDesktop = AddRow(db, "Desktop", me, true);
    const FileId bob = AddRow(db, "bob-x", users, true);
    bobDesktop = AddRow(db, "Desktop", bob, true);
    qDesktop = AddRow(db, "Desktop", otherRoot, true);
    upperDesktop = AddRow(db, "DESKTOP", bob, false);
    temp = AddRow(db, "Temp", root, true);
    a = AddRow(db, "a.txt", temp, false);
    sub = AddRow(db, "sub", temp, true);
    b = AddRow(db, "b.txt", sub, false);
    qTemp = AddRow(db, "Temp", otherRoot, true);
    c = AddRow(db, "c.txt", qTemp, false);
    xlog = AddRow(db, "x.log", root, false);
    logs = AddRow(db, "logs", root, true);
    ylog = AddRow(db, "y.log", logs, false);
    fullWidth = AddRow(db, "\xEF\xBC\xA1\xEF\xBC\xA2\xEF\xBC\xA3.txt", logs, false);  // ＡＢＣ.txt
  }

  // The alias of a row, or "-" when none.
  std::string AliasOf(FileId id) const {
    std::string_view alias;
    return rules.FindSystemAlias(db, id, &alias) ? std::string(alias) : std::string("-");
  }

  TestOwner owner;
  rg_WenJianShuJuKu db;
  rg_JiTongBieMingGuanLiQi rules;
  std::string drive, user;
  FileId root, otherRoot, myDesktop, bobDesktop, qDesktop, upperDesktop, temp, a, sub, b, qTemp, c, xlog, logs,
      ylog, fullWidth;
};

TEST_F(SystemAliases, VariablesOfTheRunningSystem) {
  ASSERT_EQ(rules.SetAliasJSON(std::string_view(R"({"<系统盘>:\\Users\\<用户名>\\Desktop": "桌面"})")), 1);
  EXPECT_EQ(AliasOf(myDesktop), "桌面");
  EXPECT_EQ(AliasOf(bobDesktop), "-");
  EXPECT_EQ(AliasOf(qDesktop), "-");
  EXPECT_EQ(AliasOf(upperDesktop), "-");
  EXPECT_EQ(rules.GetAliasJSON(), "{\"" + drive + "\\\\Users\\\\" + user + "\\\\Desktop\": \"桌面\"}");
  // Backslashes are path separators, never escapes of the template.
  ASSERT_EQ(rules.SetAliasJSON(zem::Text(LR"({"<系统盘>:\\temp\\<用户名>\\new\\\\x\\<\\t>": "t"})")), 1);
  EXPECT_EQ(rules.GetAliasJSON(), "{\"" + drive + "\\\\temp\\\\" + user + "\\\\new\\\\\\\\x\\\\\": \"t\"}");
}

TEST_F(SystemAliases, PatternsAndTheRowsTheyName) {
  struct Case {
    std::string json;
    std::vector<FileId> named;  // rows that get the alias "A"; every other row gets none
  };
  const Case cases[] = {
      {R"({"Desktop": "A"})", {myDesktop, bobDesktop, qDesktop, upperDesktop}},
      {R"({"C:/Temp/*": "A"})", {}},  // filled below when the system drive is C
      {"{\"" + drive + "/Temp/*\": \"A\"}", {a, sub}},
      {R"({"*\\*.log": "A"})", {xlog, ylog}},
      {R"({"*\\*": "A"})", {}},  // every row with a parent; filled below
      {R"({"Temp\\*\\*": "A"})", {b}},
      {R"({"Q:\\Temp": "A"})", {qTemp}},
      {R"({"\\\\Q:\\\\\\Temp\\\\": "A"})", {qTemp}},  // empty segments ignored
      {R"({"<未知>\\Desktop": "A"})", {myDesktop, bobDesktop, qDesktop, upperDesktop}},
      {R"({"/": "A", "<未知>": "A"})", {}},
      {R"({"ABC.txt": "A"})", {}},  // the name is full-width: bytes differ
      {R"({"abc*": "A"})", {fullWidth}},
      {R"({"a.TXT": "A"})", {a}},
  };
  const std::vector<FileId> all = {root, otherRoot, myDesktop, bobDesktop, qDesktop, upperDesktop, temp, a, sub,
                                   b, qTemp, c, xlog, logs, ylog, fullWidth};
  for (Case k : cases) {
    if (k.json == R"({"C:/Temp/*": "A"})" && drive == "C:") k.named = {a, sub};
    if (k.json == R"({"*\\*": "A"})")
      for (FileId id : all)
        if (id != root && id != otherRoot) k.named.push_back(id);
    ASSERT_EQ(rules.SetAliasJSON(std::string_view(k.json)), 1) << k.json;
    for (FileId id : all) {
      const bool expected = std::find(k.named.begin(), k.named.end(), id) != k.named.end();
      EXPECT_EQ(AliasOf(id), expected ? "A" : "-") << k.json << " row " << PathOf(db, id);
    }
  }
}

TEST_F(SystemAliases, StoredFormsAnchorsAndWildcardOnlyEntries) {
  ASSERT_EQ(rules.SetAliasJSON(std::string_view(R"({"C:/Temp/*": "t", "*\\*.log": "l", "/": "x"})")), 1);
  EXPECT_EQ(rules.GetAliasJSON(), R"({"*\\*.log": "l","C:\\Temp\\*": "t"})");
  EXPECT_EQ(rules.EntryCount(), 2);
  EXPECT_EQ(rules.WildcardOnlyCount(), 1);
  EXPECT_EQ(AnchorKey("Temp", 1), 0x17C9E679B01ull);
  EXPECT_TRUE(rules.HasAnchorKey(0x17C9E679B01ull));
  EXPECT_EQ(rules.MaxAnchorDepth(), 1);
  const auto& segments = rules.Entry(1).segments;  // "C:\Temp\*", the second in key order
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_EQ(segments[0].text, "*");
  EXPECT_EQ(segments[0].wildcard, 1);
  EXPECT_EQ(segments[1].text, "Temp");
  EXPECT_EQ(segments[1].wildcard, 0);
  EXPECT_EQ(segments[2].text, "C:");
  EXPECT_EQ(segments[2].length, 2);

  ASSERT_EQ(rules.SetAliasJSON(std::string_view(R"({"/": "x", "<未知>": "y"})")), 1);
  EXPECT_FALSE(rules.HasSystemAliasRules());
  EXPECT_EQ(rules.GetAliasJSON(), "{}");
}

TEST_F(SystemAliases, OwnNameThenNearerFoldersThenWildcards) {
  // b.txt lies at <drive>:\Temp\sub\b.txt.
  const struct {
    const char* json;
    const char* alias;
  } cases[] = {
      {R"({"b.txt": "name", "sub\\*": "near", "Temp\\*\\*": "far", "*\\*.txt": "wild"})", "name"},
      {R"({"sub\\*": "near", "Temp\\*\\*": "far", "*\\*.txt": "wild"})", "near"},
      {R"({"Temp\\*\\*": "far", "*\\*.txt": "wild"})", "far"},
      {R"({"*\\*.txt": "wild", "*\\*\\*.txt": "deep"})", "wild"},  // wildcard-only: in key order
      {R"({"*\\*\\*\\*\\*.txt": "too deep"})", "-"},
  };
  for (const auto& k : cases) {
    ASSERT_EQ(rules.SetAliasJSON(std::string_view(k.json)), 1) << k.json;
    EXPECT_EQ(AliasOf(b), k.alias) << k.json;
  }
}

TEST_F(SystemAliases, WithinOneAnchorKeyTheFirstAddedWins) {
  // Same anchor (Temp at depth 1); the chain is walked past entries that do
  // not match.
  rules.AddAlias(L"Q:\\Temp\\*", L"q");
  rules.AddAlias(L"Temp\\*", L"any");
  rules.AddAlias(zem::Utf8ToUtf16(drive) + L"\\Temp\\*", L"own drive");
  EXPECT_EQ(AliasOf(a), "any");
  EXPECT_EQ(AliasOf(c), "q");

  // Members equal after substitution: two entries, the first in key order
  // names the rows, the pattern map keeps the last one's alias.
  const std::string json = "{\"" + drive + "/Temp/*\": \"first\", \"" + drive + "\\\\Temp\\\\*\": \"last\"}";
  ASSERT_EQ(rules.SetAliasJSON(std::string_view(json)), 1);
  EXPECT_EQ(rules.EntryCount(), 2);
  EXPECT_EQ(AliasOf(a), "first");
  EXPECT_EQ(rules.GetAliasJSON(), "{\"" + drive + "\\\\Temp\\\\*\": \"last\"}");
}

TEST_F(SystemAliases, TextThatIsNotAnObjectKeepsTheRules) {
  ASSERT_EQ(rules.SetAliasJSON(std::string_view(R"({"Desktop": "桌面", "x.log": 5})")), 1);
  EXPECT_EQ(AliasOf(xlog), "5");  // a non-text value as its JSON text
  for (const char* bad : {"[1, 2]", "not json", "", "{\"a\": ", "\"text\""}) {
    EXPECT_EQ(rules.SetAliasJSON(std::string_view(bad)), 0) << bad;
    EXPECT_EQ(AliasOf(qDesktop), "桌面") << bad;
  }
  // Lenient: full-width braces and colon.
  ASSERT_EQ(rules.SetAliasJSON(zem::Text(L"｛\"logs\"：\"日志\"｝")), 1);
  EXPECT_EQ(AliasOf(logs), "日志");
  EXPECT_EQ(AliasOf(qDesktop), "-");
  ASSERT_EQ(rules.SetAliasJSON(std::string_view("{}")), 1);
  EXPECT_FALSE(rules.HasSystemAliasRules());
  EXPECT_EQ(AliasOf(logs), "-");
  EXPECT_EQ(AliasOf(-5), "-");
}

// The indexing pass stores what FindSystemAlias gives as the rows' alias.
TEST_F(SystemAliases, IndexingPassStoresTheAliases) {
  ASSERT_EQ(rules.SetAliasJSON(std::string_view(R"({"Desktop": "桌面", "Temp\\*": "临时"})")), 1);
  rg_Zemlok_WenJianMing::NameIndexMap names;
  EXPECT_EQ(rg_Zemlok_WenJianSouSuoGongJu::ApplySystemAliasesToNewRows(db, &rules, 0, names), 7);
  auto aliasOf = [&](FileId id) {
    const auto v = db.GetAliasView(id);
    return v.bytes ? std::string(v.bytes, size_t(v.length)) : std::string("-");
  };
  EXPECT_EQ(aliasOf(myDesktop), "桌面");
  EXPECT_EQ(aliasOf(upperDesktop), "桌面");
  EXPECT_EQ(aliasOf(a), "临时");
  EXPECT_EQ(aliasOf(c), "临时");
  EXPECT_EQ(aliasOf(b), "-");
  EXPECT_EQ(aliasOf(temp), "-");
}

}  // namespace
