// Record names and the record builders of usn_records.h.
#include "engine/changes/usn_records.h"

#include "engine/foundation/text/text_utils.h"

namespace rg_TolvarMoKuai_USN {

zem::Text UsnRecordFileName(const UsnRecordView& record) {
  const uint32_t bytes = record.NameBytes();
  zem::Text name(bytes / 2, L'\0');
  if (bytes) std::memcpy(name.data(), record.data() + kUsnOffFileName, bytes);
  return name;
}

std::string UsnRecordFileNameUtf8(const UsnRecordView& record) {
  return zem::Utf16ToUtf8(UsnRecordFileName(record));
}

zem::ByteBuffer MakeUsnRecord(const UsnRecordFields& r) {
  const uint32_t nameBytes = uint32_t(r.name.size() * 2);
  uint32_t length = kUsnOffFileName + nameBytes;
  length = (length + 7) & ~7u;
  if (length < kUsnMinRecordLength) length = kUsnMinRecordLength;
  zem::ByteBuffer out(length, 0);
  auto put32 = [&](uint32_t off, uint32_t v) { std::memcpy(out.data() + off, &v, 4); };
  auto put64 = [&](uint32_t off, uint64_t v) { std::memcpy(out.data() + off, &v, 8); };
  auto put16 = [&](uint32_t off, uint16_t v) { std::memcpy(out.data() + off, &v, 2); };
  put32(kUsnOffRecordLength, length);
  put16(kUsnOffMajorVersion, 2);
  put64(kUsnOffFileReference, r.fileReference);
  put64(kUsnOffParentReference, r.parentReference);
  put64(kUsnOffUsn, uint64_t(r.usn));
  put64(kUsnOffTimeStamp, uint64_t(r.timeStamp));
  put32(kUsnOffReason, r.reason);
  put32(kUsnOffFileAttributes, r.attributes);
  put16(kUsnOffFileNameLength, uint16_t(nameBytes));
  put16(kUsnOffFileNameOffset, uint16_t(kUsnOffFileName));
  if (nameBytes) std::memcpy(out.data() + kUsnOffFileName, r.name.data(), nameBytes);
  return out;
}

void UsnBufferWriter::Append8(uint64_t v) {
  const size_t at = bytes_.size();
  bytes_.resize(at + 8);
  std::memcpy(bytes_.data() + at, &v, 8);
}

UsnBufferWriter& UsnBufferWriter::Add(const UsnRecordFields& r) { return AddRaw(MakeUsnRecord(r)); }

UsnBufferWriter& UsnBufferWriter::AddRaw(const zem::ByteBuffer& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

}  // namespace rg_TolvarMoKuai_USN
