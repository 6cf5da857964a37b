// The plug-in host benches' clock, fixture folder and fixture writer.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "bench/bench_timing.h"

inline double ZemBenchNowMs() { return zem::bench::NowMs(); }

inline void ZemBenchWriteText(const std::wstring& path, const std::string& text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  CloseHandle(f);
}

// <temp>\<name> with an plugins folder inside, as the program folder.
inline std::wstring ZemBenchProgramFolder(const wchar_t* name) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring dir = std::wstring(temp) + name;
  CreateDirectoryW(dir.c_str(), nullptr);
  CreateDirectoryW((dir + L"\\plugins").c_str(), nullptr);
  return dir;
}

// The median of `runs` runs of `calls` calls, in microseconds per call.
template <typename F>
double ZemBenchMedianUs(int runs, int calls, F f) {
  return zem::bench::Median(zem::bench::TimeBatchesUs(runs, calls, f));
}
