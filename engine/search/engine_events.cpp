// Engine object: the callback slots and the events raised through them,
// the scan path queue and the small accessors other parts call on the
// engine. Calls nothing else of the engine object.
#include "engine/search/engine.h"

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {

using Guard = rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei;

// Handler types of the engine events (user value and engine first).
using PlainEvent = void(__stdcall*)(void*, void*);
using IntEvent = void(__stdcall*)(void*, void*, int32_t);
using UintEvent = void(__stdcall*)(void*, void*, uint32_t);
using TextEvent = void(__stdcall*)(void*, void*, const char*);
using PointerEvent = void(__stdcall*)(void*, void*, void*);
using ProgressEvent = int32_t(__stdcall*)(void*, void*, const char*, int32_t, int32_t);
using FileEvent = int32_t(__stdcall*)(void*, void*, const char*);
using MoveEvent = int32_t(__stdcall*)(void*, void*, const char*, const char*);

// The drive letter of events 3 and 4: its low byte, upper case, then NUL.
struct LetterText {
  // Zeroing the whole array puts the NUL after the letter, so the constructor only has to write
  // the first byte.
  char bytes[256] = {};
  explicit LetterText(wchar_t letter) {
    // Only a to z are shifted: 'c' (99) becomes 'C' (67), while any other value keeps its low byte
    // as it is.
    if (letter >= L'a' && letter <= L'z') letter = wchar_t(letter - 32);
    bytes[0] = char(letter & 0xFF);
  }
};

}  // namespace

// The slot is the type's position in kEventTypes, not the type itself: type 10 gives slot 9, type
// 8 gives slot 17, and types 9, 18 and 19 give -1. Slot() indexes callbacks with this result
// unchecked, so it must be given listed types only.
int32_t EventSlotOfType(int32_t type) {
  for (int32_t i = 0; i < kEventSlotCount; ++i)
    if (kEventTypes[i] == type) return i;
  return -1;
}

void rg_WenJianSouSuoLei::StopTracking() {
  if (!syncUpdater_) return;
  // Read before StopAll, because afterwards the tracker can no longer tell whether there was a run
  // to report.
  const bool wasRunning = syncUpdater_->IsRunning();
  syncUpdater_->StopAll();
  // A tracker that raises event 15 itself is left to do so; raising it here as well would give the
  // handler two for one stop.
  if (wasRunning && !syncUpdater_->RaisesStopEvent()) FireSyncStopped();
}

// False for a refused type as well as for an empty slot, which is what lets RaiseEvent call Slot()
// straight after this check.
bool rg_WenJianSouSuoLei::HasEventHandler(int32_t event) const {
  const int32_t slot = EventSlotOfType(event);
  return slot >= 0 && callbacks[slot].callback != nullptr;
}

// The event number picks the signature the stored pointer is cast to, so a new event needs its own
// case here. Only 10 to 13 return the handler's answer; null texts reach handlers as empty ones.
int32_t rg_WenJianSouSuoLei::RaiseEvent(int32_t event, const char* first, const char* second) {
  if (!HasEventHandler(event)) return 0;
  const auto& s = Slot(event);
  switch (event) {
    case 10:
    case 11:
    case 13:
      return reinterpret_cast<FileEvent>(s.callback)(s.userData, this, first ? first : "");
    case 12:
      return reinterpret_cast<MoveEvent>(s.callback)(s.userData, this, first ? first : "", second ? second : "");
    case 15:
    case 14:
      reinterpret_cast<PlainEvent>(s.callback)(s.userData, this);
      return 0;
    case 16:
    case 17:
      reinterpret_cast<TextEvent>(s.callback)(s.userData, this, first ? first : "");
      return 0;
    // Types that have a slot but no case, such as 2 or 20, end here without their handler being
    // called, even when one is set.
    default:
      return 0;
  }
}

// ---- Callbacks ----

int32_t rg_WenJianSouSuoLei::SetCallback(int32_t type, void* function, void* userValue) {
  ZEM_FUNCTION_TAG(L"{71C3E9A2-5D08-4B6F-A4E1-8F2B0C7D3A96}");
  // Resolved before anything is written, so a refused type leaves every slot as it was.
  const int32_t slot = EventSlotOfType(type);
  if (slot < 0) {
    SetLastError(kErrorUnknownCallback);
    return 0;
  }
  if (!function) callbacks[slot].Reset();
  else callbacks[slot].Set(function, userValue);
  return 1;
}

void rg_WenJianSouSuoLei::FireLoadBegins() {
  const auto& s = Slot(1);
  if (auto fn = reinterpret_cast<PlainEvent>(s.callback)) fn(s.userData, this);
}

void rg_WenJianSouSuoLei::FireDatabaseLoaded(int32_t rowSlots) {
  const auto& s = Slot(2);
  if (auto fn = reinterpret_cast<IntEvent>(s.callback)) {
    // Lives until the end of the block, so the event's name stays on the function stack while the
    // handler runs.
    Guard name(L"_事件_数据库加载完成");
    fn(s.userData, this, rowSlots);
  }
}

void rg_WenJianSouSuoLei::FireDriveBegins(wchar_t letter) {
  const auto& s = Slot(3);
  if (auto fn = reinterpret_cast<TextEvent>(s.callback)) {
    // The text is a local of this call, so a handler that wants to keep the letter must copy it
    // before returning.
    LetterText text(letter);
    fn(s.userData, this, text.bytes);
  }
}

int32_t rg_WenJianSouSuoLei::FireEnumProgress(wchar_t letter, int32_t total, int32_t processed) {
  const auto& s = Slot(4);
  auto fn = reinterpret_cast<ProgressEvent>(s.callback);
  if (!fn) return 0;
  Guard name(L"_事件_枚举进度");
  LetterText text(letter);
  return fn(s.userData, this, text.bytes, total, processed);
}

void rg_WenJianSouSuoLei::FireAllDrivesDone(uint32_t elapsedMs) {
  const auto& s = Slot(5);
  if (auto fn = reinterpret_cast<UintEvent>(s.callback)) {
    Guard name(L"_事件_所有盘符枚举完成");
    fn(s.userData, this, elapsedMs);
  }
}

void rg_WenJianSouSuoLei::FireScanTerminated(int32_t exiting) {
  const auto& s = Slot(6);
  if (auto fn = reinterpret_cast<IntEvent>(s.callback)) {
    Guard name(L"_事件_遍历已终止");
    fn(s.userData, this, exiting);
  }
}

void rg_WenJianSouSuoLei::FireScanFailed() {
  const auto& s = Slot(7);
  if (auto fn = reinterpret_cast<PlainEvent>(s.callback)) {
    Guard name(L"_事件_遍历失败");
    fn(s.userData, this);
  }
}

void rg_WenJianSouSuoLei::FireLoadFailed(int32_t result) {
  const auto& s = Slot(8);
  if (auto fn = reinterpret_cast<IntEvent>(s.callback)) {
    Guard name(L"_事件_数据库加载失败");
    fn(s.userData, this, result);
  }
}

int32_t rg_WenJianSouSuoLei::FireFileChange(int32_t type, const char* path, const char* newPath) {
  static const wchar_t* const kNames[] = {L"_事件_同步_文件创建", L"_事件_同步_文件修改", L"_事件_同步_文件移动",
                                          L"_事件_同步_文件删除"};
  // Must come before both lookups: another type would index kNames out of range. Type 12 uses
  // kNames[2], type 13 kNames[3].
  if (type < 10 || type > 13) return 0;
  const auto& s = Slot(type);
  if (!s.callback) return 0;
  Guard name(kNames[type - 10]);
  // A move is the one change with two paths. A null newPath becomes empty text, while path is
  // passed on exactly as given.
  if (type == 12) return reinterpret_cast<MoveEvent>(s.callback)(s.userData, this, path, newPath ? newPath : "");
  return reinterpret_cast<FileEvent>(s.callback)(s.userData, this, path);
}

void rg_WenJianSouSuoLei::FireSyncStarted() {
  const auto& s = Slot(14);
  if (auto fn = reinterpret_cast<PlainEvent>(s.callback)) {
    Guard name(L"_事件_同步_启动");
    fn(s.userData, this);
  }
}

void rg_WenJianSouSuoLei::FireSyncStopped() {
  const auto& s = Slot(15);
  if (auto fn = reinterpret_cast<PlainEvent>(s.callback)) {
    Guard name(L"_事件_同步_停止");
    fn(s.userData, this);
  }
}

void rg_WenJianSouSuoLei::FireChangeRecord(const char* json) {
  const auto& s = Slot(16);
  if (auto fn = reinterpret_cast<TextEvent>(s.callback)) {
    Guard name(L"事件_同步后_文件变化");
    fn(s.userData, this, json ? json : "");
  }
}

void rg_WenJianSouSuoLei::FireVolumeRemoved(wchar_t letter) {
  const auto& s = Slot(17);
  if (auto fn = reinterpret_cast<TextEvent>(s.callback)) {
    Guard name(L"_事件_同步_分区被移除");
    if (letter >= L'a' && letter <= L'z') letter = wchar_t(letter - 32);
    // Unlike events 3 and 4, the text includes the colon: letter 'd' arrives as "D:". The string
    // belongs to this call and is gone once the handler has returned.
    const std::string drive = zem::Utf16ToUtf8(Text(1, letter) + L":");
    fn(s.userData, this, drive.c_str());
  }
}

void rg_WenJianSouSuoLei::FireResultCreated(EngineResult* result) {
  const auto& s = Slot(20);
  if (auto fn = reinterpret_cast<PointerEvent>(s.callback)) {
    Guard name(L"_事件_搜索结果_已创建");
    fn(s.userData, this, result);
  }
}

void rg_WenJianSouSuoLei::FireResultDestroying(EngineResult* result) {
  const auto& s = Slot(21);
  if (auto fn = reinterpret_cast<PointerEvent>(s.callback)) {
    Guard name(L"_事件_搜索结果_即将销毁");
    fn(s.userData, this, result);
  }
}

int32_t rg_WenJianSouSuoLei::OnVolumeRemoved(wchar_t letter) {
  FireVolumeRemoved(letter);
  return 0;
}

// ---- Accessors ----

void rg_WenJianSouSuoLei::SetSqlError(const std::string& utf8) {
  {
    // Held for the copy only and released before the last error is set, which keeps this mutex
    // innermost. The text is shared by all threads but the code is per thread, so a later SQL
    // error elsewhere replaces the text and leaves this thread's code alone.
    std::lock_guard<std::mutex> g(sqlErrorMutex);
    sqlError_ = utf8;
  }
  SetLastError(kErrorSql);
}

std::string rg_WenJianSouSuoLei::SqlError() const {
  std::lock_guard<std::mutex> g(sqlErrorMutex);
  // The copy is made before the guard releases the mutex, so the caller's string does not change
  // with later errors.
  return sqlError_;
}

// Empty text stands for several outcomes the caller cannot tell apart: engine busy, read level not
// obtained, invalid id, or no path built.
Text rg_WenJianSouSuoLei::GetFilePath(FileId id) {
  ZEM_FUNCTION_TAG(L"{D19A4B72-6E03-4C58-B2F7-1A8E5D3C0F94}");
  // Asked before locking, so that a call during a load or rebuild on another thread returns at
  // once instead of waiting for the lock.
  if (IsBusyFor()) return Text();
  if (!lock.ReadLock(0, L"6F2C8E15-B9A4-4D37-A0C6-E5D1B8F3A279", zem::LockPriority::Normal,
                     zem::LockReport::RaiseEvent))
    return Text();
  Text path;
  // The id is checked under the read level, since rows may have changed since the caller obtained
  // it.
  if (database.IsIdValid(id)) {
    static zem::ThreadScratch<std::vector<char>> tBuffer;
    std::vector<char>& buffer = tBuffer.Get();
    if (buffer.size() < size_t(rg_Zemlok_ShuJuKu::kPathBufferRequest))
      buffer.resize(size_t(rg_Zemlok_ShuJuKu::kPathBufferRequest));
    int32_t length = 0;
    uint64_t mask = 0;
    const char* start =
        database.BuildPath(id, buffer.data(), rg_Zemlok_ShuJuKu::kPathBufferRequest, &length, &mask);
    // Uses the returned start and length, not the front of the buffer, and converts into a string
    // of its own before the read level is given up.
    if (start && length > 0) path = zem::Utf8ToUtf16(std::string_view(start, size_t(length)));
  }
  // Valid and invalid ids both pass through here; an early return added above would leave the read
  // level held.
  lock.ReadUnlock();
  return path;
}

// False also covers a busy engine, a failed lock and an invalid id, so it does not prove that the
// row is a file.
bool rg_WenJianSouSuoLei::IsDirectory(FileId id) {
  ZEM_FUNCTION_TAG(L"{84E0C3B9-2F71-4A5D-9C68-B3A7E1D4F025}");
  if (IsBusyFor()) return false;
  if (!lock.ReadLock(0, L"B7A3D9E1-4C62-4F08-8D15-2E9F6A0C7B43", zem::LockPriority::Normal,
                     zem::LockReport::RaiseEvent))
    return false;
  // The order matters: IsDir is asked only about an id that has just been found valid.
  const bool dir = database.IsIdValid(id) && database.IsDir(id);
  lock.ReadUnlock();
  return dir;
}

int64_t rg_WenJianSouSuoLei::ResultMemoryBytes() const {
  auto* self = const_cast<rg_WenJianSouSuoLei*>(this);
  std::lock_guard<std::recursive_mutex> g(self->registryMutex);
  int64_t bytes = 0;
  // Counts allocated capacity, not used entries, at 4 bytes each: room for 1,000 entries adds
  // 4,000 bytes even if few are filled. Widening before the multiplication keeps large lists from
  // overflowing 32 bits.
  for (EngineResult* r : results) bytes += int64_t(r->OwnOrder().capacity()) * 4;
  return bytes;
}

rg_Zemlok_ShuJuKu::MemoryFigures rg_WenJianSouSuoLei::CollectMemoryFigures() {
  // The database figures are gathered before registryMutex is taken, so the registry is locked
  // only for the sum over the results.
  rg_Zemlok_ShuJuKu::MemoryFigures figures = rg_Zemlok_ShuJuKu::CollectDatabaseFigures(database);
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  figures.resultCount = int64_t(results.size());
  for (EngineResult* r : results) figures.resultOrders += int64_t(r->OwnOrder().capacity()) * 4;
  return figures;
}

// ---- Scan path queue ----

void rg_WenJianSouSuoLei::PushScanPath(const Text& path) {
  std::lock_guard<std::mutex> g(scanQueueMutex);
  // Appended without a duplicate check: a path pushed twice is handed out twice.
  scanPathQueue.push_back(path);
}

// The empty check and the removal share one lock, so two callers cannot take the same entry. With
// C: and D: queued, the first call yields C: and leaves D:. On false, out is untouched.
bool rg_WenJianSouSuoLei::PopScanPath(Text& out) {
  std::lock_guard<std::mutex> g(scanQueueMutex);
  if (scanPathQueue.empty()) return false;
  out = scanPathQueue.front();
  scanPathQueue.erase(scanPathQueue.begin());
  return true;
}

// The count may be outdated once the mutex is released; a loop that drains the queue should rely
// on PopScanPath's result.
int32_t rg_WenJianSouSuoLei::ScanPathCount() {
  std::lock_guard<std::mutex> g(scanQueueMutex);
  return int32_t(scanPathQueue.size());
}

void rg_WenJianSouSuoLei::ClearScanPaths() {
  std::lock_guard<std::mutex> g(scanQueueMutex);
  scanPathQueue.clear();
}

}  // namespace rg_Zemlok_WenJianSouSuo
