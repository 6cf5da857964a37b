// Painting the builder page with GDI+: the font cache, text measuring, the
// rounded shapes and the page itself. The Graphics objects never leave
// paint/; callers hand in a device context or a bitmap.
#pragma once
#include "plugins/querysmith/paint/layout.h"
#include "plugins/querysmith/paint/theme.h"

namespace Gdiplus {
class Graphics;
class Font;
class GraphicsPath;
}  // namespace Gdiplus

namespace querysmith {

// Fonts by family, quarter-pixel size and weight; emptied on a DPI change.
Gdiplus::Font* GetUiFont(float size, bool bold);
Gdiplus::Font* GetCodeFont(float size);
void ClearFontCache();
// Every cached GDI+ object (fonts, string formats), before GDI+ shuts down.
void ReleasePaintObjects();

Gdiplus::GraphicsPath* RoundedRectPath(float x, float y, float w, float h, float r);

// Measures with GDI+ on a small bitmap of its own.
class GdiplusMeasure : public TextMeasure {
 public:
  GdiplusMeasure();
  ~GdiplusMeasure() override;
  float Width(const std::wstring& text, const FontSpec& font) override;
  float WrappedHeight(const std::wstring& text, const FontSpec& font, float width) override;
  // Forgets the measured widths (the fonts changed).
  void Clear();

 private:
  struct Impl;
  Impl* impl_;
};

// Everything painting reads.
struct PageScene {
  const SqlBuilderState* state = nullptr;
  const BuilderLayout* layout = nullptr;
  BuilderUiState* ui = nullptr;  // fieldScroll is adjusted while painting
  const BuilderTheme* theme = nullptr;
  TextMeasure* measure = nullptr;
  bool backgroundLaid = false;  // the target already holds the page's background
  // Only this window area is painted (the graphics clip holds it too); what
  // lies wholly outside is skipped. Empty: the whole page.
  RectF dirty;
};

// The page's background alone (its vertical gradient). Filling it is a third
// of a frame under Wine, so the window lays a kept copy under each frame.
void PaintPageBackground(Gdiplus::Graphics* g, float width, float height, const BuilderTheme& theme);

// Paints the whole page (its layout already computed) into a graphics object.
void PaintSqlBuilderPage(Gdiplus::Graphics* g, float width, float height, PageScene* scene);

}  // namespace querysmith
