// The SQL the model builds from rows, run in the real engine over a small
// drive of known files: each row selects exactly the files its meaning names,
// computed here from the files themselves.
#include <gtest/gtest.h>
#include <windows.h>
#include <zemlok.h>

#include <chrono>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "plugins/querysmith/model/model.h"
#include "plugins/querysmith/tests/fake_platform.h"

namespace querysmith {
namespace {


struct Entry {
  std::wstring path;  // below Y:
  bool dir;
  int64_t size;
  int year, month, day, hour;
  bool hidden;
};

// Folders first, each before what it holds.
const Entry kTree[] = {
    {L"Work", true, 0, 2025, 6, 15, 12, false},
    {L"Work\\a.txt", false, 10, 2024, 6, 1, 12, false},
    {L"Work\\b.bin", false, 3000, 2025, 6, 15, 12, false},
    {L"Work\\.hidden.txt", false, 5, 2025, 6, 15, 12, true},
    {L"names", true, 0, 2025, 6, 15, 12, false},
    {L"names\\big.bin", false, 5000, 2025, 6, 15, 12, false},
    {L"names\\small.bin", false, 7, 2025, 6, 15, 12, false},
    {L"names\\readme", false, 7, 2025, 6, 15, 12, false},
    {L"my_docs", true, 0, 2025, 6, 15, 12, false},
    {L"my_docs\\m1.txt", false, 4, 2025, 6, 15, 12, false},
    {L"myXdocs", true, 0, 2025, 6, 15, 12, false},
    {L"myXdocs\\m2.txt", false, 4, 2025, 6, 15, 12, false},
    {L"50%_off", true, 0, 2025, 6, 15, 12, false},
    {L"50%_off\\f.txt", false, 3, 2025, 6, 15, 12, false},
    {L"50X_off", true, 0, 2025, 6, 15, 12, false},
    {L"50X_off\\f.txt", false, 3, 2025, 6, 15, 12, false},
    {L"50%Xoff", true, 0, 2025, 6, 15, 12, false},
    {L"50%Xoff\\f.txt", false, 3, 2025, 6, 15, 12, false},
    {L"dates", true, 0, 2025, 6, 15, 12, false},
    {L"dates\\jan.txt", false, 1, 2024, 1, 1, 10, false},
    {L"dates\\dec31.txt", false, 1, 2024, 12, 31, 15, false},
    {L"dates\\next.txt", false, 1, 2025, 1, 1, 0, false},
    {L"dates\\old.txt", false, 1, 2023, 12, 31, 23, false},
    {L"报告 2023", true, 0, 2025, 6, 15, 12, false},
    {L"报告 2023\\O'Neil 100%.txt", false, 2, 2025, 6, 15, 12, false},
    {L"报告 2023\\[a]_b.txt", false, 2, 2025, 6, 15, 12, false},
};

std::wstring NameOf(const Entry& e) { return std::filesystem::path(e.path).filename().wstring(); }
std::wstring ParentOf(const Entry& e) {
  const std::filesystem::path parent = std::filesystem::path(e.path).parent_path();
  return parent.empty() ? L"Y:" : L"Y:\\" + parent.wstring();
}
std::wstring ExtOf(const Entry& e) {
  if (e.dir) return L"";
  const std::wstring n = NameOf(e);
  const size_t dot = n.rfind(L'.');
  return dot == std::wstring::npos || dot == 0 ? L"" : n.substr(dot + 1);
}
// The day of a file as one number, to compare days with.
int DayOf(const Entry& e) { return e.year * 10000 + e.month * 100 + e.day; }
bool Has(const std::wstring& text, const std::wstring& part) { return text.find(part) != std::wstring::npos; }
std::wstring Folded(std::wstring text) {
  for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
  return text;
}

SqlCondition Row(int32_t field, int32_t op, const std::wstring& value, int32_t joinOr = 0) {
  SqlCondition c;
  c.field = field;
  c.op = op;
  c.value = value;
  c.joinOr = joinOr;
  return c;
}

SqlCondition Days(int32_t op, const std::wstring& from, const std::wstring& to = L"") {
  SqlCondition c;
  c.field = kFieldModTime;
  c.op = op;
  c.value2 = from;
  c.value3 = to;
  return c;
}

class EngineRows : public ::testing::Test {
 protected:
  static inline zem_engine* engine_ = nullptr;

  static void SetUpTestSuite() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(L"Y:\\", ec)) std::filesystem::remove_all(e.path(), ec);
    for (const Entry& e : kTree) {
      const std::filesystem::path p = L"Y:\\" + e.path;
      if (e.dir) {
        std::filesystem::create_directories(p);
      } else {
        std::ofstream(p, std::ios::binary) << std::string(static_cast<size_t>(e.size), 'x');
        if (e.hidden) SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_HIDDEN);
      }
    }
    // Times last, files before their folders (writing a file touches its folder).
    for (int i = static_cast<int>(std::size(kTree)) - 1; i >= 0; --i) SetTime(kTree[i]);
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    for (const char* field : {"文件大小", "修改时间", "创建时间", "文件属性", "文件评分"})
      zem_db_AddField(engine_, field, nullptr);
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"Y:\\\\\"]", 0), 1);
  }
  static void TearDownTestSuite() {
    zem_Destroy(engine_);
    engine_ = nullptr;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(L"Y:\\", ec)) std::filesystem::remove_all(e.path(), ec);
  }
  static void SetTime(const Entry& e) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(e.year);
    local.wMonth = static_cast<WORD>(e.month);
    local.wDay = static_cast<WORD>(e.day);
    local.wHour = static_cast<WORD>(e.hour);
    SYSTEMTIME utc{};
    FILETIME ft{};
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc));
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &ft));
    const std::wstring p = L"Y:\\" + e.path;
    HANDLE h = CreateFileW(p.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << e.path.size();
    EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
  }

  // The paths below Y: that the SQL selects; `error` gets the engine's SQL
  // error, if any.
  static std::set<std::wstring> Select(const std::wstring& sql, std::string* error) {
    zem_result* r = zem_result_Create(engine_);
    EXPECT_NE(r, nullptr);
    const int id = zem_result_Query(r, WideToUtf8(sql).c_str(), 2, nullptr, 0);
    EXPECT_GT(id, 0);
    for (int i = 0; i < 600 && !zem_result_IsCompleted(r, id); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    *error = zem_result_GetSQLErrorMessage(r);
    std::set<std::wstring> paths;
    const int count = zem_result_GetCount(r);
    for (int k = 0; k < count; ++k) {
      const std::wstring path = Utf8ToWide(zem_db_GetPath(engine_, zem_result_GetFileId(r, k)));
      if (path.size() > 3) paths.insert(path.substr(3));
    }
    zem_result_Destroy(r);
    return paths;
  }
};

TEST_F(EngineRows, EachRowSelectsWhatItSays) {
  using Pick = std::function<bool(const Entry&)>;
  struct Case {
    const char* name;
    std::vector<SqlCondition> rows;
    bool hideHidden;
    Pick expected;  // what the preview's SQL selects
    bool runRefused = false;  // a row is marked: Run sends nothing
  };
  const bool kShowHidden = false, kHideHidden = true;
  const Case cases[] = {
      {"custom or stays inside its row",
       {Row(kFieldParentName, 3, L"Work"), Row(kFieldCustom, 0, L"Ext = 'txt' OR Ext = 'bin'")},
       kShowHidden,
       [](const Entry& e) { return ParentOf(e) == L"Y:\\Work" && (ExtOf(e) == L"txt" || ExtOf(e) == L"bin"); }},
      {"or rows keep hidden files out",
       {Row(kFieldExt, 2, L"txt"), Row(kFieldExt, 2, L"bin", 1)},
       kHideHidden,
       [](const Entry& e) { return !e.hidden && (ExtOf(e) == L"txt" || ExtOf(e) == L"bin"); }},
      {"an extension list of dots and commas is no row",
       {Row(kFieldExt, 0, L" . , .."), Row(kFieldParentName, 3, L"names")},
       kShowHidden,
       [](const Entry& e) { return ParentOf(e) == L"Y:\\names"; },
       true},
      {"an extension of a dot alone is no row",
       {Row(kFieldExt, 2, L"."), Row(kFieldParentName, 3, L"names")},
       kShowHidden,
       [](const Entry& e) { return ParentOf(e) == L"Y:\\names"; },
       true},
      {"a half-typed date is no row and Run refuses",
       {Row(kFieldParentName, 3, L"Work"), Days(2, L"2024-1")},
       kShowHidden,
       [](const Entry& e) { return ParentOf(e) == L"Y:\\Work"; },
       true},
      {"extensions in a list",
       {Row(kFieldExt, 0, L".bin, TXT，txt")},
       kShowHidden,
       [](const Entry& e) { return ExtOf(e) == L"bin" || ExtOf(e) == L"txt" || ExtOf(e) == L"TXT"; }},
      {"between takes in the whole last day",
       {Days(3, L"2024-01-01", L"2024-12-31")},
       kShowHidden,
       [](const Entry& e) { return DayOf(e) >= 20240101 && DayOf(e) <= 20241231; }},
      {"before takes in its own day",
       {Days(2, L"20241231")},
       kShowHidden,
       [](const Entry& e) { return DayOf(e) <= 20241231; }},
      {"after starts at its day",
       {Days(1, L"2025-1-1")},
       kShowHidden,
       [](const Entry& e) { return DayOf(e) >= 20250101; }},
      {"a path row names one folder, underscore and all",
       {Row(kFieldPath, 0, L"Y:\\my_docs\\")},
       kShowHidden,
       [](const Entry& e) { return e.path.rfind(L"my_docs\\", 0) == 0; }},
      {"a path row over a folder with a percent sign names that folder alone",
       {Row(kFieldPath, 0, L"Y:\\50%_off\\")},
       kShowHidden,
       [](const Entry& e) { return e.path.rfind(L"50%_off\\", 0) == 0; }},
      {"a path ilike row takes that folder in any case, percent and underscore as themselves",
       {Row(kFieldPath, 2, L"y:\\50%_OFF")},
       kShowHidden,
       [](const Entry& e) { return Folded(e.path).rfind(L"50%_off\\", 0) == 0; }},
      {"a path not like row leaves that folder out alone",
       {Row(kFieldPath, 1, L"Y:\\50%_off")},
       kShowHidden,
       [](const Entry& e) { return e.path.rfind(L"50%_off\\", 0) != 0; }},
      {"a parent path ilike row with a percent sign and an underscore",
       {Row(kFieldParentPath, 2, L"50%_OFF")},
       kShowHidden,
       [](const Entry& e) { return Has(Folded(ParentOf(e)), L"50%_off"); }},
      {"a parent path holding an underscore",
       {Row(kFieldParentPath, 0, L"my_docs")},
       kShowHidden,
       [](const Entry& e) { return Has(ParentOf(e), L"my_docs"); }},
      {"a path row over Chinese, blanks and brackets",
       {Row(kFieldPath, 0, L"Y:\\报告 2023"), Row(kFieldFName, 0, L"[a]")},
       kShowHidden,
       [](const Entry& e) { return e.path.rfind(L"报告 2023\\", 0) == 0 && Has(NameOf(e), L"[a]"); }},
      {"quotes and a percent sign in a name",
       {Row(kFieldFName, 6, L"O'Neil 100%.txt")},
       kShowHidden,
       [](const Entry& e) { return NameOf(e) == L"O'Neil 100%.txt"; }},
      {"not like leaves the name out",
       {Row(kFieldFName, 1, L".bin"), Row(kFieldParentName, 3, L"names")},
       kShowHidden,
       [](const Entry& e) { return ParentOf(e) == L"Y:\\names" && !Has(NameOf(e), L".bin"); }},
      {"a size between two bounds",
       {[] {
         SqlCondition c = Row(kFieldSize, 7, L"7");
         c.unit = 0;
         c.value2 = L"3000";
         c.unit2 = 0;
         return c;
       }(),
        Row(kFieldIsDir, 1, L"")},
       kShowHidden,
       [](const Entry& e) { return !e.dir && e.size >= 7 && e.size <= 3000; }},
      {"folders only",
       {Row(kFieldIsDir, 0, L"")},
       kShowHidden,
       [](const Entry& e) { return e.dir; }},
  };
  for (const Case& c : cases) {
    testing::FakePlatform platform;
    SqlBuilder b;
    b.platform = &platform;
    SqlBuilderState& s = b.state;
    s.conditions = c.rows;
    s.hideSystemHidden = c.hideHidden;
    RegenerateSql(&b);
    const std::wstring sql = s.sqlText;
    // Run sends the preview's SQL, or nothing while a row is marked.
    RunSqlInHost(&b);
    if (c.runRefused) {
      EXPECT_TRUE(platform.searchTextCalls.empty()) << c.name;
      EXPECT_EQ(s.statusText.rfind(L"第 ", 0), 0u) << c.name << ": " << WideToUtf8(s.statusText);
    } else {
      ASSERT_EQ(platform.searchTextCalls.size(), 1u) << c.name << ": " << WideToUtf8(s.statusText);
      EXPECT_EQ(platform.searchTextCalls[0].text, WideToUtf8(sql)) << c.name;
    }
    std::string error;
    const std::set<std::wstring> got = Select(sql, &error);
    std::set<std::wstring> want;
    for (const Entry& e : kTree)
      if (c.expected(e)) want.insert(e.path);
    EXPECT_TRUE(error.empty()) << c.name << ": " << error;
    EXPECT_EQ(got, want) << c.name << "\n" << WideToUtf8(sql);
  }
}

}  // namespace
}  // namespace querysmith
