// The only Windows calls of the value parsers: UTF-16 to UTF-8 through code
// page 65001, and the drive facts of the machine.
#include <windows.h>

#include "app/plainspeech/drive.h"
#include "app/plainspeech/text.h"

std::string ZemWStringToUtf8(const std::wstring& text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

namespace {

class SystemDriveSource : public ZemDriveSource {
 public:
  uint32_t LogicalDrives() override { return GetLogicalDrives(); }
  int32_t DriveType(wchar_t letter) override {
    wchar_t root[4] = {letter, L':', L'\\', 0};
    return int32_t(GetDriveTypeW(root));
  }
  unsigned SystemDirectory(wchar_t* buffer, unsigned size) override { return GetSystemDirectoryW(buffer, size); }
  uint64_t TickCount() override { return GetTickCount64(); }
};

}  // namespace

ZemDriveSource& ZemSystemDriveSource() {
  static SystemDriveSource source;
  return source;
}

// Time phrases: local wall-clock fields go through FILETIME as if they were
// UTC, so no zone shift enters.
#include "app/plainspeech/time_calendar.h"
#include "app/base/program_utils.h"

bool ZemSystemTimeToTicks(const ZemDateTime& t, int64_t* ticks) {
  if (t.year < 0 || t.year > 0xFFFF || t.month < 0 || t.month > 0xFFFF || t.day < 0 || t.day > 0xFFFF ||
      t.hour < 0 || t.hour > 0xFFFF || t.minute < 0 || t.minute > 0xFFFF)
    return false;
  SYSTEMTIME st = {};
  st.wYear = WORD(t.year);
  st.wMonth = WORD(t.month);
  st.wDay = WORD(t.day);
  st.wHour = WORD(t.hour);
  st.wMinute = WORD(t.minute);
  FILETIME ft;
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  *ticks = int64_t((uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return true;
}

bool ZemTicksToSystemTime(int64_t ticks, ZemDateTime* t) {
  if (ticks < 0) return false;
  FILETIME ft;
  ft.dwLowDateTime = DWORD(uint64_t(ticks));
  ft.dwHighDateTime = DWORD(uint64_t(ticks) >> 32);
  SYSTEMTIME st;
  if (!FileTimeToSystemTime(&ft, &st)) return false;
  *t = ZemDateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute};
  return true;
}

ZemDateTime ZemLocalNow() {
  // Unix ms of the program clock (pinned in tests) to local time.
  uint64_t utc = uint64_t(ZemNowUnixMs() + 11644473600000LL) * 10000ULL;
  FILETIME ft{DWORD(utc), DWORD(utc >> 32)}, local;
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return ZemDateTime{};
  return ZemDateTime{st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute};
}
