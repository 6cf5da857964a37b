/*
 * Forwards the configuration's engine interface to the C functions of zemlok, on the one engine
 * handle given at construction. Flags go in as 1 or 0, and returned text is copied into a
 * std::string. The handle is borrowed and not destroyed here, so the engine has to outlive the
 * adapter.
 */
#include "app/config/zemlok_config_engine.h"

#include <zemlok.h>

namespace {

// A std::string must not be built from a null pointer, so null becomes empty text.
std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

bool ZemlokConfigEngine::IsParentSizeSync() { return zem_db_IsParentSizeSync(engine_) == 1; }

void ZemlokConfigEngine::SetParentSizeSync(bool on) { zem_db_SetParentSizeSync(engine_, on ? 1 : 0); }

bool ZemlokConfigEngine::SetFileReadLimitJson(const std::string& json) {
  return zem_db_SetFileReadLimitJSON(engine_, json.c_str()) != 0;
}

std::string ZemlokConfigEngine::GetFileReadLimitJson() {
  return Text(zem_db_GetFileReadLimitJSON(engine_));
}

// Kinds 0 and 1 go to the database functions and 2 to the sync ones. IsPerfSwitch and
// RememberedPerf use the same numbering and have to change with it.
bool ZemlokConfigEngine::SetPerfSwitch(int kind, bool on) {
  int v = on ? 1 : 0;
  switch (kind) {
    case 0: return zem_db_SetPerformanceSwitch(engine_, v) != 0;
    case 1: return zem_db_SetScanPerformanceSwitch(engine_, v) != 0;
    case 2: return zem_sync_SetPerformanceSwitch(engine_, v) != 0;
    default: return false;
  }
}

// Only the value 1 counts as on; other answers from the engine read as off.
bool ZemlokConfigEngine::IsPerfSwitch(int kind) {
  switch (kind) {
    case 0: return zem_db_IsPerformanceSwitch(engine_) == 1;
    case 1: return zem_db_IsScanPerformanceSwitch(engine_) == 1;
    case 2: return zem_sync_IsPerformanceSwitch(engine_) == 1;
    default: return false;
  }
}

// The error is written on refusal alone and read straight after the failed call, before another
// call can replace it. Callers must pass a valid pointer and set a starting value.
bool ZemlokConfigEngine::SetFilterJson(const std::string& json, bool apply, bool refresh,
                                       int* error) {
  if (zem_filter_SetFilterJSON(engine_, json.c_str(), apply ? 1 : 0, refresh ? 1 : 0)) return true;
  *error = zem_GetLastError(engine_);
  return false;
}

bool ZemlokConfigEngine::SetAliasJson(const std::string& json, bool apply, bool refresh,
                                      int* error) {
  if (zem_alias_SetAliasJSON(engine_, json.c_str(), apply ? 1 : 0, refresh ? 1 : 0)) return true;
  *error = zem_GetLastError(engine_);
  return false;
}

std::string ZemlokConfigEngine::GetFilterJson() { return Text(zem_filter_GetFilterJSON(engine_)); }
