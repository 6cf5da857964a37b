// Fakes of the change-tracking tests: an engine stand-in over a real engine
// lock (owner, result list, drive refresh and the sync host), a drive probe,
// an attribute query that answers from a map, a rater, a type table and a
// display-name service that record their calls, and builders of journal
// records and table rows.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/changes/sync_updater.h"
#include "engine/changes/testing/scripted_usn_journal.h"
#include "engine/database/changes/changes.h"
#include "engine/database/database.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/text/text_utils.h"

namespace synctest {

using namespace rg_Zemlok_WenJianGengXin;
using namespace rg_TolvarMoKuai_RongQiLei;
using namespace rg_TolvarMoKuai_USN;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;

// One raised event as the host saw it.
struct EventCall {
  // The lock depths and the state are read as the event is raised, before its handler runs, so a
  // test can check which locks the caller held at that moment.
  int32_t event = 0;
  std::string first, second;
  int32_t readDepth = 0, writeDepth = 0, state = 0;
  std::wstring tag;  // the function stack's top tag during the call
};

class FakeProbe : public rg_Zemlok_WenJianSouSuoGongJu::DriveProbe {
 public:
  // Letters are matched exactly: an entry for L'C' does not answer for L'c'. A letter the test has
  // not listed gives 1 here and an empty text in FileSystemName.
  uint32_t DriveType(wchar_t letter) const override {
    auto it = types.find(letter);
    return it == types.end() ? 1 : it->second;
  }
  zem::Text FileSystemName(wchar_t letter) const override {
    auto it = fileSystems.find(letter);
    return it == fileSystems.end() ? zem::Text() : it->second;
  }
  uint32_t LogicalDriveBits() const override { return bits; }
  bool IsElevated() const override { return elevated; }
  std::map<wchar_t, uint32_t> types;
  std::map<wchar_t, zem::Text> fileSystems;
  uint32_t bits = 0;
  bool elevated = true;
};

class FakeAttributes : public FileIdAttributes {
 public:
  bool OpenVolumeHandle(wchar_t letter) override {
    std::lock_guard<std::mutex> g(mutex);
    // A history, not the open set: closing a letter removes it from handles but not from here, and
    // opening it twice records it twice.
    opened.push_back(letter);
    handles[letter] = true;
    return true;
  }
  void CloseVolumeHandle(wchar_t letter) override {
    std::lock_guard<std::mutex> g(mutex);
    handles.erase(letter);
  }
  void CloseAll() override {
    std::lock_guard<std::mutex> g(mutex);
    handles.clear();
  }
  bool HasVolumeHandle(wchar_t letter) override {
    std::lock_guard<std::mutex> g(mutex);
    return handles.count(letter) != 0;
  }
  // Succeeds only while the letter has an open handle, even if the reference is in byReference;
  // QueryByPath needs no handle. The query counter goes up before these checks, so failed lookups
  // count too, and a failure leaves *out untouched.
  bool QueryByReference(wchar_t letter, uint64_t reference, FileAttributeValues* out) override {
    std::lock_guard<std::mutex> g(mutex);
    ++queries;
    // The callback runs with mutex held, and std::mutex is not recursive, so it must not call this
    // object's overrides. It can edit byReference or handles directly, and the lookup below sees
    // the change.
    if (onQuery) onQuery();
    if (!handles.count(letter)) return false;
    auto it = byReference.find(reference);
    if (it == byReference.end()) return false;
    *out = it->second;
    return true;
  }
  bool QueryByPath(const zem::Text& path, FileAttributeValues* out) override {
    std::lock_guard<std::mutex> g(mutex);
    ++queries;
    if (onQuery) onQuery();
    auto it = byPath.find(zem::Utf16ToUtf8(path));
    if (it == byPath.end()) return false;
    *out = it->second;
    return true;
  }
  std::mutex mutex;
  std::map<wchar_t, bool> handles;
  std::vector<wchar_t> opened;
  std::map<uint64_t, FileAttributeValues> byReference;
  std::map<std::string, FileAttributeValues> byPath;
  int queries = 0;
  std::function<void()> onQuery;
};

// Score = 10 per ".exe" in the path, plus the name length.
class FakeRater : public rg_Zemlok_WenJianSouSuoGongJu::RowRater {
 public:
  uint16_t RateFile(const char* name, int32_t nameLength, const char* path, int32_t pathLength, int32_t, double,
                    uint64_t) const override {
    const std::string p(path, size_t(pathLength));
    int score = nameLength;
    // The search resumes one character after each hit, so every occurrence counts. The name
    // "a.exe" with the path "C:\b.exe\a.exe" scores 5 + 10 + 10 = 25.
    for (size_t at = p.find(".exe"); at != std::string::npos; at = p.find(".exe", at + 1)) score += 10;
    (void)name;
    return uint16_t(score);
  }
};

// ".exe" is type 7, ".txt" type 3, anything else 0.
class FakeTypes : public rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource {
 public:
  uint8_t TypeOfName(const char* bytes, int32_t length) const override {
    const std::string n(bytes, size_t(length));
    // The suffix needs at least one byte before it and exact case: "a.exe" gives 7, while ".exe"
    // alone and "a.EXE" give 0.
    if (n.size() > 4 && n.substr(n.size() - 4) == ".exe") return 7;
    if (n.size() > 4 && n.substr(n.size() - 4) == ".txt") return 3;
    return 0;
  }
};

class FakeDisplayNames : public DisplayNameService {
 public:
  void UpdateDisplayNamesForNewEntry(rg_WenJianShuJuKu&, FileId id, int32_t, const zem::Text&) override {
    newEntries.push_back(id);
  }
  void ApplyDesktopIniToFolder(rg_WenJianShuJuKu&, FileId folder, const zem::Text& path) override {
    desktopIni.push_back({folder, zem::Utf16ToUtf8(path)});
  }
  std::vector<FileId> newEntries;
  std::vector<std::pair<FileId, std::string>> desktopIni;
};

class FakeSyncEngine : public SyncEngineHost,
                       public rg_Zemlok_ShuJuKu::DatabaseOwner,
                       public rg_Zemlok_ShuJuKu::ResultListHost,
                       public rg_Zemlok_ShuJuKu::DriveRefreshHost {
 public:
  // Makes this object the table's owner, so the depths reported through DatabaseOwner come from
  // the same lock that EngineLock hands out.
  FakeSyncEngine() { db.SetOwner(this); }

  // SyncEngineHost
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& EngineLock() override { return lock; }
  std::atomic<int32_t>& EngineState() override { return state; }
  std::atomic<int32_t>& ExitRequested() override { return exitRequested; }
  int32_t ScanDriveLetter() const override { return scanLetter; }
  bool IsBusyFor() const override { return busy.load(); }
  rg_WenJianShuJuKu& Database() override { return db; }
  bool HasEventHandler(int32_t event) const override {
    std::lock_guard<std::mutex> g(eventMutex);
    return handlers.count(event) != 0;
  }
  // An event without a handler returns 0 and leaves no entry in events. A handled one is logged
  // under eventMutex, which is released before the call, so the handler may itself use On, Events
  // or RaiseEvent without a deadlock.
  int32_t RaiseEvent(int32_t event, const char* first, const char* second) override {
    std::function<int32_t(const char*, const char*)> h;
    {
      std::lock_guard<std::mutex> g(eventMutex);
      auto it = handlers.find(event);
      if (it == handlers.end()) return 0;
      // Copied because On may replace the map's entry while this call is still running.
      h = it->second;
      // Null strings are logged as empty ones, so events cannot tell the two apart; the handler
      // still gets the pointers as passed.
      events.push_back({event, first ? first : "", second ? second : "", lock.ReadDepth(), lock.WriteDepth(),
                        state.load(), rg_TolvarMoKuai_YiChangBuHuo::CurrentFunctionTag()});
    }
    return h(first, second);
  }
  rg_Zemlok_ShuJuKu::ResultListHost* Results() override { return this; }
  const rg_Zemlok_WenJianSouSuoGongJu::RowRater* Rater() const override { return &rater; }
  const rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource* FileTypes() const override { return &types; }
  DisplayNameService* DisplayNames() override { return &displayNames; }
  const rg_Zemlok_ShuJuKu::ExcludedDirSet* ExcludedDirs() const override { return &excluded; }
  const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe& Drives() const override { return probe; }

  // DatabaseOwner
  int WriteDepth() const override { return lock.WriteDepth(); }
  int ReadDepth() const override { return lock.ReadDepth(); }
  int ParentSizeOption() const override { return parentSize; }
  // ResultListHost
  void LockResultList() override { ++listDepth; }
  void UnlockResultList() override { --listDepth; }
  int32_t ResultCount() override { return int32_t(results.size()); }
  // There is no range check: i must lie between 0 and ResultCount() - 1.
  rg_Zemlok_ShuJuKu::ResultHooks* ResultAt(int32_t i) override { return results[size_t(i)]; }
  // DriveRefreshHost
  void SetRebuildFlag(int32_t on) override {
    rebuildFlag = on;
    // updater stays null until a test sets it. Without one, only rebuildFlag changes here, and
    // DropQueuedChanges logs the drive and returns 0.
    if (updater) updater->pauseFlag.store(on);
  }
  int32_t DropQueuedChanges(const char* drive) override {
    dropped.push_back(drive);
    return updater ? updater->Queue().RemoveDrive(drive) : 0;
  }
  // Accepted, as the engine: queued with tracking paused; refused (code
  // refuseRescan) changes nothing.
  int32_t RequestDriveRescan(const zem::Text& drive, zem::Text* errorText, int32_t* errorCode) override {
    // A refusal returns before the pause flag, scanQueue and rebuilds are touched. errorCode may
    // be null, and errorText is left as it was.
    if (refuseRescan.load() != 0) {
      ++refusedRescans;
      if (errorCode) *errorCode = refuseRescan.load();
      return 0;
    }
    // The pause is set before the drive is queued. The closing RequestRebuild also raises
    // rebuilds, so an accepted rescan counts as one rebuild.
    SetRebuildFlag(1);
    {
      std::lock_guard<std::mutex> g(eventMutex);
      scanQueue.push_back(zem::Utf16ToUtf8(drive));
    }
    return RequestRebuild(errorText, 0, 1);
  }
  int32_t RequestRebuild(zem::Text*, int32_t, int32_t) override {
    ++rebuilds;
    return 1;
  }

  // Sets a handler (answer: what event 10-13 return).
  void On(int32_t event, std::function<int32_t(const char*, const char*)> h) {
    std::lock_guard<std::mutex> g(eventMutex);
    handlers[event] = std::move(h);
  }
  // Since RaiseEvent logs only handled events, a test that just wants to see an event must still
  // register it; this does so with a fixed answer.
  void Record(int32_t event, int32_t answer = 0) {
    On(event, [answer](const char*, const char*) { return answer; });
  }
  // 0 selects all events. The result is a copy, so the caller can walk it while other threads
  // raise more.
  std::vector<EventCall> Events(int32_t event = 0) {
    std::lock_guard<std::mutex> g(eventMutex);
    std::vector<EventCall> out;
    for (const auto& e : events)
      if (event == 0 || e.event == event) out.push_back(e);
    return out;
  }
  std::vector<std::string> ScanQueue() {
    std::lock_guard<std::mutex> g(eventMutex);
    return scanQueue;
  }

  // Declared ahead of db, so it is built first and outlives the table that reaches it through its
  // owner.
  mutable zem::duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
  std::atomic<int32_t> state{0};
  std::atomic<int32_t> exitRequested{0};
  std::atomic<bool> busy{false};
  // The refusal code of RequestDriveRescan (0: accepted).
  std::atomic<int32_t> refuseRescan{0};
  std::atomic<int32_t> refusedRescans{0};
  int32_t scanLetter = 0;
  int parentSize = 0;
  rg_WenJianShuJuKu db;
  mutable std::mutex eventMutex;
  std::map<int32_t, std::function<int32_t(const char*, const char*)>> handlers;
  std::vector<EventCall> events;
  std::vector<rg_Zemlok_ShuJuKu::ResultHooks*> results;
  int listDepth = 0;
  FakeRater rater;
  FakeTypes types;
  FakeDisplayNames displayNames;
  rg_Zemlok_ShuJuKu::ExcludedDirSet excluded;
  FakeProbe probe;
  // Not owned: a test that sets it keeps the updater alive for as long as calls on this engine may
  // reach it.
  rg_WenJianTongBuGengXinQi* updater = nullptr;
  int32_t rebuildFlag = 0;
  std::vector<std::string> dropped;
  std::vector<std::string> scanQueue;
  int rebuilds = 0;
};

// A journal record.
inline zem::ByteBuffer Rec(uint64_t reference, uint64_t parent, const std::wstring& name, uint32_t reason,
                           int64_t usn = 0, uint32_t attributes = 0x20, int64_t timeStamp = 0) {
  // The initializer order differs from the parameters of Rec: usn and timeStamp come before reason
  // and attributes here.
  return MakeUsnRecord({reference, parent, usn, timeStamp, reason, attributes, name});
}
// Built from the buffer's pointer and size, so the buffer must live as long as the view is used. A
// temporary Rec(...) inside a call lasts until that full expression ends.
inline UsnRecordView View(const zem::ByteBuffer& b) { return {b.data(), b.size()}; }

// A table C: with every optional field, owned by the fake engine.
class SyncTest : public ::testing::Test {
 protected:
  // GoogleTest runs this after the constructors, which is why a derived constructor can still
  // change allFields. The fields are in place before the first row is added.
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    // Drops boxes recorded earlier, so that a test counts only its own.
    zem::TakeRecordedMessageBoxes();
    if (allFields)
      for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"文件属性", L"创建时间", L"访问时间"})
        engine.db.AddField(f, L"");
    engine.db.ResetFieldTable();
    Write([&] {
      root = AddDir("C:", -1, kRootNumber);
      rg_Zemlok_ShuJuKu::AddDriveEntry(engine.db, L"C:");
    });
  }
  // A result list left locked, or unlocked once too often, fails the test here.
  void TearDown() override { EXPECT_EQ(engine.listDepth, 0); }

  // ASSERT_EQ returns from Write alone: if the lock is refused, fn is skipped and a failure is
  // recorded, but the calling test goes on.
  template <class Fn>
  void Write(Fn fn) {
    ASSERT_EQ(engine.lock.WriteLock(), 1);
    fn();
    engine.lock.WriteUnlock();
  }
  // Rows through the live-change call (the caller holds the write lock).
  FileId AddDir(const std::string& name, FileId parent, uint64_t number) {
    return rg_Zemlok_ShuJuKu::AddChangedFile(engine.db, {name.c_str(), int32_t(name.size())}, parent, number,
                                             rg_Zemlok_ShuJuKu::kDirectoryType, 0, 45000, 45000, 45000, 0x10, 0,
                                             L"");
  }
  // The type is 1 whatever the extension, so a row added here need not have the type FakeTypes
  // gives its name.
  FileId AddFile(const std::string& name, FileId parent, uint64_t number, int64_t size = 0, uint16_t rating = 0) {
    return rg_Zemlok_ShuJuKu::AddChangedFile(engine.db, {name.c_str(), int32_t(name.size())}, parent, number, 1,
                                             size, 45000, 45000, 45000, 0x20, rating, L"");
  }
  // Takes the read lock itself, unlike AddDir and AddFile, which rely on the caller's lock.
  FileId IdOf(const std::string& path) {
    engine.lock.ReadLock();
    const FileId id = engine.db.FindIdByPath(path.c_str(), int32_t(path.size()));
    engine.lock.ReadUnlock();
    return id;
  }
  // The file number of the C: row. Journal records that give 5 as their parent therefore lie
  // directly under the root.
  static constexpr uint64_t kRootNumber = 5;
  bool allFields = true;  // set in a derived constructor
  FakeSyncEngine engine;
  FileId root = -1;
};

}  // namespace synctest
