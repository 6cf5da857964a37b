// Stand-ins for neighbours not built yet: no-ops and a few log lines.
#include "app/interim/interim_paint.h"
#include "app/interim/neighbours.h"
#include "app/shell/commands/commands.h"
#include "app/settings/settings.h"
#include "app/shell/bridge/bridge.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/shell/start/debug_switches.h"
#include "app/shell/win32.h"
#include "app/shell/window/placement.h"
#include "app/ui/controls/notices.h"
#include "app/views/frame/frame.h"
#include "app/views/views.h"

// The popup menu's (app/ui/controls/popup_menu.h, whose menu-command id the bridge header repeats).
bool ZemPopupMenuPreTranslate(const tagMSG* message);

namespace {
HDC g_frameDc = nullptr;
}  // namespace

// ---- Commands: neighbours of the dispatcher not built yet ----


// ---- Controls ----
void ZemShowNotice(HWND hwnd, const std::wstring& text, int kind, float scale) {
  ZemDebugLog("notice %d %s", kind, ZemWideToUtf8(text).c_str());
  if (hwnd && !text.empty()) ZemShowNotice(hwnd, text.c_str(), kind, scale);
}

bool ZemPopupMenuPreTranslate(void* msg) { return ZemPopupMenuPreTranslate(static_cast<const MSG*>(msg)); }

// ---- Drawing ----
HDC ZemFrameDc() { return g_frameDc; }
void ZemSetFrameDc(HDC dc) { g_frameDc = dc; }
