// Main of every test executable: message boxes are recorded instead of shown,
// and Windows error dialogs are switched off, so no test waits on a person.
// The exit skips the C run-time's exit handlers once the result is flushed:
// under Wine, a thread that ended during the run while running its
// thread-storage destructors can leave the run-time's key table locked, and
// the exit handler that deletes a key then waits for ever after every test
// has passed.
#include <gtest/gtest.h>

#include <cstdio>

#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  zem::SetMessageBoxRecording(true);
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  std::fflush(stdout);
  std::fflush(stderr);
  TerminateProcess(GetCurrentProcess(), UINT(result));
  return result;
}
