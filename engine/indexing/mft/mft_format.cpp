// Boot geometry, fix-up, mapping pairs and byte runs.
#include "engine/indexing/mft/mft_format.h"

#include <algorithm>

namespace rg_Zemlok_WenJianSouSuoGongJu {

uint32_t RecordSizeFromBootByte(int8_t value, uint64_t clusterSize) {
  uint64_t size = 0;
  // Tested first so that the shift below gets a count of 31 at most. For example -10 gives 1024
  // bytes, while -21 gives 2 MiB and fails the size limit.
  if (value <= -32) return 4096;
  if (value < 0) size = uint64_t(1) << unsigned(-value);
  else if (value > 0) size = uint64_t(value) * clusterSize;
  if (size == 0 || size > kMaxRecordBytes) return 0;
  return uint32_t(size);
}

bool ParseBootSector(const uint8_t* bytes, size_t length, BootValues* out) {
  if (!bytes || length < 512) return false;
  BootValues b;
  b.bytesPerSector = Le16(bytes + 0x0B);
  b.sectorsPerCluster = bytes[0x0D];
  if (b.bytesPerSector == 0 || b.sectorsPerCluster == 0) return false;
  b.clusterSize = uint64_t(b.bytesPerSector) * b.sectorsPerCluster;
  b.mftStartCluster = Le64(bytes + 0x30);
  b.recordSize = RecordSizeFromBootByte(int8_t(bytes[0x40]), b.clusterSize);
  if (b.recordSize == 0) return false;
  *out = b;
  return true;
}

bool ApplyFixup(uint8_t* record, uint32_t size, uint32_t stride) {
  if (size < kMinRecordBytes) return false;
  const uint32_t count = Le16(record + 0x06);
  // A count of 0 means there is no update-sequence array; the record is accepted unchanged.
  if (count == 0) return true;
  const uint32_t offset = Le16(record + 0x04);
  if (offset >= size || uint64_t(offset) + 2ull * count > size) return false;
  const uint32_t sector = stride ? stride : kFixupStride;
  // The first array entry is the check value itself, so a count of 3 covers two strides, whose
  // last two bytes sit at 510 and 1022.
  uint32_t sectors = count - 1;
  if (uint64_t(sector) * sectors > size) sectors = size / sector;
  const uint16_t check = Le16(record + offset);
  for (uint32_t i = 1; i <= sectors; ++i) {
    uint8_t* tail = record + uint64_t(i) * sector - 2;
    if (Le16(tail) != check) return false;
  }
  // Written only after the loop above has matched each tail, so a failed record stays unmodified.
  // The fix-up cannot be repeated: the tails now hold data, not the check value.
  for (uint32_t i = 1; i <= sectors; ++i)
    PutLe16(record + uint64_t(i) * sector - 2, Le16(record + offset + 2 * i));
  return true;
}

bool AttributeView::ResidentValue(const uint8_t** value, uint32_t* valueLength) const {
  if (nonResident() || length < 0x18) return false;
  const uint32_t len = Le32(bytes + 0x10);
  const uint32_t off = Le16(bytes + 0x14);
  // The 64-bit sum keeps a huge length from wrapping past the test. The outputs are set only on
  // success.
  if (uint64_t(off) + len > length) return false;
  *value = bytes + off;
  *valueLength = len;
  return true;
}

bool DecodeMappingPairs(const uint8_t* attribute, uint32_t attributeLength, uint32_t offset,
                        std::vector<ClusterRun>& runs) {
  if (offset >= attributeLength) return false;
  int64_t lcn = 0;
  uint32_t p = offset;
  while (p < attributeLength) {
    const uint8_t header = attribute[p];
    if (header == 0) return true;
    // The low half of the header byte is the size of the length field, the high half that of the
    // offset field. Bytes 21 10 00 01 give 16 clusters at 256; a following 11 08 F0 gives 8
    // clusters at 256 - 16 = 240.
    const uint32_t lengthSize = header & 0x0F;
    const uint32_t offsetSize = header >> 4;
    if (lengthSize == 0 || lengthSize > 8 || offsetSize > 8) return false;
    if (uint64_t(p) + 1 + lengthSize + offsetSize > attributeLength) return false;
    ++p;
    uint64_t length = 0;
    for (uint32_t i = 0; i < lengthSize; ++i) length |= uint64_t(attribute[p + i]) << (8 * i);
    p += lengthSize;
    ClusterRun run;
    run.length = length;
    // A sparse run has no offset field and leaves lcn alone, so the next offset still counts from
    // the last run that had one.
    if (offsetSize == 0) {
      run.sparse = true;
      run.startCluster = lcn;
    } else {
      uint64_t raw = 0;
      for (uint32_t i = 0; i < offsetSize; ++i) raw |= uint64_t(attribute[p + i]) << (8 * i);
      // Offsets are signed, so a set top bit is extended upwards. Eight-byte fields are already
      // full, and a shift by 64 would be undefined.
      if (offsetSize < 8 && (attribute[p + offsetSize - 1] & 0x80)) raw |= ~uint64_t(0) << (8 * offsetSize);
      int64_t next;
      if (__builtin_add_overflow(lcn, int64_t(raw), &next)) return false;
      lcn = next;
      run.startCluster = lcn;
    }
    p += offsetSize;
    runs.push_back(run);
  }
  return true;  // ran to the attribute's end without a terminator
}

bool DecodeAttributeRuns(const AttributeView& attribute, std::vector<ClusterRun>& runs) {
  if (!attribute.nonResident() || attribute.length < 0x40) return false;
  return DecodeMappingPairs(attribute.bytes, attribute.length, Le16(attribute.bytes + 0x20), runs);
}

bool BuildByteRuns(const std::vector<ClusterRun>& clusters, uint64_t clusterSize, std::vector<ByteRun>& runs) {
  runs.clear();
  uint64_t stream = 0;
  for (const ClusterRun& c : clusters) {
    ByteRun r;
    uint64_t bytes, disk, end;
    if (__builtin_mul_overflow(c.length, clusterSize, &bytes) || __builtin_add_overflow(stream, bytes, &end)) {
      runs.clear();
      return false;
    }
    // disk serves only to prove that the run's start and end both fit in 64 bits.
    if (!c.sparse && (c.startCluster < 0 || __builtin_mul_overflow(uint64_t(c.startCluster), clusterSize, &disk) ||
                      __builtin_add_overflow(disk, bytes, &disk))) {
      runs.clear();
      return false;
    }
    r.streamOffset = stream;
    r.byteLength = bytes;
    r.startCluster = c.startCluster;
    r.sparse = c.sparse;
    // Empty runs are dropped, so stream offsets strictly increase, as the binary search in
    // FindByteRun needs.
    if (bytes) runs.push_back(r);
    stream = end;
  }
  return true;
}

ptrdiff_t FindByteRun(const std::vector<ByteRun>& runs, uint64_t offset) {
  auto it = std::upper_bound(runs.begin(), runs.end(), offset,
                             [](uint64_t o, const ByteRun& r) { return o < r.streamOffset; });
  // The run before the first one starting past offset is the only candidate. With runs at 0 (4096
  // bytes) and 4096 (8192 bytes), offset 5000 gives index 1 and 12288 gives -1.
  if (it == runs.begin()) return -1;
  --it;
  if (offset - it->streamOffset >= it->byteLength) return -1;
  return it - runs.begin();
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
