// runchild: a console helper for tests that start processes. Its arguments,
// read in order:
//   --print-args        prints every argument (this one included) one a line
//   --out N / --err N   writes N bytes ('x') to stdout or stderr
//   --write PATH TEXT   writes TEXT into the file PATH
//   --sleep MS          sleeps
//   --grandchild MS     starts itself sleeping MS in a process of its own
//   --hold-clipboard MS PATH  opens the clipboard, creates the file PATH, waits MS, closes it
//   --exit CODE         exits with CODE at once
// Without --exit it exits 0 after the last argument.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void WriteBytes(HANDLE h, long long n) {
  char chunk[4096];
  for (char& c : chunk) c = 'x';
  DWORD written = 0;
  while (n > 0) {
    const DWORD part = static_cast<DWORD>(n < 4096 ? n : 4096);
    if (!WriteFile(h, chunk, part, &written, nullptr) || written == 0) return;
    n -= written;
  }
}

void PrintLine(const std::wstring& text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                        nullptr, nullptr);
  std::string utf8(bytes, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), utf8.data(), bytes, nullptr, nullptr);
  utf8 += '\n';
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
}

void StartGrandchild(const wchar_t* ms) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring line = std::wstring(L"\"") + self + L"\" --sleep " + ms;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (CreateProcessW(self, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi)) {
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    const bool more = i + 1 < argc;
    if (a == L"--print-args") {
      for (int j = 0; j < argc; ++j) PrintLine(argv[j]);
    } else if (a == L"--out" && more) {
      WriteBytes(GetStdHandle(STD_OUTPUT_HANDLE), wcstoll(argv[++i], nullptr, 10));
    } else if (a == L"--err" && more) {
      WriteBytes(GetStdHandle(STD_ERROR_HANDLE), wcstoll(argv[++i], nullptr, 10));
    } else if (a == L"--write" && i + 2 < argc) {
      const wchar_t* path = argv[++i];
      const std::wstring text = argv[++i];
      HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(h, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
        CloseHandle(h);
      }
    } else if (a == L"--sleep" && more) {
      Sleep(static_cast<DWORD>(_wtol(argv[++i])));
    } else if (a == L"--grandchild" && more) {
      StartGrandchild(argv[++i]);
    } else if (a == L"--hold-clipboard" && i + 2 < argc) {
      const DWORD ms = static_cast<DWORD>(_wtol(argv[++i]));
      const wchar_t* marker = argv[++i];
      if (!OpenClipboard(nullptr)) return 2;
      CloseHandle(CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
      Sleep(ms);
      CloseClipboard();
    } else if (a == L"--exit" && more) {
      return _wtoi(argv[i + 1]);
    }
  }
  return 0;
}
