// The NTFS drive enumerator: one root row for the drive, then one row per
// kept file name of every record in use of the volume's master file table,
// linked to their folders afterwards; orphans (a parent never seen, a stale
// sequence number, a cycle) are removed with their subtrees, and the
// new-row passes run. A drive that cannot be read this way fails as a
// whole: none of its rows remain, the root included. While it reads, a
// progress thread ("遍历进度提示线程") reports to the host every 50 ms.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/database/database.h"
#include "engine/foundation/threads/helpers.h"
#include "engine/indexing/indexing_host.h"
#include "engine/indexing/mft/mft_reader.h"
#include "engine/indexing/walker/new_row_passes.h"
#include "engine/indexing/scan_errors.h"
#include "engine/indexing/scan_timing.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

class rg_PanFuMeiJuQi final : public MftRecordSink {
 public:
  rg_PanFuMeiJuQi();
  ~rg_PanFuMeiJuQi() override;

  // Set by the rebuild driver before the first call.
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* database = nullptr;
  IndexingHost* engine = nullptr;
  rg_Zemlok_WenJianMing::NameIndexMap* nameMap = nullptr;

  // Reads drive letter's volume (\\.\X:). True when it was read and its rows
  // linked; false (no row of the drive left) when raw reads are not allowed,
  // the process is not elevated, the volume cannot be read raw, or a stop or
  // exit was asked for. Runs on the rebuild thread under the write lock.
  bool EnumerateDrive(wchar_t letter, int32_t allowRawRead);
  // The same over a given source (an image in memory or a file); the rows
  // are still the drive letter's.
  bool EnumerateDriveFrom(wchar_t letter, int32_t allowRawRead, MftSource& source);

  bool OnMftRecord(const MftRecordInfo& record, uint32_t recordNumber, uint32_t totalRecords) override;
  // The names' UTF-8 bytes, types and local dates, on the parsing workers.
  bool PreparesRecords() const override { return true; }
  void PrepareMftRecord(MftRecordInfo& record) const override { PrepareNames(record, record.prepared, timing_); }

  // Adds one row of a name (parent -2 until linked). name: UTF-8, followed
  // by a NUL. mayRepeat: the record's names may arrive twice (an extension
  // record, or a record with an attribute list); a repeated file name in one
  // folder adds no row. hash: the name store's NameHash of the name.
  void AddNameRow(bool isExtension, bool mayRepeat, std::string_view name, uint64_t parentReference,
                  uint64_t ownReference, double created, double modified, double accessed, uint32_t attributes,
                  uint64_t size, uint8_t type, uint32_t hash);

  MftReadOptions readOptions;  // the enumerator's settings
  std::atomic<int32_t> total{-1};
  std::atomic<int32_t> processed{-1};
  // Result of the last drive's link step and its error counts (tests).
  LinkResult lastLink;
  const ScanErrorTally& LastErrors() const { return lastErrors_; }

 private:
  bool Enumerate(wchar_t letter, int32_t allowRawRead, MftSource* source);
  // The kept names of a record that gets rows: the chosen entries (no DOS
  // name beside its Win32 one), their UTF-8 bytes, file types and dates
  // (of $STANDARD_INFORMATION when present). Any thread; when timed, the
  // steps' times are kept in out for the scan's thread to add.
  void PrepareNames(const MftRecordInfo& record, MftPreparedRecord& out, bool timed) const;
  // Room in the maps for a table of this many records (at its first record).
  void ReserveFor(uint32_t totalRecords);
  void StartProgressThread();
  void StopProgressThread();
  void ProgressThreadMain();

  // A record's rows are added when the next record with rows arrives (or
  // at the end of the read), so the name map's slots of its names are
  // loaded into the cache while the record before is added.
  struct HeldName {
    uint32_t utf8Offset, utf8Length, hash;
    uint8_t type;
    uint64_t parent, size;
    double created, modified, accessed;
    uint32_t attributes;
  };
  struct HeldRecord {
    bool active = false;
    bool isExtension = false, mayRepeat = false, fromBase = false;
    uint64_t number = 0;
    std::vector<HeldName> names;
    // The names' bytes, each followed by a NUL, copied from the record.
    std::unique_ptr<char[]> utf8;
    size_t utf8Capacity = 0;
  };
  // Adds the held record's rows (none held: nothing).
  void AddHeldRows();
  HeldRecord held_, incoming_;

  ReferenceMap directories_;
  ReferenceMap files_;
  ReferenceMap parentNameKeys_;  // (name index, parent record) of files whose names may repeat
  std::vector<uint64_t> parentReferences_;
  FileId firstNewRow_ = 0;
  FileId rootRow_ = -1;
  std::atomic<int32_t> letter_{0};
  ScanErrorTally errors_;
  ScanErrorTally lastErrors_;
  // Records the reader hands over unprepared are prepared here.
  MftPreparedRecord local_;
  int64_t biasTicks_ = 0;  // local time bias of the drive's scan
  bool timing_ = false;
  BatchedStepTimes steps_;  // the per-record steps' times while timing_

  std::thread progressThread_;
  std::mutex progressMutex_;
  std::condition_variable progressWake_;
  bool progressStop_ = false;
};

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
