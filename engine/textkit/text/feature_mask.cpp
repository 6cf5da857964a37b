// Text feature masks of names and search terms: one pass, no allocation.
#include "engine/textkit/text/feature_mask.h"

#include "engine/textkit/text/pinyin.h"

namespace zem {

bool IsMaskIdeograph(uint32_t unit) {
  if (unit >= kPinyinFirst && unit <= kPinyinLast) return true;
  return unit >= kVariantFirst && unit <= kVariantLast && HasVariant(unit);
}

uint64_t AddCharFeatureBit(uint64_t mask, uint16_t c) {
  if (c == 0x3000) {
    c = ' ';
    mask |= kMaskFullWidth;
  } else if (c == 0xFFE5) {
    c = '$';
    mask |= kMaskFullWidth;
  } else if (c >= 0xFF01 && c <= 0xFF5E) {
    c = static_cast<uint16_t>(c - 0xFEE0);
    mask |= kMaskFullWidth;
  } else if (c == 0x3002) {
    // The ideographic full stop matches '.' and U+FF0E under full-width
    // matching, so it must share their bucket and count as full-width, or a
    // name holding it would be rejected by the mask alone.
    c = '.';
    mask |= kMaskFullWidth;
  }
  if (c >= 'a' && c <= 'z') c = static_cast<uint16_t>(c - 0x20);
  if (c >= 'A' && c <= 'Z') return mask | (1ull << (c - 'A'));
  if (IsMaskIdeograph(c)) return mask;
  return mask | (1ull << (26 + (c & 31)));
}

uint16_t DecodeTextChar(const uint8_t* bytes, int encoding, int* bytesUsed, int* unitCount, uint16_t* lowSurrogate) {
  *unitCount = 1;
  *lowSurrogate = 0;
  if (encoding == kEncodingUtf16) {
    *bytesUsed = 2;
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
  }
  const uint8_t b = bytes[0];
  if (encoding == kEncodingUtf8) {
    int len = (b >= 0xC0 && b <= 0xDF) ? 2 : (b >= 0xE0 && b <= 0xEF) ? 3 : (b >= 0xF0 && b <= 0xF7) ? 4 : 1;
    for (int i = 1; i < len; ++i)
      if (bytes[i] == 0) len = 1;  // cut short by the terminator: the lead byte stands alone
    *bytesUsed = len;
    if (len == 1) return b;
    if (len == 2) return static_cast<uint16_t>(((b & 0x1F) << 6) | (bytes[1] & 0x3F));
    if (len == 3) return static_cast<uint16_t>(((b & 0x0F) << 12) | ((bytes[1] & 0x3F) << 6) | (bytes[2] & 0x3F));
    uint32_t cp = ((b & 0x07u) << 18) | ((bytes[1] & 0x3Fu) << 12) | ((bytes[2] & 0x3Fu) << 6) | (bytes[3] & 0x3Fu);
    if (cp < 0x10000 || cp > 0x10FFFF) {
      *unitCount = 0;
      return 0;
    }
    cp -= 0x10000;
    *unitCount = 2;
    *lowSurrogate = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
    return static_cast<uint16_t>(0xD800 + (cp >> 10));
  }
  if (b < 0x80 || bytes[1] == 0) {
    *bytesUsed = 1;
    return b;
  }
  *bytesUsed = 2;
  return Cp936PairToUnit(b, bytes[1]);
}

uint64_t ComputeTextFeatureMask(uint64_t* mask, const void* text, int encoding, uint16_t wildcard1,
                                uint16_t wildcard2, uint16_t escape) {
  const uint8_t* p = static_cast<const uint8_t*>(text);
  uint64_t m = 0;
  int used = 0, units = 0;
  uint16_t low = 0;
  uint16_t h = p ? DecodeTextChar(p, encoding, &used, &units, &low) : 0;
  if (h != 0) {
    for (;;) {
      bool escaped = false;
      if (escape != 0 && h == escape) {
        p += used;
        h = DecodeTextChar(p, encoding, &used, &units, &low);
        if (h == 0) break;
        escaped = h == wildcard1 || h == wildcard2;
      }
      if (!escaped && units == 2 && encoding == kEncodingUtf8) {
        m = AddCharFeatureBit(AddCharFeatureBit(m, h), low);
      } else if (!escaped && ((wildcard1 != 0 && h == wildcard1) || (wildcard2 != 0 && h == wildcard2))) {
        m |= kMaskWildcard;
      } else if (IsMaskIdeograph(h)) {
        m |= kMaskIdeograph;
        if (HasVariant(h)) m |= kMaskVariantIdeograph;
      } else {
        if (h < 0x80 && ((h | 0x20) >= 'a' && (h | 0x20) <= 'z')) {
          m |= kMaskAsciiLetter;
          if (h <= 'Z') m |= kMaskCapital;
        }
        m = AddCharFeatureBit(m, h);
      }
      p += used;
      h = DecodeTextChar(p, encoding, &used, &units, &low);
      if (h == 0) break;
    }
  }
  if (mask) *mask = m;
  return m;
}

}  // namespace zem
