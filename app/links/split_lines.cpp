#include "app/links/split_lines.h"

#include "app/base/localisation.h"

std::vector<std::wstring> ZemSplitLinesTruncated(const std::wstring& text) {
  std::vector<std::wstring> lines;
  size_t start = 0;
  for (;;) {
    if (lines.size() == kZemSplitLinesLimit) {
      lines.push_back(ZemTr(L"对话框.截断提示"));
      break;
    }
    size_t feed = text.find(L'\n', start);
    size_t end = feed == std::wstring::npos ? text.size() : feed;
    size_t cut = end;
    if (feed != std::wstring::npos && cut > start && text[cut - 1] == L'\r') --cut;
    lines.emplace_back(text, start, cut - start);
    if (feed == std::wstring::npos) break;
    start = feed + 1;
  }
  return lines;
}
