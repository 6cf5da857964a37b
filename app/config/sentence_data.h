// The one-sentence search's user data: the trigger dictionary (the JSON files
// of Config\一句话词典) and the favourites (Config\一句话收藏.json), both loaded
// once per process, and the check and expansion of a favourite's
// placeholders. Both files may hold // and /* */ comments. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemTriggerEntry {
  std::wstring name;
  std::vector<std::wstring> triggers;    // 触发词, with * and ? as wildcards
  std::vector<std::wstring> categories;  // 类别词
  std::wstring regex;                    // built from the entry's words
  int32_t dimension = 1;                 // 1 file name, 11 path
  int32_t matchMode = 1;                 // regular expression
  int32_t matchTarget = 2;               // 2 full file name, -1 for a path entry
};

struct ZemFavorite {
  std::wstring name;
  std::wstring target;   // "文件夹", "文件" or empty for either
  std::wstring content;  // never empty
};

struct ZemFavoriteValues {
  std::wstring fullPath, parentFolder, fileName, stem, extension;
};

const std::vector<ZemTriggerEntry>& ZemTriggerDictionary();
const std::vector<ZemFavorite>& ZemFavorites();

// Only the first call of each in a process does anything.
void ZemLoadTriggerDictionary();
void ZemLoadFavorites();
bool ZemSaveFavorites();
// False, changing nothing, when a content is empty; the old list comes back
// when the save fails.
bool ZemReplaceFavorites(const std::vector<ZemFavorite>& favorites);
// Appends one favourite and saves (the main window's add command).
bool ZemAddFavorite(const ZemFavorite& favorite);
bool ZemFavoriteTemplateValid(const std::wstring& content);
// True with the expanded content, or false with the error text.
bool ZemExpandFavorite(const ZemFavorite& favorite, const ZemFavoriteValues& values,
                       std::wstring* text, std::wstring* error);
std::string ZemStripJsonComments(const std::string& utf8);
std::wstring ZemBuildWordRegex(const std::vector<std::wstring>& words, bool anchored);

// Lets a test load the files again.
void ZemResetSentenceDataForTests();
