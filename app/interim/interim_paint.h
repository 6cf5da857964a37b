// Shared GDI helpers of the interim painters (until the drawing layer lands).
#pragma once
#include <string>

#include "app/shell/model/search_window.h"
#include "app/shell/win32.h"

namespace interim {

constexpr COLORREF kBack = RGB(247, 248, 250);
constexpr COLORREF kBar = RGB(255, 255, 255);
constexpr COLORREF kLine = RGB(222, 224, 227);
constexpr COLORREF kText = RGB(31, 35, 41);
constexpr COLORREF kMuted = RGB(100, 106, 115);
constexpr COLORREF kAccent = RGB(51, 112, 255);
constexpr COLORREF kSelect = RGB(225, 234, 255);
constexpr COLORREF kError = RGB(216, 57, 49);

RECT ToRect(const ZemRectF& r);
void Fill(HDC dc, const RECT& r, COLORREF c);
void Frame(HDC dc, const RECT& r, COLORREF c);
// Text left-aligned and vertically centred in r, cut with an ellipsis.
void Text(HDC dc, const RECT& r, const std::wstring& text, COLORREF c, UINT extra = 0);
// The window's UI font at the current scale (cached per height).
HFONT UiFont(int pixelHeight);
int RowHeight();

}  // namespace interim
