// Clause compilers not written yet: each reports "form does not apply", so
// the driver refuses the clause with its own message.
#include "engine/sql/sql_clauses.h"

namespace rg_Zemlok_SQL {

int CompileGroupByTargets(rg_HaXiBiao7&, std::wstring_view, rg_SQLPGChaXunJiHua&) { return 0; }
int CompileAggregateTargets(rg_HaXiBiao7&, std::wstring_view, rg_SQLPGChaXunJiHua&) { return 0; }

}  // namespace rg_Zemlok_SQL
