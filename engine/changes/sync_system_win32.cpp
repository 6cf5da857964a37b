// The real clock and attribute query of sync_host.h. Volume handles and file
// handles never leave this file.
#include <mutex>
#include <thread>
#include <unordered_map>

#include "engine/changes/sync_host.h"
#include "engine/foundation/win32.h"
#include "engine/textkit/files/drives.h"
#include "engine/textkit/files/shell_icons.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_WenJianGengXin {
namespace {

// Supplies the Windows clock and reads file attributes either by path or by file reference. A
// lookup by reference needs a volume handle, so OpenVolumeHandle must have succeeded for that
// drive first. The handles sit in one map keyed by upper-case letter and guarded by a mutex; they
// stay open until closed singly, by CloseAll or by the destructor. Callers reach the clock as one
// shared object, while each call of the factory makes a separate attribute reader with its own
// handles.
class SystemClock : public SyncClock {
 public:
  double OleNow() override {
    SYSTEMTIME st;
    GetLocalTime(&st);
    double date = 0;
    SystemTimeToVariantTime(&st, &date);
    // VariantTime drops milliseconds: add them back so ages count in ms.
    const double ms = st.wMilliseconds / 86400000.0;
    // In a negative OLE date the fraction still counts forward from midnight, so -1.25 is 06:00 on
    // day -1. Later times therefore need a larger magnitude, and the milliseconds are subtracted.
    return date >= 0 ? date + ms : date - ms;
  }
  int64_t TickMs() override { return int64_t(GetTickCount64()); }
  int64_t StampNs() override { return zem::PerformanceStampNs(); }
  void SleepMs(double ms) override { zem::SleepPrecise(ms); }
};

bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }

class SystemFileIdAttributes : public FileIdAttributes {
 public:
  ~SystemFileIdAttributes() override { CloseAll(); }
  bool OpenVolumeHandle(wchar_t letter) override {
    letter = Upper(letter);
    wchar_t path[] = L"\\\\.\\X:";
    // Index 4 is the X placeholder, after two backslashes, a dot and another backslash.
    path[4] = letter;
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (!IsValid(h)) return false;
    std::lock_guard<std::mutex> g(mutex_);
    // The volume was opened outside the lock, so another call may have stored a handle already.
    // The stored one stays and the new one is closed, which makes repeated opens harmless.
    if (handles_.count(letter)) {
      CloseHandle(h);
      return true;
    }
    handles_[letter] = h;
    return true;
  }
  void CloseVolumeHandle(wchar_t letter) override {
    std::lock_guard<std::mutex> g(mutex_);
    auto it = handles_.find(Upper(letter));
    if (it == handles_.end()) return;
    CloseHandle(it->second);
    handles_.erase(it);
  }
  void CloseAll() override {
    std::lock_guard<std::mutex> g(mutex_);
    for (auto& [letter, h] : handles_) CloseHandle(h);
    handles_.clear();
  }
  bool HasVolumeHandle(wchar_t letter) override {
    std::lock_guard<std::mutex> g(mutex_);
    return handles_.count(Upper(letter)) != 0;
  }
  bool QueryByReference(wchar_t letter, uint64_t fileReference, FileAttributeValues* out) override {
    HANDLE file = INVALID_HANDLE_VALUE;
    {
      // Held across OpenFileById so that no other thread can close the volume handle during the
      // call. The file handle it returns is independent, so the query below runs without the lock.
      std::lock_guard<std::mutex> g(mutex_);
      auto it = handles_.find(Upper(letter));
      if (it == handles_.end()) return false;
      FILE_ID_DESCRIPTOR id{};
      id.dwSize = 24;
      id.Type = FileIdType;
      id.FileId.QuadPart = LONGLONG(fileReference);
      // Backup semantics: without them a folder cannot be opened.
      file = OpenFileById(it->second, &id, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                          nullptr, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS);
    }
    if (!IsValid(file)) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!ok) return false;
    auto ft = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // The high half is widened before the shift: high 1 and low 5 give 4294967301. The output is
    // written only from here on, so a failed query leaves it untouched.
    out->size = int64_t((uint64_t(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    out->attributes = info.dwFileAttributes;
    out->createTime = tolvar_file::FileTimeToLocalOleDate(ft(info.ftCreationTime));
    out->accessTime = tolvar_file::FileTimeToLocalOleDate(ft(info.ftLastAccessTime));
    out->writeTime = tolvar_file::FileTimeToLocalOleDate(ft(info.ftLastWriteTime));
    return true;
  }
  bool QueryByPath(const zem::Text& path, FileAttributeValues* out) override {
    return tolvar_file::GetFileAttributesInfo(path, &out->size, &out->attributes, &out->createTime,
                                              &out->accessTime, &out->writeTime) != 0;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<wchar_t, HANDLE> handles_;
};

}  // namespace

SyncClock& SystemSyncClock() {
  static SystemClock clock;
  return clock;
}

// Moves the manual time forward instead of waiting, and yields so other threads can run. Fractions
// round up to whole milliseconds with a minimum of 1: 1.5 adds 2 and 0 adds 1, so a loop that
// sleeps always makes progress.
void ManualSyncClock::SleepMs(double ms) {
  std::this_thread::yield();
  const int64_t whole = int64_t(ms + 0.999);
  ms_.fetch_add(whole > 0 ? whole : 1);
}

std::unique_ptr<FileIdAttributes> MakeSystemFileIdAttributes() { return std::make_unique<SystemFileIdAttributes>(); }

}  // namespace rg_Zemlok_WenJianGengXin
