// tolvar.exe: the program's entry.
#include "app/program_routes.h"
#include "app/shell/start/startup.h"

// Installs the program routes first, then returns ZemProgramEntry's result as the exit code.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  ZemInstallProgramRoutes();
  return ZemProgramEntry(instance, commandLine, show);
}
