/*
 * Runs engine writes at once when the engine is idle and nothing waits, and otherwise keeps them
 * in one process-wide queue. Submit runs and reports a job or merges it into that queue;
 * ZemRunQueuedEngineJobs later takes the whole batch, runs it in order and puts back the jobs that
 * met a busy engine. Installed hooks take precedence over the engine, the timer and the list
 * refresh.
 */
#include "app/core/bridge/job_queue.h"

#include <cwchar>

#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "zemlok.h"

namespace {

constexpr int kBusyError = 35;

ZemEngineJobHooks g_hooks;

// Allocated once and not destroyed, so no static destructor can take the queue away during exit.
std::vector<ZemEngineJob>& Queue() {
  static auto* q = new std::vector<ZemEngineJob>;
  return *q;
}

int EngineState() {
  if (g_hooks.engineState) return g_hooks.engineState();
  zem_engine* e = ZemEngine();
  return e ? zem_db_GetEngineState(e) : -1;
}

// *lastError is written only after a failed engine call; without an engine or for an unknown kind
// it keeps the caller's 0, which Run does not take for busy.
bool EngineCall(const ZemEngineJob& job, int* lastError) {
  if (g_hooks.call) return g_hooks.call(job, lastError);
  zem_engine* e = ZemEngine();
  if (!e) return false;
  const std::string text = ZemWideToUtf8(job.text);
  bool ok = false;
  switch (job.kind) {
    case 0: {
      // Merged ratings can add up past the range: 30000 + 10000 is sent as 32767.
      int v = job.value < -32767 ? -32767 : job.value > 32767 ? 32767 : job.value;
      ok = (zem_db_AllRating(e, job.id, v) & 0xFFFF) != 0;
      break;
    }
    case 1: ok = zem_db_SetAlias(e, job.id, text.c_str()) != 0; break;
    case 2: ok = zem_db_AddExcludedDir(e, text.c_str()) != 0; break;
    case 3: ok = zem_db_RemoveExcludedDir(e, text.c_str()) != 0; break;
    case 4: ok = zem_filter_SetFilterJSON(e, text.c_str(), 0, 0) != 0; break;
    case 5: ok = zem_alias_SetAliasJSON(e, text.c_str(), 1, 1) != 0; break;
    default: return false;
  }
  if (!ok) *lastError = zem_GetLastError(e);
  return ok;
}

void Timer(unsigned ms) {
  if (g_hooks.timer) {
    g_hooks.timer(ms);
    return;
  }
  HWND main = ZemMainHwnd();
  if (!main) return;
  if (ms) SetTimer(main, kZemTimerEngineJobs, ms, nullptr);
  else KillTimer(main, kZemTimerEngineJobs);
}

void RefreshAll() {
  if (g_hooks.refreshAllLists) g_hooks.refreshAllLists();
  else ZemRefreshAllLists();
}

bool IsFolderJob(const ZemEngineJob& j) { return j.kind == 2 || j.kind == 3; }

}  // namespace

void ZemSetEngineJobHooks(const ZemEngineJobHooks& hooks) { g_hooks = hooks; }
const ZemEngineJobHooks& ZemEngineJobHooksInstalled() { return g_hooks; }
const std::vector<ZemEngineJob>& ZemEngineJobQueue() { return Queue(); }
void ZemClearEngineJobsForTests() { Queue().clear(); }

bool ZemEngineJob::Run(bool* busy) const {
  int error = 0;
  const bool ok = EngineCall(*this, &error);
  if (busy) *busy = !ok && error == kBusyError;
  return ok;
}

bool ZemEngineJob::Report(bool success) const {
  switch (kind) {
    case 2:
    case 3:
      if (g_hooks.excludedDirResult) g_hooks.excludedDirResult(kind == 2, success);
      return false;
    case 4:
    case 5: {
      int error = 0;
      if (!success) {
        // The code is still that of this job's call, so Report has to follow Run before another
        // engine call.
        zem_engine* e = ZemEngine();
        error = e ? zem_GetLastError(e) : -1;
      }
      if (g_hooks.tableSavedNotice) g_hooks.tableSavedNotice(kind == 5, error);
      return success && kind == 5;
    }
    case 0:
    case 1:
      return success;
    default:
      return false;
  }
}

bool ZemEngineJob::Enqueue() const {
  for (ZemEngineJob& q : Queue()) {
    // Folder jobs match by path without regard to case, whether adding or removing, so a removal
    // replaces a waiting add of the same folder. Other jobs need the same kind and id.
    const bool same = IsFolderJob(q) && IsFolderJob(*this)
                          ? _wcsicmp(q.text.c_str(), text.c_str()) == 0
                          : !IsFolderJob(q) && !IsFolderJob(*this) && q.kind == kind && q.id == id;
    if (!same) continue;
    if (kind == 0) {
      // Ratings are changes, not totals: +2 and then -1 wait as +1.
      q.value += value;
    } else {
      q = *this;
    }
    return true;
  }
  // Checked after merging, so a full queue still accepts a job that matches a waiting one.
  if (static_cast<int>(Queue().size()) >= kZemEngineJobLimit) return false;
  Queue().push_back(*this);
  return true;
}

int ZemEngineJob::Submit() const {
  if (EngineState() < 0) {
    ZemEngineJobRefused(kind);
    return 2;
  }
  // A job must not overtake those already waiting, even when the engine is idle.
  if (Queue().empty() && EngineState() == 0) {
    bool busy = false;
    const bool ok = Run(&busy);
    // The engine can turn busy after the state check; the job is then queued without a report.
    if (!busy) {
      if (Report(ok)) RefreshAll();
      return ok ? 0 : 2;
    }
  }
  if (Enqueue()) {
    Timer(500);
    return 1;
  }
  ZemEngineJobRefused(kind);
  return 2;
}

int ZemSubmitEngineJob(const std::wstring& text, int kind) {
  ZemEngineJob job;
  job.kind = kind;
  job.text = text;
  return job.Submit();
}

void ZemRunQueuedEngineJobs() {
  std::vector<ZemEngineJob>& q = Queue();
  if (q.empty()) {
    Timer(0);
    return;
  }
  const int state = EngineState();
  if (state < 0) {
    q.clear();
    Timer(0);
    return;
  }
  if (state != 0) {
    Timer(500);
    return;
  }
  std::vector<ZemEngineJob> jobs;
  // Emptying the queue first lets a report submit new jobs without disturbing this loop.
  jobs.swap(q);
  std::vector<ZemEngineJob> kept;
  bool refresh = false;
  for (const ZemEngineJob& job : jobs) {
    bool busy = false;
    const bool ok = job.Run(&busy);
    if (busy) kept.push_back(job);
    else if (job.Report(ok)) refresh = true;
  }
  // Reports may have queued new jobs meanwhile: they come after the kept ones.
  for (ZemEngineJob& j : q) kept.push_back(std::move(j));
  q.swap(kept);
  Timer(q.empty() ? 0 : 500);
  // One refresh serves the whole batch.
  if (refresh) RefreshAll();
}

void ZemFlushEngineJobsAtExit() {
  std::vector<ZemEngineJob>& q = Queue();
  if (!q.empty() && EngineState() == 0) {
    for (const ZemEngineJob& job : q) {
      bool busy = false;
      job.Run(&busy);
    }
  }
  q.clear();
}

void ZemEngineJobSettingsWarning(const std::wstring& text) {
  if (g_hooks.settingsWarning) g_hooks.settingsWarning(text);
}

// Ratings and single aliases (kinds 0 and 1) are refused without a notice.
void ZemEngineJobRefused(int kind) {
  if (kind == 2 || kind == 3) {
    if (g_hooks.settingsWarning) g_hooks.settingsWarning(ZemTr(kind == 2 ? L"重建.添加失败" : L"错误.删除失败"));
  } else if ((kind == 4 || kind == 5) && g_hooks.tableSavedNotice) {
    g_hooks.tableSavedNotice(kind == 5, -1);
  }
}
