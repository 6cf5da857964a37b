// The raw MFT reader: finds the table from the boot sector and record 0,
// skips long stretches not in use with the table's bitmap, streams the rest
// in large overlapped reads (several in flight) and hands every parsed FILE
// record to a sink, strictly in table order.
#pragma once
#include <cstdint>

#include "engine/foundation/types.h"
#include "engine/indexing/mft_record.h"
#include "engine/indexing/mft_source.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

struct MftReadOptions {
  bool onlyInUse = true;       // parse and report only records in use
  bool useBitmap = true;       // skip long runs of free records
  uint32_t minimumGap = 256;   // shortest skipped run, in records (at least 8)
  int32_t readsInFlight = 4;   // 1..64
  bool allowUnbuffered = true; // bulk handle without system buffering when possible
  uint32_t bufferBudget = 0;   // bytes for all chunk buffers, 32 MiB..512 MiB
  // A chunk's records parsed on half the processors, delivered in order. Off by
  // default: on a machine busy with other work the fork and join per chunk
  // cost more than the parse they shared.
  bool parallelParse = false;
};

class MftRecordSink {
 public:
  virtual ~MftRecordSink() = default;
  // One parsed record (valid only during the call); false ends the read.
  virtual bool OnMftRecord(const MftRecordInfo& record, uint32_t recordNumber, uint32_t totalRecords) = 0;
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
