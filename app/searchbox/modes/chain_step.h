// One step of a search chain: a query or a folder restriction (mode -1: the
// window's mode). Read from links and applied by the search box.
#pragma once
#include <cstdint>
#include <string>

struct ZemChainStep {
  int32_t mode = -1;      // -1 follows the window's mode, else 0..4
  std::wstring query;
  std::wstring title;     // display name
  std::wstring path;      // folder the step restricts to
};
