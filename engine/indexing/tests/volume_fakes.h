// Recording fakes of the engine-side interfaces and small checks shared by
// the indexing tests: a host with settable flags and a progress answer, a
// drive probe, a rater, an alias source, and the name reference recount.
#pragma once
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/database/names/name_store.h"
#include "engine/indexing/indexing_host.h"

namespace volumetest {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;
namespace ix = rg_Zemlok_WenJianSouSuoGongJu;

class FakeProbe final : public ix::DriveProbe {
 public:
  uint32_t DriveType(wchar_t letter) const override {
    ++typeCalls;
    if (typeSequence.size() > size_t(typeCalls - 1)) return typeSequence[size_t(typeCalls - 1)];
    return driveType;
  }
  zem::Text FileSystemName(wchar_t) const override { return fileSystem; }
  uint32_t LogicalDriveBits() const override { return bits; }
  bool IsElevated() const override { return elevated; }
  uint32_t driveType = 2;
  std::vector<uint32_t> typeSequence;  // answers of the first calls, then driveType
  mutable int32_t typeCalls = 0;
  zem::Text fileSystem = L"NTFS";
  uint32_t bits = 0;
  bool elevated = true;
};

class FakeTypes final : public ix::FileTypeSource {
 public:
  uint8_t TypeOfName(const char* bytes, int32_t length) const override {
    const std::string name(bytes, size_t(length));
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 ? 7 : 1;
  }
};

// Rating = path length, so a test sees the path the pass built.
class FakeRater final : public ix::RowRater {
 public:
  uint16_t RateFile(const char* name, int32_t nameLength, const char* path, int32_t pathLength, int32_t isDirectory,
                    double, uint64_t) const override {
    std::lock_guard<std::mutex> hold(mutex);
    seen[std::string(path, size_t(pathLength))] = std::string(name, size_t(nameLength));
    return uint16_t(pathLength + (isDirectory ? 1000 : 0));
  }
  mutable std::mutex mutex;
  mutable std::map<std::string, std::string> seen;  // path -> name
};

// Aliases rows whose name is in the map.
class FakeAliases final : public ix::SystemAliasSource {
 public:
  bool HasSystemAliasRules() const override { return !aliases.empty(); }
  bool FindSystemAlias(const rg_WenJianShuJuKu& db, FileId id, std::string_view* alias) const override {
    const auto v = db.GetNameView(id);
    auto it = aliases.find(std::string(v.bytes ? v.bytes : "", size_t(v.length)));
    if (it == aliases.end()) return false;
    *alias = it->second;
    return true;
  }
  std::map<std::string, std::string> aliases;
};

class FakePasses final : public ix::NewRowPasses {
 public:
  void ApplyDesktopIniNames(rg_WenJianShuJuKu&, FileId firstRow, rg_Zemlok_WenJianMing::NameIndexMap&) override {
    calls.push_back(firstRow);
  }
  std::vector<FileId> calls;
};

class FakeHost final : public ix::IndexingHost {
 public:
  std::atomic<int32_t>& StopScanFlag() override { return stop; }
  std::atomic<int32_t>& ExitFlag() override { return exit; }
  std::atomic<double>& ScanProgress() override { return progress; }
  int32_t AllowRawRead() const override { return allowRawRead; }
  int32_t ParentSizeSync() const override { return parentSize; }
  int32_t ReportEnumProgress(wchar_t letter, int32_t total, int32_t processed) override {
    std::lock_guard<std::mutex> hold(mutex);
    reports.push_back({letter, total, processed});
    return progressAnswer;
  }
  const ix::FileTypeSource* FileTypes() const override { return &types; }
  const ix::RowRater* Rater() const override { return withRater ? &rater : nullptr; }
  const ix::SystemAliasSource* SystemAliases() const override { return &aliases; }
  ix::NewRowPasses* NewRowPassHooks() override { return &passes; }
  const ix::DriveProbe& Drives() const override { return probe; }

  struct Report {
    wchar_t letter;
    int32_t total, processed;
  };
  size_t ReportCount() {
    std::lock_guard<std::mutex> hold(mutex);
    return reports.size();
  }
  std::atomic<int32_t> stop{0}, exit{0};
  std::atomic<double> progress{0.0};
  int32_t allowRawRead = 1;
  int32_t parentSize = 0;
  std::atomic<int32_t> progressAnswer{0};
  bool withRater = true;
  std::mutex mutex;
  std::vector<Report> reports;
  FakeTypes types;
  FakeRater rater;
  FakeAliases aliases;
  FakePasses passes;
  FakeProbe probe;
};

// A bare host over a FakeHost's flags and drives with a file-type source of
// the test's own (one that watches or stops the scan) and the rater given
// (none by default); no aliases or passes, and progress reports are not
// recorded.
class TypesHost final : public ix::IndexingHost {
 public:
  TypesHost(FakeHost& f, const ix::FileTypeSource& t, const ix::RowRater* r = nullptr) : fake(f), types(t), rater(r) {}
  std::atomic<int32_t>& StopScanFlag() override { return fake.stop; }
  std::atomic<int32_t>& ExitFlag() override { return fake.exit; }
  std::atomic<double>& ScanProgress() override { return fake.progress; }
  int32_t AllowRawRead() const override { return 1; }
  int32_t ParentSizeSync() const override { return 0; }
  int32_t ReportEnumProgress(wchar_t, int32_t, int32_t) override { return 0; }
  const ix::FileTypeSource* FileTypes() const override { return &types; }
  const ix::RowRater* Rater() const override { return rater; }
  const ix::SystemAliasSource* SystemAliases() const override { return nullptr; }
  ix::NewRowPasses* NewRowPassHooks() override { return nullptr; }
  const ix::DriveProbe& Drives() const override { return fake.probe; }

 private:
  FakeHost& fake;
  const ix::FileTypeSource& types;
  const ix::RowRater* rater;
};

inline void EnableAllFields(rg_WenJianShuJuKu& db) {
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"文件属性", L"创建时间", L"访问时间"})
    db.AddField(f, L"");
  db.ResetFieldTable();
}

inline std::string PathOf(const rg_WenJianShuJuKu& db, FileId id) {
  const auto v = db.GetPathToBuffer(id, 0);
  return std::string(v.bytes ? v.bytes : "", size_t(v.length));
}

inline std::vector<FileId> LiveRows(const rg_WenJianShuJuKu& db) {
  std::vector<FileId> ids;
  for (FileId id = 0; id < db.RowCount(); ++id)
    if (db.IsIdValid(id)) ids.push_back(id);
  return ids;
}

// Every stored name's reference count equals the rows (names and aliases)
// that use it. Returns the first mismatch as text, "" when all agree.
inline std::string NameCountMismatch(const rg_WenJianShuJuKu& db) {
  std::map<int32_t, uint32_t> uses;
  for (FileId id : LiveRows(db)) {
    ++uses[db.GetNameIndex(id)];
    if (db.GetAliasNameIndex(id) >= 0) ++uses[db.GetAliasNameIndex(id)];
  }
  const auto& store = db.NameStore();
  for (int32_t i = 0; i < store.count(); ++i) {
    const auto* e = store.Entry(i);
    const uint32_t have = e ? rg_Zemlok_WenJianMing::EntryRefCount(e) : 0;
    const uint32_t want = uses.count(i) ? uses[i] : 0;
    if (have != want)
      return "name " + std::to_string(i) + " has " + std::to_string(have) + " references, " + std::to_string(want) +
             " rows use it";
  }
  return "";
}

// Every live row's parent chain reaches a drive root.
inline bool ChainsUnbroken(const rg_WenJianShuJuKu& db) {
  for (FileId id : LiveRows(db)) {
    FileId a = id;
    int steps = 0;
    while (a >= 0 && steps++ < 100000) {
      if (!db.IsIdValid(a)) return false;
      a = db.GetParent(a);
    }
    if (a != -1) return false;
  }
  return true;
}

}  // namespace volumetest
