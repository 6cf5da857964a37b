// UTF-16 units to UTF-8 bytes without a system call (file names of a scan
// convert one by one; lone surrogates become U+FFFD, as the system does).
#pragma once
#include <cstdint>
#include <string>

namespace rg_Zemlok_WenJianSouSuoGongJu {

inline void AppendUtf8(const wchar_t* units, size_t count, std::string& out) {
  // Written in place: a unit takes at most 3 bytes (a surrogate pair 4 for
  // its two units), so the room is made once and cut to what was written.
  const size_t start = out.size();
  out.resize(start + count * 3);
  char* const base = out.data();
  char* p = base + start;
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = uint16_t(units[i]);
    if (c < 0x80) {
      *p++ = char(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && uint16_t(units[i + 1]) >= 0xDC00 &&
        uint16_t(units[i + 1]) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(units[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *p++ = char(0xC0 | (c >> 6));
      *p++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *p++ = char(0xE0 | (c >> 12));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    } else {
      *p++ = char(0xF0 | (c >> 18));
      *p++ = char(0x80 | ((c >> 12) & 0x3F));
      *p++ = char(0x80 | ((c >> 6) & 0x3F));
      *p++ = char(0x80 | (c & 0x3F));
    }
  }
  out.resize(size_t(p - base));
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
