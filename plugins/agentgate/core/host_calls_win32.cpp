// The small tools around host and engine calls: the buffer-filling call
// patterns, the texts of the host's result codes, logging through the host,
// the engine's last error, JSON quoting, UTF-8/UTF-16 and path conversions.
#include <windows.h>

#include <ctime>

#include "plugins/agentgate/core/core.h"

namespace agentgate {

// Calls `fill` twice, first with no buffer to learn the size, then to fetch. A negative host code
// is returned as it is and leaves *text untouched.
int32_t HostFillString(const FillFn& fill, std::string* text) {
  int32_t size = fill(nullptr, 0);
  if (size < 0) return size;
  if (size == 0) {
    text->clear();
    return 0;
  }
  std::string buf(static_cast<size_t>(size) + 2, '\0');
  int32_t rc = fill(buf.data(), size + 2);
  // The value may have grown between the calls, so the length is capped at the size first told:
  // with size 5 the buffer has 7 bytes, and an rc of 6 still yields 5 characters. The returned rc
  // is not capped.
  if (rc >= 0) text->assign(buf.data(), static_cast<size_t>(rc < size ? rc : size));
  return rc;
}

// Runs `fill` just once, with a 1 MiB buffer, so a call with side effects is not repeated as
// HostFillString would repeat it.
int32_t HostFillOnce(const FillFn& fill, std::string* text) {
  constexpr int32_t kOnce = 1048576;
  std::string buf(kOnce, '\0');
  int32_t rc = fill(buf.data(), kOnce);
  if (rc >= 0) text->assign(buf.data(), static_cast<size_t>(rc < kOnce ? rc : kOnce));
  return rc;
}

std::string HostCodeText(int code) {
  switch (code) {
    case 0: return "OK";
    case -1: return "参数非法";
    case -2: return "插件已被禁用";
    case -3: return "线程不对 (该 API 仅 UI 线程)";
    case -4: return "当前状态不允许 (索引忙/窗口状态不对)";
    case -5: return "目标不存在 (窗口已关/名字没找到)";
    case -6: return "文件读写失败";
    case -7: return "内容超出缓冲上限";
    default: return "宿主返回失败";
  }
}

void HostLog(int level, const std::string& text) {
  const ZemHostApi* api = HostApi();
  // When the host's table lacks the log entry the line is dropped silently; callers are not told.
  if (ZEM_HOST_HAS_SLOT(api, 23) && api->size >= 200 && api->Log) api->Log(HostHandle(), level, text.c_str());
}

std::string EngineLastError() {
  zem_engine* e = Engine();
  if (!e) return std::string();
  const char* msg = zem_GetLastErrorMsg(e);
  return msg ? std::string(msg) : std::string();
}

std::string JsonEscape(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 8);
  for (unsigned char c : text) {
    if (c == '"') {
      out += "\\\"";
    } else if (c == '\\') {
      out += "\\\\";
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string ValidUtf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    size_t len = 0;
    unsigned int min = 0, cp = 0;
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2, min = 0x80, cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3, min = 0x800, cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4, min = 0x10000, cp = c & 0x07;
    }
    // len stays 0 for a stray continuation byte or a lead from 0xF8 up. The length test keeps the
    // loop from reading past the end of a sequence cut short.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // `min` rejects overlong forms: C0 AF decodes to 0x2F, below 0x80. ED A0 80 decodes to 0xD800,
    // a surrogate, and is rejected as well.
    ok = ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (ok) {
      out.append(text, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a good character after a broken lead survives: E4 41 gives
      // U+FFFD and then "A".
      ++i;
    }
  }
  return out;
}

std::string JsonQuote(const std::string& text) { return "\"" + JsonEscape(text) + "\""; }

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The length is passed explicitly, so no terminator is counted and inner NULs are converted too.
  // Empty text returned earlier because the API fails on length 0.
  int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (n <= 0) return std::wstring();
  std::wstring out(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::string WideToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::wstring FullPathW(const std::wstring& path) {
  if (path.empty()) return std::wstring();
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) return std::wstring();
  std::wstring buf(size, L'\0');
  DWORD got = GetFullPathNameW(path.c_str(), size, buf.data(), nullptr);
  // The measuring call counts the terminator, the filling call does not: C:\a gives size 5, then
  // got 4. A got of size or more means the path no longer fits, as after a change of the current
  // directory, and yields the empty text.
  if (got == 0 || got >= size) return std::wstring();
  buf.resize(got);
  return buf;
}

// Drops the fraction: 1999 gives 1. Zero and negative times give 0.
long long EpochSeconds(long long ms) { return ms > 0 ? ms / 1000 : 0; }

std::string LocalTimeText(long long ms) {
  if (ms <= 0) return std::string();
  __time64_t t = static_cast<__time64_t>(ms / 1000);
  struct tm tm {};
  if (_localtime64_s(&tm, &t) != 0) return std::string();
  char buf[32];
  // tm counts years from 1900 and months from 0, so 124 and 0 print as 2024-01.
  snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
           tm.tm_hour, tm.tm_min, tm.tm_sec);
  return buf;
}

}  // namespace agentgate
