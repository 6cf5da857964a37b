// Installs shell integration into the program's search windows (before the
// first window), and the shell's form of running a link.
#pragma once
#include <string>

struct ZemInputRoutes;
void ZemInstallLinks(ZemInputRoutes* routes);
// Runs a tolvar:// link: the notice to show (empty when there is nothing to say).
std::wstring ZemUrlExecute(const std::wstring& link);
// The window chosen in a link's window menu (0-based).
void ZemUrlTargetChosen(int index);
