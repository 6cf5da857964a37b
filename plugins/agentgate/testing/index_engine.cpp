/*
 * Scans the fixture drive into a new engine, reads the manifest to compare it with, and blocks an
 * engine callback until a test releases it. The gate's two flags share one mutex and condition
 * variable, so the test waits for entry and then releases.
 */
#include "plugins/agentgate/testing/index_engine.h"

#include <chrono>
#include <fstream>

namespace agentgate::testing {

zem_engine* ScanFixtureDrive(const std::vector<const char*>& fields) {
  zem_engine* e = zem_Create();
  if (!e) return nullptr;
  for (const char* f : fields) zem_db_AddField(e, f, nullptr);
  // The literal is the JSON ["X:\\"], meaning X:\. Fewer than 190 files also counts as failure,
  // and the engine is destroyed.
  if (zem_db_ScanPath(e, "[\"X:\\\\\"]", 0) != 1 || zem_db_GetFileCount(e) < 190) {
    zem_Destroy(e);
    return nullptr;
  }
  return e;
}

std::vector<ManifestEntry> FixtureManifest() {
  std::vector<ManifestEntry> list;
  std::ifstream in("T:\\indexing-drives\\ntfs-c4096.manifest", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    size_t a = line.find('\t'), b = line.find('\t', a + 1), c = line.find('\t', b + 1);
    // Lines with fewer than three tabs are skipped.
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) continue;
    ManifestEntry m;
    m.dir = line[0] == 'd';
    m.size = std::stoll(line.substr(a + 1, b - a - 1));
    m.mtime = std::stoll(line.substr(b + 1, c - b - 1));
    m.path = "X:\\" + line.substr(c + 1);
    for (char& ch : m.path) ch = ch == '/' ? '\\' : ch;
    list.push_back(m);
  }
  return list;
}

EventGate::EventGate(zem_engine* engine, int type) : engine_(engine), type_(type) {
  // Type 3 passes an extra text argument, so it needs its own signature.
  void* fn = type == 3 ? reinterpret_cast<void*>(&OnText) : reinterpret_cast<void*>(&OnPlain);
  zem_SetCallback(engine_, type_, fn, this);
}

EventGate::~EventGate() {
  // Without this, a thread held in Enter would wait on.
  Release();
  zem_SetCallback(engine_, type_, nullptr, nullptr);
}

void EventGate::Enter() {
  std::unique_lock<std::mutex> g(m_);
  entered_ = true;
  cv_.notify_all();
  // Waiting gives up m_, so Release can take it. released_ stays true, so later events pass
  // straight through.
  cv_.wait(g, [this] { return released_; });
}

void EventGate::OnPlain(void* self, void*) { static_cast<EventGate*>(self)->Enter(); }
void EventGate::OnText(void* self, void*, const char*) { static_cast<EventGate*>(self)->Enter(); }

bool EventGate::WaitEntered(int ms) {
  std::unique_lock<std::mutex> g(m_);
  return cv_.wait_for(g, std::chrono::milliseconds(ms), [this] { return entered_; });
}

void EventGate::Release() {
  std::lock_guard<std::mutex> g(m_);
  released_ = true;
  cv_.notify_all();
}

}  // namespace agentgate::testing
