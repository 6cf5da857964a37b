// The system's part of a directory walk, shared by the benchmarks that set a
// walk against it: every folder of a tree listed once with FindFirstFileExW
// at the basic information level and FindNextFileW, entries counted,
// nothing else ("." and ".." left out, reparse points not entered).
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

namespace zem::bench {

// Entries below folder, which ends with a backslash.
inline int64_t EnumerateTree(const std::wstring& folder) {
  int64_t n = 0;
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileExW((folder + L"*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do {
    if (data.cFileName[0] == L'.' && (!data.cFileName[1] || (data.cFileName[1] == L'.' && !data.cFileName[2])))
      continue;
    ++n;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      n += EnumerateTree(folder + data.cFileName + L"\\");
  } while (FindNextFileW(h, &data));
  FindClose(h);
  return n;
}

}  // namespace zem::bench
