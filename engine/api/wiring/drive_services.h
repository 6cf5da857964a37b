// The rebuild driver's ChangeTracker and DriveIndexer on the real parts:
// the sync updater (USN journal watchers, the directory watcher, the file
// sync thread) and the two walkers (the NTFS volume enumerator and the
// removable-drive walker). Installed by InstallEngineServices.
#pragma once
#include <memory>

#include "engine/changes/usn_watcher.h"
#include "engine/search/rebuild.h"

namespace rg_Zemlok_WenJianSouSuo {

// clock null: the system clock; opener null: the real volumes.
std::unique_ptr<ChangeTracker> MakeSyncChangeTracker(rg_WenJianSouSuoLei& engine,
                                                     rg_Zemlok_WenJianGengXin::SyncClock* clock = nullptr,
                                                     rg_TolvarMoKuai_USN::JournalOpener opener = nullptr);
std::unique_ptr<DriveIndexer> MakeVolumeDriveIndexer();

}  // namespace rg_Zemlok_WenJianSouSuo
