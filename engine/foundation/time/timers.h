// The engine's small time kit: a high-resolution waitable timer per thread
// and a precise sleep on it (the lock back-off, watchers and sync threads
// wait with it), a nanosecond stamp and millisecond stopwatch over the
// performance counter, file times as local OLE automation dates, and date
// texts through a template with the placeholders {年} {月} {日} {时} {分} {秒}.
#pragma once
#include <cstdint>

#include "engine/foundation/types.h"

namespace zem {

namespace rg_TolvarMoKuai_ShiJian {
// Owns one high-resolution waitable timer. A copy creates a timer of its own;
// Reset closes the timer and creates a fresh one.
class rg_GaoJingDuYanShiLei {
 public:
  rg_GaoJingDuYanShiLei();
  ~rg_GaoJingDuYanShiLei();
  rg_GaoJingDuYanShiLei(const rg_GaoJingDuYanShiLei&);
  rg_GaoJingDuYanShiLei& operator=(const rg_GaoJingDuYanShiLei&);
  void Reset();
  // The timer handle, null when the system refused to create it.
  void* timerHandle() const { return timerHandle_; }

 private:
  void* timerHandle_ = nullptr;
};
}  // namespace rg_TolvarMoKuai_ShiJian

// The calling thread's high-resolution timer, created on first use and kept
// until the thread ends; null when it could not be created (never retried).
void* ThreadHighResTimer();

// Waits `units100ns` (> 0) on the thread's timer; returns false (nothing
// waited) when the thread has no timer.
bool WaitThreadTimer(int64_t units100ns);

// Blocks the calling thread for about `milliseconds` (whole microseconds on
// the thread's timer; without one, Sleep of the truncated milliseconds, so a
// wait under 1 ms becomes Sleep(0)). 0 or less returns at once.
void SleepPrecise(double milliseconds);

// Nanosecond stamp from the performance counter (counter * 1e9 / frequency,
// in double precision, truncated); 0 when the counter cannot be read.
int64_t PerformanceStampNs();

// The raw performance counter (one read, no conversion) for steps timed in
// tight loops, and a count of its ticks in nanoseconds.
int64_t PerformanceTicks();
int64_t PerformanceTicksToNs(int64_t ticks);

// Milliseconds elapsed since a stamp from PerformanceStampNs (truncated
// toward zero). A stamp of 0 gives the counter's current time in ms.
int64_t ElapsedMsSince(int64_t stampNs);

// The system's 64-bit tick count in milliseconds.
int64_t TickCountMs();

// The local-time OLE automation date of a FILETIME value (100-ns units since
// 1601-01-01 UTC), milliseconds dropped; 0.0 when the conversion fails,
// -657434.0 (100-01-01) when the clamped fields cannot be converted.
double FileTimeToOleDateLocal(int64_t fileTime);
// The same under the name the file kit uses.
inline double FileTimeToLocalOleDate(int64_t fileTime) { return FileTimeToOleDateLocal(fileTime); }

// Calendar fields of a date, as the formatter fills them in.
struct DateFields {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// The template with its date placeholders filled (values below 10 with a
// leading "0"; other placeholders give nothing). A date within 1e-6 of -1
// gives an empty text; within 1e-6 of 0, the current local time is used.
// Dates are clamped to 100-01-01 .. 9999-12-31.
Text FormatDateTimeText(double date, const Text& templateText);

}  // namespace zem
