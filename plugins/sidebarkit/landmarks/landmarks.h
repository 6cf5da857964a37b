// landmarks: the user's common places as the sidebar group "常用位置".
// The list, its file and group texts, the path rules, and the operations the
// exports run (in the plug-in's one process-wide state).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/sidebarkit/sidebarkit.h"
#include "sdk/zemplugin.h"

struct PlaceEntry {
  int64_t id = 0;
  std::wstring path, title, icon, colour;
};

struct PlacesState {
  std::vector<PlaceEntry> list;
  int64_t nextId = 1;
  SidebarListFile file;  // held: the known folders stand in
};
PlacesState& Places();

// ---- Path rules ----
std::wstring TrimTrailingSlashes(const std::wstring& path);
bool IsDriveRoot(const std::wstring& path);
std::wstring LastPathComponent(const std::wstring& path);
std::wstring ContainingFolder(const std::wstring& path);
std::wstring PlaceColour(const std::wstring& path);
int FindPlaceByPath(const std::wstring& path);

// ---- The list's texts ----
// False (list empty) when the text is not a JSON array.
bool LoadPlaces(const std::string& text);
std::string PlacesToJson();
std::string PlacesGroupJson();
// The item menu of the place the "cp:go:" text names; empty when none.
std::string PlaceMenuJson(const char* text);

// ---- Operations (shell and host) ----
void LoadOrFillPlaces();
void PushPlacesGroup();
// False when nothing was written (the reason is noted for the next notice).
bool SaveEntryFile();
// 0 added, 1 already there, 2 missing, 3 full.
int AddOnePlace(const std::wstring& path, std::wstring* title);
void AddPlaces(const std::vector<std::wstring>& paths, ZemWindowToken window);
void AddSelectedResults(const uint32_t* ids, int32_t count, ZemWindowToken window);
void PickFolderToAdd(ZemWindowToken window);
void GoToPlace(int position, ZemWindowToken window);
void OpenPlaceInExplorer(int position);
void MovePlace(int position, int step, ZemWindowToken window);
void RemovePlace(int position, ZemWindowToken window);
void DropOnPlaces(const char* dropJson, ZemWindowToken window);
