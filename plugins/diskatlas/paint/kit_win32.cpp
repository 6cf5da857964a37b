// Shared brush, pen, fonts and text routines of the painters.
#include <algorithm>
#include <cmath>
#include <map>

#include "plugins/diskatlas/paint/paint.h"

using namespace Gdiplus;

namespace diskatlas {

namespace {

// One map for the process. It owns the fonts, and they live until ClearFontCache.
std::map<int32_t, Font*>& Fonts() {
  static std::map<int32_t, Font*> fonts;
  return fonts;
}

// The caller deletes the result. Alignment codes are 0 for near, 2 for far and anything else for
// centre. Trailing spaces are measured, so a text ending in a space is wider than one without it.
StringFormat* LabelFormat(int h, int v, bool wrap, bool ellipsis) {
  StringFormat* f = new StringFormat();
  INT flags = StringFormatFlagsMeasureTrailingSpaces | StringFormatFlagsNoFitBlackBox;
  if (!wrap) flags |= StringFormatFlagsNoWrap;
  f->SetFormatFlags(flags);
  f->SetTrimming(ellipsis ? StringTrimmingEllipsisWord : StringTrimmingNone);
  auto align = [](int a) { return a == 0 ? StringAlignmentNear : a == 2 ? StringAlignmentFar : StringAlignmentCenter; };
  f->SetAlignment(align(h));
  f->SetLineAlignment(align(v));
  return f;
}

}  // namespace

// Mixes each byte on its own and rounds to nearest; t = 0 gives a and t = 1 gives b. From 0 to 255
// at t = 0.05 the result is 12.75, rounded to 13.
Colour BlendColor(Colour a, Colour b, double t) {
  auto mix = [t](uint32_t x, uint32_t y) {
    return static_cast<uint32_t>(std::trunc(x * (1 - t) + y * t + 0.5)) & 0xFF;
  };
  return mix(a & 0xFF, b & 0xFF) | (mix((a >> 8) & 0xFF, (b >> 8) & 0xFF) << 8) |
         (mix((a >> 16) & 0xFF, (b >> 16) & 0xFF) << 16);
}

// Red is in the low byte of a Colour and blue in the third, whereas the GDI+ constructor takes
// alpha, red, green, blue.
Color ToArgb(Colour c, uint8_t alpha) {
  return Color(alpha, static_cast<BYTE>(c & 0xFF), static_cast<BYTE>((c >> 8) & 0xFF), static_cast<BYTE>((c >> 16) & 0xFF));
}

// Every call returns the same brush with a new colour. Use it before the next call and do not
// delete it; a pointer kept across two calls paints in the second colour.
SolidBrush* SolidBrushFor(Colour c, uint8_t alpha) {
  static SolidBrush* brush = new SolidBrush(Color(255, 0, 0, 0));
  brush->SetColor(ToArgb(c, alpha));
  return brush;
}

// Shared like the brush of SolidBrushFor: the next call changes the colour and width of a pen
// still being held.
Pen* PenFor(Colour c, uint8_t alpha, float width) {
  static Pen* pen = new Pen(Color(255, 0, 0, 0), 1.0f);
  pen->SetColor(ToArgb(c, alpha));
  pen->SetWidth(width);
  return pen;
}

GraphicsPath* RoundedRectPath(const RectF& r, float radius) {
  GraphicsPath* path = new GraphicsPath();
  if (radius <= 0.5f) {
    path->AddRectangle(r);
    return path;
  }
  // The arc diameter is capped at the shorter side, so a radius that is too large gives a pill
  // shape instead of overlapping arcs. In a 40 x 20 rectangle a radius of 15 gives d = 20, not 30.
  float d = std::min(r.Height, std::min(r.Width, 2 * radius));
  path->AddArc(r.X, r.Y, d, d, 180, 90);
  path->AddArc(r.X + r.Width - d, r.Y, d, d, 270, 90);
  path->AddArc(r.X + r.Width - d, r.Y + r.Height - d, d, d, 0, 90);
  path->AddArc(r.X, r.Y + r.Height - d, d, d, 90, 90);
  path->CloseFigure();
  return path;
}

// Intersects with the clip already set, so a nested clip can only narrow it. The caller passes the
// returned state to Restore.
GraphicsState ClipTo(Graphics* g, const RectF& r) {
  GraphicsState saved = g->Save();
  g->SetClip(r, CombineModeIntersect);
  return saved;
}

void FillRounded(Graphics* g, const RectF& r, const Brush* brush, float radius) {
  if (r.Width < 0.5f || r.Height < 0.5f) return;
  if (radius <= 0.5f) {
    g->FillRectangle(brush, r);
    return;
  }
  GraphicsPath* path = RoundedRectPath(r, radius);
  g->FillPath(brush, path);
  delete path;
}

void DrawRounded(Graphics* g, const RectF& r, const Pen* pen, float radius) {
  if (r.Width < 0.5f || r.Height < 0.5f) return;
  if (radius <= 0.5f) {
    g->DrawRectangle(pen, r);
    return;
  }
  GraphicsPath* path = RoundedRectPath(r, radius);
  g->DrawPath(pen, path);
  delete path;
}

Font* GetUiFont(float size, bool bold) {
  // Sizes are cached in quarter pixel steps, with the lowest bit for bold: 10.9 gives 43, hence
  // key 86 regular and 87 bold. A size of 10.8 shares that entry and gets the font created first.
  int32_t key = static_cast<int32_t>(std::trunc(size * 4)) * 2 + (bold ? 1 : 0);
  auto it = Fonts().find(key);
  if (it != Fonts().end()) return it->second;
  INT style = bold ? FontStyleBold : FontStyleRegular;
  FontFamily family(L"Microsoft YaHei UI");
  Font* font = nullptr;
  if (family.GetLastStatus() == Ok) {
    font = new Font(&family, size, style, UnitPixel);
    if (font->GetLastStatus() != Ok) {
      delete font;
      font = nullptr;
    }
  }
  // Used when the named family is not installed or its font cannot be created, so text still
  // appears in the generic sans serif.
  if (!font) font = new Font(FontFamily::GenericSansSerif(), size, style, UnitPixel);
  Fonts()[key] = font;
  return font;
}

// Pointers handed out by GetUiFont are dangling after this. GDI+ objects have to be deleted before
// GDI+ is shut down.
void ClearFontCache() {
  for (auto& kv : Fonts()) delete kv.second;
  Fonts().clear();
}

size_t FontCacheSize() { return Fonts().size(); }

bool DrawLabel(Graphics* g, const std::wstring& text, const Font* font, RectF rect, const Brush* brush, int h, int v,
               bool wrap, bool ellipsis) {
  if (text.empty() || rect.Width < 1 || rect.Height < 1) return false;
  // Text starts on a whole pixel. The width and height are not adjusted for the shift.
  rect.X = std::floor(rect.X);
  rect.Y = std::floor(rect.Y);
  StringFormat* f = LabelFormat(h, v, wrap, ellipsis);
  g->DrawString(text.c_str(), static_cast<INT>(text.size()), font, rect, f, brush);
  delete f;
  return true;
}

float MeasureTextWidth(Graphics* g, const std::wstring& text, const Font* font, bool wrap, float maxWidth) {
  if (text.empty()) return 0;
  StringFormat* f = LabelFormat(0, 0, wrap, false);
  RectF box;
  // Without a limit the text is measured in a box 10000 wide, in effect on one line.
  g->MeasureString(text.c_str(), static_cast<INT>(text.size()), font,
                   RectF(0, 0, maxWidth > 0 ? maxWidth : 10000.0f, 10000.0f), f, &box);
  delete f;
  return box.Width;
}

float MeasureTextHeight(Graphics* g, const std::wstring& text, const Font* font, float width) {
  if (text.empty() || width <= 0) return 0;
  StringFormat* f = LabelFormat(0, 0, true, false);
  RectF box;
  g->MeasureString(text.c_str(), static_cast<INT>(text.size()), font, RectF(0, 0, width, 10000.0f), f, &box);
  delete f;
  return box.Height;
}

float UiTextWidth(const std::wstring& text, float size) {
  // A Graphics needs something to draw on, and one pixel is enough for measuring. The rendering
  // hint equals the painters' own, because it affects the widths.
  Bitmap surface(1, 1, PixelFormat32bppPARGB);
  Graphics g(&surface);
  g.SetTextRenderingHint(TextRenderingHintClearTypeGridFit);
  return MeasureTextWidth(&g, text, GetUiFont(size, false), false, 0);
}

Colour FolderColour(int32_t depth) {
  static const uint32_t kDepth[] = {0xE8B93A, 0xE0C98C, 0xDFD3AE, 0xE2D9C2};
  // The depth is clamped to 0..3, so folders nested deeper than the fourth level keep the last
  // colour.
  return Hex(kDepth[std::min<int32_t>(std::max<int32_t>(depth, 0), 3)]);
}

Colour FileColour() { return Hex(0x8FB0DA); }

}  // namespace diskatlas
