// Local OLE dates of a scan's file times.
#include "engine/foundation/win32.h"
#include "engine/indexing/local_time.h"
#include "engine/textkit/files/drives.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

namespace {
constexpr uint64_t kTicksPerSecond = 10000000ULL;
constexpr uint64_t kOleEpoch = 94353120000000000ULL;  // 1899-12-30 as FILETIME
constexpr uint64_t kYear1900 = 94354848000000000ULL;  // 1900-01-01
constexpr uint64_t kYear9000 = 2650467743990000000ULL;
}  // namespace

// Converts one fixed UTC instant and takes the difference. The unsigned subtraction may wrap, and
// the cast turns it into a negative bias: at UTC+8 the result is -288000000000 ticks. A failed
// call gives 0, so local time then equals UTC.
int64_t CurrentLocalBiasTicks() {
  const uint64_t probe = 133594528890000000ULL;
  FILETIME utc, local;
  utc.dwLowDateTime = DWORD(probe);
  utc.dwHighDateTime = DWORD(probe >> 32);
  if (!FileTimeToLocalFileTime(&utc, &local)) return 0;
  const uint64_t l = (uint64_t(local.dwHighDateTime) << 32) | local.dwLowDateTime;
  return int64_t(probe - l);
}

double FileTimeToLocalOleDateFast(uint64_t fileTime, int64_t biasTicks) {
  const int64_t local = int64_t(fileTime) - biasTicks;
  if (fileTime > kYear9000 || local < int64_t(kYear1900)) return tolvar_file::FileTimeToLocalOleDate(fileTime);
  // The guard above keeps local past the epoch, so this cannot wrap; fractions of a second are
  // dropped. 1900-01-01 12:00 gives 216000 s, hence 2 + 0.5.
  const uint64_t seconds = (uint64_t(local) - kOleEpoch) / kTicksPerSecond;
  return double(seconds / 86400) + double(seconds % 86400) / 86400.0;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
