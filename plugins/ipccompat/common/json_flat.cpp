// Flat JSON readers and the escaper.
#include "plugins/ipccompat/common/common.h"

#include <cstdio>

namespace ipccompat {
namespace {

// Finds values by key name directly in JSON text, without building a tree or tracking nesting, so
// a key inside a nested object matches just like a top-level one. KeyAt locates a quoted key
// followed by a colon, ValueStart steps from there to the value, and ReadQuoted copies a string
// value. The public getters combine these and turn the text into strings, flags or numbers. They
// share no state, and each call scans the text from its start. JsonEscape works the other way and
// prepares text for use inside a JSON string.
size_t SkipJsonBlanks(const std::string& text, size_t p) {
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n')) ++p;
  return p;
}

// Position of the first "key" followed by a colon (a string value that
// equals the key is no key), from `from`; npos for none.
size_t KeyAt(const std::string& text, const std::string& quoted, size_t from) {
  // Searching on from at + 1 passes over a value equal to the key: in {"a":"key","key":1} the
  // first "key" is followed by a comma, so the second one is returned.
  for (size_t at = text.find(quoted, from); at != std::string::npos; at = text.find(quoted, at + 1)) {
    const size_t p = SkipJsonBlanks(text, at + quoted.size());
    if (p < text.size() && text[p] == ':') return at;
  }
  return std::string::npos;
}

// Position just after "key": and the blanks that follow, or npos.
size_t ValueStart(const std::string& text, const char* key) {
  const std::string quoted = std::string("\"") + key + "\"";
  size_t at = KeyAt(text, quoted, 0);
  if (at == std::string::npos) return std::string::npos;
  // KeyAt has proved that a colon follows, so find cannot give npos here and the + 1 cannot wrap
  // to 0.
  size_t p = text.find(':', at + quoted.size()) + 1;
  while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
  return p;
}

bool IsOn(const std::string& v) { return v == "1" || v == "true" || v == "True" || v == "TRUE"; }

// Reads the quoted value at text[p] == '"'; returns the position after it.
size_t ReadQuoted(const std::string& text, size_t p, bool unescape, std::string* out) {
  out->clear();
  ++p;
  while (p < text.size() && text[p] != '"') {
    // A backslash takes the next character with it, so an escaped quote does not end the value.
    if (text[p] == '\\' && p + 1 < text.size()) {
      char c = text[p + 1];
      if (unescape) {
        out->push_back(c == 'n' ? '\n' : c == 'r' ? '\r' : c == 't' ? '\t' : c);
      } else {
        out->append(text, p, 2);
      }
      p += 2;
      continue;
    }
    out->push_back(text[p++]);
  }
  // When the closing quote is missing, the text read so far is kept and the position stays at the
  // end of the text.
  return p < text.size() ? p + 1 : p;
}

}  // namespace

bool JsonGetString(const std::string& text, const char* key, std::string* out) {
  size_t p = ValueStart(text, key);
  if (p == std::string::npos || p >= text.size() || text[p] != '"') return false;
  ReadQuoted(text, p, true, out);
  return true;
}

bool JsonGetRaw(const std::string& text, const char* key, std::string* out) {
  size_t p = ValueStart(text, key);
  if (p == std::string::npos || p >= text.size()) return false;
  if (text[p] == '"') {
    ReadQuoted(text, p, false, out);
  } else {
    size_t end = text.find_first_of(",]}", p);
    if (end == std::string::npos) end = text.size();
    *out = text.substr(p, end - p);
    while (!out->empty() && (out->back() == ' ' || out->back() == '\t' || out->back() == '\r' || out->back() == '\n'))
      out->pop_back();
  }
  // An empty value counts as missing here, while JsonGetString accepts "" and returns true.
  return !out->empty();
}

std::vector<std::string> JsonGetAllStrings(const std::string& text, const char* key) {
  std::vector<std::string> all;
  const std::string quoted = std::string("\"") + key + "\"";
  size_t from = 0;
  while (true) {
    size_t at = KeyAt(text, quoted, from);
    if (at == std::string::npos) break;
    from = at + quoted.size();
    size_t colon = text.find(':', from);
    if (colon == std::string::npos) break;
    size_t p = colon + 1;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
    if (p < text.size() && text[p] == '"') {
      std::string v;
      // Going on after the closing quote keeps text inside this value from being taken for another
      // key.
      from = ReadQuoted(text, p, true, &v);
      all.push_back(std::move(v));
    }
  }
  return all;
}

bool JsonGetBool(const std::string& text, const char* key, bool fallback) {
  std::string v;
  // The fallback serves only a missing or unquoted value; a string that is not one of the "on"
  // spellings gives false.
  return JsonGetString(text, key, &v) ? IsOn(v) : fallback;
}

bool JsonGetBoolRaw(const std::string& text, const char* key, bool fallback) {
  std::string v;
  return JsonGetRaw(text, key, &v) ? IsOn(v) : fallback;
}

int32_t JsonGetInt(const std::string& text, const char* key, int32_t fallback) {
  std::string v;
  if (!JsonGetString(text, key, &v)) return fallback;
  size_t p = 0;
  while (p < v.size() && (v[p] == ' ' || v[p] == '\t')) ++p;
  bool negative = false;
  if (p < v.size() && (v[p] == '+' || v[p] == '-')) negative = v[p++] == '-';
  if (p >= v.size()) return fallback;
  int64_t n = 0;
  for (; p < v.size(); ++p) {
    if (v[p] < '0' || v[p] > '9') return fallback;
    // Digits beyond this bound are still checked but no longer added, so n stays below
    // 100000000000 and cannot overflow, yet is large enough to be clamped to INT32_MAX below.
    if (n < INT64_C(10000000000)) n = n * 10 + (v[p] - '0');
  }
  // Only positive numbers are accepted: "0" and "-5" both give the fallback.
  if (negative || n <= 0) return fallback;
  return n > INT32_MAX ? INT32_MAX : static_cast<int32_t>(n);
}

std::string JsonEscape(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 8);
  // The unsigned type matters: with a signed char, UTF-8 bytes from 0x80 up would be negative and
  // pass for control characters.
  for (unsigned char c : text) {
    if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04X", c);
      out += buf;
    } else if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

}  // namespace ipccompat
