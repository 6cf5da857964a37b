// Settings, theme and JSON field reading of the space map.
#include <cstdlib>
#include <vector>

#include "plugins/diskatlas/plugin/plugin.h"

namespace diskatlas {

PluginState& State() {
  static PluginState state;
  return state;
}

std::wstring Utf8ToWide(const std::string& s) {
  std::wstring out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    uint32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      n = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 4;
      cp = c & 0x07;
    } else {
      out += L'\xFFFD';
      ++i;
      continue;
    }
    if (i + n > s.size()) {
      out += L'\xFFFD';
      break;
    }
    bool ok = true;
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if (!ok) {
      out += L'\xFFFD';
      ++i;
      continue;
    }
    i += n;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (cp >> 10));
      out += static_cast<wchar_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<wchar_t>(cp);
    }
  }
  return out;
}

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hexadecimal digits at s[at]; -1 when they are not.
int32_t Hex4(const std::string& s, size_t at) {
  if (at + 4 > s.size()) return -1;
  int32_t v = 0;
  for (size_t k = 0; k < 4; ++k) {
    int h = HexValue(s[at + k]);
    if (h < 0) return -1;
    v = v * 16 + h;
  }
  return v;
}

}  // namespace

void AppendUtf8(uint32_t cp, std::string* out) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

int64_t LeadingInteger(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == L' ' || text[i] == L'\t' || text[i] == L'\n' || text[i] == L'\r' ||
                             text[i] == L'\v' || text[i] == L'\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    if (v < 100000000000LL) v = v * 10 + (text[i] - L'0');
  }
  return negative ? -v : v;
}

std::string WideToUtf8(const std::wstring& s) {
  std::string out;
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    uint32_t c = static_cast<uint16_t>(s[i]);
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size()) {
      uint32_t d = static_cast<uint16_t>(s[i + 1]);
      if (d >= 0xDC00 && d < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (d - 0xDC00);
        ++i;
      }
    }
    AppendUtf8(c, &out);
  }
  return out;
}

std::wstring JsonFieldText(const std::string& json, const std::string& key) {
  std::string needle = "\"" + key + "\":";
  size_t at = json.find(needle);
  if (at == std::string::npos) return std::wstring();
  size_t i = at + needle.size();
  while (i < json.size() && (json[i] == ' ' || json[i] == '\t')) ++i;
  if (i >= json.size()) return std::wstring();
  std::string bytes;
  if (json[i] == '"') {
    ++i;
    while (i < json.size() && json[i] != '"') {
      char c = json[i];
      if (c != '\\' || i + 1 >= json.size()) {
        bytes += c;
        ++i;
        continue;
      }
      char e = json[i + 1];
      i += 2;
      switch (e) {
        case 'b': bytes += '\b'; break;
        case 'f': bytes += '\f'; break;
        case 'n': bytes += '\n'; break;
        case 'r': bytes += '\r'; break;
        case 't': bytes += '\t'; break;
        case 'u': {
          int32_t unit = Hex4(json, i);
          if (unit < 0) {
            bytes += 'u';
            break;
          }
          i += 4;
          uint32_t cp = static_cast<uint32_t>(unit);
          if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < json.size() && json[i] == '\\' && json[i + 1] == 'u') {
            int32_t low = Hex4(json, i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
              cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
              i += 6;
            }
          }
          AppendUtf8(cp, &bytes);
          break;
        }
        default: bytes += e; break;  // \" \\ \/ and anything else: the character itself
      }
    }
  } else {
    while (i < json.size() && json[i] != ',' && json[i] != '}' && json[i] != ' ') bytes += json[i++];
  }
  return Utf8ToWide(bytes);
}

int32_t SortModeFromText(const std::wstring& text) {
  int64_t v = LeadingInteger(text);
  return v >= 0 && v <= 3 ? static_cast<int32_t>(v) : -1;
}

int32_t SideBarWidthFromText(const std::wstring& text) {
  int64_t v = LeadingInteger(text);
  return v >= 180 && v <= 640 ? static_cast<int32_t>(v) : -1;
}

bool ParseThemeColour(const std::wstring& text, Rgb* out) {
  if (text.size() != 7 || text[0] != L'#') return false;
  int v[6];
  for (int k = 0; k < 6; ++k) {
    wchar_t c = text[1 + k];
    v[k] = c < 128 ? HexValue(static_cast<char>(c)) : -1;
    if (v[k] < 0) return false;
  }
  out->r = static_cast<uint8_t>(v[0] * 16 + v[1]);
  out->g = static_cast<uint8_t>(v[2] * 16 + v[3]);
  out->b = static_cast<uint8_t>(v[4] * 16 + v[5]);
  return true;
}

void ApplyThemeJson(const std::string& json, ThemeColours* c) {
  struct {
    const char* key;
    Rgb* colour;
  } const fields[] = {{"bg1", &c->bg1},   {"bg2", &c->bg2},       {"panel", &c->panel}, {"text", &c->text},
                      {"dim", &c->dim},   {"accent", &c->accent}, {"line", &c->line}};
  for (const auto& f : fields) ParseThemeColour(JsonFieldText(json, f.key), f.colour);
}

std::wstring ReadConfigValue(const std::string& key) {
  PluginState& st = State();
  if (!st.configGet) return std::wstring();
  int32_t n = st.configGet(st.handle, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::vector<char> buf(static_cast<size_t>(n) + 1, 0);
  int32_t m = st.configGet(st.handle, buf.data(), n);
  if (m < 0) return std::wstring();
  if (m > n) m = n;
  return JsonFieldText(std::string(buf.data(), static_cast<size_t>(m)), key);
}

void WriteConfigValue(const std::string& key, const std::wstring& value) {
  PluginState& st = State();
  if (!st.configSet) return;
  std::string json = "{\"" + key + "\":\"" + WideToUtf8(value) + "\"}";
  st.configSet(st.handle, json.c_str());
}

std::wstring ReadDataText(const std::string& name) {
  PluginState& st = State();
  if (!ZEM_HOST_HAS_SLOT(st.api, 20) || !st.api->DataRead) return std::wstring();
  int32_t n = st.api->DataRead(st.handle, name.c_str(), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::vector<char> buf(static_cast<size_t>(n) + 1, 0);
  int32_t m = st.api->DataRead(st.handle, name.c_str(), buf.data(), n);
  if (m <= 0) return std::wstring();
  if (m > n) m = n;
  return Utf8ToWide(std::string(buf.data(), static_cast<size_t>(m)));
}

void WriteDataText(const std::string& name, const std::wstring& text) {
  PluginState& st = State();
  if (!ZEM_HOST_HAS_SLOT(st.api, 21) || !st.api->DataWrite) return;
  std::string bytes = WideToUtf8(text);
  st.api->DataWrite(st.handle, name.c_str(), bytes.data(), static_cast<int32_t>(bytes.size()));
}

void ReadTheme() {
  PluginState& st = State();
  if (!st.api) return;
  char buf[512] = {0};
  int32_t n = -1;
  if (st.api->size < 256) {
    if (ZEM_HOST_HAS_SLOT(st.api, 16) && st.api->ThemeJson) n = st.api->ThemeJson(st.handle, buf, 512);
  } else if (st.api->ThemeJsonOf) {
    n = st.api->ThemeJsonOf(st.handle, 0, buf, 512);
  }
  if (n < 1) return;
  ApplyThemeJson(std::string(buf, static_cast<size_t>(n < 512 ? n : 512)), &st.theme);
}

void ReadWindowSettings() {
  PluginState& st = State();
  int32_t mode = SortModeFromText(ReadConfigValue("排序"));
  if (mode >= 0) st.sortMode = mode;
  st.sideBarCollapsed = ReadConfigValue("侧栏收起") == L"1";
  int32_t width = SideBarWidthFromText(ReadDataText("侧栏宽度"));
  if (width >= 0) st.sideBarWidth = static_cast<float>(width);
  st.privacyConsented = ReadDataText("已同意隐私条款") == L"1";
  st.consentedHosts = ReadDataText("已同意的评估服务主机");
  ReadServiceHosts();
}

int32_t ChangedSortMode(const char* changedKeys) {
  if (!changedKeys) return -1;
  if (std::string(changedKeys).find("\"排序\"") == std::string::npos) return -1;
  int32_t mode = SortModeFromText(ReadConfigValue("排序"));
  if (mode < 0 || mode == State().sortMode) return -1;
  return mode;
}

const char* const kServiceHostKeys[2] = {"评估服务主机", "评估服务备用主机"};

void ReadServiceHosts() {
  for (int i = 0; i < 2; ++i) State().serviceHosts[i] = ReadConfigValue(kServiceHostKeys[i]);
}

bool ChangedServiceHosts(const char* changedKeys) {
  if (!changedKeys) return false;
  const std::string changed = changedKeys;
  for (const char* key : kServiceHostKeys) {
    if (changed.find(std::string("\"") + key + "\"") != std::string::npos) {
      ReadServiceHosts();
      return true;
    }
  }
  return false;
}

}  // namespace diskatlas
