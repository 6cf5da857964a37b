// Main of the change-tracking tests: the shared main's settings, and an exit
// that skips the C run-time's exit handlers. Under Wine the run-time's
// thread-exit key table can be left locked by threads that ended during the
// run (each engine-lock user has a thread-storage destructor), and the
// handler that deletes that key then waits for ever after every test has
// passed. The result is flushed first.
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
