// The golden table of SQL texts (cases/*.jsonl, copied beside the test
// program): each line a case name, a builder state (or a template index or a
// kw-sql keyword), the categories, the expected text and, for the one text
// the engine refuses, its refusal.
#pragma once
#include <picojson.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plugins/querysmith/model/model.h"

namespace querysmith::testing {

// Turns lines of JSON into pairs of generated and expected SQL. LoadGoldenCases reads the lines
// and hands each object to GenerateCase, which builds the text from a template index, a keyword or
// a builder state. The small readers fill in a default for what a case leaves out, so a line names
// only what differs from a plain builder.
struct GoldenCase {
  std::string name;
  std::wstring generated;
  std::string expected;  // UTF-8
  std::string refusal;   // the engine's message when it must refuse the text
};

// A missing "categories" member means the ten defaults, while an empty array means no categories
// at all. Otherwise each element must be a pair of name and number.
inline std::vector<FileTypeEntry> CaseCategories(const picojson::object& c) {
  auto it = c.find("categories");
  if (it == c.end()) {
    // The same names, numbers and order as DefaultFilterJson in fake_platform.h; change both
    // together.
    static const std::pair<const wchar_t*, int> kDefault[] = {
        {L"全部", 0},  {L"文件夹", 255}, {L"快捷方式", 100}, {L"程序", 99}, {L"音频", 98},
        {L"视频", 97}, {L"图片", 96},    {L"文档", 80},      {L"办公", 79}, {L"压缩包", 60}};
    std::vector<FileTypeEntry> out;
    for (const auto& d : kDefault) out.push_back({d.first, d.second});
    return out;
  }
  std::vector<FileTypeEntry> out;
  for (const picojson::value& v : it->second.get<picojson::array>()) {
    const picojson::array& pair = v.get<picojson::array>();
    out.push_back({Utf8ToWide(pair[0].get<std::string>()), static_cast<int32_t>(pair[1].get<double>())});
  }
  return out;
}

// A member of another type counts as missing: "limit": 20 gives the fallback, so a case has to
// write "limit": "20".
inline std::wstring Text(const picojson::object& o, const char* key, const std::wstring& fallback = L"") {
  auto it = o.find(key);
  return it != o.end() && it->second.is<std::string>() ? Utf8ToWide(it->second.get<std::string>()) : fallback;
}

// The parser keeps numbers as doubles; the cast drops any fraction.
inline int32_t Int(const picojson::object& o, const char* key, int32_t fallback) {
  auto it = o.find(key);
  return it != o.end() && it->second.is<double>() ? static_cast<int32_t>(it->second.get<double>()) : fallback;
}

inline bool Bool(const picojson::object& o, const char* key, bool fallback) {
  auto it = o.find(key);
  return it != o.end() && it->second.is<bool>() ? it->second.get<bool>() : fallback;
}

inline SqlCondition CaseRow(const picojson::object& r, const std::vector<FileTypeEntry>& types) {
  SqlCondition c;
  c.field = Int(r, "field", 0);
  c.joinOr = Int(r, "joinOr", 0);
  c.op = Int(r, "op", 0);
  c.preset = Int(r, "preset", 2);
  // Needs c.field, so the field is read first. Only a missing value gets the default category; an
  // explicit empty string stays empty.
  c.value = Text(r, "value", c.field == kFieldFileType ? DefaultFileTypeValue(types) : L"");
  c.value2 = Text(r, "value2");
  c.value3 = Text(r, "value3");
  c.unit = Int(r, "unit", 2);
  c.unit2 = Int(r, "unit2", 2);
  c.includeSubfolders = Bool(r, "includeSubfolders", true);
  return c;
}

// A template wins over a keyword, and either one makes the function ignore the state.
inline std::wstring GenerateCase(const picojson::object& c) {
  const std::vector<FileTypeEntry> types = CaseCategories(c);
  if (c.count("template")) return TemplateSql(Int(c, "template", -1), types);
  if (c.count("keyword")) return FillKeywordTemplate(Text(c, "keyword"), KeywordSqlTemplate(types));
  SqlBuilderState s;
  s.fileTypes = types;
  // A named object, because st is a reference and needs something that lives to the end of the
  // function when the case has no state.
  const picojson::object empty;
  const picojson::object& st = c.count("state") ? c.at("state").get<picojson::object>() : empty;
  s.selectMode = Int(st, "selectMode", 0);
  // Indices go straight into the array, so a case must keep them within its size.
  if (st.count("columns"))
    for (const picojson::value& v : st.at("columns").get<picojson::array>()) s.columns[int(v.get<double>())] = true;
  if (st.count("aggregates")) {
    // Listed aggregates replace those a fresh state starts with; without this loop they would be
    // added to them.
    for (bool& a : s.aggregates) a = false;
    for (const picojson::value& v : st.at("aggregates").get<picojson::array>()) s.aggregates[int(v.get<double>())] = true;
  }
  s.groupBy = Int(st, "groupBy", 0);
  s.having = Text(st, "having");
  s.hideSystemHidden = Bool(st, "hideSystemHidden", true);
  s.orderBy = Int(st, "orderBy", 0);
  s.orderAsc = Bool(st, "orderAsc", false);
  s.thenBy = Int(st, "thenBy", 0);
  s.thenAsc = Bool(st, "thenAsc", false);
  s.limit = Text(st, "limit");
  // An empty array gives a query without conditions, whereas a missing member gives the one row a
  // new builder shows.
  if (st.count("conditions")) {
    for (const picojson::value& v : st.at("conditions").get<picojson::array>())
      s.conditions.push_back(CaseRow(v.get<picojson::object>(), types));
  } else {
    s.conditions.push_back(NewConditionRow(types));
  }
  return BuildSqlText(s);
}

// Every case of every file named; a line that does not parse is a case whose
// name says so and whose expected text can never match.
inline std::vector<GoldenCase> LoadGoldenCases(const std::vector<std::string>& files) {
  std::vector<GoldenCase> out;
  for (const std::string& file : files) {
    // A file that cannot be opened yields no lines, and so no cases and no error.
    std::ifstream in(file, std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      // Counted before blank and # lines are skipped, so the number in a case's name is the real
      // line in the file.
      ++n;
      if (line.empty() || line[0] == '#') continue;
      picojson::value v;
      std::string err = picojson::parse(v, line);
      GoldenCase g;
      if (!err.empty() || !v.is<picojson::object>()) {
        g.name = file + ":" + std::to_string(n) + " does not parse: " + err;
        g.expected = "\x01";
        out.push_back(g);
        continue;
      }
      const picojson::object& c = v.get<picojson::object>();
      g.name = c.count("case") ? c.at("case").to_str() : file + ":" + std::to_string(n);
      // A case without an expected text gets the same unmatchable mark, so it fails instead of
      // passing unnoticed.
      g.expected = c.count("expected") ? c.at("expected").to_str() : "\x01";
      g.refusal = c.count("refusal") ? c.at("refusal").to_str() : "";
      g.generated = GenerateCase(c);
      out.push_back(g);
    }
  }
  return out;
}

}  // namespace querysmith::testing
