// The watcher: batch parsing and rename pairing on crafted notification
// buffers, entry management, and live events from a real fixture tree.
// Live tests wait for each expected event with a generous deadline instead
// of sleeping a fixed time.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>

#include "engine/foundation/win32.h"
#undef RemoveDirectory
#include "engine/textkit/files/dir_watcher.h"
#include "engine/textkit/files/tests/test_tree.h"

using namespace tolvar_file;
using files_test::TempTree;

namespace {

// Builds a FILE_NOTIFY_INFORMATION chain.
struct NotifyBuffer {
  std::vector<uint8_t> bytes;
  size_t lastStart = SIZE_MAX;
  NotifyBuffer& Add(uint32_t action, const Text& name) {
    if (lastStart != SIZE_MAX) {
      const uint32_t next = static_cast<uint32_t>(bytes.size() - lastStart);
      std::memcpy(bytes.data() + lastStart, &next, 4);
    }
    lastStart = bytes.size();
    const uint32_t zero = 0, nameBytes = static_cast<uint32_t>(name.size() * 2);
    bytes.resize(bytes.size() + 12 + nameBytes);
    std::memcpy(bytes.data() + lastStart, &zero, 4);
    std::memcpy(bytes.data() + lastStart + 4, &action, 4);
    std::memcpy(bytes.data() + lastStart + 8, &nameBytes, 4);
    std::memcpy(bytes.data() + lastStart + 12, name.data(), nameBytes);
    while (bytes.size() % 4) bytes.push_back(0xCC);  // records are DWORD-aligned; padding is junk
    return *this;
  }
};

struct Delivered {
  int32_t kind;
  Text path, oldPath;
  bool operator==(const Delivered& o) const { return kind == o.kind && path == o.path && oldPath == o.oldPath; }
};

std::vector<Delivered> ParseAndDeliver(const NotifyBuffer& b, bool skipRecycle = true, size_t valid = SIZE_MAX) {
  ChangeList list;
  Text scratch;
  ParseNotifyBuffer(b.bytes.data(), valid == SIZE_MAX ? b.bytes.size() : valid, L"C:\\w", skipRecycle, scratch, list);
  std::vector<Delivered> out;
  DeliverChangeList(list, [&](int32_t k, const Text& p, const Text& o) { out.push_back({k, p, o}); });
  return out;
}

// Collects events from the watch thread.
struct Collector {
  std::mutex m;
  std::condition_variable cv;
  std::vector<Delivered> events;
  std::vector<int32_t> directoriesFlags;
  std::vector<int64_t> contexts;
  int threadStarts = 0;

  static int OnChange(void* self, rg_w_WenJianJianShiLei*, int32_t user, int64_t context, int32_t kind,
                      int32_t directories, const Text& path, const Text& oldPath) {
    auto* c = static_cast<Collector*>(self);
    EXPECT_EQ(user, 42);
    std::lock_guard<std::mutex> g(c->m);
    c->events.push_back({kind, path, oldPath});
    c->directoriesFlags.push_back(directories);
    c->contexts.push_back(context);
    c->cv.notify_all();
    return 0;
  }
  static int OnThreadStart(void* self, rg_w_WenJianJianShiLei*, int32_t) {
    auto* c = static_cast<Collector*>(self);
    std::lock_guard<std::mutex> g(c->m);
    ++c->threadStarts;
    return 0;
  }
  void Attach(rg_w_WenJianJianShiLei& w) {
    w.SetOnChange(&Collector::OnChange, this, 42);
    w.SetOnThreadStart(&Collector::OnThreadStart, this, 0);
  }
  // Waits (at most 20 s) until an event equal to want has arrived; returns
  // its index or -1.
  int WaitFor(const Delivered& want, int directories = -1) {
    std::unique_lock<std::mutex> g(m);
    int found = -1;
    cv.wait_for(g, std::chrono::seconds(20), [&] {
      for (size_t i = 0; i < events.size(); ++i)
        if (events[i] == want && (directories < 0 || directoriesFlags[i] == directories))
          return found = static_cast<int>(i), true;
      return false;
    });
    if (found < 0) {
      std::wstring seen;
      for (const auto& e : events) seen += std::to_wstring(e.kind) + L" " + e.path + L" <- " + e.oldPath + L"\n";
      ADD_FAILURE() << "no event " << want.kind << " " << testing::PrintToString(want.path) << "; seen:\n"
                    << testing::PrintToString(seen);
    }
    return found;
  }
  std::vector<Delivered> Snapshot() {
    std::lock_guard<std::mutex> g(m);
    return events;
  }
};

Text NoSlash(const Text& folder) { return folder.substr(0, folder.size() - 1); }

}  // namespace

TEST(WatcherParse, RecordsPairingAndBounds) {
  const struct {
    const char* what;
    NotifyBuffer buffer;
    std::vector<Delivered> expected;
  } cases[] = {
      {"add, modify, remove",
       NotifyBuffer().Add(1, L"a.txt").Add(3, L"sub\\b.txt").Add(2, L"c"),
       {{1, L"C:\\w\\a.txt", L""}, {3, L"C:\\w\\sub\\b.txt", L""}, {2, L"C:\\w\\c", L""}}},
      {"rename pair", NotifyBuffer().Add(4, L"old.txt").Add(5, L"new.txt"),
       {{4, L"C:\\w\\new.txt", L"C:\\w\\old.txt"}}},
      {"old name last in the batch", NotifyBuffer().Add(1, L"x").Add(4, L"gone"), {{1, L"C:\\w\\x", L""}, {2, L"C:\\w\\gone", L""}}},
      {"new name alone", NotifyBuffer().Add(5, L"fresh"), {{5, L"C:\\w\\fresh", L""}}},
      {"old, other, new", NotifyBuffer().Add(4, L"o").Add(1, L"m").Add(5, L"n"),
       {{2, L"C:\\w\\o", L""}, {1, L"C:\\w\\m", L""}, {5, L"C:\\w\\n", L""}}},
      {"action 0 skipped", NotifyBuffer().Add(0, L"zero").Add(1, L"one"), {{1, L"C:\\w\\one", L""}}},
      {"four-character name then another record", NotifyBuffer().Add(1, L"abcd").Add(1, L"efghij"),
       {{1, L"C:\\w\\abcd", L""}, {1, L"C:\\w\\efghij", L""}}},
      {"recycle bin below, not itself",
       NotifyBuffer().Add(1, L"$RECYCLE.BIN\\S-1\\x").Add(1, L"$recycle.bin\\y").Add(1, L"\xFF04RECYCLE.BIN\\z")
           .Add(1, L"$RECYCLE.BIN").Add(1, L"sub\\$RECYCLE.BIN\\q"),
       {{1, L"C:\\w\\$RECYCLE.BIN", L""}, {1, L"C:\\w\\sub\\$RECYCLE.BIN\\q", L""}}},
      {"separators of the name are not doubled", NotifyBuffer().Add(1, L"\\lead"), {{1, L"C:\\w\\lead", L""}}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseAndDeliver(c.buffer), c.expected) << c.what;

  // Recycle filter off: everything is kept.
  EXPECT_EQ(ParseAndDeliver(NotifyBuffer().Add(1, L"$RECYCLE.BIN\\x"), false).size(), 1u);
  // A record whose name runs past the valid bytes ends the parse.
  NotifyBuffer cut = NotifyBuffer().Add(1, L"first").Add(1, L"second-name");
  EXPECT_EQ(ParseAndDeliver(cut, true, cut.bytes.size() - 8), (std::vector<Delivered>{{1, L"C:\\w\\first", L""}}));
  EXPECT_TRUE(ParseAndDeliver(NotifyBuffer(), true, 0).empty());
  // A bogus next offset beyond the data stops without reading past it.
  NotifyBuffer bogus = NotifyBuffer().Add(1, L"only");
  const uint32_t farOffset = 0x10000;
  std::memcpy(bogus.bytes.data(), &farOffset, 4);
  EXPECT_EQ(ParseAndDeliver(bogus).size(), 1u);
}

TEST(WatcherParse, CompletionOutcomes) {
  const struct {
    bool ok;
    uint32_t error, bytes;
    bool parse, rearm, lost;
  } cases[] = {
      {true, 0, 120, true, true, false},                     // a batch
      {true, 0, 0, false, true, true},                       // the system dropped a batch
      {false, kErrorNotifyEnumDir, 0, false, true, true},    // the same, as a status
      {false, kErrorOperationAborted, 0, false, false, false},  // our own cancel
      {false, 5, 0, false, false, true},                     // access denied: folder gone
      {false, 87, 0, false, false, true},
  };
  for (const auto& c : cases) {
    const CompletionOutcome o = ClassifyCompletion(c.ok, c.error, c.bytes);
    EXPECT_EQ(o.parse, c.parse) << c.error << " " << c.bytes;
    EXPECT_EQ(o.rearm, c.rearm) << c.error << " " << c.bytes;
    EXPECT_EQ(o.reportLost, c.lost) << c.error << " " << c.bytes;
  }
}

TEST(WatcherLive, EntryThatCannotBeArmedIsReportedLost) {
  TempTree t;
  // A file opens like a folder but cannot be watched.
  const Text file = t.Path(L"plain.txt");
  ASSERT_TRUE(files_test::WriteBytes(file, "p"));
  rg_w_WenJianJianShiLei w;
  Collector c;
  c.Attach(w);
  ASSERT_EQ(w.AddDirectory(file, 0), 1);
  ASSERT_EQ(w.Start(), 1);
  EXPECT_GE(c.WaitFor({kChangesLost, file, L""}), 0);
  EXPECT_EQ(w.Stop(), 1);
}

// A loss's handler waits for a lock whose holder removes a watch (the
// engine's write lock, a rescan removing a drive's watch): the removal does
// not wait for the handler, which is called with the watcher's lock given
// back.
TEST(WatcherLive, AWatchIsRemovedWhileALossIsBeingHandled) {
  TempTree t;
  const Text file = t.Path(L"plain.txt");
  ASSERT_TRUE(files_test::WriteBytes(file, "p"));
  struct Handling {
    std::mutex m;
    std::condition_variable cv;
    bool lost = false, removed = false, removedInTime = false;
    static int OnChange(void* self, rg_w_WenJianJianShiLei*, int32_t, int64_t, int32_t kind, int32_t, const Text&,
                        const Text&) {
      auto* h = static_cast<Handling*>(self);
      if (kind != kChangesLost) return 0;
      std::unique_lock<std::mutex> g(h->m);
      h->lost = true;
      h->cv.notify_all();
      h->removedInTime = h->cv.wait_for(g, std::chrono::seconds(2), [&] { return h->removed; });
      return 0;
    }
  } h;
  rg_w_WenJianJianShiLei w;
  w.SetOnChange(&Handling::OnChange, &h, 0);
  ASSERT_EQ(w.AddDirectory(file, 0), 1);
  ASSERT_EQ(w.Start(), 1);
  {
    std::unique_lock<std::mutex> g(h.m);
    ASSERT_TRUE(h.cv.wait_for(g, std::chrono::seconds(20), [&] { return h.lost; }));
  }
  EXPECT_EQ(w.RemoveDirectory(file), 1);
  {
    std::lock_guard<std::mutex> g(h.m);
    h.removed = true;
  }
  h.cv.notify_all();
  EXPECT_EQ(w.Stop(), 1);
  EXPECT_TRUE(h.removedInTime) << "the removal waited for the loss's handler";
  EXPECT_TRUE(w.Entries().empty());
}

TEST(WatcherLive, OverflowIsReportedAndWatchingGoesOn) {
  TempTree t;
  const Text root = NoSlash(t.Root());
  rg_w_WenJianJianShiLei w(64);  // too small for any real batch
  Collector c;
  c.Attach(w);
  ASSERT_EQ(w.AddDirectory(root, 0), 1);
  ASSERT_EQ(w.Start(), 1);
  for (int i = 0; i < 2000 && !w.Entries()[0].armed; ++i) Sleep(5);
  ASSERT_TRUE(files_test::WriteBytes(t.Path(L"a_rather_long_file_name_0.txt"), "x"));
  EXPECT_GE(c.WaitFor({kChangesLost, root, L""}), 0);
  // Re-armed after the loss: the next batch is reported again.
  ASSERT_TRUE(files_test::WriteBytes(t.Path(L"a_rather_long_file_name_1.txt"), "x"));
  std::unique_lock<std::mutex> g(c.m);
  EXPECT_TRUE(c.cv.wait_for(g, std::chrono::seconds(20), [&] {
    int lost = 0;
    for (const auto& e : c.events) lost += e.kind == kChangesLost;
    return lost >= 2;
  }));
  g.unlock();
  EXPECT_EQ(w.Stop(), 1);
}

TEST(WatcherEntries, AddRemoveStartStopRules) {
  TempTree t;
  t.MakeFolder(L"a");
  rg_w_WenJianJianShiLei w;
  EXPECT_EQ(w.Stop(), 0);  // not running
  EXPECT_EQ(w.AddDirectory(t.Path(L"missing"), 0), 0);
  const Text root = NoSlash(t.Root());
  EXPECT_EQ(w.AddDirectory(root, 1), 1);
  EXPECT_EQ(w.AddDirectory(root, 0), 1);
  EXPECT_EQ(w.AddDirectory(t.Path(L"a"), 0), 1);
  auto entries = w.Entries();
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].filter, kWatchFilterDirectories);
  EXPECT_EQ(entries[1].filter, kWatchFilterFiles);
  EXPECT_EQ(entries[0].subtree, 1);
  EXPECT_EQ(entries[0].skipRecycleBin, 1);
  EXPECT_FALSE(entries[0].armed);

  // Exact, case-sensitive match; the first of two equal paths goes.
  Text upper = root;
  for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
  if (upper != root) {
    EXPECT_EQ(w.RemoveDirectory(upper), 0);
  }
  EXPECT_EQ(w.RemoveDirectory(root), 1);
  entries = w.Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, root);
  EXPECT_EQ(entries[0].directories, 0);
  EXPECT_EQ(w.AddDirectory(root, 1), 1);

  Collector c;
  c.Attach(w);
  EXPECT_EQ(w.Start(), 1);
  EXPECT_EQ(w.Start(), 0);
  EXPECT_EQ(w.Started(), 1);
  EXPECT_EQ(w.AddDirectory(t.Path(L"a"), 1), 0);  // while running
  // Every entry is armed by Start (the thread arms them right after starting).
  for (int i = 0; i < 2000; ++i) {
    bool all = true;
    for (const auto& e : w.Entries()) all = all && e.armed;
    if (all) break;
    Sleep(5);
  }
  for (const auto& e : w.Entries()) EXPECT_TRUE(e.armed) << e.path;
  EXPECT_EQ(w.Stop(), 1);
  EXPECT_EQ(w.State(), 0);
  EXPECT_TRUE(w.Entries().empty());
  EXPECT_EQ(w.Stop(), 0);
  EXPECT_EQ(c.threadStarts, 1);
  EXPECT_EQ(w.Started(), 1);
  // Entries are added again for the next run.
  EXPECT_EQ(w.AddDirectory(root, 0), 1);
  EXPECT_EQ(w.Start(), 1);
  EXPECT_EQ(w.Stop(), 1);
  EXPECT_EQ(c.threadStarts, 2);
}

TEST(WatcherLive, CreateRenameDeleteAndRecycleBin) {
  TempTree t;
  t.MakeFolder(L"sub");
  const Text root = NoSlash(t.Root());
  rg_w_WenJianJianShiLei w;
  Collector c;
  c.Attach(w);
  ASSERT_EQ(w.AddDirectory(root, 0), 1);  // files
  ASSERT_EQ(w.AddDirectory(root, 1), 1);  // folders
  ASSERT_EQ(w.Start(), 1);
  for (int i = 0; i < 2000 && !(w.Entries()[0].armed && w.Entries()[1].armed); ++i) Sleep(5);

  // Wine watches only subfolders made after the watch began, so the tree
  // below is grown while watching.
  const Text file = t.Path(L"a.txt");
  ASSERT_TRUE(files_test::WriteBytes(file, "a"));
  const int created = c.WaitFor({kChangeAdded, file, L""}, 0);
  ASSERT_GE(created, 0);
  {
    std::lock_guard<std::mutex> g(c.m);
    EXPECT_EQ(c.directoriesFlags[created], 0);
    EXPECT_EQ(c.contexts[created], 0);
  }

  const Text renamed = t.Path(L"b.txt");
  ASSERT_TRUE(MoveFileW(file.c_str(), renamed.c_str()));
  EXPECT_GE(c.WaitFor({kChangeRenamed, renamed, file}), 0);

  ASSERT_TRUE(DeleteFileW(renamed.c_str()));
  EXPECT_GE(c.WaitFor({kChangeRemoved, renamed, L""}), 0);

  const Text folder = t.Path(L"newdir");
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  // Reported by the folders entry (Wine's file entry may report it too).
  EXPECT_GE(c.WaitFor({kChangeAdded, folder, L""}, 1), 0);
  // The whole tree is watched.
  const Text deep = t.Path(L"newdir\\deep.txt");
  ASSERT_TRUE(files_test::WriteBytes(deep, "d"));
  EXPECT_GE(c.WaitFor({kChangeAdded, deep, L""}), 0);

  // Below the root's "$RECYCLE.BIN": nothing; the folder name itself: yes.
  const Text bin = t.Path(L"$RECYCLE.BIN");
  ASSERT_TRUE(CreateDirectoryW(bin.c_str(), nullptr));
  EXPECT_GE(c.WaitFor({kChangeAdded, bin, L""}, 1), 0);
  ASSERT_TRUE(files_test::WriteBytes(t.Path(L"$RECYCLE.BIN\\deleted.txt"), "x"));
  const Text marker = t.Path(L"after.txt");
  ASSERT_TRUE(files_test::WriteBytes(marker, "m"));
  EXPECT_GE(c.WaitFor({kChangeAdded, marker, L""}), 0);
  for (const auto& e : c.Snapshot()) EXPECT_EQ(e.path.find(L"deleted.txt"), Text::npos) << e.path;

  EXPECT_EQ(w.Stop(), 1);
  // Nothing is delivered after Stop.
  const size_t count = c.Snapshot().size();
  ASSERT_TRUE(files_test::WriteBytes(t.Path(L"late.txt"), "l"));
  Sleep(50);
  EXPECT_EQ(c.Snapshot().size(), count);
}

TEST(WatcherLive, RemoveWhileRunningAndDeletedFolder) {
  TempTree t;
  t.MakeFolder(L"one");
  t.MakeFolder(L"two");
  t.MakeFolder(L"three");
  rg_w_WenJianJianShiLei w;
  Collector c;
  c.Attach(w);
  ASSERT_EQ(w.AddDirectory(t.Path(L"one"), 0), 1);
  ASSERT_EQ(w.AddDirectory(t.Path(L"two"), 0), 1);
  ASSERT_EQ(w.AddDirectory(t.Path(L"three"), 0), 1);
  ASSERT_EQ(w.Start(), 1);
  for (int i = 0; i < 2000; ++i) {
    bool all = true;
    for (const auto& e : w.Entries()) all = all && e.armed;
    if (all) break;
    Sleep(5);
  }
  // Removing an armed entry cancels its read and waits for it.
  EXPECT_EQ(w.RemoveDirectory(t.Path(L"one")), 1);
  EXPECT_EQ(w.Entries().size(), 2u);
  ASSERT_TRUE(files_test::WriteBytes(t.Path(L"one\\ignored.txt"), "i"));

  // A deleted watched folder silences only its own entry.
  files_test::RemoveTree(t.Path(L"three"));
  const Text f2 = t.Path(L"two\\seen.txt");
  ASSERT_TRUE(files_test::WriteBytes(f2, "s"));
  EXPECT_GE(c.WaitFor({kChangeAdded, f2, L""}), 0);
  for (const auto& e : c.Snapshot()) {
    EXPECT_EQ(e.path.find(L"ignored"), Text::npos) << e.path;
    if (e.path.find(L"three") != Text::npos) {
      EXPECT_EQ(e.kind, kChangesLost) << e.path;
    }
  }
  // And the watcher goes on for the other entry.
  const Text f3 = t.Path(L"two\\again.txt");
  ASSERT_TRUE(files_test::WriteBytes(f3, "s"));
  EXPECT_GE(c.WaitFor({kChangeAdded, f3, L""}), 0);
  EXPECT_EQ(w.Stop(), 1);
}

TEST(WatcherLive, HandlerCannotStopOrChangeTheList) {
  TempTree t;
  rg_w_WenJianJianShiLei w;
  struct Probe {
    std::mutex m;
    std::condition_variable cv;
    int stopResult = -1, removeResult = -1, addResult = -1;
    size_t entries = 0;
  } probe;
  const Text root = NoSlash(t.Root());
  w.SetOnChange(
      [](void* self, rg_w_WenJianJianShiLei* watcher, int32_t, int64_t, int32_t, int32_t, const Text&,
         const Text&) -> int {
        auto* p = static_cast<Probe*>(self);
        const int s = watcher->Stop();
        const int r = watcher->RemoveDirectory(L"anything");
        const int a = watcher->AddDirectory(L"C:\\", 0);
        const size_t n = watcher->Entries().size();
        std::lock_guard<std::mutex> g(p->m);
        p->stopResult = s;
        p->removeResult = r;
        p->addResult = a;
        p->entries = n;
        p->cv.notify_all();
        return 0;
      },
      &probe, 0);
  ASSERT_EQ(w.AddDirectory(root, 0), 1);
  ASSERT_EQ(w.Start(), 1);
  for (int i = 0; i < 2000 && !w.Entries()[0].armed; ++i) Sleep(5);
  ASSERT_TRUE(files_test::WriteBytes(t.Path(L"x.txt"), "x"));
  {
    std::unique_lock<std::mutex> g(probe.m);
    ASSERT_TRUE(probe.cv.wait_for(g, std::chrono::seconds(20), [&] { return probe.stopResult != -1; }));
    EXPECT_EQ(probe.stopResult, 0);
    EXPECT_EQ(probe.removeResult, 0);
    EXPECT_EQ(probe.addResult, 0);
    EXPECT_EQ(probe.entries, 1u);
  }
  EXPECT_EQ(w.State(), 1);
  // Detach from the owner's thread, then stop.
  w.SetOnChange(nullptr, nullptr, 0);
  EXPECT_EQ(w.Stop(), 1);
}

TEST(WatcherLive, DestroyWithoutStartClosesHandles) {
  TempTree t;
  t.MakeFolder(L"held");
  {
    rg_w_WenJianJianShiLei w;
    ASSERT_EQ(w.AddDirectory(t.Path(L"held"), 0), 1);
  }
  // No handle is left open on the folder: it can be removed and made again.
  EXPECT_TRUE(RemoveDirectoryW(t.Path(L"held").c_str()));
  {
    rg_w_WenJianJianShiLei w;
    ASSERT_EQ(w.AddDirectory(t.Root(), 0), 1);
    ASSERT_EQ(w.Start(), 1);
  }  // destroyed while running: stops first
}
