// The ready-made queries of the template drop-down and the keyword template
// of the kw-sql mode. Two templates and the keyword template name the
// engine's own video and document categories.
#include "plugins/querysmith/model/model.h"

namespace querysmith {

// Supplies the ready-made queries and fills the user's keyword into a SQL template. A chosen index
// goes through ApplySqlTemplate, which refreshes the category list, has TemplateSql produce the
// text, puts it in the preview and reports the template's name in the status line. Entries 1 and
// 12 carry no SQL here because TemplateSql composes them from the engine's categories, matching
// them by position, so moving an entry means changing those index checks too.
const LabelledItem kTemplates[kTemplateCount] = {
    {"TplTop50", L"前 50 个大文件",
     L"SELECT * FROM alltable WHERE Size > '100M' AND FAttr !~ '[SH]' ORDER BY Size DESC LIMIT 50"},
    {"TplBigVideo", L"大视频 (>500M)", nullptr},
    {"TplRecent30", L"最近 30 天修改",
     L"SELECT * FROM alltable WHERE ModTime >= CURRENT_DATE - INTERVAL '30 days' AND FAttr !~ '[SH]' ORDER BY ModTime "
     L"DESC"},
    {"TplByType", L"按类型统计",
     L"SELECT FileType, COUNT(*) AS cnt FROM alltable WHERE FAttr !~ '[SH]' GROUP BY FileType ORDER BY cnt DESC"},
    {"TplByExtTop", L"按扩展名统计 TOP10",
     L"SELECT Ext, COUNT(*) AS cnt FROM alltable WHERE FAttr !~ '[SH]' GROUP BY Ext ORDER BY cnt DESC LIMIT 10"},
    {"TplTopDirs", L"前 20 大目录",
     L"SELECT * FROM alltable WHERE IsDir=1 AND FAttr !~ '[SH]' ORDER BY Size DESC LIMIT 20"},
    {"TplDupName", L"重名+同大小查重",
     L"SELECT FName, Size, COUNT(*) FROM alltable WHERE FAttr !~ '[SH]' GROUP BY FName, Size HAVING COUNT(*) > 1"},
    {"TplDupMd5", L"MD5 内容查重",
     L"SELECT MD5(FileContent), COUNT(*) FROM alltable WHERE FAttr !~ '[SH]' GROUP BY MD5(FileContent) HAVING "
     L"COUNT(*) > 1"},
    {"TplEmptyDir", L"空目录", L"SELECT * FROM alltable WHERE IsDir=1 AND Size=0 AND FAttr !~ '[SH]'"},
    {"TplTempFiles", L"临时/缓存文件",
     L"SELECT * FROM alltable WHERE Ext IN ('tmp','temp','log','bak','cache','db-journal') AND FAttr !~ '[SH]'"},
    {"TplColdData", L"冷数据 (>1G 且 180 天未动)",
     L"SELECT * FROM alltable WHERE Size > '1G' AND ModTime < CURRENT_DATE - INTERVAL '180 days' AND FAttr !~ '[SH]' "
     L"ORDER BY ModTime"},
    {"TplArchives", L"压缩包",
     L"SELECT * FROM alltable WHERE Ext IN ('zip','rar','7z','tar','gz','bz2','xz') AND FAttr !~ '[SH]' ORDER BY Size "
     L"DESC"},
    {"TplDocsInDir", L"指定目录下的文档", nullptr},
    {"TplFNameRegex", L"文件名正则 (测试/备份)",
     L"SELECT * FROM alltable WHERE FName ~ 'test|backup|\\.bak$' AND FAttr !~ '[SH]'"},
    {"TplDirSize", L"按目录统计大小",
     L"SELECT ParentPath, COUNT(*) AS cnt, SUM(Size) AS total FROM alltable WHERE FAttr !~ '[SH]' GROUP BY ParentPath "
     L"ORDER BY total DESC LIMIT 20"},
};

std::wstring TemplateLabel(int32_t index) {
  if (index < 0 || index >= kTemplateCount) return L"";
  return SgText(kTemplates[index].key, kTemplates[index].label);
}

std::wstring TemplateSql(int32_t index, const std::vector<FileTypeEntry>& types) {
  if (index < 0 || index >= kTemplateCount) return L"";
  if (index == 1) {
    const std::wstring v = PickVideoTypeName(types);
    // Without a video category the query falls back to size alone, over files of whatever type.
    if (v.empty()) return L"SELECT * FROM alltable WHERE Size > '500M' AND FAttr !~ '[SH]' ORDER BY Size DESC";
    return L"SELECT * FROM alltable WHERE FileType=" + QuoteSqlText(v) +
           L" AND Size > '500M' AND FAttr !~ '[SH]' ORDER BY Size DESC";
  }
  if (index == 12) {
    // Four backslashes in this literal are two in the SQL text, so the pattern reads D:\\Work\\%.
    std::wstring sql = L"SELECT * FROM alltable WHERE Path LIKE 'D:\\\\Work\\\\%'";
    const std::vector<std::wstring> names = DocumentTypeNames(types);
    // With no document categories the clause is left out, since an empty IN list is not valid SQL.
    if (!names.empty()) {
      sql += L" AND FileType IN (";
      for (size_t i = 0; i < names.size(); ++i) sql += (i ? L", " : L"") + QuoteSqlText(names[i]);
      sql += L")";
    }
    return sql + L" AND FAttr !~ '[SH]'";
  }
  // Converts the pointer straight to a wstring, so an entry with a null sql must have returned
  // above.
  return kTemplates[index].sql;
}

void ApplySqlTemplate(SqlBuilder* b, int32_t index) {
  if (index < 0 || index >= kTemplateCount) return;
  // Must come before TemplateSql, which picks its category names from the list in the state.
  LoadFileTypeList(b);
  SetPreviewSql(b, TemplateSql(index, b->state.fileTypes));
  std::wstring status = SgText("StatusTpl", L"已应用模板: {0}");
  size_t at = status.find(L"{0}");
  // A translation without {0} is shown as it stands; otherwise the three characters of the
  // placeholder give way to the label.
  if (status.size() > 2 && at != std::wstring::npos) status.replace(at, 3, TemplateLabel(index));
  b->state.statusText = status;
  Repaint(b);
}

// The result still holds {keyword}, placed inside a quoted LIKE pattern; FillKeywordTemplate
// replaces it later and doubles quotes to suit that place.
std::wstring KeywordSqlTemplate(const std::vector<FileTypeEntry>& types) {
  std::wstring sql = L"SELECT * FROM alltable WHERE ";
  const std::wstring v = PickVideoTypeName(types);
  if (!v.empty()) sql += L"FileType = " + QuoteSqlText(v) + L" AND ";
  return sql + L"FName LIKE '%{keyword}%' AND FAttr !~ '[SH]' ORDER BY Size DESC";
}

namespace {

// Folds ASCII capitals of the text but not of the word, so the word must be given in lower case.
// Running off the end of the text is a mismatch.
bool MatchesAt(const std::wstring& text, size_t at, const wchar_t* word) {
  for (size_t i = 0; word[i]; ++i) {
    if (at + i >= text.size()) return false;
    wchar_t c = text[at + i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    if (c != word[i]) return false;
  }
  return true;
}

}  // namespace

// Doubles single quotes so that the keyword cannot end the SQL literal around it: with x'y, the
// template '%{KW}%' becomes '%x''y%'.
std::wstring FillKeywordTemplate(const std::wstring& keyword, const std::wstring& sqlTemplate) {
  std::wstring k;
  for (wchar_t c : keyword) {
    if (c == L'\'') k += L'\'';
    k += c;
  }
  std::wstring out;
  // A single pass over the template: inserted text is not scanned again, so a keyword that itself
  // reads {kw} stays as typed. The steps of 9 and 4 are the lengths of the two placeholders.
  for (size_t i = 0; i < sqlTemplate.size();) {
    if (MatchesAt(sqlTemplate, i, L"{keyword}")) {
      out += k;
      i += 9;
    } else if (MatchesAt(sqlTemplate, i, L"{kw}")) {
      out += k;
      i += 4;
    } else {
      out += sqlTemplate[i++];
    }
  }
  return out;
}

}  // namespace querysmith
