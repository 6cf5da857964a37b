// Clause compilers not written yet: each reports "form does not apply", so
// the driver refuses the clause with its own message.
#include "engine/sql/front/sql_clauses.h"

namespace rg_Zemlok_SQL {


}  // namespace rg_Zemlok_SQL
