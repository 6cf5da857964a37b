// The builder window: one borderless popup of class ZemSqlGenWnd with its own
// title bar, sizing frame and message routing, and the plug-in's process-wide
// state it works with.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "plugins/querysmith/controls/controls.h"
#include "plugins/querysmith/paint/theme.h"
#include "plugins/querysmith/platform/platform.h"

namespace querysmith {

struct PluginState {
  ZemPluginHandle* handle = nullptr;
  const ZemHostApi* api = nullptr;
  uintptr_t gdiplusToken = 0;
  std::unique_ptr<HostPlatform> platform;
  SqlBuilder builder;
  BuilderTheme theme;
  void* window = nullptr;  // HWND; null while closed
};

PluginState& Plugin();
BuilderPage& Page();
// Binds the plug-in handle and host table (Init), making the real platform.
void BindHost(ZemPluginHandle* handle, const ZemHostApi* api);

// Reads the theme of a search window and recomputes the derived colours.
void LoadSqlBuilderTheme(ZemWindowToken token);
void OpenSqlBuilderWindow(ZemWindowToken token);
void DestroySqlBuilderWindow();
// Frees every GDI+ object the window cached; called before GDI+ shuts down.
void ReleaseWindowResources();
void RepaintBuilderWindow();

// Seams for tests: the DPI the window reads (0 = ask the system), the result
// string of an input-method composition, and where the composition window
// was last placed (client coordinates).
void SetBuilderDpiOverride(unsigned dpi);
void SetImeResultReader(std::wstring (*reader)(void* hwnd));
bool LastCompositionPoint(float* x, float* y);

}  // namespace querysmith
