// JSON text to script values (a small parser of its own, so depth and the
// script stack stay under this file's control: containers deeper than 64
// levels arrive empty and their contents are skipped without recursion; a
// text it refuses gets the engine's lenient reading first),
// script values to compact JSON, and the UTC time text of f.fmttime.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/lua/lua_host.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

namespace {

class JsonReader {
 public:
  JsonReader(lua_State* L, std::string_view text) : L_(L), s_(text) {}

  // Parses one value and pushes it (nothing pushed for null when pushNull
  // is false); false on a syntax error (the caller restores the stack).
  bool Value(int depth, bool* pushed) {
    Space();
    if (i_ >= s_.size()) return false;
    const char ch = s_[i_];
    *pushed = false;
    if (ch == '[' || ch == '{') {
      if (depth > kJsonMaxDepth) {  // too deep: an empty table, contents skipped
        if (!Skip()) return false;
        if (!lua_checkstack(L_, 2)) return false;
        lua_newtable(L_);
        *pushed = true;
        return true;
      }
      return ch == '[' ? Array(depth, pushed) : Object(depth, pushed);
    }
    if (ch == '"') {
      std::string t;
      if (!String(&t)) return false;
      lua_pushlstring(L_, t.data(), t.size());
      *pushed = true;
      return true;
    }
    if (Word("true")) return lua_pushboolean(L_, 1), *pushed = true, true;
    if (Word("false")) return lua_pushboolean(L_, 0), *pushed = true, true;
    if (Word("null")) return true;
    return Number(pushed);
  }
  bool AtEnd() {
    Space();
    return i_ == s_.size();
  }

 private:
  bool Array(int depth, bool* pushed) {
    if (!lua_checkstack(L_, 4)) return false;
    ++i_;
    lua_newtable(L_);
    *pushed = true;
    lua_Integer n = 0;
    Space();
    if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
    for (;;) {
      bool got = false;
      if (!Value(depth + 1, &got)) return false;
      ++n;
      if (got) lua_rawseti(L_, -2, n);
      Space();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (s_[i_] == ']') return ++i_, true;
      return false;
    }
  }
  bool Object(int depth, bool* pushed) {
    if (!lua_checkstack(L_, 4)) return false;
    ++i_;
    lua_newtable(L_);
    *pushed = true;
    Space();
    if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
    for (;;) {
      Space();
      std::string key;
      if (i_ >= s_.size() || s_[i_] != '"' || !String(&key)) return false;
      Space();
      if (i_ >= s_.size() || s_[i_] != ':') return false;
      ++i_;
      lua_pushlstring(L_, key.data(), key.size());
      bool got = false;
      if (!Value(depth + 1, &got)) return false;
      if (got) lua_rawset(L_, -3);
      else lua_pop(L_, 1);
      Space();
      if (i_ >= s_.size()) return false;
      if (s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (s_[i_] == '}') return ++i_, true;
      return false;
    }
  }
  // Skips one container with a bracket counter (strings honoured).
  bool Skip() {
    int64_t level = 0;
    while (i_ < s_.size()) {
      const char ch = s_[i_];
      if (ch == '"') {
        std::string ignored;
        if (!String(&ignored)) return false;
        continue;
      }
      ++i_;
      if (ch == '[' || ch == '{') ++level;
      else if ((ch == ']' || ch == '}') && --level == 0) return true;
    }
    return false;
  }
  bool String(std::string* out) {
    ++i_;
    while (i_ < s_.size()) {
      const char ch = s_[i_++];
      if (ch == '"') return true;
      if (ch != '\\') {
        out->push_back(ch);
        continue;
      }
      if (i_ >= s_.size()) return false;
      const char e = s_[i_++];
      switch (e) {
        case '"': case '\\': case '/': out->push_back(e); break;
        case 'b': out->push_back('\b'); break;
        case 'f': out->push_back('\f'); break;
        case 'n': out->push_back('\n'); break;
        case 'r': out->push_back('\r'); break;
        case 't': out->push_back('\t'); break;
        case 'u': {
          uint32_t cp = 0;
          if (!Hex4(&cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00 && i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
            const size_t save = i_;
            i_ += 2;
            uint32_t lo = 0;
            if (Hex4(&lo) && lo >= 0xDC00 && lo < 0xE000) cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            else i_ = save;
          }
          Utf8(cp, out);
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool Hex4(uint32_t* v) {
    if (i_ + 4 > s_.size()) return false;
    for (int k = 0; k < 4; ++k) {
      const char h = s_[i_++];
      *v <<= 4;
      if (h >= '0' && h <= '9') *v |= uint32_t(h - '0');
      else if (h >= 'a' && h <= 'f') *v |= uint32_t(h - 'a' + 10);
      else if (h >= 'A' && h <= 'F') *v |= uint32_t(h - 'A' + 10);
      else return false;
    }
    return true;
  }
  static void Utf8(uint32_t cp, std::string* out) {
    if (cp < 0x80) {
      out->push_back(char(cp));
    } else if (cp < 0x800) {
      out->push_back(char(0xC0 | (cp >> 6)));
      out->push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(char(0xE0 | (cp >> 12)));
      out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(char(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(char(0xF0 | (cp >> 18)));
      out->push_back(char(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(char(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(char(0x80 | (cp & 0x3F)));
    }
  }
  bool Word(const char* w) {
    const size_t n = std::strlen(w);
    if (s_.compare(i_, n, w) != 0) return false;
    i_ += n;
    return true;
  }
  bool Number(bool* pushed) {
    const size_t start = i_;
    bool isFloat = false;
    if (i_ < s_.size() && (s_[i_] == '-' || s_[i_] == '+')) ++i_;
    while (i_ < s_.size()) {
      const char ch = s_[i_];
      if (ch >= '0' && ch <= '9') {
        ++i_;
      } else if (ch == '.' || ch == 'e' || ch == 'E' || ((ch == '-' || ch == '+') && isFloat)) {
        isFloat = true;
        ++i_;
      } else {
        break;
      }
    }
    if (i_ == start) return false;
    const std::string t(s_.substr(start, i_ - start));
    if (!isFloat) {
      char* end = nullptr;
      errno = 0;
      const long long v = std::strtoll(t.c_str(), &end, 10);
      if (end && *end == 0 && errno == 0) {
        lua_pushinteger(L_, lua_Integer(v));
        *pushed = true;
        return true;
      }
    }
    char* end = nullptr;
    const double d = std::strtod(t.c_str(), &end);
    if (!end || *end != 0) return false;
    lua_pushnumber(L_, d);
    *pushed = true;
    return true;
  }
  void Space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }

  lua_State* L_;
  std::string_view s_;
  size_t i_ = 0;
};

void WriteEscaped(const char* s, size_t n, std::string& out) {
  out.push_back('"');
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ch = static_cast<unsigned char>(s[i]);
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", ch);
          out += buf;
        } else {
          out.push_back(char(ch));
        }
    }
  }
  out.push_back('"');
}

}  // namespace

namespace {

bool PushStrictJson(lua_State* L, std::string_view text) {
  const int top = lua_gettop(L);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
  if (i >= text.size() || (text[i] != '[' && text[i] != '{')) return false;
  JsonReader reader(L, text);
  bool pushed = false;
  if (!reader.Value(0, &pushed) || !pushed || !reader.AtEnd()) {
    lua_settop(L, top);
    return false;
  }
  return true;
}

// The engine's lenient reading (comments, full-width brackets, colon and
// comma, optional and trailing commas) for a text the strict reader
// refuses; the tree it reads is printed as plain JSON and read again.
bool PushLenientJson(lua_State* L, std::string_view text) {
  const zem::Text wide = zem::Utf8ToUtf16(text);
  size_t i = 0;
  while (i < wide.size() && (wide[i] == L' ' || wide[i] == L'\t' || wide[i] == L'\n' || wide[i] == L'\r' ||
                             wide[i] == 0x3000 || wide[i] == 0xFEFF))
    ++i;
  if (i >= wide.size()) return false;
  std::string plain;
  if (wide[i] == L'[' || wide[i] == 0xFF3B) {
    rg_TolvarMoKuai_json::rg_ShuZuLei3 array;
    if (!array.Parse(wide, 1, nullptr)) return false;
    plain = zem::Utf16ToUtf8(array.ToText(0));
  } else if (wide[i] == L'{' || wide[i] == 0xFF5B) {
    rg_HaXiBiao7 object;
    if (!object.Parse(wide, 1, nullptr)) return false;
    plain = zem::Utf16ToUtf8(object.ToText(0));
  } else {
    return false;
  }
  return PushStrictJson(L, plain);
}

}  // namespace

int32_t LuaPushJsonText(lua_State* L, std::string_view text) {
  if (!L) return 0;
  if (PushStrictJson(L, text)) return 1;
  return PushLenientJson(L, text) ? 1 : 0;
}

bool WriteLuaJson(lua_State* L, int index, std::string& out, int depth) {
  if (depth > kJsonMaxDepth) return false;
  const int top = lua_gettop(L);
  if (index < 0) index = top + 1 + index;
  if (index < 1 || index > top) return false;
  switch (lua_type(L, index)) {
    case LUA_TNIL: out += "null"; return true;
    case LUA_TBOOLEAN: out += lua_toboolean(L, index) ? "true" : "false"; return true;
    case LUA_TNUMBER: {
      if (lua_isinteger(L, index)) {
        out += std::to_string(lua_tointeger(L, index));
        return true;
      }
      const double d = lua_tonumber(L, index);
      if (!std::isfinite(d)) {
        out += "null";
        return true;
      }
      char buf[40];
      std::snprintf(buf, sizeof buf, "%.14g", d);
      // msvcrt writes three exponent digits ("1e+020"): drop the extra zero.
      std::string t = buf;
      const size_t e = t.find_first_of("eE");
      if (e != std::string::npos && e + 2 < t.size() && t.size() - (e + 2) == 3 && t[e + 2] == '0') t.erase(e + 2, 1);
      out += t;
      return true;
    }
    case LUA_TSTRING: {
      size_t n = 0;
      const char* s = lua_tolstring(L, index, &n);
      WriteEscaped(s, n, out);
      return true;
    }
    case LUA_TTABLE: {
      if (!lua_checkstack(L, 3)) return false;
      const lua_Unsigned n = lua_rawlen(L, index);
      if (n >= 1) {
        out.push_back('[');
        for (lua_Unsigned i = 1; i <= n; ++i) {
          if (i > 1) out.push_back(',');
          lua_rawgeti(L, index, lua_Integer(i));
          const bool ok = WriteLuaJson(L, -1, out, depth + 1);
          lua_pop(L, 1);
          if (!ok) return false;
        }
        out.push_back(']');
        return true;
      }
      out.push_back('{');
      bool first = true;
      lua_pushnil(L);
      while (lua_next(L, index)) {
        if (lua_type(L, -2) == LUA_TSTRING) {
          if (!first) out.push_back(',');
          first = false;
          size_t kn = 0;
          const char* k = lua_tolstring(L, -2, &kn);
          WriteEscaped(k, kn, out);
          out.push_back(':');
          if (!WriteLuaJson(L, -1, out, depth + 1)) {
            lua_pop(L, 2);
            return false;
          }
        }
        lua_pop(L, 1);
      }
      out.push_back('}');
      return true;
    }
    default:
      return false;
  }
}

int32_t FormatUnixMsTime(int64_t ms, char* buffer) {
  if (ms < 0) ms = 0;
  int64_t days = ms / 86400000;
  const int64_t secs = (ms / 1000) % 86400;
  // Civil date of a day count since 1970-01-01 (proleptic Gregorian).
  days += 719468;
  const int64_t era = days / 146097;
  const int64_t doe = days - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t y = yoe + era * 400;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
  if (y > 9999) y = 9999;
  std::snprintf(buffer, 24, "%04d-%02d-%02d %02d:%02d:%02d", int(y), int(m), int(d), int(secs / 3600),
                int(secs / 60 % 60), int(secs % 60));
  return 19;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
