// The five string tables (a small JSON reader of the {"Sg": {...}} layout),
// the lookup with its built-in defaults, the window's language and the
// builder's name in the search-box menu.
#include <algorithm>
#include <cstring>

#include "plugins/querysmith/model/model.h"

namespace querysmith {

namespace {

// Finds a window's language, loads the matching string table and answers label lookups from it.
// ChooseStringTable drives the path: the settings reply or the system language gives a code, the
// code a table index, the index a resource, and the JSON reader turns that resource into a map.
// The maps and the current index sit in one static object that SgText reads on each lookup, so
// until a table is chosen callers get their own fallback text.
bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

void SkipBlanks(const std::string& t, size_t* pos) {
  while (*pos < t.size() && IsBlank(t[*pos])) ++*pos;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Takes one 16-bit unit and writes one to three bytes. U+00E9 goes through the middle branch: 0xE9
// >> 6 is 3, giving C3, and the low six bits give A9.
void AppendUtf8(unsigned unit, std::string* out) {
  if (unit < 0x80) {
    *out += static_cast<char>(unit);
  } else if (unit < 0x800) {
    *out += static_cast<char>(0xC0 | (unit >> 6));
    *out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (unit >> 12));
    *out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

struct MenuName {
  const char* code;
  const wchar_t* name;
};

// Order matters to the second pass of MenuLabelFor, which stops at the first entry with the same
// base: a bare "zh" gets the zh-CN name because that entry stands before zh-TW.
const MenuName kMenuNames[] = {
    {"zh-CN", L"SQL 生成器"},   {"zh-TW", L"SQL 產生器"},    {"en", L"SQL Generator"},
    {"ja", L"SQL ジェネレーター"}, {"ko", L"SQL 생성기"},      {"de", L"SQL-Generator"},
    {"fr", L"Générateur SQL"},  {"es", L"Generador SQL"},    {"pt", L"Gerador SQL"},
    {"ru", L"SQL-генератор"},   {"it", L"Generatore SQL"},   {"ar", L"مولّد SQL"},
    {"hi", L"SQL जनरेटर"},      {"th", L"ตัวสร้าง SQL"},      {"vi", L"Trình tạo SQL"},
    {"nl", L"SQL-generator"},   {"pl", L"Generator SQL"},    {"tr", L"SQL Üretici"},
    {"id", L"Pembuat SQL"},
};

std::string BeforeDash(const std::string& code) { return code.substr(0, code.find('-')); }

// Replies of settings.get are small; a host answering more than this is not
// believed.
constexpr int32_t kMaxSettingsReply = 1 << 20;

}  // namespace

StringTables& Strings() {
  static StringTables tables;
  return tables;
}

// An empty translation counts as a missing one. The fallback must not be null, because it is
// converted to a wstring.
std::wstring SgText(const char* key, const wchar_t* fallback) {
  const StringTables& t = Strings();
  if (t.current >= 0 && t.current < kStringTableCount) {
    auto it = t.maps[t.current].find(key);
    if (it != t.maps[t.current].end() && !it->second.empty()) return it->second;
  }
  return fallback;
}

// Scans with a local position, so on failure both *pos and *out keep their old values. An escape
// outside the switch fails the whole literal.
bool ReadJsonString(const std::string& text, size_t* pos, std::wstring* out) {
  size_t p = *pos;
  SkipBlanks(text, &p);
  if (p >= text.size() || text[p] != '"') return false;
  ++p;
  std::string bytes;
  for (;;) {
    if (p >= text.size()) return false;
    char c = text[p++];
    if (c == '"') break;
    if (c != '\\') {
      bytes += c;
      continue;
    }
    if (p >= text.size()) return false;
    char e = text[p++];
    switch (e) {
      case '"': bytes += '"'; break;
      case '/': bytes += '/'; break;
      case '\\': bytes += '\\'; break;
      case 'n': bytes += '\n'; break;
      case 'r': bytes += '\r'; break;
      case 't': bytes += '\t'; break;
      case 'u': {
        // The bounds check covers the four digits at once, so the loop below can index without
        // checking again.
        if (p + 4 > text.size()) return false;
        unsigned unit = 0;
        for (int i = 0; i < 4; ++i) {
          int d = HexDigit(text[p + i]);
          if (d < 0) return false;
          unit = unit * 16 + static_cast<unsigned>(d);
        }
        p += 4;
        AppendUtf8(unit, &bytes);
        break;
      }
      default: return false;
    }
  }
  *pos = p;
  *out = Utf8ZToWide(bytes.c_str());
  return true;
}

// Pairs read before the first malformed one stay in the map. A repeated key keeps its last value,
// and a missing comma between pairs is accepted.
void ParseSgTable(const std::string& text, std::map<std::string, std::wstring>* map) {
  map->clear();
  if (text.size() <= 3) return;
  size_t sg = text.find("\"Sg\"");
  if (sg == std::string::npos) return;
  // Skips the four characters of the quoted name, then takes the next brace as the start of the
  // pairs.
  size_t brace = text.find('{', sg + 4);
  if (brace == std::string::npos) return;
  size_t p = brace + 1;
  for (;;) {
    SkipBlanks(text, &p);
    if (p >= text.size() || text[p] == '}') return;
    std::wstring key, value;
    if (!ReadJsonString(text, &p, &key)) return;
    SkipBlanks(text, &p);
    if (p >= text.size() || text[p] != ':') return;
    ++p;
    if (!ReadJsonString(text, &p, &value)) return;
    (*map)[WideToUtf8(key)] = value;
    SkipBlanks(text, &p);
    if (p < text.size() && text[p] == ',') ++p;
  }
}

// The low ten bits are the primary language and the rest the sublanguage: 0x0404 splits into 4 and
// 1 and gives zh-TW, 0x0804 into 4 and 2 and gives zh.
std::string SystemLanguageCode(uint16_t uiLanguage) {
  const unsigned primary = uiLanguage & 0x3FF, sub = uiLanguage >> 10;
  switch (primary) {
    case 0x04: return sub == 1 || sub == 3 || sub == 5 ? "zh-TW" : "zh";
    case 0x12: return "ko";
    case 0x1E: return "th";
    case 0x3E: return "ms";
    default: return "en";
  }
}

std::string PickSqlBuilderLanguage(BuilderPlatform* platform, ZemWindowToken window) {
  if (!platform || !platform->HasSettingsGet()) return "en";
  // The whole reply: a long window name may push 语言 past any fixed buffer.
  int32_t need = platform->SettingsGet(window, nullptr, 0);
  // The upper limit also keeps need + 1 from overflowing.
  if (need <= 0 || need > kMaxSettingsReply) return "en";
  std::string reply(static_cast<size_t>(need) + 1, '\0');
  int32_t got = platform->SettingsGet(window, &reply[0], need + 1);
  if (got <= 0) return "en";
  // The host's count is capped at the buffer, then the text is cut at its first NUL, so the search
  // below sees no padding.
  reply.resize(std::min<size_t>(static_cast<size_t>(got), reply.size()));
  reply.resize(strnlen(reply.c_str(), reply.size()));
  static const std::string kPair = "\"语言\":\"";
  size_t at = reply.find(kPair);
  if (at == std::string::npos) return "en";
  size_t start = at + kPair.size();
  size_t end = reply.find('"', start);
  std::string code = reply.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // An empty code or "auto" falls through to the system's UI language.
  if (!code.empty() && code != "auto") return code;
  return SystemLanguageCode(platform->UserUiLanguage());
}

// The result also selects the resource, as kStringTableFirstId + index: "ko" gives 3 and so
// resource 304. Codes without a table of their own share table 2.
int32_t LanguageTableIndex(const std::string& code) {
  if (code == "zh") return 0;
  if (code == "zh-TW") return 1;
  if (code == "ko") return 3;
  if (code == "th") return 4;
  return 2;
}

std::wstring MenuLabelFor(const std::string& code) {
  for (const MenuName& m : kMenuNames)
    if (code == m.code) return m.name;
  const std::string base = BeforeDash(code);
  for (const MenuName& m : kMenuNames)
    if (base == BeforeDash(m.code)) return m.name;
  return L"SQL Generator";
}

void ChooseStringTable(BuilderPlatform* platform, ZemWindowToken window) {
  const int32_t index = LanguageTableIndex(PickSqlBuilderLanguage(platform, window));
  StringTables& t = Strings();
  // Parsing clears the map first, so a missing resource leaves an empty table and SgText returns
  // the fallbacks.
  ParseSgTable(platform ? platform->LoadStringTable(kStringTableFirstId + index) : std::string(), &t.maps[index]);
  t.current = index;
}

}  // namespace querysmith
