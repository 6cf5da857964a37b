// Test fixture of the engine object: an engine on the heap with the search
// executor, whose results are real result objects that log their events, engine events recorded with their thread and
// the function-stack tag they ran under, and a bounded wait helper.
#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/search/engine.h"
#include "engine/results/testing/logging_result.h"

namespace rg_Zemlok_WenJianSouSuo::testing {

struct RecordedEngineEvent {
  int32_t type = 0;
  int64_t a = 0;  // first argument (int, or a pointer)
  int64_t b = 0;
  int64_t c = 0;
  std::string text;
  int32_t threadId = 0;
  zem::Text stackTag;  // the function-stack tag while it ran
  zem::Text threadName;
  int32_t writeDepth = 0;
};

// Records engine events; an optional hook runs inside each (after recording).
class EngineEventRecorder {
 public:
  void Install(rg_WenJianSouSuoLei& engine, std::vector<int32_t> types = {1, 2, 3, 4, 5, 6, 7, 14, 15, 17, 20, 21});
  std::vector<RecordedEngineEvent> Events() const {
    std::lock_guard<std::mutex> g(mutex);
    return events;
  }
  std::vector<int32_t> Types() const {
    std::vector<int32_t> t;
    for (const auto& e : Events()) t.push_back(e.type);
    return t;
  }
  void Clear() {
    std::lock_guard<std::mutex> g(mutex);
    events.clear();
  }
  int32_t Count(int32_t type) const {
    int32_t n = 0;
    for (const auto& e : Events()) n += e.type == type;
    return n;
  }
  void Add(rg_WenJianSouSuoLei* engine, RecordedEngineEvent e);

  std::function<int32_t(const RecordedEngineEvent&)> hook;
  mutable std::mutex mutex;
  std::vector<RecordedEngineEvent> events;
};

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
// Writes the engine's table to an index file under its write lock, as the
// exit save does; true when written.
bool SaveIndexFile(rg_WenJianSouSuoLei& engine, const zem::Text& path);

// Installs the search executor (no SQL or Lua services) into the engine.
void InstallSearchExecutor(rg_WenJianSouSuoLei& engine);

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    zem::TakeRecordedMessageBoxes();
    engine = new rg_WenJianSouSuoLei();
    engine->SetResultFactory([] { return new LoggingResult(); });
    InstallSearchExecutor(*engine);
  }
  void TearDown() override {
    rg_WenJianSouSuoLei::Destroy(engine);
    engine = nullptr;
  }
  LoggingResult* NewResult() { return static_cast<LoggingResult*>(engine->CreateResult()); }
  // Adds a drive root and files below it (folders end in "\"), under the write lock.
  std::vector<zem::FileId> AddDrive(wchar_t letter, const std::vector<std::string>& files);

  rg_WenJianSouSuoLei* engine = nullptr;
  EngineEventRecorder recorder;
};

// A search executor for hand-off tests: records each run, can hold a run
// of one keyword until it is cancelled or released, and publishes empty.
class ScriptRunner : public SearchRunner {
 public:
  struct Run {
    EngineResult* result;
    zem::Text keyword;  // "<all>" for the show-all path
    int32_t fingerprint;
    int32_t state;
    bool searchThread;
    bool cancelled;
  };
  void RunSearch(rg_WenJianSouSuoLei& engine, EngineResult& result, const zem::Text& keyword,
                 int32_t fingerprint) override;
  void ShowAllFiles(rg_WenJianSouSuoLei& engine, EngineResult& result, int32_t fingerprint) override;
  std::vector<Run> Runs() const {
    std::lock_guard<std::mutex> g(mutex);
    return runs;
  }
  std::vector<zem::Text> Keywords() const {
    std::vector<zem::Text> k;
    for (const auto& r : Runs()) k.push_back(r.keyword);
    return k;
  }
  zem::Text holdKeyword;               // runs of this keyword wait
  std::atomic<bool> release{false};    // ends a held run
  std::atomic<int32_t> holding{0};     // a held run is waiting now
  mutable std::mutex mutex;
  std::vector<Run> runs;
};

// Installs a ScriptRunner into the engine and returns it.
ScriptRunner* InstallScriptRunner(rg_WenJianSouSuoLei& engine);

}  // namespace rg_Zemlok_WenJianSouSuo::testing
