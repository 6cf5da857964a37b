// The manager's owner services scripted for tests: search windows are
// made-up pointers with a scale and a zoom each, questions and the folder
// picker answer what the test set, menus, notices and opened links are logged.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/pluginhost/manager/owner.h"

struct MkFakeWindow {
  HWND hwnd = nullptr;
  float dpiScale = 1.0f;
  int zoomTenths = 10;
  bool alive = true;
};

struct MkFakeMenu {
  ZemPoint screen{0, 0};
  float minWidth = 0;
  std::vector<ZemMenuItem> items;
};

struct MkFakeOwner {
  std::map<ZemSearchWindow*, MkFakeWindow> windows;
  ZemSearchWindow* current = nullptr;
  ZemSearchWindow* main = nullptr;
  int skinsApplied = 0;
  // The tool window: a popup of this client size (0: the size asked for).
  int width = 0, height = 0;
  bool failCreate = false;
  // Shown windows take seconds to destroy under Xvfb: shown only when asked.
  bool reallyShow = false;
  std::vector<int> shows;  // SW_SHOW or SW_RESTORE
  int askAnswer = -1;
  std::vector<std::string> asks;  // "title|message|buttons"
  bool pickOk = false;
  std::wstring pickPath;
  int picks = 0;
  std::vector<std::wstring> opened;
  std::vector<MkFakeMenu> menus;
  // Called while a menu "shows" (a test may post the choice from here).
  void (*onMenu)(const MkFakeMenu& menu) = nullptr;
  std::vector<std::string> ownerNotices;  // "<kind> <text>"
  int systemDpi = 0;
};
MkFakeOwner& MkOwner();
// Window n of the fake model (0 is the main window).
ZemSearchWindow* MkWindow(int n);
