// Recording fakes of everything the views call outside app/views: the
// shell's neighbour entry points (the shell tests' fakes) and the views' own
// neighbour header.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/config/sentence_data.h"
#include "app/views/view_services.h"

struct ViewsFakes {
  std::vector<std::string> calls;
  std::vector<std::wstring> statLabels;
  int32_t renameRow = -1;
  bool renameOpens = false;
  bool contentSearch = false;
  bool cutRows = false;
  bool pluginRenames = false;
  bool pluginMenu = false;
  int askAnswer = 0;
  std::vector<std::wstring> asked;  // message texts
  std::vector<std::wstring> folders;   // last ZemSearchInFolders
  std::vector<std::wstring> opened, explored, properties;
  std::wstring status, inserted;
  std::vector<int32_t> pluginIds;
  // The rename box, the file drag, cut rows and the scan progress.
  bool renameActive = false;
  std::vector<int32_t> dragged;
  std::vector<int32_t> cutRowSet;
  std::wstring scanDrive;
  int32_t scanDone = 0, scanTotal = 0;
  // File id -> path (ZemFilePath), folder flag (placeholders).
  std::map<int32_t, std::wstring> paths;
  std::map<int32_t, bool> folderIds;
  int Count(const std::string& name) const;
};
ViewsFakes& Fakes();
void FakesReset();
