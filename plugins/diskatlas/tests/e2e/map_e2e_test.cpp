// The space map inside tolvar.exe: the installed plug-in, switched on in the
// configuration, opened from a folder row's context menu.
#include <winsock2.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

constexpr int kStartMs = 60000;

// Further configuration fields (JSON members) may follow the two the goldens need.
void EnableTheMap(const std::string& moreSettings = "") {
  CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                             "{\"插件\":[{\"标识\":\"diskatlas\",\"启用\":true}]}"));
  // The goldens are taken with the side bar collapsed.
  CreateDirectoryW((ZemE2eFolder() + L"\\plugins\\diskatlas\\data").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\plugins\\diskatlas\\data\\配置",
                             "{\"排序\":\"0\",\"侧栏收起\":\"1\"" + moreSettings + "}"));
}

// An evaluation service on 127.0.0.1 that takes one request and never answers.
class SilentService {
 public:
  SilentService() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof at;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&at), size) == 0 && listen(listener_, 4) == 0 &&
        getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size) == 0)
      port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] {
      connection_ = accept(listener_, nullptr, nullptr);
      char head[4096];
      if (connection_ != INVALID_SOCKET && recv(connection_, head, sizeof head, 0) > 0) asked_ = true;
    });
  }
  ~SilentService() {
    closesocket(listener_);
    thread_.join();
    if (connection_ != INVALID_SOCKET) closesocket(connection_);
    WSACleanup();
  }
  int Port() const { return port_; }
  bool AwaitRequest(int ms) {
    for (int waited = 0; waited < ms && !asked_; waited += 50) Sleep(50);
    return asked_;
  }

 private:
  SOCKET listener_ = INVALID_SOCKET, connection_ = INVALID_SOCKET;
  int port_ = 0;
  std::atomic<bool> asked_{false};
  std::thread thread_;
};

// The milliseconds the program's log shows from the first plug-in's shutdown
// to the next step of the exit; -1 when the log holds neither.
int64_t PluginShutdownMs(const std::string& log) {
  int64_t first = -1;
  size_t at = 0;
  while (at < log.size()) {
    size_t end = log.find('\n', at);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(at, end - at);
    at = end + 1;
    const bool shutdown = line.find(" marker plugin-shutdown") != std::string::npos;
    if (first < 0 && !shutdown) continue;
    const int64_t ms = _strtoi64(line.c_str(), nullptr, 10);
    if (first < 0) {
      first = ms;
    } else if (!shutdown) {
      return ms - first;
    }
  }
  return -1;
}

HWND WaitForMap(unsigned long pid, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    if (HWND h = ZemE2eFindWindow(pid, L"ZemSpaceMapWnd", true)) return h;
    Sleep(100);
  }
  return nullptr;
}

// Also: a tile clicked with the service agreed to sends its path; the map
// closed while the service holds the request, the program still ends at once.
TEST(E2E, OpenDirFromAFolderRowsMenuOpensThatFoldersMap) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  SilentService service;
  ASSERT_GT(service.Port(), 0);
  ASSERT_NO_FATAL_FAILURE(EnableTheMap(",\"评估服务主机\":\"127.0.0.1:" + std::to_string(service.Port()) + "\""));
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\plugins\\diskatlas\\data\\已同意隐私条款", "1"));
  // The consent names the host it was given for.
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\plugins\\diskatlas\\data\\已同意的评估服务主机",
                             "127.0.0.1:" + std::to_string(service.Port()) + "\n"));
  ZemE2eProgram p;
  ASSERT_TRUE(p.Start());
  std::string log;
  ASSERT_TRUE(ZemE2eWaitForLog("marker plugin-load:diskatlas", kStartMs, &log)) << log;
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
  HWND h = ZemE2eFindMain(p.Id());
  ASSERT_NE(h, nullptr);
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  ASSERT_GT(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  ZemE2eType(h, L"Videos");
  ASSERT_EQ(ZemE2eWaitSearchesSettled(10000), 1) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_EQ(ZemE2eFindWindow(p.Id(), L"ZemSpaceMapWnd"), nullptr);
  // The plug-in's one folder item is the last entry of the only row's menu.
  Sleep(300);
  ASSERT_TRUE(ZemE2eChooseFromRowMenu(h, 1, 400, 84)) << ZemE2eReadAll(ZemE2eLogPath());
  HWND map = WaitForMap(p.Id(), 10000);
  ASSERT_NE(map, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  wchar_t title[64] = {0};
  GetWindowTextW(map, title, 64);
  EXPECT_STREQ(title, L"Tolvar · 空间地图");
  RECT rc;
  GetClientRect(map, &rc);
  EXPECT_EQ(rc.right, 1148);
  EXPECT_EQ(rc.bottom, 798);
  // Y:\Videos below its drive root: the back band, 2023 and Kyoto nested in it.
  if (ZemTestFontsReplaced()) {
    // The pointer away from the tiles: no hover mark.
    POINT title{600, 20};
    ClientToScreen(map, &title);
    SetCursorPos(title.x, title.y);
    PostMessageW(map, WM_MOUSEMOVE, 0, MAKELPARAM(600, 20));
    Sleep(1500);  // the listing runs 30 ms after the progress text is shown
    bool matched = false;
    for (int tries = 0; tries < 40 && !matched; ++tries) {
      Sleep(250);
      ZemImage shot;
      ASSERT_TRUE(ZemCaptureWindow(map, &shot));
      matched = ZemMatchesGoldenIn(ZemE2eDir(), shot, "diskatlas_videos");
    }
    EXPECT_TRUE(matched);
  }
  // A plain click on the tile 2023 (its header band) asks the service.
  PostMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(100, 139));
  PostMessageW(map, WM_LBUTTONUP, 0, MAKELPARAM(100, 139));
  EXPECT_TRUE(service.AwaitRequest(10000));
  // Its close button ends the window; the program goes on.
  PostMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1148 - 25, 20));
  PostMessageW(map, WM_LBUTTONUP, 0, MAKELPARAM(1148 - 25, 20));
  for (int i = 0; i < 50 && IsWindow(map); ++i) Sleep(100);
  EXPECT_FALSE(IsWindow(map));
  EXPECT_EQ(ZemE2eExit(p, h), 0);
  const std::string exitLog = ZemE2eReadAll(ZemE2eLogPath());
  const int64_t shutdownMs = PluginShutdownMs(exitLog);
  EXPECT_GE(shutdownMs, 0) << exitLog;
  EXPECT_LT(shutdownMs, 1500) << "the exit waited for the request the service holds";
}

std::wstring ClipboardText() {
  std::wstring text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) text = p;
    GlobalUnlock(h);
  }
  CloseClipboard();
  return text;
}

void ClickAt(HWND map, int x, int y) {
  PostMessageW(map, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  PostMessageW(map, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  PostMessageW(map, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  Sleep(400);
}

// The map of Y:\Videos opened from its row, as the case above does.
HWND OpenVideosMap(ZemE2eProgram& p, HWND* main) {
  std::string log;
  if (!ZemE2eWaitForLog("index-ready", kStartMs, &log)) return nullptr;
  HWND h = ZemE2eFindMain(p.Id());
  if (!h) return nullptr;
  *main = h;
  SetWindowPos(h, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
  if (ZemE2eWaitSearchesDone(10000) <= 0) return nullptr;
  ZemE2eType(h, L"Videos");
  if (ZemE2eWaitSearchesSettled(10000) != 1) return nullptr;
  Sleep(300);
  if (!ZemE2eChooseFromRowMenu(h, 1, 400, 84)) return nullptr;
  HWND map = WaitForMap(p.Id(), 10000);
  Sleep(1500);  // the listing runs 30 ms after the progress text is shown
  return map;
}

// The tile menu's 复制路径 on the folder 2023 puts its path on the real
// clipboard through the host; the sort list's choice is kept in the
// plug-in's configuration over a restart.
TEST(E2E, TheTileMenuCopiesAPathAndTheSortChoiceOutlivesARestart) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  ASSERT_NO_FATAL_FAILURE(EnableTheMap());
  {
    ZemE2eProgram p;
    ASSERT_TRUE(p.Start());
    HWND h = nullptr;
    HWND map = OpenVideosMap(p, &h);
    ASSERT_NE(map, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
    // The header band of 2023 lies below the back band (client y 128 to 150).
    POINT at{100, 139};
    POINT screen = at;
    ClientToScreen(map, &screen);
    PostMessageW(map, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(map), MAKELPARAM(screen.x, screen.y));
    Sleep(400);
    // 复制路径, the fifth row: 5 + 3 rows of 32 + a separator of 9 below the menu's top.
    ClickAt(map, at.x + 40, at.y + 5 + 96 + 9 + 16);
    std::wstring copied;
    for (int i = 0; i < 30 && copied != L"Y:\\Videos\\2023"; ++i) {
      Sleep(100);
      copied = ClipboardText();
    }
    EXPECT_EQ(copied, L"Y:\\Videos\\2023");
    // The sort button, then its third row (按子文件数).
    ClickAt(map, 950, 72);
    ClickAt(map, 960, 59 + 26 + 2 + 5 + 64 + 16);
    ASSERT_EQ(ZemE2eExit(p, h), 0);
  }
  const std::wstring stored = ZemE2eFolder() + L"\\plugins\\diskatlas\\data\\配置";
  auto compact = [&] {
    std::string text = ZemE2eReadAll(stored), out;
    for (char c : text)
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') out += c;
    return out;
  };
  EXPECT_NE(compact().find("\"排序\":\"2\""), std::string::npos) << compact();
  {
    ZemE2eProgram p;
    ASSERT_TRUE(p.Start());
    HWND h = nullptr;
    for (int waited = 0; waited < kStartMs && !(h = ZemE2eFindMain(p.Id())); waited += 100) Sleep(100);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ZemE2eWaitForLog("marker plugin-load:diskatlas", kStartMs));
    ASSERT_EQ(ZemE2eExit(p, h), 0);
  }
  EXPECT_NE(compact().find("\"排序\":\"2\""), std::string::npos) << compact();
}

}  // namespace
