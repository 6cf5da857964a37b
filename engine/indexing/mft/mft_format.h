// On-disk decoding shared by the MFT reader and the FILE record parser:
// little-endian fields, the boot sector's geometry, the update-sequence
// fix-up, the attribute walk, mapping pairs of non-resident attributes and
// the byte runs of the table's stream. No I/O here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace rg_Zemlok_WenJianSouSuoGongJu {

constexpr uint32_t kAttrStandardInformation = 0x10;
constexpr uint32_t kAttrAttributeList = 0x20;
constexpr uint32_t kAttrFileName = 0x30;
constexpr uint32_t kAttrData = 0x80;
constexpr uint32_t kAttrBitmap = 0xB0;
constexpr uint32_t kAttrEnd = 0xFFFFFFFFu;

constexpr uint32_t kMinRecordBytes = 48;
constexpr uint32_t kMaxRecordBytes = 0x100000;
constexpr uint64_t kRecordNumberMask = 0xFFFFFFFFFFFFULL;

inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint64_t Le64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline void PutLe16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }

// Geometry of a volume from its boot sector.
struct BootValues {
  uint32_t bytesPerSector = 0;
  uint32_t sectorsPerCluster = 0;
  uint64_t clusterSize = 0;
  uint64_t mftStartCluster = 0;
  uint32_t recordSize = 0;
  uint32_t SectorSize() const { return bytesPerSector ? bytesPerSector : 512; }
};

// Record size from the boot byte at 0x40 (signed): -31..-1 give 2^-n bytes,
// -32 and below 4096, 1..127 n clusters, 0 fails. 0 when it fails or lies
// outside 1..1 MiB (the 4096 default excepted).
uint32_t RecordSizeFromBootByte(int8_t value, uint64_t clusterSize);

// The boot sector's geometry. False for fewer than 512 bytes, a zero bytes
// per sector or sectors per cluster, or a bad record size.
bool ParseBootSector(const uint8_t* bytes, size_t length, BootValues* out);

// Bytes each update-sequence entry covers: 512 on every NTFS volume, also
// with 4096-byte sectors (the boot sector's sector size would check the
// wrong bytes there and leave the check values in the record).
constexpr uint32_t kFixupStride = 512;

// Update-sequence fix-up of one record in place. False when the record is
// shorter than 48 bytes, the array does not fit, or a stride's check value
// differs. stride 0 counts as 512.
bool ApplyFixup(uint8_t* record, uint32_t size, uint32_t stride);

// One attribute seen by the walk.
struct AttributeView {
  const uint8_t* bytes = nullptr;  // its header
  uint32_t length = 0;
  uint32_t type = 0;
  bool nonResident() const { return bytes[8] != 0; }
  uint8_t nameLength() const { return bytes[9]; }
  uint16_t id() const { return Le16(bytes + 0x0E); }
  // Resident value when it lies inside the attribute; false otherwise.
  bool ResidentValue(const uint8_t** value, uint32_t* valueLength) const;
  uint64_t allocatedSize() const { return Le64(bytes + 0x28); }
  uint64_t realSize() const { return Le64(bytes + 0x30); }
  uint64_t startingVcn() const { return Le64(bytes + 0x10); }
};

// Walks the attributes of a record from its first-attribute offset while
// offset + 16 fits below limit: stops at the end marker, at length 0, or at
// an attribute that would pass limit. visit(AttributeView) returns false to
// stop.
template <class Visit>
void ForEachAttribute(const uint8_t* record, uint32_t limit, Visit&& visit) {
  if (limit < kMinRecordBytes) return;
  uint32_t offset = Le16(record + 0x14);
  while (uint64_t(offset) + 16 <= limit) {
    const uint32_t type = Le32(record + offset);
    if (type == kAttrEnd) return;
    const uint32_t length = Le32(record + offset + 4);
    if (length == 0 || uint64_t(offset) + length > limit) return;
    AttributeView a;
    a.bytes = record + offset;
    a.length = length;
    a.type = type;
    if (!visit(a)) return;
    offset += length;
  }
}

// A run of clusters of a non-resident attribute.
struct ClusterRun {
  int64_t startCluster = 0;
  uint64_t length = 0;  // clusters
  bool sparse = false;
};

// Decodes the mapping pairs at attribute + offset up to attributeLength and
// appends the runs. False when malformed (a field size above 8, a zero
// length field, a field past the attribute, an offset at or past its end,
// or a start cluster that overflows).
bool DecodeMappingPairs(const uint8_t* attribute, uint32_t attributeLength, uint32_t offset,
                        std::vector<ClusterRun>& runs);
// The same for a non-resident attribute (pairs offset at 0x20).
bool DecodeAttributeRuns(const AttributeView& attribute, std::vector<ClusterRun>& runs);

// A run of the table's stream: bytes [streamOffset, streamOffset +
// byteLength) lie at startCluster x cluster size on the volume.
struct ByteRun {
  uint64_t streamOffset = 0;
  uint64_t byteLength = 0;
  int64_t startCluster = 0;
  bool sparse = false;
};

// Byte runs of the cluster runs in order. False (and runs emptied) when a
// length, an offset or a disk position would overflow 64 bits, or a
// non-sparse run starts below cluster 0.
bool BuildByteRuns(const std::vector<ClusterRun>& clusters, uint64_t clusterSize, std::vector<ByteRun>& runs);

// Index of the run holding stream byte offset, or -1.
ptrdiff_t FindByteRun(const std::vector<ByteRun>& runs, uint64_t offset);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
