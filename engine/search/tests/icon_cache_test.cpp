// Icon cache through a fake host and a fake painter whose bytes name the
// path and size they were drawn for, so "drawn again" and "answered without
// drawing" show in the call count; one smoke test draws a real folder icon.
#include <gtest/gtest.h>

#include "engine/foundation/win32.h"

#include <objbase.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/threads/memory_cache.h"
#include "engine/search/icons/icon_cache.h"
#include "engine/foundation/text/text_utils.h"

namespace {

using namespace rg_Zemlok_TuBiaoHuanCun;
using zem::ByteBuffer;
using zem::FileId;
using zem::Text;

class FakePainter : public IconPainter {
 public:
  ByteBuffer DrawIcon(const Text& path, int32_t size) override {
    std::lock_guard<std::mutex> g(mutex);
    ++calls;
    ++callsFor[path];
    if (failing.count(path)) return ByteBuffer();
    const std::string s = zem::Utf16ToUtf8(path) + "|" + std::to_string(size);
    return ByteBuffer(s.begin(), s.end());
  }
  int Calls() {
    std::lock_guard<std::mutex> g(mutex);
    return calls;
  }
  int CallsFor(const Text& path) {
    std::lock_guard<std::mutex> g(mutex);
    return callsFor[path];
  }
  std::mutex mutex;
  int calls = 0;
  std::map<Text, int> callsFor;
  std::map<Text, int> failing;
};

ByteBuffer Bytes(const Text& path, int size) {
  const std::string s = zem::Utf16ToUtf8(path) + "|" + std::to_string(size);
  return ByteBuffer(s.begin(), s.end());
}

struct FakeResult {
  bool registered = true;
  bool effective = true;
  int32_t fingerprint = 1;
  bool iconReady = true;   // has an event-11 handler
  bool stillWanted = true;  // has an event-13 handler
  int32_t stillWantedAnswer = 1;
};

class FakeHost : public IconCacheHost {
 public:
  Text GetFilePath(FileId id) override {
    auto it = rows.find(id);
    return it == rows.end() ? Text() : it->second.first;
  }
  bool IsDirectory(FileId id) override { return !busy && RowIsDirectory(id); }
  bool RowIsDirectory(FileId id) override {
    auto it = rows.find(id);
    return it != rows.end() && it->second.second;
  }
  int64_t RowStamp(FileId id) override {
    ++stampReads;
    return stamps.count(id) ? stamps[id] : 0;
  }
  bool IsBusyFor() override { return busy; }
  bool ReadLock(const wchar_t*) override {
    if (refuseLock) return false;
    ++readDepth;
    return true;
  }
  void ReadUnlock() override { --readDepth; }
  bool IsResultRegistered(void* r) override { return results.count(r) && results[r]->registered; }
  bool IsResultEffective(void* r) override { return results.count(r) && results[r]->effective; }
  int32_t ResultFingerprint(void* r) override { return results.count(r) ? results[r]->fingerprint : -1; }
  bool HasIconReadyHandler(void* r) override { return results[r]->iconReady; }
  bool HasStillWantedHandler(void* r) override { return results[r]->stillWanted; }
  int32_t RaiseStillWanted(void* r, int32_t fingerprint, FileId id, int32_t hint, int32_t size,
                           const std::string& tag) override {
    Log("13 " + std::to_string(id) + " fp" + std::to_string(fingerprint) + " hint" + std::to_string(hint) + " " +
        std::to_string(size) + " " + tag);
    if (onEvent) onEvent();
    return results[r]->stillWantedAnswer;
  }
  void RaiseIconReady(void*, int32_t fingerprint, FileId id, int32_t hint, const ByteBuffer& png,
                      const std::string& tag) override {
    Log("11 " + std::to_string(id) + " fp" + std::to_string(fingerprint) + " hint" + std::to_string(hint) + " " +
        std::string(png.begin(), png.end()) + " " + tag);
    if (onEvent) onEvent();
  }
  void Log(const std::string& e) {
    std::lock_guard<std::mutex> g(mutex);
    events.push_back(e + (readDepth > 0 ? "" : " (no read lock)"));
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> g(mutex);
    return events;
  }

  std::map<FileId, std::pair<Text, bool>> rows;
  std::map<void*, FakeResult*> results;
  std::map<FileId, int64_t> stamps;
  int stampReads = 0;  // RowStamp calls (each an engine read lock)
  std::atomic<bool> busy{false};
  bool refuseLock = false;
  std::atomic<int> readDepth{0};
  std::function<void()> onEvent;
  std::mutex mutex;
  std::vector<std::string> events;
};

bool PngSize(const ByteBuffer& png, uint32_t* w, uint32_t* h) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (png.size() < 33 || std::memcmp(png.data(), kSig, 8) != 0) return false;
  auto be = [&](size_t i) {
    return (uint32_t(png[i]) << 24) | (uint32_t(png[i + 1]) << 16) | (uint32_t(png[i + 2]) << 8) | png[i + 3];
  };
  *w = be(16);
  *h = be(20);
  return true;
}

class IconCache : public ::testing::Test {
 protected:
  void SetUp() override {
    cache.SetHost(&host);
    host.results[&result] = &result;
    host.rows = {
        {1, {L"C:", true}},
        {2, {L"C:\\Docs\\report.docx", false}},
        {3, {L"C:\\Docs\\other.docx", false}},
        {4, {L"C:\\Docs", true}},
        {5, {L"C:\\Docs\\a.txt", false}},
        {6, {L"C:\\Docs\\b.txt", false}},
        {7, {L"C:\\Tools\\setup.EXE", false}},
        {8, {L"C:\\Other\\setup.EXE", false}},
        {9, {L"C:\\Docs\\README", false}},
        {10, {L"C:\\Tools\\LICENSE", false}},
        {11, {L"C:\\Docs\\notes.md", false}},
        {12, {L"C:\\Tools\\app.exe", false}},
        {13, {L"C:\\Docs\\名单.表格", false}},
        {14, {L"C:\\Tools", true}},
    };
  }
  void TearDown() override { zem::SetCacheClockForTesting(0); }

  ByteBuffer Get(FileId id, int32_t hint, int32_t size, int32_t* pending = nullptr, const char* tag = nullptr) {
    int32_t ignored = 0;
    return cache.GetIcon(&result, id, hint, 1, size, pending ? pending : &ignored, tag);
  }

  FakePainter painter;
  FakeHost host;
  FakeResult result;
  rg_TuBiaoHuanCun cache{&painter};
};

TEST_F(IconCache, ImmediateAnswersAndTheirKeys) {
  int32_t pending = 77;
  EXPECT_TRUE(cache.GetIcon(&result, -1, -1, 1, 32, &pending, nullptr).empty());
  EXPECT_EQ(pending, 77);  // untouched for a negative id
  EXPECT_TRUE(Get(99, -1, 32, &pending).empty());  // no such row
  EXPECT_EQ(pending, 0);

  // Drives are drawn every time and never cached.
  EXPECT_EQ(Get(1, -1, 32), Bytes(L"C:", 32));
  EXPECT_EQ(Get(1, 5, 32), Bytes(L"C:", 32));
  EXPECT_EQ(painter.Calls(), 2);
  EXPECT_FALSE(cache.PathCache().Contains(L"32C:"));

  // One drawing per extension and size.
  EXPECT_EQ(Get(2, -1, 32), Bytes(L"C:\\Docs\\report.docx", 32));
  EXPECT_TRUE(cache.HasMapKey(L"32docx"));
  const int stampReads = host.stampReads;
  EXPECT_EQ(Get(3, -1, 32), Bytes(L"C:\\Docs\\report.docx", 32));
  EXPECT_EQ(painter.Calls(), 3);
  EXPECT_EQ(host.stampReads, stampReads);  // the map answered: no row stamp read
  EXPECT_EQ(Get(3, -1, 48), Bytes(L"C:\\Docs\\other.docx", 48));
  EXPECT_EQ(painter.Calls(), 4);

  // Programs are drawn per path, whatever the case of their extension.
  EXPECT_EQ(Get(7, -1, 32), Bytes(L"C:\\Tools\\setup.EXE", 32));
  EXPECT_EQ(Get(8, -1, 32), Bytes(L"C:\\Other\\setup.EXE", 32));
  EXPECT_TRUE(cache.PathCache().Contains(L"32C:\\Tools\\setup.EXE"));
  EXPECT_FALSE(cache.HasMapKey(L"32exe"));
  EXPECT_EQ(painter.Calls(), 6);
  EXPECT_EQ(Get(7, -1, 32), Bytes(L"C:\\Tools\\setup.EXE", 32));  // from the path cache
  EXPECT_EQ(painter.Calls(), 6);

  // Files without extension share the key of the size alone.
  EXPECT_EQ(Get(9, -1, 32), Bytes(L"C:\\Docs\\README", 32));
  EXPECT_EQ(Get(10, -1, 32), Bytes(L"C:\\Docs\\README", 32));
  EXPECT_TRUE(cache.HasMapKey(L"32"));
  EXPECT_EQ(painter.Calls(), 7);

  // An extension outside 0-9, a-z, A-Z gets no shared entry.
  EXPECT_EQ(Get(13, -1, 32), Bytes(L"C:\\Docs\\名单.表格", 32));
  EXPECT_FALSE(cache.HasMapKey(L"32表格"));

  // Folders are drawn per path.
  EXPECT_EQ(Get(4, -1, 16), Bytes(L"C:\\Docs", 16));
  EXPECT_TRUE(cache.PathCache().Contains(L"16C:\\Docs"));
}

// A failed drawing is tried again once its back-off is over, and meanwhile
// an answer at once (each paint of the preview) gives nothing without drawing.
TEST_F(IconCache, FailedDrawingIsNeverCached) {
  const int32_t t0 = zem::CacheClockNow() + 1000;
  painter.failing[L"C:\\Docs\\notes.md"] = 1;
  painter.failing[L"C:\\Docs"] = 1;
  painter.failing[L"C:"] = 1;
  for (int round = 1; round <= 2; ++round) {
    zem::SetCacheClockForTesting(t0 + round * kFailedDrawRetrySeconds);
    EXPECT_TRUE(Get(11, -1, 32).empty());
    EXPECT_TRUE(Get(4, -1, 32).empty());
    EXPECT_TRUE(Get(1, -1, 32).empty());  // a drive: never cached, its failure remembered
    EXPECT_EQ(painter.Calls(), 3 * round);  // tried again each time
    for (int paint = 0; paint < 3; ++paint) {
      EXPECT_TRUE(Get(11, -1, 32).empty());
      EXPECT_TRUE(Get(4, -1, 32).empty());
      EXPECT_TRUE(Get(1, -1, 32).empty());
      EXPECT_TRUE(Get(1, 5, 32).empty());
    }
    EXPECT_EQ(painter.Calls(), 3 * round);
  }
  EXPECT_FALSE(cache.HasMapKey(L"32md"));
  EXPECT_EQ(cache.PathCache().shard(0).ItemCount(), 0);
}

// A row whose icon cannot be drawn, painted again after every icon-ready:
// it is drawn once, then its default stands for it without a request, until
// the retry is due or the row changes; the rows beside it are not held up.
TEST_F(IconCache, AFailedDrawingIsNotQueuedAgainByTheNextPaints) {
  const int32_t t0 = zem::CacheClockNow() + 1000;
  zem::SetCacheClockForTesting(t0);
  cache.PrepareDefaultIcons(32);
  const Text md = L"C:\\Docs\\notes.md";
  painter.failing[md] = 1;
  const ByteBuffer fileDefault = Bytes(zem::GetProgramFolder() + L"a<>a@aa", 32);
  auto elevensFor = [&](FileId id) {
    int n = 0;
    for (const std::string& e : host.Events())
      if (e.rfind("11 " + std::to_string(id) + " ", 0) == 0) ++n;
    return n;
  };
  // Paints of row 3 (notes.md) and row 4 (report.docx), each followed by
  // what the drawing thread does meanwhile.
  auto paints = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Get(11, 3, 32);
      Get(2, 4, 32);
      while (cache.DrawOnePass() != 0) {
      }
    }
  };
  paints(50);
  EXPECT_EQ(Get(11, 3, 32), fileDefault);
  EXPECT_EQ(cache.PendingCount(), 0);
  EXPECT_EQ(painter.CallsFor(md), 1);
  EXPECT_EQ(elevensFor(11), 1);
  EXPECT_EQ(elevensFor(2), 1);  // drawn and then answered from the map
  EXPECT_EQ(Get(2, 4, 32), Bytes(L"C:\\Docs\\report.docx", 32));
  EXPECT_EQ(cache.FailureCount(), 1u);

  // A request queued before the failure (another result's) is answered
  // without drawing again.
  FakeResult other;
  host.results[&other] = &other;
  zem::SetCacheClockForTesting(t0 + kFailedDrawRetrySeconds);
  int32_t pending = 0;
  EXPECT_EQ(cache.GetIcon(&other, 11, 3, 1, 32, &pending, nullptr), fileDefault);  // the retry is due
  EXPECT_EQ(pending, 1);
  EXPECT_EQ(Get(11, 3, 32, &pending), fileDefault);
  EXPECT_EQ(pending, 1);
  while (cache.DrawOnePass() != 0) {
  }
  EXPECT_EQ(painter.CallsFor(md), 2);  // one retry for both requests
  paints(20);
  EXPECT_EQ(painter.CallsFor(md), 2);
  EXPECT_EQ(cache.PendingCount(), 0);

  // A change of the row tries again at once; a drawing that works is kept.
  painter.failing.clear();
  host.stamps[11] = 42;
  paints(20);
  EXPECT_EQ(painter.CallsFor(md), 3);
  EXPECT_EQ(Get(11, 3, 32), Bytes(md, 32));
  EXPECT_EQ(cache.FailureCount(), 0u);
  EXPECT_EQ(cache.PendingCount(), 0);
  EXPECT_EQ(host.readDepth.load(), 0);
}

// Remembered failures are bounded: past the cap the expired ones go first.
TEST_F(IconCache, RememberedFailuresAreBounded) {
  const int32_t t0 = zem::CacheClockNow() + 1000;
  zem::SetCacheClockForTesting(t0);
  painter.failing[L"C:\\gone\\x"] = 1;
  for (size_t i = 0; i < kFailedDrawsMax; ++i) {
    painter.failing[L"C:\\gone\\" + std::to_wstring(i)] = 1;
  }
  for (size_t i = 0; i < kFailedDrawsMax; ++i) cache.DrawPathIcon(L"C:\\gone\\" + std::to_wstring(i), 32);
  EXPECT_EQ(cache.FailureCount(), kFailedDrawsMax);
  EXPECT_TRUE(cache.HasRecentFailure(L"C:\\gone\\0", 32, 0));
  zem::SetCacheClockForTesting(t0 + kFailedDrawRetrySeconds);
  cache.DrawPathIcon(L"C:\\gone\\x", 32);  // one more: the expired ones go
  EXPECT_EQ(cache.FailureCount(), 1u);
  EXPECT_TRUE(cache.HasRecentFailure(L"C:\\gone\\x", 32, 0));
  // Full again with none expired: all go, the new one stays.
  for (size_t i = 1; i < kFailedDrawsMax; ++i) cache.DrawPathIcon(L"C:\\gone\\" + std::to_wstring(i), 32);
  EXPECT_EQ(cache.FailureCount(), kFailedDrawsMax);
  zem::SetCacheClockForTesting(t0 + kFailedDrawRetrySeconds + 1);
  cache.DrawPathIcon(L"C:\\gone\\0", 32);
  EXPECT_EQ(cache.FailureCount(), 1u);
  EXPECT_FALSE(cache.HasRecentFailure(L"C:\\gone\\1", 32, 0));
  EXPECT_TRUE(cache.HasRecentFailure(L"C:\\gone\\0", 32, 0));
}

TEST_F(IconCache, AsynchronousRequestsQueueOnceAndAnswerWithDefaults) {
  cache.PrepareDefaultIcons(32);
  const int drawnForDefaults = painter.Calls();
  EXPECT_EQ(drawnForDefaults, 2);
  const Text folder = zem::GetProgramFolder();
  int32_t pending = 0;
  EXPECT_EQ(Get(4, 5, 32, &pending), Bytes(folder, 32));  // the 32-pixel folder default
  EXPECT_EQ(pending, 1);
  EXPECT_EQ(cache.PendingCount(), 1);
  EXPECT_EQ(Get(4, 5, 32, &pending), Bytes(folder, 32));
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(cache.PendingCount(), 1);
  EXPECT_EQ(painter.Calls(), drawnForDefaults);  // nothing drawn on the caller's thread
  EXPECT_EQ(cache.PendingCountFor(&result), 1);
  EXPECT_TRUE(cache.IsIconPending(&result, 4));
  EXPECT_FALSE(cache.IsIconPending(&result, 5));

  // A .txt whose 32txt entry exists is answered from the map, not queued.
  EXPECT_EQ(Get(5, -1, 32), Bytes(L"C:\\Docs\\a.txt", 32));
  EXPECT_EQ(Get(6, 5, 32, &pending), Bytes(L"C:\\Docs\\a.txt", 32));
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(cache.PendingCount(), 1);

  // Another result's request for the same file at the same fingerprint is
  // its own request: each result hears of its icon.
  FakeResult second;
  host.results[&second] = &second;
  EXPECT_EQ(cache.GetIcon(&second, 4, 5, 1, 32, &pending, nullptr), Bytes(folder, 32));
  EXPECT_EQ(pending, 1);
  EXPECT_EQ(cache.PendingCount(), 2);

  // The per-result queries answer 0 for a result that is no longer effective.
  result.effective = false;
  EXPECT_EQ(cache.PendingCountFor(&result), 0);
  EXPECT_FALSE(cache.IsIconPending(&result, 4));
  result.effective = true;

  // Nothing is queued without a result, for an unregistered one, or when the
  // read lock is refused; the default still comes back.
  EXPECT_EQ(cache.GetIcon(nullptr, 11, 5, 1, 32, &pending, nullptr), Bytes(folder + L"a<>a@aa", 32));
  EXPECT_EQ(pending, 0);
  host.refuseLock = true;
  EXPECT_EQ(Get(11, 5, 32, &pending), Bytes(folder + L"a<>a@aa", 32));
  EXPECT_EQ(pending, 0);
  host.refuseLock = false;
  second.registered = false;
  EXPECT_EQ(cache.GetIcon(&second, 11, 5, 1, 32, &pending, nullptr), Bytes(folder + L"a<>a@aa", 32));
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(cache.PendingCount(), 2);
  EXPECT_EQ(host.readDepth.load(), 0);
}

TEST_F(IconCache, BuiltInFallbacksBeforeAnyDrawing) {
  ASSERT_FALSE(cache.ProgramFallback().empty());
  ASSERT_FALSE(cache.FileFallback().empty());
  EXPECT_NE(cache.ProgramFallback(), cache.FileFallback());
  for (const ByteBuffer* png : {&cache.ProgramFallback(), &cache.FileFallback()}) {
    uint32_t w = 0, h = 0;
    ASSERT_TRUE(PngSize(*png, &w, &h));
    EXPECT_EQ(w, 32u);
    EXPECT_EQ(h, 32u);
    EXPECT_EQ((*png)[25], 6);  // colour type RGBA
  }
  EXPECT_EQ(cache.ProgramFallback(), LoadEngineResource(kProgramFallbackResource));
  cache.PrepareDefaultIcons(32);  // other sizes have no defaults
  EXPECT_EQ(Get(12, 5, 20), cache.ProgramFallback());
  EXPECT_EQ(Get(7, 5, 20), cache.ProgramFallback());  // setup.EXE
  EXPECT_EQ(Get(11, 5, 20), cache.FileFallback());
  EXPECT_TRUE(Get(4, 5, 20).empty());
  EXPECT_EQ(cache.PendingCount(), 4);
  EXPECT_EQ(painter.Calls(), 2);
}

TEST_F(IconCache, DrawingThreadPassServesWithEvents13Then11UnderTheReadLock) {
  int32_t pending = 0;
  Get(4, 7, 32, &pending, "row-4");
  ASSERT_EQ(pending, 1);
  EXPECT_EQ(cache.DrawOnePass(), 1);
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"13 4 fp1 hint7 32 row-4", "11 4 fp1 hint7 C:\\Docs|32 row-4"}));
  EXPECT_EQ(cache.PendingCount(), 0);
  EXPECT_EQ(cache.DrawOnePass(), 0);  // nothing left
  // The owner asks again and finds the icon in the path cache.
  EXPECT_EQ(Get(4, 7, 32, &pending), Bytes(L"C:\\Docs", 32));
  EXPECT_EQ(pending, 0);
  EXPECT_EQ(painter.Calls(), 1);

  // Without an event-13 handler the request is drawn straight away.
  result.stillWanted = false;
  Get(14, 7, 32, &pending);
  EXPECT_EQ(cache.DrawOnePass(), 1);
  EXPECT_EQ(host.Events().back(), "11 14 fp1 hint7 C:\\Tools|32 ");

  // While the engine is busy the request waits in the queue.
  Get(11, 7, 16, &pending);
  host.busy = true;
  EXPECT_EQ(cache.DrawOnePass(), 0);
  EXPECT_EQ(cache.PendingCount(), 1);
  host.busy = false;
  EXPECT_EQ(cache.DrawOnePass(), 1);
  EXPECT_EQ(cache.PendingCount(), 0);
}

TEST_F(IconCache, DroppedRequestsDrawNothing) {
  const struct {
    const char* name;
    std::function<void(FakeResult&)> change;
    bool asked;  // event 13 was raised
  } cases[] = {
      {"unregistered", [](FakeResult& r) { r.registered = false; }, false},
      {"not effective", [](FakeResult& r) { r.effective = false; }, false},
      {"a new search", [](FakeResult& r) { ++r.fingerprint; }, false},
      {"no event-11 handler", [](FakeResult& r) { r.iconReady = false; }, false},
      {"event 13 answers 0", [](FakeResult& r) { r.stillWantedAnswer = 0; }, true},
  };
  for (const auto& c : cases) {
    FakeResult r;
    host.results[&r] = &r;
    host.events.clear();
    int32_t pending = 0;
    cache.GetIcon(&r, 4, 5, 1, 32, &pending, nullptr);
    ASSERT_EQ(pending, 1) << c.name;
    c.change(r);
    EXPECT_EQ(cache.DrawOnePass(), 1) << c.name;
    EXPECT_EQ(cache.PendingCount(), 0) << c.name;
    const auto events = host.Events();
    EXPECT_EQ(events.size(), c.asked ? 1u : 0u) << c.name;
    if (c.asked && !events.empty()) {
      EXPECT_EQ(events[0].substr(0, 2), "13") << c.name;
    }
    EXPECT_EQ(painter.Calls(), 0) << c.name;
    EXPECT_EQ(host.readDepth.load(), 0) << c.name;
    host.results.erase(&r);
  }
}

TEST_F(IconCache, DeletedResultLeavesTheQueue) {
  FakeResult other;
  host.results[&other] = &other;
  int32_t pending = 0;
  Get(4, 5, 32, &pending);
  Get(14, 5, 32, &pending);
  cache.GetIcon(&other, 4, 5, 1, 32, &pending, nullptr);
  ASSERT_EQ(cache.PendingCount(), 3);
  // A new result at the same address must not inherit these requests.
  EXPECT_EQ(cache.ForgetResult(&result), 2);
  EXPECT_EQ(cache.PendingCount(), 1);
  EXPECT_EQ(cache.ForgetResult(&result), 0);
  EXPECT_EQ(cache.DrawOnePass(), 1);
  EXPECT_EQ(cache.DrawOnePass(), 0);
  ASSERT_EQ(host.Events().size(), 2u);  // events 13 and 11 of the other result only
  // The same file can be queued again once its request is gone.
  Get(4, 5, 16, &pending);
  EXPECT_EQ(pending, 1);
}

TEST_F(IconCache, PathCacheItemsLiveSixtySecondsAfterTheirLastUse) {
  // Later than now: the shard has not planned a sweep before then.
  const int32_t t0 = zem::CacheClockNow() + 1000;
  zem::SetCacheClockForTesting(t0);
  ASSERT_EQ(cache.PathCache().shardCount(), 1);
  EXPECT_EQ(cache.PathCache().lifetimeSeconds(), 60);
  Get(4, -1, 32);   // C:\Docs, read again at 59 s
  Get(14, -1, 32);  // C:\Tools, never read again
  ASSERT_EQ(painter.Calls(), 2);
  zem::SetCacheClockForTesting(t0 + 59);
  cache.PathCache().SweepCache();
  EXPECT_EQ(Get(4, -1, 32), Bytes(L"C:\\Docs", 32));
  EXPECT_EQ(painter.Calls(), 2);
  zem::SetCacheClockForTesting(t0 + 60);
  cache.PathCache().SweepCache();
  EXPECT_FALSE(cache.PathCache().Contains(L"32C:\\Tools"));
  EXPECT_TRUE(cache.PathCache().Contains(L"32C:\\Docs"));
  zem::SetCacheClockForTesting(t0 + 118);
  cache.PathCache().SweepCache();
  EXPECT_TRUE(cache.PathCache().Contains(L"32C:\\Docs"));
  zem::SetCacheClockForTesting(t0 + 119);
  cache.PathCache().SweepCache();
  EXPECT_FALSE(cache.PathCache().Contains(L"32C:\\Docs"));
  Get(4, -1, 32);
  EXPECT_EQ(painter.Calls(), 3);  // drawn again
}

TEST_F(IconCache, DrawingThreadIsASingleThreadedApartment) {
  std::atomic<int> apartment{-1};
  std::atomic<int> eventThread{0};
  host.onEvent = [&] {
    APTTYPE type;
    APTTYPEQUALIFIER qualifier;
    if (CoGetApartmentType(&type, &qualifier) == S_OK) apartment = int(type);
    eventThread = int(GetCurrentThreadId());
  };
  ASSERT_TRUE(cache.Start());
  for (const int size : {16, 32, 64, 128}) {
    EXPECT_TRUE(cache.HasMapKey(std::to_wstring(size) + L"<目录>")) << size;
    EXPECT_TRUE(cache.HasMapKey(std::to_wstring(size) + L"<未知>")) << size;
  }
  EXPECT_FALSE(cache.HasMapKey(L"20<目录>"));
  int32_t pending = 0;
  Get(14, 3, 32, &pending);
  ASSERT_EQ(pending, 1);
  for (int i = 0; i < 10000 && host.Events().size() < 2; ++i) SleepMilliseconds(1);
  EXPECT_TRUE(cache.IsDrawingThreadRunning());
  cache.Stop();
  EXPECT_FALSE(cache.IsDrawingThreadRunning());
  EXPECT_EQ(host.Events(), (std::vector<std::string>{"13 14 fp1 hint3 32 ", "11 14 fp1 hint3 C:\\Tools|32 "}));
  // Single-threaded (the process's first STA is reported as the main one).
  EXPECT_TRUE(apartment.load() == int(APTTYPE_STA) || apartment.load() == int(APTTYPE_MAINSTA)) << apartment.load();
  EXPECT_NE(eventThread.load(), int(GetCurrentThreadId()));
}

// A stop right after the start: the thread clears its stop request when it
// begins, so a single request could be lost and the wait never end.
TEST_F(IconCache, StopRightAfterStart) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(cache.Start()) << i;
    cache.Stop();
    EXPECT_FALSE(cache.IsDrawingThreadRunning()) << i;
  }
}

// Callers on several threads while the drawing thread serves: every request
// that was queued is answered once, and nothing is left behind.
TEST_F(IconCache, ManyCallersWhileTheThreadDraws) {
  for (FileId id = 100; id < 160; ++id)
    host.rows[id] = {L"C:\\Many\\f" + std::to_wstring(id) + (id % 3 == 0 ? L"" : id % 3 == 1 ? L".txt" : L".exe"),
                     id % 5 == 0};
  ASSERT_TRUE(cache.Start());
  struct Caller {
    rg_TuBiaoHuanCun* cache;
    FakeResult* result;
    std::atomic<int>* queued;
    int t;
  };
  auto body = [](void* p) -> DWORD {
    const Caller& c = *static_cast<Caller*>(p);
    for (int k = 0; k < 150; ++k) {
      const FileId id = 100 + (k * 7 + c.t * 13) % 60;
      int32_t pending = 0;
      c.cache->GetIcon(c.result, id, k % 4 == 0 ? -1 : 2, 1, k % 2 ? 16 : 32, &pending, nullptr);
      if (pending) ++*c.queued;
    }
    return 0;
  };
  std::atomic<int> queued{0};
  Caller callers[4];
  HANDLE threads[4];
  for (int t = 0; t < 4; ++t) {
    callers[t] = {&cache, &result, &queued, t};
    threads[t] = CreateThread(nullptr, 0, static_cast<LPTHREAD_START_ROUTINE>(body), &callers[t], 0, nullptr);
    ASSERT_NE(threads[t], nullptr);
  }
  WaitForMultipleObjects(4, threads, TRUE, INFINITE);
  for (HANDLE h : threads) CloseHandle(h);
  for (int i = 0; i < 10000 && cache.PendingCount() > 0; ++i) SleepMilliseconds(1);
  cache.Stop();
  EXPECT_EQ(cache.PendingCount(), 0);
  int elevens = 0;
  for (const std::string& e : host.Events()) {
    EXPECT_EQ(e.find("no read lock"), std::string::npos) << e;
    if (e.rfind("11 ", 0) == 0) ++elevens;
  }
  EXPECT_EQ(elevens, queued.load());
  EXPECT_GT(queued.load(), 0);
  EXPECT_EQ(host.readDepth.load(), 0);
}

// The real painter on a real folder (the test program's own).
TEST(IconCacheShell, DrawsARealFolderIcon) {
  FakeHost host;
  Text folder = zem::GetProgramFolder();
  ASSERT_FALSE(folder.empty());
  folder.pop_back();
  host.rows = {{1, {folder, true}}};
  rg_TuBiaoHuanCun cache;
  cache.SetHost(&host);
  int32_t pending = 0;
  const ByteBuffer png = cache.GetIcon(nullptr, 1, -1, 1, 32, &pending, nullptr);
  uint32_t w = 0, h = 0;
  ASSERT_TRUE(PngSize(png, &w, &h));
  EXPECT_EQ(w, 32u);
  EXPECT_EQ(h, 32u);
  EXPECT_EQ(cache.GetIcon(nullptr, 1, -1, 1, 32, &pending, nullptr), png);  // from the path cache
}

}  // namespace
