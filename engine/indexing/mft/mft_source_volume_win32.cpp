// Volume and image-file reads through Win32: three overlapped handles for
// synchronous reads at explicit offsets (each waits on its own event), and
// the bulk handle with one OVERLAPPED per slot, whose ReadFile calls run on
// the issuing thread in the order they were asked for. HANDLEs never leave
// this file.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "engine/foundation/win32.h"
#include "engine/indexing/mft/mft_source.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

namespace {
enum class SlotState : uint8_t { kIdle, kQueued, kStarting, kPending, kFailed };
}  // namespace

struct MftSourceVolume::Slot {
  OVERLAPPED overlapped{};
  SlotState state = SlotState::kIdle;  // under the issuer's mutex
  uint64_t offset = 0;
  void* buffer = nullptr;
  uint32_t length = 0;
  bool started = false;  // ReadFile returned done or pending (issuing thread)
};

struct MftSourceVolume::Issuer {
  std::mutex mutex;
  std::condition_variable wake;  // a queued slot, a slot's state, the stop
  std::deque<int32_t> queue;
  bool stop = false;
  std::thread thread;
};

namespace {

HANDLE AsHandle(void* h) { return static_cast<HANDLE>(h); }

HANDLE OpenReadHandle(const zem::Text& path, DWORD flags) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, flags, nullptr);
  return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

void SetOffset(OVERLAPPED& o, uint64_t offset) {
  o.Offset = DWORD(offset & 0xFFFFFFFFu);
  o.OffsetHigh = DWORD(offset >> 32);
}

}  // namespace

MftSourceVolume::MftSourceVolume(zem::Text path) : path_(std::move(path)) {}

MftSourceVolume::~MftSourceVolume() { CloseHandles(); }

bool MftSourceVolume::OpenHandles() {
  CloseHandles();
  for (int i = 0; i < 3; ++i) {
    handles_[i] = OpenReadHandle(path_, FILE_FLAG_OVERLAPPED | FILE_ATTRIBUTE_NORMAL);
    events_[i] = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!handles_[i] || !events_[i]) {
      CloseHandles();
      return false;
    }
  }
  return true;
}

bool MftSourceVolume::OpenBulk(bool unbuffered) {
  const DWORD base = FILE_FLAG_OVERLAPPED | FILE_FLAG_SEQUENTIAL_SCAN | FILE_ATTRIBUTE_NORMAL;
  bulkUnbuffered_ = false;
  if (unbuffered) {
    handles_[3] = OpenReadHandle(path_, base | FILE_FLAG_NO_BUFFERING);
    if (handles_[3]) bulkUnbuffered_ = true;
  }
  if (!handles_[3]) handles_[3] = OpenReadHandle(path_, base);
  return handles_[3] != nullptr;
}

void MftSourceVolume::FreeSlots() {
  if (issuer_) {
    {
      std::lock_guard<std::mutex> hold(issuer_->mutex);
      issuer_->stop = true;
    }
    issuer_->wake.notify_all();
    if (issuer_->thread.joinable()) issuer_->thread.join();
    issuer_.reset();
  }
  for (auto& s : slots_) {
    if (s->state == SlotState::kPending && handles_[3]) {
      CancelIoEx(AsHandle(handles_[3]), &s->overlapped);
      DWORD n = 0;
      GetOverlappedResult(AsHandle(handles_[3]), &s->overlapped, &n, TRUE);
    }
    if (s->overlapped.hEvent) CloseHandle(s->overlapped.hEvent);
  }
  slots_.clear();
}

void MftSourceVolume::CloseHandles() {
  FreeSlots();
  for (void*& h : handles_) {
    if (h) CloseHandle(AsHandle(h));
    h = nullptr;
  }
  for (void*& e : events_) {
    if (e) CloseHandle(AsHandle(e));
    e = nullptr;
  }
  bulkUnbuffered_ = false;
}

bool MftSourceVolume::AnyHandleOpen() const {
  for (void* h : handles_)
    if (h) return true;
  return false;
}

bool MftSourceVolume::ReadAt(MftHandle handle, uint64_t offset, void* buffer, uint32_t length) {
  const int i = int(handle);
  if (i < 0 || i > 3 || !handles_[i]) return false;
  OVERLAPPED o{};
  SetOffset(o, offset);
  HANDLE event = nullptr;
  if (i < 3) {
    event = AsHandle(events_[i]);
  } else {
    event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) return false;
  }
  ResetEvent(event);
  o.hEvent = event;
  DWORD n = 0;
  BOOL ok = ReadFile(AsHandle(handles_[i]), buffer, length, &n, &o);
  if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(AsHandle(handles_[i]), &o, &n, TRUE);
  else if (ok) ok = GetOverlappedResult(AsHandle(handles_[i]), &o, &n, TRUE);
  if (i == 3) CloseHandle(event);
  return ok && n == length;
}

bool MftSourceVolume::PrepareSlots(int32_t count) {
  FreeSlots();
  for (int32_t i = 0; i < count; ++i) {
    auto s = std::make_unique<Slot>();
    s->overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!s->overlapped.hEvent) {
      FreeSlots();
      return false;
    }
    slots_.push_back(std::move(s));
  }
  issuer_ = std::make_unique<Issuer>();
  Issuer& issuer = *issuer_;
  try {
    issuer.thread = std::thread([this, &issuer] {
      std::unique_lock<std::mutex> lock(issuer.mutex);
      for (;;) {
        issuer.wake.wait(lock, [&] { return issuer.stop || !issuer.queue.empty(); });
        if (issuer.stop) return;
        Slot& s = *slots_[size_t(issuer.queue.front())];
        issuer.queue.pop_front();
        if (s.state != SlotState::kQueued) continue;  // cancelled before it started
        s.state = SlotState::kStarting;
        lock.unlock();
        StartQueued(s);
        lock.lock();
        s.state = s.started ? SlotState::kPending : SlotState::kFailed;
        issuer.wake.notify_all();
      }
    });
  } catch (...) {
    issuer_.reset();
    FreeSlots();
    return false;
  }
  return true;
}

void MftSourceVolume::StartQueued(Slot& s) {
  HANDLE event = s.overlapped.hEvent;
  s.overlapped = OVERLAPPED{};
  s.overlapped.hEvent = event;
  ResetEvent(event);
  SetOffset(s.overlapped, s.offset);
  DWORD n = 0;
  const BOOL ok = ReadFile(AsHandle(handles_[3]), s.buffer, s.length, &n, &s.overlapped);
  s.started = ok || GetLastError() == ERROR_IO_PENDING;
}

bool MftSourceVolume::IssueRead(int32_t slot, uint64_t offset, void* buffer, uint32_t length) {
  if (slot < 0 || size_t(slot) >= slots_.size() || !handles_[3] || !issuer_) return false;
  Slot& s = *slots_[size_t(slot)];
  {
    std::lock_guard<std::mutex> hold(issuer_->mutex);
    if (s.state != SlotState::kIdle) return false;  // the slot's read has not ended
    s.offset = offset;
    s.buffer = buffer;
    s.length = length;
    s.state = SlotState::kQueued;
    issuer_->queue.push_back(slot);
  }
  issuer_->wake.notify_all();
  return true;
}

bool MftSourceVolume::CompleteRead(int32_t slot, uint32_t* transferred) {
  *transferred = 0;
  if (slot < 0 || size_t(slot) >= slots_.size() || !issuer_) return false;
  Slot& s = *slots_[size_t(slot)];
  {
    std::unique_lock<std::mutex> lock(issuer_->mutex);
    issuer_->wake.wait(lock, [&] { return s.state != SlotState::kQueued && s.state != SlotState::kStarting; });
    if (s.state != SlotState::kPending) {
      s.state = SlotState::kIdle;
      return false;
    }
  }
  DWORD n = 0;
  const BOOL ok = GetOverlappedResult(AsHandle(handles_[3]), &s.overlapped, &n, TRUE);
  {
    std::lock_guard<std::mutex> hold(issuer_->mutex);
    s.state = SlotState::kIdle;
  }
  *transferred = n;
  return ok != FALSE;
}

void MftSourceVolume::CancelRead(int32_t slot) {
  if (slot < 0 || size_t(slot) >= slots_.size() || !issuer_) return;
  Slot& s = *slots_[size_t(slot)];
  {
    std::unique_lock<std::mutex> lock(issuer_->mutex);
    if (s.state == SlotState::kQueued) {
      s.state = SlotState::kIdle;  // never started: the issuing thread passes it by
      return;
    }
    issuer_->wake.wait(lock, [&] { return s.state != SlotState::kStarting; });
    if (s.state != SlotState::kPending) {
      s.state = SlotState::kIdle;
      return;
    }
  }
  CancelIoEx(AsHandle(handles_[3]), &s.overlapped);
  DWORD n = 0;
  GetOverlappedResult(AsHandle(handles_[3]), &s.overlapped, &n, TRUE);
  std::lock_guard<std::mutex> hold(issuer_->mutex);
  s.state = SlotState::kIdle;
}

std::unique_ptr<MftSource> OpenMftSource(wchar_t letter) {
  if (letter >= L'a' && letter <= L'z') letter = wchar_t(letter - L'a' + L'A');
  zem::Text path = L"\\\\.\\";
  path += letter;
  path += L':';
  return std::make_unique<MftSourceVolume>(std::move(path));
}

std::unique_ptr<MftSource> OpenMftSource(const zem::Text& path) { return std::make_unique<MftSourceVolume>(path); }

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
