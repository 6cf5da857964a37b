// Group rows of an aggregate result: member counts, key texts, sizes, the
// times of a group's SQL row, the members' size cache, key dates and the
// single-value text of a pure aggregate.
#include <algorithm>
#include <cwctype>

#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/views.h"

namespace {

// Digits are written from the end of the buffer towards its front, so the text starts at buf + i.
// The longest result is 20 characters, a minus sign and 19 digits, which fits in 24 with the
// terminator.
std::wstring Decimal(int64_t v) {
  // Our own digits (msvcrt's printf is not trusted with 64-bit values).
  wchar_t buf[24];
  bool negative = v < 0;
  // The negation is done unsigned because the lowest int64_t has no positive counterpart; its
  // magnitude 9223372036854775808 still fits in uint64_t.
  uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  int i = 23;
  buf[i] = 0;
  // The body runs once even for 0, which gives "0" rather than an empty text.
  do {
    buf[--i] = static_cast<wchar_t>(L'0' + u % 10);
    u /= 10;
  } while (u);
  if (negative) buf[--i] = L'-';
  return buf + i;
}

// A column name without blanks and tabs, letters upper-cased.
std::string Folded(const char* name) {
  // Makes column names comparable whatever their case and spacing: "sum( Size )" becomes
  // "SUM(SIZE)". A null name gives an empty string, and bytes outside a-z pass unchanged.
  std::string out;
  for (const char* p = name; p && *p; ++p) {
    if (*p == ' ' || *p == '\t') continue;
    out += (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 32) : *p;
  }
  return out;
}

// Sizes summed member by member, one slot per group, where -1 means not computed yet. The
// fingerprint is kept beside the pointer because a later result may live at the same address.
struct MembersSizeCache {
  zem_result* result = nullptr;
  int32_t fingerprint = 0;
  std::vector<int64_t> sizes;
};
MembersSizeCache g_membersSize;

}  // namespace

// Converts the longest prefix made of complete UTF-8 sequences, so text cut in the middle of a
// character loses only that character. For the bytes 41 E4 BD the first is taken, E4 needs three
// bytes but only two are there, and the result is "A".
std::wstring ZemUtf8PrefixToWide(const char* text) {
  if (!text) return {};
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t n = 0;
  while (p[n]) {
    unsigned char b = p[n];
    size_t len = b < 0x80 ? 1 : (b >= 0xC0 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF7) ? 4 : 0;
    if (len == 0) break;
    // The terminator is no continuation byte, so this scan stops at it and never reads past the
    // end of the text.
    size_t k = 1;
    while (k < len && p[n + k] >= 0x80 && p[n + k] <= 0xBF) ++k;
    if (k < len) break;
    n += len;
  }
  return ZemUtf8ToWide(std::string(text, n));
}

// Prefers the count value of the group and falls back to its member count when that is zero or
// negative. The result is never negative, so callers can add it up directly.
int64_t ZemGroupMemberCount(int32_t group) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result || group < 0) return 0;
  int64_t n = E().result_GetSQLGroupCountValue(w->result, group);
  if (n <= 0) n = E().result_GetSQLGroupMemberCount(w->result, group);
  return n > 0 ? n : 0;
}

std::wstring ZemGroupCountText(int32_t group) {
  return ZemFormat(ZemTr(L"状态栏.共N项"), ZemFormatThousands(ZemGroupMemberCount(group)));
}

// Tries the sources in order: the group's key text, the first column of its SQL row, its integer
// key, and last the name of its first member. An empty text means that none of them gave anything.
std::wstring ZemGroupKeyText(int32_t g) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result || g < 0 || g >= w->listView.aggregate.groupCount) return {};
  zem_result* r = w->result;
  std::wstring key = ZemUtf8PrefixToWide(E().result_GetSQLGroupKeyText(r, g));
  if (!key.empty()) return key;
  bool unknownColumn = false;
  if (E().result_GetSQLFieldCount(r) >= 1 && g < E().result_GetSQLRowCount(r)) {
    // The type code selects the matching getter: 1 text, 2 int, 3 int64. A number is returned even
    // when it is 0, while an empty text falls through to the next source.
    switch (E().result_GetSQLFieldType(r, 0)) {
      case 1:
        key = ZemUtf8PrefixToWide(E().result_GetSQLTextValue(r, 0, g));
        if (!key.empty()) return key;
        break;
      case 2: return Decimal(E().result_GetSQLIntValue(r, 0, g));
      case 3: return Decimal(E().result_GetSQLInt64Value(r, 0, g));
      default: unknownColumn = true; break;
    }
  }
  (void)unknownColumn;
  // 0 counts as "no integer key" here, so such a group goes on to its first member's name.
  int64_t k = E().result_GetSQLGroupKeyInt64(r, g);
  if (k != 0) return Decimal(k);
  zem_engine* engine = ZemViewsEngineHandle();
  if (engine && E().result_GetSQLGroupMemberCount(r, g) > 0) {
    int32_t id = E().result_GetSQLGroupMemberId(r, g, 0);
    if (id >= 0) return ZemUtf8PrefixToWide(E().db_GetName(engine, id));
  }
  return {};
}

void ZemGroupRowTimes(int32_t g, int64_t* modified, int64_t* created, int64_t* accessed, int64_t* sumSize) {
  *modified = *created = *accessed = *sumSize = 0;
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return;
  zem_result* r = w->result;
  // Row g is taken for group g only when there are as many SQL rows as groups; otherwise the zeros
  // set above remain.
  if (E().result_GetSQLRowCount(r) != w->listView.aggregate.groupCount) return;
  int32_t fields = E().result_GetSQLFieldCount(r);
  for (int32_t c = 0; c < fields; ++c) {
    int32_t type = E().result_GetSQLFieldType(r, c);
    if (type != 2 && type != 3) continue;
    std::string name = Folded(E().result_GetSQLFieldName(r, c));
    int64_t* target = nullptr;
    // rfind with position 0 is a starts-with test. "max(ModTime)" is folded to "MAX(MODTIME)" and
    // feeds the modified time; MIN and MAX are treated alike.
    if (name.rfind("MIN(", 0) == 0 || name.rfind("MAX(", 0) == 0) {
      if (name.find("MODTIME") != std::string::npos) target = modified;
      else if (name.find("CREATETIME") != std::string::npos) target = created;
      else if (name.find("ACCESSTIME") != std::string::npos) target = accessed;
    } else if (name == "SUM(SIZE)") {
      target = sumSize;
    }
    if (!target) continue;
    int64_t v = type == 3 ? E().result_GetSQLInt64Value(r, c, g) : E().result_GetSQLIntValue(r, c, g);
    // Only positive values are stored, so a later empty column can't erase an earlier time. With
    // several matching columns the last positive one wins.
    if (v > 0) *target = v;
  }
}

// Adds up the file sizes of the group's members and remembers the sum, so each group is walked
// once per result. 0 stands for an unknown size as well as for an empty one.
int64_t ZemGroupMembersSize(zem_result* r, int32_t g) {
  ZemSearchWindow* w = Win();
  if (!w || !r || g < 0) return 0;
  int32_t groups = w->listView.aggregate.groupCount;
  int32_t fingerprint = E().result_GetFingerprint(r);
  MembersSizeCache& c = g_membersSize;
  // A change of result, fingerprint or group count drops all the remembered sums at once, since
  // the slots are addressed by group number alone.
  if (c.result != r || c.fingerprint != fingerprint || static_cast<int32_t>(c.sizes.size()) != groups) {
    c.result = r;
    c.fingerprint = fingerprint;
    c.sizes.assign(static_cast<size_t>(std::max(groups, 0)), -1);
  }
  if (g >= static_cast<int32_t>(c.sizes.size())) return 0;
  // A remembered 0 is a valid answer too and isn't computed again; only -1 leads to the walk
  // below.
  if (c.sizes[static_cast<size_t>(g)] >= 0) return c.sizes[static_cast<size_t>(g)];
  int64_t sum = 0;
  zem_engine* engine = ZemViewsEngineHandle();
  int32_t members = E().result_GetSQLGroupMemberCount(r, g);
  // Bounds the work for one group: with more than 50000 members nothing is added and the size
  // becomes 0.
  if (engine && members >= 1 && members <= 50000) {
    for (int32_t k = 0; k < members; ++k) {
      int32_t id = E().result_GetSQLGroupMemberId(r, g, k);
      // One member without a valid id discards the whole sum, so a partial total is never returned
      // as the group's size.
      if (id < 0) {
        sum = 0;
        break;
      }
      sum += E().db_GetFileSize(engine, id);
    }
  }
  // Must not leave a negative value in the slot, because that would read as not computed.
  if (sum < 1) sum = 0;
  c.sizes[static_cast<size_t>(g)] = sum;
  return sum;
}

namespace {

// What a group's size is read from, found once per result: the group sums,
// the fourth group statistic, and the SQL rows' SUM(Size) columns (only when
// there is one SQL row per group).
struct GroupSizeSources {
  zem_result* result = nullptr;
  bool stats = false;
  std::vector<std::pair<int32_t, int32_t>> sumColumns;  // (column, type)
};

GroupSizeSources SizeSources(ZemSearchWindow* w) {
  GroupSizeSources s;
  s.result = w->result;
  zem_result* r = w->result;
  // The fourth statistic has index 3, so more than three must exist before SizeOf may read it.
  s.stats = E().result_GetSQLGroupStatCount(r) > 3;
  // Without one row per group the column list stays empty, and SizeOf then skips the cells.
  if (E().result_GetSQLRowCount(r) != w->listView.aggregate.groupCount) return s;
  const int32_t fields = E().result_GetSQLFieldCount(r);
  for (int32_t c = 0; c < fields; ++c) {
    const int32_t type = E().result_GetSQLFieldType(r, c);
    if ((type == 2 || type == 3) && Folded(E().result_GetSQLFieldName(r, c)) == "SUM(SIZE)") s.sumColumns.push_back({c, type});
  }
  return s;
}

// The group's SUM, else its fourth statistic; a positive SUM(Size) cell
// (the last one) wins; else the members' own sizes.
int64_t SizeOf(const GroupSizeSources& s, int32_t g) {
  zem_result* r = s.result;
  int64_t v = E().result_GetSQLGroupSum(r, g);
  if (v <= 0 && s.stats) v = E().result_GetSQLGroupStat(r, g, 3);
  int64_t cell = 0;
  // For a group sum of 0, a statistic of 500 and cells of 700 and 0, v is first 500, cell stays
  // 700, and 700 is the result.
  for (const auto& [c, type] : s.sumColumns) {
    const int64_t x = type == 3 ? E().result_GetSQLInt64Value(r, c, g) : E().result_GetSQLIntValue(r, c, g);
    if (x > 0) cell = x;
  }
  if (cell > 0) v = cell;
  // Walking the members is the most expensive source, so it comes last, after the values the
  // result already holds.
  if (v <= 0) v = ZemGroupMembersSize(r, g);
  return v < 1 ? 0 : v;
}

}  // namespace

// Answers from the full table when ZemGroupSizes has built it, else works out this one group
// without storing it in the table.
int64_t ZemGroupSize(int32_t g) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return 0;
  const std::vector<int64_t>& known = w->listView.aggregate.groupSizes;
  if (g >= 0 && static_cast<size_t>(g) < known.size()) return known[static_cast<size_t>(g)];
  return SizeOf(SizeSources(w), g);
}

// Fills the table for all groups on first use. The reference points into the view state, so it
// holds only until the table is next cleared or refilled.
const std::vector<int64_t>& ZemGroupSizes() {
  static const std::vector<int64_t> none;
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return none;
  ZemAggregateState& a = w->listView.aggregate;
  const int32_t n = std::max(a.groupCount, 0);
  // Only a different length triggers a refill. A new result with the same number of groups
  // therefore depends on ZemAggregateReset having cleared the table.
  if (static_cast<int32_t>(a.groupSizes.size()) != n) {
    const GroupSizeSources s = SizeSources(w);
    a.groupSizes.resize(static_cast<size_t>(n));
    for (int32_t g = 0; g < n; ++g) a.groupSizes[static_cast<size_t>(g)] = SizeOf(s, g);
  }
  return a.groupSizes;
}

// Reads a date from the start of a key and gives milliseconds since 1970, with no time zone shift.
// Only the year is required: "2024-03" means 1 March 2024, 00:00:00. On failure *ms stays 0.
bool ZemParseKeyDate(const std::wstring& text, int64_t* ms) {
  *ms = 0;
  size_t i = 0;
  // Reads at most maxDigits digits, moves i past them and returns how many there were. The small
  // limit also keeps the value from overflowing.
  auto digits = [&](int maxDigits, int* value) {
    int n = 0;
    *value = 0;
    while (i < text.size() && n < maxDigits && text[i] >= L'0' && text[i] <= L'9') {
      *value = *value * 10 + (text[i] - L'0');
      ++i;
      ++n;
    }
    return n;
  };
  auto separator = [&] { return i < text.size() && (text[i] == L'-' || text[i] == L'.' || text[i] == L'/'); };
  int year = 0, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  if (digits(4, &year) < 1 || year < 1980 || year > 2200) return false;
  if (separator()) {
    ++i;
    // Once a separator is there its number must follow, so "2024-" is refused while "2024" is
    // accepted.
    if (digits(2, &month) < 1 || month < 1 || month > 12) return false;
    if (separator()) {
      ++i;
      if (digits(2, &day) < 1 || day < 1 || day > 31) return false;
    }
  }
  if (i < text.size() && (text[i] == L' ' || text[i] == L'T')) {
    size_t at = i++;
    if (digits(2, &hour) >= 1) {
      // Time parts that are too large are clamped, not refused, unlike month and day: 25:70
      // becomes 23:59.
      if (hour > 23) hour = 23;
      if (i < text.size() && text[i] == L':') {
        ++i;
        digits(2, &minute);
        if (i < text.size() && text[i] == L':') {
          ++i;
          digits(2, &second);
        }
      }
    } else {
      i = at;
    }
  }
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(year);
  st.wMonth = static_cast<WORD>(month);
  st.wDay = static_cast<WORD>(day);
  st.wHour = static_cast<WORD>(hour);
  st.wMinute = static_cast<WORD>(std::min(minute, 59));
  st.wSecond = static_cast<WORD>(std::min(second, 59));
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  // The system accepts 31 February: check the day survives the round trip.
  SYSTEMTIME back;
  if (!FileTimeToSystemTime(&ft, &back) || back.wDay != st.wDay || back.wMonth != st.wMonth) return false;
  // FILETIME counts 100 ns steps from 1601. The subtraction moves the origin to 1970 and the
  // division turns the steps into milliseconds; 1 January 1980 gives 315532800000.
  int64_t t = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  *ms = (t - 116444736000000000LL) / 10000;
  return true;
}

// Gathers what the list shows for a group's header row. The return value tells whether the key
// text could be read as a date.
bool ZemGroupRowDetails(ZemRowDetails& d, int32_t g) {
  // Starts from a fresh object, so nothing of a previously described row is left in fields that
  // aren't set below.
  d = ZemRowDetails();
  d.fileId = -1;
  d.kind = 1;
  d.name = ZemGroupKeyText(g);
  d.expanded = ZemGroupIsExpanded(g);
  d.statsText = ZemGroupCountText(g);
  int64_t size = ZemGroupSize(g);
  d.size = size < 1 ? 0 : size;
  d.sizeUnknown = size < 1;
  int64_t m, c, a, sum;
  ZemGroupRowTimes(g, &m, &c, &a, &sum);
  d.modifyTime = m;
  d.createTime = c;
  d.accessTime = a;
  int64_t keyMs = 0;
  bool isDate = ZemParseKeyDate(d.name, &keyMs);
  ZemSearchWindow* w = Win();
  // Used only when the SQL row gave no modified time. Index 8 is read for a date key and 9
  // otherwise, hence the check for more than nine statistics.
  if (m <= 0 && w && w->result && E().result_GetSQLGroupStatCount(w->result) > 9)
    d.modifyTime = E().result_GetSQLGroupStat(w->result, g, isDate ? 8 : 9);
  d.keyTime = isDate ? keyMs : 0;
  return isDate;
}

std::wstring ZemAggregateStatusText() {
  ZemSearchWindow* w = Win();
  // Meant for an aggregate without groups, whose answer is a single SQL row; in other cases the
  // text is empty.
  if (!w || !w->result || !w->listView.aggregate.aggregate || w->listView.aggregate.groupCount > 0) return {};
  zem_result* r = w->result;
  int32_t fields = E().result_GetSQLFieldCount(r);
  if (fields < 1 || E().result_GetSQLRowCount(r) < 1) return {};
  std::wstring out;
  // At most the first four columns are shown. A column without a name still uses up one of the
  // four but adds no text.
  for (int32_t c = 0; c < std::min(fields, 4); ++c) {
    const char* rawName = E().result_GetSQLFieldName(r, c);
    std::string name = rawName ? rawName : "";
    if (name.empty()) continue;
    std::wstring value;
    switch (E().result_GetSQLFieldType(r, c)) {
      case 1: value = ZemUtf8PrefixToWide(E().result_GetSQLTextValue(r, c, 0)); break;
      case 2: value = Decimal(E().result_GetSQLIntValue(r, c, 0)); break;
      case 3: {
        int64_t v = E().result_GetSQLInt64Value(r, c, 0);
        // The name decides whether a 64-bit value is shown as a file size or as a plain number.
        // The comparison is case-sensitive, on the name as the engine gives it.
        bool size = name.find("大小") != std::string::npos || name.find("Size") != std::string::npos;
        value = size ? ZemUtf8ToWide(E().util_FormatFileSize(v)) : Decimal(v);
        break;
      }
      default: value = Decimal(E().result_GetSQLInt64Value(r, c, 0)); break;
    }
    if (!out.empty()) out += L" \u00B7 ";
    out += ZemUtf8PrefixToWide(name.c_str()) + L" = " + value;
  }
  return out;
}

std::wstring ZemAggregateStatusCountText() {
  ZemSearchWindow* w = Win();
  if (!w) return {};
  const ZemAggregateState& a = w->listView.aggregate;
  // Without groups the single-value text is shown if there is one, else a count of 0.
  if (a.groupCount <= 0) {
    std::wstring single = ZemAggregateStatusText();
    if (!single.empty()) return ZemFormat(ZemTr(L"状态栏.SQL聚合单值"), single);
    return ZemFormat(ZemTr(L"状态栏.共N项"), ZemFormatLargeCount(0));
  }
  // Added up in 64 bits, since many groups together can exceed the range of a 32-bit count.
  int64_t members = 0;
  for (int32_t g = 0; g < a.groupCount; ++g) members += ZemGroupMemberCount(g);
  return ZemFormat(ZemTr(L"状态栏.聚合共N组M项"), ZemFormatLargeCount(a.groupCount), ZemFormatLargeCount(members));
}
