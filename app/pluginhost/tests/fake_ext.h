// Recording stand-ins for what the settings and window extension functions
// use of the program (fake_ext_windows.cpp), on the fake window model of
// plugin_fixture.h: facts per fake window, the profiles, the tool windows.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "app/pluginhost/ext_neighbours.h"

struct FakeExtWindow {
  ZemExtWindowFacts facts;
  bool hasResult = true;
  std::map<int32_t, ZemExtSnippet> snippets;
};

struct FakeExtProgram {
  std::map<ZemSearchWindow*, FakeExtWindow> windows;
  std::vector<std::wstring> profiles = {L"默认窗口"};  // 窗口名称 by profile index
  std::vector<std::wstring> skins = {L"default", L"dark"};
  std::wstring doubleCtrl;
  bool gdiplus = false;
  bool building = false;
  int32_t windowLimit = 16;
  // What the list's selection answers and last got.
  ZemExtSelectionReply reply;
  ZemExtSelection lastSelection;
  std::map<std::wstring, int32_t> pathIds;      // full paths the index holds
  std::map<int32_t, int32_t> rowFiles;          // row -> file id
  int32_t selected = 0;
  // The settings window's pages (name, number) and state; the manager's.
  std::vector<std::pair<std::wstring, int32_t>> pages = {{L"通用", 0}, {L"外观", 3}, {L"关于", 13}};
  HWND settings = nullptr;
  int32_t settingsPage = 0;
  HWND market = nullptr;
  std::wstring marketDetail;
};
FakeExtProgram& FakeExt();
// Up while the fake skin setter tells the plug-ins.
bool& FakeSkinChanging();
// The facts of a fake window (made on first use: its profile, name and token slot).
FakeExtWindow& FakeExtOf(ZemSearchWindow* window);
// A live fake window at the end of the array (slot n = FakeWindow(n), handle 100 + n).
void FakeExtAddWindow(int32_t profile);
