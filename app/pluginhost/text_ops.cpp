// The text operations every host function shares: the output rule, JSON
// quoting of UTF-8 texts and the inside-the-folder path test.
#include <cstdio>

#include "app/pluginhost/plugin_platform.h"
#include "app/pluginhost/pluginhost.h"

// Helpers without state that carry texts and paths between host and plug-ins. With no buffer
// ZemCopyOut returns the full length, so a caller can measure first. With one it returns the bytes
// written and adds a NUL only if there is room: "abc" into 3 bytes gives 3 and no NUL.
int32_t ZemCopyOut(char* buf, int32_t len, const std::string& text) {
  // Answers past 2 GiB cannot be told in an i32: they are cut there.
  size_t length = text.size() > 0x7FFFFFFF ? 0x7FFFFFFF : text.size();
  if (!buf || len <= 0) return static_cast<int32_t>(length);
  size_t n = length < static_cast<size_t>(len) ? length : static_cast<size_t>(len);
  if (n) memcpy(buf, text.data(), n);
  if (n < static_cast<size_t>(len)) buf[n] = 0;
  return static_cast<int32_t>(n);
}

std::string ZemJsonQuote(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size() + 2);
  out += '"';
  // Unsigned bytes keep UTF-8 bytes from 0x80 up out of the control branch.
  for (unsigned char c : utf8) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20) {
          char esc[8];
          snprintf(esc, sizeof esc, "\\u%04X", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

bool ZemPluginPathInside(const std::wstring& folder, const std::wstring& path, std::wstring* full) {
  full->clear();
  if (folder.empty() || path.empty()) return false;
  std::wstring candidate = ZemPathIsRelative(path) ? folder + L"\\" + path : path;
  std::wstring resolved;
  if (!ZemFullPathName(candidate, &resolved) || resolved.empty()) return false;
  auto lower = [](std::wstring s) {
    for (wchar_t& c : s) c = towlower(c);
    return s;
  };
  std::wstring lf = lower(folder), lr = lower(resolved);
  if (lf.size() >= lr.size() || lr.compare(0, lf.size(), lf) != 0) return false;
  // A prefix alone is not enough: "c:\pad\x" starts with "c:\p", but the next character is no
  // separator. The folder itself is refused too.
  wchar_t next = lr[lf.size()];
  if (next != L'\\' && next != L'/') return false;
  *full = resolved;
  return true;
}
