// The NTFS drive enumerator: root row, record callback, name rows, linking,
// the passes, and the drive's rows taken back on failure.
#include "engine/indexing/ntfs_enumerator.h"

#include <algorithm>
#include <chrono>

#include "engine/database/changes.h"
#include "engine/database/data_classes.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/indexing/local_time.h"
#include "engine/indexing/scan_timing.h"
#include "engine/indexing/utf16_to_utf8.h"
#include "engine/textkit/files/drives.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianMing::NameView;

namespace {

constexpr uint8_t kDirectoryType = 255;
constexpr uint32_t kAttributeDirectory = 0x10;
constexpr size_t kReferenceReserve = 50000;
constexpr size_t kParentArrayStep = 100000;
constexpr uint32_t kMaxReserve = 1u << 26;
constexpr wchar_t kCaption[] = L"{5B0C7F0E-3A61-4C52-9E0B-1F6D2E7A9C41}";

thread_local int64_t t_biasTicks = 0;
double OleDate(uint64_t fileTime) { return FileTimeToLocalOleDateFast(fileTime, t_biasTicks); }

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
  t_biasTicks = CurrentLocalBiasTicks();
  zem::TimingTable& table = ScanTimingTable();
  const zem::ScanTimingNodes& nodes = ScanTiming();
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
      const bool read = ReadNtfsMft(*source, *this, readOptions);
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

bool rg_PanFuMeiJuQi::OnMftRecord(const MftRecordInfo& record, uint32_t recordNumber, uint32_t totalRecords) {
  if (recordNumber % 4096 == 0 || recordNumber + 1 == totalRecords) {
    processed.store(int32_t(recordNumber + 1));
    if (total.load() == -1) {
      total.store(int32_t(totalRecords));
      ReserveFor(totalRecords);
    }
    engine->ScanProgress().store(double(recordNumber + 1) / double(totalRecords) * 100.0);
  }
  if (engine->ExitFlag().load() == 1 || engine->StopScanFlag().load() != 0) return false;
  if (!record.inUse || record.names.empty()) return true;
  if (record.isDirectory && !(record.isBase && record.hasStandardInformation)) return true;
  uint64_t number = record.ownReference;
  if (record.isExtension && record.baseReference != 0) number = record.baseReference;
  const uint64_t recordIndex = number & kRecordNumberMask;
  if (recordIndex == 5) return true;

  rg_WenJianShuJuKu& db = *database;
  zem::TimingTable& table = ScanTimingTable();
  const zem::ScanTimingNodes& nodes = ScanTiming();
  FileId baseRow = -1;
  if (record.isExtension && !record.isDirectory) {
    if (const FileId* base = files_.Find(number)) baseRow = *base;
  }

  nameEntries_.clear();
  for (const MftFileNameEntry& e : record.names)
    nameEntries_.push_back({e.parentReference, e.nameSpace, record.NameOf(e), int32_t(e.nameLength)});
  zem::SelectFileNameEntries(nameEntries_.data(), int32_t(nameEntries_.size()), chosen_);
  for (int32_t index : chosen_) {
    const MftFileNameEntry& e = record.names[size_t(index)];
    if (e.nameLength == 0 || e.nameLength > 255) continue;
    {
      zem::ScopedTiming t(table, nodes.callbackNameConvert, timing_);
      utf8_.clear();
      AppendUtf8(record.NameOf(e), e.nameLength, utf8_);
    }
    if (utf8_.empty()) continue;
    const uint64_t parent = recordIndex < 16 ? kRootReference : e.parentReference;
    uint8_t type = kDirectoryType;
    uint64_t size = 0;
    {
      zem::ScopedTiming t(table, nodes.callbackExtAndSize, timing_);
      if (!record.isDirectory) {
        const FileTypeSource* types = engine->FileTypes();
        type = types ? types->TypeOfName(utf8_.data(), int32_t(utf8_.size())) : 0;
        if (baseRow >= 0) size = db.GetSize(baseRow);
        else size = record.hasData ? record.dataSize : record.names[0].realSize;
      }
    }
    double created, modified, accessed;
    uint32_t attributes;
    {
      zem::ScopedTiming t(table, nodes.callbackTimes, timing_);
      if (baseRow >= 0) {
        created = db.GetCreateDate(baseRow);
        modified = db.GetModifyDate(baseRow);
        accessed = db.GetAccessDate(baseRow);
        attributes = uint32_t(rg_Zemlok_ShuJuKu::ExpandFileAttributes(db.GetAttributes(baseRow)));
      } else if (record.hasStandardInformation) {
        created = OleDate(record.created);
        modified = OleDate(record.modified);
        accessed = OleDate(record.accessed);
        attributes = record.attributes;
      } else {
        created = OleDate(e.created);
        modified = OleDate(e.modified);
        accessed = OleDate(e.accessed);
        attributes = e.flags;
      }
    }
    // NTFS keeps the folder bit in the record header, not in the attributes.
    if (record.isDirectory) attributes |= kAttributeDirectory;
    AddNameRow(record.isExtension, utf8_, parent, number, created, modified, accessed, attributes, size, type);
  }
  return true;
}

void rg_PanFuMeiJuQi::ReserveFor(uint32_t totalRecords) {
  // Most records are files with one name. The maps' blocks come zeroed from
  // the system, so what no record reaches is never touched; the name map and
  // the parent list are spared their growth copies.
  const uint32_t n = std::min<uint32_t>(totalRecords, kMaxReserve);
  files_.reserve(n);
  parentNameKeys_.reserve(n);
  parentReferences_.reserve(n);
  nameMap->Reserve(int32_t(std::min<int64_t>(int64_t(nameMap->size()) + n, INT32_MAX / 2)));
}

void rg_PanFuMeiJuQi::AddNameRow(bool isExtension, const std::string& name, uint64_t parentReference,
                                 uint64_t ownReference, double created, double modified, double accessed,
                                 uint32_t attributes, uint64_t size, uint8_t type) {
  rg_WenJianShuJuKu& db = *database;
  rg_Zemlok_WenJianMing::NameIndexMap& names = *nameMap;
  zem::TimingTable& table = ScanTimingTable();
  const zem::ScanTimingNodes& nodes = ScanTiming();
  zem::ScopedTiming whole(table, nodes.addFiles, timing_);
  const bool isFile = type != kDirectoryType;
  const int32_t length = int32_t(name.size());
  int32_t nameIndex;
  {
    zem::ScopedTiming t(table, nodes.addNamePool, timing_);
    nameIndex = db.NameStore().AddName(names, NameView{name.data(), length});
  }
  // A file name that its folder holds already (the same name through
  // another link of one record) adds no row. The name is taken first, so
  // one map lookup serves the test and the reference.
  const uint64_t key = (parentReference << 32) | uint32_t(nameIndex);  // new names come in index order
  if (isFile && nameIndex >= 0) {
    zem::ScopedTiming t(table, nodes.addCheckDuplicate, timing_);
    if (parentNameKeys_.Contains(key)) {
      db.NameStore().ReleaseName(nameIndex, names);
      return;
    }
  }
  FileId id;
  {
    zem::ScopedTiming t(table, nodes.addInsertRow, timing_);
    id = rg_Zemlok_ShuJuKu::AddRow(db, nameIndex, -2, ownReference, type, int64_t(size), created, modified, accessed,
                                   attributes, 0);
  }
  if (id < 0) {
    if (nameIndex >= 0) db.NameStore().ReleaseName(nameIndex, names);
    errors_.Note(kTextAddRowFailed);
    return;
  }
  {
    zem::ScopedTiming t(table, nodes.addParentRef, timing_);
    const size_t index = size_t(id - firstNewRow_);
    if (index >= parentReferences_.size()) parentReferences_.resize(index + kParentArrayStep, 0);
    parentReferences_[index] = parentReference;
  }
  zem::ScopedTiming t(table, nodes.addMapTable, timing_);
  if (!isFile) {
    if (!directories_.Emplace(ownReference, id)) errors_.Note(kTextDirNumberTwice);
  } else {
    parentNameKeys_.Emplace(key, id);
    if (!isExtension) files_.Emplace(ownReference, id);
  }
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
