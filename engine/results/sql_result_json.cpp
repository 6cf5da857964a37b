// Locked readers of a result's SQL output and its JSON page. The page is
// written straight into text in the JSON printer's own form rather than
// through a tree: a page of 100000 rows would otherwise build and free a
// few hundred thousand nodes.
#include "engine/results/sql_result_json.h"

#include <algorithm>
#include <utility>

#include "engine/foundation/json/json_document.h"
#include "engine/sql/aggregates/sql_aggregate.h"
#include "engine/sql/front/sql_catalog.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_ShuJuKu::KnownField;
using zem::Text;

namespace {

// Holds the read level for one scope. The constructor asks for it once, ok() tells whether it was
// granted, and the destructor gives back only what was taken. A null lock counts as refused, so a
// reader without a lock returns its empty value instead of reading unguarded.
class ReadLevel {
 public:
  explicit ReadLevel(zem::duo_xian_cheng::rg_DouXieSuoShengJiLei* lock) : lock_(lock) {
    taken_ = lock_ && lock_->ReadLock(0) == 1;
  }
  ~ReadLevel() {
    if (taken_) lock_->ReadUnlock();
  }
  // A copy would release the same level a second time in its destructor.
  ReadLevel(const ReadLevel&) = delete;
  ReadLevel& operator=(const ReadLevel&) = delete;
  bool ok() const { return taken_; }

 private:
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei* lock_;
  bool taken_ = false;
};

// The write counterpart of ReadLevel. The setters below test ok() before they clear or assign
// anything, so a refused lock leaves the stored values as they were.
class WriteLevel {
 public:
  explicit WriteLevel(zem::duo_xian_cheng::rg_DouXieSuoShengJiLei* lock) : lock_(lock) {
    taken_ = lock_ && lock_->WriteLock(0) == 1;
  }
  ~WriteLevel() {
    if (taken_) lock_->WriteUnlock();
  }
  WriteLevel(const WriteLevel&) = delete;
  WriteLevel& operator=(const WriteLevel&) = delete;
  bool ok() const { return taken_; }

 private:
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei* lock_;
  bool taken_ = false;
};

// Row count as the readers see it: column 0's length when column 0 is one
// of the three vector kinds.
int32_t RowCountOf(const rg_SQLShuChuLieBiaoLei* out) {
  if (!out || out->ColumnCount() < 1) return 0;
  // A column 0 of type 0 yields no rows whatever GetRowCount says, and since CellOf takes its row
  // limit from here, no cell can then be read either.
  return out->GetColumnType(0) == 0 ? 0 : out->GetRowCount();
}

// The cell when the column holds cells of type T (one by one or in runs).
template <class T>
const T* CellOf(const rg_SQLShuChuLieBiaoLei* out, int32_t column, int32_t row) {
  // RowCountOf sets the row limit for every column, not just for column 0. The next line tests
  // columns.size() separately, so a column that is counted but has no entry in columns gives null.
  if (!out || column < 0 || column >= out->ColumnCount() || row < 0 || row >= RowCountOf(out)) return nullptr;
  if (size_t(column) >= out->columns.size()) return nullptr;
  return out->CellOf<T>(column, row);
}

// Runs f(group) under the read level for a group in range; def otherwise.
template <class R, class F>
R WithGroup(const SqlResultMembers& m, int32_t group, R def, F&& f) {
  // The level is released only after the return value has been built, so f may follow the group's
  // pointers. R has to be a value of its own: a pointer or view into the group would outlive the
  // lock.
  ReadLevel level(m.lock);
  if (!level.ok() || !m.output) return def;
  const rg_SQLJuGeFenZuXiang* g = m.output->groups.At(group);
  return g ? f(*g) : def;
}

// Fills the buffer from its end backwards, because the lowest digit comes out first: -305 stores
// 5, 0, 3 and then the sign. The longest int64 needs 20 characters (19 digits and the sign), so 24
// are enough.
void AppendInt(Text& out, int64_t v) {
  wchar_t buf[24];
  wchar_t* e = buf + 24;
  wchar_t* p = e;
  // Negated as unsigned because the lowest int64 has no positive int64 counterpart; this way it
  // becomes 9223372036854775808 without overflow.
  uint64_t u = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
  // The body runs before the test, so 0 still gives one digit.
  do {
    *--p = wchar_t(L'0' + u % 10);
    u /= 10;
  } while (u);
  if (v < 0) *--p = L'-';
  out.append(p, size_t(e - p));
}

Text IntText(int64_t v) {
  Text t;
  AppendInt(t, v);
  return t;
}

void AppendUtf8Quoted(Text& out, const std::string& utf8) {
  zem::JsonText::QuoteText(out, zem::Utf8ToUtf16(utf8));
}

// An object in the printer's form: members sorted by their keys' UTF-16 units.
Text ObjectText(std::vector<std::pair<Text, Text>>& members) {
  // Sorts the caller's vector in place, so callers may add members in any order. Keys compare by
  // code unit and a prefix comes first: 字段 stands before 字段数量, and both before 总数量.
  std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  size_t size = 2;
  // 5 per member covers two quotes, the colon, the blank and a comma; the initial 2 covers the
  // braces. 计数 with value 12 reserves 2+2+2+5 = 11 for 10 written characters, as the last member
  // has no comma. This is only a size hint: escapes in a key may need more.
  for (const auto& m : members) size += m.first.size() + m.second.size() + 5;
  Text out;
  out.reserve(size);
  out += L'{';
  bool first = true;
  for (auto& m : members) {
    if (!first) out += L',';
    first = false;
    zem::JsonText::QuoteText(out, m.first);
    out += L": ";
    out += m.second;
  }
  out += L'}';
  return out;
}

// Each member's second part must already be finished JSON, since ObjectText copies it unquoted.
// That is why the key text is quoted here while numbers go in plain. 聚合值, 成员数量 and 统计 are left out
// when the group doesn't hold them, so a consumer must test for these keys.
Text GroupText(const rg_SQLJuGeFenZuXiang& g) {
  std::vector<std::pair<Text, Text>> members;
  members.emplace_back(L"键整数", IntText(g.keyInt));
  Text key;
  AppendUtf8Quoted(key, g.keyText);
  members.emplace_back(L"键文本", std::move(key));
  members.emplace_back(L"计数", IntText(g.count));
  members.emplace_back(L"求和", IntText(g.sum));
  members.emplace_back(L"最小值", IntText(g.min));
  members.emplace_back(L"最大值", IntText(g.max));
  // A missing list drops the key, while a list that exists but is empty still writes [].
  if (g.aggValues) {
    Text list = L"[";
    for (size_t i = 0; i < g.aggValues->size(); ++i) {
      if (i) list += L',';
      AppendInt(list, (*g.aggValues)[i]);
    }
    list += L']';
    members.emplace_back(L"聚合值", std::move(list));
  }
  if (g.memberIds) members.emplace_back(L"成员数量", IntText(int64_t(g.memberIds->size())));
  if (g.HasStats()) {
    std::vector<std::pair<Text, Text>> stats;
    // The cap keeps k inside the fixed statistics even if statCount is larger; with a smaller
    // statCount only the first ones are written. ObjectText then orders them by name, not by
    // statistic number.
    const int32_t n = std::min<int32_t>(g.statCount, kGroupStatCount);
    for (int32_t k = 0; k < n; ++k) stats.emplace_back(rg_Zemlok_SQL::SqlGroupStatName(k), IntText(g.stats[k]));
    members.emplace_back(L"统计", ObjectText(stats));
  }
  return ObjectText(members);
}

// Writes exactly one element per column, so element c of a row belongs to entry c of 字段 and 类型. A
// cell that can't be read must therefore still leave a placeholder: 0 in the integer columns, an
// empty string otherwise. The caller keeps row in range.
void AppendRow(Text& out, const rg_SQLShuChuLieBiaoLei& output, int32_t row) {
  out += L'[';
  const int32_t columns = output.ColumnCount();
  for (int32_t c = 0; c < columns; ++c) {
    if (c) out += L',';
    // The column type picks the template argument, so an int32 column is read as int32 cells and
    // an int64 column as int64 cells; the two are never read through each other's type.
    const int32_t type = output.GetColumnType(c);
    if (type == rg_Zemlok_SQLShuJuLeiXing::kSqlFieldText) {
      if (const std::string* t = output.CellOf<std::string>(c, row)) AppendUtf8Quoted(out, *t);
      else out += L"\"\"";
    } else if (type == rg_Zemlok_SQLShuJuLeiXing::kSqlFieldInt32) {
      const int32_t* v = output.CellOf<int32_t>(c, row);
      AppendInt(out, v ? *v : 0);
    } else if (type == rg_Zemlok_SQLShuJuLeiXing::kSqlFieldInt64) {
      const int64_t* v = output.CellOf<int64_t>(c, row);
      AppendInt(out, v ? *v : 0);
    } else {
      out += L"\"\"";
    }
  }
  out += L']';
}

}  // namespace

const char* GroupStatName(int32_t stat) { return rg_Zemlok_SQL::SqlGroupStatNameUtf8(stat); }

int32_t IsGroupStatEnabled(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db, int32_t stat) {
  // The range test has to come first, or a negative number would pass as one of the statistics 0
  // to 2 that need no field.
  if (stat < 0 || stat >= kGroupStatCount) return 0;
  if (stat <= 2) return 1;
  if (!db) return 0;
  KnownField field;
  // Each test relies on the ones before it having failed. Statistic 9 is above 7 and not above 10,
  // so it needs the modify time; what is left at the end, 19 to 21, needs the attributes.
  if (stat <= 7) field = rg_Zemlok_ShuJuKu::kKnownSize;
  else if (stat <= 10) field = rg_Zemlok_ShuJuKu::kKnownModifyTime;
  else if (stat <= 12) field = rg_Zemlok_ShuJuKu::kKnownCreateTime;
  else if (stat <= 14) field = rg_Zemlok_ShuJuKu::kKnownAccessTime;
  else if (stat <= 18) field = rg_Zemlok_ShuJuKu::kKnownRating;
  else field = rg_Zemlok_ShuJuKu::kKnownAttributes;
  return db->KnownFieldIndex(field) >= 0 ? 1 : 0;
}

// ---- Columns and rows ----

int32_t SqlOutputReaders::GetColumnCount() const {
  ReadLevel level(m_.lock);
  return level.ok() && m_.output ? m_.output->ColumnCount() : 0;
}

int32_t SqlOutputReaders::GetRowCountLocked() const {
  ReadLevel level(m_.lock);
  return level.ok() ? RowCountOf(m_.output) : 0;
}

std::string SqlOutputReaders::GetColumnName(int32_t column) const {
  ReadLevel level(m_.lock);
  // The index is checked against the name list itself, so a column without a stored name gives an
  // empty string, the same as a column whose name is empty.
  if (!level.ok() || !m_.output || column < 0 || size_t(column) >= m_.output->columnNames.size()) return {};
  // Returned as a copy, which stays valid after the level is released and the output changes.
  return m_.output->columnNames[size_t(column)];
}

int32_t SqlOutputReaders::GetColumnTypeLocked(int32_t column) const {
  ReadLevel level(m_.lock);
  return level.ok() && m_.output ? m_.output->GetColumnType(column) : 0;
}

// An empty result can mean an empty cell, an index out of range or a refused lock; the caller
// can't tell these apart from the value alone.
std::string SqlOutputReaders::GetText(int32_t column, int32_t row) const {
  ReadLevel level(m_.lock);
  if (!level.ok()) return {};
  const std::string* v = CellOf<std::string>(m_.output, column, row);
  return v ? *v : std::string();
}

int64_t SqlOutputReaders::GetInt64(int32_t column, int32_t row) const {
  ReadLevel level(m_.lock);
  if (!level.ok()) return 0;
  const int64_t* v = CellOf<int64_t>(m_.output, column, row);
  // 0 stands for a stored 0 as well as for a cell that couldn't be read.
  return v ? *v : 0;
}

int32_t SqlOutputReaders::GetInt32(int32_t column, int32_t row) const {
  ReadLevel level(m_.lock);
  if (!level.ok()) return 0;
  const int32_t* v = CellOf<int32_t>(m_.output, column, row);
  return v ? *v : 0;
}

// ---- Groups ----

int32_t SqlOutputReaders::GetGroupCount() const {
  ReadLevel level(m_.lock);
  return level.ok() && m_.output ? m_.output->groups.count : 0;
}

int64_t SqlOutputReaders::GetKeyInt64(int32_t group) const {
  return WithGroup<int64_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) { return g.keyInt; });
}

std::string SqlOutputReaders::GetKeyText(int32_t group) const {
  return WithGroup<std::string>(m_, group, {}, [](const rg_SQLJuGeFenZuXiang& g) { return g.keyText; });
}

std::string SqlOutputReaders::GetFirstKeyText(int32_t group) const {
  return WithGroup<std::string>(m_, group, {}, [](const rg_SQLJuGeFenZuXiang& g) {
    // Both a missing and an empty list of key texts give an empty string; front() on an empty
    // vector would be undefined.
    return g.keyTexts && !g.keyTexts->empty() ? g.keyTexts->front() : std::string();
  });
}

int64_t SqlOutputReaders::GetCountValue(int32_t group) const {
  return WithGroup<int64_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) { return g.count; });
}

int64_t SqlOutputReaders::GetSum(int32_t group) const {
  return WithGroup<int64_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) { return g.sum; });
}

int64_t SqlOutputReaders::GetMin(int32_t group) const {
  return WithGroup<int64_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) { return g.min; });
}

int64_t SqlOutputReaders::GetMax(int32_t group) const {
  return WithGroup<int64_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) { return g.max; });
}

int32_t SqlOutputReaders::GetAggCount(int32_t group) const {
  return WithGroup<int32_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) {
    return g.aggValues ? int32_t(g.aggValues->size()) : 0;
  });
}

int64_t SqlOutputReaders::GetAggValue(int32_t group, int32_t k) const {
  return WithGroup<int64_t>(m_, group, 0, [k](const rg_SQLJuGeFenZuXiang& g) {
    return g.aggValues && k >= 0 && size_t(k) < g.aggValues->size() ? (*g.aggValues)[size_t(k)] : 0;
  });
}

int64_t SqlOutputReaders::GetDistinctTextCount(int32_t group) const {
  return WithGroup<int64_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) {
    return g.distinctTexts ? int64_t(g.distinctTexts->size()) : 0;
  });
}

int64_t SqlOutputReaders::GetDistinctIntCount(int32_t group) const {
  return WithGroup<int64_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) {
    return g.distinctInts ? int64_t(g.distinctInts->size()) : 0;
  });
}

int32_t SqlOutputReaders::GetMemberCount(int32_t group) const {
  return WithGroup<int32_t>(m_, group, 0, [](const rg_SQLJuGeFenZuXiang& g) {
    return g.memberIds ? int32_t(g.memberIds->size()) : 0;
  });
}

// Gives -1 for a refused lock, an unknown group or a k past the list. The count and each id are
// read under separate levels, so a loop up to GetMemberCount can still meet -1 if the output
// changes in between.
zem::FileId SqlOutputReaders::GetMemberId(int32_t group, int32_t k) const {
  return WithGroup<zem::FileId>(m_, group, -1, [k](const rg_SQLJuGeFenZuXiang& g) {
    return g.memberIds && k >= 0 && size_t(k) < g.memberIds->size() ? (*g.memberIds)[size_t(k)] : -1;
  });
}

int64_t SqlOutputReaders::GetStat(int32_t group, int32_t stat) const {
  return WithGroup<int64_t>(m_, group, 0, [stat](const rg_SQLJuGeFenZuXiang& g) {
    // The upper limit is the smaller of the group's own statCount and the fixed 22: with a
    // statCount of 10, statistic 12 reads as 0.
    return g.HasStats() && stat >= 0 && stat < std::min<int32_t>(g.statCount, kGroupStatCount) ? g.stats[stat] : 0;
  });
}

// ---- Sort columns ----

int32_t SqlOutputReaders::SetSortColumns(const std::vector<int32_t>& columnIds,
                                         const std::vector<int32_t>& descending) const {
  // The names are resolved before any lock is taken; SetSortColumnNames alone takes the write
  // level, so it is requested once and held only for the storing.
  std::vector<std::string> names;
  names.reserve(columnIds.size());
  for (int32_t id : columnIds) names.emplace_back(rg_Zemlok_SQL::SqlColumnNameById(id));
  return SetSortColumnNames(names, descending);
}

int32_t SqlOutputReaders::SetSortColumnNames(const std::vector<std::string>& names,
                                             const std::vector<int32_t>& descending) const {
  WriteLevel level(m_.lock);
  // Both lists are checked before either is cleared, which keeps them the same length.
  if (!level.ok() || !m_.sortColumns || !m_.sortDescending) return 0;
  m_.sortColumns->clear();
  m_.sortDescending->clear();
  for (size_t i = 0; i < names.size(); ++i) {
    m_.sortColumns->push_back(names[i]);
    // Missing flags are filled with 0 and surplus ones ignored: two names with the flags {1} store
    // 1 and 0.
    m_.sortDescending->push_back(i < descending.size() ? descending[i] : 0);
  }
  return 1;
}

int32_t SqlOutputReaders::GetSortColumnCount() const {
  ReadLevel level(m_.lock);
  return level.ok() && m_.sortColumns ? int32_t(m_.sortColumns->size()) : 0;
}

std::string SqlOutputReaders::GetSortColumnName(int32_t k) const {
  ReadLevel level(m_.lock);
  if (!level.ok() || !m_.sortColumns || k < 0 || size_t(k) >= m_.sortColumns->size()) return {};
  return (*m_.sortColumns)[size_t(k)];
}

int32_t SqlOutputReaders::GetSortDescending(int32_t k) const {
  ReadLevel level(m_.lock);
  if (!level.ok() || !m_.sortDescending || k < 0 || size_t(k) >= m_.sortDescending->size()) return 0;
  return (*m_.sortDescending)[size_t(k)];
}

// ---- SQL error ----

int32_t SqlOutputReaders::SetSqlErrorText(const std::string& message) const {
  WriteLevel level(m_.lock);
  if (!level.ok() || !m_.errorText) return 0;
  *m_.errorText = message;
  return 1;
}

int32_t SqlOutputReaders::SetSqlErrorSpan(int32_t position, int32_t length) const {
  WriteLevel level(m_.lock);
  // Both targets are tested before the first write, so a span is stored whole or not at all.
  if (!level.ok() || !m_.errorPosition || !m_.errorLength) return 0;
  *m_.errorPosition = position;
  *m_.errorLength = length;
  return 1;
}

std::string SqlOutputReaders::GetSqlErrorText() const {
  ReadLevel level(m_.lock);
  return level.ok() && m_.errorText ? *m_.errorText : std::string();
}

int32_t SqlOutputReaders::GetSqlErrorPosition() const {
  ReadLevel level(m_.lock);
  // The empty value is -1 because 0 is a real position, the start of the statement.
  return level.ok() && m_.errorPosition ? *m_.errorPosition : -1;
}

int32_t SqlOutputReaders::GetSqlErrorLength() const {
  ReadLevel level(m_.lock);
  return level.ok() && m_.errorLength ? *m_.errorLength : 0;
}

// ---- JSON page ----

zem::Text SqlOutputReaders::WriteSqlResultJson(int32_t start, int32_t limit) const {
  // One level covers the whole page, so names, total and rows come from the same state of the
  // output. A writer waits until the page is built.
  ReadLevel level(m_.lock);
  if (!level.ok()) return L"{}";
  // Without a flag the output is written as rows.
  const bool aggregate = m_.aggregate && m_.aggregate->load() != 0;
  return BuildSqlResultJson(m_.output, aggregate, start, limit);
}

// The caller must keep output unchanged during the call. A null output is allowed and gives a
// complete page with no columns, a total of 0 and an empty list.
zem::Text BuildSqlResultJson(const rg_SQLShuChuLieBiaoLei* output, bool aggregate, int32_t start, int32_t limit) {
  if (start < 0) start = 0;
  if (limit < 1) limit = 1000;
  if (limit > 100000) limit = 100000;
  const int32_t columns = output ? output->ColumnCount() : 0;

  std::vector<std::pair<Text, Text>> members;
  members.emplace_back(L"聚合", aggregate ? L"true" : L"false");
  // Start and limit are written after clamping, so the reader learns which page was really built.
  members.emplace_back(L"起始", IntText(start));
  members.emplace_back(L"限制", IntText(limit));
  members.emplace_back(L"字段数量", IntText(columns));
  Text names = L"[";
  Text types = L"[";
  for (int32_t c = 0; c < columns; ++c) {
    if (c) {
      names += L',';
      types += L',';
    }
    // A column without a stored name gets an empty string, which keeps 字段 as long as 类型.
    AppendUtf8Quoted(names, size_t(c) < output->columnNames.size() ? output->columnNames[size_t(c)] : std::string());
    AppendInt(types, output->GetColumnType(c));
  }
  names += L']';
  types += L']';
  members.emplace_back(L"字段", std::move(names));
  members.emplace_back(L"类型", std::move(types));

  // start + limit stays within int64 (both clamped to int32).
  if (aggregate) {
    const int32_t total = output ? output->groups.count : 0;
    members.emplace_back(L"总数量", IntText(total));
    Text list = L"[";
    // The total counts all groups, the list only the page. With 25 groups, start 20 and limit 10
    // give an end of 25 and the groups 20 to 24; start 30 also ends at 25, so the loop doesn't run
    // and the list is [].
    const int64_t end = std::min<int64_t>(int64_t(start) + limit, total);
    for (int64_t i = start; i < end; ++i) {
      if (i > start) list += L',';
      // A group that can't be fetched is written as null rather than skipped, so element j of the
      // list remains group start + j.
      const rg_SQLJuGeFenZuXiang* g = output->groups.At(int32_t(i));
      if (g) list += GroupText(*g);
      else list += L"null";
    }
    list += L']';
    members.emplace_back(L"分组", std::move(list));
  } else {
    const int32_t total = output ? output->GetRowCount() : 0;
    members.emplace_back(L"总数量", IntText(total));
    Text list = L"[";
    const int64_t end = std::min<int64_t>(int64_t(start) + limit, total);
    // The test matters because a start past the end makes the difference negative, which would
    // turn into a huge size_t. The estimate is 4 characters per row and 12 per column: 1000 rows
    // of 3 columns reserve 40000.
    if (end > start) list.reserve(size_t(end - start) * size_t(4 + 12 * columns));
    for (int64_t i = start; i < end; ++i) {
      if (i > start) list += L',';
      // output can't be null here: a null output has a total of 0, so the loop isn't entered.
      AppendRow(list, *output, int32_t(i));
    }
    list += L']';
    members.emplace_back(L"行", std::move(list));
  }
  return ObjectText(members);
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
