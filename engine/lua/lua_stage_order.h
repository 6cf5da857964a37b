// Ordering a Lua filter stage's ids by an output column its script wrote:
// keys from the column (unwritten cells count as 0; text cells by their
// first-write number), ties by kind and name rank in the same direction.
// Runs on the search thread under the engine read lock.
#pragma once
#include <cstdint>
#include <string>

#include "engine/database/database.h"
#include "engine/lua/lua_host.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

// True when ids were reordered (the result then records the column as its
// sort key and direction and keeps the ids' own order); false leaves the
// list as it was (unknown column, empty list, cancelled search).
bool OrderStageByLuaColumn(rg_Zemlok_WenJianSouSuo::EngineResult& result, LuaResultLink& link,
                           const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, rg_Zemlok_WenJianSouSuo::IdList& ids,
                           const std::string& column, int32_t ascending);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
