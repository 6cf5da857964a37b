// Cutting a text into lines for display: at every line feed, with one
// carriage return before it dropped; the piece after the last line feed is
// the last line (empty when the text ends with a line feed). At most
// kZemSplitLinesLimit lines are kept; when more would follow, one line with
// the text of "对话框.截断提示" takes their place.
#pragma once
#include <string>
#include <vector>

constexpr size_t kZemSplitLinesLimit = 20000;

std::vector<std::wstring> ZemSplitLinesTruncated(const std::wstring& text);
