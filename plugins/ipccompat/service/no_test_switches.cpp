// The shipped plug-in reads no test switches.
#include "plugins/ipccompat/service/service.h"

namespace ipccompat {

void ApplyTestSwitches() {}

}  // namespace ipccompat
