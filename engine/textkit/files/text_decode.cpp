// Encoding detection and decoding of text bytes. The code-page conversion
// itself is in text_decode_win32.cpp.
#include "engine/textkit/files/text_decode.h"

namespace tolvar_file {

namespace {

struct UnitRange {
  wchar_t first, last;
};

// The common CJK symbol set, sorted.
constexpr UnitRange kCjkSymbols[] = {
    {0x00A8, 0x00A8}, {0x00B7, 0x00B7}, {0x02C6, 0x02C7}, {0x02C9, 0x02C9}, {0x0394, 0x0394}, {0x0398, 0x0398},
    {0x03A3, 0x03A3}, {0x03A6, 0x03A6}, {0x03A8, 0x03A9}, {0x03B6, 0x03B6}, {0x03BE, 0x03BE}, {0x2010, 0x2010},
    {0x2013, 0x2016}, {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2026, 0x2026}, {0x2192, 0x2192}, {0x2236, 0x2236},
    {0x2248, 0x2248}, {0x2264, 0x2265}, {0x2460, 0x2469}, {0x2474, 0x2486}, {0x25A1, 0x25A1}, {0x25B2, 0x25B2},
    {0x25CF, 0x25CF}, {0x3001, 0x3003}, {0x3005, 0x3005}, {0x3008, 0x3011}, {0x3014, 0x3017}, {0x301D, 0x301E},
    {0xFE30, 0xFE31}, {0xFE34, 0xFE44}, {0xFE49, 0xFE52}, {0xFE54, 0xFE57}, {0xFE59, 0xFE66}, {0xFE68, 0xFE6B},
    {0xFF01, 0xFF01}, {0xFF04, 0xFF04}, {0xFF07, 0xFF09}, {0xFF0C, 0xFF0C}, {0xFF0E, 0xFF0E}, {0xFF1A, 0xFF1B},
    {0xFF1F, 0xFF1F}, {0xFF5E, 0xFF5E}, {0xFFE0, 0xFFE1}, {0xFFE3, 0xFFE3},
};

// True when the mark-less bytes read as UTF-16 little-endian text.
bool LooksLikeUtf16(const uint8_t* bytes, size_t byteCount) {
  const size_t n = byteCount / 2;
  size_t text = 0, ideographs = 0, symbols = 0, other = 0, zeroHighLane = 0;
  for (size_t i = 0; i < n; ++i) {
    const wchar_t u = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    if (u == 0) return false;
    if (bytes[2 * i + 1] == 0) ++zeroHighLane;
    if (u == 9 || u == 10 || u == 13 || (u >= 0x20 && u <= 0x7E))
      ++text;
    else if (u >= 0x4E00 && u <= 0x9FA5)
      ++ideographs;
    else if (IsCjkSymbol(u))
      ++symbols;
    else
      ++other;
  }
  // Evidence first: ASCII bytes pair up into "ideographs" too (61 62 is
  // U+6261), so without one unit whose high byte is zero the bytes are taken
  // for a byte encoding.
  if (zeroHighLane == 0) return false;
  const double total = static_cast<double>(n);
  if (other * 100.0 / total > 8.0) return false;
  if (text * 100.0 / total > 5.0) return true;
  return (ideographs + symbols + text) * 100.0 / total >= 90.0;
}

}  // namespace

int IsCjkSymbol(wchar_t unit) {
  size_t lo = 0, hi = sizeof kCjkSymbols / sizeof kCjkSymbols[0];
  while (lo < hi) {
    const size_t mid = (lo + hi) / 2;
    if (unit < kCjkSymbols[mid].first)
      hi = mid;
    else if (unit > kCjkSymbols[mid].last)
      lo = mid + 1;
    else
      return 1;
  }
  return 0;
}

int DecodeTextAuto(const uint8_t* bytes, size_t byteCount, Text* text, int* bomFound) {
  if (bomFound) *bomFound = kBomNone;
  if (byteCount == 0 || bytes == nullptr) {
    if (text) text->clear();
    return kEncodingUtf8;
  }
  if (byteCount >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    if (text) {
      const size_t n = (byteCount - 2) / 2;
      text->resize(n);
      for (size_t i = 0; i < n; ++i)
        (*text)[i] = static_cast<wchar_t>(bytes[2 + 2 * i] | (bytes[3 + 2 * i] << 8));
    }
    if (bomFound) *bomFound = kBomUtf16;
    return kEncodingUtf16;
  }
  if (byteCount >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    if (text) CodePageToUtf16(65001, bytes + 3, byteCount - 3, text);
    if (bomFound) *bomFound = kBomUtf8;
    return kEncodingUtf8;
  }
  if (byteCount % 2 == 0 && LooksLikeUtf16(bytes, byteCount)) {
    if (text) {
      const size_t n = byteCount / 2;
      text->resize(n);
      for (size_t i = 0; i < n; ++i) (*text)[i] = static_cast<wchar_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    return kEncodingUtf16;
  }
  const int gbkUnits = CodePageToUtf16(936, bytes, byteCount, nullptr);
  const int utf8Units = CodePageToUtf16(65001, bytes, byteCount, nullptr);
  const bool gbk = gbkUnits < utf8Units;
  if (text) CodePageToUtf16(gbk ? 936 : 65001, bytes, byteCount, text);
  return gbk ? kEncodingGbk : kEncodingUtf8;
}

}  // namespace tolvar_file
