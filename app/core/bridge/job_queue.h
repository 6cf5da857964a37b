// The engine job queue: writes to the engine's data (a rating, an alias, the
// excluded folders, the type-filter and alias tables) run at once while the
// engine is idle, and otherwise wait in a queue that timer 17 of the main
// window drains every 500 ms, merging jobs a later one makes obsolete.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kZemEngineJobLimit = 1024;
constexpr unsigned kZemTimerEngineJobs = 17;

struct ZemEngineJob {
  int32_t kind = 0;  // 0 rating, 1 alias, 2 add excluded folder, 3 remove it, 4 type-filter table, 5 alias table
  int32_t id = -1;
  int32_t value = 0;
  std::wstring text;

  // 0 done, 1 queued, 2 failed or refused.
  int Submit() const;
  // The engine call of the kind; on failure *busy tells whether the engine was busy.
  bool Run(bool* busy) const;
  // Tells the neighbours the outcome; true when the result lists must be refreshed.
  bool Report(bool success) const;
  // Merges into the queue or appends; false when the queue is full.
  bool Enqueue() const;
};

int ZemSubmitEngineJob(const std::wstring& text, int kind);
// Timer 17's handler.
void ZemRunQueuedEngineJobs();
// At shutdown: the queued jobs run once more without reports when the engine
// is idle; otherwise they are dropped.
void ZemFlushEngineJobsAtExit();
void ZemEngineJobRefused(int kind);
// A warning notice on the settings window (the hook), nothing when it is closed.
void ZemEngineJobSettingsWarning(const std::wstring& text);
const std::vector<ZemEngineJob>& ZemEngineJobQueue();
void ZemClearEngineJobsForTests();

// What the queue asks of the engine and of its neighbours; each slot left
// empty takes the default (the engine slots: the installed engine; the
// settings window's: nothing).
struct ZemEngineJobHooks {
  // Engine state (0 idle); -1 without an engine.
  int (*engineState)() = nullptr;
  // The engine call; false on failure with *lastError the engine's code.
  bool (*call)(const ZemEngineJob& job, int* lastError) = nullptr;
  void (*excludedDirResult)(bool added, bool success) = nullptr;
  void (*tableSavedNotice)(bool aliasTable, int error) = nullptr;
  // A warning notice on the settings window when it is open.
  void (*settingsWarning)(const std::wstring& text) = nullptr;
  void (*refreshAllLists)() = nullptr;
  // Starts (ms > 0) or kills timer 17 of the main window.
  void (*timer)(unsigned ms) = nullptr;
};
void ZemSetEngineJobHooks(const ZemEngineJobHooks& hooks);
const ZemEngineJobHooks& ZemEngineJobHooksInstalled();
