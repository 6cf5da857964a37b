/*
 * Turns a window's client area into an array of pixels, stores and loads such arrays as PNG, and
 * judges a capture against a stored picture. Pixels are 0xAARRGGBB with the top row first, which
 * in little-endian memory is the byte order of both a 32-bit DIB and WIC's 32bppBGRA, so buffers
 * pass between GDI, WIC and the comparison without conversion. A window has to be shown and its
 * messages pumped before a capture, as the capture copies what is already painted.
 */
#include <wincodec.h>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/win32_objects.h"

namespace {

// Created at the first use and kept for the rest of the process. A failed creation is kept as
// well: the null is not retried, and each PNG read or write then returns false.
IWICImagingFactory* Factory() {
  static IWICImagingFactory* factory = [] {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* f = nullptr;
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(&f));
    return f;
  }();
  return factory;
}

// Shift 0 is blue, 8 green and 16 red. The result is signed so that two channels can be
// subtracted.
int Channel(uint32_t v, int shift) { return static_cast<int>((v >> shift) & 0xff); }

}  // namespace

namespace {

bool Capture(HWND hwnd, bool fromScreen, ZemImage* out) {
  RECT rc{};
  // A client rectangle starts at 0, 0, so right and bottom are its size. A window without a client
  // area fails here and leaves `out` untouched.
  if (!hwnd || !GetClientRect(hwnd, &rc) || rc.right <= 0 || rc.bottom <= 0) return false;
  POINT origin{0, 0};
  if (fromScreen) ClientToScreen(hwnd, &origin);
  // GetDC of a null window is the whole screen, where the client area begins at its screen
  // position and not at 0, 0. Whatever covers the window is then captured too.
  HWND source = fromScreen ? nullptr : hwnd;
  const int w = rc.right, h = rc.bottom;
  HDC wdc = GetDC(source);
  void* bits = nullptr;
  HBITMAP dib = ZemMakeTopDownDib(wdc, w, h, &bits);
  bool ok = false;
  if (dib && bits) {
    HDC mdc = CreateCompatibleDC(wdc);
    HGDIOBJ old = SelectObject(mdc, dib);
    ok = BitBlt(mdc, 0, 0, w, h, wdc, origin.x, origin.y, SRCCOPY) != 0;
    // GDI may batch its drawing, so the copy has to be completed before the bitmap's memory is
    // read directly.
    GdiFlush();
    out->width = w, out->height = h;
    out->pixels.assign(static_cast<const uint32_t*>(bits), static_cast<const uint32_t*>(bits) + static_cast<size_t>(w) * h);
    // BitBlt gives no meaningful alpha here; forcing it to 255 makes captures comparable and the
    // PNG opaque.
    for (uint32_t& p : out->pixels) p |= 0xff000000u;
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(mdc, old);
    DeleteDC(mdc);
  }
  if (dib) DeleteObject(dib);
  ReleaseDC(source, wdc);
  return ok;
}

}  // namespace

bool ZemCaptureWindow(HWND hwnd, ZemImage* out) { return Capture(hwnd, false, out); }
bool ZemCaptureWindowFromScreen(HWND hwnd, ZemImage* out) { return Capture(hwnd, true, out); }

bool ZemWritePng(const std::wstring& path, const ZemImage& image) {
  IWICImagingFactory* f = Factory();
  if (!f || image.width <= 0 || image.height <= 0) return false;
  ZemComPtr<IWICStream> stream;
  ZemComPtr<IWICBitmapEncoder> encoder;
  ZemComPtr<IWICBitmapFrameEncode> frame;
  WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
  const UINT stride = image.width * 4;
  // The chain stops at the first failure, and its order is the one WIC demands: initialise the
  // frame, set size and format, write the pixels, then commit the frame before the encoder.
  // SetPixelFormat may replace the requested format by the nearest one it supports, so the format
  // is compared afterwards; pixels written under another format would be misread.
  return SUCCEEDED(f->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
         SUCCEEDED(f->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) &&
         SUCCEEDED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) &&
         SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
         SUCCEEDED(frame->SetSize(image.width, image.height)) && SUCCEEDED(frame->SetPixelFormat(&format)) &&
         IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA) &&
         SUCCEEDED(frame->WritePixels(image.height, stride, stride * image.height,
                                      reinterpret_cast<BYTE*>(const_cast<uint32_t*>(image.pixels.data())))) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

bool ZemReadPng(const std::wstring& path, ZemImage* out) {
  IWICImagingFactory* f = Factory();
  if (!f) return false;
  ZemComPtr<IWICBitmapDecoder> decoder;
  ZemComPtr<IWICBitmapFrameDecode> frame;
  ZemComPtr<IWICFormatConverter> converter;
  UINT w = 0, h = 0;
  // The converter brings whatever format the file has to 32bppBGRA, so goldens saved by other
  // tools can be read as well. Up to this point a failure leaves `out` unchanged.
  if (FAILED(f->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                          &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) || FAILED(f->CreateFormatConverter(&converter)) ||
      FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                                   WICBitmapPaletteTypeCustom)) ||
      FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0) {
    return false;
  }
  out->width = w, out->height = h;
  out->pixels.assign(static_cast<size_t>(w) * h, 0);
  return SUCCEEDED(converter->CopyPixels(nullptr, w * 4, w * h * 4, reinterpret_cast<BYTE*>(out->pixels.data())));
}

int64_t ZemCountDifferingPixels(const ZemImage& a, const ZemImage& b, int tol) {
  // Pictures of different size count as wholly different, by the larger pixel count: 100x100
  // against 10x10 gives 10000.
  if (a.width != b.width || a.height != b.height) return static_cast<int64_t>(a.pixels.size() > b.pixels.size() ? a.pixels.size() : b.pixels.size());
  int64_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      // Strictly greater, so a channel exactly at the tolerance still passes. Alpha is ignored,
      // and the break counts a pixel once however many channels are off.
      if (std::abs(Channel(a.pixels[i], shift) - Channel(b.pixels[i], shift)) > tol) {
        ++n;
        break;
      }
    }
  }
  return n;
}

::testing::AssertionResult ZemMatchesGolden(const ZemImage& actual, const std::string& name,
                                            ZemGoldenTolerance tolerance) {
  return ZemMatchesGoldenIn(ZemExeDir() + L"\\goldens", actual, name, tolerance);
}

::testing::AssertionResult ZemMatchesGoldenIn(const std::wstring& goldenDir, const ZemImage& actual,
                                              const std::string& name, ZemGoldenTolerance tolerance) {
  const std::wstring dir = ZemExeDir();
  const std::wstring wname = ZemUtf8ToWide(name);
  const std::wstring golden = goldenDir + L"\\" + wname + L".png";
  const char* update = getenv("ZEM_UPDATE_GOLDENS");
  // Only the exact value "1" switches to rewriting. It returns before any comparison, so a changed
  // picture passes in this mode.
  if (update && std::string(update) == "1") {
    if (!ZemWritePng(golden, actual)) return ::testing::AssertionFailure() << "cannot write golden " << name;
    return ::testing::AssertionSuccess() << "golden " << name << " rewritten";
  }
  const std::wstring failDir = dir + L"\\golden-failures";
  // Made before the outcome is known. The call fails when the folder exists already, which does
  // not matter.
  CreateDirectoryW(failDir.c_str(), nullptr);
  const std::wstring actualPath = failDir + L"\\" + wname + L".actual.png";
  ZemImage expected;
  // An unreadable golden is treated like a missing one. The capture is saved so that it can be
  // looked at before it is accepted.
  if (!ZemReadPng(golden, &expected)) {
    ZemWritePng(actualPath, actual);
    return ::testing::AssertionFailure() << "no golden goldens/" << name
                                         << ".png (the capture is in golden-failures; ZEM_UPDATE_GOLDENS=1 writes it)";
  }
  // Must come before the pixel loops: the diff below uses one index for both pictures.
  if (expected.width != actual.width || expected.height != actual.height) {
    ZemWritePng(actualPath, actual);
    return ::testing::AssertionFailure() << "golden " << name << " is " << expected.width << "x" << expected.height
                                         << ", capture " << actual.width << "x" << actual.height;
  }
  const int64_t differing = ZemCountDifferingPixels(actual, expected, tolerance.channel);
  // The fraction is cut to whole pixels: 30x30 is 900 pixels, 0.5 % of that is 4.5, so 4 may
  // differ. Below 200 pixels the default tolerance allows none.
  const int64_t allowed = static_cast<int64_t>(tolerance.differingFraction * actual.pixels.size());
  if (differing <= allowed) return ::testing::AssertionSuccess();
  ZemImage diff = actual;
  for (size_t i = 0; i < diff.pixels.size(); ++i) {
    bool differs = false;
    for (int shift : {0, 8, 16}) {
      // The same test as in ZemCountDifferingPixels, so the red pixels are exactly those counted;
      // a change to one has to be made in the other.
      differs = differs || std::abs(Channel(actual.pixels[i], shift) - Channel(expected.pixels[i], shift)) > tolerance.channel;
    }
    const uint32_t p = actual.pixels[i];
    // Each channel is divided by four, so even white becomes 0x3f3f3f and the red marks stand out.
    const uint32_t dim = 0xff000000u | (((p >> 16 & 0xff) / 4) << 16) | (((p >> 8 & 0xff) / 4) << 8) | ((p & 0xff) / 4);
    diff.pixels[i] = differs ? 0xffff0000u : dim;
  }
  ZemWritePng(actualPath, actual);
  ZemWritePng(failDir + L"\\" + wname + L".diff.png", diff);
  return ::testing::AssertionFailure() << "golden " << name << ": " << differing << " pixels differ (at most "
                                       << allowed << " allowed); see golden-failures/" << name << ".diff.png";
}

// Handles the messages of the calling thread's windows. The queue is emptied at least once, even
// for ms = 0, and the short sleep keeps the wait from using a whole processor.
void ZemPumpMessages(int ms) {
  const ULONGLONG end = GetTickCount64() + ms;
  do {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    Sleep(10);
  } while (GetTickCount64() < end);
}

void ZemShowAndSettle(HWND hwnd, int ms) {
  // Shown without activation, so the window does not take the focus.
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
  UpdateWindow(hwnd);
  ZemPumpMessages(ms);
  // The second full repaint draws the state reached while the first messages were handled. With
  // the default of 200 the call takes about 300 ms.
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ZemPumpMessages(ms / 2);
}

bool ZemTestFontsReplaced() {
  wchar_t value[64] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\Fonts\\Replacements", L"Segoe UI", RRF_RT_REG_SZ, nullptr,
                   value, &size) != ERROR_SUCCESS ||
      std::wstring(value) != L"Noto Sans CJK SC") {
    return false;
  }
  // DirectWrite needs the font registered in the Windows font folder.
  size = sizeof value;
  // RegGetValueW has overwritten size with the length of the first value; without the reset above,
  // a longer font file name would fail with ERROR_MORE_DATA.
  return RegGetValueW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                      L"Noto Sans CJK Regular (TrueType)", RRF_RT_REG_SZ, nullptr, value, &size) == ERROR_SUCCESS;
}
