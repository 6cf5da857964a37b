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
// The whole picture into a bitmap of w x h, copied to dc at (0, 0).
void PaintSpaceMap(HDC dc, int w, int h, PaintScene* scene);
// Draws the layers onto a surface (used by PaintSpaceMap and the tests).
void PaintLayers(Gdiplus::Graphics* g, int w, int h, PaintScene* scene);
float MeasurePathPrefix(const std::wstring& text, int32_t i, float s);

}  // namespace diskatlas
