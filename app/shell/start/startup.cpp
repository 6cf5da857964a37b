#include "app/shell/start/startup.h"

#include "app/base/win32.h"
#include <commctrl.h>
#include <ole2.h>
#include <shellapi.h>


#include <algorithm>

#include "app/config/config_model.h"
#include "app/config/user_data.h"
#include "app/links/system_utils.h"
#include "app/shell/links_wiring.h"
#include "app/pluginhost/pluginhost.h"
#include "app/settings/settings.h"
#include "app/shell/window/drawing_surface.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/core/bridge/bridge.h"
#include "app/core/index_file.h"
#include "app/base/localisation.h"
#include "app/base/message_box.h"
#include "app/core/model/search_window.h"
#include "app/core/model/window_config_host.h"
#include "app/links/system_texts.h"
#include "app/links/command_line_link.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/activity.h"
#include "app/shell/start/crash_log.h"
#include "app/base/debug_switches.h"
#include "app/base/message_loop.h"
#include "app/shell/window/main_window.h"
#include "zemlok.h"

namespace {

constexpr DWORD kWindowStyle = WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                               WS_MAXIMIZEBOX;
std::wstring g_pendingLink;
HINSTANCE g_instance = nullptr;
bool g_relaunched = false;
int g_quitCode = 0;

BOOL CALLBACK FindInstanceWindowProc(HWND hwnd, LPARAM lParam) {
  wchar_t name[64];
  if (GetClassNameW(hwnd, name, 64) && wcscmp(name, kZemWindowClass) == 0) {
    *reinterpret_cast<HWND*>(lParam) = hwnd;
    return FALSE;
  }
  return TRUE;
}

bool Contains(const std::wstring& text, const wchar_t* part) { return text.find(part) != std::wstring::npos; }

// Relaunches elevated and ends this process.
[[noreturn]] void RelaunchElevated(const std::wstring& wholeCommandLine) {
  std::wstring program = ZemModulePath();
  if (program.empty()) ExitProcess(0);
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::wstring args = ZemArgumentsAfterProgram(wholeCommandLine);
  args = args.empty() ? std::wstring(kZemRelaunchedArg) : args + L" " + kZemRelaunchedArg;
  SHELLEXECUTEINFOW sei{sizeof sei};
  sei.fMask = SEE_MASK_NOASYNC;
  sei.lpVerb = L"runas";
  sei.lpFile = program.c_str();
  sei.lpParameters = args.c_str();
  sei.nShow = SW_SHOWNORMAL;
  ZemDebugLog("relaunch runas %s", ZemWideToUtf8(args).c_str());
  if (!ShellExecuteExW(&sei)) {
    DWORD error = GetLastError();
    if (error == ERROR_CANCELLED)
      ZemMessageBox(nullptr, L"已在授权提示中选择否，程序未启动。", L"权限不足", MB_OK | MB_ICONINFORMATION);
    else
      ZemMessageBox(nullptr, L"此程序需要管理员权限才能扫描所有文件。", L"权限不足", MB_OK | MB_ICONERROR);
  }
  ExitProcess(0);
}

void SetDpiAwareness() {
  using CtxFn = BOOL(WINAPI*)(HANDLE);
  using AwFn = HRESULT(WINAPI*)(int);
  if (HMODULE user32 = GetModuleHandleW(L"user32.dll")) {
    if (auto fn = reinterpret_cast<CtxFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext"))))
      if (fn(reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4)))) return;
  }
  if (HMODULE shcore = LoadLibraryW(L"shcore.dll")) {
    if (auto fn = reinterpret_cast<AwFn>(reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")))) {
      fn(2);
      return;
    }
  }
  SetProcessDPIAware();
}

bool RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW wc{sizeof wc};
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hInstance = instance;
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"ZEM_PopupMenu";
  RegisterClassExW(&wc);
  wc.style = CS_DBLCLKS;
  wc.hIcon = ZemAppIconLarge();
  wc.hIconSm = ZemAppIconSmall();
  wc.lpfnWndProc = ZemSetWndProc;
  wc.lpszClassName = L"ZEM_SettingsWnd";
  RegisterClassExW(&wc);
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"ZEM_MarketWnd";
  RegisterClassExW(&wc);
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = ZemMainWndProc;
  wc.lpszClassName = kZemWindowClass;
  return RegisterClassExW(&wc) != 0;
}

int ScaledOrDefault(double v) {
  return v >= -2147483647.0 && v <= 2147483647.0 ? static_cast<int>(v) : CW_USEDEFAULT;
}

void MessageLoop() {
  MSG msg;
  for (;;) {
    BOOL r = ZemGetLoopMessage(&msg);
    if (r == 0) break;
    if (r == -1) {
      PostQuitMessage(1);
      continue;
    }
    if (ZemPopupMenuPreTranslate(static_cast<void*>(&msg))) continue;  // the loop's form (popup_menu_loop.cpp)
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  ZemDebugLog("quit %d", static_cast<int>(msg.wParam));
  g_quitCode = static_cast<int>(msg.wParam);
}

}  // namespace

std::wstring ZemArgumentsAfterProgram(const std::wstring& cl) {
  size_t i = 0;
  if (!cl.empty() && cl[0] == L'"') {
    size_t q = cl.find(L'"', 1);
    i = q == std::wstring::npos ? cl.size() : q + 1;
  } else {
    while (i < cl.size() && cl[i] != L' ' && cl[i] != L'\t') ++i;
  }
  while (i < cl.size() && (cl[i] == L' ' || cl[i] == L'\t')) ++i;
  return cl.substr(i);
}

std::wstring ZemStripRelaunchMarker(const std::wstring& commandLine, bool* had) {
  std::wstring out = commandLine;
  size_t at = out.find(kZemRelaunchedArg);
  *had = at != std::wstring::npos;
  if (*had) {
    size_t len = wcslen(kZemRelaunchedArg);
    size_t from = at;
    while (from > 0 && out[from - 1] == L' ') --from;
    out.erase(from, at + len - from);
  }
  return out;
}

HWND ZemFindInstanceWindow() {
  HWND found = nullptr;
  EnumWindows(FindInstanceWindowProc, reinterpret_cast<LPARAM>(&found));
  return found;
}

static std::wstring (*g_commandLineLink)(const std::wstring&) = nullptr;

static std::wstring CommandLineLink(const std::wstring& commandLine) {
  return g_commandLineLink ? g_commandLineLink(commandLine) : ZemCommandLineToLink(commandLine);
}

void ZemSetCommandLineLinkRoute(std::wstring (*route)(const std::wstring&)) { g_commandLineLink = route; }
bool ZemCommandLineLinkRouteInstalled() { return g_commandLineLink != nullptr; }

int ZemHandOff(HWND window, const std::wstring& commandLine) {
  AllowSetForegroundWindow(ASFW_ANY);
  std::wstring link = CommandLineLink(commandLine);
  bool sent = false;
  if (!link.empty()) {
    std::string utf8 = ZemWideToUtf8(link);
    if (utf8.size() + 1 <= kZemMaxHandOffBytes) {
      COPYDATASTRUCT cds{};
      cds.dwData = kZemCopyDataTag;
      cds.cbData = static_cast<DWORD>(utf8.size() + 1);
      cds.lpData = utf8.data();
      DWORD_PTR result = 0;
      sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                                 SMTO_ABORTIFHUNG | SMTO_NOTIMEOUTIFNOTHUNG, 3000, &result) != 0 &&
             result != 0;
    }
  }
  if (!sent) PostMessageW(window, kZemWmActivate, 0, 0);
  return 0;
}

int ZemProgramEntry(HINSTANCE instance, const wchar_t* cmd, int show) {
  ZemCrashLogPrepare();
  AddVectoredExceptionHandler(1, ZemCrashHandler);
  zem_EnableException(0, nullptr);
  ZemSetUiThreadId(GetCurrentThreadId());
  std::wstring commandLine = ZemStripRelaunchMarker(cmd ? cmd : L"", &g_relaunched);
  for (;;) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kZemMutexName);
    DWORD error = GetLastError();
    if (mutex && error != ERROR_ALREADY_EXISTS) {
      if (!commandLine.empty()) g_pendingLink = CommandLineLink(commandLine);
      int code = ZemRun(instance, commandLine, show);
      CloseHandle(mutex);
      return code;
    }
    HWND window = ZemFindInstanceWindow();
    bool owned = false;
    if (mutex && !window) {
      for (int i = 0; i < 30 && !window; ++i) {
        DWORD wait = WaitForSingleObject(mutex, 100);
        if (wait != WAIT_TIMEOUT) {
          owned = true;
          break;
        }
        window = ZemFindInstanceWindow();
      }
    }
    if (owned) {
      // The other instance ended: this one is the first now.
      if (!commandLine.empty()) g_pendingLink = CommandLineLink(commandLine);
      int code = ZemRun(instance, commandLine, show);
      ReleaseMutex(mutex);
      CloseHandle(mutex);
      return code;
    }
    int code = window ? ZemHandOff(window, commandLine) : 0;
    if (mutex) CloseHandle(mutex);
    return code;
  }
}

int ZemRun(HINSTANCE instance, const std::wstring& commandLine, int show) {
  g_instance = instance;
  ZemSetActivityMarker(L"elevate-check");
  if (!ZemIsElevated() && GetEnvironmentVariableW(L"ZEM_NOELEVATE", nullptr, 0) == 0 && !g_relaunched)
    RelaunchElevated(GetCommandLineW());
  ZemSetActivityMarker(L"dpi-awareness");
  SetDpiAwareness();
  ZemSetActivityMarker(L"load-config");
  ZemSearchWindow::Create(true, 0);
  ZemInstallWindowConfigHost();
  ZemDebugLog("step config-host");
  ZemLoadConfig();
  ZemSetActivityMarker(L"i18n-init");
  ZemLoadAllLanguages();
  ZemSetActivityMarker(L"shell-hooks");
  ZemSetActivityMarker(L"com-init");
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  OleInitialize(nullptr);
  ZemSetActivityMarker(L"gfx-init");
  if (!ZemDrawingStart()) {
    ZemMessageBox(nullptr, ZemTr(L"错误.绘图引擎初始化失败"), ZemTr(L"通用词.错误"), MB_OK | MB_ICONERROR);
    OleUninitialize();
    return 0;
  }
  ZemSetActivityMarker(L"register-class");
  if (!RegisterClasses(instance)) return 0;
  ZemSetActivityMarker(L"create-window");
  ZemCreateMainWindow(instance, Contains(commandLine, L"--autostart") ? SW_HIDE : show);
  ZemSearchWindow* main = ZemSearchWindow::Main();
  zem_engine* engine = ZemEngine();
  if (!main || !main->hwnd || !engine) {
    ZemDrawingStop();
    OleUninitialize();
    return 0;
  }
  ZemDoubleCtrlHookStart();
  ZemPluginsStart();
  ZemSetActivityMarker(L"post-create:load-submit");
  std::wstring index = ZemExeDir() + L"\\zem_db.dat";
  DeleteFileW((index + L".tmp").c_str());
  std::string indexUtf8 = ZemWideToUtf8(index);
  int loaded = zem_db_Load(engine, indexUtf8.c_str(), 1);
  ZemSetLoadResultMarker(loaded);
  ZemSearchWindow* cur = ZemSearchWindow::Cur() ? ZemSearchWindow::Cur() : main;
  if (loaded == 0) {
    ZemSetStatusKey(cur, L"状态栏.正在加载数据库");
  } else {
    bool fields[7];
    std::wstring selection;
    ZemRememberedRebuild(fields, &selection);
    ZemBuildIndex(cur, L"状态栏.正在建立索引", fields, selection);
  }
  ZemDebugLog("status %s", ZemWideToUtf8(cur->statusText).c_str());
  cur->Invalidate();
  ZemSetActivityMarker(L"post-create:url-apply");
  if (!g_pendingLink.empty()) {
    std::wstring message = ZemUrlExecute(g_pendingLink);
    if (!message.empty()) ZemShowNotice(main->hwnd, message, 2, ZemScale(1));
    g_pendingLink.clear();
  }
  ZemSetActivityMarker(L"message-loop");
  MessageLoop();
  ZemSetActivityMarker(L"shutdown");
  ZemDrawingStop();
  OleUninitialize();
  return g_quitCode;
}

ZemStartRect ZemMainWindowStartRect(bool saved, int left, int top, int w, int h, int dpi, int screen,
                                    bool (*onMonitor)(int x, int y)) {
  const double scale = screen / 96.0;
  int width = ScaledOrDefault(1250 * scale), height = ScaledOrDefault(780 * scale);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  if (saved && w >= 400 && h >= 300) {
    x = left;
    y = top;
    width = w;
    height = h;
    if (dpi > 0 && dpi != screen) {
      double f = static_cast<double>(screen) / dpi;
      x = ScaledOrDefault(x * f);
      y = ScaledOrDefault(y * f);
      width = ScaledOrDefault(width * f);
      height = ScaledOrDefault(height * f);
    }
  }
  if (!(x == CW_USEDEFAULT && y == CW_USEDEFAULT)) {
    if (width < 400 || height < 300 || x < -10000 || y < -10000) {
      x = y = CW_USEDEFAULT;
      width = ScaledOrDefault(1250 * scale);
      height = ScaledOrDefault(780 * scale);
    } else if (onMonitor && !onMonitor(x + width / 2, y + height / 2)) {
      x = y = CW_USEDEFAULT;
    }
  }
  return ZemStartRect{x, y, width, height};
}

void ZemCreateMainWindow(HINSTANCE instance, int show) {
  int left = 0, top = 0, w = 0, h = 0, dpi = 0;
  const bool saved = ZemConfigMainRect(&left, &top, &w, &h, &dpi);
  const ZemStartRect r = ZemMainWindowStartRect(saved, left, top, w, h, dpi, ZemGetDpi(nullptr), [](int x, int y) {
    return MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL) != nullptr;
  });
  const int x = r.x, y = r.y, width = r.width, height = r.height;
  CreateWindowExW(0, kZemWindowClass, ZemTr(L"应用.名称").c_str(), kWindowStyle, x, y, width, height, nullptr,
                  nullptr, instance, nullptr);
  ZemSearchWindow* cur = ZemSearchWindow::Cur();
  if (cur && cur->hwnd) {
    ShowWindow(cur->hwnd, show);
    ZemSetActivityMarker(L"show-window");
  }
}

int ZemStartDrawingBackEnd(int setting, const ZemBackEndStarters& s) {
  if (setting == 1) {
    if (s.gdiplus && s.gdiplus()) return 1;
    if (s.settingToDirect2D) s.settingToDirect2D();
    return s.direct2d && s.direct2d() ? 2 : 0;
  }
  if (!s.direct2d || !s.direct2d()) return 0;
  if (!s.direct2dDrawsText || s.direct2dDrawsText() || !s.stopDirect2D) return 2;
  s.stopDirect2D();
  if (s.gdiplus && s.gdiplus()) return 1;
  return s.direct2d() ? 2 : 0;
}

ZemStartRect ZemFurtherWindowStartRect(const ZemFurtherWindowFacts& f) {
  const double scale = f.screenDpi / 96.0;
  int originX = CW_USEDEFAULT, originY = CW_USEDEFAULT;
  if (f.mainKnown) {
    originX = f.main.left + 28 * f.records;
    originY = f.main.top + 28 * f.records;
  }
  int x = originX, y = originY;
  int width = ScaledOrDefault(1250 * scale), height = ScaledOrDefault(780 * scale);
  if (!f.newProfile && f.saved && f.width >= 400 && f.height >= 300) {
    x = f.left;
    y = f.top;
    width = f.width;
    height = f.height;
    if (f.savedDpi > 0 && f.savedDpi != f.screenDpi) {
      const double k = static_cast<double>(f.screenDpi) / f.savedDpi;
      x = ScaledOrDefault(x * k);
      y = ScaledOrDefault(y * k);
      width = ScaledOrDefault(width * k);
      height = ScaledOrDefault(height * k);
    }
  } else if (f.currentKnown) {
    width = std::max(f.currentWidth, ScaledOrDefault(400 * scale));
    height = std::max(f.currentHeight, ScaledOrDefault(300 * scale));
  }
  if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) return ZemStartRect{x, y, width, height};
  RECT area{};
  if (f.workArea && f.workArea(x + width / 2, y + height / 2, &area)) {
    if (f.newProfile && f.mainKnown && (x + width > area.right - 8 || y + height > area.bottom - 8)) {
      x = f.main.left;
      y = f.main.top;
    }
  } else if (!f.newProfile) {
    x = originX;
    y = originY;
  }
  return ZemStartRect{x, y, width, height};
}

void ZemNewSearchWindow(int profileIndex) {
  ZemSearchWindow* cur = ZemSearchWindow::Cur();
  if (ZemEngineIsScanning()) {
    if (cur && cur->hwnd) ZemShowNotice(cur->hwnd, ZemTr(L"提示.扫描中禁止新建窗口"), 2, ZemScale(1));
    return;
  }
  ZemFurtherWindowFacts f;
  f.screenDpi = ZemGetDpi(nullptr);
  f.records = ZemSearchWindow::Count();
  ZemSearchWindow* main = ZemSearchWindow::Main();
  f.mainKnown = main && main->hwnd && GetWindowRect(main->hwnd, &f.main);
  const ZemWindowProfile* p = profileIndex >= 0 ? ZemProfileAt(profileIndex) : nullptr;
  f.newProfile = !p;
  if (p && p->hasRect) {
    f.saved = true;
    f.left = p->rectX;
    f.top = p->rectY;
    f.width = p->rectWidth;
    f.height = p->rectHeight;
    f.savedDpi = p->rectDpi;
  }
  RECT cr;
  if (cur && cur->hwnd && !IsZoomed(cur->hwnd) && !IsIconic(cur->hwnd) && GetWindowRect(cur->hwnd, &cr)) {
    f.currentKnown = true;
    f.currentWidth = cr.right - cr.left;
    f.currentHeight = cr.bottom - cr.top;
  }
  f.workArea = [](int x, int y, RECT* area) {
    HMONITOR m = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONULL);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!m || !GetMonitorInfoW(m, &info)) return false;
    *area = info.rcWork;
    return true;
  };
  const ZemStartRect r = ZemFurtherWindowStartRect(f);
  for (int i = ZemSearchWindow::Count() - 1; i >= 1; --i) {
    ZemSearchWindow* w = ZemSearchWindow::At(i);
    if (w && !w->hwnd) w->Remove();
  }
  if (ZemSearchWindow::Count() >= kZemMaxWindows) {
    if (cur && cur->hwnd) ZemShowNotice(cur->hwnd, ZemTr(L"提示.窗口数上限"), 2, ZemScale(1));
    return;
  }
  // A new window gets a profile of its own, appended to the list.
  const int index = p ? profileIndex : ZemProfileCount();
  ZemSearchWindow::Create(false, index);
  HWND hwnd = CreateWindowExW(0, kZemWindowClass, ZemTr(L"应用.名称").c_str(), kWindowStyle, r.x, r.y, r.width,
                              r.height, nullptr, nullptr, g_instance, nullptr);
  if (hwnd) {
    const DWORD self = GetCurrentThreadId();
    HWND fg = GetForegroundWindow();
    const DWORD other = fg ? GetWindowThreadProcessId(fg, nullptr) : 0;
    const bool attach = other && other != self && AttachThreadInput(self, other, TRUE);
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    if (attach) AttachThreadInput(self, other, FALSE);
  }
}
