// DISTINCT of one column whose values are small numbers: the row itself,
// the four columns with an integer identity, and Ext (each name slot's Ext
// numbered once and kept for the next run over the same names). The first
// row of each value in the list's order is kept, as the general DISTINCT
// keeps it, without a text key per row.
#pragma once
#include "engine/foundation/memory/large_array.h"
#include "engine/sql/front/sql_plan.h"

namespace rg_Zemlok_SQL {

// False, with rows and kept untouched, when the plan's DISTINCT is not of
// that kind (the general DISTINCT then runs); else kept holds the rows kept.
bool DistinctBySmallKeys(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                         const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& rows,
                         zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& kept);

// The same over the table's whole default order (`order`, count entries,
// every live row once), reading the rows in storage order; false, kept
// untouched, where that is not so or the kind does not fit.
bool DistinctOfWholeOrder(const rg_SQLXiangLiangZhiHangShangXiaWen& context, const rg_SQLPGChaXunJiHua& plan,
                          const int32_t* order, int32_t count, zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& kept);

}  // namespace rg_Zemlok_SQL
