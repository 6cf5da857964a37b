// The plug-in dimensions: one per hosted tag of the enabled plug-ins, in the
// order of the last rebuild. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/sentence/contains_chips.h"

struct ZemPluginDim {
  int32_t id = 0;  // 1000 or more
  std::wstring pluginId;
  std::wstring tagId;
  ZemHostedTag tag;  // owner set to pluginId
  bool tagRequest = false;
  std::vector<int32_t> siblings;
};

const std::vector<ZemPluginDim>& ZemPluginDims();
const ZemPluginDim* ZemPluginDimById(int32_t id);
// Test hook: no plug-in dimensions and a fresh id counter.
void ZemPluginDimsResetForTests();
