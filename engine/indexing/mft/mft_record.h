// One parsed FILE record of an NTFS master file table, and the parser that
// fills it: header flags and references, the first $STANDARD_INFORMATION,
// every $FILE_NAME (also those held in extension records named by the
// $ATTRIBUTE_LIST) and the size of the unnamed $DATA. Names live in one
// buffer of the record, so a record reused across a run allocates nothing
// once it has grown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/indexing/mft/mft_format.h"
#include "engine/indexing/mft/mft_source.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

struct MftFileNameEntry {
  uint64_t parentReference = 0;
  uint8_t nameSpace = 0;  // 0 POSIX, 1 Win32, 2 DOS, 3 Win32 and DOS
  uint32_t flags = 0;
  uint64_t realSize = 0;
  uint64_t allocatedSize = 0;
  uint64_t created = 0, changed = 0, modified = 0, accessed = 0;  // FILETIME
  uint32_t nameOffset = 0;  // into MftRecordInfo::nameUnits
  uint32_t nameLength = 0;  // UTF-16 units
};

// A sink's own work on one record done on a parsing worker (see
// MftRecordSink::PrepareMftRecord); the reader only carries it.
struct MftPreparedName {
  uint32_t entry = 0;                             // index into names
  uint32_t utf8Offset = 0, utf8Length = 0;        // into MftPreparedRecord::utf8
  uint32_t hash = 0;                              // the name map's hash of the bytes
  uint8_t type = 0;
  double created = 0, modified = 0, accessed = 0;
};
struct MftPreparedRecord {
  std::vector<MftPreparedName> names;
  std::string utf8;  // the names one after another, each followed by a NUL
  // Timed steps of the preparation (BatchedStepTimes ticks, runs), added to
  // the timing table on the sink's thread.
  int64_t stepTicks[3] = {0, 0, 0};
  int32_t stepRuns[3] = {0, 0, 0};
};

struct MftRecordInfo {
  uint64_t recordNumber = 0;
  uint16_t sequenceNumber = 0;
  uint64_t ownReference = 0;  // sequence << 48 | record number
  bool isExtension = false;
  bool isBase = false;
  uint64_t baseReference = 0;
  bool inUse = false;
  bool isDirectory = false;
  bool hasStandardInformation = false;
  uint64_t created = 0, modified = 0, accessed = 0;  // FILETIME
  uint32_t attributes = 0;
  std::vector<MftFileNameEntry> names;
  std::vector<wchar_t> nameUnits;
  bool hasData = false;
  uint64_t dataSize = 0;
  // The record has an $ATTRIBUTE_LIST (names may come from extension records).
  bool hasAttributeList = false;
  // Parsed without a source, the record named bytes beyond itself (a
  // non-resident name or an attribute list) that were not read.
  bool needsSource = false;
  // Header fields as they stand.
  uint16_t updateSequenceOffset = 0, updateSequenceCount = 0, hardLinkCount = 0, firstAttributeOffset = 0,
           rawFlags = 0, nextAttributeId = 0;
  uint32_t bytesInUse = 0, bytesAllocated = 0, recordNumberField = 0;
  uint64_t logFileSequence = 0;

  // Set by the reader: prepared holds the sink's PrepareMftRecord work.
  bool isPrepared = false;
  MftPreparedRecord prepared;

  const wchar_t* NameOf(const MftFileNameEntry& e) const { return nameUnits.data() + e.nameOffset; }
};

// What the parser and the reader share of one open table.
struct MftVolume {
  MftSource* source = nullptr;  // nullptr: nothing beyond the record is read
  BootValues boot;
  std::vector<ByteRun> runs;  // the table's $DATA in stream order
  uint64_t totalRecords = 0;
  std::vector<uint8_t> scratch;  // non-resident $FILE_NAME values
};

// Synchronous read of count bytes of the table's stream at streamOffset
// (sparse runs give zeros). False when a run is missing or a read is short.
bool ReadMftStream(MftSource& source, MftHandle handle, const BootValues& boot, const std::vector<ByteRun>& runs,
                   uint64_t streamOffset, void* buffer, uint64_t count);

// Whole value of a non-resident attribute (at most 256 MiB), read run by
// run on handle. False when the runs are malformed or do not cover it, or a
// read is short.
bool ReadNonResidentAttribute(MftSource& source, MftHandle handle, const BootValues& boot,
                              const AttributeView& attribute, std::vector<uint8_t>& out);

// Parses one fixed-up record of volume.boot.recordSize bytes. False only
// when it does not start with "FILE"; a broken attribute is left out.
bool ParseFileRecord(MftVolume& volume, const uint8_t* record, uint64_t recordNumber, MftRecordInfo& out);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
