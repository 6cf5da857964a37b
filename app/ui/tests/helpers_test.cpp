// Drawing helpers on the recording back end: measuring, hit-test retries,
// text with and without highlights, widgets, image decoding and metafiles.
#include <gtest/gtest.h>

#include <wincodec.h>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"
#include "app/ui/tests/fake_window.h"

namespace {

class Helpers : public ::testing::Test {
 protected:
  void SetUp() override {
    // COM has to be running on this thread before the imaging factory can be created.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     reinterpret_cast<void**>(&ZemImagingFactory));
    ZemUseRecordingBackEnd();
    ZemDefaultPalette(&ZemCurrentPalette);
    window.hwnd = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ZemUseFakeDrawWindow(&window);
    ZemCreateDeviceResources();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use target
    // without a null check.
    ASSERT_NE(window.res.drawingSurface, nullptr);
    target = window.res.drawingSurface;
    ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, 10, L"zh-cn", &format);
    // Drops the calls made by the setup, so that a test counts just its own.
    ZemRecordingReset();
  }
  void TearDown() override {
    // Format, device resources and shared formats all go before the count of live objects below;
    // one left behind would show up there as a leak.
    ZemReleaseTextFormat(format);
    ZemSearchWindowReleaseDeviceResources(&window.res);
    ZemFreeTextFormats();
    DestroyWindow(window.hwnd);
    ZemFakeCurrent() = nullptr;
    ZemActiveBackEndHooks = ZemBackEndHooks{};
    EXPECT_EQ(ZemRecordingLiveObjects(), 0) << "nothing leaked";
    if (ZemImagingFactory) ZemImagingFactory->Release();
    ZemImagingFactory = nullptr;
  }
  // Writes a handle the way the recording prints it, such as "#7", for comparing with recorded
  // calls.
  std::string Id(const ZemHandle* h) { return "#" + std::to_string(ZemRecordingId(h->native)); }
  ZemFakeDrawWindow window;
  ZemRenderTarget* target = nullptr;
  ZemTextFormat* format = nullptr;
};

TEST_F(Helpers, MeasuringAndHitTestRetry) {
  // Two letters of 5 and one Chinese character of 10 make 20.
  EXPECT_FLOAT_EQ(ZemMeasureTextWidth(L"ab中", format), 20);
  EXPECT_EQ(ZemMeasureTextWidth(L"", format), 0);
  EXPECT_EQ(ZemMeasureTextWidth(L"ab", nullptr), 0);
  // At width 10 each "aa" fills a line, so three lines of 12.5 give 37.5. The last argument is
  // what comes back when nothing can be measured, as the two 7s below show.
  EXPECT_FLOAT_EQ(ZemMeasureTextHeight(L"aa aa aa", format, 10, 3), 3 * 12.5f);
  EXPECT_EQ(ZemMeasureTextHeight(L"aa", format, 0, 7), 7);
  EXPECT_EQ(ZemMeasureTextHeight(nullptr, format, 10, 7), 7);
  ZemTextLayout* l = nullptr;
  // Twelve letters with spaces between them. At width 5 each letter gets a line of its own, so a
  // range over the whole text yields twelve hits, enough to overflow the first buffer.
  const std::wstring text = L"a a a a a a a a a a a a";
  ZemActiveOps->CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), format, 5, 1000, &l);
  std::vector<ZemHitTestMetrics> hits;
  ZemRecordingReset();
  // The length 100 goes past the 23 characters of the text and is still accepted.
  ASSERT_TRUE(ZemHitTestRange(l, 0, 100, &hits));
  EXPECT_EQ(hits.size(), 12u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("HitTestRange(").size(), 2u) << "a retry with the size needed";
  // Characters 0 to 2 are "a a", spread over two lines. The vector shrinks to 2, so hits from the
  // earlier call don't remain.
  ASSERT_TRUE(ZemHitTestRange(l, 0, 3, &hits));
  EXPECT_EQ(hits.size(), 2u);
  EXPECT_FALSE(ZemHitTestRange(nullptr, 0, 3, &hits));
  ZemCachedLayoutFree(l);
}

TEST_F(Helpers, TextGoesThroughTheColourFontContextWhenThereIsOne) {
  ZemBrush* b = window.res.paletteBrushes[kZemBrushText];
  const ZemRect r{0, 0, 50, 20};
  ZemDrawText(L"ab", 2, format, &r, b, kZemTextClip);
  ASSERT_EQ(ZemRecordingCallsStartingWith("DrawText(").size(), 1u);
  EXPECT_NE(ZemRecordingCalls().back().find(",2,0)"), std::string::npos) << "options 2, natural measuring";
  static int viaContext = 0;
  static uint32_t contextOptions = 0;
  // The lambda has no captures, so what it saw is kept in static variables.
  ZemActiveBackEndHooks.drawTextWithContext = [](void*, const wchar_t*, uint32_t, ZemTextFormat*, const ZemRect*,
                                                 ZemBrush*, uint32_t options) { ++viaContext, contextOptions = options; };
  // A context that is not null is enough to send text down the other path. Its native value of 1
  // is never read, since the hook ignores that argument.
  window.res.drawingContext = new ZemHandle(reinterpret_cast<void*>(1));
  ZemRecordingReset();
  ZemDrawText(L"ab", 2, format, &r, b, kZemTextClip);
  EXPECT_EQ(viaContext, 1);
  EXPECT_TRUE(ZemRecordingCalls().empty());
  // The test made this context itself, so it deletes it and clears the field before TearDown
  // releases the window's resources.
  delete window.res.drawingContext;
  window.res.drawingContext = nullptr;
}

TEST_F(Helpers, EllipsisLine) {
  const ZemRect r{10, 5, 60, 25};
  ZemDrawTextEllipsis(L"a long text", &r, format, window.res.whiteBrush);
  const auto calls = ZemRecordingCalls();
  ASSERT_EQ(calls.size(), 5u);
  // The layout gets the size of the box, 60 - 10 = 50 wide and 25 - 5 = 20 high, and is then drawn
  // at the box's top left corner.
  EXPECT_EQ(calls[0].substr(0, calls[0].find(" ->")), "CreateTextLayout(\"a long text\"," + Id(format) + ",50,20)");
  EXPECT_EQ(calls[1].substr(0, 18), "SetLayoutWrapping(");
  EXPECT_EQ(calls[2].substr(0, 18), "SetLayoutEllipsis(");
  EXPECT_NE(calls[3].find("DrawTextLayout(" + Id(target) + ",(10,5),"), std::string::npos);
  EXPECT_NE(calls[3].find(",2)"), std::string::npos);
  // The layout is made for this one draw and freed straight after it.
  EXPECT_EQ(calls[4].substr(0, 15), "FreeTextLayout(");
  ZemRecordingReset();
  // Left equals right, so there is no width to draw in. This and the empty text below return
  // before a layout is created.
  const ZemRect empty{10, 5, 10, 25};
  ZemDrawTextEllipsis(L"x", &empty, format, window.res.whiteBrush);
  ZemDrawTextEllipsis(L"", &r, format, window.res.whiteBrush);
  EXPECT_TRUE(ZemRecordingCalls().empty());
}

TEST_F(Helpers, HighlightedText) {
  const ZemRect r{0, 0, 100, 10};
  // The only highlighted run is empty: plain text over the whole box.
  ZemDrawHighlightedText({{L"plain", false}, {L"", true}}, 5, &r, format, kZemBrushText);
  ASSERT_EQ(ZemRecordingCalls().size(), 1u);
  EXPECT_EQ(ZemRecordingCalls()[0], "DrawText(" + Id(target) + ",\"plain\"," + Id(format) + ",[0,0,100,10]," +
                                        Id(window.res.paletteBrushes[kZemBrushText]) + ",2,0)");
  // Taller than the box: drawn from the top; the match in hl.
  ZemRecordingReset();
  // The line is 12.5 high in a box of 10. Centring would put it at -1.25 and cut off its top, so y
  // stays at 0.
  ZemDrawHighlightedText2({{L"ab", false}, {L"cd", true}}, 5, &r, format);
  const auto draws = ZemRecordingCallsStartingWith("DrawTextLayout(");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_NE(draws[0].find(",(5,0),"), std::string::npos) << draws[0];
  EXPECT_NE(draws[0].find(Id(window.res.paletteBrushes[kZemBrushSnippet])), std::string::npos);
  const auto ranges = ZemRecordingCallsStartingWith("SetRangeBrush(");
  ASSERT_EQ(ranges.size(), 1u);
  // The match starts after the two letters of "ab" and is two long, hence "2+2".
  EXPECT_NE(ranges[0].find(Id(window.res.paletteBrushes[kZemBrushHl]) + ",2+2)"), std::string::npos);
  // Shorter than the box: centred vertically.
  ZemRecordingReset();
  const ZemRect tall{0, 0, 100, 40};
  ZemDrawHighlightedText({{L"ab", true}}, 0, &tall, format, kZemBrushText);
  // (40 - 12.5) / 2 = 13.75.
  EXPECT_NE(ZemRecordingCallsStartingWith("DrawTextLayout(")[0].find(",(0,13.75),"), std::string::npos);
  ZemRecordingReset();
  // The text would start at 100, where the box ends, so no width is left.
  ZemDrawHighlightedText({{L"ab", true}}, 100, &tall, format, kZemBrushText);
  EXPECT_TRUE(ZemRecordingCalls().empty()) << "x at the right edge";
}

TEST_F(Helpers, Widgets) {
  ZemDrawSpinner({50, 50}, 10, 0);
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawEllipse(").size(), 1u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawLine(").size(), 24u);
  EXPECT_EQ(window.res.colorBrushes.size(), 1u) << "the track through the colour cache";

  ZemRecordingReset();
  window.dpiScale = 1.5f;
  ZemToggleBrushes tb{window.res.paletteBrushes[kZemBrushAccent], window.res.paletteBrushes[kZemBrushBorder],
                      window.res.whiteBrush, window.res.paletteBrushes[kZemBrushAccent]};
  const ZemRect track{100, 10, 160, 40};  // h 30; d = 1.0 * 1.5 * 3 = 4.5; knob radius 10.5
  ZemDrawToggle(target, 1.5f, &track, &tb, true, true);
  auto knob = ZemRecordingCallsStartingWith("FillEllipse(");
  ASSERT_EQ(knob.size(), 1u);
  // Switched on, the knob sits half the height in from the right end: 160 - 15 = 145, with y in
  // the middle at 25. Its radius is 15 - 4.5 = 10.5.
  EXPECT_NE(knob[0].find("(145,25) r10.5,10.5"), std::string::npos) << knob[0];
  // The focus ring lies 4.5 outside the track on each side, so 100 becomes 95.5 and 160 becomes
  // 164.5, and its corner radius is 15 + 4.5 = 19.5.
  EXPECT_NE(ZemRecordingCallsStartingWith("DrawRoundRect(")[0].find("[95.5,5.5,164.5,44.5] r19.5,19.5"),
            std::string::npos);
  ZemRecordingReset();
  ZemDrawToggle(target, 1.5f, &track, &tb, false, false);
  // Switched off, the knob moves to the left end, 100 + 15 = 115.
  EXPECT_NE(ZemRecordingCallsStartingWith("FillEllipse(")[0].find("(115,25)"), std::string::npos);
  EXPECT_TRUE(ZemRecordingCallsStartingWith("DrawRoundRect(").empty());
  const ZemRect empty{10, 10, 10, 20};
  ZemRecordingReset();
  ZemDrawToggle(target, 1, &empty, &tb, true, true);
  ZemCheckboxBrushes cb{window.res.paletteBrushes[kZemBrushAccent], nullptr, nullptr, window.res.whiteBrush, nullptr};
  ZemDrawCheckbox(target, 1, &empty, &cb, true, true);
  EXPECT_TRUE(ZemRecordingCalls().empty());
  const ZemRect box{0, 0, 20, 20};
  ZemDrawCheckbox(target, 1, &box, &cb, true, true);
  // The check mark is made of two strokes.
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawLine(").size(), 2u);
  EXPECT_EQ(ZemRecordingCallsStartingWith("DrawRoundRect(").size(), 1u) << "no focus brush: no ring";
  ZemRecordingReset();
  // Around the centre (10,10) the mark reaches 4 to each side, 2 up and 3 down. It runs from (6,8)
  // down to (10,13) and up again to (14,8).
  ZemCheckMarkSpec mark{10, 10, 4, 2, 3, window.res.whiteBrush, 1.5f, nullptr};
  ZemDrawCheckMark(target, &mark);
  const auto lines = ZemRecordingCallsStartingWith("DrawLine(");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("(6,8),(10,13)"), std::string::npos);
  EXPECT_NE(lines[1].find("(10,13),(14,8)"), std::string::npos);
}

// A small PNG made with WIC.
std::vector<uint8_t> MakePng(int w, int h) {
  std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xff336699u);
  IWICStream* stream = nullptr;
  IWICBitmapEncoder* enc = nullptr;
  IWICBitmapFrameEncode* frame = nullptr;
  IStream* mem = nullptr;
  // TRUE ties the memory block to the stream: it is freed with the stream's last reference, so the
  // bytes have to be copied out before mem is released.
  CreateStreamOnHGlobal(nullptr, TRUE, &mem);
  ZemImagingFactory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &enc);
  enc->Initialize(mem, WICBitmapEncoderNoCache);
  enc->CreateNewFrame(&frame, nullptr);
  frame->Initialize(nullptr);
  frame->SetSize(w, h);
  WICPixelFormatGUID fmt = GUID_WICPixelFormat32bppBGRA;
  frame->SetPixelFormat(&fmt);
  frame->WritePixels(h, w * 4, w * 4 * h, reinterpret_cast<BYTE*>(px.data()));
  // The frame has to be committed before the encoder, which then completes the file.
  frame->Commit();
  enc->Commit();
  HGLOBAL g = nullptr;
  GetHGlobalFromStream(mem, &g);
  // The size comes from the stream because the memory block behind it can be larger than what was
  // written.
  STATSTG st{};
  mem->Stat(&st, STATFLAG_NONAME);
  std::vector<uint8_t> out(static_cast<size_t>(st.cbSize.QuadPart));
  memcpy(out.data(), GlobalLock(g), out.size());
  GlobalUnlock(g);
  frame->Release();
  enc->Release();
  mem->Release();
  (void)stream;
  return out;
}

TEST_F(Helpers, DecodingImages) {
  const std::vector<uint8_t> png = MakePng(7, 5);
  ZemBitmap* b = ZemDecodeImageCur(png.data(), static_cast<int32_t>(png.size()));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(ZemActiveOps->GetBitmapSize(b).width, 7u);
  ZemBitmapRelease(b);
  EXPECT_EQ(ZemDecodeImageCur(png.data(), 0), nullptr);
  // Decoding needs a target to create the bitmap on; without one the result is null even for a
  // good image.
  EXPECT_EQ(ZemDecodeImage(nullptr, png.data(), static_cast<int32_t>(png.size())), nullptr);
  std::vector<uint8_t> corrupt = png;
  // The first 16 bytes stay: the PNG signature and the length and name of the first chunk. The
  // data is thus still recognised as a PNG, and the failure comes from decoding what follows.
  for (size_t i = 16; i < corrupt.size(); ++i) corrupt[i] ^= 0x5a;
  EXPECT_EQ(ZemDecodeImageCur(corrupt.data(), static_cast<int32_t>(corrupt.size())), nullptr);
  // Twenty bytes end inside the header chunk, after the image's width.
  EXPECT_EQ(ZemDecodeImageCur(png.data(), 20), nullptr) << "truncated";
  const uint8_t junk[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(ZemDecodeImageCur(junk, 5), nullptr);

  const uint32_t px[6] = {};
  // Two pixels of 4 bytes need a stride of at least 8, so 7 is refused and 8 is accepted below.
  EXPECT_EQ(ZemBitmapFromPixels(px, 2, 3, 7), nullptr) << "stride width * 4 - 1";
  EXPECT_EQ(ZemBitmapFromPixels(px, 0, 3, 8), nullptr);
  ZemBitmap* fromPixels = ZemBitmapFromPixels(px, 2, 3, 8);
  ASSERT_NE(fromPixels, nullptr);
  EXPECT_EQ(ZemActiveOps->GetBitmapSize(fromPixels).height, 3u);
  ZemBitmapRelease(fromPixels);
}

std::wstring MakeEmf() {
  const std::wstring path = ZemExeDir() + L"\\helpers-test.emf";
  RECT frame{0, 0, 2000, 1000};  // 0.01 mm units, twice as wide as high
  HDC dc = CreateEnhMetaFileW(nullptr, path.c_str(), &frame, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  // The frame is given in hundredths of a millimetre but GDI draws in device pixels, so the band
  // is converted with the screen's pixels per millimetre.
  const double perMm = GetDeviceCaps(dc, HORZRES) / static_cast<double>(GetDeviceCaps(dc, HORZSIZE));
  // The page is 20 mm by 10 mm, so a height of 2.5 mm is a quarter of it.
  RECT top{0, 0, static_cast<int>(20 * perMm), static_cast<int>(2.5 * perMm)};  // the top quarter
  FillRect(dc, &top, red);
  DeleteObject(red);
  // This frees the handle that closing returns; the file stays on disk until the test deletes it.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  return path;
}

TEST_F(Helpers, MetafilePages) {
  const std::wstring path = MakeEmf();
  // Starts with three bytes in it, so the check for empty below proves that a failed call clears
  // the buffer.
  std::vector<uint8_t> px(3, 1);
  int32_t stride = 0;
  EXPECT_FALSE(ZemRenderEmf(path, 4097, 10, 0, &px, &stride));
  EXPECT_TRUE(px.empty());
  EXPECT_FALSE(ZemRenderEmf(ZemExeDir() + L"\\no-such.emf", 10, 10, 0, &px, &stride));
  EXPECT_FALSE(ZemRenderEmf(ZemExeDir() + L"\\app_ui_tests.exe", 10, 10, 0, &px, &stride)) << "not a metafile";
  // Reads a pixel as 0xAARRGGBB from bytes stored blue first. It refers to px and stride
  // themselves, so it sees whichever page was rendered last.
  auto at = [&](int x, int y) {
    const uint8_t* p = &px[static_cast<size_t>(y) * stride + x * 4];
    return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
  };
  ASSERT_TRUE(ZemRenderEmf(path, 100, 50, 5, &px, &stride));  // rotation 5: unrotated
  EXPECT_EQ(stride, 400);
  EXPECT_EQ(px.size(), 100u * 50 * 4);
  // The band covers a quarter of 50 rows, about rows 0 to 12, so row 2 is red and row 45 is
  // background.
  EXPECT_EQ(at(50, 2), 0xffff0000u) << "the red band along the top";
  EXPECT_EQ(at(50, 45), 0xffffffffu);
  ASSERT_TRUE(ZemRenderEmf(path, 100, 50, 1, &px, &stride));  // played into 50 x 100, turned clockwise
  EXPECT_EQ(px.size(), 100u * 50 * 4);
  // After the turn the band fills the right quarter, from about column 75. Column 97 is inside it
  // and column 3 is not.
  EXPECT_EQ(at(97, 25), 0xffff0000u) << "the top band is now on the right";
  EXPECT_EQ(at(3, 25), 0xffffffffu);
  DeleteFileW(path.c_str());
}

}  // namespace
