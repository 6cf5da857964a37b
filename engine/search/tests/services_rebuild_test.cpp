// Rebuilds of the engine with its real services and real result objects,
// over the recording tracker and the scripted drive indexer: what a result
// with an order of its own searches after a rebuild.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/database/orders/sort_fields.h"
#include "engine/foundation/message_box.h"
#include "engine/results/result_object.h"
#include "engine/search/engine.h"
#include "engine/api/wiring/services.h"
#include "engine/search/testing/engine_fixture.h"
#include "engine/search/testing/fake_drives.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;
using rg_Zemlok_WenJianSouSuo::testing::FakeChangeTracker;
using rg_Zemlok_WenJianSouSuo::testing::ScriptedDriveIndexer;
using rg_Zemlok_WenJianSouSuo::testing::WaitUntil;
using zem::Text;

class WiredRebuild : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    zem::TakeRecordedMessageBoxes();
    engine = new rg_WenJianSouSuoLei();
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    auto d = std::make_unique<ScriptedDriveIndexer>();
    drives = d.get();
    engine->SetChangeTracker(std::make_unique<FakeChangeTracker>());
    engine->SetDriveIndexer(std::move(d));
    engine->lock.WriteLock();
    for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"文件属性"}) engine->database.AddField(f, L"");
    engine->database.ResetFieldTable();
    engine->lock.WriteUnlock();
    ASSERT_TRUE(engine->StartSearchThread());
  }
  void TearDown() override { rg_WenJianSouSuoLei::Destroy(engine); }

  bool Rebuild(const std::vector<Text>& queue, int32_t full) {
    for (const Text& e : queue) engine->PushScanPath(e);
    return engine->RequestRebuild(nullptr, full, 0) == 1;
  }
  // The paths a search of the result finds.
  std::set<std::string> Search(rg_WenJianSouSuoJieGuo& r, const wchar_t* query) {
    const int32_t fp = engine->SubmitQuery(&r, query, 0, nullptr, 0);
    EXPECT_GT(fp, 0);
    EXPECT_TRUE(WaitUntil([&] { return r.input.completedFingerprint.load() == fp; }));
    std::set<std::string> out;
    for (int32_t i = 0; i < r.GetCount(); ++i) out.insert(zem::Utf16ToUtf8(engine->GetFilePath(r.GetIdAt(i))));
    return out;
  }

  rg_WenJianSouSuoLei* engine = nullptr;
  ScriptedDriveIndexer* drives = nullptr;
};

// A rebuild stopped during its second drive: a result sorted by size (an
// order of its own) searches the drives rebuilt before the stop, and after a
// stopped full rebuild its order holds no id of the emptied table.
TEST_F(WiredRebuild, AStoppedRebuildLeavesOwnOrdersWithTheRowsItKept) {
  const struct {
    int32_t full;
    std::set<std::string> found;  // "a" after the stopped rebuild
  } cases[] = {{0, {"T:\\a.txt"}}, {1, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full ? "full" : "partial");
    drives->drives[L'T'] = {3, L"NTFS", {"a.txt", "b.txt"}};
    drives->drives[L'U'] = {3, L"NTFS", {"u.txt"}};
    ASSERT_TRUE(Rebuild({L"T:", L"U:"}, 1));
    auto* r = static_cast<rg_WenJianSouSuoJieGuo*>(engine->CreateResult());
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(engine->lock.ReadLock(), 1);
    r->SetSortField(rg_Zemlok_ShuJuKu::kSortSize, true);
    engine->lock.ReadUnlock();
    ASSERT_FALSE(r->IsDatabaseDefaultOrder());
    EXPECT_EQ(Search(*r, L"a"), (std::set<std::string>{"T:\\a.txt"}));

    drives->drives[L'U'].stopDuring = true;
    EXPECT_FALSE(Rebuild({L"T:", L"U:"}, c.full));
    EXPECT_EQ(Search(*r, L"a"), c.found);
    ASSERT_EQ(engine->lock.ReadLock(), 1);
    for (int32_t i = 0; i < r->OwnOrder().count(); ++i)
      EXPECT_TRUE(engine->database.IsIdValid(r->OwnOrder()[i])) << "own order holds a row that is gone";
    engine->lock.ReadUnlock();
    engine->DestroyResult(r, 0);
    engine->ClearScanPaths();
  }
}

}  // namespace
