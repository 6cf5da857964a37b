// Times explorerlink's scan cycle and its candidate reply. The scan reads 20
// windows from the file source (the file read and parsed each time, as the
// scanner does), checks their folders, merges and adds 30 remembered
// folders and compares with the last list; the folders are real folders of
// a temporary tree. Median and worst of the runs.
#include <windows.h>
#include <objbase.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "plugins/explorerlink/explorerlink.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

std::string Escaped(const std::wstring& w) {
  std::string out;
  for (char c : EncodeUtf8(w)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

void Report(const char* what, std::vector<double> us) {
  std::sort(us.begin(), us.end());
  printf("%s: median %.1f us, worst %.1f us over %zu runs\n", what, us[us.size() / 2], us.back(), us.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring root = std::wstring(temp) + L"exlink-bench-" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(root.c_str(), nullptr);
  std::string windows = "[";
  std::vector<std::wstring> remembered, made;
  for (int i = 0; i < 50; ++i) {
    const std::wstring folder = root + L"\\folder " + std::to_wstring(i);
    CreateDirectoryW(folder.c_str(), nullptr);
    made.push_back(folder);
    if (i < 20) {
      windows += std::string(i ? "," : "") + "{\"class\":\"CabinetWClass\",\"path\":\"" + Escaped(folder) +
                 "\",\"location\":\"窗口 " + std::to_string(i) + "\"}";
    } else {
      remembered.push_back(folder);
    }
  }
  windows += "]";
  const std::wstring file = root + L"\\windows.json";
  HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD wrote = 0;
  WriteFile(h, windows.data(), static_cast<DWORD>(windows.size()), &wrote, nullptr);
  CloseHandle(h);
  SetEnvironmentVariableW(L"ZEM_DEBUG_EXPLORER_WINDOWS", file.c_str());
  std::unique_ptr<ShellWindowsSource> source = MakeShellWindowsSource();

  ScanSettings settings;
  settings.remember = true;
  settings.limit = 30;
  RecentFolderStore store;
  store.load = [&remembered] { return remembered; };
  store.save = [](const std::vector<std::wstring>&) {};
  ScannerState state;
  FolderList out;
  std::vector<double> scans;
  size_t offered = 0;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    if (ScanFolders(&state, *source, settings, store, &out)) offered = out.size();
    scans.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  printf("scan: %zu folders offered\n", offered);
  Report("one scan of 20 windows with 30 remembered folders", scans);

  FolderList hundred;
  for (int i = 0; i < 100; ++i)
    hundred.push_back(MakeFolderEntry(L"C:\\Data\\项目 " + std::to_wstring(i), L"项目 " + std::to_wstring(i)));
  SortFolders(&hundred);
  std::vector<double> builds;
  size_t bytes = 0;
  for (int r = 0; r < runs; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    bytes = BuildTagCandidates(hundred).size();
    builds.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  printf("candidates: %zu bytes\n", bytes);
  Report("BuildTagCandidates of 100 folders", builds);

  source.reset();
  DeleteFileW(file.c_str());
  for (const std::wstring& f : made) RemoveDirectoryW(f.c_str());
  RemoveDirectoryW(root.c_str());
  CoUninitialize();
  return 0;
}
