// Shared set-up of the box, strip and layout tests: the core's, with one
// current window of 1000 x 600 client pixels without a window handle and a
// result, the recording back end with the shared text formats, a recording
// clipboard and key state, and the fakes reset.
#pragma once
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/layout/box_mouse.h"
#include "app/searchbox/layout/capsule_strip.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/tests/box_fakes.h"
#include "app/core/tests/core_fixture.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "zemlok.h"

// The box window's engine and result (a test may swap in an engine of its own).
void BoxFixtureEngine(zem_engine* engine);
bool BoxFixtureResult(ZemSearchWindow* w);
void BoxFixtureReleaseResult(ZemSearchWindow* w);

struct BoxKeys {
  std::set<unsigned> held;
};
inline BoxKeys& Keys() {
  static BoxKeys k;
  return k;
}

class BoxTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    FakeReset();
    FakeBoxReset();
    Keys().held.clear();
    ZemSetKeyModifierSourceForTests([] {
      ZemKeyModifiers m;
      m.ctrl = Keys().held.count(VK_CONTROL) > 0;
      m.shift = Keys().held.count(VK_SHIFT) > 0;
      return m;
    });
    ZemSetBoxKeyStateSourceForTests([](unsigned vk) { return Keys().held.count(vk) > 0; });
    clipboard().clear();
    ZemSetBoxClipboardForTests([](const std::wstring& t) { clipboard() = t; });
    w_ = ZemSearchWindow::Create(true, 0);
    ASSERT_NE(w_, nullptr);
    ZemSearchWindow::SetCur(w_);
    w_->showSidebar = false;
    w_->previewVisible = false;
    w_->layout.clientWidth = 1000;
    w_->layout.clientHeight = 600;
    ASSERT_TRUE(BoxFixtureResult(w_));
    ZemUseRecordingBackEnd();
    // The edit model lays text out only with a text factory (GDI+ makes an empty one).
    if (!ZemTextFactory) ZemTextFactory = new ZemHandle(nullptr);
    draw_.dpiScale = 1;
    ZemSetDrawWindowSource([](ZemDrawWindow* out) {
      ZemSearchWindow* w = ZemSearchWindow::Cur();
      if (!w) return false;
      out->hwnd = nullptr;
      out->dpiScale = w->dpiScale;
      out->zoomTenths = w->zoomTenths;
      out->resources = &Resources();
      return true;
    });
    ZemCreateTextFormats();
    ZemLayoutWindow();
  }
  void TearDown() override {
    ZemSetBoxClipboardForTests(nullptr);
    ZemSetBoxKeyStateSourceForTests(nullptr);
    ZemSetKeyModifierSourceForTests(nullptr);
    ZemSearchWindowReleaseDeviceResources(&Resources());
    ZemFreeTextFormats();
    CoreTest::TearDown();
    BoxFixtureEngine(nullptr);
  }
  static ZemWindowDeviceResources& Resources() {
    static ZemWindowDeviceResources r;
    return r;
  }
  static std::wstring& clipboard() {
    static std::wstring c;
    return c;
  }
  // A render target and palette brushes for painting tests.
  void MakeTarget() {
    ZemColor colors[kZemPaletteBrushCount];
    ZemPaletteBrushColors(colors);
    ZemRenderTarget* t = nullptr;
    ZemActiveOps->CreateTarget(nullptr, 1000, 600, &t);
    Resources().drawingSurface = t;
    for (int i = 0; i < kZemPaletteBrushCount; ++i) {
      ZemBrush* b = nullptr;
      ZemActiveOps->CreateSolidBrush(t, &colors[i], &b);
      Resources().paletteBrushes[i] = b;
    }
    ZemColor err{0.9f, 0.2f, 0.2f, 1};
    ZemActiveOps->CreateSolidBrush(t, &err, &Resources().errorBrush);
  }

  void Type(const std::wstring& text) {
    for (wchar_t c : text) ZemSearchBoxChar(c);
  }
  void Key(unsigned vk, std::initializer_list<unsigned> mods = {}) {
    for (unsigned m : mods) Keys().held.insert(m);
    ZemSearchBoxKeyDown(vk);
    for (unsigned m : mods) Keys().held.erase(m);
  }
  std::vector<ZemCapsule>& Chain() { return w_->chain.capsules; }
  ZemSearchBoxState& Box() { return ZemBoxOf(w_); }
  const std::wstring& Text() { return ZemBoxOf(w_).edit.text; }
  size_t Count(const char* name) {
    size_t n = 0;
    for (const auto& c : FakeCalls()) n += c == name;
    return n;
  }
  // A capsule compiled as typed.
  void AddCapsule(int32_t dim, const std::wstring& value) {
    ZemCapsule c;
    ZemCapsuleCompile(&c, dim, value);
    ZemCapsulePush(c);
  }
  ZemSearchWindow* w_ = nullptr;
  ZemDrawWindow draw_;
};
