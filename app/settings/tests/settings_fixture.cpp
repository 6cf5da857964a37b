/*
 * Gives the settings tests a common starting state and clears it afterwards, because the state
 * record, window list, language table and edit boxes outlive a single test. SetUp empties the
 * window list before it creates the main window and makes it current. TearDown destroys live
 * windows before it releases device resources and resets the records. MakeWindow supplies a plain
 * surface for tests that don't open the real settings window.
 */
#include "app/settings/tests/settings_fixture.h"

#include "app/config/user_data.h"
#include "app/settings/settings.h"
#include "app/base/localisation.h"
#include "app/base/win32.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"

void SettingsTest::SetUp() {
  ZemUseRecordingBackEnd();
  // The edit boxes lay text out only with a text factory (the recording back end needs none of its own).
  if (!ZemTextFactory) ZemTextFactory = new ZemHandle(nullptr);
  ZemDefaultPalette(&ZemCurrentPalette);
  ZemResetWindowsForTests();
  ZemSettingsStateInit();
  ZemSetClientSizeForTests(false);
  main = ZemSearchWindow::Create(true, 0);
  main->name = L"默认窗口";
  ZemSearchWindow::SetCur(main);
  ZemSetRegisterPage(kFixturePage, &FixturePageBuilder);
  ZemReadRules() = ZemFileReadRuleSet{};
  ZemReadRules().allow = {{L"*.txt", L"", 0}, {L"D:\\notes\\*", L"", 20}, {L"*.md", L"文档", 0}};
  ZemReadRules().block = {{L"*.log", L"", 0}};
}

void SettingsTest::TearDown() {
  ZemSettingsState& s = ZemSettings();
  // After MakeWindow both handles name one window, so IsWindow stops the second destroy from using
  // a dead handle.
  if (s.hwnd && IsWindow(s.hwnd)) DestroyWindow(s.hwnd);
  if (window && IsWindow(window)) DestroyWindow(window);
  window = nullptr;
  ZemSetReleaseDeviceResources();
  ZemCategoryEditBoxes().clear();
  ZemAliasEditBoxes().clear();
  ZemFavoriteEditBoxes().clear();
  ZemSettingsStateInit();
  ZemSetClientSizeForTests(false);
  ZemSetRegisterPage(kFixturePage, nullptr);
  ZemLanguageTables()[0].clear();
  ZemResetWindowsForTests();
}

HWND SettingsTest::MakeWindow(int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemSettingsTestSurface";
  // Fails harmlessly from the second call on: the class is already registered and stays usable.
  RegisterClassW(&wc);
  RECT r{0, 0, width, height};
  AdjustWindowRect(&r, WS_POPUP, FALSE);
  window = CreateWindowExW(0, L"ZemSettingsTestSurface", L"", WS_POPUP, 0, 0, r.right - r.left, r.bottom - r.top,
                           nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ZemSettings().hwnd = window;
  return window;
}
