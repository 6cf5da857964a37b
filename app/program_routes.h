// Installs the program's input routes and scaling hooks (before the first window).
#pragma once

void ZemInstallProgramRoutes();

// The tables through which folders below the plug-in host reach it
// (program_plugin_routes.cpp); part of ZemInstallProgramRoutes.
void ZemInstallPluginRoutes();
