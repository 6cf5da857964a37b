// The drawing kit (colours, brushes, fonts, text, number formats) and the
// painting of the space map with GDI+ onto an off-screen bitmap.
#pragma once
#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <string>

#include "plugins/diskatlas/plugin/plugin.h"

namespace diskatlas {

// Number formats.
std::wstring FormatByteSize(uint64_t bytes);
std::wstring FormatGroupedCount(uint64_t count);
std::wstring FormatWanCount(int64_t count);

// 0x00BBGGRR colours.
using Colour = uint32_t;
inline Colour Pack(const Rgb& c) { return c.r | (c.g << 8) | (static_cast<uint32_t>(c.b) << 16); }
inline Colour Hex(uint32_t rrggbb) { return ((rrggbb >> 16) & 0xFF) | (rrggbb & 0xFF00) | ((rrggbb & 0xFF) << 16); }
Colour BlendColor(Colour a, Colour b, double t);
Gdiplus::Color ToArgb(Colour c, uint8_t alpha);

Gdiplus::SolidBrush* SolidBrushFor(Colour c, uint8_t alpha);
Gdiplus::Pen* PenFor(Colour c, uint8_t alpha, float width);
// Allocated; the caller frees it.
Gdiplus::GraphicsPath* RoundedRectPath(const Gdiplus::RectF& r, float radius);
// Narrows the clip to r, within the clip already set, until the returned
// state is restored (g->Restore).
Gdiplus::GraphicsState ClipTo(Gdiplus::Graphics* g, const Gdiplus::RectF& r);
void FillRounded(Gdiplus::Graphics* g, const Gdiplus::RectF& r, const Gdiplus::Brush* brush, float radius);
void DrawRounded(Gdiplus::Graphics* g, const Gdiplus::RectF& r, const Gdiplus::Pen* pen, float radius);

Gdiplus::Font* GetUiFont(float size, bool bold);
void ClearFontCache();
size_t FontCacheSize();

// Alignments: 0 near, 2 far, else centre.
bool DrawLabel(Gdiplus::Graphics* g, const std::wstring& text, const Gdiplus::Font* font, Gdiplus::RectF rect,
               const Gdiplus::Brush* brush, int h, int v, bool wrap, bool ellipsis);
float MeasureTextWidth(Gdiplus::Graphics* g, const std::wstring& text, const Gdiplus::Font* font, bool wrap,
                       float maxWidth);
float MeasureTextHeight(Gdiplus::Graphics* g, const std::wstring& text, const Gdiplus::Font* font, float width);
// A text's width in the regular UI font of that size, measured off-screen.
float UiTextWidth(const std::wstring& text, float size);

// Colours of the tiles.
Colour FolderColour(int32_t depth);
Colour FileColour();

}  // namespace diskatlas

#include "plugins/diskatlas/paint/scene.h"

namespace diskatlas {

// The toolbar's measured texts for the geometry.
ToolbarTexts MeasureToolbarTexts(float s, const std::wstring& chipText, uint64_t totalBytes);
// The chip's text: the drive root of the stack, "C:" when it is empty.
std::wstring ChipText(const std::vector<std::wstring>* navStack);
// A 32-bit premultiplied top-down DIB section with a GDI+ bitmap over its
// pixels (0xAARRGGBB).
class Surface {
 public:
  Surface() = default;
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
  ~Surface();
  // Makes the surface w x h (contents undefined); true when it was made anew.
  bool Resize(int w, int h);
  void Free();
  int Width() const { return w_; }
  int Height() const { return h_; }
  const uint32_t* Pixels() const { return pixels_; }
  Gdiplus::Bitmap* Bitmap() const { return bitmap_; }
  // r within the surface.
  RECT Bound(const RECT& r) const;
  // The pixels of r from a surface of the same size.
  void CopyFrom(const Surface& from, const RECT& r);
  void Blit(HDC to, const RECT& r) const;

 private:
  int w_ = 0, h_ = 0;
  uint32_t* pixels_ = nullptr;
  HBITMAP section_ = nullptr;
  HDC dc_ = nullptr;
  HGDIOBJ old_ = nullptr;
  Gdiplus::Bitmap* bitmap_ = nullptr;
};

// The window's picture, kept between paints: the layers are drawn into a
// back buffer, and only the `count` rectangles of `dirty` (the whole client
// when there are none) are drawn again and copied to dc. The background and
// the title bar, toolbar, tiles and status bar are kept as drawn and copied
// back while what they show is unchanged; the tiles are kept while
// `scene->tilesGeneration` (0: never kept) and the map stay the same.
void PaintSpaceMap(HDC dc, int w, int h, PaintScene* scene, const RECT* dirty = nullptr, int count = 0);
// Forgets the kept picture and layers (the window closed).
void ClearPaintCache();
// The back buffer as last painted (for the tests): w x h pixels or null.
const Surface& PaintedSurface();
// What the paints drew: their count and the areas the last one composed.
struct PaintRecord {
  uint64_t paints = 0;
  std::vector<RECT> areas;
};
const PaintRecord& LastPaint();
// Draws every layer onto a surface, nothing kept (the tests' goldens).
void PaintLayers(Gdiplus::Graphics* g, int w, int h, PaintScene* scene);
float MeasurePathPrefix(const std::wstring& text, int32_t i, float s);

}  // namespace diskatlas
