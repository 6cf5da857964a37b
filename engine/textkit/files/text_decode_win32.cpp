// Code-page conversion for the text decoder (MultiByteToWideChar).
#include "engine/foundation/win32.h"
#include "engine/textkit/files/text_decode.h"

#include <climits>

namespace tolvar_file {

int CodePageToUtf16(unsigned codePage, const uint8_t* bytes, size_t byteCount, Text* out) {
  if (out) out->clear();
  if (byteCount == 0 || byteCount > static_cast<size_t>(INT_MAX)) return 0;
  const char* src = reinterpret_cast<const char*>(bytes);
  const int n = MultiByteToWideChar(codePage, 0, src, static_cast<int>(byteCount), nullptr, 0);
  if (n <= 0 || !out) return n > 0 ? n : 0;
  out->resize(static_cast<size_t>(n));
  const int written = MultiByteToWideChar(codePage, 0, src, static_cast<int>(byteCount), out->data(), n);
  out->resize(written > 0 ? static_cast<size_t>(written) : 0);
  return written > 0 ? written : 0;
}

}  // namespace tolvar_file
