// The answers of the extension functions' recording neighbours (fake_ext_services.cpp).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct ZemSearchWindow;

struct FakeSvcState {
  std::wstring boxText;
  std::vector<std::wstring> skins;
  ZemSearchWindow* resultWindow = nullptr;     // the one fake window with a result
  std::vector<std::pair<int64_t, bool>> rows;  // file id, selected
  int rowsRead = 0;
  std::vector<std::wstring> dragPaths;
  uint32_t dragTick = 0;
  std::vector<std::wstring> values;  // what a capsule edit answers
  bool toggleOk = true;
  std::wstring chainText;
  std::wstring sentenceLeft;
  ZemChainCheck check;
  bool inputAnswered = false;
  std::wstring inputText;
  std::function<void()> duringInput;
  int32_t choice = -1;
  bool linkRuns = true;
  std::wstring linkNotice;
};
FakeSvcState& FakeSvc();
