// Change tracking end to end, by hand under Wine (never a timed test):
//  1. scripted journal changes (creations, modifications, renames and
//     deletions in 1,000 folders, fake attributes) through the queue, the
//     sync thread's per-change pass with its events and the apply
//     operations: changes per second, push and apply separately;
//  2. the cost of one push with 0, 1,000 and 3,000 entries queued (every
//     push scans the queue);
//  3. with drive W: mapped to a folder (the drive tests' fixture, or
//     ln -sfn <folder> <prefix>/dosdevices/w:), files created in the watched
//     root through the real directory watcher and sync thread, timed until
//     the row is visible under the read lock: median and worst of 20.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/changes/sync_updater.h"
#include "engine/database/changes/changes.h"
#include "engine/database/database.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/foundation/message_box.h"
#include "engine/textkit/files/shell_icons.h"
#include "engine/foundation/win32.h"
#undef RemoveDirectory

namespace {

using namespace rg_Zemlok_WenJianGengXin;
using namespace rg_TolvarMoKuai_USN;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;
using Clock = std::chrono::steady_clock;

// Presents two letters to the engine: C and W have a bit in the drive mask, but only W is typed as
// a fixed drive (3 in Win32) and has a file system name. Every other letter gets type 1, which is
// "no root directory".
class Probe : public rg_Zemlok_WenJianSouSuoGongJu::DriveProbe {
 public:
  uint32_t DriveType(wchar_t l) const override { return l == L'W' ? 3 : 1; }
  zem::Text FileSystemName(wchar_t l) const override { return l == L'W' ? L"FAT32" : L""; }
  // Bit n stands for the n-th letter counted from A, so bit 2 is C and bit 22 is W.
  uint32_t LogicalDriveBits() const override { return (1u << 2) | (1u << 22); }
  bool IsElevated() const override { return true; }
};

// Answers queries by file number without opening a volume, so the scripted runs on C: need no such
// files on disk. Queries by path still go to the real file system.
class AnyAttributes : public FileIdAttributes {
 public:
  bool OpenVolumeHandle(wchar_t) override { return true; }
  void CloseVolumeHandle(wchar_t) override {}
  void CloseAll() override {}
  bool HasVolumeHandle(wchar_t) override { return true; }
  bool QueryByReference(wchar_t, uint64_t reference, FileAttributeValues* out) override {
    *out = {int64_t(reference % 5000), 0x20, 45000.1, 45000.2, 45000.3};
    return true;
  }
  bool QueryByPath(const zem::Text& path, FileAttributeValues* out) override {
    return tolvar_file::GetFileAttributesInfo(path, &out->size, &out->attributes, &out->createTime,
                                              &out->accessTime, &out->writeTime) != 0;
  }
};

// The smallest engine around one database: it is both the updater's host and the database's owner.
// Result list, rater, file types and display names are null, so code reached from here has to cope
// without them.
class Host : public SyncEngineHost, public rg_Zemlok_ShuJuKu::DatabaseOwner {
 public:
  Host() { db.SetOwner(this); }
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& EngineLock() override { return lock; }
  std::atomic<int32_t>& EngineState() override { return state; }
  std::atomic<int32_t>& ExitRequested() override { return exitFlag; }
  int32_t ScanDriveLetter() const override { return 0; }
  bool IsBusyFor() const override { return false; }
  rg_WenJianShuJuKu& Database() override { return db; }
  bool HasEventHandler(int32_t event) const override { return event == kEventFileChanged || event == 10; }
  int32_t RaiseEvent(int32_t event, const char* first, const char*) override {
    // Measures up to the terminating zero, so the first text must not be null for this event.
    // Other events are accepted and not counted.
    if (event == kEventFileChanged) jsonBytes += std::char_traits<char>::length(first);
    return 0;
  }
  rg_Zemlok_ShuJuKu::ResultListHost* Results() override { return nullptr; }
  const rg_Zemlok_WenJianSouSuoGongJu::RowRater* Rater() const override { return nullptr; }
  const rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource* FileTypes() const override { return nullptr; }
  DisplayNameService* DisplayNames() override { return nullptr; }
  const rg_Zemlok_ShuJuKu::ExcludedDirSet* ExcludedDirs() const override { return &excluded; }
  const rg_Zemlok_WenJianSouSuoGongJu::DriveProbe& Drives() const override { return probe; }
  int WriteDepth() const override { return lock.WriteDepth(); }
  int ReadDepth() const override { return lock.ReadDepth(); }

  // Mutable because the const depth queries above read it.
  mutable zem::duo_xian_cheng::rg_DouXieSuoShengJiLei lock;
  std::atomic<int32_t> state{0}, exitFlag{0};
  rg_WenJianShuJuKu db;
  rg_Zemlok_ShuJuKu::ExcludedDirSet excluded;
  Probe probe;
  // A plain counter: the scripted run reads it only after its last ProcessChange call, and the
  // watched run never reads it.
  size_t jsonBytes = 0;
};

constexpr int kFolders = 1000, kFilesPerFolder = 20;
uint64_t FolderRef(int d) { return 1000 + uint64_t(d); }
// Each folder owns a block of 1,000 numbers, so i must stay below 1,000 to keep them unique:
// FileRef(2, 5) is 102005, and folder 3 starts at 103000. Folder numbers run from 1000 to 1999 and
// never meet them.
uint64_t FileRef(int d, int i) { return 100000 + uint64_t(d) * 1000 + uint64_t(i); }

// Builds the starting table under the write lock: one root, 1,000 folders and 20,000 files. The
// fields are registered before the first row goes in.
void Fill(Host& h) {
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"文件属性", L"创建时间", L"访问时间"})
    h.db.AddField(f, L"");
  h.db.ResetFieldTable();
  h.lock.WriteLock();
  // Returns the new row's id, which the children need as their parent; this is why a folder is
  // added before its files.
  auto add = [&](const std::string& n, FileId p, uint64_t ref, bool dir) {
    return rg_Zemlok_ShuJuKu::AddChangedFile(h.db, {n.c_str(), int32_t(n.size())}, p, ref,
                                             dir ? rg_Zemlok_ShuJuKu::kDirectoryType : 1, 10, 45000, 45000, 45000,
                                             dir ? 0x10 : 0x20, 0, L"");
  };
  const FileId root = add("C:", -1, 5, true);
  rg_Zemlok_ShuJuKu::AddDriveEntry(h.db, L"C:");
  for (int d = 0; d < kFolders; ++d) {
    const FileId folder = add("dir" + std::to_string(d), root, FolderRef(d), true);
    for (int i = 0; i < kFilesPerFolder; ++i) add("f" + std::to_string(i) + ".txt", folder, FileRef(d, i), false);
  }
  h.lock.WriteUnlock();
}

double Seconds(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Pushes and applies on the calling thread, so the two costs can be timed apart. Each round works
// on files that earlier rounds left alone, so its targets are still in the table.
void ScriptedThroughput() {
  Host host;
  Fill(host);
  ManualSyncClock clock;
  rg_WenJianTongBuGengXinQi updater(host, &clock, std::make_unique<AnyAttributes>());
  auto& q = updater.Queue();
  const int kRounds = 5;
  // Grows with every record, not every change: a rename takes two records, so a folder uses five
  // values per round.
  int64_t usn = 1;
  int pushed = 0, applied = 0;
  double pushTime = 0, applyTime = 0;
  for (int round = 0; round < kRounds; ++round) {
    // One batch of 4 x 1,000 changes: a creation, a modification, a rename
    // and a deletion in every folder.
    auto t = Clock::now();
    for (int d = 0; d < kFolders; ++d) {
      const std::wstring created = L"new" + std::to_wstring(round) + L".txt";
      // Numbers from 900 up lie outside the 20 files Fill made, so this is a new file in each
      // round.
      const auto c = MakeUsnRecord({FileRef(d, 900 + round), FolderRef(d), usn++, 0, kReasonFileCreate, 0x20, created});
      q.PushCreated(L'C', {c.data(), c.size()});
      // f1.txt is neither renamed nor deleted by any round, so it can be modified in all five.
      const auto m = MakeUsnRecord({FileRef(d, 1), FolderRef(d), usn++, 0, kReasonDataExtend, 0x20, L"f1.txt"});
      q.PushModified(L'C', {m.data(), m.size()});
      // Renames use f2 to f6, one per round, and also move the file to the next folder, the last
      // one wrapping to the first. In round 3, f5.txt of dir999 becomes gf5.txt in dir0 and keeps
      // its file number.
      const std::wstring from = L"f" + std::to_wstring(2 + round) + L".txt", to = L"g" + from;
      const auto o = MakeUsnRecord({FileRef(d, 2 + round), FolderRef(d), usn++, 0, kReasonRenameOldName, 0x20, from});
      const auto n = MakeUsnRecord({FileRef(d, 2 + round), FolderRef((d + 1) % kFolders), usn++, 0,
                                    kReasonRenameNewName, 0x20, to});
      q.PushRenamed(L'C', {o.data(), o.size()}, {n.data(), n.size()});
      // Deletions use f10 to f14, clear of the renamed files.
      const std::wstring gone = L"f" + std::to_wstring(10 + round) + L".txt";
      const auto x = MakeUsnRecord({FileRef(d, 10 + round), FolderRef(d), usn++, 0, kReasonFileDelete, 0x20, gone});
      q.PushDeleted(L'C', {x.data(), x.size()});
      pushed += 4;
      // Keep the queue short, as the sync thread does: apply as we go.
      if (q.Count() >= 400) {
        // Push time includes building the names and records, not just the queue's work.
        pushTime += Seconds(t);
        t = Clock::now();
        while (auto e = q.PopReady(-100000000)) {
          // A change that ends without a row id (-1) is still timed but not counted as applied.
          if (updater.ProcessChange(std::move(e)).fileId != -1) ++applied;
        }
        applyTime += Seconds(t);
        t = Clock::now();
      }
    }
    pushTime += Seconds(t);
    t = Clock::now();
    // Drains what is left, so no round starts with entries of the one before.
    while (auto e = q.PopReady(-100000000)) {
      if (updater.ProcessChange(std::move(e)).fileId != -1) ++applied;
    }
    applyTime += Seconds(t);
  }
  std::printf("scripted journal changes: %d pushed, %d applied (events 10-13 and 16, JSON %zu bytes)\n", pushed,
              applied, host.jsonBytes);
  // Both rates divide by the changes pushed, not those applied: 20,000 changes in 0.05 s would
  // print 400,000 per second and 2.50 us each.
  std::printf("  push  %8.0f changes/s (%.2f us each)\n", pushed / pushTime, pushTime * 1e6 / pushed);
  std::printf("  apply %8.0f changes/s (%.2f us each)\n", pushed / applyTime, applyTime * 1e6 / pushed);
  std::printf("  total %8.0f changes/s\n", pushed / (pushTime + applyTime));
}

void PushCost() {
  Host host;
  Fill(host);
  ManualSyncClock clock;
  rg_WenJianTongBuGengXinQi updater(host, &clock, std::make_unique<AnyAttributes>());
  auto& q = updater.Queue();
  for (int queued : {0, 1000, 3000}) {
    q.Clear();
    for (int i = 0; i < queued; ++i) {
      // Every i names a different file, so no queued entry stands for the same file as another: i
      // = 2500 is f2.txt of folder 500.
      const auto m = MakeUsnRecord({FileRef(i % kFolders, i / kFolders), FolderRef(i % kFolders), i, 0,
                                    kReasonDataExtend, 0x20, L"f" + std::to_wstring(i / kFolders) + L".txt"});
      q.PushModified(L'C', {m.data(), m.size()});
    }
    // The same file each time: the push scans the queue, drops the queued
    // modification and appends, so the length stays at queued + 1.
    const int kPushes = 2000;
    // Built once, outside the timed loop, so only the push is measured. The number equals
    // FileRef(800, 0), but these pushes are for drive D and the queued ones for C.
    const auto r = MakeUsnRecord({900000, 7, 1, 0, kReasonDataExtend, 0x20, L"other.txt"});
    const auto t = Clock::now();
    for (int i = 0; i < kPushes; ++i) q.PushModified(L'D', {r.data(), r.size()});
    const double s = Seconds(t);
    std::printf("push with %4d queued: %7.2f us per push (%d pushes, %d left queued)\n", queued, s * 1e6 / kPushes,
                kPushes, q.Count());
  }
}

void WatchedFolderLatency() {
  if (GetFileAttributesW(L"W:\\") == INVALID_FILE_ATTRIBUTES) {
    std::printf("watched folder: W: is not mapped to a folder; skipped\n");
    return;
  }
  Host host;
  for (const wchar_t* f : {L"文件大小", L"修改时间"}) host.db.AddField(f, L"");
  host.db.ResetFieldTable();
  host.lock.WriteLock();
  rg_Zemlok_ShuJuKu::AddChangedFile(host.db, {"W:", 2}, -1, rg_TolvarMoKuai_RongQiLei::PathFileNumber("W:"),
                                    rg_Zemlok_ShuJuKu::kDirectoryType, 0, 0, 0, 0, 0x10, 0, L"");
  host.lock.WriteUnlock();
  // Takes no manual clock or fake attributes, unlike the other two runs. Declared after the host,
  // so it is destroyed first.
  rg_WenJianTongBuGengXinQi updater(host);
  if (updater.AddPath(L'W', 0, 0, false) != L"成功" || !updater.Start()) {
    std::printf("watched folder: W: could not be watched\n");
    return;
  }
  // Waits up to 10 s (2,000 x 5 ms) for both watches to be armed, since a file created earlier
  // could go unreported. When the time runs out, the measurement starts anyway.
  for (int i = 0; i < 2000; ++i) {
    const auto entries = updater.DirectoryWatcher().Entries();
    if (entries.size() == 2 && entries[0].armed && entries[1].armed) break;
    Sleep(5);
  }
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    // The tick count keeps names apart between runs; a leftover file of the same name would be
    // overwritten rather than created.
    const std::wstring name = L"bench" + std::to_wstring(i) + L"_" + std::to_wstring(GetTickCount()) + L".txt";
    const std::wstring path = L"W:\\" + name;
    // Copying wide characters one by one gives valid UTF-8 only because the name is pure ASCII.
    const std::string utf8 = "W:\\" + std::string(name.begin(), name.end());
    const auto t = Clock::now();
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    double waited = -1;
    while (Seconds(t) < 5) {
      // Held for one lookup and released before the sleep, so the sync thread can get the write
      // lock to add the row.
      host.lock.ReadLock();
      const bool seen = host.db.FindIdByPath(utf8.c_str(), int32_t(utf8.size())) >= 0;
      host.lock.ReadUnlock();
      if (seen) {
        waited = Seconds(t) * 1000;
        break;
      }
      Sleep(1);
    }
    // A file not seen within 5 s counts as 5,000 ms, which raises the worst figure instead of
    // dropping the sample.
    ms.push_back(waited < 0 ? 5000 : waited);
    DeleteFileW(path.c_str());
    Sleep(700);  // spaced apart: each file meets the sync thread at another phase of its idle wait
  }
  updater.StopAll();
  std::sort(ms.begin(), ms.end());
  // With 20 sorted samples the median is the mean of the 10th and 11th; the indexes 9 and 10 must
  // change with the sample count.
  std::printf("watched folder: file visible after median %.0f ms, worst %.0f ms, best %.0f ms (20 files)\n",
              (ms[9] + ms[10]) / 2, ms.back(), ms.front());
}

}  // namespace

int main() {
  zem::SetMessageBoxRecording(true);
  ScriptedThroughput();
  PushCost();
  WatchedFolderLatency();
  return 0;
}
