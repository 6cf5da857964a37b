// The search arguments that need more than a plain read: the scope (checked
// folder by folder, never silently widened), the category, the search type,
// the item count and the time-out.
#include <windows.h>

#include <cmath>
#include <cstdlib>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// Turns loosely written search arguments into exact values, or into an error text the caller can
// pass on. ParseScope and SearchTimeoutArg refuse bad input and then write only the error, while
// LimitOf adjusts the number and records that it did. SelectsStar and HasDistinct read SQL text by
// its words, quotes and comments, without a full parser. Lower-casing touches ASCII letters only,
// so the bytes of Chinese words pass through intact and can still be compared.
std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A drive path: a letter, a colon and a slash or backslash.
bool IsDrivePath(const std::string& p) {
  return p.size() >= 3 && IsAsciiLetter(p[0]) && p[1] == ':' && (p[2] == '\\' || p[2] == '/');
}

// The first of the three keys that is present decides, even if a later one disagrees. Without any
// of them, or with a null, list or object as the value, subfolders are included.
bool RecursiveFlag(const picojson::object& o) {
  for (const char* key : {"递归子目录", "递归", "recursive"}) {
    auto it = o.find(key);
    if (it == o.end()) continue;
    const picojson::value& v = it->second;
    if (v.is<bool>()) return v.get<bool>();
    if (v.is<double>()) {
      double d = v.get<double>();
      return std::isnan(d) || d != 0;
    }
    if (v.is<std::string>()) {
      const std::string& s = v.get<std::string>();
      return !(s == "0" || s == "false" || s == "否");
    }
    return true;
  }
  return true;
}

const char* const kScopeShape =
    "范围 要给路径数组, 或引擎形状 {\"搜索范围\":[{\"路径\":\"D:\\\\x\",\"递归子目录\":true}]}";
const char* const kScopeEmptyText =
    "范围 要给路径数组, 如 [{\"路径\":\"D:\\\\x\",\"递归子目录\":true}] 或 [\"D:\\\\x\"]";

}  // namespace

// Empty text means the wildcard search, while an unknown word gives kNoType, so a caller can tell
// a missing type from a misspelt one.
int SearchTypeOf(const std::string& text) {
  std::string t = Lower(text);
  if (t.empty() || t == "wildcard" || t == "wild" || t == "通配符") return kTypeWildcard;
  if (t == "regex" || t == "re" || t == "正则") return kTypeRegex;
  if (t == "sql") return kTypeSql;
  if (t == "multi" || t == "chain" || t == "多重" || t == "链") return kTypeMulti;
  if (t == "lua" || t == "lua_filter" || t == "过滤") return kTypeLua;
  if (t == "lua_exec" || t == "exec" || t == "执行") return kTypeLuaExec;
  return kNoType;
}

// Accepts the engine's object, an array, a JSON string or a bare path. The entries stand or fall
// together: one bad folder refuses the whole scope, and *engineScope and *echo are written only
// after the last entry has passed.
bool ParseScope(const std::string& text, std::string* engineScope, std::string* echo, std::string* error) {
  picojson::value v;
  std::vector<picojson::value> entries;
  bool json = !text.empty() && picojson::parse(v, text).empty();
  if (json && v.is<picojson::object>()) {
    const picojson::object& o = v.get<picojson::object>();
    auto it = o.find("搜索范围");
    if (it == o.end() || !it->second.is<picojson::array>()) {
      *error = kScopeShape;
      return false;
    }
    entries = it->second.get<picojson::array>();
  } else if (json && v.is<picojson::array>()) {
    entries = v.get<picojson::array>();
  } else if (json && v.is<std::string>()) {
    entries.push_back(v);
  } else {
    if (text.empty()) {
      *error = kScopeEmptyText;
      return false;
    }
    // A bare D:\x is not JSON and lands here as a single path. So does text like 123, which parses
    // as a number; the drive path test then refuses it.
    entries.push_back(picojson::value(text));
  }
  if (entries.empty()) {
    *error = "范围 是空数组 = 没有范围; 不限范围就别给这个参数";
    return false;
  }
  std::string list;
  for (size_t n = 0; n < entries.size(); ++n) {
    const picojson::value& e = entries[n];
    std::string path;
    bool recursive = true;
    if (e.is<std::string>()) {
      path = e.get<std::string>();
    } else if (e.is<picojson::object>()) {
      const picojson::object& o = e.get<picojson::object>();
      for (const char* key : {"路径", "path"}) {
        auto it = o.find(key);
        if (it != o.end() && it->second.is<std::string>()) {
          path = it->second.get<std::string>();
          break;
        }
      }
      recursive = RecursiveFlag(o);
    }
    // Also catches entries that are neither a string nor an object, since they leave path empty.
    // The number in the message counts from 1.
    if (path.empty()) {
      *error = "范围 第 " + std::to_string(n + 1) + " 条没有路径 (要 路径/path 键或纯字符串)";
      return false;
    }
    // A relative path would resolve against the program's current folder.
    std::wstring full = IsDrivePath(path) ? FullPathW(Utf8ToWide(path)) : std::wstring();
    std::string fullUtf8 = WideToUtf8(full);
    // One test covers two cases: a path that was not a drive path left full empty, and a resolved
    // path has to be a drive path still.
    if (!IsDrivePath(fullUtf8)) {
      *error = "范围 的路径要是绝对路径: " + path;
      return false;
    }
    DWORD attrs = GetFileAttributesW(full.c_str());
    // An existing file is refused as well, because the folder attribute must be set.
    if (attrs == INVALID_FILE_ATTRIBUTES || !(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
      *error = "范围 的目录不存在 (引擎会静默忽略它回全库, 所以这里直接拒): " + path;
      return false;
    }
    list += (n ? "," : "") + std::string("{\"路径\":") + JsonQuote(fullUtf8) +
            ",\"递归子目录\":" + (recursive ? "true" : "false") + "}";
  }
  *echo = "[" + list + "]";
  *engineScope = "{\"搜索范围\":" + *echo + "}";
  return true;
}

// A JSON array is passed on as it stands, its elements unchecked. Other text is split at commas,
// semicolons and 、 and trimmed, so "图片、视频; 音频" gives three names; a space within a name does not
// split it.
std::string CategoryJson(const std::string& text) {
  if (text.empty()) return "[\"全部\"]";
  picojson::value v;
  if (picojson::parse(v, text).empty() && v.is<picojson::array>()) return text;
  std::vector<std::string> names;
  const std::string comma = "\xE3\x80\x81";  // 、
  size_t i = 0, n = text.size();
  while (i < n) {
    while (i < n && (text[i] == ',' || text[i] == ';' || text[i] == ' ')) ++i;
    size_t start = i;
    while (i < n && text[i] != ',' && text[i] != ';') ++i;
    std::string piece = text.substr(start, i - start);
    size_t from = 0;
    while (true) {
      // The separator 、 takes three bytes in UTF-8, so it is searched for as a string and from
      // moves on by its full length.
      size_t at = piece.find(comma, from);
      std::string name = piece.substr(from, at == std::string::npos ? std::string::npos : at - from);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
      size_t lead = 0;
      while (lead < name.size() && name[lead] == ' ') ++lead;
      name.erase(0, lead);
      if (!name.empty()) names.push_back(name);
      if (at == std::string::npos) break;
      from = at + comma.size();
    }
  }
  return JsonStrArray(names);
}

// With an itemLimit of 200, a request for 500 gives 200 and a request for 0 gives 1, both marked
// clamped. Clamping is done in long long, so a huge request is reduced before the cast to int.
LimitRecord LimitOf(long long requested, int itemLimit) {
  LimitRecord r;
  r.requested = requested;
  long long applied = requested < 1 ? 1 : requested;
  if (applied > itemLimit) applied = itemLimit;
  r.applied = static_cast<int>(applied);
  r.clamped = applied != requested;
  return r;
}

LimitRecord LimitArg(const Args& args) { return LimitOf(ArgInt(args, "条数", "limit", 50), Settings()->itemLimit); }

// The text begins with a comma, so it can only be appended after another member of an object. It
// is empty when nothing was clamped.
std::string LimitClampedJson(const LimitRecord& limit) {
  if (!limit.clamped) return std::string();
  return ",\"limit_clamped\":{\"requested\":" + std::to_string(limit.requested) +
         ",\"applied\":" + std::to_string(limit.applied) + ",\"max\":" + std::to_string(Settings()->itemLimit) +
         ",\"说明\":\"条数 被插件设置「单次返回条数上限」收敛了, 不是索引里只有这么多 —— 要更多就翻页 (偏移), "
         "或让用户在 设置-插件-MCP 服务 调高上限\"}";
}

// Tells whether the main statement's column list starts with a star. TABLE x counts as such, as it
// returns whole rows. Leading parentheses and comments are passed over.
bool SelectsStar(const std::string& s) {
  size_t i = 0, n = s.size();
  auto skip = [&] {
    for (;;) {
      while (i < n && (s[i] == ' ' || (s[i] >= '\t' && s[i] <= '\r'))) ++i;
      if (i + 1 < n && s[i] == '-' && s[i + 1] == '-') {
        while (i < n && s[i] != '\n') ++i;
      } else if (i + 1 < n && s[i] == '/' && s[i + 1] == '*') {
        size_t end = s.find("*/", i + 2);
        i = end == std::string::npos ? n : end + 2;
      } else {
        return;
      }
    }
  };
  auto word = [&] {
    skip();
    size_t start = i;
    while (i < n && (IsAsciiLetter(s[i]) || s[i] == '_' || (i > start && s[i] >= '0' && s[i] <= '9'))) ++i;
    return Lower(s.substr(start, i - start));
  };
  auto parens = [&] {
    for (skip(); i < n && s[i] == '('; skip()) ++i;
  };
  parens();
  std::string w = word();
  if (w == "with") {
    // The main statement is the first SELECT or TABLE outside the WITH's
    // parentheses, quotes and comments.
    int depth = 0;
    w.clear();
    while (i < n) {
      skip();
      if (i >= n) break;
      char c = s[i];
      if (c == '\'' || c == '"') {
        size_t end = s.find(c, i + 1);
        i = end == std::string::npos ? n : end + 1;  // a doubled quote reads as two strings
      } else if (c == '(') {
        ++depth, ++i;
      } else if (c == ')') {
        --depth, ++i;
      } else if (IsAsciiLetter(c) || c == '_') {
        std::string next = word();
        // In WITH c AS (SELECT * FROM t) SELECT id FROM c the inner SELECT is at depth 1 and
        // ignored; the outer one is taken, and the answer is false.
        if (depth == 0 && (next == "select" || next == "table")) {
          w = next;
          break;
        }
      } else {
        ++i;
      }
    }
  }
  if (w == "table") return true;
  if (w != "select") return false;
  size_t before = i;
  w = word();
  // Any other word has to be given back: in SELECT a*2 the word a would otherwise be consumed and
  // the multiplication sign taken for a star.
  if (w != "distinct" && w != "all") i = before;
  skip();
  return i < n && s[i] == '*';
}

// Looks for the whole word in any letter case, at any depth, outside single-quoted strings and
// comments. A name such as distinct_id is read as one longer word and does not match.
bool HasDistinct(const std::string& s) {
  size_t i = 0, n = s.size();
  auto wordChar = [](char c) { return IsAsciiLetter(c) || c == '_' || (c >= '0' && c <= '9'); };
  while (i < n) {
    char c = s[i];
    if (c == '\'') {
      ++i;
      while (i < n) {
        if (s[i] == '\'') {
          // A doubled quote is an escaped one, so the string continues after it.
          if (i + 1 < n && s[i + 1] == '\'') {
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
    } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
      while (i < n && s[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
      size_t end = s.find("*/", i + 2);
      i = end == std::string::npos ? n : end + 2;
    } else if (IsAsciiLetter(c) || c == '_') {
      size_t start = i;
      while (i < n && wordChar(s[i])) ++i;
      if (i - start == 8 && Lower(s.substr(start, 8)) == "distinct") return true;
    } else {
      ++i;
    }
  }
  return false;
}

bool SearchTimeoutArg(const Args& args, uint32_t* ms, std::string* err) {
  // The Chinese key wins when both are given. A missing, null or empty value keeps the default of
  // 30000.
  const char* key = ArgHas(args, "超时毫秒") ? "超时毫秒" : "timeout";
  const picojson::value* v = ArgFind(args, key);
  long long requested = 30000;
  bool whole = true;
  if (!v || v->is<picojson::null>() || (v->is<std::string>() && v->get<std::string>().empty())) {
    // the default
  } else if (v->is<double>()) {
    double d = v->get<double>();
    // A fraction such as 1.5 is refused rather than rounded; NaN fails too, as it equals nothing.
    whole = d == std::trunc(d);
    requested = ArgIntOf(args, key, -1);
  } else if (v->is<std::string>()) {
    const std::string& s = v->get<std::string>();
    char* end = nullptr;
    requested = strtoll(s.c_str(), &end, 10);
    // The whole string must be consumed, so "500ms" is refused. A number too large for long long
    // is returned by strtoll as the largest one, which SearchTimeoutMs then caps.
    whole = end != s.c_str() && end == s.c_str() + s.size();
  } else {
    whole = false;  // a boolean, a list or an object
  }
  if (!whole || requested < 0) {
    *err = "超时毫秒 要给不小于 0 的整数毫秒 (0 = 不等; 大于 600000 按 600000)";
    return false;
  }
  *ms = SearchTimeoutMs(requested);
  return true;
}

// A negative number yields the maximum here, whereas SearchTimeoutArg refuses it before calling.
uint32_t SearchTimeoutMs(long long requested) {
  if (requested < 0 || requested > kMaxSearchTimeoutMs) return static_cast<uint32_t>(kMaxSearchTimeoutMs);
  return static_cast<uint32_t>(requested);
}

}  // namespace agentgate
