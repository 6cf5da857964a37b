// The code-page conversion of content snippets: legacy bytes to UTF-16 in
// the snippet code page (the system's ANSI page by default; Wine's is 1252,
// so tests set a double-byte page), then to UTF-8.
#include <atomic>
#include <vector>

#include "engine/foundation/win32.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/sql/run/sql_snippets.h"

namespace rg_Zemlok_SQL {

namespace {
std::atomic<uint32_t> gSnippetCodePage{0};
}

void SetSqlSnippetCodePageForTests(uint32_t codePage) { gSnippetCodePage.store(codePage); }

bool AnsiToUtf8(const char* bytes, size_t length, std::string& out) {
  out.clear();
  if (length == 0) return true;
  if (!bytes || length > 0x7FFFFFFF) return false;
  const uint32_t page = gSnippetCodePage.load();
  const UINT codePage = page != 0 ? UINT(page) : CP_ACP;
  static zem::ThreadScratch<std::vector<wchar_t>> tWideSlot;
  std::vector<wchar_t>& wide = tWideSlot.Get();
  const int n = MultiByteToWideChar(codePage, 0, bytes, int(length), nullptr, 0);
  if (n <= 0) return false;
  wide.resize(size_t(n));
  if (MultiByteToWideChar(codePage, 0, bytes, int(length), wide.data(), n) != n) return false;
  const int m = WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, nullptr, 0, nullptr, nullptr);
  if (m <= 0) return false;
  out.resize(size_t(m));
  if (WideCharToMultiByte(CP_UTF8, 0, wide.data(), n, out.data(), m, nullptr, nullptr) != m) {
    out.clear();
    return false;
  }
  return true;
}

}  // namespace rg_Zemlok_SQL
