// Tests of the pure parts of the crash report: exception and memory texts,
// code classes, the template and report file names.
#include <gtest/gtest.h>

#include "engine/foundation/crash/crash_report.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

// Codes found in the table come back as a fixed text; a code outside it is formatted as a number,
// so the function returns a usable text for each code tried here.
TEST(CrashReportTexts, DescribesKnownAndUnknownCodes) {
  EXPECT_EQ(DescribeExceptionCode(0xC0000005u),
            L"非法内存访问 [EXCEPTION_ACCESS_VIOLATION]: ✅致命 读/写空指针、已释放内存、只读内存写入等");
  EXPECT_EQ(DescribeExceptionCode(0x80000003u), L"软件断点 [EXCEPTION_BREAKPOINT]:（调试用）__debugbreak()、int 3、调试器设置断点");
  EXPECT_EQ(DescribeExceptionCode(0x4001000Au), L"输出调试文本W [DBG_PRINTEXCEPTION_WIDE_C]: 没有调试器接管则会触发");
  EXPECT_EQ(DescribeExceptionCode(0x000006BAu), L"RPC服务器不可用 [RPC_S_SERVER_UNAVAILABLE]: 可能的原因有点多");
  // Outside the table: the code as a signed decimal number.
  EXPECT_EQ(DescribeExceptionCode(0xE0000001u), L"未知异常: (-536870911)");
  // With the top bit clear the number stays positive: 0x12345 is 65536 + 9029 = 74565. 0xE0000001
  // above has the bit set, so it reads as 3758096385 - 4294967296 = -536870911.
  EXPECT_EQ(DescribeExceptionCode(0x12345u), L"未知异常: (74565)");
  EXPECT_EQ(DescribeExceptionCode(0x20474343u), L"未知异常: (541541187)");
}

// The first exception parameter of an access violation tells the kind of access: 0 for a read, 1
// for a write, 8 for execution. Another value such as 3 gives an empty text, not a guess.
TEST(CrashReportTexts, MemoryErrorOnlyForAccessViolations) {
  struct Case {
    uint32_t code;
    // Stands for the record's NumberParameters. With a count of 1 even a valid first parameter of
    // 1 is ignored.
    uint32_t count;
    uint64_t first;
    const wchar_t* text;
  } cases[] = {
      {0xC0000005u, 2, 0, L"读取非法地址"},
      {0xC0000005u, 2, 1, L"写入非法地址"},
      {0xC0000005u, 2, 8, L" DEP（数据执行保护）违规（执行了非代码页）"},
      {0xC0000005u, 2, 3, L""},
      {0xC0000005u, 1, 1, L""},  // too few parameters
      {0xC0000006u, 2, 1, L""},  // not an access violation
  };
  for (const Case& c : cases) EXPECT_EQ(DescribeMemoryError(c.code, c.count, c.first), c.text);
}

// The kind decides what WriteCrashReport does with a code, so moving a code between kinds changes
// which exceptions leave files or open a box. 0xE0000001 has no text in the table and is still
// kFull.
TEST(CrashReportTexts, ClassifiesCodes) {
  struct Case {
    uint32_t code;
    CrashCodeKind kind;
  } cases[] = {
      {0xE06D7363u, CrashCodeKind::kThrow},      {0x20474343u, CrashCodeKind::kThrow},
      {0x21474343u, CrashCodeKind::kThrow},      {0x22474343u, CrashCodeKind::kThrow},
      {0x406D1388u, CrashCodeKind::kThreadName}, {0x406D7368u, CrashCodeKind::kThreadName},
      {0x80000003u, CrashCodeKind::kQuiet},      {0x80000004u, CrashCodeKind::kQuiet},
      {0xC0000091u, CrashCodeKind::kQuiet},      {0xC0000093u, CrashCodeKind::kQuiet},
      {0x40010006u, CrashCodeKind::kQuiet},      {0x4001000Au, CrashCodeKind::kQuiet},
      {0xC0000005u, CrashCodeKind::kFull},       {0xC000008Eu, CrashCodeKind::kFull},
      {0xE0000001u, CrashCodeKind::kFull},
  };
  // std::hex prints a failing code in the same base as the table, though without the 0x.
  for (const Case& c : cases) EXPECT_EQ(ClassifyExceptionCode(c.code), c.kind) << std::hex << c.code;
}

TEST(CrashReportTemplate, HasTheFixedShape) {
  const zem::Text& t = CrashReportTemplate();
  // The length pins the middle part, which the two checks below don't look at, so a lost blank
  // line or a renamed placeholder of another length fails here.
  EXPECT_EQ(t.size(), 211u);
  EXPECT_TRUE(t.starts_with(L"线程名称: {线程名称}\r\n线程ID: {线程ID}\r\n"));
  EXPECT_TRUE(t.ends_with(L"\r\n\r\n\r\n调用栈信息: \r\n             {调用栈信息}"));
}

TEST(CrashReportTemplate, FillsEveryMemberAndLeavesRunTimeEmpty) {
  CrashReportFacts facts;
  facts.threadName = L"搜索文件线程";
  facts.threadId = 1234;
  facts.exceptionText = L"E";
  facts.module = L"C:\\x\\zemlok.dll";
  facts.exceptionFlags = 1;
  facts.memoryError = L"写入非法地址";
  facts.isMainThread = true;
  facts.tbbThreadKind = 1;
  facts.creatorModule = L"C:\\x\\tolvar.exe";
  facts.position = L"{TAG}";
  // The text holds its own line break. Only its first line gets the template's indent; the "[]"
  // after the break starts at column 0 in the expected report.
  facts.stackInfo = L"#00 a.exe+0x10\r\n[]";
  EXPECT_EQ(BuildCrashReport(facts),
            L"线程名称: 搜索文件线程\r\n"
            L"线程ID: 1234\r\n"
            L"异常信息: E\r\n"
            L"异常模块: C:\\x\\zemlok.dll\r\n"
            L"异常标志: 1\r\n"
            L"内存出错原因: 写入非法地址\r\n"
            L"线程运行时间: \r\n"
            L"是否为主线程: true\r\n"
            L"TBB线程类型: TBB内部线程\r\n"
            L"\r\n"
            L"线程创建者: C:\\x\\tolvar.exe\r\n"
            L"\r\n"
            L"出错位置: {TAG}\r\n"
            L"\r\n"
            L"\r\n"
            L"调用栈信息: \r\n"
            L"             #00 a.exe+0x10\r\n[]");

  // Facts left at their defaults must still give a complete report: false for the main thread and
  // 无 for the TBB kind.
  CrashReportFacts empty;
  zem::Text report = BuildCrashReport(empty);
  EXPECT_NE(report.find(L"是否为主线程: false\r\n"), zem::Text::npos);
  EXPECT_NE(report.find(L"TBB线程类型: 无\r\n"), zem::Text::npos);
  EXPECT_EQ(TbbThreadKindText(2), L"调用线程");
}

TEST(CrashReportFiles, NamesAndNumbers) {
  EXPECT_EQ(CrashReportFileName(0), L"zemlok_捕获崩溃0.txt");
  EXPECT_EQ(CrashReportFileName(12), L"zemlok_捕获崩溃12.txt");
  struct Case {
    const wchar_t* name;
    // The number between prefix and extension, or -1 when the name isn't a report name. The
    // extension matches in either case (7.TXT gives 7), and 99999999999 is refused although an
    // int64_t could hold it.
    int64_t number;
  } cases[] = {
      {L"zemlok_捕获崩溃0.txt", 0},   {L"zemlok_捕获崩溃41.txt", 41},     {L"zemlok_捕获崩溃7.TXT", 7},
      {L"zemlok_捕获崩溃.txt", -1},   {L"zemlok_捕获崩溃1a.txt", -1},     {L"zemlok_捕获崩溃-1.txt", -1},
      {L"other0.txt", -1},            {L"zemlok_捕获崩溃3.txt.bak", -1},  {L"zemlok_捕获崩溃99999999999.txt", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ReportNumberOfFileName(c.name), c.number);
}

}  // namespace
}  // namespace rg_TolvarMoKuai_YiChangBuHuo
