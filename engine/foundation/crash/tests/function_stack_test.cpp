// Tests of the per-thread function stack: marks within one activation, pops
// that clean up after callees, the JSON form (innermost first) and the
// untouched stack while capture is off.
#include <gtest/gtest.h>

#include <thread>

#include "engine/foundation/crash/function_stack.h"

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

const wchar_t kOuterTag[] = L"{11111111-2222-3333-4444-555555555555}";
const wchar_t kInnerTag[] = L"{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
const wchar_t kPositionA[] = L"{0A0A0A0A-0000-0000-0000-00000000000A}";
const wchar_t kPositionB[] = L"{0B0B0B0B-0000-0000-0000-00000000000B}";

// Switches tracking on for one test (without installing any filter) and
// leaves the thread's stack empty.
class FunctionStackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CurrentFunctionStack().Clear();
    CrashCaptureMarker = 1;
  }
  void TearDown() override {
    CrashCaptureMarker = 0;
    CurrentFunctionStack().Clear();
  }
};

void MarkedFunction(int32_t* countInside, int32_t* marksInside, const wchar_t** tagInside) {
  ZEM_FUNCTION_TAG(kInnerTag);
  ZEM_RUN_POSITION(kPositionA);
  ZEM_RUN_POSITION(kPositionB);
  const rg_HanShuZhanShuZu& stack = CurrentFunctionStack();
  *countInside = stack.Count();
  *marksInside = stack.Top().markCount;
  *tagInside = stack.Top().TagText();
}

TEST_F(FunctionStackTest, MarksUpdateTheActivationsOwnEntry) {
  ZEM_FUNCTION_TAG(kOuterTag);
  ASSERT_EQ(CurrentFunctionStack().Count(), 1);
  int32_t count = 0, marks = 0;
  const wchar_t* tag = nullptr;
  MarkedFunction(&count, &marks, &tag);
  EXPECT_EQ(count, 2);  // one entry for the callee, not three
  EXPECT_EQ(marks, 3);
  EXPECT_EQ(tag, kPositionB);  // stored by address
  // After the callee returned the stack is as before its call.
  EXPECT_EQ(CurrentFunctionStack().Count(), 1);
  EXPECT_EQ(CurrentFunctionTag(), kOuterTag);
  EXPECT_EQ(CurrentFunctionStack().Top().markCount, 1);
}

void CalleeThatLeavesAnEntry() {
  // Guard key 0 (capture was off at entry), then a mark while it is on:
  // the entry pushed by the mark is not popped by this guard.
  CrashCaptureMarker = 0;
  ZEM_FUNCTION_TAG(kInnerTag);
  CrashCaptureMarker = 1;
  ZEM_RUN_POSITION(kPositionA);
}

TEST_F(FunctionStackTest, CallersPopRemovesEntriesLeftByCallees) {
  {
    ZEM_FUNCTION_TAG(kOuterTag);
    CalleeThatLeavesAnEntry();
    ASSERT_EQ(CurrentFunctionStack().Count(), 2);
    EXPECT_EQ(CurrentFunctionTag(), kPositionA);
  }
  EXPECT_EQ(CurrentFunctionStack().Count(), 0);
}

TEST_F(FunctionStackTest, PopToAnAbsentKeyEmptiesTheStack) {
  PushFunctionTag(10, kOuterTag);
  PushFunctionTag(20, kInnerTag);
  PushFunctionTag(20, kPositionA);  // same key on top: a mark, not a push
  EXPECT_EQ(CurrentFunctionStack().Count(), 2);
  EXPECT_EQ(CurrentFunctionStack().PopTo(99), 0);
  EXPECT_TRUE(CurrentFunctionStack().Empty());

  PushFunctionTag(10, kOuterTag);
  PushFunctionTag(20, kInnerTag);
  PushFunctionTag(10, kPositionA);  // only the top is compared: a new entry
  EXPECT_EQ(CurrentFunctionStack().Count(), 3);
  EXPECT_EQ(CurrentFunctionStack().PopTo(20), 1);
  EXPECT_EQ(CurrentFunctionStack().Count(), 1);
  EXPECT_EQ(CurrentFunctionTag(), kOuterTag);
}

TEST_F(FunctionStackTest, EmptyStackAndUnnamedThreadGiveEmptyTexts) {
  std::thread([] {
    EXPECT_EQ(CurrentFunctionTag(), L"");
    EXPECT_EQ(GetCurrentThreadName(), L"");
    static const wchar_t kName[] = L"搜索文件线程";
    SetCurrentThreadName(kName);
    EXPECT_EQ(GetCurrentThreadName(), L"搜索文件线程");
    EXPECT_EQ(CurrentThreadRecord().threadName, reinterpret_cast<intptr_t>(kName));
    CurrentFrameInfo(5);  // an entry without a tag yet
    EXPECT_EQ(CurrentFunctionTag(), L"");
  }).join();
  EXPECT_EQ(GetCurrentThreadName(), L"");  // another thread's name
}

TEST_F(FunctionStackTest, ToJsonListsInnermostFirstAndEmptiesTheStack) {
  {
    rg_ShuZuLei3 array;
    array.AppendInt(7);
    CurrentFunctionStack().ToJson(array);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(FunctionStackText(), L"[]");
  }
  PushFunctionTag(100, kOuterTag);
  CurrentFrameInfo(100)->SetInt(L"ID", 5);
  PushFunctionTag(200, kInnerTag);
  CurrentFrameInfo(200);  // created but left empty
  PushFunctionTag(300, kPositionA);

  rg_ShuZuLei3 array;
  CurrentFunctionStack().ToJson(array);
  EXPECT_TRUE(CurrentFunctionStack().Empty());
  ASSERT_EQ(array.Count(), 3);
  EXPECT_EQ(array.GetInt64(0, L"函数栈"), 300);
  EXPECT_EQ(array.GetText(0, L"运行位置"), kPositionA);
  EXPECT_EQ(array.GetKind(0, L"信息表"), zem::kJsonText);  // no table: empty text
  EXPECT_EQ(array.GetText(0, L"信息表"), L"");
  EXPECT_EQ(array.GetInt64(1, L"函数栈"), 200);
  EXPECT_EQ(array.GetKind(1, L"信息表"), zem::kJsonObject);
  EXPECT_EQ(array.GetInt64(2, L"函数栈"), 100);
  EXPECT_EQ(array.GetObject(2).GetObject(L"信息表").GetInt(L"ID"), 5);
}

TEST_F(FunctionStackTest, StackTextIsPrettyJson) {
  PushFunctionTag(42, kOuterTag);
  CurrentFrameInfo(42)->SetInt(L"ID", 5);
  EXPECT_EQ(FunctionStackText(),
            L"[\r\n"
            L"    {\r\n"
            L"        \"信息表\": {\r\n"
            L"            \"ID\": 5\r\n"
            L"        },\r\n"
            L"        \"函数栈\": 42,\r\n"
            L"        \"运行位置\": \"{11111111-2222-3333-4444-555555555555}\"\r\n"
            L"    }\r\n"
            L"]");
  EXPECT_TRUE(CurrentFunctionStack().Empty());
}

TEST_F(FunctionStackTest, NothingHappensWhileCaptureIsOff) {
  CrashCaptureMarker = 0;
  {
    ZEM_FUNCTION_TAG(kOuterTag);
    ZEM_RUN_POSITION(kPositionA);
    EXPECT_EQ(ZEM_FRAME_INFO(), nullptr);
    EXPECT_TRUE(CurrentFunctionStack().Empty());
    EXPECT_EQ(zemFunctionGuard_.frameKey, 0);
  }
  // A stack built while on is not popped by guards that started while off.
  PushFunctionTag(1, kOuterTag);
  { ZEM_FUNCTION_TAG(kInnerTag); }
  EXPECT_EQ(CurrentFunctionStack().Count(), 1);
}

TEST_F(FunctionStackTest, FrameInfoTravelsWithItsEntryAndCopiesAreDeep) {
  {
    ZEM_FUNCTION_TAG(kOuterTag);
    rg_HaXiBiao7* info = ZEM_FRAME_INFO();
    ASSERT_NE(info, nullptr);
    info->SetText(L"查询", L"*.txt");
    EXPECT_EQ(ZEM_FRAME_INFO(), info);  // one table per entry
    EXPECT_EQ(CurrentFunctionStack().Count(), 1);

    rg_HanShuZhan copy = CurrentFunctionStack().Top();
    ASSERT_NE(copy.Info(), nullptr);
    EXPECT_NE(copy.Info(), info);
    EXPECT_EQ(copy.Info()->GetText(L"查询"), L"*.txt");
    EXPECT_EQ(copy.markCount, 1);
    rg_HanShuZhan assigned;
    assigned.CopyFrom(copy);
    EXPECT_EQ(assigned.Info()->GetText(L"查询"), L"*.txt");
  }
  EXPECT_TRUE(CurrentFunctionStack().Empty());
}

TEST_F(FunctionStackTest, DeepRecursionKeepsOneEntryPerActivation) {
  struct Recurse {
    static int Run(int depth) {
      ZEM_FUNCTION_TAG(kInnerTag);
      if (depth == 0) return CurrentFunctionStack().Count();
      return Run(depth - 1);
    }
  };
  EXPECT_EQ(Recurse::Run(999), 1000);
  EXPECT_TRUE(CurrentFunctionStack().Empty());
}

TEST_F(FunctionStackTest, FunctionsKeepWorkingAfterTheStackWasEmptied) {
  {
    ZEM_FUNCTION_TAG(kOuterTag);
    {
      ZEM_FUNCTION_TAG(kInnerTag);
      EXPECT_NE(FunctionStackText(), L"[]");  // as a crash report does
      EXPECT_TRUE(CurrentFunctionStack().Empty());
      ZEM_RUN_POSITION(kPositionA);  // pushes a fresh entry for this activation
      EXPECT_EQ(CurrentFunctionStack().Count(), 1);
      EXPECT_EQ(CurrentFunctionTag(), kPositionA);
      int32_t count = 0, marks = 0;
      const wchar_t* tag = nullptr;
      MarkedFunction(&count, &marks, &tag);
      EXPECT_EQ(count, 2);
    }
    EXPECT_TRUE(CurrentFunctionStack().Empty());
  }  // popping a key that is gone leaves the stack empty
  EXPECT_TRUE(CurrentFunctionStack().Empty());
}

TEST_F(FunctionStackTest, DumpNamesTheEntryCount) {
  PushFunctionTag(1, kOuterTag);
  PushFunctionTag(2, kInnerTag);
  EXPECT_EQ(CurrentFunctionStack().Dump(), L"栈成员数: 2\r\n栈顶成员: ");
}

}  // namespace
}  // namespace rg_TolvarMoKuai_YiChangBuHuo

namespace rg_TolvarMoKuai_YiChangBuHuo {
namespace {

// Threads that name themselves and trace calls leave their records to the
// thread-exit hook; the process must still end (it used to hang or fault in
// the run-time's thread-exit code under Wine) and no thread sees another's.
TEST_F(FunctionStackTest, ThreadsThatNameThemselvesEndCleanly) {
  for (int round = 0; round < 40; ++round) {
    bool startedUnnamed = false;
    int32_t countInside = 0, marksInside = 0;
    const wchar_t* tagInside = nullptr;
    std::thread worker([&] {
      startedUnnamed = (GetCurrentThreadName() == L"");
      SetCurrentThreadName(L"测试线程");
      MarkedFunction(&countInside, &marksInside, &tagInside);
    });
    worker.join();
    ASSERT_TRUE(startedUnnamed) << round;
    ASSERT_EQ(countInside, 1) << round;
  }
  EXPECT_TRUE((GetCurrentThreadName() == L""));
}

}  // namespace
}  // namespace rg_TolvarMoKuai_YiChangBuHuo
