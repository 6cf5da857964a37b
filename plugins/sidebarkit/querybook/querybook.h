// querybook: saved searches (a name and a window's whole search line) as the
// sidebar group "保存的搜索".
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/sidebarkit/sidebarkit.h"
#include "sdk/zemplugin.h"

struct SavedSearch {
  int64_t id = 0;
  std::wstring name, query;
};

struct SavedSearchState {
  std::vector<SavedSearch> list;
  int64_t nextId = 1;
  SidebarListFile file;  // held: the empty list stands in
};
SavedSearchState& SavedSearches();

std::wstring TrimSearchText(const std::wstring& text);
bool SameSearchText(const std::wstring& a, const std::wstring& b);
std::wstring DeriveSearchName(const std::wstring& query);
// EscapeJsonString with \n, \r and \t in their short forms.
std::string EscapeSavedText(const std::string& utf8);

void LoadSavedSearchList(const std::string& text);
std::string SavedSearchListToJson();
std::string SavedSearchGroupJson();
std::string SavedSearchMenuJson(const char* text);
void PushSavedSearchGroup();
// Writes the list (first merged into a held file once that reads); false
// when nothing was written (the reason is noted for the next notice).
bool SaveEntryFile();
// Init's read of the data file.
void LoadSavedSearchFile();

std::wstring ReadCurrentSearchText(ZemWindowToken window);
void SaveCurrentSearch(const std::wstring& text, ZemWindowToken window);
void ApplySavedSearch(int position, ZemWindowToken window);
void OverwriteSavedSearch(int position, ZemWindowToken window);
void RenameSavedSearch(int position, ZemWindowToken window);
void MoveSavedSearch(int position, int step, ZemWindowToken window);
void DeleteSavedSearch(int position, ZemWindowToken window);
