// Portable text utilities (see text_utils.h); the system conversions live in
// text_utils_win32.cpp.
#include "engine/foundation/text/text_utils.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace zem {

std::string BytesToString(const char* bytes, size_t length) {
  if (!bytes || length == 0) return std::string();
  return std::string(bytes, length);
}

Text TextFromView(const wchar_t* units, size_t length) {
  if (!units || length == 0) return Text();
  return Text(units, length);
}

namespace {
struct Crc32Table {
  uint32_t t[256];
  constexpr Crc32Table() : t() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
  }
};
constexpr Crc32Table kCrc;
}  // namespace

uint32_t TextCrc32(std::wstring_view text) {
  if (text.empty()) return 0;
  uint32_t c = 0xFFFFFFFFu;
  for (wchar_t w : text) {
    uint16_t u = static_cast<uint16_t>(w);
    c = kCrc.t[(c ^ (u & 0xFF)) & 0xFF] ^ (c >> 8);
    c = kCrc.t[(c ^ (u >> 8)) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

int TruncateText(Text& text, size_t n, std::wstring_view suffix) {
  if (text.size() <= n) return 0;
  size_t keep = n > suffix.size() ? n - suffix.size() : 0;
  text.resize(keep);
  text.append(suffix);
  return 1;
}

Text& ConcatTexts(Text& out, const Text& t1, const Text* t2, const Text* t3, const Text* t4, const Text* t5,
                  const Text* t6, const Text* t7) {
  const Text* rest[] = {t2, t3, t4, t5, t6, t7};
  size_t total = t1.size();
  for (const Text* t : rest) {
    if (!t) break;
    total += t->size();
  }
  Text r;
  r.reserve(total);
  r += t1;
  for (const Text* t : rest) {
    if (!t) break;
    r += *t;
  }
  out.swap(r);
  return out;
}

int AssignText(Text* out, const Text& text) {
  if (!out) return 0;
  if (out != &text) *out = text;
  return 1;
}

Text& TextField(Text& out, std::wstring_view text, std::wstring_view separator, int n) {
  out.clear();
  if (separator.empty() || text.find(separator) == std::wstring_view::npos) {
    out.assign(text);
    return out;
  }
  if (n < 1) return out;
  size_t begin = 0;
  for (int i = 1; i < n; ++i) {
    size_t f = text.find(separator, begin);
    if (f == std::wstring_view::npos) return out;  // fewer than n fields
    begin = f + separator.size();
  }
  size_t f = text.find(separator, begin);
  out.assign(text.substr(begin, f == std::wstring_view::npos ? std::wstring_view::npos : f - begin));
  return out;
}

int ReadUntil(Text& piece, ReadCursor& cursor, std::wstring_view source, std::wstring_view separator,
              intptr_t* start) {
  if (separator.empty()) return 0;
  if (cursor.pos == -1) {
    cursor.pos = 0;
    return 0;
  }
  piece.clear();
  if (start) *start = cursor.pos;
  size_t from = static_cast<size_t>(cursor.pos);
  if (from > source.size()) from = source.size();
  size_t f = source.find(separator, from);
  if (f != std::wstring_view::npos) {
    piece.assign(source.substr(from, f - from));
    cursor.pos = static_cast<intptr_t>(f + separator.size());
    return 1;
  }
  if (cursor.pos > 0) {
    piece.assign(source.substr(from));
    if (!piece.empty()) {
      cursor.pos = -1;
      return 1;
    }
    cursor.pos = 0;
    return 0;
  }
  piece.assign(source);
  cursor.pos = -1;
  return 1;
}

int ReadUntilAny(Text& piece, ReadCursor& cursor, std::wstring_view source, std::wstring_view delimiters) {
  piece.clear();
  if (source.empty() || delimiters.empty()) return 0;
  if (cursor.pos == -1) {
    cursor.pos = 0;
    return 0;
  }
  size_t i = static_cast<size_t>(cursor.pos);
  while (i < source.size() && delimiters.find(source[i]) == std::wstring_view::npos) ++i;
  piece.assign(source.substr(std::min<size_t>(cursor.pos, source.size()), i - std::min<size_t>(cursor.pos, source.size())));
  if (i < source.size()) {
    cursor.pos = static_cast<intptr_t>(i + 1);
  } else {
    cursor.pos = -1;
  }
  return 1;
}

int MatchAtNoCase(std::wstring_view text, size_t position, std::wstring_view word) {
  if (text.empty() || position > text.size() || word.size() > text.size() - position) return 0;
  for (size_t i = 0; i < word.size(); ++i)
    if (AsciiLower(text[position + i]) != AsciiLower(word[i])) return 0;
  return 1;
}

int TrimTrailingBlanks(Text& text) {
  size_t n = text.size();
  while (n > 0) {
    wchar_t c = text[n - 1];
    if (c != L' ' && c != L'\t' && c != L'\n' && c != L'\r') break;
    --n;
  }
  int removed = static_cast<int>(text.size() - n);
  text.resize(n);
  return removed;
}

int TextEqualsUtf16(const wchar_t* a, const wchar_t* b, bool caseSensitive) {
  if (!a || !b) return a == b;
  for (;; ++a, ++b) {
    wchar_t x = *a, y = *b;
    if (!caseSensitive) {
      x = AsciiLower(x);
      y = AsciiLower(y);
    }
    if (x != y) return 0;
    if (x == 0) return 1;
  }
}

static inline bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

int NaturalCompareUtf8(const char* a, const char* b) {
  if (!a) return b ? -1 : 0;
  if (!b) return 1;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b);
  while (*p && *q) {
    if (IsDigit(*p) && IsDigit(*q)) {
      const unsigned char* ps = p;
      const unsigned char* qs = q;
      while (*p == '0') ++p;
      while (*q == '0') ++q;
      const unsigned char* pd = p;
      const unsigned char* qd = q;
      while (IsDigit(*p)) ++p;
      while (IsDigit(*q)) ++q;
      size_t pn = p - pd, qn = q - qd;
      if (pn != qn) return pn < qn ? -1 : 1;
      int c = std::memcmp(pd, qd, pn);
      if (c != 0) return c < 0 ? -1 : 1;
      size_t pt = p - ps, qt = q - qs;
      if (pt != qt) return pt < qt ? -1 : 1;
      continue;
    }
    if (*p != *q) return *p < *q ? -1 : 1;
    ++p;
    ++q;
  }
  if (!*p) return *q ? -1 : 0;
  return 1;
}

int64_t ParseInt64Digits(const char* bytes, intptr_t length) {
  if (!bytes || length == 0 || length < -1) return 0;
  size_t n = length == -1 ? std::strlen(bytes) : static_cast<size_t>(length);
  size_t i = 0;
  bool negative = false;
  if (i < n && bytes[i] == '-') {
    negative = true;
    ++i;
  }
  uint64_t v = 0;  // unsigned: overflow wraps instead of being undefined
  for (; i < n && IsDigit(static_cast<unsigned char>(bytes[i])); ++i) v = v * 10 + (bytes[i] - '0');
  return static_cast<int64_t>(negative ? 0 - v : v);
}

size_t CountCharsInBytes(const char* bytes, size_t maxBytes, bool isUtf8) {
  if (!bytes) return 0;
  size_t count = 0, i = 0;
  while (i < maxBytes && bytes[i] != 0) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    size_t w = 1;
    if (isUtf8) {
      if (c >= 0xF0 && c <= 0xF7) w = 4;
      else if (c >= 0xE0 && c <= 0xEF) w = 3;
      else if (c >= 0xC0 && c <= 0xDF) w = 2;
    } else if (c >= 0x80) {
      w = 2;
    }
    if (i + w > maxBytes) break;
    i += w;
    ++count;
  }
  return count;
}

int AfterFirstDot(std::string_view& view, const char* bytes, size_t length) {
  view = bytes ? std::string_view(bytes, length) : std::string_view();
  size_t d = view.find('.');
  if (d == std::string_view::npos) {
    view = std::string_view();
    return 0;
  }
  view = view.substr(d + 1);
  return 1;
}

intptr_t ByteBufferIndexOf(std::string_view view, char byte) {
  size_t f = view.find(byte);
  return f == std::string_view::npos ? -1 : static_cast<intptr_t>(f);
}

int IsCjkSymbol(wchar_t unit) {
  // Sorted, inclusive ranges.
  static constexpr uint16_t kRanges[][2] = {
      {0x00A8, 0x00A8}, {0x00B7, 0x00B7}, {0x02C6, 0x02C7}, {0x02C9, 0x02C9}, {0x0394, 0x0394},
      {0x0398, 0x0398}, {0x03A3, 0x03A3}, {0x03A6, 0x03A6}, {0x03A8, 0x03A9}, {0x03B6, 0x03B6},
      {0x03BE, 0x03BE}, {0x2010, 0x2010}, {0x2013, 0x2016}, {0x2018, 0x2019}, {0x201C, 0x201D},
      {0x2026, 0x2026}, {0x2192, 0x2192}, {0x2236, 0x2236}, {0x2248, 0x2248}, {0x2264, 0x2265},
      {0x2460, 0x2469}, {0x2474, 0x2486}, {0x25A1, 0x25A1}, {0x25B2, 0x25B2}, {0x25CF, 0x25CF},
      {0x3001, 0x3003}, {0x3005, 0x3005}, {0x3008, 0x3011}, {0x3014, 0x3017}, {0x301D, 0x301E},
      {0xFE30, 0xFE31}, {0xFE34, 0xFE44}, {0xFE49, 0xFE52}, {0xFE54, 0xFE57}, {0xFE59, 0xFE66},
      {0xFE68, 0xFE6B}, {0xFF01, 0xFF01}, {0xFF04, 0xFF04}, {0xFF07, 0xFF09}, {0xFF0C, 0xFF0C},
      {0xFF0E, 0xFF0E}, {0xFF1A, 0xFF1B}, {0xFF1F, 0xFF1F}, {0xFF5E, 0xFF5E}, {0xFFE0, 0xFFE1},
      {0xFFE3, 0xFFE3},
  };
  uint16_t u = static_cast<uint16_t>(unit);
  size_t lo = 0, hi = sizeof kRanges / sizeof kRanges[0];
  while (lo < hi) {
    size_t mid = (lo + hi) / 2;
    if (u < kRanges[mid][0]) hi = mid;
    else if (u > kRanges[mid][1]) lo = mid + 1;
    else return 1;
  }
  return 0;
}

}  // namespace zem
