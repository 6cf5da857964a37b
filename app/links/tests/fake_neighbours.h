// Recording fakes of what shell integration asks of its neighbours, and a
// small scripted index behind the engine-call table: ids with a path, a
// folder flag and a drive letter for drive roots.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/links/links_engine.h"
#include "app/core/model/search_window.h"

struct FakeFile {
  std::string path;  // UTF-8
  bool dir = false;
  char driveLetter = 0;  // a drive root
  std::string alias;
};

struct LinksFakes {
  std::map<int32_t, FakeFile> files;
  std::vector<int32_t> rows;  // file id of each row
  std::vector<int32_t> selectedRows;
  bool ratingField = true;
  bool aliasField = true;
  bool engine = true;
  bool pluginTakesOpen = false;
  int askAnswer = 0;
  float renameBox[4] = {100, 100, 300, 120};
  bool renameBoxShown = true;
  // Records.
  struct Ask {
    std::wstring title, message;
    std::string buttons;
  };
  std::vector<Ask> asks;
  struct Input {
    std::wstring title, prompt, text, placeholder;
    int request = 0;
  };
  std::vector<Input> inputs;
  std::vector<std::wstring> openRequests;
  int searchBoxBlurs = 0;
  int linkDepth = 0;  // the plug-in host's link depth
  std::vector<std::string> removedPaths;  // taken out of the index, with both update flags
  std::string monitoredDrives = "[]";      // the engine's list of watched drives
  std::vector<std::string> renamedPaths;  // "path -> new name" told to the index
};
LinksFakes& Fakes();

// A window record made current (with a dummy result), the fakes and the engine table installed.
class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Adds a file, folder or drive root with an id; each becomes a row.
  int32_t Add(int32_t id, const std::string& path, bool dir = false, char driveLetter = 0);
  void Select(const std::vector<int32_t>& rows) { Fakes().selectedRows = rows; }
  ZemSearchWindow* w_ = nullptr;
};
