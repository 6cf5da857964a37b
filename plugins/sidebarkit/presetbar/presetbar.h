// presetbar: quick filters (capsules or search text) as the sidebar group
// "快捷条件". The store and its file, candidates and their notices, and the
// operations the exports run.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/sidebarkit/sidebarkit.h"
#include "sdk/zemplugin.h"

struct QuickFilter {
  int64_t id = 0;
  std::wstring dim, value, text, title, field, icon, colour;
};

struct QuickFilterState {
  std::vector<QuickFilter> list;
  int64_t nextId = 1;
  QuickFilter pending;
  bool pendingSet = false;
  SidebarListFile file;  // held: the nine defaults stand in
};
QuickFilterState& QuickFilters();

// ---- Store ----
void LoadQuickFilterList();
// The list from the file's text; true when the file should be rewritten
// (the older shape).
bool LoadQuickFilterText(const std::string& text);
// False when nothing was written (the reason is noted for the next notice).
bool SaveQuickFilterList();
// Shutdown's last try at a change no save wrote yet.
void SaveQuickFiltersBeforeShutdown();
void AddDefaultQuickFilterEntries();
std::string QuickFilterListJson();
// 0 added, 1 already there, 2 unreadable, 3 full.
int AddQuickFilter(QuickFilter candidate);
int FindDuplicateQuickFilter(const QuickFilter& candidate);
void AddQuickFilterEntries(const std::vector<QuickFilter>& candidates, ZemWindowToken window);
void AddPendingCapsule(ZemWindowToken window);
void RemoveQuickFilter(int index, ZemWindowToken window);
void MoveQuickFilter(int index, int direction, ZemWindowToken window);
int NextVisibleQuickFilter(int index, int direction);
bool IsQuickFilterFieldEnabled(const std::wstring& field);
std::wstring CollapseSpaces(const std::wstring& text);

// ---- Group, menus and clicks ----
void PushQuickFilterGroup(ZemWindowToken window);
std::string QuickFilterGroupJson(ZemWindowToken window);
void ApplyQuickFilter(const QuickFilter& filter, ZemWindowToken window);
void RenameQuickFilter(int index, ZemWindowToken window);
bool ReadSearchChainText(ZemWindowToken window, std::wstring* out);
bool ContainsWholeWords(const std::wstring& text, const std::wstring& needle);
std::string QuickFilterMenuJson(const char* where, const char* text);
void DropOnQuickFilters(const char* dropJson, ZemWindowToken window);
