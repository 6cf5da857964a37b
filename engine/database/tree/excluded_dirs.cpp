// Excluded directories: normalising, matching, and the meta array. See
// excluded_dirs.h.
#include "engine/database/tree/excluded_dirs.h"

#include "engine/database/rows/db_support.h"
#include "engine/database/changes/drive_entries.h"

namespace rg_Zemlok_ShuJuKu {

using rg_TolvarMoKuai_json::rg_ShuZuLei3;

namespace {
template <class C>
C AsciiUpper(C c) {
  return c >= C('a') && c <= C('z') ? C(c - C('a') + C('A')) : c;
}
}  // namespace

std::string NormalizeDirPath(const zem::Text& path) {
  size_t n = path.size();
  while (n > 0 && path[n - 1] == L'\\') --n;
  // A path of nothing but backslashes ends up empty here.
  if (n == 0) return {};
  const wchar_t letter = AsciiUpper(path[0]);
  // A "\\server" path fails here, since its first character is a backslash.
  if (letter < L'A' || letter > L'Z') return {};
  if (n == 1) return std::string(1, char(letter)) + ":";
  // After the trimming "c:\" has n == 2 and passes, while "C:Data" fails because a letter stands
  // where the backslash must be.
  if (path[1] != L':' || (n > 2 && path[2] != L'\\')) return {};
  zem::Text t = path.substr(0, n);
  // Only the drive letter changes case; the rest is kept as given, so matching has to ignore case.
  t[0] = letter;
  return zem::db::TextToUtf8(t);
}

int PathEqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return 0;
  return 1;
}

int IsExcludedPath(const ExcludedDirSet& excluded, std::string_view path) {
  if (path.empty()) return 0;
  for (const std::string& e : excluded) {
    const size_t n = e.size();
    if (n == 0 || n > path.size()) continue;
    if (!PathEqualsNoCase(path.substr(0, n), e)) continue;
    // The match must end at a separator: "D:\Data" covers "D:\Data\x" but not "D:\Database". A
    // two-byte entry is a bare drive and covers everything on it. path[n] is in range because the
    // equal-length case is tested first.
    if (path.size() == n || n == 2 || path[n] == '\\') return 1;
  }
  return 0;
}

void LoadExcludedDirs(rg_WenJianShuJuKu& db, ExcludedDirSet& excluded) {
  excluded.clear();
  MetaDocumentLock lock(db);
  rg_ShuZuLei3 dirs = db.MetaDocument().GetArray(kMetaExcludedArray, 0);
  // With 0 as the second argument a missing array is not created, and the set simply stays empty.
  if (!dirs.storage) return;
  const int32_t n = dirs.Count();
  for (int32_t i = 0; i < n; ++i) {
    std::string dir = NormalizeDirPath(dirs.GetText(i));
    if (!dir.empty()) excluded.push_back(std::move(dir));
  }
}

int StoreExcludedDirs(rg_WenJianShuJuKu& db, const ExcludedDirSet& excluded) {
  MetaDocumentLock lock(db);
  rg_ShuZuLei3 dirs = db.MetaDocument().GetArray(kMetaExcludedArray, 1);
  // The array is emptied first, so the saved copy is replaced by the set and not added to.
  dirs.Clear();
  for (const std::string& e : excluded) dirs.AppendText(zem::db::Utf8ToText(e.data(), int32_t(e.size())));
  return 1;
}

// The folder is written as given, without a test for duplicates; normalising happens when
// LoadExcludedDirs reads the array back.
int AppendExcludedDir(rg_WenJianShuJuKu& db, std::string_view dir) {
  MetaDocumentLock lock(db);
  rg_ShuZuLei3 dirs = db.MetaDocument().GetArray(kMetaExcludedArray, 1);
  return dirs.AppendText(zem::db::Utf8ToText(dir.data(), int32_t(dir.size()))) ? 1 : 0;
}

zem::TextArray ExcludedDirTexts(const ExcludedDirSet& excluded) {
  zem::TextArray out;
  out.reserve(excluded.size());
  for (const std::string& e : excluded) out.push_back(zem::db::Utf8ToText(e.data(), int32_t(e.size())));
  return out;
}

void SetExcludedDirsFromTexts(ExcludedDirSet& excluded, const zem::TextArray& texts) {
  // The old set is gone even when every text is rejected.
  excluded.clear();
  for (const zem::Text& t : texts) {
    std::string dir = NormalizeDirPath(t);
    if (!dir.empty()) excluded.push_back(std::move(dir));
  }
}

}  // namespace rg_Zemlok_ShuJuKu
