// The proxy window, its menu commands and state questions, and the command
// lines: their queue, tokens and options.
#include <deque>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/proxy/proxy.h"
#include "plugins/ipccompat/service/host_calls.h"
#include "plugins/ipccompat/service/service.h"
#include "plugins/ipccompat/window/window.h"

namespace ipccompat {
namespace {

const wchar_t kProxyClass[] = L"DEZAVOZARE";

std::deque<std::pair<uint32_t, std::wstring>> g_commandLines;  // UI thread only

void ToggleFlags(uint32_t bits) {
  std::atomic<uint32_t>& f = Svc().proxySearchFlags;
  f.store(f.load() ^ bits);
}
void SetFlags(uint32_t bits) {
  std::atomic<uint32_t>& f = Svc().proxySearchFlags;
  f.store(f.load() | bits);
}
void ClearFlags(uint32_t bits) {
  std::atomic<uint32_t>& f = Svc().proxySearchFlags;
  f.store(f.load() & ~bits);
}

// A host window setting read as a boolean, with its default.
bool Setting(const std::string& settings, const char* key, bool fallback) {
  return JsonGetBoolRaw(settings, key, fallback);
}

void ToggleSetting(const char* key, bool fallback) {
  const bool on = Setting(ReadMainWindowSettings(), key, fallback);
  HostSettingsSet(("{\"" + std::string(key) + "\":" + (on ? "false" : "true") + "}").c_str());
}

// The Dezavozare flag bit of menu ids 40060-40066 and their set/clear rows.
const uint32_t kMenuBits[5] = {1, 2, 4, 8, 16};

std::wstring Lower(const std::wstring& t) { return LowerAsciiWide(t); }

std::vector<std::wstring> Tokens(const std::wstring& line) {
  std::vector<std::wstring> out;
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; };
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && blank(line[i])) ++i;
    if (i >= line.size()) break;
    if (line[i] == L'"') {
      const size_t close = line.find(L'"', i + 1);
      const size_t end = close == std::wstring::npos ? line.size() : close;
      out.push_back(line.substr(i + 1, end - i - 1));
      i = close == std::wstring::npos ? line.size() : close + 1;
    } else {
      size_t end = i;
      while (end < line.size() && !blank(line[end])) ++end;
      out.push_back(line.substr(i, end - i));
      i = end;
    }
  }
  return out;
}

int FilterByName(const std::wstring& n) {
  static const std::pair<const wchar_t*, int> rows[] = {
      {L"dezavozare", 0}, {L"all", 0},        {L"audio", 1},   {L"compressed", 2}, {L"archive", 2},
      {L"document", 3},   {L"doc", 3},        {L"executable", 4}, {L"exe", 4},     {L"folder", 5},
      {L"picture", 6},    {L"image", 6},      {L"video", 7}};
  for (const auto& r : rows)
    if (n == r.first) return r.second;
  return -1;
}

int SortByName(const std::wstring& n) {
  static const std::pair<const wchar_t*, int> rows[] = {
      {L"name", 1},     {L"path", 3},           {L"size", 6},      {L"extension", 7},     {L"ext", 7},
      {L"type", 9},     {L"modified", 14},      {L"date-modified", 14}, {L"created", 12}, {L"date-created", 12},
      {L"accessed", 24}, {L"date-accessed", 24}, {L"attributes", 15}, {L"run-count", 20}};
  for (const auto& r : rows)
    if (n == r.first) return r.second;
  return -1;
}

void RunCommandLine(uint32_t showCommand, const std::wstring& line) {
  ServiceState& svc = Svc();
  const std::vector<std::wstring> tokens = Tokens(line);
  uint32_t setMask = 0, clearMask = 0;
  std::wstring text;
  bool newWindow = false;
  auto append = [&text](const std::wstring& t) {
    if (!text.empty()) text += L' ';
    text += t;
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const std::wstring& t = tokens[i];
    if (t.empty()) continue;
    if (t[0] != L'-') {
      append(t);
      continue;
    }
    const std::wstring o = Lower(t);
    const bool hasNext = i + 1 < tokens.size();
    if (o == L"-search" || o == L"-s") {
      if (hasNext) append(tokens[++i]);
    } else if (o == L"-newwindow") {
      newWindow = true;
    } else if (o == L"-matchcase") {
      setMask |= 1;
    } else if (o == L"-wholeword") {
      setMask |= 2;
    } else if (o == L"-matchpath") {
      setMask |= 4;
    } else if (o == L"-regex") {
      setMask |= 8;
    } else if (o == L"-prefix") {
      setMask |= 32;
    } else if (o == L"-suffix") {
      setMask |= 64;
    } else if (o == L"-noprefix") {
      clearMask |= 32;
    } else if (o == L"-nosuffix") {
      clearMask |= 64;
    } else if (o == L"-ignore-punctuation" || o == L"-ignore-whitespace") {
      LogLine(1, "命令行开关 " + WideToUtf8(o) + " 不支持 (引擎无文本归一化), 已忽略");
    } else if (o == L"-filter") {
      if (hasNext) {
        const int f = FilterByName(Lower(tokens[++i]));
        if (f >= 0) svc.proxyFilter.store(static_cast<uint32_t>(f));
      }
    } else if (o == L"-sort") {
      if (hasNext) {
        const int s = SortByName(Lower(tokens[++i]));
        if (s >= 0) svc.proxySort.store(static_cast<uint32_t>(s));
      }
    }
  }
  if (setMask || clearMask) svc.proxySearchFlags.store((svc.proxySearchFlags.load() | setMask) & ~clearMask);
  int64_t token = 0;
  if (newWindow) HostWindowCreate(&token);
  HostSetSearchText(token, WideToUtf8(text));
  if (showCommand) HostShowMainWindow();
}

}  // namespace

bool CreateSearchProxyWindow() {
  ServiceState& svc = Svc();
  if (svc.proxyWindow && IsWindow(svc.proxyWindow)) return true;
  if (FindWindowW(kProxyClass, nullptr)) return false;
  HWND w = CreateHiddenIpcWindow(kProxyClass, SearchProxyWndProc);
  if (!w) return false;
  svc.proxyWindow = w;
  AllowIpcMessages(w);
  return true;
}

void DestroySearchProxyWindow() {
  ServiceState& svc = Svc();
  if (svc.proxyWindow) DestroyWindow(svc.proxyWindow);
  svc.proxyWindow = nullptr;
}

LRESULT CALLBACK SearchProxyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE: return 0;
    case WM_COMMAND: return HandleProxyCommand(wParam);
    case WM_USER: return HandleProxyStateQuery(wParam);
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}

LRESULT HandleProxyCommand(WPARAM wParam) {
  if (!IsServiceActive()) return 0;
  ServiceState& svc = Svc();
  const uint32_t id = static_cast<uint32_t>(wParam & 0xFFFF);
  static const uint32_t kSorts[13] = {1, 3, 6, 7, 9, 14, 12, 15, 17, 20, 22, 24, 26};
  switch (id) {
    case 40001: case 40010: {
      int64_t token = 0;
      HostWindowCreate(&token);
      return 1;
    }
    case 40006: case 40011: case 40013: HostWindowCmd("dismiss"); return 1;
    case 40007: case 40008: case 42000: HostShowMainWindow(); return 1;
    case 40036: HostWindowCmd("refresh"); return 1;
    case 40039: ToggleSetting("显示状态栏", true); return 1;
    case 40040: HostWindowCmd("back"); return 1;
    case 40041: HostWindowCmd("forward"); return 1;
    case 40042: HostSettingsSet("{\"置顶\":false}"); return 1;
    case 40043: HostSettingsSet("{\"置顶\":true}"); return 1;
    case 40051: HostSettingsSet("{\"视图\":\"details\"}"); return 1;
    case 40055: ToggleSetting("预览", false); return 1;
    case 40060: case 40061: case 40062: case 40063: ToggleFlags(kMenuBits[id - 40060]); return 1;
    case 40066: ToggleFlags(16); return 1;
    case 40074:
      if (!HostSettingsWindowOpen()) HostWindowCmd("openSettings");
      return 1;
    case 40098: HostSettingsSet("{\"预览\":true}"); return 1;
    case 40099: HostSettingsSet("{\"预览\":false}"); return 1;
    case 40100: HostSettingsSet("{\"显示状态栏\":true}"); return 1;
    case 40101: HostSettingsSet("{\"显示状态栏\":false}"); return 1;
    default: break;
  }
  if (id >= 40106 && id <= 40110) return SetFlags(kMenuBits[id - 40106]), 1;
  if (id >= 40111 && id <= 40115) return ClearFlags(kMenuBits[id - 40111]), 1;
  if (id == 40116) return svc.proxyFilter.store(0), 1;
  if (id >= 40117 && id <= 40123) return svc.proxyFilter.store(id - 40116), 1;
  if (id >= 40124 && id <= 40130) return svc.proxyFilter.store(id - 40123), 1;
  if (id >= 41300 && id <= 41312) return svc.proxySort.store(kSorts[id - 41300]), 1;
  return 0;
}

LRESULT HandleProxyStateQuery(WPARAM wParam) {
  if (!IsServiceActive()) return 0;
  ServiceState& svc = Svc();
  const uint32_t flags = svc.proxySearchFlags.load();
  const std::string s = ReadMainWindowSettings();
  auto bit = [flags](uint32_t b) -> LRESULT { return (flags & b) ? 1 : 0; };
  switch (wParam) {
    case 500: return bit(1);
    case 501: return bit(2);
    case 502: return bit(4);
    case 503: return bit(16);
    case 504: return bit(8);
    case 505: return Setting(s, "显示筛选框", false) ? 1 : 0;
    case 506: return Setting(s, "预览", false) ? 1 : 0;
    case 507: return Setting(s, "显示状态栏", true) ? 1 : 0;
    case 508: {
      std::string view;
      return JsonGetRaw(s, "视图", &view) && view == "details" ? 1 : 0;
    }
    case 510: return svc.proxySort.load();
    case 511: return Setting(s, "置顶", false) ? 1 : 0;
    case 512: return svc.proxyFilter.load();
    case 514: return bit(32);
    case 515: return bit(64);
    case 516: case 518: return 1;
    default: return 0;
  }
}

bool QueueCommandLine(uint32_t showCommand, const std::wstring& commandLine) {
  if (g_commandLines.size() >= kMaxQueuedCommandLines) return false;
  g_commandLines.emplace_back(showCommand, commandLine);
  return true;
}

bool DropLastCommandLine() {
  if (g_commandLines.empty()) return false;
  g_commandLines.pop_back();
  return true;
}

void ClearCommandLines() { g_commandLines.clear(); }

void RunQueuedCommandLines() {
  if (g_commandLines.empty()) return;
  std::pair<uint32_t, std::wstring> entry = std::move(g_commandLines.front());
  g_commandLines.pop_front();
  if (!IsServiceActive()) return;
  RunCommandLine(entry.first, entry.second);
}

}  // namespace ipccompat
