// The plug-in host benches' clock, fixture folder and fixture writer.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "app/shell/win32.h"

inline double ZemBenchNowMs() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(freq.QuadPart);
}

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
  std::vector<double> times;
  for (int r = 0; r < runs; ++r) {
    const double start = ZemBenchNowMs();
    for (int i = 0; i < calls; ++i) f();
    times.push_back((ZemBenchNowMs() - start) * 1000.0 / calls);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}
