// The configuration's view of the live search windows, and the engine calls
// it makes once the engine exists.
#pragma once

typedef struct zem_engine zem_engine;

// Installs the host over the window records (before ZemLoadConfig).
void ZemInstallWindowConfigHost();

// What the host asks of the search box on the current window (the program
// installs both; without them the chain text is empty and nothing is
// re-validated).
#include <string>
struct ZemWindowConfigRoutes {
  std::wstring (*chainTextForUndo)() = nullptr;
  // Drops the capsules' tag entries of modes gone and searches again.
  void (*capsuleValidateAll)() = nullptr;
};
void ZemSetWindowConfigRoutes(const ZemWindowConfigRoutes& routes);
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
