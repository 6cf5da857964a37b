// The run-count table: how often a file was run and when last, kept in the
// plug-in's data file "运行次数", with the window records and commands that
// read and change it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace ipccompat {

struct RunCountEntry {
  uint32_t count = 0;
  int64_t lastRun = 0;  // milliseconds since 1970-01-01 UTC, 0 = never
};

// The loader's bound, which every write keeps to; the table in memory keeps
// to it too (each entry counted as its line of the file), leaving out the
// entries run longest ago.
constexpr size_t kMaxRunCountFile = 4194304;
// The longest name taken from outside, in UTF-16 units (the longest path).
constexpr size_t kMaxRunCountName = 32767;
bool RunCountNameFits(const std::wstring& name);

RunCountEntry GetRunCount(const std::wstring& name);
int64_t GetLastRunTime(const std::wstring& name);
// A name longer than kMaxRunCountName changes nothing (and counts 0).
void SetRunCount(const std::wstring& name, uint32_t count, bool stamp);
uint32_t IncrementRunCount(const std::wstring& name);
// 记录运行次数 of the settings, read afresh.
bool IsRunCountEnabled();

enum class RunCountOp { Get, Set, Increment };
// WM_COPYDATA records 19 to 24.
LRESULT HandleRunCount(const COPYDATASTRUCT* record, bool wide, RunCountOp op);
// WM_USER 408 (write the table) and 409 (empty it and write it): 1 once the
// file is written, else 0. Both write over a file too large to load and 409
// over one that cannot be read; 408 keeps a file that cannot be read.
LRESULT WriteRunCountsCommand();
LRESULT ClearRunCountsCommand();

// "Now" of the stamps: the system clock, or a fixed instant a test sets.
void SetRunCountClock(int64_t fixedNowMs);

}  // namespace ipccompat
