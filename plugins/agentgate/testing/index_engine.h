// Engines over the indexing tests' fixture drive X: (an NTFS image of known
// folders, sizes and times, linked into the test prefix by
// engine.indexing.SetupDrives), through zemlok.h and the engine DLL, and a
// gate that holds the engine inside one of its events (a scan or a load in
// progress) until the test lets it go on.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "zemlok.h"

namespace agentgate::testing {

// A new engine with the given optional fields switched on, X:\ scanned to its
// end; null when the scan failed (the fixture drive is missing).
zem_engine* ScanFixtureDrive(const std::vector<const char*>& fields);

// One line of the drive's manifest (T:\indexing-drives\ntfs-c4096.manifest):
// "X:\"-rooted path, folder or file, size in bytes, modification time in
// whole seconds since 1970.
struct ManifestEntry {
  std::string path;
  bool dir = false;
  long long size = 0;
  long long mtime = 0;
};
std::vector<ManifestEntry> FixtureManifest();

// Holds the engine's thread inside event `type` (1 load begins, 3 a drive's
// scan begins) from the moment it fires until Release or the gate's end.
class EventGate {
 public:
  EventGate(zem_engine* engine, int type);
  ~EventGate();
  // True once the engine is inside the event (waits up to ms).
  bool WaitEntered(int ms);
  void Release();

 private:
  void Enter();
  static void OnPlain(void* self, void* engine);
  static void OnText(void* self, void* engine, const char* text);
  zem_engine* engine_;
  int type_;
  std::mutex m_;
  std::condition_variable cv_;
  bool entered_ = false;
  bool released_ = false;
};

}  // namespace agentgate::testing
