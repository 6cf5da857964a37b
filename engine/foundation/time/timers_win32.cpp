// Win32 side of the time kit: the per-thread high-resolution waitable timer,
// the performance counter, the tick count and the OLE date conversions.
#include "engine/foundation/win32.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/foundation/time/time_internal.h"
#include "engine/foundation/time/timers.h"

#include <oleauto.h>

namespace zem {

// mingw-w64 10 does not declare it yet.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace rg_TolvarMoKuai_ShiJian {
namespace {
void* CreateHighResTimer() {
  return CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
}
}  // namespace

rg_GaoJingDuYanShiLei::rg_GaoJingDuYanShiLei() : timerHandle_(CreateHighResTimer()) {}
rg_GaoJingDuYanShiLei::~rg_GaoJingDuYanShiLei() {
  if (timerHandle_) CloseHandle(timerHandle_);
  timerHandle_ = nullptr;
}
rg_GaoJingDuYanShiLei::rg_GaoJingDuYanShiLei(const rg_GaoJingDuYanShiLei&) : timerHandle_(CreateHighResTimer()) {}
rg_GaoJingDuYanShiLei& rg_GaoJingDuYanShiLei::operator=(const rg_GaoJingDuYanShiLei&) { return *this; }
void rg_GaoJingDuYanShiLei::Reset() {
  if (timerHandle_) CloseHandle(timerHandle_);
  timerHandle_ = CreateHighResTimer();
}
}  // namespace rg_TolvarMoKuai_ShiJian

void* ThreadHighResTimer() {
  // One delay object per thread, made on first use and destroyed with the
  // thread; a failed creation stays null for good.
  static zem::ThreadScratch<rg_TolvarMoKuai_ShiJian::rg_GaoJingDuYanShiLei> tTimerSlot;
  rg_TolvarMoKuai_ShiJian::rg_GaoJingDuYanShiLei& timer = tTimerSlot.Get();
  return timer.timerHandle();
}

bool WaitThreadTimer(int64_t units100ns) {
  HANDLE timer = ThreadHighResTimer();
  if (!timer) return false;
  LARGE_INTEGER due;
  due.QuadPart = -units100ns;
  SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE);
  WaitForSingleObject(timer, INFINITE);
  return true;
}

void SleepPrecise(double milliseconds) {
  if (!(milliseconds > 0)) return;
  if (WaitThreadTimer(int64_t(milliseconds * 1000.0) * 10)) return;
  Sleep(DWORD(milliseconds));
}

int64_t PerformanceStampNs() {
  LARGE_INTEGER f, c;
  if (!QueryPerformanceFrequency(&f) || !QueryPerformanceCounter(&c) || f.QuadPart == 0) return 0;
  return int64_t(double(c.QuadPart) * 1e9 / double(f.QuadPart));
}

int64_t PerformanceTicks() {
  LARGE_INTEGER c;
  return QueryPerformanceCounter(&c) ? int64_t(c.QuadPart) : 0;
}

int64_t PerformanceTicksToNs(int64_t ticks) {
  static const double kNsPerTick = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) && f.QuadPart ? 1e9 / double(f.QuadPart) : 0.0;
  }();
  return int64_t(double(ticks) * kNsPerTick);
}

int64_t ElapsedMsSince(int64_t stampNs) { return (PerformanceStampNs() - stampNs) / 1000000; }

int64_t TickCountMs() { return int64_t(GetTickCount64()); }

namespace time_internal {

int DaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

double FieldsToOleDate(int year, int month, int day, int hour, int minute, int second, int millis) {
  auto clamp = [](int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; };
  SYSTEMTIME st{};
  st.wYear = WORD(clamp(year, 100, 9999));
  st.wMonth = WORD(clamp(month, 1, 12));
  st.wDay = WORD(clamp(day, 1, DaysInMonth(st.wYear, st.wMonth)));
  st.wHour = WORD(clamp(hour, 0, 23));
  st.wMinute = WORD(clamp(minute, 0, 59));
  st.wSecond = WORD(clamp(second, 0, 59));
  st.wMilliseconds = WORD(clamp(millis, 0, 999));
  double date = 0;
  if (!SystemTimeToVariantTime(&st, &date)) return kOleDateMin;
  // SystemTimeToVariantTime ignores milliseconds; add them back when given.
  if (millis > 0) date += (date >= 0 ? 1 : -1) * millis / 86400000.0;
  return date;
}

double CurrentLocalOleDate() {
  SYSTEMTIME st;
  GetLocalTime(&st);
  return FieldsToOleDate(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

bool OleDateToFields(double date, DateFields& out) {
  SYSTEMTIME st{};
  if (!VariantTimeToSystemTime(date, &st)) return false;
  out = {st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond};
  return true;
}

}  // namespace time_internal

double FileTimeToOleDateLocal(int64_t fileTime) {
  FILETIME ft, local;
  ft.dwLowDateTime = DWORD(uint64_t(fileTime));
  ft.dwHighDateTime = DWORD(uint64_t(fileTime) >> 32);
  SYSTEMTIME st;
  if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st)) return 0.0;
  return time_internal::FieldsToOleDate(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, 0);
}

}  // namespace zem
