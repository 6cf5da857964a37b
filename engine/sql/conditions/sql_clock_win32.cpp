// The machine's clock for a compile: the local date and time.
#include "engine/foundation/win32.h"
#include "engine/sql/conditions/sql_constants.h"
#include "engine/sql/conditions/sql_time.h"

namespace rg_Zemlok_SQL {

SqlCompileOptions SqlClockNow() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  SqlCompileOptions clock;
  clock.today = SqlLocalTimeToFileTime40(t.wYear, t.wMonth, t.wDay, 0, 0, 0);
  clock.now = clock.today + t.wHour * 3600 + t.wMinute * 60 + t.wSecond + (t.wMilliseconds >= 500 ? 1 : 0);
  return clock;
}

}  // namespace rg_Zemlok_SQL
