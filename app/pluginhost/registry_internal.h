// The registry's state as the host's own files see it (checks, messages).
#pragma once
#include <vector>

#include "app/pluginhost/pluginhost.h"

// Points the activity marker at prefix + id in the buffer (72 units, cut).
void ZemPluginMarker(const wchar_t* prefix, const std::wstring& id, wchar_t* buffer);
void ZemPluginRegistryLockShared();
void ZemPluginRegistryUnlockShared();
void ZemPluginRegistryLockExclusive();
void ZemPluginRegistryUnlockExclusive();
// The current vector; hold the lock, or be the UI thread.
std::vector<ZemPluginRecord>& ZemPluginRecordsUnlocked();
unsigned long ZemPluginUiThreadId();
// The configuration lock, then (inside it, never the other way) the
// data-file write lock; both recursive. Init is the start's step 3.
void ZemPluginLocksInit();
void ZemPluginConfigLockEnter();
void ZemPluginConfigLockLeave();
void ZemPluginDataWriteLockEnter();
void ZemPluginDataWriteLockLeave();

// Takes the record out of the registry (its module to the departed list).
bool ZemPluginRegistryRemove(int32_t index);
// The enabled flag under the exclusive lock.
void ZemPluginSetEnabledFlag(int32_t index, bool enabled);

// Tests: back to the state before the start; the UI thread set by hand.
void ZemPluginsResetForTests();
void ZemPluginsSetUiThreadForTests(unsigned long threadId);
