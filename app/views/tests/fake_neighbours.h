// Recording fakes of everything the views call outside app/views: the
// shell's neighbour entry points and the views' own neighbour header.
#pragma once
#include <string>
#include <vector>

#include "app/views/neighbours.h"

struct ViewsFakes {
  std::vector<std::string> calls;
  std::vector<std::wstring> statLabels;
  int32_t renameRow = -1;
  bool contentSearch = false;
  int Count(const std::string& name) const;
};
ViewsFakes& Fakes();
void FakesReset();
