// ChangeTracker and DriveIndexer on the sync updater and the walkers.
#include "engine/api/wiring/drive_services.h"

#include <mutex>
#include <string>
#include <utility>

#include "engine/changes/sync_updater.h"
#include "engine/indexing/mft/ntfs_enumerator.h"
#include "engine/indexing/walker/removable_walker.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {

class SyncChangeTracker final : public ChangeTracker {
 public:
  SyncChangeTracker(rg_WenJianSouSuoLei& engine, rg_Zemlok_WenJianGengXin::SyncClock* clock,
                    rg_TolvarMoKuai_USN::JournalOpener opener)
      : updater_(engine, clock, nullptr, std::move(opener)) {}

  // A recorded journal resumes from its position; (0, 0) starts from now.
  zem::Text AddPath(wchar_t letter, int64_t journalId, int64_t startUsn) override {
    return updater_.AddPath(letter, journalId, startUsn, journalId != 0);
  }
  zem::Text ResumePath(wchar_t letter) override { return updater_.AddPath(letter, 0, 0, true); }
  bool RemovePath(wchar_t letter) override { return updater_.RemovePath(letter); }
  bool Start() override { return updater_.Start(); }
  void StopAll() override { updater_.StopAll(); }
  bool IsRunning() const override { return const_cast<rg_Zemlok_WenJianGengXin::rg_WenJianTongBuGengXinQi&>(updater_).IsRunning(); }
  int64_t JournalId(wchar_t letter) override { return updater_.GetDriveUsnJournalId(letter); }
  int64_t CurrentUsn(wchar_t letter) override {
    std::lock_guard<std::mutex> g(updater_.WatcherListLock());
    return updater_.GetWatcherUsn(letter);
  }
  int32_t SetPaused(int32_t on) override { return updater_.pauseFlag.exchange(on); }
  int32_t Paused() const override { return updater_.pauseFlag.load(); }
  int32_t DropQueuedChanges(const char* drive) override {
    return updater_.Queue().RemoveDrive(drive ? std::string(drive) : std::string());
  }
  // StopAll raises event 15 itself when tracking ran.
  bool RaisesStopEvent() const override { return true; }
  int32_t PendingCount() override { return updater_.GetPendingCount(); }
  zem::FileId ApplyRename(const std::string& oldPath, const std::string& newPath) override {
    std::string reason;
    return updater_.ApplyPathRename(&reason, oldPath, newPath);
  }

 private:
  rg_Zemlok_WenJianGengXin::rg_WenJianTongBuGengXinQi updater_;
};

class VolumeDriveIndexer final : public DriveIndexer {
 public:
  bool EnumerateDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, int32_t allowRawRead,
                      rg_Zemlok_WenJianMing::NameIndexMap& names) override {
    rg_Zemlok_WenJianSouSuoGongJu::rg_PanFuMeiJuQi enumerator;
    enumerator.database = &engine.database;
    enumerator.engine = &engine;
    enumerator.nameMap = &names;
    return enumerator.EnumerateDrive(letter, allowRawRead);
  }
  bool EnumerateDriveAside(rg_WenJianSouSuoLei& engine, wchar_t letter, int32_t allowRawRead,
                           rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, rg_Zemlok_WenJianMing::NameIndexMap& names) override {
    rg_Zemlok_WenJianSouSuoGongJu::rg_PanFuMeiJuQi enumerator;
    enumerator.database = &db;
    enumerator.engine = &engine;
    enumerator.nameMap = &names;
    return enumerator.EnumerateDrive(letter, allowRawRead);
  }
  bool ScanDrive(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                 rg_Zemlok_WenJianMing::NameIndexMap& names) override {
    rg_Zemlok_WenJianSouSuoGongJu::rg_UPanMeiJuQi walker;
    return walker.ScanDrive(letter, db, engine, names) == 1;
  }
  bool ScanDriveAside(rg_WenJianSouSuoLei& engine, wchar_t letter, rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                      rg_Zemlok_WenJianMing::NameIndexMap& names, WalkGaps& gaps) override {
    rg_Zemlok_WenJianSouSuoGongJu::rg_UPanMeiJuQi walker;
    const bool walked = walker.ScanDrive(letter, db, engine, names) == 1;
    gaps = WalkGaps();
    gaps.rootUnlisted = walker.RootUnlisted();
    for (const auto& folder : walker.UnlistedFolders()) gaps.unlisted.push_back(folder.id);
    return walked;
  }
};

}  // namespace

std::unique_ptr<ChangeTracker> MakeSyncChangeTracker(rg_WenJianSouSuoLei& engine,
                                                     rg_Zemlok_WenJianGengXin::SyncClock* clock,
                                                     rg_TolvarMoKuai_USN::JournalOpener opener) {
  return std::make_unique<SyncChangeTracker>(engine, clock, std::move(opener));
}

std::unique_ptr<DriveIndexer> MakeVolumeDriveIndexer() { return std::make_unique<VolumeDriveIndexer>(); }

}  // namespace rg_Zemlok_WenJianSouSuo
