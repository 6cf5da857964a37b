// The console child the process slot's tests run. Its arguments, in order:
//   out <text>   writes text to standard output    err <text>  to standard error
//   big <n>      writes n bytes of 'x' to standard output
//   raw <hex>    writes the bytes given in hexadecimal to standard output
//   args         writes each following argument in brackets, then stops
//   cwd          writes the current folder
//   grandchild   starts itself with "hang", inheriting the output handles
//   hang         sleeps until killed
//   sleep <ms>   sleeps that long
//   exit <n>     ends with exit code n
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    std::wstring a = argv[i];
    if (a == L"out" && i + 1 < argc) {
      fwprintf(stdout, L"%ls", argv[++i]);
    } else if (a == L"err" && i + 1 < argc) {
      fwprintf(stderr, L"%ls", argv[++i]);
    } else if (a == L"big" && i + 1 < argc) {
      long n = wcstol(argv[++i], nullptr, 10);
      std::string block(65536, 'x');
      for (; n > 0; n -= 65536) fwrite(block.data(), 1, n < 65536 ? n : 65536, stdout);
    } else if (a == L"raw" && i + 1 < argc) {
      std::wstring hex = argv[++i];
      for (size_t k = 0; k + 1 < hex.size(); k += 2) fputc(static_cast<int>(wcstol(hex.substr(k, 2).c_str(), nullptr, 16)), stdout);
    } else if (a == L"args") {
      for (++i; i < argc; ++i) fwprintf(stdout, L"[%ls]", argv[i]);
    } else if (a == L"cwd") {
      wchar_t dir[1024];
      GetCurrentDirectoryW(1024, dir);
      fwprintf(stdout, L"%ls", dir);
    } else if (a == L"grandchild") {
      wchar_t self[1024];
      GetModuleFileNameW(nullptr, self, 1024);
      std::wstring line = L"\"" + std::wstring(self) + L"\" hang";
      STARTUPINFOW si{sizeof si};
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
      si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
      PROCESS_INFORMATION pi{};
      if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        fwprintf(stdout, L"started");
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
      }
    } else if (a == L"hang") {
      fflush(stdout);
      Sleep(INFINITE);
    } else if (a == L"sleep" && i + 1 < argc) {
      fflush(stdout);
      Sleep(static_cast<DWORD>(wcstoul(argv[++i], nullptr, 10)));
    } else if (a == L"exit" && i + 1 < argc) {
      fflush(stdout);
      fflush(stderr);
      return static_cast<int>(wcstol(argv[++i], nullptr, 10));
    }
  }
  return 0;
}
