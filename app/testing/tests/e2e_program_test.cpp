// The end-to-end runner's stack dump of a program that does not answer.
#include <gtest/gtest.h>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/testing/e2e_program.h"

namespace {

// cmd.exe waiting for a line on a pipe nobody writes to.
struct WaitingChild {
  PROCESS_INFORMATION pi{};
  HANDLE writeEnd = nullptr;
  bool Start() {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return false;
    SetHandleInformation(writeEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = readEnd;
    si.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    si.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    std::wstring cl = L"cmd.exe /c set /p line=";
    const bool ok = CreateProcessW(nullptr, cl.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi);
    CloseHandle(readEnd);
    return ok;
  }
  ~WaitingChild() {
    if (pi.hProcess) {
      TerminateProcess(pi.hProcess, 0);
      WaitForSingleObject(pi.hProcess, 5000);
      CloseHandle(pi.hProcess);
      CloseHandle(pi.hThread);
    }
    if (writeEnd) CloseHandle(writeEnd);
  }
};

// "bt all" walks every process of the prefix: the tests' shared prefix runs
// dozens beside this one (8-20 s on two processors), a case's own a few.
constexpr int kDumpMs = 60000;

TEST(E2eProgram, StacksOfARunningProcessAreDumped) {
  WaitingChild child;
  ASSERT_TRUE(child.Start());
  Sleep(300);
  ASSERT_EQ(WaitForSingleObject(child.pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  const std::wstring path = ZemExeDir() + L"\\stacks-test.txt";
  const DWORD start = GetTickCount();
  ASSERT_TRUE(ZemE2eDumpStacks(child.pi.dwProcessId, path, kDumpMs)) << ZemE2eReadAll(path);
  const std::string text = ZemE2eReadAll(path);
  EXPECT_NE(text.find("Backtracing for thread"), std::string::npos) << text;
  EXPECT_NE(text.find("cmd.exe"), std::string::npos) << text;
  EXPECT_LT(GetTickCount() - start, static_cast<DWORD>(kDumpMs));
  // Detached, not ended: the program still runs after its stacks were taken.
  EXPECT_EQ(WaitForSingleObject(child.pi.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  DeleteFileW(path.c_str());
}

TEST(E2eProgram, NoStacksOfAProcessThatIsGone) {
  const std::wstring path = ZemExeDir() + L"\\stacks-gone.txt";
  EXPECT_FALSE(ZemE2eDumpStacks(0xFFFFFFF0ul, path, kDumpMs)) << ZemE2eReadAll(path);
  DeleteFileW(path.c_str());
}

}  // namespace
