// The tolvar:// link parser and its tables. Every value comes from outside
// the program: numbers are read with range checks, never by a library call
// that may overflow, and JSON goes through ZemParseJson, which refuses deep
// nesting before it recurses.
#include "app/links/url_parse.h"

#include <set>

#include "app/base/program_utils.h"

const ZemUrlKeyName ZemUrlKeyNames[] = {
    {"space", 32},     {"enter", 13},    {"return", 13},  {"tab", 9},         {"esc", 27},
    {"escape", 27},    {"backspace", 8}, {"back", 8},     {"delete", 46},     {"del", 46},
    {"insert", 45},    {"ins", 45},      {"home", 36},    {"end", 35},        {"pageup", 33},
    {"pgup", 33},      {"pagedown", 34}, {"pgdn", 34},    {"up", 38},         {"down", 40},
    {"left", 37},      {"right", 39},    {"minus", 189},  {"equals", 187},    {"comma", 188},
    {"period", 190},   {"pause", 19},    {"capslock", 20}, {"numlock", 144},  {"scrolllock", 145},
};
const size_t ZemUrlKeyNameCount = sizeof(ZemUrlKeyNames) / sizeof(ZemUrlKeyNames[0]);

const ZemUrlForceItem ZemUrlForceItems[] = {
    {"mode", 0x1},         {"view", 0x2},           {"preview", 0x4},         {"zoom", 0x8},
    {"skin", 0x10},        {"pos", 0x20},           {"size", 0x40},           {"cfg", 0x80},
    {"scope", 0x100},      {"sort", 0x200},         {"order", 0x200},         {"filter", 0x400},
    {"cat", 0x400},        {"hotkey", 0x800},       {"pinyinfull", 0x1000},   {"pinyininitial", 0x2000},
    {"pinyinexact", 0x4000}, {"wildstar", 0x8000},  {"wildq", 0x10000},       {"fullwidth", 0x20000},
    {"casesensitive", 0x40000}, {"emptyall", 0x80000}, {"homophone", 0x100000}, {"simptrad", 0x200000},
    {"engabbrev", 0x400000},
};
const size_t ZemUrlForceItemCount = sizeof(ZemUrlForceItems) / sizeof(ZemUrlForceItems[0]);

// Types that run, install or script code. The last nine (package and
// click-once installers, further macro-enabled Office types) go beyond the
// classic list.
const char* const ZemUrlRefusedExts[] = {
    "exe", "com", "bat", "cmd", "msi", "msp", "msm", "ps1", "psm1", "ps1xml", "psc1", "scr",
    "cpl", "hta", "js", "jse", "vbs", "vbe", "ws", "wsh", "wsf", "jar", "lnk", "url", "reg",
    "chm", "msh", "msh1", "msh2", "application", "gadget", "cab", "iso", "img", "vhd", "vhdx",
    "docm", "dotm", "xlsm", "xltm", "xlam", "pptm", "potm", "ppam", "xll", "settingcontent-ms",
    "library-ms", "searchconnector-ms", "computerlauncher", "pif", "scf", "shb", "shs", "py",
    "pyw", "ahk", "au3", "pl", "rb", "msc",
    "appref-ms", "appx", "appxbundle", "msix", "msixbundle", "jnlp", "ppsm", "sldm", "xlsb",
};
const size_t ZemUrlRefusedExtCount = sizeof(ZemUrlRefusedExts) / sizeof(ZemUrlRefusedExts[0]);

namespace {

const wchar_t kNotJson[] = L"不是合法 JSON, 双引号写成 %22、反斜杠写成 %5C, 整段编码后传入";

wchar_t LowerAscii(wchar_t c) { return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c + 32) : c; }

std::wstring LowerAscii(std::wstring s) {
  for (wchar_t& c : s) c = LowerAscii(c);
  return s;
}

std::wstring Widen(const char* ascii) {
  std::wstring out;
  for (; *ascii; ++ascii) out += static_cast<wchar_t>(static_cast<unsigned char>(*ascii));
  return out;
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring TrimBlanks(const std::wstring& s) {
  size_t b = 0, e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool AllDigits(const std::wstring& s) {
  if (s.empty()) return false;
  for (wchar_t c : s)
    if (c < L'0' || c > L'9') return false;
  return true;
}

// Digits only, value up to `limit`; -1 when not digits or larger.
int32_t DigitsUpTo(const std::wstring& s, int32_t limit) {
  if (!AllDigits(s)) return -1;
  int64_t v = 0;
  for (wchar_t c : s) {
    v = v * 10 + (c - L'0');
    if (v > limit) return -1;
  }
  return static_cast<int32_t>(v);
}

// 1..19 characters, optional "-", digits, within i32.
bool ReadInt(const std::wstring& s, int32_t& out) {
  if (s.empty() || s.size() > 19) return false;
  size_t i = s[0] == L'-' ? 1 : 0;
  if (i == s.size()) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < L'0' || s[i] > L'9') return false;
    v = v * 10 + (s[i] - L'0');
    if (v > 2147483648LL) return false;
  }
  if (s[0] == L'-') v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  out = static_cast<int32_t>(v);
  return true;
}

// What the C library's wcstol reads in base 10, saturated.
int64_t LeadingInt(const std::wstring& s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == L' ' || (s[i] >= L'\t' && s[i] <= L'\r'))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) neg = s[i++] == L'-';
  int64_t v = 0;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    if (v < 10000000000LL) v = v * 10 + (s[i] - L'0');
  }
  return neg ? -v : v;
}

void ReadPair(const std::wstring& value, int32_t& first, int32_t& second) {
  size_t comma = value.find(L',');
  if (comma == std::wstring::npos || comma == 0 || comma + 1 == value.size()) return;
  int32_t a = 0, b = 0;
  if (!ReadInt(value.substr(0, comma), a)) return;
  first = a;
  if (ReadInt(value.substr(comma + 1), b)) second = b;
}

// Mode names of the link and of chain steps; -1 for no built-in mode.
int32_t BuiltinModeByName(const std::wstring& lower) {
  if (lower == L"wild" || lower == L"wildcard") return 0;
  if (lower == L"re" || lower == L"regex") return 1;
  if (lower == L"sql") return 2;
  if (lower == L"lua" || lower == L"lua-filter" || lower == L"luafilter") return 3;
  if (lower == L"lua-exec" || lower == L"luaexec" || lower == L"exec") return 4;
  return -1;
}

const picojson::value* FirstMember(const picojson::object& o, std::initializer_list<const char*> names,
                                   bool (*fits)(const picojson::value&)) {
  for (const char* n : names) {
    auto it = o.find(n);
    if (it != o.end() && fits(it->second)) return &it->second;
  }
  return nullptr;
}

bool IsString(const picojson::value& v) { return v.is<std::string>(); }
bool IsArray(const picojson::value& v) { return v.is<picojson::array>(); }
bool IsAny(const picojson::value&) { return true; }

int32_t StepMode(const picojson::value& v) {
  if (v.is<double>()) {
    double d = v.get<double>();
    if (d > -1.0 && d < 5.0) return static_cast<int32_t>(d);
    return -1;
  }
  if (v.is<std::string>()) {
    std::wstring s = LowerAscii(ZemUrlUtf8ToWide(v.get<std::string>()));
    int32_t m = BuiltinModeByName(s);
    if (m >= 0) return m;
    return DigitsUpTo(s, 4);
  }
  return -1;
}

bool FalseText(const std::wstring& lower) {
  return lower == L"0" || lower == L"false" || lower == L"no" || lower == L"off";
}

void AddNote(ZemUrlCommand& out, int& notes, const wchar_t* key, const std::wstring& value,
             const std::wstring& reason) {
  if (value.empty() || notes >= kZemUrlMaxNotes) return;
  ++notes;
  if (!out.unreadParams.empty()) out.unreadParams += L" · ";
  out.unreadParams += key;
  out.unreadParams += L"=" + ZemStripControls(value, 40);
  if (!reason.empty()) out.unreadParams += L" (" + reason + L")";
}

void OfferName(std::vector<std::wstring>& list, std::set<std::wstring>& seen, const std::wstring& raw) {
  std::wstring name = TrimBlanks(raw);
  if (name.empty() || name.size() > 32) return;
  if (seen.insert(name).second) list.push_back(name);
}

std::vector<std::wstring> FilterList(const std::wstring& value) {
  std::vector<std::wstring> list;
  std::set<std::wstring> seen;
  if (!value.empty() && value[0] == L'[') {
    std::string err;
    picojson::value v = ZemParseJson(ZemUrlWideToUtf8(value), &err);
    if (err.empty() && v.is<picojson::array>()) {
      for (const picojson::value& e : v.get<picojson::array>())
        if (e.is<std::string>()) OfferName(list, seen, ZemUrlUtf8ToWide(e.get<std::string>()));
    }
    if (!list.empty()) return list;
  }
  const std::wstring seps = L",;|、，；";
  size_t start = 0;
  for (size_t i = 0; i <= value.size(); ++i) {
    if (i == value.size() || seps.find(value[i]) != std::wstring::npos) {
      OfferName(list, seen, value.substr(start, i - start));
      start = i + 1;
    }
  }
  return list;
}

std::wstring ActionOf(const std::wstring& text) {
  std::wstring a = LowerAscii(text.substr(0, text.find(L'/')));
  if (a == L"focus") return L"focus";
  if (a == L"search" || a == L"find") return L"search";
  if (a == L"close" || a == L"dismiss") return L"close";
  if (a == L"run") return L"run";
  return L"new";
}

int32_t* MatchSwitch(ZemUrlCommand& c, const std::wstring& key) {
  if (key == L"pinyinfull") return &c.pinyinFull;
  if (key == L"pinyininitial") return &c.pinyinInitial;
  if (key == L"pinyinexact") return &c.pinyinExact;
  if (key == L"wildstar") return &c.wildStar;
  if (key == L"wildq") return &c.wildQ;
  if (key == L"fullwidth") return &c.fullWidth;
  if (key == L"casesensitive") return &c.caseSensitive;
  if (key == L"emptyall") return &c.emptyAll;
  if (key == L"simptrad") return &c.simpTrad;
  if (key == L"engabbrev") return &c.engAbbrev;
  return nullptr;
}

struct ParseState {
  int notes = 0;
};

void ApplyKey(const std::wstring& key, const std::string& rawUtf8, ZemUrlCommand& c, ParseState& st) {
  const std::string utf8 = ZemUrlPercentDecode(rawUtf8);
  const std::wstring v = ZemUrlUtf8ToWide(utf8);
  if (key == L"q" || key == L"qs") {
    c.query = v;
  } else if (key == L"ms" || key == L"multi") {
    std::vector<ZemChainStep> steps;
    std::wstring reason;
    if (ZemUrlChainParse(utf8, steps, reason)) c.chain = std::move(steps);
    else AddNote(c, st.notes, L"ms", v, reason);
  } else if (key == L"mode") {
    if (AllDigits(v)) {
      int32_t m = DigitsUpTo(v, 4);
      if (m >= 0) c.mode = m;
    } else {
      std::wstring name = ZemStripControls(v, 64);
      int32_t m = BuiltinModeByName(LowerAscii(name));
      if (m >= 0) c.mode = m;
      else c.modeName = name;
    }
  } else if (key == L"view") {
    if (v == L"dense" || v == L"list" || v == L"details" || v == L"medium" || v == L"large") c.view = v;
  } else if (key == L"skin") {
    c.skin = ZemStripControls(v, 64);
  } else if (key == L"zoom") {
    int64_t z = LeadingInt(v);
    if (z >= 5 && z <= 20) c.zoom = static_cast<int32_t>(z);
  } else if (key == L"preview" || key == L"save") {
    int32_t t = ZemUrlTruthy(v);
    if (t >= 0) (key == L"save" ? c.save : c.preview) = t;
  } else if (key == L"ql") {
    if (ZemUrlTruthy(v) == 1) c.quickLaunch = 1;
  } else if (key == L"scope") {
    std::vector<ZemUrlScopeEntry> entries;
    std::wstring reason;
    if (ZemUrlScopeParse(utf8, entries, reason)) {
      c.scope = std::move(entries);
    } else {
      std::wstring path = ZemUrlPathValue(v);
      if (!path.empty()) c.scope.push_back({path, true});
      else AddNote(c, st.notes, L"scope", v, reason);
    }
  } else if (int32_t* sw = MatchSwitch(c, key)) {
    *sw = ZemUrlTruthy(v);
  } else if (key == L"homophone") {
    c.homophone = DigitsUpTo(v, 2);
  } else if (key == L"addmode") {
    c.addMode = ZemStripControls(v, 64);
  } else if (key == L"mdesc") {
    c.addModeDesc = ZemStripControls(v, 128);
  } else if (key == L"mtype") {
    c.addModeType = ZemStripControls(v, 16);
  } else if (key == L"tpl") {
    c.addModeTemplate = v;
  } else if (key == L"priv") {
    c.addModePrivate = ZemUrlTruthy(v) == 1;
  } else if (key == L"pos") {
    ReadPair(v, c.posX, c.posY);
  } else if (key == L"size") {
    ReadPair(v, c.width, c.height);
  } else if (key == L"win" || key == L"name") {
    c.windowName = ZemStripControls(v, 40);
  } else if (key == L"sort") {
    c.sortField = ZemStripControls(v, 24);
  } else if (key == L"order") {
    std::wstring o = LowerAscii(v);
    if (o == L"asc" || o == L"1" || o == L"true") c.sortOrder = 1;
    else if (o == L"desc" || o == L"0" || o == L"false") c.sortOrder = 0;
  } else if (key == L"cfg") {
    if (utf8.empty()) return;
    std::string err;
    picojson::value j = ZemParseJson(utf8, &err);
    if (!err.empty()) AddNote(c, st.notes, L"cfg", v, kNotJson);
    else if (!j.is<picojson::object>()) AddNote(c, st.notes, L"cfg", v, L"顶层不是对象");
    else c.cfgJson = utf8;
  } else if (key == L"filter" || key == L"cat") {
    c.filters = FilterList(v);
  } else if (key == L"run") {
    c.runPath = ZemUrlPathValue(v);
  } else if (key == L"reveal") {
    c.revealPath = ZemUrlPathValue(v);
  } else if (key == L"props") {
    c.propsPath = ZemUrlPathValue(v);
  } else if (key == L"settings" || key == L"set") {
    c.settingsPage = ZemStripControls(v, 24);
  } else if (key == L"delmode") {
    c.delMode = ZemStripControls(v, 64);
  } else if (key == L"cleartags") {
    c.clearTags = ZemUrlTruthy(v) == 1;
  } else if (key == L"hotkey") {
    c.hotkeyText = ZemStripControls(v, 32);
    ZemUrlHotkeyParse(v, c);
  } else if (key == L"force") {
    ZemUrlForceParse(v, c);
  }
}

}  // namespace

std::wstring ZemUrlUtf8ToWide(const std::string& s) {
  std::wstring out;
  out.reserve(s.size());
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
      out += static_cast<wchar_t>(b);
      ++i;
      continue;
    }
    int len = 0;
    uint32_t cp = 0, min = 0;
    if (b >= 0xC2 && b <= 0xDF) len = 2, cp = b & 0x1F, min = 0x80;
    else if (b >= 0xE0 && b <= 0xEF) len = 3, cp = b & 0x0F, min = 0x800;
    else if (b >= 0xF0 && b <= 0xF4) len = 4, cp = b & 0x07, min = 0x10000;
    int k = 1;
    for (; len && k < len && i + k < n; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) break;
      cp = (cp << 6) | (t & 0x3F);
    }
    if (!len || k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out += L'\xFFFD';
      i += len ? k : 1;  // skip the bytes that looked like one sequence
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (cp >> 10));
      out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
    i += len;
  }
  return out;
}

std::string ZemUrlWideToUtf8(const std::wstring& w) {
  std::string out;
  out.reserve(w.size());
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t cp = static_cast<uint16_t>(w[i]);
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint16_t>(w[++i]) - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::string ZemUrlPercentDecode(const std::string& s) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
      out += static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::wstring ZemUrlPercentEncode(const std::wstring& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::wstring out;
  for (unsigned char b : ZemUrlWideToUtf8(text)) {
    if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
        b == '_' || b == '~') {
      out += static_cast<wchar_t>(b);
    } else {
      out += L'%';
      out += static_cast<wchar_t>(kHex[b >> 4]);
      out += static_cast<wchar_t>(kHex[b & 15]);
    }
  }
  return out;
}

int32_t ZemUrlTruthy(const std::wstring& t) {
  if (t == L"1" || t == L"true") return 1;
  if (t == L"0" || t == L"false") return 0;
  return -1;
}

std::wstring ZemStripControls(const std::wstring& text, size_t maxChars) {
  std::wstring out;
  for (wchar_t c : text) {
    if (c < 0x20 || c == 0x7F) continue;
    if (out.size() >= maxChars) break;
    out += c;
  }
  // Never end on half a surrogate pair.
  if (out.size() == maxChars && !out.empty() && out.back() >= 0xD800 && out.back() <= 0xDBFF) out.pop_back();
  return out;
}

std::wstring ZemUrlPathValue(const std::wstring& text) {
  std::wstring p;
  for (wchar_t c : text) {
    if (c < 0x20 || c == 0x7F) continue;
    p += c == L'/' ? L'\\' : c;
  }
  p = TrimBlanks(p);
  if (p.empty() || p.size() > 4000) return {};
  if (p.find_first_of(L"*?") != std::wstring::npos) return {};
  bool drive = p.size() >= 3 && ((p[0] >= L'A' && p[0] <= L'Z') || (p[0] >= L'a' && p[0] <= L'z')) &&
               p[1] == L':' && p[2] == L'\\';
  bool unc = p.size() >= 2 && p[0] == L'\\' && p[1] == L'\\';
  return (drive || unc) ? p : std::wstring();
}

bool ZemUrlRunRefused(const std::wstring& path) {
  // A ":" past the drive letter names an NTFS stream (x.exe::$DATA); the
  // extension test below would read "exe::$data" and let it through.
  size_t colon = path.find(L':', 0);
  while (colon != std::wstring::npos) {
    if (colon != 1) return true;
    colon = path.find(L':', colon + 1);
  }
  size_t end = path.size();
  while (end > 0 && (path[end - 1] == L'.' || path[end - 1] == L' ')) --end;
  if (end == 0) return false;
  size_t dot = path.rfind(L'.', end - 1);
  if (dot == std::wstring::npos || dot + 1 >= end) return false;
  std::wstring ext = LowerAscii(path.substr(dot + 1, end - dot - 1));
  for (size_t i = 0; i < ZemUrlRefusedExtCount; ++i)
    if (ext == Widen(ZemUrlRefusedExts[i])) return true;
  return false;
}

bool ZemUrlChainParse(const std::string& utf8, std::vector<ZemChainStep>& steps, std::wstring& reason) {
  std::string err;
  picojson::value v = ZemParseJson(utf8, &err);
  if (!err.empty()) {
    reason = kNotJson;
    return false;
  }
  const picojson::array* list = nullptr;
  if (v.is<picojson::array>()) {
    list = &v.get<picojson::array>();
  } else if (v.is<picojson::object>()) {
    if (const picojson::value* m = FirstMember(v.get<picojson::object>(), {"stages", "段", "多重"}, IsArray))
      list = &m->get<picojson::array>();
  }
  if (!list) {
    reason = L"顶层不是数组 (要 [{\"q\":..},..] 这样一串段)";
    return false;
  }
  std::vector<ZemChainStep> out;
  for (const picojson::value& e : *list) {
    ZemChainStep s;
    if (e.is<std::string>()) {
      s.query = ZemUrlUtf8ToWide(e.get<std::string>());
    } else if (e.is<picojson::object>()) {
      const picojson::object& o = e.get<picojson::object>();
      if (auto* q = FirstMember(o, {"q", "word", "kw", "搜索词"}, IsString)) s.query = ZemUrlUtf8ToWide(q->get<std::string>());
      if (auto* p = FirstMember(o, {"路径", "path", "dir"}, IsString)) s.path = ZemUrlUtf8ToWide(p->get<std::string>());
      if (auto* m = FirstMember(o, {"mode", "m", "搜索模式"}, IsAny)) s.mode = StepMode(*m);
      if (auto* t = FirstMember(o, {"name", "title", "显示名"}, IsString)) s.title = ZemUrlUtf8ToWide(t->get<std::string>());
    } else {
      continue;
    }
    if (s.query.empty() && s.path.empty()) continue;
    out.push_back(std::move(s));
  }
  if (out.empty()) {
    reason = L"一串段里没有可用段 (每段要有 \"q\":词 或 \"路径\":目录)";
    return false;
  }
  steps = std::move(out);
  return true;
}

bool ZemUrlScopeParse(const std::string& utf8, std::vector<ZemUrlScopeEntry>& entries, std::wstring& reason) {
  std::string err;
  picojson::value v = ZemParseJson(utf8, &err);
  if (!err.empty()) {
    reason = kNotJson;
    return false;
  }
  const picojson::array* list = nullptr;
  if (v.is<picojson::array>()) {
    list = &v.get<picojson::array>();
  } else if (v.is<picojson::object>()) {
    if (const picojson::value* m = FirstMember(v.get<picojson::object>(), {"搜索范围", "范围", "scope"}, IsArray))
      list = &m->get<picojson::array>();
  }
  if (!list) {
    reason = L"顶层不是数组 (要 [{\"p\":..},..] 或 [\"路径\",..])";
    return false;
  }
  std::vector<ZemUrlScopeEntry> out;
  for (const picojson::value& e : *list) {
    ZemUrlScopeEntry s;
    if (e.is<std::string>()) {
      s.path = ZemUrlUtf8ToWide(e.get<std::string>());
    } else if (e.is<picojson::object>()) {
      const picojson::object& o = e.get<picojson::object>();
      const picojson::value* p = FirstMember(o, {"p", "path", "路径", "word"}, IsString);
      if (!p) continue;
      s.path = ZemUrlUtf8ToWide(p->get<std::string>());
      if (const picojson::value* r = FirstMember(o, {"rec", "recursive", "递归", "递归子目录"}, IsAny)) {
        if (r->is<bool>()) s.recursive = r->get<bool>();
        else if (r->is<double>()) s.recursive = r->get<double>() != 0;
        else if (r->is<std::string>()) s.recursive = !FalseText(LowerAscii(ZemUrlUtf8ToWide(r->get<std::string>())));
      }
    } else {
      continue;
    }
    for (wchar_t& c : s.path)
      if (c == L'/') c = L'\\';
    if (s.path.find_first_of(L"*?") != std::wstring::npos) continue;
    if (s.path.find_first_of(L":\\") == std::wstring::npos) continue;
    out.push_back(std::move(s));
  }
  if (out.empty()) {
    reason = L"里面没有一条绝对路径 (要 D:\\x 或 \\\\server\\share, 不含 *?)";
    return false;
  }
  entries = std::move(out);
  return true;
}

int32_t ZemUrlKeyByName(const std::wstring& t) {
  if (t.size() == 1) {
    wchar_t c = t[0];
    if (c >= L'a' && c <= L'z') return c - L'a' + L'A';
    if (c >= L'0' && c <= L'9') return c;
    if (c == L',') return 188;
    if (c == L'.') return 190;
  }
  int32_t n = 0;
  if (t.size() >= 2 && t[0] == L'f' && ReadInt(t.substr(1), n) && n >= 1 && n <= 24) return 111 + n;
  for (size_t i = 0; i < ZemUrlKeyNameCount; ++i)
    if (t == Widen(ZemUrlKeyNames[i].name)) return ZemUrlKeyNames[i].code;
  return 0;
}

void ZemUrlHotkeyParse(const std::wstring& text, ZemUrlCommand& out) {
  std::wstring s = LowerAscii(TrimBlanks(ZemStripControls(text, text.size())));
  out.hotkeyModifiers = 0;
  out.hotkeyKey = 0;
  if (s.empty() || s == L"none" || s == L"off" || s == L"0" || s == L"clear" || s == L"无" || s == L"清除") {
    out.hotkeyState = 2;
    return;
  }
  int32_t mods = 0, key = 0;
  size_t start = 0;
  for (size_t i = 0; i <= s.size(); ++i) {
    if (i < s.size() && s[i] != L'+' && s[i] != L'-') continue;
    std::wstring tok = TrimBlanks(s.substr(start, i - start));
    start = i + 1;
    if (tok.empty()) continue;
    if (tok == L"ctrl" || tok == L"control") mods |= 2;
    else if (tok == L"alt" || tok == L"menu") mods |= 1;
    else if (tok == L"shift") mods |= 4;
    else if (tok == L"win" || tok == L"windows" || tok == L"meta") mods |= 8;
    else if (!(key = ZemUrlKeyByName(tok))) {
      out.hotkeyState = 3;
      return;
    }
  }
  if (mods && key) {
    out.hotkeyState = 1;
    out.hotkeyModifiers = mods;
    out.hotkeyKey = key;
  } else {
    out.hotkeyState = 3;
  }
}

void ZemUrlForceParse(const std::wstring& value, ZemUrlCommand& out) {
  // Entries already in unknownForce, so that repeated force keys share the bound.
  int unknown = 0;
  if (!out.unknownForce.empty()) {
    ++unknown;
    for (size_t p = out.unknownForce.find(L", "); p != std::wstring::npos; p = out.unknownForce.find(L", ", p + 2))
      ++unknown;
  }
  std::wstring item;
  auto flush = [&]() {
    if (item.empty()) return;
    std::wstring lower = LowerAscii(item);
    bool known = false;
    if (lower == L"all") {
      out.forceAll = true;
      known = true;
    }
    for (size_t i = 0; !known && i < ZemUrlForceItemCount; ++i) {
      if (lower == Widen(ZemUrlForceItems[i].name)) {
        out.forceBits |= ZemUrlForceItems[i].bit;
        known = true;
      }
    }
    if (!known && unknown < kZemUrlMaxNotes) {
      ++unknown;
      if (!out.unknownForce.empty()) out.unknownForce += L", ";
      out.unknownForce += item;
    }
    item.clear();
  };
  for (wchar_t c : value) {
    if (c == L',' || c == L';' || c == L'|' || c == L'、') flush();
    else if (c > 0x20) item += c;
  }
  flush();
}

bool ZemUrlParse(const std::wstring& link, ZemUrlCommand& out) {
  std::wstring text = link.substr(0, link.find(L'#'));
  static const wchar_t kPrefix[] = L"tolvar://";
  const size_t prefixLen = 9;
  if (text.size() < prefixLen || LowerAscii(text.substr(0, prefixLen)) != kPrefix) return false;
  if (ZemUrlWideToUtf8(text).size() > kZemUrlMaxBytes) return false;
  size_t q = text.find(L'?', prefixLen);
  out.action = ActionOf(text.substr(prefixLen, q == std::wstring::npos ? std::wstring::npos : q - prefixLen));
  if (q == std::wstring::npos) return true;
  const std::string params = ZemUrlWideToUtf8(text.substr(q + 1));
  ParseState st;
  size_t start = 0;
  while (start <= params.size()) {
    size_t amp = params.find('&', start);
    if (amp == std::string::npos) amp = params.size();
    std::string piece = params.substr(start, amp - start);
    start = amp + 1;
    size_t eq = piece.find('=');
    std::string key = piece.substr(0, eq);
    if (key.empty()) continue;
    std::string value = eq == std::string::npos ? std::string() : piece.substr(eq + 1);
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    ApplyKey(ZemUrlUtf8ToWide(key), value, out, st);
  }
  return true;
}

std::wstring ZemDirLinkBuild(const std::string& folderUtf8, int dpi) {
  picojson::object step;
  step["路径"] = picojson::value(folderUtf8);
  picojson::array ms{picojson::value(step)};
  picojson::object cfg;
  cfg["出现位置"] = picojson::value(static_cast<int64_t>(2));
  cfg["失焦行为"] = picojson::value(static_cast<int64_t>(1));
  if (dpi <= 0) dpi = 96;
  const int width = 680 * dpi / 96, height = 460 * dpi / 96;
  return L"tolvar://new?ms=" + ZemUrlPercentEncode(ZemUrlUtf8ToWide(picojson::value(ms).serialize())) +
         L"&ql=1&view=details&size=" + std::to_wstring(width) + L"," + std::to_wstring(height) + L"&cfg=" +
         ZemUrlPercentEncode(ZemUrlUtf8ToWide(picojson::value(cfg).serialize()));
}
