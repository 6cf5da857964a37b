// Installs the program's input routes and scaling hooks (before the first window).
#pragma once

void ZemInstallProgramRoutes();

// The tables through which lower folders call the folders above them
// (program_folder_routes.cpp); part of ZemInstallProgramRoutes.
void ZemInstallFolderRoutes();
