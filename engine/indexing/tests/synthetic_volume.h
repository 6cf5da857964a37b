// A small writer of NTFS volumes in the on-disk format, for the reader's
// tests, fuzzing and the benchmark: the boot sector, $MFT's runs (also
// fragmented, or continued in an extension record), its bitmap (resident,
// or behind an attribute list) and FILE records with their fix-ups. It
// shows what real images cannot: runs that split a record, sparse runs,
// stale sequence numbers.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace volumetest {

constexpr uint64_t Ref(uint64_t record, uint16_t sequence) { return (uint64_t(sequence) << 48) | record; }

// One attribute's bytes, built by the helpers below.
using Attribute = std::vector<uint8_t>;

Attribute StandardInformation(uint64_t created, uint64_t modified, uint64_t accessed, uint32_t attributes,
                              uint16_t id = 0);
Attribute FileName(uint64_t parentReference, const std::wstring& name, uint8_t nameSpace, uint64_t realSize = 0,
                   uint64_t fileTime = 0, uint16_t id = 1, uint32_t flags = 0);
// Resident $DATA of length bytes (named when name is not empty).
Attribute ResidentData(uint32_t length, const std::wstring& name = L"", uint16_t id = 2);
// Non-resident attribute of a type with its mapping pairs.
Attribute NonResident(uint32_t type, uint64_t startingVcn, uint64_t allocatedSize, uint64_t realSize,
                      const std::vector<uint8_t>& mappingPairs, uint16_t id, const std::wstring& name = L"");
Attribute ResidentAttribute(uint32_t type, const std::vector<uint8_t>& value, uint16_t id);

// Mapping pairs of runs (startCluster, clusters); startCluster -1: sparse.
std::vector<uint8_t> EncodeRuns(const std::vector<std::pair<int64_t, uint64_t>>& runs);

struct ListEntry {
  uint32_t type;
  uint64_t startingVcn;
  uint64_t reference;
  uint16_t id;
  uint8_t nameLength = 0;
};
std::vector<uint8_t> AttributeListValue(const std::vector<ListEntry>& entries);

struct Record {
  bool present = false;  // false: the slot is left zeroed (no "FILE")
  uint16_t sequence = 1;
  uint16_t flags = 1;  // 1 in use, 2 directory
  uint64_t baseReference = 0;
  std::vector<Attribute> attributes;
};

class SyntheticVolume {
 public:
  // Geometry; recordByte is the boot byte at 0x40.
  SyntheticVolume(uint32_t bytesPerSector = 512, uint32_t sectorsPerCluster = 8, int8_t recordByte = -10);

  uint32_t RecordSize() const { return recordSize_; }
  uint64_t ClusterSize() const { return clusterSize_; }
  // The record slot (the table grows to hold it).
  Record& At(uint64_t number);
  // Minimal system records 0-15: $MFT (its $DATA and $BITMAP are written by
  // Build), the root folder 5 and named files for the others.
  void AddSystemRecords();
  // A folder or file record under parent (a full reference) with one Win32
  // and DOS name, standard information and, for a file, resident data.
  void AddEntry(uint64_t number, uint64_t parentReference, const std::wstring& name, bool directory,
                uint32_t dataLength = 0, uint16_t sequence = 1);

  // Where $MFT lives: extents (first cluster, clusters) in stream order;
  // empty: one contiguous extent after the boot area. sparseAt inserts a
  // sparse run of that many clusters at stream cluster index (0 = none).
  std::vector<std::pair<int64_t, uint64_t>> mftExtents;
  // Runs of $MFT's $DATA beyond the first extent go to extension record
  // dataExtensionRecord (a record inside the first extent), named by an
  // attribute list in record 0.
  uint64_t dataExtensionRecord = 0;
  // $BITMAP of $MFT goes to extension record bitmapExtensionRecord, named by
  // an attribute list in record 0 (0: resident in record 0). omitBitmap: none.
  uint64_t bitmapExtensionRecord = 0;
  bool omitBitmap = false;
  // Records whose bitmap bit is written clear although they are present.
  std::vector<uint64_t> clearBits;
  // Extra table records beyond the last used slot (all free).
  uint64_t spareRecords = 0;

  // The whole image.
  std::vector<uint8_t> Build();
  // Stream byte offset -> image byte offset of the last Build (for patches).
  uint64_t ImageOffsetOfRecord(uint64_t number) const;
  uint64_t ImageOffsetOfByte(uint64_t streamOffset) const;
  const std::vector<std::pair<int64_t, uint64_t>>& BuiltExtents() const { return builtExtents_; }

 private:
  std::vector<uint8_t> SerializeRecord(uint64_t number, const Record& r) const;
  uint32_t bytesPerSector_, sectorsPerCluster_;
  int8_t recordByte_;
  uint64_t clusterSize_;
  uint32_t recordSize_;
  std::vector<Record> records_;
  std::vector<std::pair<int64_t, uint64_t>> builtExtents_;
  bool zeroKept_ = false;  // record 0's own attributes, kept across builds
  std::vector<Attribute> zeroAttributes_;
};

}  // namespace volumetest
