// Lifecycle, settings and utility functions of the C interface, and the
// table-driven check of every built function with null and destroyed handles.
#include <cstring>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/api/tests/api_fixture.h"
#include "engine/database/rows/data_classes.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/database/index_file/index_file_io.h"
#include "engine/textkit/files/paths.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using apitest::ApiTree;

struct HandleRow {
  const char* name;
  bool (*call)(zem_engine* handle);
};
const HandleRow kHandleRows[] = {
#include "handle_rows.inc"
};

TEST(ApiHandles, EveryBuiltFunctionFailsOnNullAndDestroyedHandles) {
  zem::SetMessageBoxRecording(true);
  zem_engine* live = zem_Create();
  zem_engine* dead = zem_Create();
  zem_Destroy(dead);
  int local = 0;
  zem_engine* foreign = reinterpret_cast<zem_engine*>(&local);
  ASSERT_EQ(zem_Unlock(live, 1), 0);
  ASSERT_EQ(zem_GetLastError(live), 30);
  EXPECT_GT(sizeof(kHandleRows) / sizeof(kHandleRows[0]), 90u);
  for (zem_engine* h : {static_cast<zem_engine*>(nullptr), dead, foreign})
    for (const HandleRow& row : kHandleRows) EXPECT_TRUE(row.call(h)) << row.name << " handle " << h;
  EXPECT_EQ(zem_GetLastError(live), 30) << "the last error of a live engine is untouched";
  EXPECT_EQ(local, 0);
  zem_Destroy(live);
  zem::TakeRecordedMessageBoxes();
}

TEST_F(ApiTree, LoadArgumentsAndMissingFiles) {
  EXPECT_EQ(zem_db_Load(e, "", 0), -2);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_EQ(zem_db_Load(e, nullptr, 1), -2);
  EXPECT_EQ(zem_db_Load(e, "T:\\no-such-index.db", 0), -3);
  EXPECT_EQ(zem_GetLastError(e), 31);
  EXPECT_EQ(zem_db_Save(e, nullptr), 0) << "no stored path";
  EXPECT_EQ(zem_GetLastError(e), 33);
}

TEST_F(ApiTree, SaveAndLoadRoundTripAndRelativeNames) {
  const int before = zem_db_GetFileCount(e);
  ASSERT_EQ(zem_db_SetMetaText(e, "备注", "一"), 1);
  // A relative name means the program's folder, for saving and loading.
  ASSERT_EQ(zem_db_Save(e, "api-roundtrip.db"), 1);
  ASSERT_EQ(zem_db_Clear(e), 1);
  EXPECT_EQ(zem_db_GetFileCount(e), 0);
  ASSERT_EQ(zem_db_Load(e, "api-roundtrip.db", 0), 0);
  EXPECT_EQ(zem_db_GetFileCount(e), before);
  EXPECT_STREQ(zem_db_GetPath(e, zem_db_GetFileIdByPath(e, "C:\\dir\\sub\\s1.txt")), "C:\\dir\\sub\\s1.txt");
  EXPECT_EQ(zem_db_GetFileSize(e, zem_db_GetFileIdByPath(e, "C:\\dir\\f2.txt")), 20);
  EXPECT_STREQ(zem_db_GetMetaText(e, "备注"), "一");
  EXPECT_EQ(zem_db_Save(e, nullptr), 1) << "the path the load stored";
}

TEST_F(ApiTree, AsynchronousLoadReportsThroughStateAndEvents) {
  ASSERT_EQ(zem_db_Save(e, "api-async.db"), 1);
  struct Events {
    std::atomic<int> loaded{0};
  } events;
  auto onLoaded = [](void* u, zem_engine*, int) { static_cast<Events*>(u)->loaded.fetch_add(1); };
  zem_event_count loaded = onLoaded;
  ASSERT_EQ(zem_SetCallback(e, 2, reinterpret_cast<void*>(loaded), &events), 1);
  // A reader holds the lock until the state was read, so the load cannot
  // have ended by then.
  std::atomic<bool> release{false}, held{false};
  std::thread reader([&] {
    zem_Lock(e, 1);
    held.store(true);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    zem_Unlock(e, 1);
  });
  while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(zem_db_Load(e, "api-async.db", 1), 0);
  EXPECT_EQ(zem_db_GetEngineState(e), 1) << "loading right after the call";
  EXPECT_EQ(events.loaded.load(), 0);
  release.store(true);
  reader.join();
  for (int i = 0; i < 5000 && zem_db_GetEngineState(e) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(zem_db_GetEngineState(e), 0);
  for (int i = 0; i < 1000 && events.loaded.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(events.loaded.load(), 1);
  EXPECT_EQ(zem_db_GetFileCount(e), int(ids.size()));
  EXPECT_EQ(zem_IsScanning(e), 0);
}

// A load on its own thread that the reader refuses is told through event 8
// with the code a waiting load returns; no "loaded" event, an idle engine.
TEST_F(ApiTree, AFailedAsynchronousLoadRaisesEvent8WithItsCode) {
  const std::string guid = zem::Utf16ToUtf8(zem::dbfile::ReadMachineGuid());
  ASSERT_FALSE(guid.empty());
  const struct {
    const char* what;
    int least, most;  // the code reported
    void (*damage)(std::string& bytes, const std::string& guid);
  } cases[] = {
      {"cut in half", 1, 7, [](std::string& b, const std::string&) { b.resize(b.size() / 2); }},
      // The machine id recorded in the file is another one.
      {"another machine", 3, 3,
       [](std::string& b, const std::string& g) {
         // Stored as UTF-16 or UTF-8: one character of it changed.
         std::string wide;
         for (char c : g) wide += std::string{c, '\0'};
         size_t at = b.find(wide);
         if (at != std::string::npos) at += 4;
         else if ((at = b.find(g)) != std::string::npos) at += 2;
         ASSERT_NE(at, std::string::npos) << "machine id not found in the file";
         b[at] ^= 1;
       }},
  };
  struct Events {
    std::atomic<int> loaded{0}, failed{0}, code{0};
  } events;
  auto onLoaded = [](void* u, zem_engine*, int) { static_cast<Events*>(u)->loaded.fetch_add(1); };
  auto onFailed = [](void* u, zem_engine*, int code) {
    static_cast<Events*>(u)->code.store(code);
    static_cast<Events*>(u)->failed.fetch_add(1);
  };
  zem_event_count loaded = onLoaded, failed = onFailed;
  ASSERT_EQ(zem_SetCallback(e, 2, reinterpret_cast<void*>(loaded), &events), 1);
  ASSERT_EQ(zem_SetCallback(e, 8, reinterpret_cast<void*>(failed), &events), 1);
  for (const auto& c : cases) {
    Build(true);
    ASSERT_EQ(zem_db_Save(e, "api-refused-load.db"), 1) << c.what;
    const std::string path = zem::Utf16ToUtf8(tolvar_file::ToAbsolutePath(zem::Text(), L"api-refused-load.db", 0));
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << c.what;
    std::string bytes;
    for (int ch; (ch = fgetc(f)) != EOF;) bytes += char(ch);
    fclose(f);
    ASSERT_NO_FATAL_FAILURE(c.damage(bytes, guid)) << c.what;
    f = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    events.loaded.store(0);
    events.failed.store(0);
    events.code.store(0);
    ASSERT_EQ(zem_db_Load(e, "api-refused-load.db", 1), 0) << c.what;
    for (int i = 0; i < 5000 && events.failed.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(events.failed.load(), 1) << c.what;
    EXPECT_GE(events.code.load(), c.least) << c.what;
    EXPECT_LE(events.code.load(), c.most) << c.what;
    EXPECT_EQ(events.loaded.load(), 0) << c.what;
    EXPECT_EQ(zem_db_GetEngineState(e), 0) << c.what;
    EXPECT_EQ(zem_db_GetFileCount(e), 0) << c.what;
    // A load that waits returns the same code and raises nothing.
    EXPECT_EQ(zem_db_Load(e, "api-refused-load.db", 0), events.code.load()) << c.what;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(events.failed.load(), 1) << c.what;
    remove(path.c_str());
    zem::TakeRecordedMessageBoxes();
  }
}

TEST_F(ApiTree, AsynchronousLoadWaitingForALockEndsIdle) {
  ASSERT_EQ(zem_db_Save(e, "api-refused.db"), 1);
  // Another thread holds a read level for a while: the load's write lock
  // waits; the state must come back to idle whatever the load returns.
  std::atomic<bool> release{false}, held{false};
  std::thread reader([&] {
    zem_Lock(e, 1);
    held.store(true);
    while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    zem_Unlock(e, 1);
  });
  while (!held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(zem_db_Load(e, "api-refused.db", 1), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  release.store(true);
  reader.join();
  for (int i = 0; i < 5000 && zem_db_GetEngineState(e) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(zem_db_GetEngineState(e), 0);
  EXPECT_EQ(zem_IsScanning(e), 0);
}

TEST_F(ApiTree, ScanRequestsRefused) {
  struct Case {
    const char* json;
    int code;
  };
  for (const Case& c : {Case{"[]", 30}, Case{"not json", 30}, Case{"{\"a\":1}", 30}}) {
    EXPECT_EQ(zem_db_ScanPath(e, c.json, 1), 0) << c.json;
    EXPECT_EQ(zem_GetLastError(e), c.code) << c.json;
  }
  rg_Zemlok_API::SetAdministratorProbe([] { return false; });
  zem::TakeRecordedMessageBoxes();
  EXPECT_EQ(zem_db_ScanPath(e, "[\"T:\"]", 1), 0);
  EXPECT_EQ(zem_GetLastError(e), 53);
  const auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"此功能需要管理员权限.");
  EXPECT_EQ(boxes[0].caption, L"错误:");
}

TEST_F(ApiTree, FieldsMetaAndPathRemoval) {
  EXPECT_EQ(zem_db_AddField(e, "父索引", nullptr), 0);
  EXPECT_EQ(zem_GetLastError(e), 0);
  EXPECT_EQ(zem_db_AddField(e, "文件大小", nullptr), 1);
  EXPECT_EQ(zem_db_AddField(e, nullptr, nullptr), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);

  EXPECT_EQ(zem_db_SetMetaText(e, "k", "v1"), 1);
  EXPECT_EQ(zem_db_SetMetaText(e, "k", "v2"), 1);
  EXPECT_STREQ(zem_db_GetMetaText(e, "k"), "v2");
  EXPECT_EQ(zem_db_HasMeta(e, "k"), 1);
  EXPECT_EQ(zem_db_DelMeta(e, "k"), 1);
  EXPECT_EQ(zem_db_DelMeta(e, "k"), 0);
  EXPECT_STREQ(zem_db_GetMetaText(e, "k"), "");
  EXPECT_EQ(zem_db_HasMeta(e, "k"), 0);
  EXPECT_EQ(zem_db_SetMetaText(e, "k", nullptr), 0);
  EXPECT_EQ(zem_db_SetMetaText(e, nullptr, "v"), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);

  EXPECT_EQ(zem_db_RemovePath(e, "C:\\dir"), 5);
  EXPECT_EQ(zem_db_GetFileIdByPath(e, "C:\\dir\\sub"), -1);
  EXPECT_EQ(zem_db_RemovePath(e, "C:\\dir"), 0);
  EXPECT_EQ(zem_db_RemovePathEx(e, "C:\\Windows", 0, 0), 2);
  EXPECT_EQ(zem_db_RemovePath(e, nullptr), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  ASSERT_EQ(zem_Lock(e, 1), 1);
  EXPECT_EQ(zem_db_RemovePath(e, "C:\\file.txt"), 0);
  EXPECT_EQ(zem_GetLastError(e), 35);
  zem_Unlock(e, 1);
}

TEST_F(ApiTree, TimingSwitchesAndTexts) {
  EXPECT_EQ(zem_db_SetPerformanceSwitch(e, 1), 1);
  EXPECT_EQ(zem_db_IsPerformanceSwitch(e), 1);
  EXPECT_EQ(zem_db_Save(e, "api-timing.db"), 1);
  const std::string text = zem_db_GetPerformanceText(e);
  EXPECT_NE(text.find("保存_总耗时"), std::string::npos) << text;
  zem_db_ClearPerformanceText(e);
  EXPECT_EQ(zem_db_SetScanPerformanceSwitch(e, 0), 1);
  EXPECT_EQ(zem_db_IsScanPerformanceSwitch(e), 0);
  EXPECT_EQ(zem_sync_SetPerformanceSwitch(e, 1), 1);
  EXPECT_EQ(zem_sync_IsPerformanceSwitch(e), 1);
  ASSERT_EQ(zem_Lock(e, 1), 1);
  EXPECT_EQ(zem_db_SetPerformanceSwitch(e, 0), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  zem_Unlock(e, 1);
  EXPECT_STRNE(zem_db_GetMemorySizeString(e), "");
}

TEST_F(ApiTree, ExcludedFolders) {
  EXPECT_STREQ(zem_db_GetExcludedDirs(e), "[]");
  EXPECT_EQ(zem_db_AddExcludedDir(e, "C:\\dir\\"), 1);
  EXPECT_EQ(zem_db_AddExcludedDir(e, "c:\\DIR"), 1);
  EXPECT_STREQ(zem_db_GetExcludedDirs(e), "[\"C:\\\\dir\"]");
  EXPECT_EQ(zem_db_GetFileIdByPath(e, "C:\\dir\\f1.txt"), -1) << "its records are removed";
  for (const char* bad : {"", "dir", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(zem_db_AddExcludedDir(e, bad), 0);
    EXPECT_EQ(zem_GetLastError(e), 30);
  }
  zem_db_GetFileCount(e);
  EXPECT_EQ(zem_db_RemoveExcludedDir(e, "C:\\other"), 0);
  EXPECT_EQ(zem_db_RemoveExcludedDir(e, "C:\\Dir\\"), 1);
  EXPECT_STREQ(zem_db_GetExcludedDirs(e), "[]");
  EXPECT_STREQ(zem_db_GetMetaText(e, "排除目录"), "[]");
}

TEST_F(ApiTree, FilterTableAndReadRules) {
  const std::string table = zem_filter_GetFilterJSON(e);
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(zem_filter_SetFilterJSON(e, nullptr, 1, 1), 0);
  EXPECT_EQ(zem_GetLastError(e), 30);
  EXPECT_EQ(zem_filter_SetFilterJSON(e, "{broken", 1, 1), 0);
  EXPECT_EQ(zem_filter_GetFilterJSON(e), table) << "a refused text keeps the table";
  // Every file typed 7 by hand: setting a table without re-typing keeps it.
  auto& en = engine();
  ASSERT_EQ(en.lock.WriteLock(), 1);
  en.database.SetFileType(Id("C:\\file.txt"), 7);
  en.lock.WriteUnlock();
  EXPECT_EQ(zem_filter_SetFilterJSON(e, table.c_str(), 0, 0), 1);
  EXPECT_EQ(zem_db_GetFileType(e, Id("C:\\file.txt")), 7);
  EXPECT_EQ(zem_filter_SetFilterJSON(e, table.c_str(), 1, 0), 1);
  EXPECT_NE(zem_db_GetFileType(e, Id("C:\\file.txt")), 7);
  EXPECT_EQ(zem_db_GetFileType(e, Id("C:\\dir")), 255) << "folders keep their type";

  const std::string rules = zem_db_GetFileReadLimitJSON(e);
  EXPECT_FALSE(rules.empty());
  EXPECT_EQ(zem_db_SetFileReadLimitJSON(e, ""), 0);
  EXPECT_EQ(zem_db_SetFileReadLimitJSON(e, rules.c_str()), 1);
  EXPECT_EQ(zem_db_GetFileReadLimitJSON(e), rules);
}

TEST_F(ApiTree, SwitchesAndTracking) {
  EXPECT_EQ(zem_db_IsDefaultQuerySave(e), 1);
  EXPECT_EQ(zem_db_SetDefaultQuerySave(e, 0), 1);
  EXPECT_EQ(zem_db_IsDefaultQuerySave(e), 0);
  EXPECT_EQ(zem_db_SetParentSizeSync(e, 1), 1);
  EXPECT_EQ(zem_db_IsParentSizeSync(e), 1);
  EXPECT_EQ(zem_db_GetFileSize(e, Id("C:\\dir")), 35) << "folder sizes recomputed";
  EXPECT_STREQ(zem_sync_GetMonitoredDrives(nullptr), "[]");
  EXPECT_STREQ(zem_sync_GetMonitoredDrives(e), "[]");
  rg_Zemlok_ShuJuKu::AddDriveEntry(engine().database, L"C:");
  // An object entry as the JSON tree's compact text, inside a string.
  EXPECT_STREQ(zem_sync_GetMonitoredDrives(e), "[\"{\\\"盘符\\\": \\\"C:\\\"}\"]");
  EXPECT_EQ(zem_sync_AddPath(e, '?'), 0);
  EXPECT_EQ(zem_GetLastError(e), 61);
  zem_sync_Pause(e, 1);
  zem_sync_AllStop(e);
  EXPECT_GE(zem_sync_IsRunning(e), 0);
}

TEST(ApiUtil, TimestampsWithTheLocalBias) {
  struct Case {
    int bias;  // minutes, UTC = local + bias
    int64_t ms;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, ""},
      {0, 1000, "1970-01-01 00:00:01"},
      {-480, 1000, "1970-01-01 08:00:01"},
      {-60, 1717236000000, "2024-06-01 11:00:00"},  // a daylight-time bias as the database applies it
      {0, 1717236000999, "2024-06-01 10:00:00"},
  };
  for (const Case& c : cases) {
    rg_Zemlok_ShuJuKu::SetTimeZoneBiasMinutesForTests(c.bias);
    EXPECT_STREQ(zem_util_FormatTimestamp(c.ms), c.text) << c.bias << " " << c.ms;
  }
  rg_Zemlok_ShuJuKu::SetTimeZoneBiasMinutesForTests(0);
}

TEST(ApiUtil, WildcardMatchingAndPieces) {
  float score = -7;
  EXPECT_EQ(zem_util_WildcardMatch("report.pdf", nullptr, 3, &score), 0);
  EXPECT_EQ(score, -7) << "untouched";
  EXPECT_EQ(zem_util_WildcardMatch("report.pdf", "*.pdf", 3, &score), 1);
  EXPECT_GT(score, 0);
  EXPECT_EQ(zem_util_WildcardMatch("report.pdf", "*.doc", 3, nullptr), 0);
  EXPECT_STREQ(zem_util_WildcardMatchEX("report.pdf", "zzz", 107, nullptr), "");
  EXPECT_STREQ(zem_util_WildcardMatchEX(nullptr, "a", 107, nullptr), "");
  EXPECT_STREQ(zem_util_WildcardMatchEX("annual report.pdf", "report|zzz", 107, nullptr), "[\"report\"]");
  EXPECT_STREQ(zem_util_WildcardMatchEX("annual report.pdf", "ann pdf", 107, nullptr), "[\"ann\",\"pdf\"]");
  EXPECT_STREQ(zem_util_WildcardMatchEX("annual report.pdf", "ann*pdf", 107, nullptr), "[\"ann\",\"pdf\"]");
}

TEST(ApiUtil, GuidesByNumber) {
  for (int n : {4, -1, 100}) EXPECT_STREQ(zem_Query_GetPrompt(n), "") << n;
  const char* guide = zem_Query_GetPrompt(3);
  EXPECT_EQ(guide, zem_Query_GetPrompt(3)) << "loaded once";
  // Byte for byte: the file's size as configured, and its first line.
  EXPECT_EQ(std::strlen(guide), size_t(ZEM_SQL_GUIDE_BYTES));
  EXPECT_EQ(std::string(guide).substr(0, std::strlen("# Searching files with SQL\n")), "# Searching files with SQL\n");
}

TEST_F(ApiTree, ScanPathDuringARebuildIsRefusedWith50) {
  // The caller holds the write level: the first scan's thread waits for it,
  // and the second request is neither busy (35/60) nor started.
  ASSERT_EQ(zem_Lock(e, 0), 1);
  EXPECT_EQ(zem_db_ScanPath(e, "[\"Q:\"]", 1), 1);
  EXPECT_EQ(zem_db_ScanPath(e, "[\"Q:\"]", 1), 0);
  EXPECT_EQ(zem_GetLastError(e), 50);
  EXPECT_EQ(zem_db_ScanPath(e, "[\"Q:\"]", 0), 0);
  EXPECT_EQ(zem_GetLastError(e), 50);
  engine().stopScanRequested.store(1);
  ASSERT_EQ(zem_Unlock(e, 0), 1);
  for (int i = 0; i < 20000 && engine().rebuildThread.threadHandle() != 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(engine().rebuildThread.threadHandle(), 0);
  zem::TakeRecordedMessageBoxes();
}

// Stopping change tracking while the caller holds the engine lock, and from
// a handler on the sync thread: neither waits for ever.
TEST_F(ApiTree, StoppingTrackingNeverWaitsForTheSyncThreadForEver) {
  ASSERT_EQ(zem_sync_Start(e), 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the sync thread idles
  ASSERT_EQ(zem_Lock(e, 0), 1);
  auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(zem_db_Clear(e), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(5));
  ASSERT_EQ(zem_Unlock(e, 0), 1);
  EXPECT_EQ(zem_sync_IsRunning(e), 0);

  // A drive of the list that is gone raises event 17 on the sync thread.
  struct Stopper {
    zem_engine* engine;
    std::atomic<int> calls{0};
    static void OnRemoved(void* self, zem_engine* engine, const char*) {
      zem_sync_AllStop(engine);
      ++static_cast<Stopper*>(self)->calls;
    }
  } stopper{e};
  ASSERT_EQ(zem_SetCallback(e, 17, reinterpret_cast<void*>(&Stopper::OnRemoved), &stopper), 1);
  ASSERT_EQ(engine().lock.WriteLock(), 1);
  rg_Zemlok_ShuJuKu::AddDriveEntry(engine().database, L"Q:");
  engine().lock.WriteUnlock();
  zem_sync_Pause(e, 0);  // the clear paused it
  ASSERT_EQ(zem_sync_Start(e), 1);
  begun = std::chrono::steady_clock::now();
  auto waitFor = [&](auto done) {
    while (!done() && std::chrono::steady_clock::now() - begun < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  };
  waitFor([&] { return stopper.calls.load() > 0; });
  waitFor([&] { return zem_sync_IsRunning(e) == 0; });
  EXPECT_EQ(stopper.calls.load(), 1);
  EXPECT_EQ(zem_sync_IsRunning(e), 0) << "the sync thread ended";
  zem_SetCallback(e, 17, nullptr, nullptr);
}

}  // namespace
