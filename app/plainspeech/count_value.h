// Depth values (第三层, 深度大于3, 2到4层) into a condition on Depth, and
// directory-count values (子文件数大于100, 子树文件夹数10到20) into one on the
// count column their count word names, restricted to folders.
#pragma once
#include <cstdint>
#include <span>
#include <string>

struct ZemDirCountColumn {
  const wchar_t* word;
  const char* column;
};
extern const std::span<const ZemDirCountColumn> kZemDirCountColumns;

std::string& ZemDepthValueToSql(std::string& out, const std::wstring& value);
std::string ZemCompileDepthValue(const std::wstring& value);
std::string& ZemDirCountValueToSql(std::string& out, const std::wstring& value);
std::string ZemCompileDirCountValue(const std::wstring& value);
std::wstring ZemCompactCountText(const std::wstring& text);
// op is null when the term names none.
bool ZemParseCountTerm(std::wstring text, int64_t* count, const char** op);
std::string ZemCountValueSql(const char* column, const std::wstring& value, bool exactDefault, bool folders);
