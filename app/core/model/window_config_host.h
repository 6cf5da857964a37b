// The configuration's view of the live search windows, and the engine calls
// it makes once the engine exists.
#pragma once

typedef struct zem_engine zem_engine;

// Installs the host over the window records (before ZemLoadConfig).
void ZemInstallWindowConfigHost();

// What the host asks of the folders above it (the program installs all;
// without them the chain text is empty, nothing is re-validated and the
// taskbar button stays as it is).
#include <string>
struct ZemSearchWindow;
struct ZemWindowConfigRoutes {
  // The current window's box.
  std::wstring (*chainTextForUndo)() = nullptr;
  // Drops the current window's tag entries of modes gone and searches again.
  void (*capsuleValidateAll)() = nullptr;
  // Shows or hides the window's taskbar button after `taskbarIcon` changed.
  void (*applyTaskbarIcon)(ZemSearchWindow* window) = nullptr;
};
void ZemSetWindowConfigRoutes(const ZemWindowConfigRoutes& routes);
const ZemWindowConfigRoutes& ZemWindowConfigRoutesInstalled();
// The configuration's engine calls over the engine; null withdraws them.
void ZemSetConfigEngineFor(zem_engine* engine);

// Where the host finds the plug-ins' search modes (the plug-in host sets it
// when the program links it; without it there are none).
struct ZemPluginModeInfo;
struct ZemPluginModeSource {
  int (*count)();
  std::wstring (*idAt)(int plugin);
  bool (*mode)(int plugin, int mode, ZemPluginModeInfo* out);
  void (*run)(int plugin, int mode, const std::wstring& text);
};
void ZemSetPluginModeSource(const ZemPluginModeSource* source);
const ZemPluginModeSource* ZemPluginModeSourceInstalled();
