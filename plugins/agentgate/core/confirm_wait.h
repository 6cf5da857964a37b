// agentgate's debug switches, read from the environment when used:
//   ZEM_DEBUG_AGENTGATE_CONFIRM_MS=<ms>  how long a confirmation waits for the
//                          user's answer instead of 300000 ms (end-to-end
//                          cases of the time-out; 1 to 300000).
#pragma once
#include <cstdint>

namespace agentgate {

// The wait of one confirmation box, in milliseconds.
uint32_t ConfirmWaitMs();

}  // namespace agentgate
