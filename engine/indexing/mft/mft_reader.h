// The raw MFT reader: finds the table from the boot sector and record 0,
// skips long stretches not in use with the table's bitmap, streams the rest
// in large overlapped reads (several in flight) and hands every parsed FILE
// record to a sink, strictly in table order.
#pragma once
#include <cstdint>

#include "engine/foundation/types.h"
#include "engine/indexing/mft/mft_record.h"
#include "engine/indexing/mft/mft_source.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

struct MftReadOptions {
  bool onlyInUse = true;       // parse and report only records in use
  bool useBitmap = true;       // skip long runs of free records
  uint32_t minimumGap = 256;   // shortest skipped run, in records (at least 8)
  int32_t readsInFlight = 4;   // 1..64
  bool allowUnbuffered = true; // bulk handle without system buffering when possible
  // Bytes for all chunk buffers, 32 MiB..512 MiB; 0: 8 MiB, so a chunk (2 MiB
  // at 4 reads in flight) is still in the processor's cache when it is parsed.
  uint32_t bufferBudget = 0;
  // Each chunk's records parsed (and prepared for the sink) on half the
  // processors while the sink takes the chunk before it, delivered in table
  // order on the calling thread. Off by default: on a machine busy with
  // other work the workers get too little time, the calling thread ends up
  // parsing in its waits and pays for the hand-over besides.
  bool parallelParse = false;
};

class MftRecordSink {
 public:
  virtual ~MftRecordSink() = default;
  // One parsed record (valid only during the call); false ends the read.
  // Always on the thread that called ReadNtfsMft, in table order.
  virtual bool OnMftRecord(const MftRecordInfo& record, uint32_t recordNumber, uint32_t totalRecords) = 0;
  // True when PrepareMftRecord should run on the parsing workers.
  virtual bool PreparesRecords() const { return false; }
  // With parallel parsing, on a worker for each parsed record before its
  // OnMftRecord call, at the same time for other records (and while
  // OnMftRecord runs for earlier ones): work that needs only the record,
  // kept in record.prepared (the reader sets record.isPrepared after it).
  // Records that reach OnMftRecord with isPrepared false were not prepared.
  virtual void PrepareMftRecord(MftRecordInfo& record) const { (void)record; }
};

// Reads the volume of a drive letter ("\\.\X:").
bool ReadNtfsMft(wchar_t letter, MftRecordSink& sink, const MftReadOptions& options);
// Reads a volume image file or volume path.
bool ReadNtfsMft(const zem::Text& path, MftRecordSink& sink, const MftReadOptions& options);
// Reads through a given source. False (handles closed) when the volume
// cannot be read raw: a handle fails to open, the boot sector is short or
// has a zero geometry field or a bad record size, record 0 is unreadable or
// has no $DATA or malformed runs, the run arithmetic overflows, the table
// holds less than one record, or buffers cannot be allocated. True
// otherwise, also when the sink ended the read.
bool ReadNtfsMft(MftSource& source, MftRecordSink& sink, const MftReadOptions& options);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
