#include "app/interim/interim_paint.h"

#include <map>

#include "app/shell/scale.h"

namespace interim {

RECT ToRect(const ZemRectF& r) {
  return RECT{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
              static_cast<LONG>(r.bottom)};
}

void Fill(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void Frame(HDC dc, const RECT& r, COLORREF c) {
  HBRUSH b = CreateSolidBrush(c);
  FrameRect(dc, &r, b);
  DeleteObject(b);
}

void Text(HDC dc, const RECT& r, const std::wstring& text, COLORREF c, UINT extra) {
  RECT rc = r;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, c);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc,
            DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX | extra);
}

HFONT UiFont(int pixelHeight) {
  static std::map<int, HFONT>* fonts = new std::map<int, HFONT>;
  auto it = fonts->find(pixelHeight);
  if (it != fonts->end()) return it->second;
  HFONT f = CreateFontW(-pixelHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                        CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
  (*fonts)[pixelHeight] = f;
  return f;
}

int RowHeight() { return static_cast<int>(ZemScale(26)); }

}  // namespace interim
