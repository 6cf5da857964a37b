// A measurer of fixed-width characters and a recording window for the page's
// controls, so layout and editing run without GDI+ or a window.
#pragma once
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "plugins/querysmith/controls/controls.h"
#include "plugins/querysmith/tests/fake_platform.h"

namespace querysmith::testing {

// Every character is half the font size wide; wrapped text takes lines of
// whole characters, each 1.3 times the size high.
class FixedMeasure : public TextMeasure {
 public:
  float Width(const std::wstring& text, const FontSpec& font) override {
    return static_cast<float>(text.size()) * font.size * 0.5f;
  }
  float WrappedHeight(const std::wstring& text, const FontSpec& font, float width) override {
    const float perLine = std::max(1.0f, width / (font.size * 0.5f));
    const float lines = std::max(1.0f, static_cast<float>(static_cast<int>((text.size() + perLine - 1) / perLine)));
    return lines * font.size * 1.3f;
  }
};

class FakeControlsHost : public ControlsHost, public BuilderView {
 public:
  float width = 1098, height = 678;
  int repaints = 0;
  int closes = 0;
  bool clipboardOpens = true;
  std::wstring clipboard;
  bool clipboardHasText = false;
  float compX = -1, compY = -1;
  BuilderPage* page = nullptr;

  void Repaint() override { ++repaints; }
  void ResetInteraction() override {
    if (page) ResetPageInteraction(page);
  }
  float ClientWidth() override { return width; }
  float ClientHeight() override { return height; }
  bool ReadClipboard(std::wstring* text) override {
    if (!clipboardOpens || !clipboardHasText) return false;
    *text = clipboard;
    return true;
  }
  bool WriteClipboard(const std::wstring& text) override {
    if (!clipboardOpens) return false;
    clipboard = text;
    clipboardHasText = true;
    return true;
  }
  void PlaceComposition(float x, float y) override {
    compX = x;
    compY = y;
  }
  void CloseWindow() override { ++closes; }
};

// A page over the engine's default categories, laid out at 1098 x 678.
struct PageFixture {
  FakePlatform platform;
  FakeControlsHost host;
  FixedMeasure measure;
  SqlBuilder builder;
  BuilderPage page;
  explicit PageFixture(float scale = 1) {
    Strings() = StringTables();
    platform.filterJson = DefaultFilterJson();
    builder.platform = &platform;
    builder.view = &host;
    page.builder = &builder;
    page.measure = &measure;
    page.host = &host;
    page.layout.scale = scale;
    host.page = &page;
    ResetSqlBuilder(&builder);
    Relayout(&page);
  }
  SqlBuilderState& S() { return builder.state; }
  const BuilderHitRegion& Region(BuilderHitKind kind, int32_t index = -1) {
    Relayout(&page);
    const BuilderHitRegion* r = page.layout.Find(kind, index);
    if (!r) throw std::runtime_error("no region " + std::to_string(kind));
    return *r;
  }
  // Presses and releases in the middle of a region.
  void Click(BuilderHitKind kind, int32_t index = -1) {
    const RectF r = page.layout.WindowRect(Region(kind, index));
    PagePress(&page, r.x + r.w / 2, r.y + r.h / 2);
    PageRelease(&page, r.x + r.w / 2, r.y + r.h / 2);
    Relayout(&page);
  }
  void Key(int32_t key, bool ctrl = false, bool shift = false) { PageKeyDown(&page, key, ctrl, shift); }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) PageChar(&page, c);
  }
};

}  // namespace querysmith::testing
