// Shared fixture of the C interface tests: an engine made through zem_Create
// whose database holds a small tree written directly (under the engine's
// write lock), so the record functions can be checked against known rows.
//
//   C:                      D:
//   ├─ Windows\             └─ d.txt
//   │  └─ a.tar.gz
//   ├─ dir\                 (dir: f1.txt, f2.txt, sub\ holding s1.txt)
//   ├─ .gitignore, README, x., a.b\ (a folder), file.txt
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/api/api_frame.h"
#include "engine/database/changes/drive_entries.h"
#include "engine/database/tests/db_test_util.h"
#include "engine/foundation/message_box.h"
#include "engine/include/zemlok.h"

namespace apitest {

using Engine = rg_Zemlok_API::Engine;
using zem::FileId;

inline Engine& EngineOfHandle(zem_engine* h) { return *reinterpret_cast<Engine*>(h); }

class ApiTree : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::SetMessageBoxRecording(true);
    e = zem_Create();
    ASSERT_NE(e, nullptr);
    Build(true);
  }
  void TearDown() override {
    rg_Zemlok_API::SetInjectedFault(nullptr);
    rg_Zemlok_API::SetAdministratorProbe(nullptr);
    zem_Destroy(e);
    zem::TakeRecordedMessageBoxes();
  }

  // Runs one query to its end (the test's main thread may not wait inside Query).
  static bool Run(zem_result* r, const char* query, int type) {
    const int fp = zem_result_Query(r, query, type, nullptr, 0);
    if (fp <= 0) return false;
    for (int i = 0; i < 20000; ++i) {
      if (zem_result_IsCompleted(r, fp) == 1) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  static std::vector<FileId> Ids(zem_result* r) {
    std::vector<FileId> out(size_t(std::max(zem_result_GetCount(r), 0)));
    if (!out.empty()) out.resize(size_t(zem_result_CopyAllFileId(r, out.data(), int(out.size()))));
    return out;
  }

  // Rebuilds the tree; allFields false keeps only the core fields.
  void Build(bool allFields) {
    Engine& en = EngineOfHandle(e);
    ASSERT_EQ(en.lock.WriteLock(), 1);
    auto& db = en.database;
    db.Clear();
    if (allFields) dbtest::EnableAllFields(db);
    db.ResetFieldTable();
    ids.clear();
    auto add = [&](const std::string& key, const std::string& name, const std::string& parent, bool dir,
                   uint64_t size = 0) {
      ids[key] = dbtest::AddRow(db, name, parent.empty() ? -1 : ids.at(parent), dir, size);
    };
    add("C:", "C:", "", true);
    add("C:\\Windows", "Windows", "C:", true);
    add("C:\\Windows\\a.tar.gz", "a.tar.gz", "C:\\Windows", false, 300);
    add("C:\\dir", "dir", "C:", true);
    add("C:\\dir\\f1.txt", "f1.txt", "C:\\dir", false, 10);
    add("C:\\dir\\f2.txt", "f2.txt", "C:\\dir", false, 20);
    add("C:\\dir\\sub", "sub", "C:\\dir", true);
    add("C:\\dir\\sub\\s1.txt", "s1.txt", "C:\\dir\\sub", false, 5);
    add("C:\\.gitignore", ".gitignore", "C:", false);
    add("C:\\README", "README", "C:", false);
    add("C:\\x.", "x.", "C:", false);
    add("C:\\a.b", "a.b", "C:", true);
    add("C:\\file.txt", "file.txt", "C:", false, 7);
    add("D:", "D:", "", true);
    add("D:\\d.txt", "d.txt", "D:", false);
    en.lock.WriteUnlock();
  }

  FileId Id(const std::string& path) const { return ids.at(path); }
  Engine& engine() { return EngineOfHandle(e); }

  zem_engine* e = nullptr;
  std::map<std::string, FileId> ids;
};

}  // namespace apitest
