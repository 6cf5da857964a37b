// How long a confirmation box waits for the user's answer. The plug-in as
// shipped waits 300000 ms (core/confirm_wait.cpp); test builds link
// testing/confirm_wait_env_win32.cpp instead, which reads
// ZEM_DEBUG_AGENTGATE_CONFIRM_MS=<ms> (1 to 300000) from the environment.
#pragma once
#include <cstdint>

namespace agentgate {

// The wait of one confirmation box, in milliseconds.
uint32_t ConfirmWaitMs();

}  // namespace agentgate
