// The SQL output list a search run hands to PublishResults: the SQL
// engine's output list under the name the search seam uses for it.
#pragma once
#include "engine/sql/sql_output.h"

namespace rg_Zemlok_WenJianSouSuo {
struct SqlOutputList : rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei {};
}  // namespace rg_Zemlok_WenJianSouSuo
