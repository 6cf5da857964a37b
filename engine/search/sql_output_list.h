// The SQL output list of one search run as the engine hands it to a result
// at publication: the SQL engine's typed output columns and, for aggregate
// runs, their groups. The result object takes what it keeps (swap) inside
// PublishResults; the search thread frees the list afterwards.
#pragma once
#include "engine/sql/run/sql_output.h"

namespace rg_Zemlok_WenJianSouSuo {

struct SqlOutputList {
  rg_Zemlok_SQLShuJuLeiXing::rg_SQLShuChuLieBiaoLei cells;
};

}  // namespace rg_Zemlok_WenJianSouSuo
