// The engine-level functions and the frame, called through zemlok.h.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/api/api_frame.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/foundation/win32.h"
#include "engine/include/zemlok.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/search/testing/fake_drives.h"

namespace {

using rg_Zemlok_API::rg_XianChengLuJingHuanChongGuanLi;

class EngineApi : public ::testing::Test {
 protected:
  void SetUp() override { e = zem_Create(); ASSERT_NE(e, nullptr); }
  void TearDown() override {
    rg_Zemlok_API::SetInjectedFault(nullptr);
    zem_Destroy(e);
  }
  zem_engine* e = nullptr;
};

TEST(EngineApiNoEngine, VersionAndNullHandles) {
  EXPECT_STREQ(zem_GetVersion(), "2026.8.27.1");
  EXPECT_EQ(zem_db_GetDatabaseVersion(nullptr), 0.0);
  EXPECT_STREQ(zem_GetLastErrorMsg(nullptr), "");
  EXPECT_EQ(zem_GetLastError(nullptr), 0);
  EXPECT_EQ(zem_Lock(nullptr, 1), 0);
  EXPECT_EQ(zem_Unlock(nullptr, 1), 0);
  EXPECT_EQ(zem_SetCallback(nullptr, 1, nullptr, nullptr), 0);
  EXPECT_EQ(zem_GetUserValue(nullptr), nullptr);
  zem_Destroy(nullptr);
}

long __stdcall HostFilter(_EXCEPTION_POINTERS*) { return 0; }
long __stdcall OtherHostFilter(_EXCEPTION_POINTERS*) { return 1; }

// The exported switch: each enable answers the filter the host had before
// capture, and disabling puts that filter back.
TEST(EngineApiNoEngine, CrashCaptureSwitch) {
  LPTOP_LEVEL_EXCEPTION_FILTER original = SetUnhandledExceptionFilter(&HostFilter);
  EXPECT_EQ(zem_EnableException(0, nullptr), &HostFilter);
  EXPECT_EQ(zem_EnableException(1, &OtherHostFilter), &HostFilter);
  zem_DisableException();
  zem_DisableException();  // already off
  EXPECT_EQ(SetUnhandledExceptionFilter(original), &HostFilter);
}

TEST_F(EngineApi, DestroyedAndForeignHandlesFailWithoutCode) {
  zem_engine* dead = zem_Create();
  zem_SetDefaultEngine(dead);
  zem_Destroy(dead);
  EXPECT_EQ(zem_GetDefaultEngine(), nullptr);
  int local = 0;
  zem_engine* foreign = reinterpret_cast<zem_engine*>(&local);
  for (zem_engine* h : {dead, foreign}) {
    EXPECT_EQ(zem_Lock(h, 1), 0);
    EXPECT_EQ(zem_IsReadLock(h), 0);
    EXPECT_EQ(zem_SetCallback(h, 99, nullptr, nullptr), 0);
    EXPECT_EQ(zem_db_GetDatabaseVersion(h), 0.0);
    EXPECT_STREQ(zem_GetLastErrorMsg(h), "");
    EXPECT_EQ(zem_db_GetEngineState(h), 0);
    zem_SetUserValue(h, &local);
    zem_Destroy(h);
  }
  EXPECT_EQ(local, 0);
  EXPECT_EQ(zem_GetLastError(e), 0);
}

TEST_F(EngineApi, LastErrorTextsAndStickiness) {
  EXPECT_STREQ(zem_GetLastErrorMsg(e), "OK");
  EXPECT_EQ(zem_db_GetDatabaseVersion(e), 1.43);
  EXPECT_EQ(zem_SetCallback(e, 9, nullptr, nullptr), 0);
  EXPECT_EQ(zem_GetLastError(e), 10);
  EXPECT_STREQ(zem_GetLastErrorMsg(e), "未知的回调常量");
  EXPECT_EQ(zem_Unlock(e, 1), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_STREQ(zem_GetLastErrorMsg(e), "参数无效");
  EXPECT_EQ(zem_SetCallback(e, 3, nullptr, nullptr), 1);  // success leaves the code
  EXPECT_EQ(zem_GetLastError(e), 30);
  int other = -1;
  std::thread([&] { other = zem_GetLastError(e); }).join();
  EXPECT_EQ(other, 0);
}

TEST_F(EngineApi, AcceptedCallbackTypes) {
  for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21})
    EXPECT_EQ(zem_SetCallback(e, type, reinterpret_cast<void*>(&zem_GetVersion), nullptr), 1) << type;
  for (int type : {0, 9, 18, 19, 22, -1}) EXPECT_EQ(zem_SetCallback(e, type, nullptr, nullptr), 0) << type;
}

TEST_F(EngineApi, LockLevelsAcrossCalls) {
  EXPECT_EQ(zem_Lock(e, 1), 1);
  EXPECT_EQ(zem_Lock(e, 1), 1);
  EXPECT_EQ(zem_IsReadLock(e), 1);
  EXPECT_EQ(zem_IsWriteLock(e), 0);
  EXPECT_EQ(zem_Lock(e, 0), 0);  // no upgrade from a read level, no wait
  EXPECT_EQ(zem_GetLastError(e), 30);
  // Writers refuse under a held read level instead of waiting for themselves.
  EXPECT_EQ(zem_SetCallback(e, 1, nullptr, nullptr), 0);
  EXPECT_EQ(zem_Unlock(e, 1), 1);
  EXPECT_EQ(zem_Unlock(e, 1), 1);
  EXPECT_EQ(zem_Unlock(e, 1), 0);
  EXPECT_EQ(zem_Lock(e, 0), 1);
  EXPECT_EQ(zem_IsWriteLock(e), 1);
  EXPECT_EQ(zem_SetCallback(e, 1, nullptr, nullptr), 1);  // re-enters the held write level
  EXPECT_EQ(zem_Unlock(e, 0), 1);
  EXPECT_EQ(zem_IsReadLock(e), 0);
}

TEST_F(EngineApi, DefaultEngineAndUserValue) {
  int v = 0;
  zem_SetUserValue(e, &v);
  EXPECT_EQ(zem_GetUserValue(e), &v);
  zem_engine* other = zem_Create();
  zem_SetDefaultEngine(e);
  zem_Destroy(other);  // a different default is left alone
  EXPECT_EQ(zem_GetDefaultEngine(), e);
  zem_SetDefaultEngine(nullptr);
  EXPECT_EQ(zem_ResultIsExist(e, nullptr), 0);
}

TEST_F(EngineApi, ScanStopAndProgressWithoutScan) {
  EXPECT_EQ(zem_db_StopScan(e), 0);
  EXPECT_EQ(zem_GetLastError(e), 52);
  EXPECT_EQ(zem_db_GetScanProgress(e), -1.0);
  EXPECT_EQ(zem_db_GetScanProgress(nullptr), -1.0);
  EXPECT_GT(zem_db_GetMemorySize(e), 0);
  EXPECT_STREQ(zem_util_FormatFileSize(-1), "");
  EXPECT_STREQ(zem_util_FormatFileSize(0), "0 Byte");
}

// A rescan of a drive that has rows: while it walks, the engine is not
// busy (path reads answered from the old rows), and a stop reaches it.
TEST_F(EngineApi, ARescanWalkAnswersCallsAndCanBeStopped) {
  namespace se = rg_Zemlok_WenJianSouSuo;
  rg_Zemlok_API::EngineHold hold(e);
  se::rg_WenJianSouSuoLei& engine = *hold.get();
  auto owned = std::make_unique<se::testing::ScriptedDriveIndexer>();
  se::testing::ScriptedDriveIndexer* drives = owned.get();
  engine.SetDriveIndexer(std::move(owned));
  drives->drives[L'Y'] = {2, L"FAT32", {"a.txt", "b.txt"}};
  engine.PushScanPath(L"Y:");
  ASSERT_EQ(engine.RequestRebuild(nullptr, 1, 0), 1);
  std::atomic<bool> walking{false}, checked{false};
  drives->afterRows = [&](se::rg_WenJianSouSuoLei&, wchar_t) {
    walking = true;
    se::testing::WaitUntil([&] { return checked.load(); });
  };
  drives->drives[L'Y'].files = {"c.txt"};
  engine.PushScanPath(L"Y:");
  ASSERT_EQ(engine.RequestRebuild(nullptr, 0, 1), 1);
  ASSERT_TRUE(se::testing::WaitUntil([&] { return walking.load(); }));
  const int scanning = zem_IsScanning(e);
  const std::string path = zem_db_GetPath(e, 1);
  const int stopped = zem_db_StopScan(e);
  checked = true;
  ASSERT_TRUE(se::testing::WaitUntil([&] { return !engine.rebuildThread.IsRunning(); }));
  EXPECT_EQ(scanning, 0);
  EXPECT_EQ(path, "Y:\\a.txt");
  EXPECT_EQ(stopped, 1) << "the stop is taken during the walk";
  EXPECT_STREQ(zem_db_GetPath(e, 2), "Y:\\b.txt") << "the stopped rescan left the rows as they were";
}

TEST_F(EngineApi, InjectedFaultGivesFailureValue) {
  rg_Zemlok_API::SetInjectedFault("db");
  EXPECT_EQ(zem_db_GetMemorySize(e), 0);
  EXPECT_EQ(zem_db_GetScanProgress(e), -1.0);
  rg_Zemlok_API::SetInjectedFault("util");
  EXPECT_STREQ(zem_util_FormatFileSize(5), "");
  rg_Zemlok_API::SetInjectedFault("engine");
  EXPECT_EQ(zem_SetCallback(e, 1, nullptr, nullptr), 0);
  EXPECT_EQ(zem_ResultIsExist(e, nullptr), 0);
  EXPECT_EQ(zem_Create(), nullptr);
  rg_Zemlok_API::SetInjectedFault(nullptr);
  EXPECT_EQ(zem_SetCallback(e, 1, nullptr, nullptr), 1);
}

TEST(ThreadBuffers, RotationAndTexts) {
  std::thread([] {
    int32_t cap = 0;
    // Empty slots are too small, so first make each fit (fixed-slot requests leave the rotation alone).
    for (int32_t slot = 0; slot < 3; ++slot) rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(10, &cap, false, slot);
    char* a = rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(10, &cap, false, -1);
    char* b = rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(10, &cap, false, -1);
    char* c = rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(10, &cap, false, -1);
    EXPECT_EQ(cap, 11);
    EXPECT_TRUE(a != b && b != c && a != c);
    auto* self = rg_XianChengLuJingHuanChongGuanLi::Current();
    EXPECT_EQ(self->rotation(), 0);  // slots 1, 2, then 0
    char* d = rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(10, &cap, true, -1);
    EXPECT_EQ(d, a);
    // Larger than the next slot (2): skipped, slot 0 regrown to exactly n + 1.
    rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(100, &cap, false, -1);
    EXPECT_EQ(self->rotation(), 0);
    EXPECT_EQ(cap, 101);
    EXPECT_EQ(self->capacity(0), 101);
    EXPECT_EQ(self->capacity(2), 11);
    const char* empty = rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(zem::Text());
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    const char* t = rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(zem::Text(L"文件"));
    EXPECT_STREQ(t, "文件");
    EXPECT_EQ(t[std::strlen(t) + 1], 0);
    std::string fromOther;
    std::thread([&] { fromOther = rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(zem::Text(L"x")); }).join();
    EXPECT_STREQ(t, "文件");
    EXPECT_STREQ(rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer("abc", 2), "ab");
    // After a long text the slot keeps its size; a short one still ends in two zeros.
    rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(std::string_view(std::string(100000, 'a')));
    const char* shortText = rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer("xyz", 3);
    EXPECT_STREQ(shortText, "xyz");
    EXPECT_EQ(shortText[4], 0);
    EXPECT_EQ(self->capacity(1), 100002);
    rg_XianChengLuJingHuanChongGuanLi::ReleaseCurrent();
  }).join();
  EXPECT_EQ(zem::MakeDriveRootText(L'd'), L"D:");
  EXPECT_EQ(zem::MakeDriveRootText(0), L":");
}

TEST_F(EngineApi, BoxesOfLockHoldersDoNotBlock) {
  // Recorded with the answer Yes: a lock holder's box is answered No at once.
  zem::SetMessageBoxRecording(true, 6 /*IDYES*/);
  zem::TakeRecordedMessageBoxes();
  EXPECT_EQ(zem::ShowMessageBox(L"free", 0x10, L"t"), 6);
  for (int read : {1, 0}) {
    ASSERT_EQ(zem_Lock(e, read), 1);
    EXPECT_EQ(zem::ShowMessageBox(L"held", 0x10, L"t"), 7 /*IDNO*/) << read;
    ASSERT_EQ(zem_Unlock(e, read), 1);
  }
  auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_FALSE(boxes[0].detached);
  EXPECT_TRUE(boxes[1].detached);
  EXPECT_TRUE(boxes[2].detached);
  // Shown for real: the call returns at once, a repeat of the text too.
  zem::SetMessageBoxRecording(false);
  ASSERT_EQ(zem_Lock(e, 1), 1);
  EXPECT_EQ(zem::ShowMessageBox(L"报告: 读锁下的提示", 0x40, L"t"), 7);
  EXPECT_EQ(zem::ShowMessageBox(L"报告: 读锁下的提示", 0x40, L"t"), 7);
  ASSERT_EQ(zem_Unlock(e, 1), 1);
  zem::SetMessageBoxRecording(true);
}

}  // namespace
