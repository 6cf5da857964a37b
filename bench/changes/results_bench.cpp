// Result maintenance cost: a table of 1000 folders with 1000 files each (one
// in ten a .txt file), 1 or 8 live results of one search type sorted by
// name, and single-file changes applied as the sync thread applies them
// (creates, renames, modifications, deletes) under the engine write lock.
// Prints microseconds per change with no result, and the extra cost per
// result per change. Run by hand under Wine:
//   bench_changes_results [ops per kind, default 2000] [type label: only that type]
// Each figure is the least of three passes of the median change.
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "engine/database/changes/changes.h"
#include "engine/database/orders/default_order.h"
#include "engine/foundation/message_box.h"
#include "engine/results/cached_matcher.h"
#include "engine/results/result_object.h"
#include "engine/search/engine.h"
#include "engine/api/wiring/services.h"

namespace {

using namespace rg_Zemlok_SouSuoJieGuo1;
using rg_Zemlok_ShuJuKu::NameView;
using rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei;
using zem::FileId;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 1000, kFilesPerFolder = 1000;

int32_t __stdcall OnChanged(void*, void*, void*, int32_t) { return 0; }

// CPU time of the calling thread (kernel and user), microseconds.
double ThreadCpuUs() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto us = [](const FILETIME& t) { return double((uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10.0; };
  return us(kernel) + us(user);
}

NameView View(const std::string& s) { return {s.c_str(), int32_t(s.size())}; }

struct Bench {
  rg_WenJianSouSuoLei* engine = new rg_WenJianSouSuoLei();
  std::vector<FileId> folders;

  Bench() {
    rg_Zemlok_WenJianSouSuo::InstallEngineServices(*engine);
    auto& db = engine->database;
    engine->lock.WriteLock();
    for (const wchar_t* f : {L"文件大小", L"修改时间", L"文件属性", L"创建时间", L"访问时间"}) db.AddField(f, L"");
    db.ResetFieldTable();
    const std::string rootName = "C:";
    const FileId root = rg_Zemlok_ShuJuKu::AddRow(db, db.NameStore().FindOrAddName(View(rootName)), -1, 0, 255, 0,
                                                  45000, 45000, 45000, 0x10, 0);
    for (int f = 0; f < kFolders; ++f) {
      const std::string name = "dir" + std::to_string(f);
      folders.push_back(rg_Zemlok_ShuJuKu::AddRow(db, db.NameStore().FindOrAddName(View(name)), root, 0, 255, 0,
                                                  45000, 45000, 45000, 0x10, 0));
      for (int i = 0; i < kFilesPerFolder; ++i) {
        const std::string file = "file" + std::to_string(i) + (i % 10 == 0 ? ".txt" : ".dat");
        const uint8_t type = engine->fileTypeFilter.TypeOfName(file);
        rg_Zemlok_ShuJuKu::AddRow(db, db.NameStore().FindOrAddName(View(file)), folders.back(), 0, type,
                                  (i * 37) % 1000, 45000, 45000, 45000, 0x20, 0);
      }
    }
    db.NameStore().Sorted().Rebuild(true);
    db.RebuildTreeIndexes();
    rg_Zemlok_ShuJuKu::BuildDefaultOrder(db);
    engine->lock.WriteUnlock();
    engine->StartSearchThread();
  }
  ~Bench() { rg_WenJianSouSuoLei::Destroy(engine); }

  bool Run(rg_WenJianSouSuoJieGuo& r, const std::wstring& query, int32_t type) {
    const int32_t fp = engine->SubmitQuery(&r, query, type, nullptr, 0);
    if (fp <= 0) return false;
    const auto until = Clock::now() + std::chrono::seconds(120);
    while (r.input.completedFingerprint.load() != fp) {
      if (Clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // The sync thread's modification step for one file.
  void Modify(FileId id, int64_t size) {
    auto& db = engine->database;
    const int64_t delta = size - int64_t(db.GetSize(id));
    engine->LockResultList();
    db.SetSize(id, uint64_t(size));
    for (int32_t i = 0; i < engine->ResultCount(); ++i) {
      auto* r = engine->ResultAt(i);
      if (r->IsInEffect()) r->SyncFileChange(id, 3, 0);
    }
    engine->UnlockResultList();
    if (delta != 0) rg_Zemlok_ShuJuKu::AddSizeDeltaInResults(db, db.GetParent(id), delta);
  }

  // The least of `repeats` passes per kind: a shared machine's load only
  // ever adds to a pass.
  std::vector<double> BestChanges(int ops, int& round, int repeats) {
    std::vector<double> best;
    for (int k = 0; k < repeats; ++k) {
      const std::vector<double> us = Changes(ops, round++);
      if (best.empty()) best = us;
      for (size_t i = 0; i < us.size(); ++i) best[i] = std::min(best[i], us[i]);
    }
    return best;
  }

  // Microseconds per change for creates, renames, modifications, deletes.
  std::vector<double> Changes(int ops, int round) {
    auto& db = engine->database;
    std::vector<FileId> made(size_t(ops), -1);
    std::vector<double> us;
    // The median change: a rare growth of a table-sized array or a
    // preemption on a loaded machine moves a mean by more than the cost
    // of a result.
    std::vector<double> each(static_cast<size_t>(ops));
    auto timed = [&](auto&& body) {
      for (int i = 0; i < ops; ++i) {
        const auto t0 = Clock::now();
        engine->lock.WriteLock();
        body(i);
        engine->lock.WriteUnlock();
        each[size_t(i)] = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
      }
      std::nth_element(each.begin(), each.begin() + ops / 2, each.end());
      us.push_back(each[size_t(ops / 2)]);
    };
    const double cpu0 = ThreadCpuUs();
    timed([&](int i) {
      const std::string name = "new" + std::to_string(round) + "_" + std::to_string(i) + ".txt";
      made[size_t(i)] = rg_Zemlok_ShuJuKu::AddChangedFile(db, View(name), folders[size_t(i % kFolders)], 0,
                                                          engine->fileTypeFilter.TypeOfName(name), 500, 45000,
                                                          45000, 45000, 0x20, 0, L"");
    });
    timed([&](int i) {
      const FileId id = made[size_t(i)];
      const std::string name = "renamed" + std::to_string(round) + "_" + std::to_string(i) + ".txt";
      rg_Zemlok_ShuJuKu::FileSyncRecordFields side;
      side.attributes = 0x20;
      rg_Zemlok_ShuJuKu::RenameOrMoveFile(db, id, View(name), db.GetParent(id),
                                          engine->fileTypeFilter.TypeOfName(name), side, side, 0);
    });
    timed([&](int i) { Modify(made[size_t(i)], i % 2 ? 50 : 700); });
    timed([&](int i) { rg_Zemlok_ShuJuKu::RemoveChangedFile(db, made[size_t(i)], 0); });
    us.push_back((ThreadCpuUs() - cpu0) / (4.0 * ops));  // the thread's CPU time per change, all kinds
    return us;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int ops = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
  const std::string only = argc > 2 ? argv[2] : "";
  zem::SetMessageBoxRecording(true);
  Bench b;
  std::printf("rows %d, %d ops per kind, results sorted by name (median us per change)\n", b.engine->database.RowCount(),
              ops);
  int round = 0;
  b.Changes(ops, round++);  // warm-up: slot growth, the name store's first insertions
  const std::vector<double> base = b.BestChanges(ops, round, 3);
  std::printf("%-10s %2s %9s %9s %9s %9s %9s\n", "type", "n", "create", "rename", "modify", "delete", "cpu");
  std::printf("%-10s %2d %9.2f %9.2f %9.2f %9.2f %9.2f   (per change; cpu: the thread's mean over all kinds)\n",
              "none", 0, base[0], base[1], base[2], base[3], base[4]);
  struct Type {
    const char* label;
    const wchar_t* query;
    int32_t type;
  };
  const Type types[] = {
      {"wildcard", L"*.txt", 0},
      {"regex", L"\\.txt$", 1},
      {"sql-where", L"SELECT * FROM alltable WHERE Size > 100 AND Ext = 'txt'", 2},
      {"stages", LR"([{"搜索模式":"通配符","搜索词":"*.txt"},{"搜索模式":"SQL","搜索词":"SELECT * FROM alltable WHERE Size > 100"}])", -2},
      {"lua-filter", L"f.size() > 100 and f.ext() == 'txt'", -3},
  };
  for (const Type& t : types) {
    if (!only.empty() && only != t.label) continue;
    for (int n : {1, 8}) {
      std::vector<rg_WenJianSouSuoJieGuo*> results;
      bool ok = true;
      for (int k = 0; k < n && ok; ++k) {
        auto* r = static_cast<rg_WenJianSouSuoJieGuo*>(b.engine->CreateResult());
        r->SetCallback(kEventChanged, reinterpret_cast<void*>(&OnChanged), nullptr);
        results.push_back(r);
        ok = b.Run(*r, t.query, t.type);
      }
      if (!ok) {
        std::printf("%-10s %2d search did not finish\n", t.label, n);
      } else {
        const int64_t timeouts = LuaResyncTimeouts();
        const int count = results[0]->GetCount();
        const auto us = b.BestChanges(ops, round, 3);
        std::printf("%-10s %2d %9.2f %9.2f %9.2f %9.2f %9.2f   (extra per result; %d ids listed%s)\n", t.label,
                    n, (us[0] - base[0]) / n, (us[1] - base[1]) / n, (us[2] - base[2]) / n, (us[3] - base[3]) / n,
                    (us[4] - base[4]) / n,
                    count, LuaResyncTimeouts() != timeouts ? ", budget hit" : "");
      }
      for (auto* r : results) b.engine->DestroyResult(r, 0);
    }
  }
  return 0;
}
