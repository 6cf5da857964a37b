// Picture sizes from file headers: each format's fields, segments skipped
// before a JPEG frame, cut-short and odd headers refused, and agreement with
// WIC's frame size on files WIC itself wrote.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincodec.h>

#include <string>
#include <utility>
#include <vector>

#include "app/preview/loaders/picture_header.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Png(uint32_t w, uint32_t h) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {w, h})
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
  return b;
}

// SOI, an APP1 segment of `app` bytes, fill bytes, then SOF`sof` with the size.
Bytes Jpeg(uint16_t w, uint16_t h, size_t app, uint8_t sof = 0xC0) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xE1, static_cast<uint8_t>((app + 2) >> 8), static_cast<uint8_t>(app + 2)};
  b.insert(b.end(), app, 0xFF);  // FF bytes inside a segment are its data, not markers
  b.insert(b.end(), {0xFF, 0xFF, 0xFF, sof, 0, 17, 8, static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h),
                     static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w), 3});
  return b;
}

Bytes Bmp(int32_t w, int32_t h) {
  Bytes b(26, 0);
  b[0] = 'B', b[1] = 'M', b[14] = 40;
  for (int i = 0; i < 4; ++i) {
    b[18 + i] = static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i));
    b[22 + i] = static_cast<uint8_t>(static_cast<uint32_t>(h) >> (8 * i));
  }
  return b;
}

TEST(PictureHeader, SizesFromEachFormatAndRefusals) {
  struct Case {
    const char* what;
    Bytes bytes;
    int32_t width, height;  // 0: refused
  };
  Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 0x2C, 0x01, 0xC8, 0x00};
  Bytes cut = Jpeg(4000, 3000, 40000);
  cut.resize(cut.size() - 8);
  Bytes noSize = Png(0, 5);
  const Case cases[] = {
      {"PNG 2 x 1", Png(2, 1), 2, 1},
      {"PNG header of 30,000 x 30,000 (the decoder refuses it later)", Png(30000, 30000), 30000, 30000},
      {"JPEG behind a 40,000-byte APP1", Jpeg(4000, 3000, 40000), 4000, 3000},
      {"progressive JPEG (SOF2)", Jpeg(640, 480, 10, 0xC2), 640, 480},
      {"JPEG whose height comes later (DNL)", Jpeg(640, 0, 10), 0, 0},
      {"JPEG cut inside its frame header", cut, 0, 0},
      {"GIF 300 x 200", gif, 300, 200},
      {"bottom-up BMP", Bmp(7, 5), 7, 5},
      {"top-down BMP", Bmp(7, -5), 7, 5},
      {"BMP of width 0", Bmp(0, 5), 0, 0},
      {"PNG of width 0", noSize, 0, 0},
      {"no picture", Bytes{'%', 'P', 'D', 'F', '-', '1', '.', '4', 0, 0, 0, 0}, 0, 0},
      {"one byte", Bytes{0xFF}, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t w = -1, h = -1;
    const bool ok = ZemPictureHeaderSizeOf(c.bytes.data(), c.bytes.size(), &w, &h);
    EXPECT_EQ(ok, c.width > 0) << c.what;
    if (ok) {
      EXPECT_EQ(w, c.width) << c.what;
      EXPECT_EQ(h, c.height) << c.what;
    }
  }
}

std::wstring TempPath(const wchar_t* what) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  return std::wstring(dir) + L"zem-header-" + what + L"-" + std::to_wstring(GetCurrentProcessId()) + L".jpg";
}

bool WriteBytes(const std::wstring& path, const Bytes& b) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const bool ok = WriteFile(h, b.data(), static_cast<DWORD>(b.size()), &put, nullptr) && put == b.size();
  CloseHandle(h);
  return ok;
}

// A run of fill bytes after SOI is walked a byte at a time; 10 MiB of them
// (with a frame header behind them) is refused instead of walked, in memory
// and from a file, while a few fill bytes and segments far past the first
// 64 KiB of the file still give the size.
TEST(PictureHeader, LongFillRunsRefusedAndSegmentsPastTheFirstWindowRead) {
  Bytes fill = {0xFF, 0xD8};
  fill.insert(fill.end(), 10u << 20, 0xFF);
  fill.insert(fill.end(), {0xC0, 0, 17, 8, 0, 30, 0, 40, 3});
  Bytes few = Jpeg(40, 30, 10);
  few.insert(few.begin() + 2, 4000, 0xFF);  // 4,000 fill bytes before APP1
  // Four APP1 segments of 60,000 bytes: the frame header lies at 240 KB.
  Bytes distant = {0xFF, 0xD8};
  for (int i = 0; i < 3; ++i) {
    const size_t app = 60000;
    distant.insert(distant.end(), {0xFF, 0xE1, static_cast<uint8_t>((app + 2) >> 8), static_cast<uint8_t>(app + 2)});
    distant.insert(distant.end(), app, 0x11);
  }
  const Bytes tail = Jpeg(1234, 567, 60000);
  distant.insert(distant.end(), tail.begin() + 2, tail.end());
  struct Case {
    const wchar_t* what;
    const Bytes* bytes;
    int32_t width, height;
  };
  const Case cases[] = {{L"fill", &fill, 0, 0}, {L"few", &few, 40, 30}, {L"distant", &distant, 1234, 567}};
  for (const Case& c : cases) {
    int32_t w = 0, h = 0;
    EXPECT_EQ(ZemPictureHeaderSizeOf(c.bytes->data(), c.bytes->size(), &w, &h), c.width > 0) << c.what;
    if (c.width > 0) EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.what;
    const std::wstring path = TempPath(c.what);
    ASSERT_TRUE(WriteBytes(path, *c.bytes));
    w = h = 0;
    EXPECT_EQ(ZemPictureHeaderSize(path, &w, &h), c.width > 0) << c.what;
    if (c.width > 0) EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.width, c.height)) << c.what;
    DeleteFileW(path.c_str());
  }
}

// Files WIC wrote: the header's size is WIC's frame size.
TEST(PictureHeader, AgreesWithWicOnFilesItWrote) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IWICImagingFactory* f = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&f)), S_OK);
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  const GUID formats[] = {GUID_ContainerFormatJpeg, GUID_ContainerFormatPng, GUID_ContainerFormatGif,
                          GUID_ContainerFormatBmp};
  int n = 0;
  for (const GUID& format : formats) {
    const std::wstring path = std::wstring(dir) + L"zem-header-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                              std::to_wstring(n++) + L".img";
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* enc = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    ASSERT_EQ(f->CreateStream(&stream), S_OK);
    ASSERT_EQ(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE), S_OK);
    ASSERT_EQ(f->CreateEncoder(format, nullptr, &enc), S_OK) << n;
    ASSERT_EQ(enc->Initialize(stream, WICBitmapEncoderNoCache), S_OK);
    ASSERT_EQ(enc->CreateNewFrame(&frame, nullptr), S_OK);
    frame->Initialize(nullptr);
    frame->SetSize(37, 23);
    WICPixelFormatGUID pf = GUID_WICPixelFormat24bppBGR;
    frame->SetPixelFormat(&pf);
    std::vector<uint8_t> rows(37 * 3 * 23, 0x80);
    const bool indexed = pf != GUID_WICPixelFormat24bppBGR;
    if (!indexed) frame->WritePixels(23, 37 * 3, static_cast<UINT>(rows.size()), rows.data());
    frame->Commit();
    enc->Commit();
    frame->Release();
    enc->Release();
    stream->Release();
    if (indexed) {
      DeleteFileW(path.c_str());
      continue;  // this encoder wanted another pixel format: nothing written to compare
    }
    IWICBitmapDecoder* dec = nullptr;
    UINT ww = 0, wh = 0;
    if (SUCCEEDED(f->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ, WICDecodeMetadataCacheOnDemand,
                                               &dec))) {
      IWICBitmapFrameDecode* fr = nullptr;
      if (SUCCEEDED(dec->GetFrame(0, &fr))) {
        fr->GetSize(&ww, &wh);
        fr->Release();
      }
      dec->Release();
    }
    int32_t w = 0, h = 0;
    EXPECT_TRUE(ZemPictureHeaderSize(path, &w, &h)) << n;
    EXPECT_EQ(static_cast<UINT>(w), ww) << n;
    EXPECT_EQ(static_cast<UINT>(h), wh) << n;
    DeleteFileW(path.c_str());
  }
  f->Release();
}

}  // namespace
