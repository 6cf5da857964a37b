// Test support: the space map window in this process over the fixture
// drive M:, with a host table that records what the map asks of the host.
// Messages are sent by the tests; timers never fire on their own.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plugins/diskatlas/data/folders.h"
#include "plugins/diskatlas/paint/paint.h"
#include "plugins/diskatlas/pathbox/pathbox.h"
#include "plugins/diskatlas/popup/popup.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/tests/drive_fixture.h"
#include "plugins/diskatlas/window/window.h"
#include "zemlok.h"

namespace diskatlas {

// What the host was asked.
struct HostCalls {
  std::map<std::string, std::string> data;
  std::vector<std::string> clipboard;
  struct Open {
    ZemWindowToken token;
    uint32_t id;
    int32_t locate;
  };
  std::vector<Open> opened;
  std::vector<std::string> config;
};
HostCalls& Host();

class MapWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_NE(engine_ = StartDriveEngine(), nullptr); }
  static void TearDownTestSuite() { StopDriveEngine(engine_); }
  void SetUp() override {
    State() = PluginState();
    api_.abi = 4;
    api_.size = 272;
    api_.DataWrite = [](ZemPluginHandle*, const char* name, const void* data, int32_t length) -> int32_t {
      Host().data[name] = std::string(static_cast<const char*>(data), length);
      return 0;
    };
    api_.ClipboardSetText = [](ZemPluginHandle*, const char* text) -> int32_t {
      Host().clipboard.push_back(text);
      return 1;
    };
    api_.OpenFile = [](ZemPluginHandle*, ZemWindowToken token, uint32_t id, int32_t locate) -> int32_t {
      Host().opened.push_back({token, id, locate});
      return 1;
    };
    State().api = &api_;
    State().configSet = [](ZemPluginHandle*, const char* json) -> int32_t {
      Host().config.push_back(json);
      return 0;
    };
    State().callerWindow = 7;
    State().sideBarCollapsed = true;
    Host() = HostCalls();
  }
  void TearDown() override {
    SetDriveSource(nullptr);
    SetDoDragDrop(nullptr);
    SetImeResultReader(nullptr);
    DestroySpaceMapWindow();
    Pump();
    PinEngineState(-1);
    zem_SetDefaultEngine(engine_);
    State() = PluginState();
  }
  // Posted messages dispatched; timers are the test's to send.
  static void Pump() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE))
      if (m.message != WM_TIMER) DispatchMessageW(&m);
  }
  static HWND Hwnd() { return Win().hwnd; }
  static void Timer(UINT_PTR id) { SendMessageW(Hwnd(), WM_TIMER, id, 0); }
  // The load timer until the view is shown.
  static void Load() {
    for (int i = 0; i < 4 && View().loading; ++i) Timer(7);
  }
  static void Open(const std::wstring& path) {
    ASSERT_TRUE(CreateSpaceMapWindow(path));
    Pump();
    Load();
  }
  static void Send(UINT msg, int x, int y, WPARAM keys = 0) { SendMessageW(Hwnd(), msg, keys, MAKELPARAM(x, y)); }
  static void Click(int x, int y, WPARAM keys = 0) {
    Send(WM_LBUTTONDOWN, x, y, keys | MK_LBUTTON);
    Send(WM_LBUTTONUP, x, y, keys);
  }
  static void XButton(int button) {
    SendMessageW(Hwnd(), WM_XBUTTONUP, MAKEWPARAM(0, button), 0);
    Load();
  }
  // The client point in the middle of row i of the open list.
  static POINT RowPoint(size_t i) {
    const PopupList& list = Popup();
    const float s = Win().s;
    float y = list.rect.y + 5 * s;
    for (size_t k = 0; k < i; ++k) y += list.rows[k].separator ? 9 * s : 32 * s;
    return POINT{static_cast<LONG>(list.rect.x + list.rect.w / 2), static_cast<LONG>(y + 16 * s)};
  }
  static void ChooseRow(size_t i) {
    POINT p = RowPoint(i);
    Send(WM_MOUSEMOVE, p.x, p.y);
    Send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    Send(WM_LBUTTONUP, p.x, p.y);
  }
  static const MapTile* Tile(const std::wstring& path) {
    for (const MapTile& t : View().tiles)
      if (t.node->path == path) return &t;
    return nullptr;
  }
  static POINT Centre(const MapTile* t) {
    return POINT{static_cast<LONG>(t->rect.x + t->rect.w / 2), static_cast<LONG>(t->rect.y + t->rect.h / 2)};
  }
  static float TopOfTiles() {
    float top = 1e9f;
    for (const MapTile& t : View().tiles) top = std::min(top, t.rect.y);
    return top;
  }
  // The window as it paints now, against a golden.
  static void ExpectPicture(const char* golden) {
    ComputeViewGeometry();
    RECT rc;
    GetClientRect(Hwnd(), &rc);
    PaintScene scene;
    FillPaintScene(&scene);
    ZemImage image = PaintedImage(&scene, rc.right, rc.bottom);
    if (ZemTestFontsReplaced()) EXPECT_TRUE(ZemMatchesGoldenIn(kGoldens, image, golden)) << golden;
  }
  static zem_engine* engine_;
  ZemHostApi api_{};
};


}  // namespace diskatlas
