// The NTFS drive enumerator: root row, record callback, name rows, linking,
// the passes, and the drive's rows taken back on failure.
#include "engine/indexing/mft/ntfs_enumerator.h"

#include <algorithm>
#include <chrono>

#include "engine/database/changes/changes.h"
#include "engine/database/rows/data_classes.h"
#include "engine/database/rows/db_support.h"
#include "engine/database/rows/page_memory.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/indexing/local_time.h"
#include "engine/indexing/scan_timing.h"
#include "engine/indexing/mft/utf16_to_utf8.h"
#include "engine/textkit/files/drives.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianMing::NameView;

namespace {

constexpr uint8_t kDirectoryType = 255;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr size_t kReferenceReserve = 50000;
constexpr uint32_t kMaxReserve = 1u << 26;
constexpr wchar_t kCaption[] = L"{5B0C7F0E-3A61-4C52-9E0B-1F6D2E7A9C41}";

// Scratch of the name choice, per thread (the workers prepare records too).
struct NameChoice {
  std::vector<zem::FileNameEntry> entries;
  std::vector<int32_t> chosen;
};

}  // namespace

rg_PanFuMeiJuQi::rg_PanFuMeiJuQi() {
  directories_.reserve(kReferenceReserve);
  files_.reserve(kReferenceReserve);
}

rg_PanFuMeiJuQi::~rg_PanFuMeiJuQi() { StopProgressThread(); }

bool rg_PanFuMeiJuQi::EnumerateDrive(wchar_t letter, int32_t allowRawRead) {
  return Enumerate(letter, allowRawRead, nullptr);
}

bool rg_PanFuMeiJuQi::EnumerateDriveFrom(wchar_t letter, int32_t allowRawRead, MftSource& source) {
  return Enumerate(letter, allowRawRead, &source);
}

bool rg_PanFuMeiJuQi::Enumerate(wchar_t letter, int32_t allowRawRead, MftSource* given) {
  if (!database || !engine || !nameMap) return false;
  rg_WenJianShuJuKu& db = *database;
  rg_Zemlok_WenJianMing::NameIndexMap& names = *nameMap;
  if (letter >= L'a' && letter <= L'z') letter = wchar_t(letter - L'a' + L'A');
  timing_ = db.scanTiming != 0;
  biasTicks_ = CurrentLocalBiasTicks();
  zem::TimingTable& table = ScanTimingTable(db);
  const zem::ScanTimingNodes& nodes = ScanTiming();
  if (timing_) steps_.Begin(table);
  errors_ = ScanErrorTally();

  std::string rootName;
  AppendUtf8(&letter, 1, rootName);
  rootName += ':';
  const int32_t rootNameIndex = db.NameStore().AddName(names, NameView{rootName.data(), int32_t(rootName.size())});
  const FileId rowsBefore = db.RowCount();
  rootRow_ = rg_Zemlok_ShuJuKu::AddRow(db, rootNameIndex, -1, kRootReference, kDirectoryType, 0, -1.0, -1.0, -1.0,
                                       kAttributeDirectory, kPinnedRating);
  if (rootRow_ < 0 && rootNameIndex >= 0) db.NameStore().ReleaseName(rootNameIndex, names);
  directories_.clear();
  files_.clear();
  directories_.Put(kRootReference, rootRow_);
  files_.Put(kRootReference, rootRow_);
  parentReferences_.clear();
  firstNewRow_ = db.RowCount();

  total.store(-1);
  processed.store(0);
  StartProgressThread();
  bool result = false;
  {
    zem::ScopedTiming scan(table, nodes.mftScan, timing_);
    if (rootRow_ >= 0 && allowRawRead != 0 && engine->Drives().IsElevated()) {
      letter_.store(int32_t(letter));
      std::unique_ptr<MftSource> own;
      MftSource* source = given;
      if (!source) {
        own = OpenMftSource(letter);
        source = own.get();
      }
      bool read;
      {
        // Row pages faulted in ahead on a helper thread while the table fills.
        struct BulkFill {
          rg_WenJianShuJuKu& db;
          explicit BulkFill(rg_WenJianShuJuKu& d) : db(d) { db.SetBulkRowFill(true); }
          ~BulkFill() { db.SetBulkRowFill(false); }
        } bulk(db);
        held_.active = false;
        read = ReadNtfsMft(*source, *this, readOptions);
        if (read && engine->ExitFlag().load() == 0 && engine->StopScanFlag().load() == 0) AddHeldRows();
        held_.active = false;
      }
      if (timing_) steps_.Flush();
      if (engine->ExitFlag().load() == 0 && read && engine->StopScanFlag().load() == 0) {
        zem::ScopedTiming post(table, nodes.postProcess, timing_);
        {
          zem::ScopedTiming link(table, nodes.parentIdsAndDirSizes, timing_);
          lastLink = LinkEnumeratedRows(db, directories_, files_, parentReferences_, firstNewRow_, names,
                                        engine->ParentSizeSync(), errors_);
        }
        RunNewRowPasses(db, *engine, firstNewRow_, names);
        result = true;
      }
    }
    total.store(-1);
    processed.store(-1);
    parentNameKeys_.clear();
    directories_.clear();
    files_.clear();
    parentReferences_.clear();
    StopProgressThread();
    engine->ScanProgress().store(100.0);
  }
  if (!result) {
    std::vector<FileId> ids;
    for (FileId id = rowsBefore; id < db.RowCount(); ++id) ids.push_back(id);
    rg_Zemlok_ShuJuKu::RemoveRows(db, ids, names);
  }
  lastErrors_ = errors_;
  errors_.ShowAndClear(kCaption);
  return result;
}

// Records without rows: not in use, without names, folders that are not a
// base record with $STANDARD_INFORMATION, and $Volume (record 5).
static bool RecordGetsRows(const MftRecordInfo& record, uint64_t* number) {
  if (!record.inUse || record.names.empty()) return false;
  if (record.isDirectory && !(record.isBase && record.hasStandardInformation)) return false;
  *number = record.ownReference;
  if (record.isExtension && record.baseReference != 0) *number = record.baseReference;
  return (*number & kRecordNumberMask) != 5;
}

void rg_PanFuMeiJuQi::PrepareNames(const MftRecordInfo& record, MftPreparedRecord& out, bool timed) const {
  out.names.clear();
  out.utf8.clear();
  for (int i = 0; i < 3; ++i) out.stepTicks[i] = out.stepRuns[i] = 0;
  uint64_t number;
  if (!RecordGetsRows(record, &number)) return;
  // Steps timed into out: 0 name conversion, 1 file type, 2 dates.
  int64_t mark = 0;
  auto step = [&](int i) {
    if (!timed) return;
    const int64_t now = BatchedStepTimes::Now();
    out.stepTicks[i] += now - mark;
    ++out.stepRuns[i];
    mark = now;
  };
  static zem::ThreadScratch<NameChoice> tChoice;
  NameChoice& choice = tChoice.Get();
  choice.entries.clear();
  for (const MftFileNameEntry& e : record.names)
    choice.entries.push_back({e.parentReference, e.nameSpace, record.NameOf(e), int32_t(e.nameLength)});
  zem::SelectFileNameEntries(choice.entries.data(), int32_t(choice.entries.size()), choice.chosen);
  const FileTypeSource* types = engine ? engine->FileTypes() : nullptr;
  for (int32_t index : choice.chosen) {
    const MftFileNameEntry& e = record.names[size_t(index)];
    if (e.nameLength == 0 || e.nameLength > 255) continue;
    MftPreparedName n;
    n.entry = uint32_t(index);
    n.utf8Offset = uint32_t(out.utf8.size());
    if (timed) mark = BatchedStepTimes::Now();
    AppendUtf8(record.NameOf(e), e.nameLength, out.utf8);
    step(0);
    n.utf8Length = uint32_t(out.utf8.size()) - n.utf8Offset;
    if (n.utf8Length == 0) continue;
    out.utf8 += '\0';  // each name terminated, as name views are
    n.hash = rg_Zemlok_WenJianMing::rg_WenJianMingGeJiLei::NameHash(
        NameView{out.utf8.data() + n.utf8Offset, int32_t(n.utf8Length)});
    n.type = kDirectoryType;
    if (!record.isDirectory) {
      n.type = types ? types->TypeOfName(out.utf8.data() + n.utf8Offset, int32_t(n.utf8Length)) : 0;
      step(1);
    }
    const bool si = record.hasStandardInformation;
    n.created = FileTimeToLocalOleDateFast(si ? record.created : e.created, biasTicks_);
    n.modified = FileTimeToLocalOleDateFast(si ? record.modified : e.modified, biasTicks_);
    n.accessed = FileTimeToLocalOleDateFast(si ? record.accessed : e.accessed, biasTicks_);
    step(2);
    out.names.push_back(n);
  }
}

bool rg_PanFuMeiJuQi::OnMftRecord(const MftRecordInfo& record, uint32_t recordNumber, uint32_t totalRecords) {
  if (recordNumber % 4096 == 0 || recordNumber + 1 == totalRecords) {
    if (timing_) steps_.Flush();
    processed.store(int32_t(recordNumber + 1));
    if (total.load() == -1) {
      total.store(int32_t(totalRecords));
      ReserveFor(totalRecords);
    }
    engine->ScanProgress().store(double(recordNumber + 1) / double(totalRecords) * 100.0);
  }
  if (engine->ExitFlag().load() == 1 || engine->StopScanFlag().load() != 0) return false;
  uint64_t number;
  if (!RecordGetsRows(record, &number)) return true;
  const uint64_t recordIndex = number & kRecordNumberMask;
  const MftPreparedRecord* prepared = &record.prepared;
  if (!record.isPrepared) {
    PrepareNames(record, local_, timing_);
    prepared = &local_;
  }
  if (timing_) {
    const zem::ScanTimingNodes& nodes = ScanTiming();
    const int32_t steps[3] = {nodes.callbackNameConvert, nodes.callbackExtAndSize, nodes.callbackTimes};
    for (int i = 0; i < 3; ++i)
      if (prepared->stepRuns[i] > 0) steps_.AddRuns(steps[i], prepared->stepTicks[i], prepared->stepRuns[i]);
  }
  if (prepared->names.empty()) return true;

  // This record's rows are held, their name slots fetched ahead, and the
  // rows of the record held before are added.
  HeldRecord& in = incoming_;
  in.names.clear();
  const size_t bytes = prepared->utf8.size();
  if (bytes > in.utf8Capacity) {
    in.utf8Capacity = std::max<size_t>({bytes, in.utf8Capacity * 2, 256});
    in.utf8.reset(new char[in.utf8Capacity]);
  }
  zem::db::CopyBytes(in.utf8.get(), prepared->utf8.data(), bytes);
  in.isExtension = record.isExtension;
  in.mayRepeat = record.isExtension || record.hasAttributeList;
  in.fromBase = record.isExtension && !record.isDirectory;  // takes the base row's values
  in.number = number;
  for (const MftPreparedName& n : prepared->names) {
    const MftFileNameEntry& e = record.names[n.entry];
    HeldName h;
    h.utf8Offset = n.utf8Offset;
    h.utf8Length = n.utf8Length;
    h.hash = n.hash;
    h.type = n.type;
    h.parent = recordIndex < 16 ? kRootReference : e.parentReference;
    h.size = 0;
    if (!record.isDirectory) h.size = record.hasData ? record.dataSize : record.names[0].realSize;
    h.created = n.created;
    h.modified = n.modified;
    h.accessed = n.accessed;
    h.attributes = record.hasStandardInformation ? record.attributes : e.flags;
    // NTFS keeps the folder bit in the record header, not in the attributes.
    if (record.isDirectory) h.attributes |= kAttributeDirectory;
    in.names.push_back(h);
    nameMap->Prefetch(n.hash);
  }
  AddHeldRows();
  std::swap(held_, incoming_);
  held_.active = true;
  return true;
}

void rg_PanFuMeiJuQi::AddHeldRows() {
  if (!held_.active) return;
  held_.active = false;
  rg_WenJianShuJuKu& db = *database;
  FileId baseRow = -1;
  if (held_.fromBase) {
    if (const FileId* base = files_.Find(held_.number)) baseRow = *base;
  }
  for (HeldName& h : held_.names) {
    if (baseRow >= 0) {
      // A name in an extension record: the base row's values.
      h.size = db.GetSize(baseRow);
      h.created = db.GetCreateDate(baseRow);
      h.modified = db.GetModifyDate(baseRow);
      h.accessed = db.GetAccessDate(baseRow);
      h.attributes = uint32_t(rg_Zemlok_ShuJuKu::ExpandFileAttributes(db.GetAttributes(baseRow)));
    }
    const std::string_view name(held_.utf8.get() + h.utf8Offset, h.utf8Length);
    AddNameRow(held_.isExtension, held_.mayRepeat, name, h.parent, held_.number, h.created, h.modified, h.accessed,
               h.attributes, h.size, h.type, h.hash);
  }
}

void rg_PanFuMeiJuQi::ReserveFor(uint32_t totalRecords) {
  // Most records are files with one name. The maps' blocks come zeroed from
  // the system, so what no record reaches is never touched; the name map,
  // the name store's arrays and the parent list are spared their growth
  // copies (each growth wrote a fresh block, and fresh pages are the dominant
  // cost of a large scan under Wine). The store's slack is trimmed with its
  // arrays at the end of the bulk pass.
  const uint32_t n = std::min<uint32_t>(totalRecords, kMaxReserve);
  files_.reserve(n);
  directories_.reserve(n);
  parentReferences_.reserve(n);
  nameMap->Reserve(int32_t(std::min<int64_t>(int64_t(nameMap->size()) + n, INT32_MAX / 2)));
  auto& store = database->NameStore();
  store.ReserveSlots(int32_t(std::min<int64_t>(int64_t(store.count()) + n, INT32_MAX / 2)));
  // What the records are about to touch, made resident on several threads
  // at once: the name map's slots (probed at random, so all of them), the
  // reference maps' home slots of the table's record numbers, the parent
  // list, the name arrays' room for the new names and the last row page's.
  const zem::db::PageRegion rowRoom = database->ExpectBulkRows(n);  // the next row page prepared too
  const auto& namesArray = store.Names();
  const auto& features = store.Features();
  const zem::db::PageRegion regions[] = {
      {nameMap->SlotMemory(), nameMap->SlotBytes()},
      {files_.SlotMemory(), files_.SlotBytes(n)},
      {directories_.SlotMemory(), directories_.SlotBytes(n)},
      {parentReferences_.data(), parentReferences_.capacity() * sizeof(uint64_t)},
      {namesArray.data() + namesArray.count(),
       size_t(std::max(0, namesArray.capacity() - namesArray.count())) * sizeof(*namesArray.data())},
      {features.data() + features.count(),
       size_t(std::max(0, features.capacity() - features.count())) * sizeof(*features.data())},
      rowRoom,
  };
  zem::db::FaultInPages(regions, std::size(regions), zem::HalfProcessorCount());
}

void rg_PanFuMeiJuQi::AddNameRow(bool isExtension, bool mayRepeat, std::string_view name, uint64_t parentReference,
                                 uint64_t ownReference, double created, double modified, double accessed,
                                 uint32_t attributes, uint64_t size, uint8_t type, uint32_t hash) {
  rg_WenJianShuJuKu& db = *database;
  rg_Zemlok_WenJianMing::NameIndexMap& names = *nameMap;
  const zem::ScanTimingNodes& nodes = ScanTiming();
  // Steps timed in counter ticks, added to the table in batches: a clock
  // call per step cost more than the steps.
  const bool timed = timing_;
  const int64_t start = timed ? BatchedStepTimes::Now() : 0;
  int64_t mark = start;
  auto step = [&](int32_t node) {
    if (!timed) return;
    const int64_t now = BatchedStepTimes::Now();
    steps_.Add(node, now - mark);
    mark = now;
  };
  auto done = [&] {
    if (timed) steps_.Add(nodes.addFiles, BatchedStepTimes::Now() - start);
  };
  const bool isFile = type != kDirectoryType;
  const int32_t length = int32_t(name.size());
  const int32_t nameIndex = db.NameStore().AddName(names, NameView{name.data(), length}, hash);
  step(nodes.addNamePool);
  // A file name that its folder holds already adds no row: the names of a
  // record with an attribute list include those of its extension records,
  // which arrive on their own too. Only such records can repeat a name, so
  // only their names are kept for the test. The name is taken first, so one
  // map lookup serves the test and the reference.
  const uint64_t key = (parentReference << 32) | uint32_t(nameIndex);  // new names come in index order
  if (isFile && mayRepeat && nameIndex >= 0) {
    const bool repeated = parentNameKeys_.Contains(key);
    step(nodes.addCheckDuplicate);
    if (repeated) {
      // The base record's copy of a name an extension record gave first
      // (read before its base): that row was made from the $FILE_NAME
      // values; the file's own are these.
      if (!isExtension) {
        if (const FileId* earlier = parentNameKeys_.Find(key)) {
          db.SetSize(*earlier, size);
          db.SetCreateTime(*earlier, created);
          db.SetModifyTime(*earlier, modified);
          db.SetAccessTime(*earlier, accessed);
          db.SetAttributes(*earlier, rg_Zemlok_ShuJuKu::CompressFileAttributes(nullptr, int32_t(attributes)));
        }
      }
      db.NameStore().ReleaseName(nameIndex, names);
      done();
      return;
    }
  }
  const FileId id = rg_Zemlok_ShuJuKu::AddRow(db, nameIndex, -2, ownReference, type, int64_t(size), created, modified,
                                              accessed, attributes, 0);
  step(nodes.addInsertRow);
  if (id < 0) {
    if (nameIndex >= 0) db.NameStore().ReleaseName(nameIndex, names);
    errors_.Note(kTextAddRowFailed);
    done();
    return;
  }
  const size_t index = size_t(id - firstNewRow_);
  if (index >= parentReferences_.size()) parentReferences_.resize(index + 1, 0);  // reserved for the table
  parentReferences_[index] = parentReference;
  step(nodes.addParentRef);
  if (!isFile) {
    if (!directories_.Emplace(ownReference, id)) errors_.Note(kTextDirNumberTwice);
  } else {
    if (mayRepeat) parentNameKeys_.Emplace(key, id);
    if (!isExtension) files_.Emplace(ownReference, id);
  }
  step(nodes.addMapTable);
  done();
}

void rg_PanFuMeiJuQi::StartProgressThread() {
  StopProgressThread();
  {
    std::lock_guard<std::mutex> hold(progressMutex_);
    progressStop_ = false;
  }
  progressThread_ = std::thread([this] { ProgressThreadMain(); });
}

void rg_PanFuMeiJuQi::StopProgressThread() {
  if (!progressThread_.joinable()) return;
  {
    std::lock_guard<std::mutex> hold(progressMutex_);
    progressStop_ = true;
  }
  progressWake_.notify_all();
  progressThread_.join();
}

void rg_PanFuMeiJuQi::ProgressThreadMain() {
  // "遍历进度提示线程": not named for crash reports here, since the crash
  // kit's per-thread record must not be created on a thread it did not start.
  std::unique_lock<std::mutex> lock(progressMutex_);
  for (;;) {
    if (progressWake_.wait_for(lock, std::chrono::milliseconds(50), [this] { return progressStop_; })) return;
    const int32_t t = total.load();
    if (t == -1) continue;
    const int32_t p = processed.load();
    const wchar_t l = wchar_t(letter_.load());
    lock.unlock();
    const int32_t answer = engine->ReportEnumProgress(l, t, p);
    lock.lock();
    if (answer != 0) engine->StopScanFlag().store(1);
  }
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
