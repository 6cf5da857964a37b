// UTF-8 and UTF-16 through the system's converter (no flags: invalid bytes
// and unpaired surrogates become U+FFFD), as the host converts its texts.
#include <windows.h>

#include "plugins/querysmith/model/model.h"

namespace querysmith {

// Converts between UTF-8 and UTF-16 by calling the system converter twice, first without a buffer
// to learn the size, then to fill a string of that size. Empty input returns early, and a size of
// zero or less gives an empty string. Two of the conversions pass an explicit length and so carry
// embedded NULs across; the third reads up to a terminator.
std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                    nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
  return out;
}

std::wstring Utf8ZToWide(const char* text) {
  if (!text || !*text) return std::wstring();
  // The length -1 makes the count include the terminator: "ab" gives 3, and the trailing NUL is
  // popped below so that size() is 2.
  const int n = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  if (MultiByteToWideChar(CP_UTF8, 0, text, -1, &out[0], n) <= 0) return std::wstring();
  while (!out.empty() && out.back() == L'\0') out.pop_back();
  return out;
}

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

}  // namespace querysmith
