// UTF-16 units to UTF-8 bytes without a system call (file names of a scan
// convert one by one; lone surrogates become U+FFFD, as the system does).
#pragma once
#include <cstdint>
#include <string>

namespace rg_Zemlok_WenJianSouSuoGongJu {

inline void AppendUtf8(const wchar_t* units, size_t count, std::string& out) {
  for (size_t i = 0; i < count; ++i) {
    uint32_t c = uint16_t(units[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && uint16_t(units[i + 1]) >= 0xDC00 &&
        uint16_t(units[i + 1]) <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(units[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
