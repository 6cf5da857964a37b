/*
 * Answers the confirmation wait with UiTimeoutMs's value for kind 0x10.
 */
#include "plugins/agentgate/core/confirm_wait.h"

#include "plugins/agentgate/core/core.h"

namespace agentgate {

uint32_t ConfirmWaitMs() { return UiTimeoutMs(0x10); }

}  // namespace agentgate
