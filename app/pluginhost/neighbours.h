// What the plug-in host uses of its neighbours, by their own names: the
// activity marker (app/shell/start), the hosted-tag dimensions (search box)
// and a read-only view of the window model (app/shell/model, bound in
// window_model_shell.cpp). Tests link a recording fake instead.
#pragma once
#include <cstdint>

#include "app/shell/start/activity.h"

struct ZemSearchWindow;
struct HWND__;
typedef HWND__* HWND;

void ZemPluginDimsRebuild();

// The live window array and its 128 slot generations.
int ZemPluginWindowCount();
ZemSearchWindow* ZemPluginWindowAt(int slot);
ZemSearchWindow* ZemPluginWindowMain();
ZemSearchWindow* ZemPluginWindowCur();
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND hwnd);
uint64_t ZemPluginWindowGeneration(int slot);

// Protected setting values (shell integration): "enc:" + Base64 of the
// data-protection blob; Unprotect passes a text without the prefix unchanged.
#include <string>
std::wstring ZemPluginConfigProtect(const std::wstring& plain);
std::wstring ZemPluginConfigUnprotect(const std::wstring& stored);

// The shell's search submission and the views' sidebars.
void ZemStartSearch(bool recordInHistory);
void ZemSidebarResetAll();
