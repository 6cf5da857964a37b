// The output columns a Lua script attaches to files: per column one cell
// (a number, or a text's number in the result's text pool) and one
// written byte per row slot of the database, indexed by file id. A result
// keeps at most eight; the list reserves room for all eight at the first
// creation, so a column's record never moves while workers write cells.
#pragma once
#include <cstdint>
#include <string>

#include "engine/foundation/memory/large_array.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

constexpr int32_t kMaxLuaColumns = 8;
// valueKind values.
constexpr int32_t kLuaColumnNumber = 0;
constexpr int32_t kLuaColumnText = 1;

class rg_LUAZhiHangTongJiJieGuo {
 public:
  rg_LUAZhiHangTongJiJieGuo() = default;
  rg_LUAZhiHangTongJiJieGuo(rg_LUAZhiHangTongJiJieGuo&&) noexcept = default;
  rg_LUAZhiHangTongJiJieGuo& operator=(rg_LUAZhiHangTongJiJieGuo&&) noexcept = default;

  // Grows cells and written bytes to rowSlots (new ones 0); never shrinks.
  bool Cover(int32_t rowSlots);
  bool IsWritten(int32_t id) const { return id >= 0 && id < written.count() && written[id] != 0; }

  std::string columnName;  // compared byte for byte
  int32_t valueKind = kLuaColumnNumber;
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_ChangZhengShu cells;
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_ZiJie written;
};

}  // namespace rg_Zemlok_SouSuoJieGuo1
