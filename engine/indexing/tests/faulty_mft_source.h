// A source wrapper for the reader's fault tests: fails or shortens chosen
// reads, keeps bulk reads pending until they are waited for or cancelled,
// records every range read and every cancellation, patches bytes after they
// are read, and refuses unbuffered bulk reads that are not sector-aligned
// (Wine neither delays overlapped reads nor enforces that alignment).
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

#include "engine/indexing/mft/mft_source.h"

namespace volumetest {

using rg_Zemlok_WenJianSouSuoGongJu::MftHandle;
using rg_Zemlok_WenJianSouSuoGongJu::MftSource;

enum class ReadFault { kNone, kFail, kShort };

struct ReadRange {
  MftHandle handle;
  uint64_t offset;
  uint32_t length;
};

class FaultyMftSource final : public MftSource {
 public:
  explicit FaultyMftSource(MftSource& inner, uint32_t sectorSize = 512) : inner_(inner), sector_(sectorSize) {}

  // Decides each read (index counts every read from 0, bulk and plain).
  std::function<ReadFault(MftHandle, uint64_t offset, uint32_t length, int64_t index)> fault;
  // Called before a bulk read completes (a test may wait here).
  std::function<void()> beforeComplete;
  // Bytes laid over what is read at these volume offsets.
  std::map<uint64_t, std::vector<uint8_t>> patches;
  std::vector<ReadRange> reads;
  int32_t cancellations = 0;
  int32_t unalignedRefused = 0;
  int32_t pendingAtClose = 0;

  bool OpenHandles() override { return inner_.OpenHandles(); }
  bool OpenBulk(bool unbuffered) override {
    unbuffered_ = unbuffered;
    return inner_.OpenBulk(unbuffered);
  }
  bool BulkUnbuffered() const override { return unbuffered_; }
  void CloseHandles() override {
    for (const Pending& p : pending_)
      if (p.active) ++pendingAtClose;
    pending_.clear();
    inner_.CloseHandles();
  }
  bool AnyHandleOpen() const override { return inner_.AnyHandleOpen(); }

  bool ReadAt(MftHandle handle, uint64_t offset, void* buffer, uint32_t length) override {
    const ReadFault f = Decide(handle, offset, length);
    if (f == ReadFault::kFail) return false;
    if (handle == MftHandle::kBulk && unbuffered_ && !Aligned(offset, buffer, length)) return false;
    if (!inner_.ReadAt(handle, offset, buffer, length)) return false;
    Patch(offset, buffer, length);
    return f != ReadFault::kShort;
  }

  bool PrepareSlots(int32_t count) override {
    pending_.assign(size_t(count), Pending{});
    return inner_.PrepareSlots(count);
  }
  bool IssueRead(int32_t slot, uint64_t offset, void* buffer, uint32_t length) override {
    const ReadFault f = Decide(MftHandle::kBulk, offset, length);
    if (unbuffered_ && !Aligned(offset, buffer, length)) return false;
    if (f == ReadFault::kFail) return false;
    pending_[size_t(slot)] = Pending{true, offset, buffer, length, f};
    return true;
  }
  bool CompleteRead(int32_t slot, uint32_t* transferred) override {
    Pending& p = pending_[size_t(slot)];
    if (!p.active) return false;
    if (beforeComplete) beforeComplete();
    p.active = false;
    *transferred = 0;
    if (!inner_.ReadAt(MftHandle::kBulk, p.offset, p.buffer, p.length)) return false;
    Patch(p.offset, p.buffer, p.length);
    *transferred = p.fault == ReadFault::kShort ? p.length / 2 : p.length;
    return true;
  }
  void CancelRead(int32_t slot) override {
    Pending& p = pending_[size_t(slot)];
    if (p.active) ++cancellations;
    p.active = false;
  }

 private:
  struct Pending {
    bool active = false;
    uint64_t offset = 0;
    void* buffer = nullptr;
    uint32_t length = 0;
    ReadFault fault = ReadFault::kNone;
  };
  ReadFault Decide(MftHandle handle, uint64_t offset, uint32_t length) {
    reads.push_back({handle, offset, length});
    return fault ? fault(handle, offset, length, int64_t(reads.size()) - 1) : ReadFault::kNone;
  }
  bool Aligned(uint64_t offset, const void* buffer, uint32_t length) {
    if (offset % sector_ == 0 && length % sector_ == 0 && reinterpret_cast<uintptr_t>(buffer) % sector_ == 0)
      return true;
    ++unalignedRefused;
    return false;
  }
  void Patch(uint64_t offset, void* buffer, uint32_t length) {
    for (const auto& [at, bytes] : patches)
      for (size_t i = 0; i < bytes.size(); ++i)
        if (at + i >= offset && at + i < offset + length) static_cast<uint8_t*>(buffer)[at + i - offset] = bytes[i];
  }

  MftSource& inner_;
  uint32_t sector_;
  bool unbuffered_ = false;
  std::vector<Pending> pending_;
};

}  // namespace volumetest
