// Excluded directories: folders whose contents the index must not hold.
// The working copy is the engine's excluded set (an ordered list of
// normalised UTF-8 paths, changed only under the engine's write lock); the
// meta document's array "排除目录" is its saved copy, refreshed from the set
// before a save and after a clear, and read back into the set on load.
// Normalised form: an upper-case drive letter, ":", then nothing or "\" and
// the rest; no trailing "\" ("C:", "D:\Data\Old").
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/database/database.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {

inline constexpr const wchar_t* kMetaExcludedArray = L"排除目录";

// ExcludedDirSet (database_owner.h): the engine's set.

// The normalised form of a drive-rooted path, or "" when path is not one
// ("c" -> "C:", "c:\" -> "C:", "C:Data", "\\server", "Data" -> "").
std::string NormalizeDirPath(const zem::Text& path);
// 1 when a and b have the same length and equal bytes after a-z -> A-Z.
int PathEqualsNoCase(std::string_view a, std::string_view b);
// 1 when the full UTF-8 path is an excluded folder or lies below one.
int IsExcludedPath(const ExcludedDirSet& excluded, std::string_view path);

// The set from the meta array (normalised; rejected entries dropped).
void LoadExcludedDirs(rg_WenJianShuJuKu& db, ExcludedDirSet& excluded);
// The meta array from the set (created when missing); 1.
int StoreExcludedDirs(rg_WenJianShuJuKu& db, const ExcludedDirSet& excluded);
// Appends one folder to the meta array (created when missing); 1 on success.
int AppendExcludedDir(rg_WenJianShuJuKu& db, std::string_view dir);

// The set as UTF-16 texts, and back (normalised), for the index file's
// excluded-directory callbacks.
zem::TextArray ExcludedDirTexts(const ExcludedDirSet& excluded);
void SetExcludedDirsFromTexts(ExcludedDirSet& excluded, const zem::TextArray& texts);

}  // namespace rg_Zemlok_ShuJuKu
