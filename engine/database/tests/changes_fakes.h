// Fakes of the live-change tests: an engine stand-in (owner, result list and
// drive-refresh services over a real engine lock) and a result object that
// records every hook call with the called row's sort value at that moment,
// so a test sees whether a row left an order before its value changed and
// came back after.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/database/changes/changes.h"
#ifdef ZEM_CHANGES_TESTS_HAVE_SORT
#include "engine/database/orders/default_order.h"
#endif
#include "engine/database/tests/db_test_util.h"

namespace changetest {

using namespace rg_Zemlok_ShuJuKu;
using dbtest::PathOf;
using zem::FileId;

class FakeEngine;

// One recorded hook call.
struct HookCall {
  std::string op;
  FileId id = -1;
  std::string key;        // the row's sort value when called ("" when not live)
  int32_t extra = 0;      // position, change kind, count
  bool listLocked = false;
  bool operator==(const HookCall&) const = default;
};

class RecordingResult : public ResultHooks {
 public:
  RecordingResult(const rg_WenJianShuJuKu& db, const FakeEngine* engine, int32_t field, bool ascending)
      : db_(db), engine_(engine), field_(field), ascending_(ascending) {}

  bool IsInEffect() const override { return inEffect; }
  bool NeedsReevaluation() const override { return reevaluate; }
  int32_t SortField() const override { return field_; }
  bool SortAscending() const override { return ascending_; }

  int OrderInsertId(FileId id) override {
    Record("OrderInsertId", id);
    order.insert(id);
    return 1;
  }
  int OrderRemoveId(FileId id) override {
    Record("OrderRemoveId", id);
    return int(order.erase(id));
  }
  int OrderRemoveIds(std::span<const FileId> list) override {
    Record("OrderRemoveIds", -1, int32_t(list.size()));
    int n = 0;
    for (FileId id : list) n += int(order.erase(id));
    return n;
  }
  int32_t FindIdPosition(FileId id) override {
    Record("FindIdPosition", id);
    if (reevaluate || !ids.count(id)) return -1;
    return int32_t(std::distance(ids.begin(), ids.find(id)));
  }
  bool RemoveIdAt(FileId id, int32_t position) override {
    Record("RemoveIdAt", id, position);
    if (position == -1) return false;
    ids.erase(id);
    ++events;
    return true;
  }
  int RemoveChangedId(FileId id) override {
    Record("RemoveChangedId", id);
    if (reevaluate) return 0;
    return int(ids.erase(id));
  }
  int32_t RemoveMarkedIds(std::span<const FileId> list, const zem::PageBitArray& marks) override {
    int32_t n = 0;
    for (FileId id : list)
      if (marks.Test(id)) n += int32_t(ids.erase(id));
    Record("RemoveMarkedIds", -1, n);
    return n;
  }
  int InsertChangedId(FileId id) override {
    Record("InsertChangedId", id);
    ids.insert(id);
    return 1;
  }
  int SyncFileChange(FileId id, int32_t kind, int32_t wasPresent) override {
    Record("SyncFileChange", id, kind * 10 + wasPresent);
    return 0;
  }
  void FireChanged(int32_t reason) override {
    Record("FireChanged", -1, reason);
    ++events;
  }

  // Calls of one kind, optionally for one id.
  std::vector<HookCall> Calls(const std::string& op, FileId id = -2) const {
    std::vector<HookCall> out;
    for (const HookCall& c : calls)
      if (c.op == op && (id == -2 || c.id == id)) out.push_back(c);
    return out;
  }
  // Index of the first call matching, or -1.
  int IndexOf(const std::string& op, FileId id) const {
    for (size_t i = 0; i < calls.size(); ++i)
      if (calls[i].op == op && calls[i].id == id) return int(i);
    return -1;
  }

  bool inEffect = true;
  bool reevaluate = false;
  std::set<FileId> ids;    // the result's ids
  std::set<FileId> order;  // the ids its sort order holds
  std::vector<HookCall> calls;
  int events = 0;  // event 10 raised

 private:
  std::string KeyOf(FileId id) const {
    if (!db_.IsIdValid(id)) return "";
    if (IsCountSortField(field_)) return std::to_string(db_.GetChildrenCount(id, field_ - kSortSubtreeFiles));
    if (IsPathSortField(field_)) return PathOf(db_, id);
    return "";
  }
  void Record(const char* op, FileId id, int32_t extra = 0);

  const rg_WenJianShuJuKu& db_;
  const FakeEngine* engine_;
  int32_t field_;
  bool ascending_;
};

// The engine object as the database sees it.
class FakeEngine : public DatabaseOwner, public ResultListHost, public DriveRefreshHost {
 public:
  int WriteDepth() const override { return lock.WriteDepth(); }
  int ReadDepth() const override { return lock.ReadDepth(); }
  int ParentSizeOption() const override { return parentSize; }
  const ExcludedDirSet* ExcludedDirs() const override { return excludedDirs; }

  void LockResultList() override { ++listDepth; ++listLocks; }
  void UnlockResultList() override { --listDepth; }
  int32_t ResultCount() override {
    EXPECT_GT(listDepth, 0) << "the result list is read under its lock";
    return int32_t(results.size());
  }
  ResultHooks* ResultAt(int32_t index) override { return results[size_t(index)]; }

  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& EngineLock() override { return lock; }
  void SetRebuildFlag(int32_t on) override { rebuildFlag = on; }
  int32_t DropQueuedChanges(const char* drive) override {
    dropped.push_back(drive);
    return 0;
  }
  int32_t RequestDriveRescan(const zem::Text& drive, zem::Text* errorText, int32_t* errorCode) override {
    if (refuseRescan) {
      ++rebuildRequests;
      if (errorText) *errorText = L"refused";
      if (errorCode) *errorCode = 50;
      return 0;
    }
    // The engine pauses tracking for an accepted rescan.
    rebuildFlag = 1;
    scanQueue.push_back(drive);
    return RequestRebuild(errorText, 0, 1);
  }
  int32_t RequestRebuild(zem::Text* errorText, int32_t waitMode, int32_t async) override {
    ++rebuildRequests;
    rebuildWasAsync = async;
    (void)waitMode;
    if (errorText) errorText->clear();
    return 1;
  }

  mutable zem::duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
  int parentSize = 0;
  const ExcludedDirSet* excludedDirs = nullptr;
  std::vector<ResultHooks*> results;
  int listDepth = 0;
  int listLocks = 0;
  int32_t rebuildFlag = 0;
  std::vector<std::string> dropped;
  zem::TextArray scanQueue;
  int rebuildRequests = 0;
  bool refuseRescan = false;
  int32_t rebuildWasAsync = -1;
};

inline void RecordingResult::Record(const char* op, FileId id, int32_t extra) {
  calls.push_back({op, id, KeyOf(id), extra, engine_ && engine_->listDepth > 0});
}

// A database with every optional field, owned by a FakeEngine whose write
// lock the test thread holds.
class ChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    ASSERT_EQ(engine.lock.WriteLock(), 1);
    db.SetOwner(&engine);
    dbtest::EnableAllFields(db);
    db.ResetFieldTable();
  }
  void TearDown() override {
    while (engine.lock.WriteDepth() > 0) engine.lock.WriteUnlock();
    EXPECT_EQ(engine.listDepth, 0) << "the result-list lock is always given back";
  }

  RecordingResult& AddResult(int32_t field, bool ascending = true) {
    owned.push_back(std::make_unique<RecordingResult>(db, &engine, field, ascending));
    engine.results.push_back(owned.back().get());
    return *owned.back();
  }
  FileId Dir(const std::string& name, FileId parent, uint64_t size = 0, uint64_t number = 0) {
    const FileId id = dbtest::AddRow(db, name, parent, true, size, number);
    db.AddDirNumber(number, id);
    return id;
  }
  FileId File(const std::string& name, FileId parent, uint64_t size = 0) {
    return dbtest::AddRow(db, name, parent, false, size);
  }
  // A new file through change tracking's call.
  FileId Create(const std::string& name, FileId parent, int64_t size, uint8_t type = 1, uint64_t number = 0,
                const zem::Text& alias = L"") {
    return AddChangedFile(db, dbtest::View(name), parent, number, type, size, 45000.0, 45001.0, 45002.0, 0x20, 0,
                          alias);
  }
  // The default order over every live row (rating first: the fixture has the field).
  void BuildOrder() {
#ifdef ZEM_CHANGES_TESTS_HAVE_SORT
    ASSERT_EQ(BuildDefaultOrder(db), 1);
#else
    db.defaultOrderIds.SetCount(0);
    for (FileId id = 0; id < db.RowCount(); ++id)
      if (db.IsIdValid(id)) db.defaultOrderIds.Push(id);
    db.defaultOrderField = kSortRating;
    db.defaultOrderAscending = 0;
    db.defaultOrderBuilt = 1;
#endif
  }
  std::vector<FileId> DefaultOrderIds() const {
    std::vector<FileId> out;
    for (int32_t i = 0; i < db.defaultOrderIds.count(); ++i)
      if (db.defaultOrderIds[i] >= 0) out.push_back(db.defaultOrderIds[i]);
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<FileId> Children(FileId p) {
    std::vector<FileId> list;
    db.GetChildIds(list, p, 0);
    std::sort(list.begin(), list.end());
    return list;
  }
  uint32_t RefCount(const std::string& name) {
    const int32_t index = db.NameStore().Sorted().FindName(dbtest::View(name));
    if (index < 0) return 0;
    return rg_Zemlok_WenJianMing::EntryRefCount(db.NameStore().Entry(db.NameStore().Sorted().At(index)));
  }

  FakeEngine engine;
  rg_WenJianShuJuKu db;
  std::vector<std::unique_ptr<RecordingResult>> owned;
};

}  // namespace changetest
