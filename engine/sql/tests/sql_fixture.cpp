// The fixture table of the SQL tests.
#include "engine/sql/tests/sql_fixture.h"

#include <gtest/gtest.h>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/sql/front/sql_compile.h"

namespace sqltest {

using namespace rg_Zemlok_ShuJuKu;

// Builds the in-memory tables that the SQL tests query. Columns are enabled first, then rows go in
// parent before child, because each row stores the id its parent got when it was added. The shared
// accessors each build one table set per process on first call, so a change made by one test is
// seen by later ones.
std::string Str(const char* bytes, int64_t length) {
  return bytes && length > 0 ? std::string(bytes, size_t(length)) : std::string();
}

// Stores the name first, since the row refers to it by index. A negative id is returned before any
// column is written.
FileId AddFixtureRow(rg_WenJianShuJuKu& db, const FixtureRow& r, uint64_t fileNumber) {
  const int32_t nameIndex = db.NameStore().FindOrAddName({r.name.c_str(), int32_t(r.name.size())});
  const FileId id = AddRow(db, nameIndex, r.parent, fileNumber, r.dir ? kDirectoryType : 1, r.size, 0, 0, 0, 0, 0);
  if (id < 0) return id;
  db.SetAttributes(id, r.attributes);
  db.SetRatingRaw(id, r.rating);
  db.SetTime40(id, kKnownModifyTime, r.modifyTime);
  db.SetTime40(id, kKnownCreateTime, r.createTime);
  db.SetTime40(id, kKnownAccessTime, r.accessTime);
  return id;
}

namespace {
void EnableFields(rg_WenJianShuJuKu& db, bool withAttributes) {
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"创建时间", L"访问时间"}) db.AddField(f, L"");
  if (withAttributes) db.AddField(L"文件属性", L"");
  db.ResetFieldTable();
}
}  // namespace

Fixture::Fixture() {
  EnableFields(db, true);
  // The counter gives each row its file number and also shifts its times: "C:" gets 100 and modify
  // time 13380000100, "D:" gets 101.
  uint64_t number = 100;
  auto add = [&](FixtureRow r) {
    // A zero modify time asks for all three generated times. The report row brings its own, so its
    // create and access times stay 0.
    if (r.modifyTime == 0 && r.name != "no-times.bin") {
      r.modifyTime = 13380000000 + int64_t(number);
      r.createTime = 13370000000 + int64_t(number);
      r.accessTime = 13390000000 + int64_t(number);
    }
    return AddFixtureRow(db, r, number++);
  };
  driveC = add({"C:", -1, true, 0, kD});
  driveD = add({"D:", -1, true, 0, kD});
  work = add({"Work", driveC, true, 0, kD, 5});
  report = add({"report.docx", work, false, 1 << 20, kA, 0, kReportModified});
  tarGz = add({"report.tar.gz", work, false, 4096, kA});
  readme = add({"README", work, false, 12, kA | kR});
  gitignore = add({".gitignore", work, false, 30, kH});
  docs = add({"docs", work, true, 0, kD});
  docsA = add({"a.txt", docs, false, 1, kA});
  const FileId backup = add({"Backup", driveD, true, 0, kD});
  backupDocs = add({"docs", backup, true, 0, kD});
  backupA = add({"a.txt", backupDocs, false, 257, kA});
  backupOld = add({"backup.old", backup, true, 0, kD});
  chinese = add({"报告.txt", driveD, false, 0, kA});
  aliased = add({"long-name-document.pdf", work, false, 900, kA});
  // The length is in UTF-8 bytes: four characters, 12 bytes.
  db.SetAlias(aliased, db.NameStore().FindOrAddName({"别名文档", int32_t(std::string("别名文档").size())}));
  // 0xFFFF sets all 16 rating bits, which reads as -1 when taken as signed.
  minusOne = add({"minus-one.txt", work, false, 5, kA, 0xFFFF});
  hiddenSystem = add({"pagefile.sys", driveC, false, 1 << 30, kA | kH | kS});
  reparse = add({"Link", driveC, true, 0, kD | kU});
  compressed = add({"packed.bin", work, false, 77, kA | kC});
  noTimes = add({"no-times.bin", work, false, 3, 0});
  trailingDot = add({"trailing.", work, false, 2, kA});
  dirOnlyD = add({"empty-dir", driveD, true, 0, kD});
  gone = add({"Gone", driveC, true, 0, kD});
  goneSub = add({"Sub", gone, true, 0, kD});
  goneLeaf = add({"leaf.txt", goneSub, false, 9, kA});
  // Must follow the adds of Sub and leaf.txt, which hang below this row and are not freed
  // themselves.
  db.FreeRow(gone);  // an ancestor slot deleted under its rows

  EnableFields(plain, false);
  plainRoot = AddFixtureRow(plain, {"E:", -1, true}, 1);
  // These rows bypass the add lambda, so their times stay 0.
  plainFile = AddFixtureRow(plain, {"note.md", plainRoot, false, 10}, 2);
}

Fixture& SharedFixture() {
  static Fixture* fixture = new Fixture();
  return *fixture;
}

Fixture& OrderedFixture() {
  static Fixture* fixture = [] {
    Fixture* f = new Fixture();
    // Runs once all rows are in place.
    GetDefaultOrder(f->db);
    return f;
  }();
  return *fixture;
}

rg_Zemlok_SQL::rg_SQLPGChaXunJiHua Compiled(const std::string& sql) {
  rg_Zemlok_SQL::rg_SQLPGChaXunJiHua plan;
  std::string error;
  int32_t position = -1;
  // EXPECT records the failure and goes on, so the plan is returned even when compiling failed.
  EXPECT_EQ(rg_Zemlok_SQL::CompileSqlText(sql, plan, rg_Zemlok_SQL::SqlCompileOptions{}, &error, &position), 1)
      << sql << ": " << error;
  return plan;
}

}  // namespace sqltest
