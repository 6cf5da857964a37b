#include "app/plainspeech/count_value.h"

#include <cwchar>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_terms.h"
#include "app/plainspeech/text.h"

namespace {

const wchar_t* const kDepthWords[] = {L"目录层级", L"目录深度", L"层数", L"深度", L"层级"};
const ZemDirCountColumn kColumns[] = {
    {L"子树文件夹数", "TreeDirCount"},   {L"子树目录数", "TreeDirCount"},   {L"子树文件数", "TreeFileCount"},
    {L"子树条目数", "TreeItemCount"},    {L"递归文件夹数", "TreeDirCount"}, {L"递归目录数", "TreeDirCount"},
    {L"递归文件数", "TreeFileCount"},    {L"直接子文件夹数", "ChildDirCount"}, {L"直接子目录数", "ChildDirCount"},
    {L"直接子文件数", "ChildFileCount"}, {L"直接文件数", "ChildFileCount"}, {L"子文件夹数", "ChildDirCount"},
    {L"子目录数", "ChildDirCount"},      {L"子文件数", "ChildFileCount"},   {L"文件夹数", "ChildDirCount"},
    {L"目录数", "ChildDirCount"},        {L"文件数", "ChildFileCount"},     {L"总条目数", "TreeItemCount"}};
const wchar_t kCountMeasure[] = L"个条项层级位";
const wchar_t* const kExactness[] = {L"恰好", L"正好", L"刚好", L"只有", L"仅有"};

}  // namespace

const std::span<const ZemDirCountColumn> kZemDirCountColumns(kColumns);

std::wstring ZemCompactCountText(const std::wstring& text) {
  std::wstring out = ZemCompactMapping(text);
  while (!out.empty() && In(L"。!,;了", out.back())) out.pop_back();
  while (!out.empty() && out.back() == L'的') out.pop_back();
  return out;
}

bool ZemParseCountTerm(std::wstring t, int64_t* count, const char** op) {
  const char* o = nullptr;
  size_t n = 0;
  if (const char* trail = ZemMatchTrailingComparator(t, &n)) {
    o = trail;
    t.erase(t.size() - n);
  }
  while (!t.empty() && In(kCountMeasure, t.back())) t.pop_back();
  while (!t.empty() && (t[0] == L'第' || t[0] == L'共')) t.erase(0, 1);
  int e = ZemFirstPrefix(kExactness, t, false, false);
  if (e >= 0) {
    t.erase(0, ZemLen(kExactness[e]));
    if (!o) o = "=";
  }
  if (const char* lead = ZemMatchLeadingComparator(t, 0, &n)) {
    o = lead;
    t.erase(0, n);
  }
  if (t.empty()) return false;
  bool ascii = false;
  for (wchar_t c : t) {
    if (c >= L'0' && c <= L'9') ascii = true;
    else if (!ZemIsNumeralChar(c)) return false;
  }
  int64_t v = 0;
  if (ascii ? !ZemParseNumeral(t, &v) : !ZemParseSmallCount(t, &v)) return false;
  if (count) *count = v;
  if (op) *op = o;
  return true;
}

std::string ZemCountValueSql(const char* column, const std::wstring& x, bool exactDefault, bool folders) {
  std::string c = column;
  std::string cond;
  size_t len = 0;
  int64_t p = ZemFindRangeSeparator(x, &len);
  if (p > 0) {
    int64_t a = 0, b = 0;
    const char *opA = nullptr, *opB = nullptr;
    if (ZemParseCountTerm(ZemNormalizeText(x.substr(0, size_t(p))), &a, &opA) &&
        ZemParseCountTerm(ZemNormalizeText(x.substr(size_t(p) + len)), &b, &opB)) {
      if (opA && std::string(opA) == ">") ++a;
      if (opB && std::string(opB) == "<") --b;
      if (a > b) return std::string();
      cond = c + " >= " + std::to_string(a) + " AND " + c + " <= " + std::to_string(b);
    }
  }
  if (cond.empty()) {
    int64_t v = 0;
    const char* op = nullptr;
    if (!ZemParseCountTerm(x, &v, &op)) return std::string();
    if (op) cond = c + " " + op + " " + std::to_string(v);
    else cond = c + (exactDefault ? " = " : " >= ") + std::to_string(v);
  }
  if (folders) cond += " AND IsDir = 1";
  return kZemSqlPrefix + cond;
}

std::string ZemCompileDepthValue(const std::wstring& value) {
  std::wstring t = ZemCompactCountText(value);
  int i = ZemFirstPrefix(kDepthWords, t, false, true);
  if (i >= 0) t.erase(0, ZemLen(kDepthWords[i]));
  if (t.empty()) return std::string();
  return ZemCountValueSql("Depth", t, true, false);
}

std::string ZemCompileDirCountValue(const std::wstring& value) {
  std::wstring t = ZemCompactCountText(value);
  for (const ZemDirCountColumn& row : kColumns) {
    size_t n = ZemLen(row.word);
    if (n >= t.size() || !ZemStartsWith(t, row.word)) continue;
    std::wstring rest = t.substr(n);
    if (!rest.empty() && rest[0] == L'量') rest.erase(0, 1);
    if (rest.empty()) continue;
    std::string r = ZemCountValueSql(row.column, rest, false, true);
    if (!r.empty()) return r;
  }
  return std::string();
}

std::string& ZemDepthValueToSql(std::string& out, const std::wstring& value) {
  return ZemMemoised("depth", "Depth", value, out, [&] { return ZemCompileDepthValue(value); });
}

std::string& ZemDirCountValueToSql(std::string& out, const std::wstring& value) {
  return ZemMemoised("doccnt", "DocCount", value, out, [&] { return ZemCompileDirCountValue(value); });
}
