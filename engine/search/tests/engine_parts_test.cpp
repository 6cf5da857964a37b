// The engine's change backlog, icon cache and system alias rules.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "engine/database/orders/default_order.h"
#include "engine/foundation/threads/thread_scratch.h"

#include "engine/search/testing/engine_fixture.h"
#include "engine/search/testing/fake_drives.h"

namespace rg_Zemlok_WenJianSouSuo::testing {
namespace {

using rg_Zemlok_TuBiaoHuanCun::ByteBuffer;
using zem::Text;

TEST(EngineParts, SyncPendingCountIsTheTrackersQueue) {
  auto* engine = new rg_WenJianSouSuoLei();
  EXPECT_EQ(engine->SyncPendingCount(), 0) << "the stand-in tracker queues nothing";
  auto tracker = std::make_unique<FakeChangeTracker>();
  // The raw pointer is taken before the move empties tracker; the test needs it to change the
  // queue length afterwards.
  FakeChangeTracker* fake = tracker.get();
  engine->SetChangeTracker(std::move(tracker));
  fake->pending = 17;
  EXPECT_EQ(engine->SyncPendingCount(), 17);
  rg_WenJianSouSuoLei::Destroy(engine);
}

// Paints a PNG of the path's last letter; counts paintings per path.
class CountingPainter final : public rg_Zemlok_TuBiaoHuanCun::IconPainter {
 public:
  ByteBuffer DrawIcon(const Text& path, int32_t size) override {
    // Painting happens on the drawing thread while the test thread reads the counts, so both sides
    // lock.
    std::lock_guard<std::mutex> g(mutex);
    ++paintings[path];
    // The result is six bytes long, which is the length the event test expects. For b.doc at size
    // 32 the last two bytes are 'c' and 32.
    return ByteBuffer{0x89, 'P', 'N', 'G', uint8_t(path.empty() ? 0 : path.back()), uint8_t(size)};
  }
  int32_t Count(const Text& path) {
    std::lock_guard<std::mutex> g(mutex);
    // Indexing adds a zero entry for a path that was not painted, so the answer is then 0.
    return paintings[path];
  }
  std::mutex mutex;
  std::map<Text, int32_t> paintings;
};

struct IconEvent {
  void* result;
  int32_t fingerprint;
  int32_t id;
  int32_t hint;
  int32_t bytes;
  std::string tag;
};
// OnIconReady is a plain function registered with a null user pointer, so it reaches its log
// through globals, guarded by this mutex.
std::mutex gIconMutex;
std::vector<IconEvent> gIconEvents;

int32_t __stdcall OnIconReady(void*, void*, void* result, int32_t fingerprint, int32_t id, int32_t hint,
                              const uint8_t* png, int32_t bytes, const char* tag) {
  std::lock_guard<std::mutex> g(gIconMutex);
  // A null image is logged as -1 to tell it from an empty one. A null tag becomes empty text,
  // because a std::string must not be built from a null pointer.
  gIconEvents.push_back({result, fingerprint, id, hint, png ? bytes : -1, tag ? tag : ""});
  return 0;
}

class EngineIcons : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    {
      std::lock_guard<std::mutex> g(gIconMutex);
      // The log is global and outlives each fixture, so events of an earlier test must be dropped
      // here.
      gIconEvents.clear();
    }
    painter = new CountingPainter();
    ownedPainter.reset(painter);
    // The cache gets only a plain pointer; ownedPainter keeps the object alive until TearDown has
    // stopped the drawing thread.
    engine->SetIconCache(std::make_unique<rg_Zemlok_TuBiaoHuanCun::rg_TuBiaoHuanCun>(painter));
    // The first id is the drive's own row, so a.txt is ids[1], b.doc is ids[2] and c.png is
    // ids[3].
    ids = AddDrive(L'Q', {"a.txt", "b.doc", "c.png"});
    ASSERT_TRUE(engine->StartSearchThread());
    // The tests rely on a running drawing thread to empty the queue, so set-up waits for it.
    ASSERT_TRUE(WaitUntil([&] { return engine->IconCache().IsDrawingThreadRunning(); }));
  }
  void TearDown() override {
    EngineFixture::TearDown();  // stops the drawing thread before the painter goes
    ownedPainter.reset();
  }
  // Holds the engine busy for every other thread (the drawing thread waits).
  void HoldBusy(bool on) { engine->scanDriveLetter.store(on ? kScanPreparing : wchar_t(0)); }
  std::vector<IconEvent> Events() {
    std::lock_guard<std::mutex> g(gIconMutex);
    return gIconEvents;
  }

  CountingPainter* painter = nullptr;
  std::unique_ptr<CountingPainter> ownedPainter;
  std::vector<zem::FileId> ids;
};

TEST_F(EngineIcons, QueuedRequestsAreCountedDrawnAndHandedToTheirResult) {
  LoggingResult* r = NewResult();
  ASSERT_NE(r, nullptr);
  r->iconReadyEvent.Set(reinterpret_cast<void*>(&OnIconReady), nullptr);
  r->input.fingerprint.store(3);
  // The caller holds the write level, so the engine is busy only for the drawing thread.
  ASSERT_EQ(engine->lock.WriteLock(), 1);
  HoldBusy(true);
  int32_t pending = -1;
  const ByteBuffer placeholder = engine->IconCache().GetIcon(r, ids[1], 7, 1, 32, &pending, "row7");
  EXPECT_EQ(pending, 1);
  EXPECT_FALSE(placeholder.empty()) << "the default file icon stands in";
  engine->IconCache().GetIcon(r, ids[2], 8, 1, 32, &pending, nullptr);
  engine->IconCache().GetIcon(r, ids[2], 8, 1, 32, &pending, nullptr);  // same request: once
  // Three calls leave two requests, because the second and third ask for the same icon for the
  // same result.
  EXPECT_EQ(engine->IconPendingCount(), 2);
  EXPECT_EQ(engine->IconCache().PendingCountFor(r), 2);
  HoldBusy(false);
  engine->lock.WriteUnlock();

  ASSERT_TRUE(WaitUntil([&] { return Events().size() == 2; }));
  EXPECT_EQ(engine->IconPendingCount(), 0);
  const auto events = Events();
  // The handler receives the base class pointer as void*, so r is converted to that base before
  // the addresses are compared.
  EXPECT_EQ(events[0].result, static_cast<EngineResult*>(r));
  EXPECT_EQ(events[0].fingerprint, 3);
  EXPECT_EQ(events[0].id, ids[1]);
  EXPECT_EQ(events[0].hint, 7);
  EXPECT_EQ(events[0].bytes, 6);
  EXPECT_EQ(events[0].tag, "row7");
  EXPECT_EQ(events[1].id, ids[2]);
  EXPECT_EQ(painter->Count(L"Q:\\b.doc"), 1);
}

TEST_F(EngineIcons, RequestsOfADestroyedResultLeaveTheQueue) {
  LoggingResult* r = NewResult();
  LoggingResult* other = NewResult();
  ASSERT_TRUE(r && other);
  ASSERT_EQ(engine->lock.WriteLock(), 1);
  HoldBusy(true);
  int32_t pending = 0;
  engine->IconCache().GetIcon(r, ids[1], 0, 1, 16, &pending, nullptr);
  engine->IconCache().GetIcon(r, ids[2], 0, 1, 16, &pending, nullptr);
  engine->IconCache().GetIcon(other, ids[3], 0, 1, 16, &pending, nullptr);
  // Two requests belong to r and one to other, so removing those of r must leave one.
  ASSERT_EQ(engine->IconPendingCount(), 3);
  // The deletion thread does not look at the busy mark; the drawing thread waits.
  ASSERT_EQ(engine->DestroyResult(r, 0), 1);
  // The busy mark stays set after the unlock. The drawing thread therefore cannot take requests,
  // and the drop from 3 to 1 comes from the deletion alone.
  engine->lock.WriteUnlock();
  ASSERT_TRUE(WaitUntil([&] { return engine->pendingDeletionCount.load() == 0; }));
  EXPECT_EQ(engine->IconPendingCount(), 1);
  HoldBusy(false);
  // No handler for event 11: the request is dropped without drawing.
  ASSERT_TRUE(WaitUntil([&] { return engine->IconPendingCount() == 0; }));
  // ids[3], the request of the surviving result, is c.png.
  EXPECT_EQ(painter->Count(L"Q:\\c.png"), 0);
  EXPECT_TRUE(Events().empty());
}

TEST_F(EngineIcons, ShutdownStopsTheDrawingThread) {
  engine->Shutdown();
  // Checked without waiting: the thread must already have stopped when Shutdown returns.
  EXPECT_FALSE(engine->IconCache().IsDrawingThreadRunning());
}

class EngineScratch : public EngineFixture {};

TEST_F(EngineScratch, PathBufferOfAnEndingThreadIsFreed) {
  const auto ids = AddDrive(L'Q', {"deep.txt"});
  // The counter is cumulative, so the test compares the difference and not the total.
  const int64_t before = zem::ThreadScratchDestroyedCount();
  Text path;
  int32_t live = 0;
  std::thread([&] {
    path = engine->GetFilePath(ids[1]);
    // Read on the thread itself after GetFilePath has used its path buffer, since the buffer is
    // expected to be gone once the thread ends.
    live = zem::ThreadScratchLiveCount();
  }).join();
  EXPECT_EQ(path, L"Q:\\deep.txt");
  EXPECT_GE(live, 1);
  // Thread-local objects are destroyed before join returns, so the count is final for this thread.
  // If live was 2, at least 2 destructions must have been added.
  EXPECT_GE(zem::ThreadScratchDestroyedCount() - before, int64_t(live));
}

class EngineAliases : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    // The alias field is added and the field table reset before AddDrive creates the rows.
    // Afterwards ids[0] is the drive, ids[1] the docs folder and ids[2] notes.txt.
    engine->database.AddField(L"别名", L"");
    engine->database.ResetFieldTable();
    ids = AddDrive(L'Q', {"docs\\", "notes.txt"});
  }
  std::string AliasOf(zem::FileId id) {
    const auto view = engine->database.GetAliasView(id);
    // The view carries its own length, so the text is copied by length and not up to a terminator.
    // A row without alias bytes gives empty text.
    return view.bytes ? std::string(view.bytes, size_t(view.length)) : std::string();
  }
  std::vector<zem::FileId> ids;
};

TEST_F(EngineAliases, RefusedTextsKeepTheOldRules) {
  ASSERT_EQ(engine->lock.WriteLock(), 1);
  ASSERT_EQ(engine->SetAliasRules(R"({"Q:/docs":"文档"})", 0, 0), 1);
  // The three cases are empty text, text that does not parse, and valid JSON that is not an
  // object.
  for (const char* bad : {"", "not json", "[1,2]"}) {
    // Resetting the error each time proves that this call set it, and not the one before.
    engine->SetLastError(0);
    EXPECT_EQ(engine->SetAliasRules(bad, 1, 1), 0) << bad;
    EXPECT_EQ(engine->LastError(), kErrorInvalidArgument) << bad;
  }
  // The rule was given with a forward slash and comes back with a backslash, which JSON writes
  // doubled. The refused texts have not replaced it.
  EXPECT_EQ(engine->AliasRulesJson(), R"({"Q:\\docs": "文档"})");
  EXPECT_EQ(AliasOf(ids[1]), "") << "not applied without the flag";
  engine->lock.WriteUnlock();
  EXPECT_NE(engine->SystemAliases(), nullptr) << "the scan passes see the rules";
}

TEST_F(EngineAliases, ApplyGivesRowsTheirAliasAndRebuildsTheDefaultOrder) {
  ASSERT_EQ(engine->lock.WriteLock(), 1);
  EXPECT_EQ(engine->SystemAliases(), nullptr) << "no rules yet";
  // The order is built before any rule exists, so the later check covers a table whose order was
  // already in use when the aliases changed.
  rg_Zemlok_ShuJuKu::BuildDefaultOrder(engine->database);
  ASSERT_EQ(engine->database.defaultOrderBuilt, 1);
  // One rule names a full path and the other a bare file name; both must find their row, while the
  // drive row gets no alias.
  ASSERT_EQ(engine->SetAliasRules(R"({"Q:\\docs":"文档","notes.txt":"笔记"})", 1, 1), 1);
  EXPECT_EQ(AliasOf(ids[1]), "文档");
  EXPECT_EQ(AliasOf(ids[2]), "笔记");
  EXPECT_EQ(AliasOf(ids[0]), "");
  EXPECT_EQ(engine->database.defaultOrderBuilt, 1);
  EXPECT_EQ(engine->SetAliasRules("{}", 1, 0), 1) << "an empty object drops every rule";
  EXPECT_EQ(engine->AliasRulesJson(), "{}");
  // Dropping the rules changes only the rule set. The alias written to the row by the earlier call
  // is not taken back, even with the apply flag set.
  EXPECT_EQ(AliasOf(ids[1]), "文档") << "stored aliases stay";
  engine->lock.WriteUnlock();
}

}  // namespace
}  // namespace rg_Zemlok_WenJianSouSuo::testing
