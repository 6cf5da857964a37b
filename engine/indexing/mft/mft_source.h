// Where the MFT reader gets its bytes. The reader works through one of
// these, chosen in OpenMftSource: MftSourceVolume is the real path (volume
// or image file handles, overlapped reads at explicit offsets);
// MftSourceImage holds a volume in memory for unit tests, fuzzing and the
// benchmark. A source has four handles: metadata (boot sector, record 0,
// bitmap, gap checks), fallback (chunk re-reads, extension records),
// attribute (non-resident attribute values) and bulk (the chunk pipeline).
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

enum class MftHandle : int32_t { kMetadata = 0, kFallback = 1, kAttribute = 2, kBulk = 3 };

class MftSource {
 public:
  virtual ~MftSource() = default;
  // Opens the metadata, fallback and attribute handles; false (none left
  // open) when any fails.
  virtual bool OpenHandles() = 0;
  // Opens the bulk handle, without system buffering when asked; falls back
  // to a buffered open. False when it cannot be opened at all.
  virtual bool OpenBulk(bool unbuffered) = 0;
  // Whether the open bulk handle bypasses the system cache (its reads must
  // then be sector-aligned in offset, length and buffer address).
  virtual bool BulkUnbuffered() const = 0;
  virtual void CloseHandles() = 0;
  // Any handle still open.
  virtual bool AnyHandleOpen() const = 0;
  // Synchronous read at an explicit offset; true only when every byte came.
  virtual bool ReadAt(MftHandle handle, uint64_t offset, void* buffer, uint32_t length) = 0;

  // The bulk pipeline: slots 0..count-1, one read in flight each.
  virtual bool PrepareSlots(int32_t count) = 0;
  // Starts a read into slot; true when it is pending (or already done),
  // false when it failed at once.
  virtual bool IssueRead(int32_t slot, uint64_t offset, void* buffer, uint32_t length) = 0;
  // Waits for the slot's read; false when it failed. *transferred: bytes.
  virtual bool CompleteRead(int32_t slot, uint32_t* transferred) = 0;
  // Cancels the slot's pending read and waits until it has ended.
  virtual void CancelRead(int32_t slot) = 0;
};

// A volume or an image file read through Win32 handles.
// The bulk reads are started on a thread of the source's own, in the order
// issued: a read of a buffered file completes inside ReadFile (the copy out
// of the system cache, under Wine also with no buffering), which then stays
// off the thread that parses the records.
class MftSourceVolume final : public MftSource {
 public:
  // path: "\\.\X:" or an image file.
  explicit MftSourceVolume(zem::Text path);
  ~MftSourceVolume() override;
  bool OpenHandles() override;
  bool OpenBulk(bool unbuffered) override;
  bool BulkUnbuffered() const override { return bulkUnbuffered_; }
  void CloseHandles() override;
  bool AnyHandleOpen() const override;
  bool ReadAt(MftHandle handle, uint64_t offset, void* buffer, uint32_t length) override;
  bool PrepareSlots(int32_t count) override;
  bool IssueRead(int32_t slot, uint64_t offset, void* buffer, uint32_t length) override;
  bool CompleteRead(int32_t slot, uint32_t* transferred) override;
  void CancelRead(int32_t slot) override;

 private:
  struct Slot;
  zem::Text path_;
  void* handles_[4] = {};  // HANDLE; nullptr = closed
  void* events_[3] = {};   // one event per synchronous handle
  bool bulkUnbuffered_ = false;
  std::vector<std::unique_ptr<Slot>> slots_;
  struct Issuer;
  std::unique_ptr<Issuer> issuer_;
  void FreeSlots();
  // On the issuing thread: starts the slot's queued read.
  void StartQueued(Slot& s);
};

// A volume held in memory. Reads past the end come up short.
class MftSourceImage final : public MftSource {
 public:
  explicit MftSourceImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool OpenHandles() override;
  bool OpenBulk(bool unbuffered) override;
  bool BulkUnbuffered() const override { return bulkUnbuffered_; }
  void CloseHandles() override;
  bool AnyHandleOpen() const override;
  bool ReadAt(MftHandle handle, uint64_t offset, void* buffer, uint32_t length) override;
  bool PrepareSlots(int32_t count) override;
  bool IssueRead(int32_t slot, uint64_t offset, void* buffer, uint32_t length) override;
  bool CompleteRead(int32_t slot, uint32_t* transferred) override;
  void CancelRead(int32_t slot) override;

  std::vector<uint8_t>& Bytes() { return bytes_; }
  bool failOpen = false;  // OpenHandles fails

 private:
  uint32_t Copy(uint64_t offset, void* buffer, uint32_t length) const;
  std::vector<uint8_t> bytes_;
  bool open_[4] = {};
  bool bulkUnbuffered_ = false;
  std::vector<uint32_t> slotResult_;
};

// The one place that picks the source: the volume of a drive letter.
std::unique_ptr<MftSource> OpenMftSource(wchar_t letter);
// An image file or volume path.
std::unique_ptr<MftSource> OpenMftSource(const zem::Text& path);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
