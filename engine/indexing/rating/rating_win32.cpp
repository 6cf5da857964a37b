// The machine the rating rules are read from: the system drive, special
// folders, environment variables, the user name and the local time.
#include "engine/foundation/win32.h"

#include <vector>

#include "engine/foundation/memory/sysutil.h"
#include "engine/indexing/rating/rating.h"
#include "engine/textkit/files/drives.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {

namespace {

class SystemEnvironment final : public RatingEnvironment {
 public:
  wchar_t SystemDriveLetter() const override { return tolvar_file::GetSystemDriveLetter(); }
  Text SpecialFolder(int32_t number) const override { return zem::GetSpecialFolder(number); }
  Text SpecialFolderByCsidl(int32_t csidl) const override { return zem::GetSpecialFolderPath(csidl); }
  Text EnvironmentVariable(const Text& name) const override {
    const DWORD need = GetEnvironmentVariableW(name.c_str(), nullptr, 0);
    if (need == 0) return Text();
    std::vector<wchar_t> buffer(need + 1, L'\0');
    const DWORD got = GetEnvironmentVariableW(name.c_str(), buffer.data(), need + 1);
    return got > 0 && got <= need ? Text(buffer.data(), got) : Text();
  }
  Text CurrentUserName() const override { return zem::GetCurrentUserName(); }
  // The local conversion costs several system calls: each thread keeps its
  // last answer for a second (the age bonus counts whole days).
  double LocalNow() const override {
    struct Cache {
      uint64_t at = 0;
      double value = 0;
      bool valid = false;
    };
    thread_local Cache cache;
    // The tick count is a memory read; the performance counter is not.
    const uint64_t now = GetTickCount64();
    if (!cache.valid || now - cache.at > 1000) {
      FILETIME ft;
      GetSystemTimeAsFileTime(&ft);
      const int64_t ticks = int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
      cache.value = zem::FileTimeToOleDateLocal(ticks);
      cache.at = now;
      cache.valid = true;
    }
    return cache.value;
  }
};

}  // namespace

const RatingEnvironment& SystemRatingEnvironment() {
  static const SystemEnvironment environment;
  return environment;
}

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
