// The Lua output columns' cells (the result's own part is in
// result_lua_columns.cpp).
#include "engine/results/lua_columns.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

bool rg_LUAZhiHangTongJiJieGuo::Cover(int32_t rowSlots) {
  if (rowSlots <= cells.count() && rowSlots <= written.count()) return true;
  return cells.Resize(rowSlots, zem::ResizeMode::KeepOld, 0) &&
         written.Resize(rowSlots, zem::ResizeMode::KeepOld, 0);
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
