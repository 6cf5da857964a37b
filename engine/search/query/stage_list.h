// The stage list of a multi-stage search: a JSON array of 1 to 32 stage
// objects ("搜索模式", "搜索词", "匹配目标", "排序字段", "排序升序"), each an
// ordinary search that runs over the ids the stage before it left.
// ParseStageList reads and checks the array and writes the first fault it
// finds as the host's error object ("错误类型" "多重搜索错误", "错误信息",
// "阶段" counted from 1 when a stage is at fault).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/json/json_document.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

constexpr int32_t kMaxStages = 32;
constexpr int32_t kUnknownWord = -100;

class rg_DuoChongSouSuoJieDuan {
 public:
  int32_t mode = 0;          // 0, 1, 2 or -3
  zem::Text keyword;         // trimmed "搜索词"
  int32_t matchTarget = 0;   // 0-4
  std::string sortField;     // "排序字段" (UTF-8), empty: no sorting
  int32_t ascending = 0;
};

// The number of stages (appended to stages in array order), or -1 after
// writing the first error into errorObject (null: nothing written).
int32_t ParseStageList(const zem::Text& text, std::vector<rg_DuoChongSouSuoJieDuan>& stages,
                       rg_TolvarMoKuai_json::rg_HaXiBiao7* errorObject);
// Writes "错误类型" "多重搜索错误", the message, and "阶段" unless stage is 0.
void SetStageError(rg_TolvarMoKuai_json::rg_HaXiBiao7* errorObject, const zem::Text& message, int32_t stage);
// 0, 1, 2, -3; -2 for "多重搜索"; kUnknownWord otherwise (ASCII case ignored).
int32_t StageModeFromText(const zem::Text& text);
// 0-4, or kUnknownWord.
int32_t StageTargetFromText(const zem::Text& text);
// Trims UTF-16 units below 33 and U+3000 at both ends.
zem::Text TrimStageText(const zem::Text& text);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
