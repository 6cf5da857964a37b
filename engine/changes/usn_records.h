// The change journal's binary records and request blocks, as the volume's
// journal control codes exchange them. MinGW's headers lack most of these,
// so they are declared here with their sizes checked. Records are read from
// raw buffers through UsnRecordView, which never reads past RecordLength or
// the bytes the read returned. UsnRecordWriter builds records (tests, bench).
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/foundation/types.h"

namespace rg_TolvarMoKuai_USN {

// USN_JOURNAL_DATA_V0: the answer of the journal query.
struct UsnJournalDataV0 {
  uint64_t UsnJournalID;
  int64_t FirstUsn;
  int64_t NextUsn;
  int64_t LowestValidUsn;
  int64_t MaxUsn;
  uint64_t MaximumSize;
  uint64_t AllocationDelta;
};
static_assert(sizeof(UsnJournalDataV0) == 56, "USN_JOURNAL_DATA_V0 is 56 bytes");

// CREATE_USN_JOURNAL_DATA: zeros ask for the file system's defaults.
struct CreateUsnJournalData {
  uint64_t MaximumSize;
  uint64_t AllocationDelta;
};
static_assert(sizeof(CreateUsnJournalData) == 16, "CREATE_USN_JOURNAL_DATA is 16 bytes");

// READ_USN_JOURNAL_DATA_V0.
struct ReadUsnJournalDataV0 {
  int64_t StartUsn;
  uint32_t ReasonMask;
  uint32_t ReturnOnlyOnClose;
  uint64_t Timeout;
  uint64_t BytesToWaitFor;
  uint64_t UsnJournalID;
};
static_assert(sizeof(ReadUsnJournalDataV0) == 40, "READ_USN_JOURNAL_DATA_V0 is 40 bytes");

// USN_RECORD_V2 field offsets; the name always starts at 60.
constexpr uint32_t kUsnOffRecordLength = 0;
constexpr uint32_t kUsnOffMajorVersion = 4;
constexpr uint32_t kUsnOffFileReference = 8;
constexpr uint32_t kUsnOffParentReference = 16;
constexpr uint32_t kUsnOffUsn = 24;
constexpr uint32_t kUsnOffTimeStamp = 32;
constexpr uint32_t kUsnOffReason = 40;
constexpr uint32_t kUsnOffFileAttributes = 52;
constexpr uint32_t kUsnOffFileNameLength = 56;
constexpr uint32_t kUsnOffFileNameOffset = 58;
constexpr uint32_t kUsnOffFileName = 60;
// The smallest record the walk accepts (the struct with one name unit, aligned).
constexpr uint32_t kUsnMinRecordLength = 64;

// Reasons.
constexpr uint32_t kReasonDataOverwrite = 0x1;
constexpr uint32_t kReasonDataExtend = 0x2;
constexpr uint32_t kReasonDataTruncation = 0x4;
constexpr uint32_t kReasonFileCreate = 0x100;
constexpr uint32_t kReasonFileDelete = 0x200;
constexpr uint32_t kReasonRenameOldName = 0x1000;
constexpr uint32_t kReasonRenameNewName = 0x2000;
constexpr uint32_t kReasonBasicInfoChange = 0x8000;
constexpr uint32_t kReasonHardLinkChange = 0x10000;
constexpr uint32_t kReasonClose = 0x80000000u;
// Every reason from DATA_OVERWRITE through STREAM_CHANGE, plus CLOSE.
constexpr uint32_t kReadReasonMask = 0x803FFF77u;

// Journal errors.
constexpr uint32_t kErrorNotSupported = 50;
constexpr uint32_t kErrorJournalDeleteInProgress = 1178;
constexpr uint32_t kErrorJournalNotActive = 1179;
constexpr uint32_t kErrorJournalEntryDeleted = 1181;

// Size of the read buffer.
constexpr uint32_t kUsnReadBufferBytes = 65536;

inline uint64_t LoadU64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline uint32_t LoadU32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint16_t LoadU16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// One record in a buffer. Valid() checks the length against what is there.
class UsnRecordView {
 public:
  UsnRecordView() = default;
  // bytes: where the record starts; available: bytes from there to the end
  // of the returned data.
  UsnRecordView(const uint8_t* bytes, size_t available) : p_(bytes), available_(available) {}

  // RecordLength is at least 64 and the record lies within the data.
  bool Valid() const {
    if (!p_ || available_ < kUsnMinRecordLength) return false;
    const uint32_t length = RecordLength();
    return length >= kUsnMinRecordLength && length <= available_;
  }
  const uint8_t* data() const { return p_; }
  uint32_t RecordLength() const { return LoadU32(p_ + kUsnOffRecordLength); }
  uint64_t FileReference() const { return LoadU64(p_ + kUsnOffFileReference); }
  uint64_t ParentReference() const { return LoadU64(p_ + kUsnOffParentReference); }
  int64_t Usn() const { return int64_t(LoadU64(p_ + kUsnOffUsn)); }
  int64_t TimeStamp() const { return int64_t(LoadU64(p_ + kUsnOffTimeStamp)); }
  uint32_t Reason() const { return LoadU32(p_ + kUsnOffReason); }
  uint32_t FileAttributes() const { return LoadU32(p_ + kUsnOffFileAttributes); }
  // FileNameLength as stored.
  uint16_t FileNameLength() const { return LoadU16(p_ + kUsnOffFileNameLength); }
  // Name bytes that lie inside the record (a longer FileNameLength is cut),
  // rounded down to whole UTF-16 units.
  uint32_t NameBytes() const {
    uint32_t n = FileNameLength();
    const uint32_t room = RecordLength() - kUsnOffFileName;
    if (n > room) n = room;
    return n & ~1u;
  }
  // The low 32 bits of the parent are 29: the directory the system keeps
  // its own files in.
  bool IsParent29() const { return uint32_t(ParentReference()) == 29u; }

 private:
  const uint8_t* p_ = nullptr;
  size_t available_ = 0;
};

// The record's file name (at offset 60; FileNameOffset is not consulted).
zem::Text UsnRecordFileName(const UsnRecordView& record);
std::string UsnRecordFileNameUtf8(const UsnRecordView& record);

// Builds USN_RECORD_V2 records and read buffers (a leading next-USN, then
// records, each padded to 8 bytes).
struct UsnRecordFields {
  uint64_t fileReference = 0;
  uint64_t parentReference = 0;
  int64_t usn = 0;
  int64_t timeStamp = 0;  // FILETIME, UTC
  uint32_t reason = 0;
  uint32_t attributes = 0x20;
  zem::Text name;
};
zem::ByteBuffer MakeUsnRecord(const UsnRecordFields& r);
class UsnBufferWriter {
 public:
  explicit UsnBufferWriter(int64_t nextUsn) { Append8(uint64_t(nextUsn)); }
  UsnBufferWriter& Add(const UsnRecordFields& r);
  // Raw bytes (a record with a broken length, say).
  UsnBufferWriter& AddRaw(const zem::ByteBuffer& bytes);
  const zem::ByteBuffer& bytes() const { return bytes_; }

 private:
  void Append8(uint64_t v);
  zem::ByteBuffer bytes_;
};

}  // namespace rg_TolvarMoKuai_USN
