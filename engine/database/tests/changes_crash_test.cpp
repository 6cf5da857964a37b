// A real crash inside a database mutation (in a child process): the report
// it leaves names that mutation's function tag as "出错位置".
#include <gtest/gtest.h>

#include <string>

#include "engine/database/changes/changes_internal.h"
#include "engine/foundation/types.h"
#include "engine/foundation/win32.h"

namespace {

using zem::Text;

Text ReadUtf8(const Text& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return Text();
  std::string bytes(GetFileSize(h, nullptr), '\0');
  DWORD read = 0;
  ReadFile(h, bytes.data(), DWORD(bytes.size()), &read, nullptr);
  CloseHandle(h);
  Text text(bytes.size(), L'\0');
  const int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), int(bytes.size()), text.data(), int(text.size()));
  text.resize(n > 0 ? size_t(n) : 0);
  return text;
}

// Runs a copy of the child in a fresh folder; its exit code and the report.
struct ChildRun {
  DWORD code = 0xFFFFFFF0u;
  Text report;
};

ChildRun RunChild(const wchar_t* mode) {
  ChildRun run;
  wchar_t buffer[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, buffer);
  const Text folder = Text(buffer) + L"zem_dbcrash_" + std::to_wstring(GetCurrentProcessId()) + L"_" + mode + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  const Text self(buffer);
  const Text child = self.substr(0, self.rfind(L'\\') + 1) + L"engine_database_changes_crash_child.exe";
  const Text copy = folder + L"child.exe";
  const Text reportPath = folder + L"zemlok_捕获崩溃0.txt";
  DeleteFileW(reportPath.c_str());
  if (!CopyFileW(child.c_str(), copy.c_str(), FALSE)) return run;
  Text command = L"\"" + copy + L"\" " + mode;
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  if (CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &pi)) {
    if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &run.code);
    else TerminateProcess(pi.hProcess, 99);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  run.report = ReadUtf8(reportPath);
  DeleteFileW(reportPath.c_str());
  DeleteFileW(copy.c_str());
  RemoveDirectoryW(folder.c_str());
  return run;
}

TEST(ChangesCrash, TheReportNamesTheMutation) {
  using namespace rg_Zemlok_ShuJuKu::changes;
  struct Case {
    const wchar_t* mode;
    const wchar_t* tag;
  };
  const Case cases[] = {{L"add", kFnAddChangedFile}, {L"delete", kFnDeleteRows}};
  for (const Case& c : cases) {
    const ChildRun run = RunChild(c.mode);
    EXPECT_NE(run.code, 0u) << c.mode;
    EXPECT_LT(run.code, 0xFFFFFFF0u) << c.mode << ": the child did not run";
    ASSERT_FALSE(run.report.empty()) << c.mode;
    EXPECT_NE(run.report.find(L"出错位置: " + Text(c.tag) + L"\r\n"), Text::npos) << c.mode;
    EXPECT_NE(run.report.find(L"内存出错原因: 写入非法地址\r\n"), Text::npos) << c.mode;
  }
}

}  // namespace
