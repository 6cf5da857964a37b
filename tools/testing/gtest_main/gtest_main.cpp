// Main of every test executable: message boxes are recorded instead of shown,
// and Windows error dialogs are switched off, so no test waits on a person.
#include <gtest/gtest.h>

#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"

int main(int argc, char** argv) {
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  zem::SetMessageBoxRecording(true);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
