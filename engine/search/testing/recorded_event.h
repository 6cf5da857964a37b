// One result event as the test result objects log it.
#pragma once
#include <cstdint>
#include <string>

namespace rg_Zemlok_WenJianSouSuo::testing {

struct RecordedResultEvent {
  int32_t type = 0;         // 1, 2, 4, 12, 14, 15
  int32_t fingerprint = 0;
  int32_t value = 0;        // event 4: overtaken; 14: number appended; 15: keyword offset * 1000 + length
  int32_t threadId = 0;
  std::string text;         // event 12: error JSON; 15: the snippet
};

}  // namespace rg_Zemlok_WenJianSouSuo::testing
