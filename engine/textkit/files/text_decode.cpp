// Encoding detection and decoding of text bytes. The code-page conversion
// itself is in text_decode_win32.cpp.
#include "engine/textkit/files/text_decode.h"

#include "engine/foundation/text/text_utils.h"

namespace tolvar_file {

namespace {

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
    else if (zem::IsCjkSymbol(u))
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
