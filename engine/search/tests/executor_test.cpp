// The search executor on an engine table: events in order, the homophone
// retry, show-all, the content pass in batches, SQL runs that fail or
// order, Lua programs, and refusals that raise event 12 only.
#include "engine/search/query/executor.h"

#include "engine/search/tests/search_params_fixture.h"

namespace {

using namespace searchtest;

// Files whose content is "needle" for every even number in their name.
class FakeFiles : public rg_Zemlok_ShuJuKu::ContentFileSystem {
 public:
  // An in-memory file with a read position that Read moves forward, so a caller gets the content
  // in pieces, as from a real file. Size reports the full length whatever has been read.
  class File : public rg_Zemlok_ShuJuKu::ContentFile {
   public:
    explicit File(std::string bytes) : bytes_(std::move(bytes)) {}
    bool Size(int64_t& size) override {
      size = int64_t(bytes_.size());
      return true;
    }
    bool Read(uint8_t* buffer, uint32_t want, uint32_t& got) override {
      // The amount is cut to the bytes left after at_. At the end it is 0 and the call still
      // returns true, so end of file shows as got == 0 and not as a failure.
      got = uint32_t(std::min<size_t>(want, bytes_.size() - at_));
      std::memcpy(buffer, bytes_.data() + at_, got);
      at_ += got;
      return true;
    }
    std::string Md5Hex(const tolvar_file::SearchStopQuery*) override { return std::string(); }

   private:
    std::string bytes_;
    size_t at_ = 0;
  };
  std::unique_ptr<rg_Zemlok_ShuJuKu::ContentFile> Open(const zem::Text& path) override {
    const std::string p = zem::Utf16ToUtf8(path);
    // The first digit of the whole path counts, not just of the file name; the folders used here
    // hold no digits. "C:\notes\note12.txt" gives 12 and so the needle, "note7" gives 7 and does
    // not. A path without digits takes 1, which is odd, so report.txt and the like never match a
    // content search.
    const size_t digits = p.find_first_of("0123456789");
    const int n = digits == std::string::npos ? 1 : std::atoi(p.c_str() + digits);
    return std::make_unique<File>(n % 2 == 0 ? "xx needle xx" : "nothing here");
  }
};

// Base of most tests below: four named files in two folders plus a large folder of numbered notes,
// with the executor's content access redirected to the fake files. Tests that add more files must
// finish the table again.
class Executor : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    for (const char* p : {"C:\\docs\\中国.txt", "C:\\docs\\report.txt", "C:\\docs\\readme.md", "C:\\src\\main.cpp"})
      Add(p);
    // 600 names need more than two batches of 256 in the content pass, and half of them, the even
    // numbers, hold the needle.
    for (int i = 0; i < 600; ++i) Add("C:\\notes\\note" + std::to_string(i) + ".txt");
    Finish();
    // The executor gets a pointer to a fixture member, so no real disk is read and the object
    // stays valid for the whole test body.
    executor().contentFiles = &files;
  }
  FakeFiles files;
};

// The keyword differs from the file name 中国 in its first character but sounds the same, so a plain
// wildcard match fails and a homophone match succeeds. The cases tell a retry (flag 1) from
// homophones used at once (flag 0), though both find one file.
TEST_F(Executor, HomophoneRetryOnlyForChineseWildcardsInAutomaticMode) {
  struct Case {
    const wchar_t* keyword;
    int32_t type, mode;
    int32_t fallback;
    size_t found;
  };
  const Case cases[] = {
      {L"钟国", kSearchWildcard, 2, 1, 1},  // nothing at first, then the homophone
      {L"钟国", kSearchWildcard, 1, 0, 1},  // homophones from the start: one pass
      {L"钟国", kSearchWildcard, 0, 0, 0},
      {L"钟国", kSearchRegex, 2, 0, 0},
      {L"zzzz", kSearchWildcard, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << zem::Utf16ToUtf8(c.keyword) << " type " << c.type << " mode " << c.mode);
    StageResult& r = NewResult();
    // The mode must be stored before Run. A fresh result for each case keeps the retry flag of one
    // case from showing in the next.
    r.settings.homophoneMode.store(c.mode);
    Run(r, c.keyword, c.type);
    EXPECT_EQ(r.settings.homophoneRetry.load(), c.fallback);
    EXPECT_EQ(r.Ids().size(), c.found);
    // Finding nothing is still a normal run: it opens with event 1 and closes with event 4, also
    // in the cases that expect no files.
    EXPECT_EQ(r.EventTypes().front(), 1);
    EXPECT_EQ(r.EventTypes().back(), 4);
  }
}

TEST_F(Executor, BeforeSearchAnswerAndShowAll) {
  StageResult& skipped = NewResult();
  // An answer of 1 set beforehand skips the search itself. report.txt would match, so the empty id
  // list shows that no search took place, while the opening and closing events are still raised.
  skipped.beforeSearchAnswer.store(1);
  Run(skipped, L"report", 0);
  EXPECT_EQ(skipped.EventTypes(), (std::vector<int32_t>{1, 4}));
  EXPECT_TRUE(skipped.Ids().empty());

  StageResult& off = NewResult();
  // With the setting off, an empty query yields no files. The next result leaves the setting as
  // the fixture has it and gets the default order instead.
  off.settings.showAllWhenEmpty.store(0);
  Run(off, L"", 0);
  EXPECT_EQ(off.EventTypes(), (std::vector<int32_t>{1, 4}));
  EXPECT_TRUE(off.Ids().empty());
  EXPECT_FALSE(off.InDefaultOrderMode());

  StageResult& all = NewResult();
  Run(all, L"", 0);
  EXPECT_TRUE(all.InDefaultOrderMode());

  // Only folders, in the result's own order (by id here): the type test.
  StageResult& dirs = NewResult();
  uint8_t bits[32] = {};
  // One bit for each type: type t is bit t % 8 of byte t / 8. For 255 that is byte 31, bit 7,
  // hence 0x80. The other bits stay 0, so files of other types are left out.
  bits[31] = 0x80;  // type 255
  dirs.selectedTypes.SetValues(bits);
  SortBy(dirs, rg_Zemlok_ShuJuKu::kSortId, true);
  Run(dirs, L"", 0);
  EXPECT_FALSE(dirs.InDefaultOrderMode());
  // Ids follow the order in which SetUp first needed each folder: the drive, then docs, src and
  // notes.
  EXPECT_EQ(Paths(dirs.Ids()), (std::vector<std::string>{"C:", "C:\\docs", "C:\\src", "C:\\notes"}));
}

// A pattern that backtracks past its match limit on every name or path
// spends the search's budget: the run stops and ends with event 12 and an
// error object that says why, in name, path and stage-list searches.
TEST_F(Executor, APatternThatSpendsTheMatchLimitBudgetEndsWithAnError) {
  // More names than the budget allows failures, so the budget runs out before the candidates do.
  // The count also fixes the number expected at the end of this test.
  for (int i = 0; i < kRegexLimitHitBudget + 500; ++i) Add("C:\\many\\file" + std::to_string(i) + ".txt");
  // SetUp has already finished the table once. The default order is reset under the write lock so
  // that Finish can build it anew with the added files.
  engine->lock.WriteLock();
  rg_Zemlok_ShuJuKu::ResetDefaultOrder(engine->database);
  engine->lock.WriteUnlock();
  Finish();
  struct Case {
    const wchar_t* query;
    int32_t type;
    const char* type_text;
  };
  // Nested stars give a huge number of ways to split a name, and the required ending, a dot or an
  // x, occurs in none of the names, so the matcher tries them until its limit. The second pattern
  // holds a backslash and so needs paths. The third goes through JSON, which takes one more level
  // of backslash escaping.
  const Case cases[] = {
      {L"^(.*.*)*\\.$", kSearchRegex, "正则错误"},
      {L"C:\\\\(.*.*)*x$", kSearchRegex, "正则错误"},
      {L"[{\"搜索模式\":\"正则\",\"搜索词\":\"^(.*.*)*\\\\.$\"}]", kSearchStages, "多重搜索错误"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.query));
    StageResult& r = NewResult();
    const int32_t fp = Run(r, c.query, c.type);
    const auto events = r.Events();
    // Fatal on purpose: back() on an empty vector is undefined.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().type, 12);
    EXPECT_EQ(events.back().fingerprint, fp);
    EXPECT_NE(events.back().text.find(c.type_text), std::string::npos) << events.back().text;
    EXPECT_NE(events.back().text.find(zem::Utf16ToUtf8(kRegexBudgetSpent)), std::string::npos) << events.back().text;
    // Event 4 would present the partial run as a finished one, so it must not occur at any point,
    // not just at the end. The fingerprint is still marked completed.
    for (const auto& e : events) EXPECT_NE(e.type, 4);
    EXPECT_EQ(r.input.completedFingerprint.load(), fp);
  }
  // An ordinary pattern over the same table is not affected.
  StageResult& fine = NewResult();
  Run(fine, L"^file1[0-9]{3}\\.txt$", kSearchRegex);
  EXPECT_EQ(fine.EventTypes().back(), 4);
  // The names file1000 to file1499 match, which is 500. This holds because the table has files 0
  // to 1499, that is a budget of 1000 plus 500; a changed budget changes this number.
  EXPECT_EQ(fine.Ids().size(), 500u);
}

TEST_F(Executor, FoundIdsFollowTheCandidateOrder) {
  // Three files put first in the modification-time order, against their id order.
  const std::vector<int32_t> first = {Id("C:\\src\\main.cpp"), Id("C:\\docs\\readme.md"),
                                      Id("C:\\docs\\report.txt")};
  engine->lock.WriteLock();
  // Rising times 40000, 40001 and 40002 put the three files in the order listed. The change is
  // made under the write lock, and before the result builds its order.
  for (size_t i = 0; i < first.size(); ++i) engine->database.SetModifyTime(first[i], 40000.0 + double(i));
  engine->lock.WriteUnlock();
  StageResult& r = NewResult();
  SortBy(r, rg_Zemlok_ShuJuKu::kSortModifyTime, true);
  std::vector<int32_t> own;
  // The expected ids are the result's own order with the names lacking a dot, here the folders,
  // taken out. That is what a search for "." should leave.
  for (int32_t id : r.OwnOrder())
    if (NameOf(engine->database, id).find('.') != std::string::npos) own.push_back(id);
  // The size is checked first because begin() + 3 needs at least three elements. The next check
  // proves that the changed times really took effect; without it the test could pass on plain id
  // order.
  ASSERT_GT(own.size(), first.size());
  ASSERT_EQ(std::vector<int32_t>(own.begin(), own.begin() + 3), first);
  Run(r, L".", 0);
  EXPECT_EQ(r.Ids(), own);  // every one holds a ".", in the result's own order
}

TEST_F(Executor, ContentPassInBatchesAndStoppedByANewQuery) {
  StageResult& r = NewResult();
  Run(r, L"note", 0, L"{\"内容包含\":\"needle\"}");
  const auto types = r.EventTypes();
  EXPECT_EQ(std::count(types.begin(), types.end(), 14), 3);  // 600 name matches: 256 + 256 + 88
  EXPECT_EQ(types.back(), 4);
  // The even numbers from 0 to 598 are 300 files, and as many snippets are recorded.
  EXPECT_EQ(r.Ids().size(), 300u);
  for (const auto& p : Paths(r.Ids())) EXPECT_EQ(std::atoi(p.c_str() + p.find("note") + 4) % 2, 0) << p;
  EXPECT_EQ(sql.snippets.size(), 300u);

  StageResult& stopped = NewResult();
  // The handler runs during the search and puts in another query at the first batch event. The
  // pass must notice this before its next batch, so one event 14 is seen instead of three, and the
  // closing event carries the value 1.
  stopped.onEvent = [](LoggingResult& m, const rg_Zemlok_WenJianSouSuo::testing::RecordedResultEvent& e) {
    if (e.type == 14) m.input.SetQuery(L"other", 0, nullptr);
  };
  Run(stopped, L"note", 0, L"{\"内容包含\":\"needle\"}");
  const auto events = stopped.Events();
  EXPECT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.type == 14; }), 1);
  ASSERT_EQ(events.back().type, 4);
  EXPECT_EQ(events.back().value, 1);  // overtaken
}

// A cancelled SQL run (the host, with the fingerprint unchanged) is no
// failure: the ids found before the stop are published without an SQL error,
// and no finishing step runs over them.
TEST_F(Executor, CancelledSqlRunPublishesItsPartialIds) {
  // The second query adds an ORDER BY. Its queryOrdered must stay 0 as well, which shows that the
  // ordering step was left out after the cancel.
  for (const wchar_t* query : {L"SELECT * FROM alltable WHERE Name LIKE 'note' AND CANCEL = 1",
                               L"SELECT * FROM alltable WHERE Name LIKE 'note' AND CANCEL = 1 ORDER BY Size"}) {
    SCOPED_TRACE(zem::Utf16ToUtf8(query));
    StageResult& r = NewResult();
    // The engine's errors outlive a single run, so they are cleared first; otherwise an earlier
    // error would look like one raised by this run.
    engine->SetLastError(0);
    engine->SetSqlError("");
    engine->SetLastError(0);
    const int32_t fp = Run(r, query, kSearchSql);
    EXPECT_EQ(r.EventTypes().back(), 4);
    EXPECT_EQ(r.Events().back().fingerprint, fp);
    EXPECT_EQ(r.Ids().size(), 1u) << "the ids found before the cancel";
    EXPECT_EQ(r.sqlError, "");
    EXPECT_EQ(engine->SqlError(), "");
    EXPECT_EQ(engine->LastError(), 0);
    EXPECT_EQ(r.queryOrdered.load(), 0);
  }
}

TEST_F(Executor, SqlRunsFailingAndOrdered) {
  StageResult& failing = NewResult();
  engine->SetLastError(0);
  // The statement is accepted and fails while running, so the events are 1 and 4, not 12. The
  // error text is kept both in the result and in the engine, together with error code 20.
  Run(failing, L"SELECT * FROM alltable WHERE RUNFAIL = 1", kSearchSql);
  EXPECT_EQ(failing.EventTypes(), (std::vector<int32_t>{1, 4}));
  EXPECT_TRUE(failing.Ids().empty());
  EXPECT_EQ(failing.sqlError, "PG SQL向量执行失败");
  EXPECT_EQ(engine->LastError(), 20);
  EXPECT_EQ(engine->SqlError(), "PG SQL向量执行失败");

  StageResult& finish = NewResult();
  // Here the filter runs and the step after it fails. The ids already found must not be published,
  // so the list is empty and the error text is set.
  Run(finish, L"SELECT * FROM alltable WHERE FINISHFAIL = 1", kSearchSql);
  EXPECT_EQ(finish.sqlError, "LIMIT 不能为负数");
  EXPECT_TRUE(finish.Ids().empty());

  StageResult& ordered = NewResult();
  Run(ordered, L"SELECT * FROM alltable WHERE Name LIKE 'read' ORDER BY Size", kSearchSql);
  EXPECT_EQ(ordered.queryOrdered.load(), 1);
  EXPECT_EQ(ordered.sortColumns, std::vector<std::string>{"Size"});
  EXPECT_EQ(Paths(ordered.Ids()), std::vector<std::string>{"C:\\docs\\readme.md"});
  EXPECT_EQ(ordered.searchKind.load(), 2);

  StageResult& plain = NewResult();
  // Set to 1 beforehand, so the 0 expected after the run proves that a query without ORDER BY
  // clears a value left by an earlier one.
  plain.queryOrdered.store(1);
  Run(plain, L"SELECT * FROM alltable WHERE Name LIKE 'read'", kSearchSql);
  EXPECT_EQ(plain.queryOrdered.load(), 0);
  EXPECT_EQ(plain.aggregate.load(), 0);

  StageResult& grouped = NewResult();
  // Grouping sets queryOrdered although the query has no ORDER BY, and the outcome is published as
  // groups.
  Run(grouped, L"SELECT Ext, count(*) FROM alltable GROUP BY Ext", kSearchSql);
  EXPECT_EQ(grouped.aggregate.load(), 1);
  EXPECT_EQ(grouped.queryOrdered.load(), 1);
  EXPECT_EQ(grouped.publishedGroups, 2);
}

// These queries are turned down with event 12 in place of event 4. The fingerprint must still be
// marked completed, and the event text is a JSON object whose error type depends on the kind of
// search.
TEST_F(Executor, RefusalsRaiseEvent12Only) {
  struct Case {
    const wchar_t* keyword;
    int32_t type;
    const wchar_t* errorType;
  };
  const Case cases[] = {{L"ab(c", kSearchRegex, L"正则错误"},
                        {L"SELECT * FROM alltable WHERE COMPILEFAIL", kSearchSql, L"SQL错误"},
                        {L"SELECT ((", kSearchSql, L"SQL错误"},
                        {L"[]", kSearchStages, L"多重搜索错误"},
                        {L"error", kSearchLuaFilter, L"Lua执行错误"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.keyword));
    StageResult& r = NewResult();
    const int32_t fp = Run(r, c.keyword, c.type);
    EXPECT_EQ(r.EventTypes(), (std::vector<int32_t>{1, 12}));
    EXPECT_EQ(r.input.completedFingerprint.load(), fp);
    rg_HaXiBiao7 error;
    error.Parse(zem::Utf8ToUtf16(r.Events().back().text), 0, nullptr);
    EXPECT_EQ(error.GetText(kKeyErrorType), c.errorType);
  }
  StageResult& sqlError = NewResult();
  Run(sqlError, L"SELECT * FROM alltable WHERE COMPILEFAIL", kSearchSql);
  EXPECT_EQ(sqlError.sqlError, "no such column");
  // Position and length mark the offending word, counted from 0: "SELECT * FROM alltable WHERE "
  // is 29 characters long, and COMPILEFAIL has 11.
  EXPECT_EQ(sqlError.sqlPosition, 29);
  EXPECT_EQ(sqlError.sqlLength, 11);
}

TEST_F(Executor, ScopeOfMissingFoldersFindsNothing) {
  StageResult& r = NewResult();
  // report.txt exists outside the missing folder, so a scope that was dropped for lack of folders
  // would show up here as a hit.
  Run(r, L"report", 0, L"{\"搜索范围\":[{\"路径\":\"C:\\\\gone\"}]}");
  EXPECT_EQ(r.EventTypes(), (std::vector<int32_t>{1, 4}));
  EXPECT_TRUE(r.Ids().empty());
  StageResult& inside = NewResult();
  Run(inside, L"r", 0, L"{\"搜索范围\":[{\"路径\":\"C:\\\\docs\"}]}");
  // 中国.txt is in the folder too, but its name has no "r".
  EXPECT_EQ(Paths(inside.Ids()).size(), 2u);  // report.txt and readme.md, not main.cpp
}

TEST_F(Executor, LuaPrograms) {
  StageResult& failing = NewResult();
  Run(failing, L"fail", kSearchLuaProgram);
  EXPECT_EQ(failing.EventTypes(), (std::vector<int32_t>{1, 12}));
  rg_HaXiBiao7 error;
  error.Parse(zem::Utf8ToUtf16(failing.Events().back().text), 0, nullptr);
  EXPECT_EQ(error.GetText(kKeyErrorType), L"Lua执行错误");
  EXPECT_EQ(error.GetText(kKeyErrorMessage), L"runtime boom");

  StageResult& program = NewResult();
  // Sorting by id makes the result's own order differ from the default order, so the checks below
  // can tell which of the two the program was given.
  SortBy(program, rg_Zemlok_ShuJuKu::kSortId, true);  // not the default order
  luaIds.clear();
  Run(program, L"return", kSearchLuaProgram);
  ASSERT_EQ(luaIds.size(), 1u);
  // Addresses are compared, not contents: the program must receive the engine's default order
  // array itself and not a copy of it.
  EXPECT_EQ(luaIds[0], rg_Zemlok_ShuJuKu::GetDefaultOrder(engine->database).data());
  const auto& order = rg_Zemlok_ShuJuKu::GetDefaultOrder(engine->database);
  // The program returns three ids in reverse. They must be published just so, which is why
  // queryOrdered becomes 1.
  EXPECT_EQ(program.Ids(), (std::vector<int32_t>{order[2], order[1], order[0]}));
  EXPECT_EQ(program.queryOrdered.load(), 1);
  EXPECT_EQ(program.searchKind.load(), -4);
  EXPECT_EQ(program.EventTypes(), (std::vector<int32_t>{1, 4}));
}

TEST_F(Executor, LuaFilterKeepsCandidateOrder) {
  StageResult& r = NewResult();
  Run(r, L"read", kSearchLuaFilter);
  EXPECT_EQ(Paths(r.Ids()), std::vector<std::string>{"C:\\docs\\readme.md"});
  // The filter kind is -3, against -4 for a program.
  EXPECT_EQ(r.searchKind.load(), -3);
}

// Regular expressions over names that only Unicode caseless matching finds
// (the long s, the Kelvin sign), among enough others for the name pass.
class RegexSearch : public SearchFixture {
 protected:
  void SetUp() override {
    SearchFixture::SetUp();
    // The bytes C5 BF are the long s and E2 84 AA the Kelvin sign. The last literal is split
    // because a hex escape takes in all hex digits that follow, and the "e" of "ey.md" is one.
    for (const char* p : {"C:\\lib\\libz.so.1", "C:\\lib\\LIBZ.SO.2", "C:\\lib\\x.so", "C:\\t\\so.txt",
                          "C:\\t\\\xC5\xBFo.txt", "C:\\t\\key.md", "C:\\t\\\xE2\x84\xAA" "ey.md"})
      Add(p);
    // Even numbers end in .so and odd ones in .txt. So file12.txt does not exist while file13.txt
    // does, which the last two cases below rely on.
    for (int i = 0; i < 3000; ++i) Add("C:\\fill\\file" + std::to_string(i) + (i % 2 ? ".txt" : ".so"));
    Finish();
  }
};

// A search that first looks for the plain bytes "so" or "key" would lose the names with the long s
// or the Kelvin sign. Each of these cases expects both spellings.
TEST_F(RegexSearch, RequiredTextsLoseNoCaselessMatch) {
  const struct {
    const wchar_t* regex;
    std::vector<std::string> expected;
  } cases[] = {
      {L"\\.so\\.\\d+$", {"C:\\lib\\LIBZ.SO.2", "C:\\lib\\libz.so.1"}},
      {L"^so\\.txt$", {"C:\\t\\so.txt", "C:\\t\\\xC5\xBFo.txt"}},
      {L"^key\\.md$", {"C:\\t\\key.md", "C:\\t\\\xE2\x84\xAA" "ey.md"}},
      {L"^file12\\.txt$", {}},
      {L"^file13\\.txt$", {"C:\\fill\\file13.txt"}},
  };
  for (const auto& c : cases) {
    StageResult& r = NewResult();
    Run(r, c.regex, kSearchRegex);
    std::vector<std::string> got = Paths(r.Ids());
    // Both sides are in byte order, so the order of the hits plays no part: capitals come before
    // small letters, and the multi-byte characters come last.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.expected) << zem::Utf16ToUtf8(c.regex);
  }
}

}  // namespace
