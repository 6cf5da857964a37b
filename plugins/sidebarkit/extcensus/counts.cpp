// Counting rules and the group text of extcensus.
#include <algorithm>
#include <cstdlib>

#include "plugins/sidebarkit/extcensus/extcensus.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

// 类型 as 0..255, fraction cut off; -1 otherwise.
int TypeOf(const picojson::object& o) {
  auto it = o.find("类型");
  if (it == o.end() || !it->second.is<double>()) return -1;
  const double d = it->second.get<double>();
  // The range is tested before the cast, as converting a double that does not fit an int is
  // undefined. 300 gives -1 and 0.5 gives 0, so callers compare with 0 only to find the
  // uncategorised entry.
  return d >= 0 && d < 256 ? static_cast<int>(d) : -1;
}

std::string Badge(int64_t n) { return EncodeUtf8(FormatCountW(n)); }

// The id and the title are escaped apart; 选中 is written only when true, so an unmarked item has no
// such key.
void AppendItem(std::string* out, bool* first, const std::string& name, int64_t count, const std::string& id,
                bool selected) {
  if (!*first) *out += ",";
  *first = false;
  *out += "{\"标识\":\"" + EscapeJsonString(id) + "\",\"标题\":\"" + EscapeJsonString(name) + "\",\"徽标\":\"" +
          Badge(count) + "\"" + (selected ? ",\"选中\":true}" : "}");
}

}  // namespace

// Returns how many objects the array holds, skipped ones included. An array of malformed objects
// thus returns more than 0 with out empty, and CategoryGroupJson does not turn to the filter table
// for it.
int ParseCategoryCounts(const std::string& stats, std::vector<TypeStatEntry>* out, int64_t* uncategorised) {
  out->clear();
  *uncategorised = 0;
  picojson::value v;
  if (stats.empty() || !SidebarParseJson(stats, &v) || !v.is<picojson::array>()) return 0;
  int32_t p = 0;
  int n = 0;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (!e.is<picojson::object>()) continue;
    ++n;
    const picojson::object& o = e.get<picojson::object>();
    // Counted before the entry is checked, so a dropped entry leaves a gap: three objects with a
    // bad second one give positions 0 and 2.
    const int32_t position = p++;
    auto name = o.find("名称"), count = o.find("数量");
    if (name == o.end() || !name->second.is<std::string>() || count == o.end() || !count->second.is<double>())
      continue;
    const double c = count->second.get<double>();
    if (name->second.get<std::string>().empty() || c < 0) continue;
    // The bound lies below the int64_t maximum, so the cast cannot overflow; larger counts become
    // INT64_MAX. 2.7 is cut to 2.
    const int64_t whole = c < 9.0e18 ? static_cast<int64_t>(c) : INT64_MAX;
    if (TypeOf(o) == 0) {
      *uncategorised += whole;
      continue;
    }
    out->push_back(TypeStatEntry{position, name->second.get<std::string>(), whole});
  }
  return n;
}

// Follows the position rule of ParseCategoryCounts but needs no 数量. Type 0 is dropped, since there
// is no count to pass on.
void ParseFilterCategories(const std::string& table, std::vector<TypeStatEntry>* out) {
  out->clear();
  picojson::value v;
  if (table.empty() || !SidebarParseJson(table, &v) || !v.is<picojson::array>()) return;
  int32_t p = 0;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (!e.is<picojson::object>()) continue;
    const picojson::object& o = e.get<picojson::object>();
    const int32_t position = p++;
    auto name = o.find("名称");
    if (name == o.end() || !name->second.is<std::string>() || name->second.get<std::string>().empty()) continue;
    if (TypeOf(o) == 0) continue;
    out->push_back(TypeStatEntry{position, name->second.get<std::string>(), 0});
  }
}

std::vector<std::string> ParseCategoryList(const std::string& text) {
  std::vector<std::string> names;
  picojson::value v;
  if (text.empty() || !SidebarParseJson(text, &v)) return names;
  if (v.is<std::string>()) {
    if (v.get<std::string>() != "全部") names.push_back(v.get<std::string>());
  } else if (v.is<picojson::array>()) {
    for (const picojson::value& e : v.get<picojson::array>())
      if (e.is<std::string>() && e.get<std::string>() != "全部") names.push_back(e.get<std::string>());
  }
  return names;
}

int CategoryLimit(const std::string& config) {
  const std::string value = GetConfigValue(config, "类型数上限");
  if (value.empty()) return 30;
  // strtol skips leading blanks and stops at the first non-digit: " 12abc" gives 12, "x" gives 0.
  // A number out of range is not clamped: 3 and 65 both end at 30.
  const long n = strtol(value.c_str(), nullptr, 10);
  return n >= 5 && n <= 64 ? static_cast<int>(n) : 30;
}

bool IsAcceptedCategory(const std::string& name) {
  if (name.empty() || name.size() > 200) return false;
  // Read as unsigned char: as signed values the UTF-8 bytes from 0x80 up would be negative and
  // fail the first comparison.
  for (unsigned char c : name)
    if (c <= 0x20 || c == 0x7F || c == '"' || c == ',' || c == ';' || c == '@' || c == '|') return false;
  for (const char* text : {"“", "”", "，", "、", "；", "\u3000"})
    if (name.find(text) != std::string::npos) return false;
  return true;
}

std::string CategoryGroupJson(const CategorySource& s) {
  std::vector<TypeStatEntry> entries;
  int64_t uncategorised = 0;
  const int n = ParseCategoryCounts(s.stats, &entries, &uncategorised);
  if (n <= 0) {
    // Results without statistics publish nothing. Only a search with no results falls back to the
    // filter table, and only then is filterTable called; an empty std::function would throw, hence
    // the test before the call.
    if (s.resultCount > 0) return std::string();
    const std::string table = s.filterTable ? s.filterTable() : std::string();
    if (table.empty()) return std::string();
    ParseFilterCategories(table, &entries);
    if (entries.empty()) return std::string();
    uncategorised = 0;
  }
  // Selected and remembered names only mark entries; a name found in neither list of categories
  // adds no item.
  std::vector<std::string> selected = ParseCategoryList(s.selected);
  for (const std::string& r : s.remembered)
    if (std::find(selected.begin(), selected.end(), r) == selected.end()) selected.push_back(r);
  std::sort(entries.begin(), entries.end(), [](const TypeStatEntry& a, const TypeStatEntry& b) {
    return a.position != b.position ? a.position < b.position : a.name < b.name;
  });
  size_t listed = std::min(static_cast<size_t>(CategoryLimit(s.config)), entries.size());
  // Keeps one place for the bucket item, so the group holds at most 64 items: a limit of 64 with
  // 70 categories lists 63.
  if (listed >= 64) listed = 63;
  // What is not listed is still counted: 40 categories of 1 at limit 30 leave 10 here, plus the
  // type 0 count.
  int64_t bucket = uncategorised;
  for (size_t i = listed; i < entries.size(); ++i) bucket += entries[i].count;
  bool otherTaken = false;
  // Looks at the unlisted entries too; a real category named 其他 makes the bucket 其余, so the two
  // titles differ.
  for (const TypeStatEntry& e : entries) otherTaken = otherTaken || e.name == "其他";
  std::string out = "[{\"分组\":\"文件类型\",\"项\":[";
  bool first = true;
  for (size_t i = 0; i < listed; ++i) {
    const TypeStatEntry& e = entries[i];
    const bool marked = std::find(selected.begin(), selected.end(), e.name) != selected.end();
    AppendItem(&out, &first, e.name, e.count, "ts:c:" + e.name, marked);
  }
  AppendItem(&out, &first, otherTaken ? "其余" : "其他", bucket, "ts:other", false);
  return out + "]}]";
}
