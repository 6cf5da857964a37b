// Installs shell integration into the program's search windows (before the first window).
#pragma once

struct ZemInputRoutes;
void ZemInstallLinks(ZemInputRoutes* routes);
