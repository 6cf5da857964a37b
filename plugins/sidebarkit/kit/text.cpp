// Text helpers: UTF-8, JSON escaping and parsing, command ids, counts.
#include <windows.h>

#include <cstdio>

#include "plugins/sidebarkit/sidebarkit.h"

// Converts between the UTF-16 of Windows calls and the UTF-8 of JSON, and reads numbers and
// strings out of command ids and JSON text. JsonQuotedW chains EncodeUtf8 and EscapeJsonString
// into a complete JSON string; GetJsonStringW goes the other way through DecodeUtf8. The functions
// share no state, and the converters report failure as an empty string.
std::string EscapeJsonString(const std::string& utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + 8);
  // The unsigned type keeps bytes of 0x80 and above out of the control range, so UTF-8 sequences
  // pass through unchanged.
  for (unsigned char c : utf8) {
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// The whole text must be prefix, verb, colon and digits. With "cp:" and "go", "cp:go:12" gives 12,
// while "cp:go:", "cp:go:-1" and "cp:go:1x" fail. The output is written only on success.
bool ParseCommandNumber(const char* command, const char* prefix, const char* verb, int64_t* out) {
  if (!command || !prefix || !verb) return false;
  const std::string head = std::string(prefix) + verb + ":";
  if (strncmp(command, head.c_str(), head.size()) != 0) return false;
  const char* p = command + head.size();
  if (!*p) return false;
  int64_t value = 0;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
    // Testing after each digit ends a long run of digits as soon as it passes the limit, instead
    // of letting the value grow on.
    if (value > kSidebarMaxCommandNumber) return false;
  }
  if (out) *out = value;
  return true;
}

std::wstring DecodeUtf8(const char* utf8) {
  if (!utf8 || !*utf8) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
  // The length -1 makes the count include the terminator, which the resize below drops: "hi"
  // counts 3 and leaves 2 units.
  if (n <= 1) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
  out.resize(static_cast<size_t>(n) - 1);
  return out;
}

std::wstring DecodeUtf8(const std::string& utf8) {
  if (utf8.empty()) return std::wstring();
  // The explicit length carries embedded zeros across and counts no terminator, so nothing is
  // trimmed afterwards.
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), &out[0], n);
  return out;
}

std::string EncodeUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring GetJsonStringW(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  // A missing key and a value that is not a string both read as empty.
  return it != o.end() && it->second.is<std::string>() ? DecodeUtf8(it->second.get<std::string>()) : std::wstring();
}

bool SidebarParseJson(const std::string& text, picojson::value* out) {
  std::string error;
  picojson::default_parse_context ctx(out, 100);
  std::string::const_iterator end = picojson::_parse(ctx, text.begin(), text.end(), &error);
  (void)end;
  return error.empty();
}

int64_t SidebarJsonId(const picojson::object& o) {
  auto it = o.find("ID");
  if (it == o.end() || !it->second.is<double>()) return 0;
  const double d = it->second.get<double>();
  // Written as a negated range test so that NaN fails too. Values inside it fit int64_t, and the
  // cast drops any fraction: 12.7 gives 12.
  if (!(d > -9.0e18 && d < 9.0e18)) return 0;
  return static_cast<int64_t>(d);
}

std::wstring FormatCountW(int64_t n) {
  char buf[32];
  if (n < 10000) {
    snprintf(buf, sizeof buf, "%lld", static_cast<long long>(n));
  } else {
    // The decimal is cut, not rounded: 12999 gives "1.2w", and 20500 gives "2w" because its
    // thousands digit is 0.
    const long long d = (n % 10000) / 1000;
    if (d != 0)
      snprintf(buf, sizeof buf, "%lld.%lldw", static_cast<long long>(n / 10000), d);
    else
      snprintf(buf, sizeof buf, "%lldw", static_cast<long long>(n / 10000));
  }
  return DecodeUtf8(buf);
}

std::wstring CutUnits(const std::wstring& text, size_t units) {
  if (text.size() <= units) return text;
  size_t n = units;
  // A high surrogate in the last kept place would lose its partner, so it goes too and the result
  // is one unit shorter.
  if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
  return text.substr(0, n);
}

std::wstring SidebarNumber(int64_t n) { return std::to_wstring(static_cast<long long>(n)); }
std::string SidebarNumberA(int64_t n) { return std::to_string(static_cast<long long>(n)); }

int32_t SidebarCopyMenu(const std::string& text, char* out, int32_t size) {
  const int32_t n = static_cast<int32_t>(text.size());
  // Without a buffer the caller learns the length, terminator not counted. A text of 5 bytes then
  // needs a size of 6, or the call gives -7.
  if (!out || size < 1) return n;
  if (size < n + 1) return -7;
  memcpy(out, text.data(), text.size());
  out[n] = '\0';
  return n;
}

std::string JsonQuotedW(const std::wstring& text) { return "\"" + EscapeJsonString(EncodeUtf8(text)) + "\""; }

bool SameIgnoringAsciiCase(const std::wstring& a, const std::wstring& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    wchar_t x = a[i], y = b[i];
    // Only A to Z fold, whatever the locale; accented letters must match exactly.
    if (x >= L'A' && x <= L'Z') x = static_cast<wchar_t>(x + 32);
    if (y >= L'A' && y <= L'Z') y = static_cast<wchar_t>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// A text scan, not a parse: the first quoted key, the next colon, then the next quoted run,
// returned as it stands with escapes undecoded.
std::string GetConfigValue(const std::string& config, const char* key) {
  const std::string needle = std::string("\"") + key + "\"";
  size_t at = config.find(needle);
  if (at == std::string::npos) return std::string();
  at = config.find(':', at + needle.size());
  if (at == std::string::npos) return std::string();
  const size_t open = config.find('"', at + 1);
  if (open == std::string::npos) return std::string();
  const size_t close = config.find('"', open + 1);
  if (close == std::string::npos) return std::string();
  return config.substr(open + 1, close - open - 1);
}
