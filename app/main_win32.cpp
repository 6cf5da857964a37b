// tolvar.exe: the program's entry.
#include "app/shell/start/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  return ZemProgramEntry(instance, commandLine, show);
}
