// Installs the program's input routes and scaling hooks (before the first window).
#pragma once

void ZemInstallProgramRoutes();
