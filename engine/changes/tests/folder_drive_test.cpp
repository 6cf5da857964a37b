// End to end on a folder-backed drive W: (the test fixture maps it to an
// empty folder of the build): a drive that claims another file system goes
// to the real directory watcher, and files and folders created, modified,
// renamed and deleted there reach the table through the real sync thread,
// each with its change record. Files are made in the root or in folders
// made after Start: a subtree watch misses folders that already existed.
#include "engine/changes/tests/sync_fakes.h"

#include "engine/foundation/win32.h"
#undef RemoveDirectory
#include "engine/foundation/time/timers.h"

namespace synctest {
namespace {

class FolderDriveTest : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    ASSERT_NE(GetFileAttributesW(L"W:\\"), INVALID_FILE_ATTRIBUTES) << "the fixture maps W: to a folder";
    Write([&] {
      wroot = AddDir("W:", -1, PathFileNumber("W:"));
      rg_Zemlok_ShuJuKu::AddDriveEntry(engine.db, L"W:");
    });
    engine.probe.types = {{L'W', 3}};
    engine.probe.fileSystems = {{L'W', L"FAT32"}};
    engine.probe.bits = (1u << 2) | (1u << 22);
    engine.On(kEventFileChanged, [this](const char* json, const char*) {
      std::lock_guard<std::mutex> g(mutex);
      records.push_back(json);
      return 0;
    });
    updater = std::make_unique<rg_WenJianTongBuGengXinQi>(engine);
    engine.updater = updater.get();
  }
  void TearDown() override {
    updater->StopAll();
    engine.updater = nullptr;
    updater.reset();
    SyncTest::TearDown();
  }
  // Waits for a record holding every fragment.
  bool WaitRecord(std::initializer_list<std::string> fragments, int ms = 15000) {
    for (int i = 0; i < ms / 5; ++i) {
      {
        std::lock_guard<std::mutex> g(mutex);
        for (const auto& r : records) {
          bool all = true;
          for (const auto& f : fragments) all = all && r.find(f) != std::string::npos;
          if (all) return true;
        }
      }
      Sleep(5);
    }
    return false;
  }
  static void Put(const wchar_t* path, size_t bytes, DWORD disposition) {
    HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFilePointer(h, 0, nullptr, FILE_END);
    std::string data(bytes, 'x');
    DWORD written = 0;
    ::WriteFile(h, data.data(), DWORD(data.size()), &written, nullptr);
    CloseHandle(h);
  }

  FileId wroot = -1;
  std::unique_ptr<rg_WenJianTongBuGengXinQi> updater;
  std::mutex mutex;
  std::vector<std::string> records;
};

TEST_F(FolderDriveTest, ChangesOnTheDriveReachTheTable) {
  ASSERT_EQ(updater->AddPath(L'W', 0, 0, false), L"成功");
  ASSERT_TRUE(updater->Start());
  EXPECT_EQ(updater->AddPath(L'W', 0, 0, false), L"成功") << "a drive watched already keeps its watch";
  for (int i = 0; i < 2000; ++i) {
    const auto entries = updater->DirectoryWatcher().Entries();
    if (entries.size() == 2 && entries[0].armed && entries[1].armed) break;
    Sleep(5);
  }

  Put(L"W:\\a.txt", 10, CREATE_ALWAYS);
  ASSERT_TRUE(WaitRecord({"\"变化类型\":1", "W:\\\\a.txt"}));
  const FileId a = IdOf("W:\\a.txt");
  ASSERT_GE(a, 0);
  EXPECT_EQ(engine.db.GetParent(a), wroot);

  ASSERT_TRUE(CreateDirectoryW(L"W:\\Sub", nullptr));
  ASSERT_TRUE(WaitRecord({"\"变化类型\":1", "W:\\\\Sub\"", "\"是否目录\":true"}));
  EXPECT_TRUE(engine.db.IsDir(IdOf("W:\\Sub")));
  Put(L"W:\\Sub\\b.txt", 3, CREATE_ALWAYS);
  ASSERT_TRUE(WaitRecord({"W:\\\\Sub\\\\b.txt"}));
  EXPECT_GE(IdOf("W:\\Sub\\b.txt"), 0);

  Put(L"W:\\a.txt", 90, OPEN_EXISTING);
  ASSERT_TRUE(WaitRecord({"\"变化类型\":3", "\"大小后\":100"}));
  EXPECT_EQ(engine.db.GetSize(a), 100u);

  // A new modification time with the size kept (a rewrite in place, a
  // timestamp tool) reaches the row as well.
  {
    HANDLE h = CreateFileW(L"W:\\a.txt", FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ULARGE_INTEGER t;
    t.QuadPart = 132223104000000000ull;  // 2020-01-01 00:00 UTC
    FILETIME written{t.LowPart, t.HighPart};
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &written));
    CloseHandle(h);
  }
  EXPECT_TRUE(WaitRecord({"\"变化类型\":3", "\"修改时间后\":1577836800000"}, 5000));

  ASSERT_TRUE(MoveFileW(L"W:\\a.txt", L"W:\\c.txt"));
  ASSERT_TRUE(WaitRecord({"W:\\\\c.txt"}));
  for (int i = 0; i < 200 && IdOf("W:\\a.txt") >= 0; ++i) Sleep(10);
  EXPECT_EQ(IdOf("W:\\a.txt"), -1);
  EXPECT_GE(IdOf("W:\\c.txt"), 0);

  ASSERT_TRUE(DeleteFileW(L"W:\\c.txt"));
  ASSERT_TRUE(WaitRecord({"\"变化类型\":2", "W:\\\\c.txt"}));
  EXPECT_EQ(IdOf("W:\\c.txt"), -1);

  updater->StopAll();
  EXPECT_FALSE(updater->IsRunning());
  EXPECT_TRUE(updater->RemovePath(L'W') == false) << "the registrations went with the stop";
  DeleteFileW(L"W:\\Sub\\b.txt");
  RemoveDirectoryW(L"W:\\Sub");
}

}  // namespace
}  // namespace synctest
