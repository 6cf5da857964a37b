/*
 * Records engine events for tests and stands in for the search executor. A callback builds its
 * record on the thread that raised the event; Add stores it under the recorder's mutex and then
 * runs the test's hook. The script runner can hold a run while the test acts, then records it and
 * publishes an empty result. Rows and index files are written under the engine's write lock.
 */
#include "engine/search/testing/engine_fixture.h"

#include "engine/database/changes/changes.h"
#include "engine/database/index_file/index_file.h"
#include "engine/database/index_file/index_file_database.h"
#include "engine/search/query/executor.h"

namespace rg_Zemlok_WenJianSouSuo::testing {

namespace {

// Has to be called inside the handler: thread id, name and function tag are those of the calling
// thread.
RecordedEngineEvent Base(int32_t type) {
  RecordedEngineEvent e;
  e.type = type;
  e.threadId = zem::CurrentThreadId();
  e.stackTag = rg_TolvarMoKuai_YiChangBuHuo::CurrentFunctionTag();
  e.threadName = rg_TolvarMoKuai_YiChangBuHuo::GetCurrentThreadName();
  return e;
}

EngineEventRecorder* Rec(void* user) { return static_cast<EngineEventRecorder*>(user); }
rg_WenJianSouSuoLei* Eng(void* engine) { return static_cast<rg_WenJianSouSuoLei*>(engine); }

void __stdcall OnPlain1(void* u, void* e) { Rec(u)->Add(Eng(e), Base(1)); }
void __stdcall OnPlain7(void* u, void* e) { Rec(u)->Add(Eng(e), Base(7)); }
void __stdcall OnPlain14(void* u, void* e) { Rec(u)->Add(Eng(e), Base(14)); }
void __stdcall OnPlain15(void* u, void* e) { Rec(u)->Add(Eng(e), Base(15)); }
void __stdcall OnInt2(void* u, void* e, int32_t v) {
  auto r = Base(2);
  r.a = v;
  Rec(u)->Add(Eng(e), r);
}
void __stdcall OnUint5(void* u, void* e, uint32_t v) {
  auto r = Base(5);
  // Widened from unsigned, so 4294967295 is recorded as that number and not as -1.
  r.a = v;
  Rec(u)->Add(Eng(e), r);
}
void __stdcall OnInt6(void* u, void* e, int32_t v) {
  auto r = Base(6);
  r.a = v;
  Rec(u)->Add(Eng(e), r);
}
void __stdcall OnText3(void* u, void* e, const char* t) {
  auto r = Base(3);
  r.text = t;
  Rec(u)->Add(Eng(e), r);
}
void __stdcall OnText17(void* u, void* e, const char* t) {
  auto r = Base(17);
  r.text = t;
  Rec(u)->Add(Eng(e), r);
}
int32_t __stdcall OnProgress4(void* u, void* e, const char* t, int32_t total, int32_t done) {
  auto r = Base(4);
  r.text = t;
  r.a = total;
  r.b = done;
  EngineEventRecorder* rec = Rec(u);
  rec->Add(Eng(e), r);
  // The hook's answer becomes the event's return value, so it is called here and Add leaves type 4
  // out; otherwise it would run twice.
  return rec->hook ? rec->hook(r) : 0;
}
void __stdcall OnPointer20(void* u, void* e, void* p) {
  auto r = Base(20);
  r.a = int64_t(reinterpret_cast<intptr_t>(p));
  Rec(u)->Add(Eng(e), r);
}
void __stdcall OnPointer21(void* u, void* e, void* p) {
  auto r = Base(21);
  r.a = int64_t(reinterpret_cast<intptr_t>(p));
  Rec(u)->Add(Eng(e), r);
}

}  // namespace

void EngineEventRecorder::Add(rg_WenJianSouSuoLei* engine, RecordedEngineEvent e) {
  if (engine) e.writeDepth = engine->lock.WriteDepth();
  {
    std::lock_guard<std::mutex> g(mutex);
    events.push_back(e);
  }
  // Runs with the mutex released, so a hook may call Events or Count, which lock the same
  // non-recursive mutex.
  if (hook && e.type != 4) hook(e);
}

void EngineEventRecorder::Install(rg_WenJianSouSuoLei& engine, std::vector<int32_t> types) {
  for (int32_t t : types) {
    void* fn = nullptr;
    switch (t) {
      case 1: fn = reinterpret_cast<void*>(&OnPlain1); break;
      case 2: fn = reinterpret_cast<void*>(&OnInt2); break;
      case 3: fn = reinterpret_cast<void*>(&OnText3); break;
      case 4: fn = reinterpret_cast<void*>(&OnProgress4); break;
      case 5: fn = reinterpret_cast<void*>(&OnUint5); break;
      case 6: fn = reinterpret_cast<void*>(&OnInt6); break;
      case 7: fn = reinterpret_cast<void*>(&OnPlain7); break;
      case 14: fn = reinterpret_cast<void*>(&OnPlain14); break;
      case 15: fn = reinterpret_cast<void*>(&OnPlain15); break;
      case 17: fn = reinterpret_cast<void*>(&OnText17); break;
      case 20: fn = reinterpret_cast<void*>(&OnPointer20); break;
      case 21: fn = reinterpret_cast<void*>(&OnPointer21); break;
      default: break;
    }
    // Types without a handler above are passed over. The handlers get this recorder as their user
    // value, so it has to outlive the engine's events.
    if (fn) engine.SetCallback(t, fn, this);
  }
}

bool SaveIndexFile(rg_WenJianSouSuoLei& engine, const zem::Text& path) {
  if (engine.lock.WriteLock() != 1) return false;
  zem::dbfile::DatabaseIndexTables tables(engine.database);
  zem::dbfile::IndexFileEnv env;
  int lastError = 0;
  const bool saved = zem::dbfile::SaveToFile(tables, path, env, &lastError) == 1;
  engine.lock.WriteUnlock();
  return saved;
}

bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the clock, so one that already holds gives true even with a
  // timeout of 0.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void ScriptRunner::RunSearch(rg_WenJianSouSuoLei& engine, EngineResult& result, const zem::Text& keyword,
                             int32_t fingerprint) {
  Run run{&result, keyword, fingerprint, engine.state.load(), engine.IsSearchThread(), false};
  // An empty holdKeyword holds nothing, not even a search for the empty keyword. A held run joins
  // runs after its wait, so a test watches holding to learn that it has begun. Runs that were not
  // held keep cancelled false.
  if (!holdKeyword.empty() && keyword == holdKeyword) {
    holding.store(1);
    while (!result.cancelContext.is_group_execution_cancelled() && !release.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.cancelled = result.cancelContext.is_group_execution_cancelled();
    holding.store(0);
  }
  {
    std::lock_guard<std::mutex> g(mutex);
    runs.push_back(run);
  }
  IdList none;
  // Done after a cancel too, since publication is what clears the searching flag.
  result.PublishResults(none, fingerprint, nullptr);
}

void ScriptRunner::ShowAllFiles(rg_WenJianSouSuoLei& engine, EngineResult& result, int32_t fingerprint) {
  {
    std::lock_guard<std::mutex> g(mutex);
    runs.push_back({&result, L"<all>", fingerprint, engine.state.load(), engine.IsSearchThread(), false});
  }
  engine.PublishAllFiles(result, fingerprint, false);
}

void InstallSearchExecutor(rg_WenJianSouSuoLei& engine) {
  engine.SetSearchRunner(std::make_unique<rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SearchExecutor>());
}

ScriptRunner* InstallScriptRunner(rg_WenJianSouSuoLei& engine) {
  auto runner = std::make_unique<ScriptRunner>();
  // Taken before the move empties runner. The engine then owns the object, so the caller must not
  // delete it.
  ScriptRunner* raw = runner.get();
  engine.SetSearchRunner(std::move(runner));
  return raw;
}

// Returns the root's id first, then one id per entry in order: C with "a\" and "b.txt" gives the
// rows "C:", "a" and "b.txt". Entries lie directly below the root; a backslash inside a name is
// not split into folders.
std::vector<zem::FileId> EngineFixture::AddDrive(wchar_t letter, const std::vector<std::string>& files) {
  auto& db = engine->database;
  std::vector<zem::FileId> ids;
  EXPECT_EQ(engine->lock.WriteLock(), 1);
  auto add = [&](const std::string& name, zem::FileId parent, bool dir) {
    const int32_t index = db.NameStore().FindOrAddName({name.c_str(), int32_t(name.size())});
    // Folders get 255 without a lookup, so a folder named "x.txt" is not typed by its ending.
    const uint8_t type = dir ? 255 : engine->fileTypeFilter.TypeOfName(name);
    const zem::FileId id = rg_Zemlok_ShuJuKu::AddRow(db, index, parent, 0, type, 1, 45000.0, 45000.0, 45000.0,
                                                     dir ? 0x10 : 0x20, 0);
    ids.push_back(id);
    return id;
  };
  const zem::FileId root = add(std::string(1, char(letter)) + ":", -1, true);
  for (const std::string& f : files) {
    const bool dir = !f.empty() && f.back() == '\\';
    add(dir ? f.substr(0, f.size() - 1) : f, root, dir);
  }
  engine->lock.WriteUnlock();
  return ids;
}

}  // namespace rg_Zemlok_WenJianSouSuo::testing
