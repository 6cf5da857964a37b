// The attribute, category, sort and SQL builders and the value lists of
// alternatives (time, size, rating).
#include "app/config/user_data.h"
#include "app/plainspeech/phrases.h"
#include "app/searchbox/compile/compilers.h"
#include "app/searchbox/sentence/snapshot.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "zemlok.h"

namespace {

constexpr const char kPrefix[] = "SELECT * FROM alltable WHERE ";
constexpr size_t kPrefixLength = 29;
static_assert(sizeof(kPrefix) - 1 == kPrefixLength);

bool IsSeparator(wchar_t c) {
  return c == L' ' || c == L',' || c == 0xFF0C || c == 0x3001 || c == L';' || c == 0xFF1B || c == L'|';
}

std::vector<std::wstring> Tokens(const std::wstring& text) {
  std::vector<std::wstring> out;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsSeparator(text[i])) ++i;
    size_t e = i;
    while (e < text.size() && !IsSeparator(text[e])) ++e;
    if (e > i) out.push_back(text.substr(i, e - i));
    i = e;
  }
  return out;
}

bool StartsIgnoringCase(const std::wstring& text, const std::wstring& prefix) {
  return text.size() >= prefix.size() && ZemEqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

// Semicolons outside single-quoted literals ('' is a quote) and outside
// double-quoted names: one statement only.
bool HasStatementSeparator(const std::wstring& text) {
  bool single = false, dbl = false;
  for (size_t i = 0; i < text.size(); ++i) {
    wchar_t c = text[i];
    if (single) {
      if (c == L'\'') {
        if (i + 1 < text.size() && text[i + 1] == L'\'') ++i;
        else single = false;
      }
    } else if (dbl) {
      if (c == L'"') dbl = false;
    } else if (c == L'\'') {
      single = true;
    } else if (c == L'"') {
      dbl = true;
    } else if (c == L';' || c == 0xFF1B) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::wstring ZemCapsuleValueListSql(ZemValueToSqlFn parser, const char* column, const std::wstring& value) {
  std::string r;
  if (value.find(L'|') == std::wstring::npos) return ZemUtf8ToWide(parser(r, column, value));
  std::string joined;
  for (const std::wstring& piece : ZemSplitAlternatives(value)) {
    std::wstring p = ZemTrimBlanks(piece);
    if (p.empty()) continue;
    r.clear();
    parser(r, column, p);
    if (r.empty()) return {};
    if (r.size() >= kPrefixLength && r.compare(0, kPrefixLength, kPrefix) == 0) r = r.substr(kPrefixLength);
    if (!joined.empty()) joined += " OR ";
    joined += "(" + r + ")";
  }
  if (joined.empty()) return {};
  return ZemUtf8ToWide(kPrefix + joined);
}

std::string ZemAttrCapsuleSql(const char* column, const std::wstring& value) {
  std::wstring text = ZemStripEmphasisPrefix(value);
  if (text.empty()) return {};
  std::string included, excluded;
  for (const std::wstring& token : Tokens(text)) {
    bool excl = false;
    wchar_t letter = 0;
    std::wstring rest;
    if (!ZemParseAttributeValue(token, &excl, &letter, &rest) || !letter) return {};
    (excl ? excluded : included) += static_cast<char>(letter);
  }
  if (included.empty() && excluded.empty()) return {};
  std::string out;
  auto add = [&](const std::string& letters, const char* op) {
    for (char l : letters) {
      if (!out.empty()) out += " AND ";
      out += std::string(column) + op + l + "'";
    }
  };
  add(included, " ~ '");
  add(excluded, " !~ '");
  return kPrefix + out;
}

void ZemCategoryNames(std::vector<std::wstring>* out) {
  if (!out) return;
  out->clear();
  if (const ZemSentenceSnapshot* s = ZemSentenceSnapshotInUse()) {
    *out = s->categories;
    return;
  }
  std::vector<ZemTypeGroup> groups;
  ZemLoadTypeGroups(&groups);
  for (const ZemTypeGroup& g : groups)
    if (!g.name.empty()) out->push_back(g.name);
  if (out->empty())
    *out = {L"全部", L"文件夹", L"快捷方式", L"程序", L"音频", L"视频", L"图片", L"文档", L"办公", L"压缩包"};
}

std::string ZemTypeCapsuleSql(const char* column, const std::wstring& value) {
  std::wstring text = ZemStripEmphasisPrefix(value);
  if (text.empty()) return {};
  std::vector<std::wstring> names;
  ZemCategoryNames(&names);
  std::vector<std::wstring> included, excluded;
  for (std::wstring token : Tokens(text)) {
    bool excl = false;
    for (const wchar_t* p : {L"!", L"\uFF01", L"非", L"不含", L"not"}) {
      if (StartsIgnoringCase(token, p)) {
        token = token.substr(wcslen(p));
        excl = true;
        break;
      }
    }
    const std::wstring* found = nullptr;
    for (const std::wstring& n : names)
      if (!token.empty() && ZemEqualsIgnoreCase(n, token)) {
        found = &n;
        break;
      }
    if (!found) return {};
    (excl ? excluded : included).push_back(*found);
  }
  if (included.empty() && excluded.empty()) return {};
  std::string out;
  if (included.size() == 1) {
    out = std::string(column) + " = " + ZemSqlLiteralUtf8(included[0]);
  } else if (included.size() > 1) {
    out = std::string(column) + " IN (";
    for (size_t i = 0; i < included.size(); ++i) out += (i ? ", " : "") + ZemSqlLiteralUtf8(included[i]);
    out += ")";
  }
  for (const std::wstring& n : excluded) {
    if (!out.empty()) out += " AND ";
    out += std::string(column) + " != " + ZemSqlLiteralUtf8(n);
  }
  return kPrefix + out;
}

void ZemSortFieldNames(std::vector<std::wstring>* out) {
  if (!out) return;
  out->clear();
  if (const ZemSentenceSnapshot* s = ZemSentenceSnapshotInUse()) {
    *out = s->sortFields;
    return;
  }
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->result) return;
  const char* json = zem_result_GetAllSortFieldArray(w->result);
  if (!json || !*json) return;
  std::string error;
  picojson::value v = ZemParseJson(json, &error);
  if (!error.empty() || !v.is<picojson::array>()) return;
  for (const picojson::value& e : v.get<picojson::array>())
    if (e.is<std::string>()) out->push_back(ZemUtf8ToWide(e.get<std::string>()));
  out->push_back(L"扩展名");
}

std::wstring ZemSortCapsuleSql(const std::wstring& field, bool ascending) {
  static const wchar_t* const kColumns[][2] = {
      {L"文件名", L"FName"},         {L"文件夹", L"ParentPath"}, {L"文件大小", L"Size"},
      {L"创建时间", L"CreateTime"},  {L"修改时间", L"ModTime"},  {L"访问时间", L"AccessTime"},
      {L"文件类型", L"FileType"},    {L"文件属性", L"FAttr"},    {L"别名", L"Alias"},
      {L"文件评分", L"Score"},       {L"扩展名", L"Ext"}};
  std::wstring column = field;
  for (const auto& row : kColumns)
    if (ZemEqualsIgnoreCase(field, row[0])) {
      column = row[1];
      break;
    }
  return L"SELECT * FROM alltable ORDER BY " + column + (ascending ? L" ASC" : L" DESC");
}

std::wstring ZemSqlCapsuleText(const std::wstring& text) {
  auto trims = [](wchar_t c) { return ZemIsTrimBlank(c) || c == L';' || c == 0xFF1B; };
  size_t a = 0, b = text.size();
  while (a < b && trims(text[a])) ++a;
  while (b > a && trims(text[b - 1])) --b;
  std::wstring t = text.substr(a, b - a);
  if (t.empty() || HasStatementSeparator(t)) return {};
  if ((t.size() > 6 && StartsIgnoringCase(t, L"select")) || (t.size() > 4 && StartsIgnoringCase(t, L"with")))
    return t;
  return {};
}
