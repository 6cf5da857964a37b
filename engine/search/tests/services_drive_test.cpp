// The engine with its real services on the fixture drive X: (an NTFS image
// read raw): a partial rebuild through the engine object gives the image's
// manifest rows, and searches of each mode then find its files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"
#include "engine/search/engine.h"
#include "engine/api/wiring/drive_services.h"
#include "engine/api/wiring/services.h"
#include "engine/search/rescan_merge.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/search/testing/fake_drives.h"
#include "engine/results/testing/logging_result.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;
using rg_Zemlok_WenJianSouSuo::testing::LoggingResult;
using rg_Zemlok_WenJianSouSuo::testing::WaitUntil;

// Manifest paths ("X:\a\b.txt"), folders included.
std::set<std::string> ManifestPaths() {
  std::ifstream in("T:\\indexing-drives\\ntfs-c4096.manifest", std::ios::binary);
  std::set<std::string> paths;
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.rfind('\t');
    std::string path = "X:\\" + line.substr(tab + 1);
    for (char& c : path)
      if (c == '/') c = '\\';
    paths.insert(path);
  }
  return paths;
}

class WiredDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    zem::TakeRecordedMessageBoxes();
    engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    // The real result object, logging its events.
    engine->SetResultFactory([] { return new LoggingResult(); });
    engine->lock.WriteLock();
    for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"文件属性", L"创建时间", L"访问时间"})
      engine->database.AddField(f, L"");
    engine->database.ResetFieldTable();
    engine->lock.WriteUnlock();
    ASSERT_TRUE(engine->StartSearchThread());
  }
  void TearDown() override { rg_WenJianSouSuoLei::Destroy(engine); }

  std::vector<std::string> Search(const std::wstring& query, int32_t type) {
    auto* r = static_cast<LoggingResult*>(engine->CreateResult());
    EXPECT_NE(r, nullptr);
    if (!r) return {};
    const int32_t fp = engine->SubmitQuery(r, query, type, nullptr, 0);
    EXPECT_GT(fp, 0);
    EXPECT_TRUE(WaitUntil([&] { return r->input.completedFingerprint.load() == fp; }));
    std::vector<std::string> paths;
    for (int32_t id : r->Ids()) paths.push_back(zem::Utf16ToUtf8(engine->GetFilePath(id)));
    return paths;
  }

  rg_WenJianSouSuoLei* engine = nullptr;
};

TEST_F(WiredDrives, PartialRebuildOfXGivesTheManifestAndSearchesFindIt) {
  const std::set<std::string> manifest = ManifestPaths();
  ASSERT_GT(manifest.size(), 100u);
  engine->PushScanPath(L"X:\\");
  zem::Text error;
  ASSERT_EQ(engine->RequestRebuild(&error, 0, 0), 1) << zem::Utf16ToUtf8(error);

  std::set<std::string> rows;
  const int32_t count = engine->database.RowCount();
  for (int32_t id = 0; id < count; ++id) {
    if (!engine->database.IsIdValid(id)) continue;
    const std::string path = zem::Utf16ToUtf8(engine->GetFilePath(id));
    if (path.size() > 3 && path.compare(0, 3, "X:\\") == 0 && path[3] != '$') rows.insert(path);
  }
  EXPECT_EQ(rows, manifest);

  struct Case {
    const wchar_t* query;
    int32_t type;
    size_t count;
    const char* oneOf;  // a path among the found
  };
  const Case cases[] = {
      {L"LongFileName.text", 0, 1, "X:\\LongFileName.text"},
      {L"^hard-link-number-[0-9]+-of-sixty\\.bin$", 1, 60, "X:\\many\\hard-link-number-7-of-sixty.bin"},
      {L"SELECT * FROM alltable WHERE FName LIKE '%link%.txt' AND Size = 10", 2, 2, "X:\\a\\linked.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(zem::Utf16ToUtf8(c.query));
    const std::vector<std::string> found = Search(c.query, c.type);
    EXPECT_EQ(found.size(), c.count);
    EXPECT_NE(std::find(found.begin(), found.end(), c.oneOf), found.end());
  }
}

// The volume read for a rescan aside fills a table of its own: the image's
// manifest rows, with the folders' file numbers the journal's changes find
// them by, while the engine's table is left as it is.
TEST_F(WiredDrives, XReadAsideFillsATableOfItsOwn) {
  const std::set<std::string> manifest = ManifestPaths();
  ASSERT_GT(manifest.size(), 100u);
  auto staged = rg_Zemlok_WenJianSouSuo::MakeStagingTable(engine->database);
  rg_Zemlok_WenJianMing::NameIndexMap names;
  const auto indexer = rg_Zemlok_WenJianSouSuo::MakeVolumeDriveIndexer();
  ASSERT_TRUE(indexer->EnumerateDriveAside(*engine, L'X', 1, *staged, names));
  EXPECT_EQ(engine->database.RowCount(), 0);
  auto pathOf = [&](zem::FileId id) {
    std::string path;
    for (; id >= 0; id = staged->GetParent(id)) {
      const auto name = staged->GetNameView(id);
      path = std::string(name.bytes, size_t(name.length)) + (path.empty() ? "" : "\\") + path;
    }
    return path;
  };
  std::set<std::string> rows;
  int folders = 0, numbered = 0;
  for (zem::FileId id = 0; id < staged->RowCount(); ++id) {
    if (!staged->IsIdValid(id)) continue;
    const std::string path = pathOf(id);
    if (path.size() > 3 && path.compare(0, 3, "X:\\") == 0 && path[3] != '$') rows.insert(path);
    if (staged->GetParent(id) >= 0 && (staged->GetAttributes(id) & 0x10)) {
      ++folders;
      numbered += staged->GetFileNumber(id) != 0;
    }
  }
  EXPECT_EQ(rows, manifest);
  EXPECT_GT(folders, 0);
  EXPECT_EQ(numbered, folders);
}

// The real volume reader, with the live file-type table refilled while it
// reads a drive aside.
class TypesChangedDuringTheRead final : public rg_Zemlok_WenJianSouSuo::DriveIndexer {
 public:
  explicit TypesChangedDuringTheRead(rg_WenJianSouSuoLei& engine)
      : engine_(engine), real_(rg_Zemlok_WenJianSouSuo::MakeVolumeDriveIndexer()) {}
  bool EnumerateDrive(rg_WenJianSouSuoLei& e, wchar_t l, int32_t raw, rg_Zemlok_WenJianMing::NameIndexMap& n) override {
    return real_->EnumerateDrive(e, l, raw, n);
  }
  bool ScanDrive(rg_WenJianSouSuoLei& e, wchar_t l, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                 rg_Zemlok_WenJianMing::NameIndexMap& n) override {
    return real_->ScanDrive(e, l, db, n);
  }
  // The live table says 77 while the volume is read, and is 76 again before
  // the merge, as it was when the read began.
  bool EnumerateDriveAside(rg_WenJianSouSuoLei& e, wchar_t l, int32_t raw, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                           rg_Zemlok_WenJianMing::NameIndexMap& n) override {
    SetTextType(77);
    const bool read = real_->EnumerateDriveAside(e, l, raw, db, n);
    SetTextType(76);
    readsAside.fetch_add(1);
    return read;
  }
  uint32_t DriveType(wchar_t l) override { return real_->DriveType(l); }
  zem::Text FileSystemName(wchar_t l) override { return real_->FileSystemName(l); }
  bool RootReachable(wchar_t l) override { return real_->RootReachable(l); }
  bool Elevated() override { return true; }
  void SetTextType(int type) {
    engine_.lock.WriteLock();
    engine_.fileTypeFilter.SetFilterJson(zem::Utf8ToUtf16(R"([{"名称":"文本","类型":)" + std::to_string(type) +
                                                          R"(,"后缀":"txt"}])"));
    engine_.lock.WriteUnlock();
  }
  std::atomic<int> readsAside{0};

 private:
  rg_WenJianSouSuoLei& engine_;
  std::unique_ptr<rg_Zemlok_WenJianSouSuo::DriveIndexer> real_;
};

// X:'s journal cannot be resumed at a load: X: is read again aside from its
// volume and merged, every row keeping its id and the user's alias, and its
// rows take the types of the table in force at the merge, though the live
// table said otherwise while the volume was read.
TEST_F(WiredDrives, XReadAsideAtALoadKeepsIdsAndAliasesAndTakesTheTypesInForce) {
  auto tracker = std::make_unique<rg_Zemlok_WenJianSouSuo::testing::FakeChangeTracker>();
  tracker->resumeAnswers[L'X'] = rg_Zemlok_WenJianSouSuo::kWatchFailed;
  engine->SetChangeTracker(std::move(tracker));
  auto indexer = std::make_unique<TypesChangedDuringTheRead>(*engine);
  TypesChangedDuringTheRead* drives = indexer.get();
  engine->SetDriveIndexer(std::move(indexer));
  drives->SetTextType(76);
  engine->PushScanPath(L"X:\\");
  zem::Text error;
  ASSERT_EQ(engine->RequestRebuild(&error, 1, 0), 1) << zem::Utf16ToUtf8(error);
  auto rows = [&] {
    std::map<std::string, zem::FileId> out;
    for (zem::FileId id = 0; id < engine->database.RowCount(); ++id)
      if (engine->database.IsIdValid(id)) out[zem::Utf16ToUtf8(engine->GetFilePath(id))] = id;
    return out;
  };
  const auto before = rows();
  ASSERT_GT(before.size(), 100u);
  const zem::FileId linked = before.at("X:\\a\\linked.txt");
  engine->lock.WriteLock();
  const int32_t alias = engine->database.NameStore().FindOrAddName({"ln", 2});
  ASSERT_TRUE(alias >= 0 && engine->database.SetAlias(linked, alias));
  engine->lock.WriteUnlock();
  wchar_t dir[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, dir);
  const zem::Text path = zem::Text(dir) + L"tolvar-engine-read-aside.db";
  ASSERT_TRUE(rg_Zemlok_WenJianSouSuo::testing::SaveIndexFile(*engine, path));

  ASSERT_EQ(engine->LoadDatabase(path), 0);
  ASSERT_TRUE(WaitUntil([&] { return drives->readsAside.load() == 1 && engine->rebuildThread.Wait(0); }));
  _wremove(path.c_str());
  EXPECT_EQ(rows(), before) << "every row kept, ids too";
  const int32_t kept = engine->database.GetAliasNameIndex(linked);
  const auto name = kept >= 0 ? engine->database.NameStore().View(kept) : rg_Zemlok_WenJianMing::NameView{};
  EXPECT_EQ(std::string(name.bytes ? name.bytes : "", size_t(name.bytes ? name.length : 0)), "ln") << "alias kept";
  std::map<int, int> textTypes;
  for (const auto& [p, id] : rows())
    if (p.size() > 4 && p.compare(p.size() - 4, 4, ".txt") == 0) ++textTypes[engine->database.GetFileType(id)];
  EXPECT_EQ(textTypes.size(), 1u);
  EXPECT_EQ(textTypes.count(76), 1u) << "a .txt row typed by the table refilled during the read";
}

}  // namespace
