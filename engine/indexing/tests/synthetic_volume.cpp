// The synthetic volume writer.
#include "engine/indexing/tests/synthetic_volume.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace volumetest {
namespace {

// SerializeRecord cuts each record into pieces of this size and stamps the last two bytes of each.
// It stays 512 whatever bytesPerSector the volume has.
constexpr uint32_t kStride = 512;

// The Put helpers copy the host's byte order, so the little-endian layout needs a little-endian
// host. They do not check bounds: the buffer must already reach past at plus the width.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void Put64(std::vector<uint8_t>& b, size_t at, uint64_t v) { std::memcpy(b.data() + at, &v, 8); }
// Rounds up to a multiple of 8, leaving multiples as they are: 25 gives 32, 24 gives 24.
size_t Align8(size_t n) { return (n + 7) & ~size_t(7); }

// Keeps the low 16 bits of each character and writes no terminator, so the caller has to store the
// length itself.
void PutName(std::vector<uint8_t>& b, size_t at, const std::wstring& name) {
  for (size_t i = 0; i < name.size(); ++i) Put16(b, at + 2 * i, uint16_t(name[i]));
}

}  // namespace

// Puts the value straight after a 0x18-byte header with no name. The length at 4 includes the
// padding to 8, the one at 0x10 does not: a 5-byte value gives 32 and 5.
Attribute ResidentAttribute(uint32_t type, const std::vector<uint8_t>& value, uint16_t id) {
  const size_t valueOffset = 0x18;
  Attribute a(Align8(valueOffset + value.size()), 0);
  Put32(a, 0, type);
  Put32(a, 4, uint32_t(a.size()));
  Put16(a, 0x0E, id);
  Put32(a, 0x10, uint32_t(value.size()));
  Put16(a, 0x14, uint16_t(valueOffset));
  std::copy(value.begin(), value.end(), a.begin() + valueOffset);
  return a;
}

// The modified time fills two of the four time slots, so the record change time at 0x10 equals the
// write time at 8.
Attribute StandardInformation(uint64_t created, uint64_t modified, uint64_t accessed, uint32_t attributes,
                              uint16_t id) {
  std::vector<uint8_t> v(48, 0);
  Put64(v, 0, created);
  Put64(v, 8, modified);
  Put64(v, 0x10, modified);
  Put64(v, 0x18, accessed);
  Put32(v, 0x20, attributes);
  return ResidentAttribute(0x10, v, id);
}

Attribute FileName(uint64_t parentReference, const std::wstring& name, uint8_t nameSpace, uint64_t realSize,
                   uint64_t fileTime, uint16_t id, uint32_t flags) {
  std::vector<uint8_t> v(0x42 + 2 * name.size(), 0);
  Put64(v, 0, parentReference);
  // All four times of the name, at 0x08, 0x10, 0x18 and 0x20, get the same value.
  for (size_t t = 0x08; t <= 0x20; t += 8) Put64(v, t, fileTime);
  // Allocated size is the real size rounded up to 4096, independent of the volume's cluster size:
  // 0 stays 0, 5 gives 4096, 4097 gives 8192.
  Put64(v, 0x28, (realSize + 4095) / 4096 * 4096);
  Put64(v, 0x30, realSize);
  Put32(v, 0x38, flags);
  // The length is in characters, not bytes, and has one byte to fit in, so a name can have at most
  // 255.
  v[0x40] = uint8_t(name.size());
  v[0x41] = nameSpace;
  PutName(v, 0x42, name);
  return ResidentAttribute(0x30, v, id);
}

// The name sits between header and value, which moves the value: three characters end at 30, so
// the value starts at 32. The content repeats a to z, so it is the same for a given length.
Attribute ResidentData(uint32_t length, const std::wstring& name, uint16_t id) {
  const size_t nameOffset = 0x18;
  const size_t valueOffset = Align8(nameOffset + 2 * name.size());
  Attribute a(Align8(valueOffset + length), 0);
  Put32(a, 0, 0x80);
  Put32(a, 4, uint32_t(a.size()));
  a[9] = uint8_t(name.size());
  Put16(a, 0x0A, uint16_t(nameOffset));
  Put16(a, 0x0E, id);
  Put32(a, 0x10, length);
  Put16(a, 0x14, uint16_t(valueOffset));
  PutName(a, nameOffset, name);
  for (uint32_t i = 0; i < length; ++i) a[valueOffset + i] = uint8_t('a' + i % 26);
  return a;
}

Attribute NonResident(uint32_t type, uint64_t startingVcn, uint64_t allocatedSize, uint64_t realSize,
                      const std::vector<uint8_t>& mappingPairs, uint16_t id, const std::wstring& name) {
  const size_t nameOffset = 0x40;
  const size_t pairsOffset = Align8(nameOffset + 2 * name.size());
  // The extra byte leaves a zero after the mapping pairs even when the caller's bytes do not end
  // with one.
  Attribute a(Align8(pairsOffset + mappingPairs.size() + 1), 0);
  Put32(a, 0, type);
  Put32(a, 4, uint32_t(a.size()));
  a[8] = 1;
  a[9] = uint8_t(name.size());
  Put16(a, 0x0A, uint16_t(nameOffset));
  Put16(a, 0x0E, id);
  Put64(a, 0x10, startingVcn);
  Put16(a, 0x20, uint16_t(pairsOffset));
  Put64(a, 0x28, allocatedSize);
  Put64(a, 0x30, realSize);
  Put64(a, 0x38, realSize);
  PutName(a, nameOffset, name);
  std::copy(mappingPairs.begin(), mappingPairs.end(), a.begin() + pairsOffset);
  return a;
}

// Encodes extents as NTFS mapping pairs: a header byte, the length, then the start as a signed
// difference from the previous start. {4, 8}, {2, 300} gives 11 08 04, 12 2C 01 FE, 00. A negative
// start is a hole: it gets no offset bytes, and the next difference still counts from the last
// real start.
std::vector<uint8_t> EncodeRuns(const std::vector<std::pair<int64_t, uint64_t>>& runs) {
  std::vector<uint8_t> out;
  int64_t previous = 0;
  for (const auto& [start, length] : runs) {
    uint8_t lengthBytes[8], offsetBytes[8];
    int nl = 0, no = 0;
    // The nl == 0 test makes even a zero length take one byte.
    for (uint64_t v = length; nl == 0 || v; v >>= 8) lengthBytes[nl++] = uint8_t(v);
    if (start >= 0) {
      int64_t delta = start - previous;
      // Shortest signed little-endian form.
      do {
        // Bytes are added until the rest is pure sign extension and the top bit of the last byte
        // agrees with the sign. 128 therefore takes 80 00, since 80 alone would read as -128,
        // while -1 takes just FF.
        offsetBytes[no++] = uint8_t(delta & 0xFF);
        delta >>= 8;
      } while (!((delta == 0 && !(offsetBytes[no - 1] & 0x80)) || (delta == -1 && (offsetBytes[no - 1] & 0x80))));
      previous = start;
    }
    out.push_back(uint8_t(nl | (no << 4)));
    out.insert(out.end(), lengthBytes, lengthBytes + nl);
    out.insert(out.end(), offsetBytes, offsetBytes + no);
  }
  out.push_back(0);
  return out;
}

// Entries have a fixed 32 bytes: 0x1A of fields, then zeros. nameLength is stored as given, but no
// name characters are written.
std::vector<uint8_t> AttributeListValue(const std::vector<ListEntry>& entries) {
  std::vector<uint8_t> v;
  for (const ListEntry& e : entries) {
    const size_t at = v.size();
    v.resize(at + 32, 0);
    Put32(v, at, e.type);
    Put16(v, at + 4, 32);
    v[at + 6] = e.nameLength;
    v[at + 7] = 0x1A;
    Put64(v, at + 8, e.startingVcn);
    Put64(v, at + 0x10, e.reference);
    Put16(v, at + 0x18, e.id);
  }
  return v;
}

SyntheticVolume::SyntheticVolume(uint32_t bytesPerSector, uint32_t sectorsPerCluster, int8_t recordByte)
    : bytesPerSector_(bytesPerSector), sectorsPerCluster_(sectorsPerCluster), recordByte_(recordByte) {
  clusterSize_ = uint64_t(bytesPerSector) * sectorsPerCluster;
  // A negative byte is a power of two, so -10 gives 1024 bytes; a positive one counts clusters.
  // Values of -32 and below are caught first because shifting a 32-bit value that far is
  // undefined.
  if (recordByte < 0) recordSize_ = recordByte <= -32 ? 4096 : 1u << unsigned(-recordByte);
  else recordSize_ = uint32_t(uint64_t(recordByte) * clusterSize_);
  // Only the size used for laying out records is replaced; Build still writes the raw recordByte
  // into the boot sector.
  if (recordSize_ == 0 || recordSize_ > (1u << 20)) recordSize_ = 1024;  // a broken geometry on purpose
}

// Creates the record on first use and marks it present. The reference holds only until records_
// grows again, which a later call with a higher number can cause.
Record& SyntheticVolume::At(uint64_t number) {
  if (number >= records_.size()) records_.resize(number + 1);
  Record& r = records_[number];
  r.present = true;
  return r;
}

void SyntheticVolume::AddSystemRecords() {
  static const wchar_t* const kNames[16] = {L"$MFT",    L"$MFTMirr", L"$LogFile", L"$Volume", L"$AttrDef", L".",
                                            L"$Bitmap", L"$Boot",    L"$BadClus", L"$Secure", L"$UpCase",  L"$Extend",
                                            L"$R12",    L"$R13",     L"$R14",     L"$R15"};
  for (uint64_t n = 0; n < 16; ++n) {
    Record& r = At(n);
    // System records use their own number as sequence, except record 0, which uses 1. Ref(5, 5)
    // below therefore matches the root, which is its own parent.
    r.sequence = uint16_t(n == 0 ? 1 : n);
    const bool dir = n == 5 || n == 11;
    r.flags = dir ? 3 : 1;
    r.attributes = {StandardInformation(1, 2, 3, dir ? 0x10000000u : 6u, 0),
                    FileName(Ref(5, 5), kNames[n], 3, 0, 0, 1)};
  }
}

void SyntheticVolume::AddEntry(uint64_t number, uint64_t parentReference, const std::wstring& name, bool directory,
                               uint32_t dataLength, uint16_t sequence) {
  Record& r = At(number);
  r.sequence = sequence;
  // Bit 0 marks the record as in use and bit 1 as a directory. Build reads bit 0 to fill the
  // bitmap.
  r.flags = directory ? 3 : 1;
  // 2024-05-06 07:08:09 UTC as FILETIME, plus the record number in seconds.
  const uint64_t t = 133594528890000000ull + number * 10000000ull;
  r.attributes = {StandardInformation(t, t, t, directory ? 0u : 0x20u, 0), FileName(parentReference, name, 3, dataLength, t, 1)};
  if (!directory) r.attributes.push_back(ResidentData(dataLength, L"", 2));
}

std::vector<uint8_t> SyntheticVolume::SerializeRecord(uint64_t number, const Record& r) const {
  std::vector<uint8_t> b(recordSize_, 0);
  // An absent record is all zeros, without even the FILE signature.
  if (!r.present) return b;
  std::memcpy(b.data(), "FILE", 4);
  // One slot for the check value plus one for each 512-byte piece: 3 for a 1024-byte record, 9 for
  // 4096. The first attribute moves with it, to 0x38 and 0x48.
  const uint16_t usaCount = uint16_t(recordSize_ / kStride + 1);
  Put16(b, 0x04, 0x30);
  Put16(b, 0x06, usaCount);
  Put16(b, 0x10, r.sequence);
  uint16_t links = 0;
  for (const Attribute& a : r.attributes)
    if (a[0] == 0x30) ++links;
  Put16(b, 0x12, links);
  const size_t first = Align8(0x30 + 2 * size_t(usaCount));
  Put16(b, 0x14, uint16_t(first));
  Put16(b, 0x16, r.flags);
  Put32(b, 0x1C, recordSize_);
  Put64(b, 0x20, r.baseReference);
  Put32(b, 0x2C, uint32_t(number));
  size_t at = first;
  for (const Attribute& a : r.attributes) {
    // The 8 bytes are kept for the end marker and its padding, which the used size at 0x18 also
    // counts.
    if (at + a.size() + 8 > recordSize_) throw std::runtime_error("synthetic record overflows");
    std::copy(a.begin(), a.end(), b.begin() + at);
    at += a.size();
  }
  Put32(b, at, 0xFFFFFFFFu);
  Put32(b, 0x18, uint32_t(at + 8));
  Put16(b, 0x28, uint16_t(r.attributes.size() + 1));
  const uint16_t check = uint16_t(0x0100 + (number & 0xFF));
  Put16(b, 0x30, check);
  // Must come after all other writes: it saves the last two bytes of each piece in the array at
  // 0x30 and puts the check value in their place. In a 1024-byte record those are bytes 510 and
  // 1022. A later write there would be lost when a reader restores the saved bytes.
  for (uint32_t i = 1; i < usaCount; ++i) {
    const size_t tail = size_t(i) * kStride - 2;
    b[0x30 + 2 * i] = b[tail];
    b[0x30 + 2 * i + 1] = b[tail + 1];
    Put16(b, tail, check);
  }
  return b;
}

uint64_t SyntheticVolume::ImageOffsetOfRecord(uint64_t number) const { return ImageOffsetOfByte(number * recordSize_); }

// Walks the extents of the last Build. With 4096-byte clusters and extents {4, 2}, {100, 3}, byte
// 10000 is 1808 into the second, so 411408. Holes and bytes past the end give UINT64_MAX.
uint64_t SyntheticVolume::ImageOffsetOfByte(uint64_t stream) const {
  for (const auto& [lcn, clusters] : builtExtents_) {
    const uint64_t bytes = clusters * clusterSize_;
    if (stream < bytes) return lcn < 0 ? UINT64_MAX : uint64_t(lcn) * clusterSize_ + stream;
    stream -= bytes;
  }
  return UINT64_MAX;
}

std::vector<uint8_t> SyntheticVolume::Build() {
  if (records_.empty()) AddSystemRecords();
  const uint64_t total = std::max<uint64_t>(records_.size(), 16) + spareRecords;
  if (records_.size() < total) records_.resize(total);
  const uint64_t tableBytes = total * recordSize_;
  const uint64_t clustersNeeded = (tableBytes + clusterSize_ - 1) / clusterSize_;
  builtExtents_ = mftExtents;
  uint64_t have = 0;
  for (const auto& e : builtExtents_) have += e.second;
  // The default table starts 16 KiB into the image, cluster 4 for 4096-byte clusters, and never in
  // cluster 0, which holds the boot sector. Given extents that are too short have their last one
  // lengthened instead.
  const int64_t firstLcn = int64_t(std::max<uint64_t>(1, 16384 / clusterSize_));
  if (builtExtents_.empty()) builtExtents_.push_back({firstLcn, clustersNeeded});
  else if (have < clustersNeeded) builtExtents_.back().second += clustersNeeded - have;
  uint64_t streamClusters = 0;
  int64_t lastCluster = 0;
  for (const auto& [lcn, n] : builtExtents_) {
    streamClusters += n;
    // Ends one past the highest cluster in use. Holes add to the stream but take no space in the
    // image.
    if (lcn >= 0) lastCluster = std::max<int64_t>(lastCluster, lcn + int64_t(n));
  }
  const uint64_t allocated = streamClusters * clusterSize_;
  const uint64_t totalRecords = allocated / recordSize_;
  // Whole clusters can hold more records than asked for: 17 of 1024 bytes take five 4096-byte
  // clusters, room for 20. Growing must happen before the reference to record 0 is taken, as it
  // can move the records.
  if (records_.size() < totalRecords) records_.resize(totalRecords);

  // Record 0: its own attributes, then $DATA (and its continuation), $BITMAP.
  Record& zero = records_[0];
  zero.present = true;
  // Keeps record 0's attributes as they were before the first Build added to them; without the
  // copy a second Build would append another $DATA and $BITMAP.
  if (!zeroKept_) {
    if (zero.attributes.empty())
      zero.attributes = {StandardInformation(1, 2, 3, 6, 0), FileName(Ref(5, 5), L"$MFT", 3, 0, 0, 1)};
    zeroAttributes_ = zero.attributes;
    zeroKept_ = true;
  }
  zero.attributes = zeroAttributes_;
  std::vector<std::pair<int64_t, uint64_t>> firstRuns = builtExtents_, moreRuns;
  if (dataExtensionRecord && builtExtents_.size() > 1) {
    firstRuns.assign(builtExtents_.begin(), builtExtents_.begin() + 1);
    moreRuns.assign(builtExtents_.begin() + 1, builtExtents_.end());
  }
  const uint64_t bitmapBytes = Align8((totalRecords + 7) / 8);
  std::vector<uint8_t> bitmap(bitmapBytes, 0);
  for (uint64_t n = 0; n < totalRecords; ++n)
    if (records_[n].present && (records_[n].flags & 1)) bitmap[n / 8] |= uint8_t(1 << (n % 8));
  for (uint64_t n : clearBits)
    if (n < totalRecords) bitmap[n / 8] &= uint8_t(~(1 << (n % 8)));
  // Set after clearBits is applied, so the extension records stay marked in use even if listed
  // there. Zero means no extension record, and a number has to be below totalRecords to fit the
  // bitmap.
  if (bitmapExtensionRecord) bitmap[bitmapExtensionRecord / 8] |= uint8_t(1 << (bitmapExtensionRecord % 8));
  if (dataExtensionRecord && !moreRuns.empty()) bitmap[dataExtensionRecord / 8] |= uint8_t(1 << (dataExtensionRecord % 8));
  zero.attributes.push_back(NonResident(0x80, 0, allocated, allocated, EncodeRuns(firstRuns), 6));
  const bool listed = (dataExtensionRecord && !moreRuns.empty()) || bitmapExtensionRecord;
  // A bitmap too large for a record lies in clusters after the table.
  const bool bitmapOutside = bitmapBytes > recordSize_ / 2;
  // lastCluster is already one past the table, so this leaves one cluster free between them. It is
  // then moved past the bitmap so that the image is sized to hold it.
  const int64_t bitmapLcn = lastCluster + 1;
  const uint64_t bitmapClusters = (bitmapBytes + clusterSize_ - 1) / clusterSize_;
  if (bitmapOutside) lastCluster = bitmapLcn + int64_t(bitmapClusters);
  const Attribute bitmapAttribute =
      bitmapOutside ? NonResident(0xB0, 0, bitmapClusters * clusterSize_, bitmapBytes,
                                  EncodeRuns({{bitmapLcn, bitmapClusters}}), bitmapExtensionRecord ? 4 : 7)
                    : ResidentAttribute(0xB0, bitmap, bitmapExtensionRecord ? 4 : 7);
  if (!omitBitmap && !bitmapExtensionRecord) zero.attributes.push_back(bitmapAttribute);
  if (listed) {
    std::vector<ListEntry> entries = {{0x10, 0, Ref(0, zero.sequence), 0}, {0x30, 0, Ref(0, zero.sequence), 1},
                                      {0x80, 0, Ref(0, zero.sequence), 6}};
    if (dataExtensionRecord && !moreRuns.empty()) {
      // The continuation starts at the cluster where the first run stops: after a first run of 8
      // it is VCN 8. The ids 3, 4 and 6 in the list must match those of the attributes they point
      // to.
      entries.push_back({0x80, firstRuns[0].second, Ref(dataExtensionRecord, 1), 3});
      Record& ext = At(dataExtensionRecord);
      ext.flags = 1;
      // A base reference to record 0 is what makes this an extension of it rather than a file of
      // its own.
      ext.baseReference = Ref(0, zero.sequence);
      ext.attributes = {NonResident(0x80, firstRuns[0].second, 0, 0, EncodeRuns(moreRuns), 3)};
    }
    if (bitmapExtensionRecord && !omitBitmap) {
      entries.push_back({0xB0, 0, Ref(bitmapExtensionRecord, 1), 4});
      Record& ext = At(bitmapExtensionRecord);
      ext.flags = 1;
      ext.baseReference = Ref(0, zero.sequence);
      ext.attributes = {bitmapAttribute};
    }
    // The list goes first, as NTFS keeps attributes in type order.
    zero.attributes.insert(zero.attributes.begin() + 1, ResidentAttribute(0x20, AttributeListValue(entries), 8));
  }

  // At least 1 MiB, plus one spare cluster after the last one used.
  const uint64_t imageBytes = std::max<uint64_t>(uint64_t(lastCluster) * clusterSize_, 1 << 20) + clusterSize_;
  std::vector<uint8_t> image(imageBytes, 0);
  // Boot sector.
  std::memcpy(image.data() + 3, "NTFS    ", 8);
  Put16(image, 0x0B, uint16_t(bytesPerSector_));
  image[0x0D] = uint8_t(sectorsPerCluster_);
  Put64(image, 0x28, imageBytes / std::max<uint32_t>(bytesPerSector_, 1));
  Put64(image, 0x30, uint64_t(builtExtents_[0].first));
  image[0x40] = uint8_t(recordByte_);
  image[0x44] = 1;
  if (bitmapOutside && !omitBitmap)
    std::copy(bitmap.begin(), bitmap.end(), image.begin() + uint64_t(bitmapLcn) * clusterSize_);
  Put16(image, 0x1FE, 0xAA55);
  // Records through the stream -> disk mapping.
  for (uint64_t n = 0; n < totalRecords; ++n) {
    if (!records_[n].present) continue;  // the image is zeroed already
    const std::vector<uint8_t> bytes = SerializeRecord(n, records_[n]);
    const uint64_t whole = ImageOffsetOfRecord(n);
    // If the last byte lies exactly one record length after the first, the record is in one piece
    // and is copied whole.
    if (whole != UINT64_MAX && ImageOffsetOfRecord(n) + recordSize_ - 1 == ImageOffsetOfByte(n * recordSize_ + recordSize_ - 1)) {
      std::copy(bytes.begin(), bytes.end(), image.begin() + whole);
      continue;
    }
    // A record split between extents is placed byte by byte, and bytes that fall in a hole are
    // dropped. With 512-byte clusters and extents {32, 1}, {50, 9}, the halves of a 1024-byte
    // record 0 go to 16384 and 25600.
    for (uint64_t k = 0; k < recordSize_; ++k) {
      uint64_t stream = n * recordSize_ + k;
      for (const auto& [lcn, clusters] : builtExtents_) {
        const uint64_t extent = clusters * clusterSize_;
        if (stream < extent) {
          if (lcn >= 0) image[uint64_t(lcn) * clusterSize_ + stream] = bytes[k];
          break;
        }
        stream -= extent;
      }
    }
  }
  return image;
}

}  // namespace volumetest
