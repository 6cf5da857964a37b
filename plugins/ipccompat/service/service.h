// The plug-in's spine: the process-wide service state, the settings and how
// they are read, the gate every request passes, notices, log lines, service
// events and the diagnostics file.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "plugins/ipccompat/service/settings.h"
#include "sdk/zemplugin.h"
#include "zemlok.h"

namespace ipccompat {

struct ReportedVersionParts {
  uint32_t major, minor, revision, build;
};

struct ServiceState {
  ZemPluginHandle* handle = nullptr;
  const ZemHostApi* host = nullptr;
  // The extension functions looked up at Init; each may be null.
  void* configGet = nullptr;
  void* settingsGet = nullptr;
  void* settingsSet = nullptr;
  void* windowCmd = nullptr;
  void* windowCreate = nullptr;
  void* settingsWindow = nullptr;
  void* nlSentence = nullptr;

  zem_engine* engine = nullptr;
  // Worker only, created lazily: the object sorts are set on, and one never
  // given a sort field.
  zem_result* sharedResult = nullptr;
  zem_result* unsortedResult = nullptr;
  // Manual reset: set by the result callbacks and the stop, reset by the worker.
  HANDLE stopEvent = nullptr;

  std::atomic<int32_t> serviceEnabled{0};
  std::atomic<int32_t> stopping{0};
  std::atomic<int32_t> serverWindowUp{0};
  std::atomic<uint32_t> proxySearchFlags{0}, proxyFilter{0}, proxySort{1};
  std::atomic<uint32_t> queriesRun{0}, repliesSent{0}, replyFailures{0}, sentenceUses{0};
  std::atomic<int32_t> failedSearchId{-1};
  std::atomic<int32_t> completedSearchId{-1};  // the last search the completion callback reported

  // Test builds: the n-th service thread of Init fails to start (0 none);
  // the diagnostics file's folder instead of the temporary folder.
  int32_t failThreadForTests = 0;
  std::wstring diagFolderForTests;

  HWND serverWindow = nullptr;
  HWND proxyWindow = nullptr;
  std::thread worker;
  std::thread broadcaster;

  // Guards the query queue, the latest-query map, the diagnostics, the last
  // service event and the engine's error text; never held across a host or
  // engine call.
  std::mutex stateMutex;
  std::condition_variable workerWake;
  std::string lastDiagnostics;
  std::wstring lastServiceEvent;
  std::string engineError;

  // Guards broadcastPending and createdMessage.
  std::mutex broadcastMutex;
  std::condition_variable broadcastWake;
  bool broadcastPending = false;
  UINT createdMessage = 0;
};

ServiceState& Svc();

// Settings afresh from the host's config.get (no cache); any thread.
IpcSettings LoadIpcSettings();
// The settings from a configuration text; null stands for a failed read.
IpcSettings ParseIpcSettings(const std::string* text);
bool IsServiceActive();
void WakeBroadcast();
void ShowServiceNotice(const std::wstring& text, uint32_t kind);  // UI thread
void NoteServiceEvent(const std::wstring& text);
void LogLine(int32_t level, const std::string& text);
// The last query's diagnostics in the TMP folder's ipccompat-diag.txt
// (kept open until CloseDiagFile).
void WriteDiagFile(const std::string& text);
void CloseDiagFile();
zem_engine* GetEngineHandle();
bool IsIndexLoaded();
ReportedVersionParts ReportedVersion(const IpcSettings& settings);
int64_t UnixMsToFileTime(int64_t ms);
// The switches of a test build of the plug-in, read at Init from the
// environment (testing/switches.cpp); the shipped plug-in has none and its
// version does nothing (service/no_test_switches.cpp).
void ApplyTestSwitches();
// The host's nl.sentence: the reply length (no buffer) or the bytes copied;
// below 0 when it is missing or refuses.
int32_t CallNlSentence(const std::string& sentence, char* buffer, int32_t length);

}  // namespace ipccompat
