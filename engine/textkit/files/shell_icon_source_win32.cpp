// The two shell icon sources and the one place that picks between them.
#include "engine/textkit/files/shell_icon_source_win32.h"

#include <commctrl.h>
#include <commoncontrols.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>
#include <mutex>

namespace tolvar_file {

HBITMAP ImageFactoryIconSource::IconBitmap(const zem::Text& path, int width, int height) {
  IShellItemImageFactory* factory = nullptr;
  if (FAILED(SHCreateItemFromParsingName(path.c_str(), nullptr, IID_IShellItemImageFactory,
                                         reinterpret_cast<void**>(&factory))) ||
      !factory)
    return nullptr;
  HBITMAP bitmap = nullptr;
  SIZE size = {width, height};
  if (FAILED(factory->GetImage(size, SIIGBF_ICONONLY, &bitmap))) bitmap = nullptr;
  factory->Release();
  return bitmap;
}

HBITMAP ImageListIconSource::IconBitmap(const zem::Text& path, int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  // Wine's system image list hangs now and then when several threads use
  // it at once: one thread at a time here.
  static std::mutex oneAtATime;
  std::lock_guard<std::mutex> guard(oneAtATime);
  SHFILEINFOW info = {};
  if (!SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX)) return nullptr;
  const int wanted = width > height ? width : height;
  const int list = wanted <= 16 ? SHIL_SMALL : wanted <= 32 ? SHIL_LARGE : wanted <= 48 ? SHIL_EXTRALARGE : SHIL_JUMBO;
  IImageList* images = nullptr;
  if (FAILED(SHGetImageList(list, __uuidof(IImageList), reinterpret_cast<void**>(&images))) || !images)
    return nullptr;
  HICON icon = nullptr;
  if (FAILED(images->GetIcon(info.iIcon, ILD_TRANSPARENT, &icon))) icon = nullptr;
  images->Release();
  if (!icon) return nullptr;

  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = dc ? CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
  if (bitmap && bits) {
    std::memset(bits, 0, size_t(width) * height * 4);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const bool drawn = DrawIconEx(dc, 0, 0, icon, width, height, 0, nullptr, DI_NORMAL) != FALSE;
    GdiFlush();
    SelectObject(dc, previous);
    if (!drawn) {
      DeleteObject(bitmap);
      bitmap = nullptr;
    }
  } else if (bitmap) {
    DeleteObject(bitmap);
    bitmap = nullptr;
  }
  if (dc) DeleteDC(dc);
  DestroyIcon(icon);
  return bitmap;
}

ShellIconSource& ShellIconSourceForThisSystem() {
  // Wine announces itself through an extra ntdll export.
  static const bool underWine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  static ImageFactoryIconSource factory;
  static ImageListIconSource imageList;
  if (underWine) return imageList;
  return factory;
}

}  // namespace tolvar_file
