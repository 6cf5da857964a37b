/*
 * Feeds the settings pages from one global record in place of a real engine. Installing it resets
 * the record and registers a table of functions that read the record at each call, so a test may
 * change a field at any time and the next page build sees it. The clear functions write back into
 * the same record. Beside it stand fixed drives, filled edit boxes and a small state machine for
 * an account right.
 */
#include "app/settings/tests/pages_fakes.h"

namespace {

FakePagesEngine g_engine;
// A made-up non-null address. The fakes ignore the handle and never read through it.
zem_engine* const kHandle = reinterpret_cast<zem_engine*>(0x1000);

// The pointer goes into the record's own string and holds only until that field is changed or the
// record is reset.
const char* Text(const std::string& s) { return s.c_str(); }

}  // namespace

FakePagesEngine& FakeEngine() { return g_engine; }

void InstallFakePagesEngine() {
  g_engine = FakePagesEngine();
  ZemSetEngineCalls c;
  c.engine = [] { return g_engine.present ? kHandle : nullptr; };
  c.GetVersion = [] { return Text(g_engine.version); };
  c.IsScanning = [](zem_engine*) { return g_engine.scanning ? 1 : 0; };
  c.GetLastError = [](zem_engine*) { return g_engine.lastError; };
  c.db_GetMemorySize = [](zem_engine*) -> int64_t { return g_engine.memory; };
  c.db_GetMemorySizeString = [](zem_engine*) { return Text(g_engine.memoryReport); };
  c.icon_GetPendingCount = [](zem_engine*) { return g_engine.iconQueue; };
  c.sync_GetPendingCount = [](zem_engine*) { return g_engine.syncQueue; };
  c.result_GetPendingIconCount = [](zem_result*, int) { return g_engine.pendingIcons; };
  c.db_IsPerformanceSwitch = [](zem_engine*) { return g_engine.perfDb ? 1 : 0; };
  c.db_IsScanPerformanceSwitch = [](zem_engine*) { return g_engine.perfScan ? 1 : 0; };
  c.sync_IsPerformanceSwitch = [](zem_engine*) { return g_engine.perfSync ? 1 : 0; };
  c.db_GetPerformanceText = [](zem_engine*) { return Text(g_engine.perfDbText); };
  c.db_GetScanPerformanceText = [](zem_engine*) { return Text(g_engine.perfScanText); };
  c.sync_GetPerformanceText = [](zem_engine*) { return Text(g_engine.perfSyncText); };
  c.filter_GetFilterJSON = [](zem_engine*) { return Text(g_engine.filterJson); };
  c.alias_GetAliasJSON = [](zem_engine*) { return Text(g_engine.aliasJson); };
  c.db_GetExcludedDirs = [](zem_engine*) { return Text(g_engine.excludedJson); };
  c.db_GetDrivesJson = [](zem_engine*, int) { return Text(g_engine.drivesJson); };
  c.db_ClearPerformanceText = [](zem_engine*) { g_engine.perfDbText.clear(); };
  c.db_ClearScanPerformanceText = [](zem_engine*) { g_engine.perfScanText.clear(); };
  c.sync_ClearPerformanceText = [](zem_engine*) { g_engine.perfSyncText.clear(); };
  ZemSetSetEngineForTests(&c);
}

void RemoveFakePagesEngine() { ZemSetSetEngineForTests(nullptr); }

std::vector<ZemSystemDrive> FakeSystemDrives() {
  return {{L'C', 3, true, L"系统", L"NTFS"},
          {L'D', 3, true, L"", L"FAT32"},
          {L'E', 2, true, L"", L"FAT32"},
          {L'F', 2, true, L"备份", L"NTFS"},
          {L'G', 3, false, L"", L""}};
}

void FillEditBoxes(std::vector<std::unique_ptr<ZemEditBox>>& boxes, const std::vector<std::wstring>& texts) {
  boxes.clear();
  for (const std::wstring& t : texts) {
    boxes.push_back(std::make_unique<ZemEditBox>());
    boxes.back()->SetText(t, false);
  }
}

// States 0, 1 and 3 mean the right is in the token, and only 1 that it is enabled there. enabled
// may be null.
bool AccountRightsFake::InToken(bool* enabled) {
  if (enabled) *enabled = state == 1;
  return state == 0 || state == 1 || state == 3;
}

// The new state depends on the token, which a grant does not change. Granting turns -1 into 2, 3
// into 0 and leaves 1; removing turns 1 into 3 and 2 into -1. A refused call changes neither state
// nor counters.
bool AccountRightsFake::Grant(bool grant) {
  if (!grantSucceeds) return false;
  if (grant) {
    ++grants;
    bool enabled = false;
    state = InToken(&enabled) ? (enabled ? 1 : 0) : 2;
  } else {
    ++removals;
    state = InToken(nullptr) ? 3 : -1;
  }
  return true;
}
