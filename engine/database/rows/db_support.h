// Private helpers of the file database: thin forms of the shared error box
// and UTF-8 <-> UTF-16 conversions, the per-thread rotating path buffers, and
// the text-feature mask of a UTF-8 name. Not for other folders.
#pragma once
#include <cstdint>
#include <cstring>

#include <string>
#include <vector>

#include "engine/foundation/types.h"

namespace zem::db {

// Modal error box (Yes/No) with the message and the download offer; goes
// through the engine's message-box funnel.
void ShowErrorOfferUpdate(const zem::Text& message, const zem::Text& caption);
// Plain OK box.
void ShowPlainBox(const zem::Text& text, const zem::Text& caption);

// One of the calling thread's three byte buffers, at least n + 1 bytes; a
// smaller buffer is replaced (its contents lost). slot 0..2, or negative for
// the next in turn. realSize receives the buffer's length.
char* GetRotatingBuffer(int32_t n, int32_t* realSize, bool zeroFill, int slot);

// TextFeatureMask of a NUL-terminated UTF-8 name with "*" and "?" as the
// wildcards and no escape (the text kit's mask).
uint64_t ComputeNameFeatureMask(const char* utf8);
// The union of the texts' name masks: the bits a name holding them all has.
uint64_t NameMaskOfTexts(const std::vector<std::string>& texts);

// Byte equality the compiler inlines (msvcrt's memcmp is a byte loop behind
// a call, too slow for the name hot paths).
inline bool SameBytes(const char* a, const char* b, int32_t n) {
  int32_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// A short byte copy the compiler inlines (msvcrt's memmove ends each copy
// with string moves behind a call, too slow for a name per row); long ones
// go to the library.
inline void CopyBytes(char* to, const char* from, size_t n) {
  if (n > 64) {
    std::memcpy(to, from, n);
    return;
  }
  if (n >= 8) {
    // Whole words, the last one overlapping the one before.
    uint64_t x;
    for (size_t i = 0; i + 8 < n; i += 8) {
      std::memcpy(&x, from + i, 8);
      std::memcpy(to + i, &x, 8);
    }
    std::memcpy(&x, from + n - 8, 8);
    std::memcpy(to + n - 8, &x, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    const char a = from[0], b = from[n / 2], c = from[n - 1];
    to[0] = a;
    to[n / 2] = b;
    to[n - 1] = c;
  }
}
inline void CopyBytes(uint8_t* to, const uint8_t* from, size_t n) {
  CopyBytes(reinterpret_cast<char*>(to), reinterpret_cast<const char*>(from), n);
}

zem::Text Utf8ToText(const char* bytes, int32_t length);
std::string TextToUtf8(const zem::Text& text);

}  // namespace zem::db
