// Tests of the crash handler under Wine: synthetic exceptions handed to
// WriteCrashReport (reports go to a fresh folder per test), the exception
// switch, the stack walk, and one real crash of a child process.
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "engine/foundation/crash/crash_report.h"
#include "engine/foundation/crash/exception_switch.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

using zem::Text;

// GetTempPathW ends its result with a backslash, so callers append a name directly.
Text TempRoot() {
  wchar_t base[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, base);
  return Text(base);
}

// A fresh folder named for this process and test.
class ScratchFolder {
 public:
  // The process id keeps test programs running at the same time apart, and the name keeps tests
  // within one program apart. Cleaning first removes files left by an earlier process with the
  // same id; in that case CreateDirectoryW fails harmlessly because the folder already exists.
  explicit ScratchFolder(const wchar_t* name) {
    path_ = TempRoot() + L"zem_crash_" + std::to_wstring(GetCurrentProcessId()) + L"_" + name + L"\\";
    Clean();
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  // RemoveDirectoryW only removes an empty folder, so the files have to go first.
  ~ScratchFolder() {
    Clean();
    RemoveDirectoryW(path_.c_str());
  }
  const Text& path() const { return path_; }
  bool Has(const Text& name) const { return GetFileAttributesW((path_ + name).c_str()) != INVALID_FILE_ATTRIBUTES; }
  // Counts each plain file whatever its name, so an unexpected file fails a test as surely as a
  // missing report.
  int Count() const {
    int n = 0;
    ForEach([&](const Text&) { ++n; });
    return n;
  }
  // The UTF-8 file decoded; empty when missing.
  Text Read(const Text& name) const {
    HANDLE h = CreateFileW((path_ + name).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return Text();
    std::string bytes(GetFileSize(h, nullptr), '\0');
    DWORD read = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(h);
    // UTF-8 never takes fewer bytes than the UTF-16 form has units, so the byte count is a large
    // enough buffer; the resize below cuts it to the units really written. An empty file also
    // reads as empty text, so use Has to tell it from a missing one.
    Text text(bytes.size(), L'\0');
    int n = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                                static_cast<int>(text.size()));
    text.resize(n > 0 ? n : 0);
    return text;
  }
  void Touch(const Text& name) const {
    HANDLE h = CreateFileW((path_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
  }

 private:
  template <class F>
  void ForEach(F f) const {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path_ + L"*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return;
    // FindFirstFileW has already filled in the first entry, so it is handled before FindNextFileW
    // is asked for more.
    do {
      // Skipping directories also drops the "." and ".." entries.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) f(Text(data.cFileName));
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  void Clean() {
    ForEach([&](const Text& name) { DeleteFileW((path_ + name).c_str()); });
  }
  Text path_;
};

// A synthetic exception as the system would hand it to a filter.
struct FakeException {
  EXCEPTION_RECORD record = {};
  CONTEXT context = {};
  // Points into this same object. A copy would still refer to the original's record and context,
  // so the tests build each one in place and pass its own address on.
  EXCEPTION_POINTERS pointers = {&record, &context};
  FakeException(uint32_t code, std::initializer_list<ULONG_PTR> parameters = {}, void* address = nullptr) {
    record.ExceptionCode = code;
    // The default address is a function linked into this test program, which lets the module
    // lookup in the report find a known file.
    record.ExceptionAddress = address ? address : reinterpret_cast<void*>(&WriteCrashReport);
    // Stores a parameter and counts it in one step: {1, 0x10} leaves NumberParameters at 2. The
    // array has room for 15 and the length is not checked here.
    for (ULONG_PTR p : parameters) record.ExceptionInformation[record.NumberParameters++] = p;
  }
};

// The report folder, the capture marker and the recorded boxes are shared by the whole process,
// and the function stack by the thread, so each test has to start and end with them reset.
class CrashReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taking the boxes also empties the record, so boxes from an earlier test don't count in this
    // one.
    zem::TakeRecordedMessageBoxes();
    CurrentFunctionStack().Clear();
  }
  void TearDown() override {
    // The test's ScratchFolder is a local and is already deleted here, so the setting must not
    // keep pointing at it.
    SetCrashReportFolder(Text());
    CrashCaptureMarker = 0;
    CurrentFunctionStack().Clear();
  }
};

const wchar_t kTracedTag[] = L"{5A5A5A5A-1111-2222-3333-444444444444}";

// Gives empty text when the clipboard can't be opened or holds no Unicode text. The handle stays
// the clipboard's property: it is unlocked after the copy but not freed.
Text ClipboardText() {
  Text text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      text = p;
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

// The one test whose reports are shown and copied (the clipboard is shared
// by every process of the prefix, so only one test writes it).
TEST_F(CrashReportTest, FullReportsAreFiledNumberedShownAndCopied) {
  ScratchFolder folder(L"full");
  SetCrashReportFolder(folder.path());
  // A nonzero marker turns function tracking on without installing a filter; without it the tag
  // below would push nothing and the report would have no position.
  CrashCaptureMarker = 1;
  {
    ZEM_FUNCTION_TAG(kTracedTag);
    // Parameter 1 means a write and 0x10 is the address written to, which gives 写入非法地址 in the
    // report.
    FakeException violation(0xC0000005u, {1, 0x10});
    // The handler only records the exception and then lets the search for another handler go on.
    EXPECT_EQ(WriteCrashReport(&violation.pointers), EXCEPTION_CONTINUE_SEARCH);
    Text clipboard = ClipboardText();
    Text report = folder.Read(L"zemlok_捕获崩溃0.txt");
    ASSERT_FALSE(report.empty());
    EXPECT_EQ(clipboard, report);
    EXPECT_NE(report.find(L"异常信息: 非法内存访问 [EXCEPTION_ACCESS_VIOLATION]"), Text::npos);
    EXPECT_NE(report.find(L"内存出错原因: 写入非法地址\r\n"), Text::npos);
    EXPECT_NE(report.find(L"出错位置: {5A5A5A5A-1111-2222-3333-444444444444}\r\n"), Text::npos);
    EXPECT_NE(report.find(L"是否为主线程: true\r\n"), Text::npos);
    EXPECT_NE(report.find(L"线程ID: " + std::to_wstring(GetCurrentThreadId()) + L"\r\n"), Text::npos);
    // The faulting address lies in this test program.
    wchar_t exe[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    EXPECT_NE(report.find(L"异常模块: " + Text(exe) + L"\r\n"), Text::npos);
    // The function stack went into the report and the stack is now empty.
    EXPECT_NE(report.find(L"\"运行位置\": \"{5A5A5A5A-1111-2222-3333-444444444444}\""), Text::npos);
    // Writing the report empties the stack while this block's guard is still alive. The guard's
    // later pop finds nothing and leaves the stack empty.
    EXPECT_TRUE(CurrentFunctionStack().Empty());

    auto boxes = zem::TakeRecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"点击确定后复制");
    EXPECT_EQ(boxes[0].type, static_cast<unsigned>(MB_OK | MB_ICONERROR));
    EXPECT_EQ(boxes[0].text, report);
  }
  // No parameters this time, so the memory error line stays empty. The code is a full one and adds
  // a second file, number 1, and one more box.
  FakeException unknown(0xE0000001u);
  EXPECT_EQ(WriteCrashReport(&unknown.pointers), EXCEPTION_CONTINUE_SEARCH);
  Text second = folder.Read(L"zemlok_捕获崩溃1.txt");
  EXPECT_NE(second.find(L"异常信息: 未知异常: (-536870911)\r\n"), Text::npos);
  EXPECT_NE(second.find(L"内存出错原因: \r\n"), Text::npos);
  EXPECT_EQ(folder.Count(), 2);
  EXPECT_EQ(zem::TakeRecordedMessageBoxes().size(), 1u);
}

TEST_F(CrashReportTest, QuietCodesWriteTheFileOnly) {
  ScratchFolder folder(L"quiet");
  SetCrashReportFolder(folder.path());
  for (uint32_t code : {0x80000003u, 0x80000004u, 0xC0000091u, 0xC0000093u, 0x40010006u, 0x4001000Au}) {
    FakeException e(code);
    EXPECT_EQ(WriteCrashReport(&e.pointers), EXCEPTION_CONTINUE_SEARCH);
  }
  // One file per code, numbered 0 to 5; the breakpoint came first and is therefore in file 0.
  EXPECT_EQ(folder.Count(), 6);
  EXPECT_NE(folder.Read(L"zemlok_捕获崩溃0.txt").find(L"软件断点 [EXCEPTION_BREAKPOINT]"), Text::npos);
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
}

TEST_F(CrashReportTest, CxxThrowsWriteNothing) {
  ScratchFolder folder(L"throw");
  SetCrashReportFolder(folder.path());
  for (uint32_t code : {0xE06D7363u, 0x20474343u, 0x21474343u, 0x22474343u}) {
    FakeException e(code);
    EXPECT_EQ(WriteCrashReport(&e.pointers), EXCEPTION_CONTINUE_SEARCH);
  }
  EXPECT_EQ(folder.Count(), 0);
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
}

TEST_F(CrashReportTest, NumbersContinueAfterReportsAlreadyInTheFolder) {
  ScratchFolder folder(L"numbers");
  SetCrashReportFolder(folder.path());
  folder.Touch(L"zemlok_捕获崩溃3.txt");
  folder.Touch(L"zemlok_捕获崩溃7.txt");
  folder.Touch(L"zemlok_捕获崩溃x9.txt");  // not a report name
  FakeException e(0x80000003u);
  WriteCrashReport(&e.pointers);
  // The next number is one above the highest found: 7 gives 8. The gaps at 0 to 2 and 4 to 6 are
  // not filled, and x9 is ignored because its number doesn't parse.
  EXPECT_TRUE(folder.Has(L"zemlok_捕获崩溃8.txt"));
  // A report written by someone else meanwhile is never replaced.
  folder.Touch(L"zemlok_捕获崩溃9.txt");
  folder.Touch(L"zemlok_捕获崩溃10.txt");
  WriteCrashReport(&e.pointers);
  EXPECT_TRUE(folder.Has(L"zemlok_捕获崩溃11.txt"));
  // Still the empty file made by Touch: numbers 9 and 10 were taken, so the report moved on to 11
  // without writing into either.
  EXPECT_TRUE(folder.Read(L"zemlok_捕获崩溃10.txt").empty());
}

TEST_F(CrashReportTest, UntracedUnnamedThreadGivesEmptyNameAndPosition) {
  ScratchFolder folder(L"untraced");
  SetCrashReportFolder(folder.path());
  // A new thread starts with no name and an empty function stack, and it is not the main thread.
  std::thread([] {
    FakeException e(0x80000003u);
    WriteCrashReport(&e.pointers);
  }).join();
  Text report = folder.Read(L"zemlok_捕获崩溃0.txt");
  EXPECT_TRUE(report.starts_with(L"线程名称: \r\n"));
  EXPECT_NE(report.find(L"\r\n出错位置: \r\n"), Text::npos);
  EXPECT_NE(report.find(L"是否为主线程: false\r\n"), Text::npos);
  EXPECT_NE(report.find(L"TBB线程类型: 无\r\n"), Text::npos);
  EXPECT_NE(report.find(L"线程运行时间: \r\n"), Text::npos);
  // The stack walk's last line is followed directly by the empty JSON array.
  EXPECT_TRUE(report.ends_with(L"\r\n[]"));
  EXPECT_NE(report.find(L"调用栈信息: \r\n             #00 "), Text::npos);
}

TEST_F(CrashReportTest, NamedThreadsWithTbbKindsWriteTheirOwnFiles) {
  ScratchFolder folder(L"threads");
  SetCrashReportFolder(folder.path());
  SetCrashReportTbbKindSource([] { return int32_t{2}; });
  // A thread's name is kept by address, so the strings must outlive the threads. Static storage
  // also lets the lambda use them without a capture.
  static const wchar_t kNames[4][8] = {L"线程一", L"线程二", L"线程三", L"线程四"};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([i] {
      SetCurrentThreadName(kNames[i]);
      FakeException e(0x80000003u);
      WriteCrashReport(&e.pointers);
    });
  }
  // All threads must be done before the kind source is reset and the files are counted.
  for (auto& t : threads) t.join();
  SetCrashReportTbbKindSource(nullptr);
  ASSERT_EQ(folder.Count(), 4);
  // Which thread gets which number is left to chance, so the loop looks for any of the names in
  // each file and adds up the matches.
  int named = 0;
  for (int n = 0; n < 4; ++n) {
    Text report = folder.Read(CrashReportFileName(n));
    EXPECT_NE(report.find(L"TBB线程类型: 调用线程\r\n"), Text::npos);
    for (const auto& name : kNames)
      if (report.starts_with(L"线程名称: " + Text(name) + L"\r\n")) ++named;
  }
  EXPECT_EQ(named, 4);
}

// 7 is none of the values a filter normally returns (-1, 0 or 1), so seeing it come back proves
// that this filter was called and its result passed on.
long __stdcall ThreadNamingFilter(_EXCEPTION_POINTERS*) { return 7; }

TEST_F(CrashReportTest, ThreadNamingCodesGoToThePreviousFilter) {
  ScratchFolder folder(L"naming");
  SetCrashReportFolder(folder.path());
  // Has to be installed before the capture is enabled, so that EnableCrashCapture finds it as the
  // previous filter.
  LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(&ThreadNamingFilter);
  EXPECT_EQ(EnableCrashCapture(0, nullptr), &ThreadNamingFilter);
  EXPECT_EQ(RememberedPreviousFilter(), &ThreadNamingFilter);
  EXPECT_EQ(CrashCaptureMarker.load(), reinterpret_cast<uintptr_t>(&ThreadNamingFilter));
  FakeException naming(0x406D1388u);
  EXPECT_EQ(WriteCrashReport(&naming.pointers), 7);
  FakeException other(0x406D7368u);
  EXPECT_EQ(WriteCrashReport(&other.pointers), 7);
  EXPECT_EQ(folder.Count(), 0);

  DisableCrashCapture();
  EXPECT_EQ(CrashCaptureMarker.load(), 0u);
  // The previous filter is back in place and still remembered.
  EXPECT_EQ(SetUnhandledExceptionFilter(original), &ThreadNamingFilter);
  // Forwarding uses the remembered pointer, so it works even after the capture was switched off.
  EXPECT_EQ(WriteCrashReport(&naming.pointers), 7);
}

TEST_F(CrashReportTest, SwitchOnWithoutAPreviousFilterStillTracks) {
  LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(nullptr);
  EXPECT_EQ(EnableCrashCapture(0, nullptr), nullptr);
  // With a previous filter the marker holds its address. With none that would be 0, which means
  // off, so another nonzero value must be stored.
  EXPECT_NE(CrashCaptureMarker.load(), 0u);
  {
    ZEM_FUNCTION_TAG(kTracedTag);
    EXPECT_EQ(CurrentFunctionTag(), kTracedTag);
  }
  // Enabling again undoes the first capture before installing the new one.
  EXPECT_EQ(EnableCrashCapture(0, &ThreadNamingFilter), nullptr);
  // SetUnhandledExceptionFilter returns the filter it replaces, so setting the same one again
  // reads the current filter without changing it. This shows that the second argument of
  // EnableCrashCapture was installed.
  EXPECT_EQ(SetUnhandledExceptionFilter(&ThreadNamingFilter), &ThreadNamingFilter);
  DisableCrashCapture();
  EXPECT_EQ(CrashCaptureMarker.load(), 0u);
  EXPECT_EQ(SetUnhandledExceptionFilter(original), nullptr);
  DisableCrashCapture();  // already off: nothing happens
}

// Handles the test's own raised floating-point overflow after the capture
// handler has seen it (a raised breakpoint is special to Wine's dispatcher).
long __stdcall ContinueAfterRaisedOverflow(_EXCEPTION_POINTERS* e) {
  // Code, parameter count and the 0x5EED value must all match, so a real overflow elsewhere in the
  // program is not swallowed.
  return e->ExceptionRecord->ExceptionCode == 0xC0000091u && e->ExceptionRecord->NumberParameters == 1 &&
                 e->ExceptionRecord->ExceptionInformation[0] == 0x5EED
             ? EXCEPTION_CONTINUE_EXECUTION
             : EXCEPTION_CONTINUE_SEARCH;
}

TEST_F(CrashReportTest, VectoredCaptureFilesFirstChanceExceptionsButNotCxxThrows) {
  ScratchFolder folder(L"vectored");
  SetCrashReportFolder(folder.path());
  LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(nullptr);
  // The 0 puts this handler at the end of the list. It ends the search when it accepts an
  // exception, so the capture handler has to run before it to see anything.
  PVOID last = AddVectoredExceptionHandler(0, &ContinueAfterRaisedOverflow);
  EnableCrashCapture(1, nullptr);
  int caught = 0;
  for (int i = 0; i < 3; ++i) {
    try {
      throw std::runtime_error("handled");
    } catch (const std::exception&) {
      ++caught;
    }
  }
  EXPECT_EQ(folder.Count(), 0);
  // An exception that a later handler deals with is still seen and filed.
  const ULONG_PTR seed = 0x5EED;
  // Flags of 0 make the exception continuable, so the handler above can resume right after this
  // call. The code is a quiet one: a file but no box.
  RaiseException(0xC0000091u, 0, 1, &seed);
  DisableCrashCapture();
  RemoveVectoredExceptionHandler(last);
  SetUnhandledExceptionFilter(original);
  EXPECT_EQ(caught, 3);
  EXPECT_EQ(folder.Count(), 1);
  EXPECT_NE(folder.Read(L"zemlok_捕获崩溃0.txt").find(L"超出精度范围1 [EXCEPTION_FLT_OVERFLOW]"), Text::npos);
  EXPECT_TRUE(zem::TakeRecordedMessageBoxes().empty());
  // Once disabled, nothing more is filed.
  last = AddVectoredExceptionHandler(0, &ContinueAfterRaisedOverflow);
  // The test's own handler is still needed here; with the capture off, nothing else would stop
  // this exception from ending the program.
  RaiseException(0xC0000091u, 0, 1, &seed);
  RemoveVectoredExceptionHandler(last);
  EXPECT_EQ(folder.Count(), 1);
}

TEST(CrashStackWalk, LinesNameModulesWithinTheBudget) {
  Text walk = FormatStackWalk();
  ASSERT_FALSE(walk.empty());
  EXPECT_TRUE(walk.starts_with(L"#00 engine_foundation_crash_tests.exe+0x"));
  int lines = 0;
  // Stepping two characters past each match keeps the same line break from being found again.
  for (size_t p = 0; (p = walk.find(L"\r\n", p)) != Text::npos; p += 2) ++lines;
  EXPECT_GE(lines, 2);
  EXPECT_LE(lines, 30);
  EXPECT_LE(walk.size(), 6000u);
  EXPECT_TRUE(walk.ends_with(L"\r\n"));
  EXPECT_EQ(ModuleOfAddress(nullptr), L"");
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  EXPECT_EQ(ModuleOfAddress(reinterpret_cast<void*>(&FormatStackWalk)), Text(exe));
}

// Runs a copy of the crash child in `folder` and returns its exit code.
DWORD RunChild(const ScratchFolder& folder, const wchar_t* mode) {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  Text self(exe);
  // The + 1 keeps the backslash, so the child is looked up beside this test program.
  Text child = self.substr(0, self.rfind(L'\\') + 1) + L"engine_foundation_crash_child.exe";
  // The child leaves its reports in the folder of its own program, so running a copy from the
  // scratch folder keeps them where the test can read and clean them.
  Text copy = folder.path() + L"crash_child.exe";
  if (!CopyFileW(child.c_str(), copy.c_str(), FALSE)) return 0xFFFFFFF0u;
  // The path is quoted because it may hold spaces. The mode becomes the child's argv[1].
  // CreateProcessW may write to the command line, so it needs this modifiable buffer and not a
  // literal.
  Text command = L"\"" + copy + L"\" " + mode;
  STARTUPINFOW si = {sizeof(si)};
  PROCESS_INFORMATION pi = {};
  if (!CreateProcessW(copy.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.path().c_str(), &si,
                      &pi))
    return 0xFFFFFFF1u;
  // Stays in place when the wait doesn't succeed within 60 seconds. Together with the two values
  // above it forms the range from 0xFFFFFFF0 up, which callers read as "the child did not run
  // properly".
  DWORD code = 0xFFFFFFF2u;
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &code);
  else TerminateProcess(pi.hProcess, 99);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  // Removes the program file so that Count on the folder sees reports only.
  DeleteFileW(copy.c_str());
  return code;
}

TEST(CrashChild, RealCrashLeavesAReportNamingTheCrashingFunction) {
  ScratchFolder folder(L"child_write");
  DWORD code = RunChild(folder, L"write");
  // The child returns 0 only if the bad write went through, so a nonzero code shows that it really
  // failed.
  EXPECT_NE(code, 0u);
  EXPECT_LT(code, 0xFFFFFFF0u) << "child did not run";
  Text report = folder.Read(L"zemlok_捕获崩溃0.txt");
  ASSERT_FALSE(report.empty());
  EXPECT_TRUE(report.starts_with(L"线程名称: 崩溃测试线程\r\n"));
  EXPECT_NE(report.find(L"内存出错原因: 写入非法地址\r\n"), Text::npos);
  EXPECT_NE(report.find(L"出错位置: {C0FFEE00-1234-4ABC-9DEF-00000000C0DE}\r\n"), Text::npos);
  EXPECT_NE(report.find(L"异常模块: " + folder.path() + L"crash_child.exe\r\n"), Text::npos);
  // Innermost first: the crashing function before its caller.
  size_t inner = report.find(L"\"运行位置\": \"{C0FFEE00-1234-4ABC-9DEF-00000000C0DE}\"");
  size_t outer = report.find(L"\"运行位置\": \"{CA11E500-1234-4ABC-9DEF-00000000CA11}\"");
  ASSERT_NE(inner, Text::npos);
  ASSERT_NE(outer, Text::npos);
  EXPECT_LT(inner, outer);
  // The value the child stored in its frame's table just before the write, which shows that the
  // table reaches the report along with the tag.
  EXPECT_NE(report.find(L"\"ID\": 5"), Text::npos);
  EXPECT_NE(report.find(L"#00 crash_child.exe+0x"), Text::npos);
}

// The child throws twice: the first exception is caught, the second ends the process. Neither may
// leave a file, although vectored capture is on.
TEST(CrashChild, UncaughtCxxThrowLeavesNoReport) {
  ScratchFolder folder(L"child_throw");
  DWORD code = RunChild(folder, L"throw");
  EXPECT_NE(code, 0u);
  EXPECT_LT(code, 0xFFFFFFF0u) << "child did not run";
  EXPECT_FALSE(folder.Has(L"zemlok_捕获崩溃0.txt"));
  EXPECT_EQ(folder.Count(), 0);
}

}  // namespace
}  // namespace rg_TolvarMoKuai_YiChangBuHuo
