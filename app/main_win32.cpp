// tolvar.exe: the program's entry.
#include "app/program_routes.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/shell/start/startup.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR commandLine, int show) {
  ZemInstallProgramRoutes();
  // The preview pane has no painter in the program yet: the list keeps the
  // whole width instead of leaving an empty panel.
  ZemSetPreviewPaneAvailable(false);
  return ZemProgramEntry(instance, commandLine, show);
}
