// The system's time-zone bias for the FileTime40 conversions.
#include "engine/database/rows/data_classes.h"
#include "engine/foundation/win32.h"

namespace rg_Zemlok_ShuJuKu {

int GetTimeZoneBiasMinutes() {
  TIME_ZONE_INFORMATION tz{};
  const DWORD r = GetTimeZoneInformation(&tz);
  if (r == TIME_ZONE_ID_INVALID) return -480;
  int bias = int(tz.Bias);
  if (r == TIME_ZONE_ID_DAYLIGHT) bias += int(tz.DaylightBias);
  else if (r == TIME_ZONE_ID_STANDARD) bias += int(tz.StandardBias);
  return bias;
}

}  // namespace rg_Zemlok_ShuJuKu
