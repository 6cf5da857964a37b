// The in-memory volume: reads are copies, "overlapped" reads finish at once.
#include <algorithm>
#include <cstring>

#include "engine/indexing/mft/mft_source.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

bool MftSourceImage::OpenHandles() {
  if (failOpen) return false;
  open_[0] = open_[1] = open_[2] = true;
  return true;
}

bool MftSourceImage::OpenBulk(bool unbuffered) {
  open_[3] = true;
  bulkUnbuffered_ = unbuffered;
  return true;
}

void MftSourceImage::CloseHandles() {
  for (bool& o : open_) o = false;
  slotResult_.clear();
}

bool MftSourceImage::AnyHandleOpen() const { return open_[0] || open_[1] || open_[2] || open_[3]; }

uint32_t MftSourceImage::Copy(uint64_t offset, void* buffer, uint32_t length) const {
  if (offset >= bytes_.size()) return 0;
  const uint64_t n = std::min<uint64_t>(length, bytes_.size() - offset);
  std::memcpy(buffer, bytes_.data() + offset, size_t(n));
  return uint32_t(n);
}

bool MftSourceImage::ReadAt(MftHandle handle, uint64_t offset, void* buffer, uint32_t length) {
  if (!open_[int(handle)]) return false;
  return Copy(offset, buffer, length) == length;
}

bool MftSourceImage::PrepareSlots(int32_t count) {
  slotResult_.assign(size_t(std::max(count, 0)), 0);
  return true;
}

bool MftSourceImage::IssueRead(int32_t slot, uint64_t offset, void* buffer, uint32_t length) {
  if (!open_[3] || slot < 0 || size_t(slot) >= slotResult_.size()) return false;
  slotResult_[size_t(slot)] = Copy(offset, buffer, length);
  return true;
}

bool MftSourceImage::CompleteRead(int32_t slot, uint32_t* transferred) {
  if (slot < 0 || size_t(slot) >= slotResult_.size()) return false;
  *transferred = slotResult_[size_t(slot)];
  return true;
}

void MftSourceImage::CancelRead(int32_t) {}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
