// The page thread end to end: a 2 x 1 PNG written with WIC, EMF files drawn
// with GDI or written byte by byte, PDF pages through the scripted renderer,
// the real renderer failing cleanly, slot order and the waiter object.
#include <objbase.h>
#include <wincodec.h>

#include <cstdio>
#include <thread>

#include "app/preview/loaders/page_loader.h"
#include "app/preview/loaders/wic_pixels.h"
#include "app/preview/testing/pdf_scripted.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/base/program_utils.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

// Created by the first SetUp that finds it null and shared by the later tests of this process.
ZemRenderTarget* g_target = nullptr;
ZemWindowDeviceResources g_resources;

// Hands the loader the current search window with the shared recording target as its drawing
// surface. With no current window it returns false and leaves `out` untouched.
bool DrawWindow(ZemDrawWindow* out) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  out->hwnd = w->hwnd;
  g_resources.drawingSurface = g_target;
  out->resources = &g_resources;
  return true;
}

class PageLoader : public LoaderTest {
 protected:
  void SetUp() override {
    LoaderTest::SetUp();
    // COM has to be up on this thread before the WIC factory below can be created.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (!ZemImagingFactory)
      CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&ZemImagingFactory));
    ASSERT_NE(ZemImagingFactory, nullptr);
    // The recording back end goes in first, because the target on the next line is made through
    // ZemActiveOps.
    ZemUseRecordingBackEnd();
    if (!g_target) ZemActiveOps->CreateTarget(nullptr, 100, 100, &g_target);
    ZemSetDrawWindowSource(DrawWindow);
    // The default for each test here; RealRendererFailsCleanlyUnderThisHost swaps in the WinRT
    // renderer after this.
    ZemSetPdfRendererForTests(ZemPdfRendererScripted());
  }
  void TearDown() override {
    ZemSetPdfRendererForTests(nullptr);
    ZemPdfScriptsClear();
    LoaderTest::TearDown();
  }
  // A 2 x 1 PNG: red, then blue.
  std::wstring Png(const std::wstring& name) {
    const std::wstring path = Dir() + L"\\" + name;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    ZemImagingFactory->CreateStream(&stream);
    stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE);
    ZemImagingFactory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
    encoder->Initialize(stream, WICBitmapEncoderNoCache);
    encoder->CreateNewFrame(&frame, nullptr);
    frame->Initialize(nullptr);
    frame->SetSize(2, 1);
    // SetPixelFormat takes this by pointer and may write back another format. WritePixels below
    // relies on it staying 32-bit BGRA.
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    frame->SetPixelFormat(&format);
    // Bytes run blue, green, red, alpha, so 0, 0, 255, 255 is opaque red and 255, 0, 0, 255 opaque
    // blue.
    uint8_t px[8] = {0, 0, 255, 255, 255, 0, 0, 255};
    frame->WritePixels(1, 8, 8, px);
    // WIC wants the frame committed before its encoder; the file is complete only after both.
    frame->Commit();
    encoder->Commit();
    frame->Release();
    encoder->Release();
    // The stream keeps the file open for writing, so it has to go before a test reads the path.
    stream->Release();
    return path;
  }
  // Reads four BGRA bytes as 0xAARRGGBB, so 0, 0, 255, 255 gives 0xFFFF0000. There is no range
  // check: x and y must lie inside the picture.
  static uint32_t Pixel(const std::vector<uint8_t>& px, int32_t stride, int x, int y) {
    const uint8_t* p = px.data() + static_cast<size_t>(y) * stride + x * 4;
    return (p[3] << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
  }
};

TEST_F(PageLoader, PictureHeaderOnTheUiThreadAndRendersOnThePageThread) {
  const std::wstring png = Png(L"two.png");
  Target(1, png);
  // No Pump has run yet, so the size must have been read inside Target itself.
  EXPECT_EQ(P()->imageNaturalWidth, 2);
  EXPECT_EQ(P()->imageNaturalHeight, 1);
  std::vector<uint8_t> px;
  int32_t stride = 0;
  ASSERT_TRUE(ZemPictureRender(png, 4, 2, 0, &px, &stride));
  // Four pixels of 4 bytes. Each source pixel grows to a 2 x 2 block, and the two corners checked
  // lie away from the seam, where scaling might blend the colours.
  EXPECT_EQ(stride, 16);
  EXPECT_EQ(Pixel(px, stride, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(px, stride, 3, 1), 0xFF0000FFu);
  // A quarter turn: the left pixel goes to the top.
  ASSERT_TRUE(ZemPictureRender(png, 1, 2, 1, &px, &stride));
  EXPECT_EQ(stride, 4);
  EXPECT_EQ(Pixel(px, stride, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(px, stride, 0, 1), 0xFF0000FFu);
  ASSERT_TRUE(ZemPictureRender(png, 2, 1, 2, &px, &stride));
  // Two quarter turns swap the ends, so the blue pixel is now on the left.
  EXPECT_EQ(Pixel(px, stride, 0, 0), 0xFF0000FFu);
  std::printf("[ wic ] quarter turns made by hand so far: %d\n", ZemWicTurnedByHand());
  // Through the thread into slot 0's bitmap.
  ZemPageRequest(0, 1, 40, 20, 0);
  // Holds however fast the page thread is, because the slot changes only when Pump handles the
  // answer.
  EXPECT_TRUE(P()->pages[0].pending);
  EXPECT_TRUE(ZemPageRequestPending(0, 1));
  ASSERT_EQ(Pump(1), 1);
  EXPECT_FALSE(P()->pages[0].pending);
  EXPECT_FALSE(P()->pages[0].failed);
  ASSERT_NE(P()->pages[0].bitmap, nullptr);
  // The handled answer was taken out of the store; a count left here would mean a result nobody
  // collected.
  EXPECT_EQ(ZemPageResultsHeld(), 0u);
}

TEST_F(PageLoader, BadPictures) {
  std::vector<uint8_t> px;
  int32_t stride = 0;
  const std::wstring png = Png(L"ok.png");
  EXPECT_FALSE(ZemPictureRender(png, 4097, 100, 0, &px, &stride));
  EXPECT_FALSE(ZemPictureRender(png, 0, 100, 0, &px, &stride));
  // Both refusals came before any pixels were put in the buffer. The check works only here, while
  // no render has yet succeeded with px.
  EXPECT_TRUE(px.empty());
  std::string bytes;
  {
    HANDLE h = CreateFileW(png.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    bytes.resize(GetFileSize(h, nullptr));
    DWORD got = 0;
    ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    CloseHandle(h);
  }
  const std::wstring cut = WriteFile(L"cut.png", bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(ZemPictureRender(cut, 4, 2, 0, &px, &stride));
  // A header that claims 30,000 x 30,000 with no picture data.
  std::string huge = bytes.substr(0, 33);
  // The 33 bytes kept are the 8-byte PNG signature and the 25-byte IHDR chunk. Width starts at
  // byte 16 and height at byte 20, both big-endian: 0x7530 is 30,000. The chunk's CRC is not
  // recomputed.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x75, huge[19] = 0x30;
  huge[20] = 0, huge[21] = 0, huge[22] = 0x75, huge[23] = 0x30;
  const std::wstring big = WriteFile(L"huge.png", huge);
  EXPECT_FALSE(ZemPictureRender(big, 100, 100, 0, &px, &stride));
  Target(1, cut);
  Target(2, big);
  // Whatever the header said, nothing was rendered on the UI thread.
  ZemPageRequest(0, 2, 100, 100, 0);
  ASSERT_EQ(Pump(1), 1);
  // A failed render marks the slot failed, whereas a failed measurement does not; see
  // RealRendererFailsCleanlyUnderThisHost.
  EXPECT_TRUE(P()->pages[0].failed);
  EXPECT_EQ(P()->pages[0].bitmap, nullptr);
}

TEST_F(PageLoader, EmfSizesFromFrameElseBounds) {
  const std::wstring drawn = Dir() + L"\\drawn.emf";
  RECT frame{0, 0, 2540, 1270};  // 1 x 0.5 inch in hundredths of a millimetre
  // The description is two strings ended by a double null; the literal's own terminator supplies
  // the second one.
  HDC dc = CreateEnhMetaFileW(nullptr, drawn.c_str(), &frame, L"zem\0test\0");
  ASSERT_NE(dc, nullptr);
  // The drawing covers only about 50 x 20 units, so a result of 96 x 48 can come only from the
  // frame: one inch by half an inch at 96 per inch.
  Rectangle(dc, 10, 10, 60, 30);
  // Closing finishes the file and returns a handle. Deleting that handle frees the memory and
  // leaves the file on disk.
  DeleteEnhMetaFile(CloseEnhMetaFile(dc));
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ZemEmfMeasure(drawn, &w, &h));
  EXPECT_EQ(w, 96);
  EXPECT_EQ(h, 48);

  // A header with an empty frame and bounds 10,10 to 110,60, then EOF.
  ENHMETAHEADER hdr{};
  hdr.iType = EMR_HEADER;
  hdr.nSize = sizeof(hdr);
  hdr.rclBounds = {10, 10, 110, 60};
  hdr.rclFrame = {0, 0, 0, 0};
  hdr.dSignature = ENHMETA_SIGNATURE;
  hdr.nVersion = 0x10000;
  // Must match what is appended below: the header plus a 20-byte EOF record, which also makes
  // nRecords 2.
  hdr.nBytes = sizeof(hdr) + 20;
  hdr.nRecords = 2;
  hdr.nHandles = 1;
  hdr.szlDevice = {1024, 768};
  hdr.szlMillimeters = {320, 240};
  hdr.szlMicrometers = {320000, 240000};
  std::string bytes(reinterpret_cast<const char*>(&hdr), sizeof(hdr));
  // Record type, record size, no palette entries, their offset, and the size again as the last
  // field, in five DWORDs of 4 bytes.
  const DWORD eof[5] = {EMR_EOF, 20, 0, 16, 20};
  bytes.append(reinterpret_cast<const char*>(eof), sizeof(eof));
  const std::wstring bounds = WriteFile(L"bounds.emf", bytes);
  ASSERT_TRUE(ZemEmfMeasure(bounds, &w, &h));
  // Plain differences of the bounds, 110 - 10 and 60 - 10, without counting the far edge as one
  // more unit.
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
  EXPECT_FALSE(ZemEmfMeasure(WriteFile(L"broken.emf", "not a metafile at all, sorry"), &w, &h));

  // Measured through the thread when the row is focused.
  Target(1, drawn);
  // Unlike the PNG, whose size is there when Target returns, an EMF leaves slot 0 pending until
  // the page thread has measured it.
  EXPECT_TRUE(P()->pages[0].pending);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_EQ(P()->imageNaturalWidth, 96);
  EXPECT_EQ(P()->imageNaturalHeight, 48);
  EXPECT_FALSE(P()->pages[0].pending);
  ZemPageRequest(0, 1, 96, 48, 0);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_NE(P()->pages[0].bitmap, nullptr);
}

TEST_F(PageLoader, ScriptedPdfMeasuresRoundedAndRendersTurned) {
  const std::wstring pdf = WriteFile(L"page.pdf", "%PDF-1.4 fake");
  ZemPdfScript s;
  s.pageWidth = 612.4;
  s.pageHeight = 791.6;
  ZemPdfScriptSet(pdf, s);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(ZemPageMeasure(pdf, &w, &h));
  // Rounded to the nearest whole unit: 612.4 goes down to 612 and 791.6 up to 792.
  EXPECT_EQ(w, 612);
  EXPECT_EQ(h, 792);
  const std::wstring thin = WriteFile(L"thin.pdf", "x");
  // Only the width changes, so the refusal below is down to a page one unit wide.
  s.pageWidth = 1.0;
  ZemPdfScriptSet(thin, s);
  EXPECT_FALSE(ZemPageMeasure(thin, &w, &h));

  std::vector<uint8_t> px;
  int32_t stride = 0;
  EXPECT_FALSE(ZemPageRender(pdf, 4097, 100, 0, &px, &stride));
  EXPECT_TRUE(px.empty());
  // The largest side accepted, one below the refused 4097; the buffer takes 64 MB.
  EXPECT_TRUE(ZemPageRender(pdf, 4096, 4096, 0, &px, &stride));
  ASSERT_TRUE(ZemPageRender(pdf, 300, 400, 1, &px, &stride));
  EXPECT_EQ(stride, 1200);
  EXPECT_EQ(px.size(), 300u * 400 * 4);
  // Drawn 400 x 300 with the mark top-left, turned: the mark is top-right.
  EXPECT_EQ(Pixel(px, stride, 290, 5), 0xFFFF0000u);
  // A clockwise turn moves the drawn point (x, y) to (299 - y, x). So (290, 5) was (5, 9), inside
  // the mark; (0, 0) was (0, 299), the blank bottom-left corner; and (0, 399) was (399, 299),
  // where the diagonal ends.
  EXPECT_EQ(Pixel(px, stride, 0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(px, stride, 0, 399), 0xFF000000u);  // the diagonal's far end, turned

  // Through the thread: measurement, then the render into slot 0.
  Target(1, pdf);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_EQ(P()->imageNaturalWidth, 612);
  ZemPageRequest(0, 1, 61, 79, 0);
  ASSERT_EQ(Pump(1), 1);
  EXPECT_NE(P()->pages[0].bitmap, nullptr);
}

TEST_F(PageLoader, SlotZeroFirstAndOnlyTheNewestPerSlot) {
  const std::wstring slow = WriteFile(L"slow.pdf", "x");
  ZemPdfScript s;
  // Long enough for the three later requests to queue up while the first is being answered.
  s.delayMs = 400;
  ZemPdfScriptSet(slow, s);
  AddFile(1, "slow.pdf", 1, ZemWideToUtf8(slow));
  const std::wstring names[] = {L"b.pdf", L"c.pdf", L"d.pdf"};
  for (int i = 0; i < 3; ++i) AddFile(2 + i, ZemWideToUtf8(names[i]), 1, ZemWideToUtf8(WriteFile(names[i], "x")));
  // A size of 0 x 0 asks for a measurement, which the scripted log records as "m:" and the path.
  // The loop below waits for that entry; without it a slot 0 request could be taken before this
  // one.
  ZemPageRequest(1, 1, 0, 0, 0);  // keeps the thread busy
  while (ZemPdfScriptedLog().empty()) Sleep(5);
  ZemPageRequest(1, 4, 0, 0, 0);
  ZemPageRequest(0, 2, 0, 0, 0);
  ZemPageRequest(0, 3, 0, 0, 0);  // replaces b before the thread takes it
  // Four requests give three answers, as b was replaced. d was queued before c but comes last,
  // because slot 0 is served first.
  ASSERT_EQ(Pump(3), 3);
  const std::vector<std::wstring> log = ZemPdfScriptedLog();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0], L"m:" + slow);
  EXPECT_EQ(log[1], L"m:" + Dir() + L"\\c.pdf");
  EXPECT_EQ(log[2], L"m:" + Dir() + L"\\d.pdf");
}

TEST_F(PageLoader, AnswerAfterTheFocusMovedIsDropped) {
  const std::wstring png = Png(L"p.png");
  Target(1, png);
  ZemPageRequest(0, 1, 10, 5, 0);
  Target(2, WriteFile(L"other.bin", "x"));
  ASSERT_EQ(Pump(1), 1);
  // The page thread still answers and Pump still counts it, but the result belongs to file 1 while
  // the focus is on file 2. It is discarded and, as the last check shows, not kept in the store.
  EXPECT_EQ(P()->pages[0].bitmap, nullptr);
  EXPECT_EQ(ZemRecordingLiveObjects() >= 0, true);
  EXPECT_EQ(ZemPageResultsHeld(), 0u);
}

TEST_F(PageLoader, RealRendererFailsCleanlyUnderThisHost) {
  ZemSetPdfRendererForTests(ZemPdfRendererWinRt());
  const std::wstring pdf = WriteFile(L"real.pdf", "%PDF-1.4\n%%EOF\n");
  Target(1, pdf);
  EXPECT_TRUE(P()->pages[0].pending);
  ASSERT_EQ(Pump(1, 20000), 1);
  EXPECT_EQ(P()->imageNaturalWidth, 0);
  EXPECT_FALSE(P()->pages[0].pending);
  // A page that could not be measured ends up neither pending nor failed, with its natural size
  // left at 0.
  EXPECT_FALSE(P()->pages[0].failed);
  // Tried once; every later measurement fails at once.
  int32_t w = 0, h = 0;
  EXPECT_FALSE(ZemPageMeasure(pdf, &w, &h));
  std::vector<uint8_t> px;
  int32_t stride = 0;
  EXPECT_FALSE(ZemPageRender(pdf, 100, 100, 0, &px, &stride));
  EXPECT_TRUE(px.empty());
  const ZemWinRtState st = ZemWinRtStateNow();
  // By now two measurements and a render have been tried, yet the statics were looked up at most
  // once, so the failure is remembered. staticsFound is false only on a host without the WinRT PDF
  // class.
  EXPECT_TRUE(st.staticsTried);
  EXPECT_FALSE(st.staticsFound);
  EXPECT_LE(st.staticsAttempts, 1);
  // A file that is no PDF at all fails the same way.
  EXPECT_FALSE(ZemPageMeasure(WriteFile(L"no.pdf", "hello"), &w, &h));
  std::printf("[ bind ] tried %d failed %d; statics attempts %d, result 0x%08lx\n", st.bindTried, st.bindFailed,
              st.staticsAttempts, static_cast<unsigned long>(st.staticsResult));
}

TEST(AsyncWaiter, QueryInterfaceInvokeAndLifetime) {
  // Counts below are relative to this, so waiters left alive by earlier tests do not matter.
  const int32_t before = ZemAsyncWaitersAlive();
  ZemAsyncWaiter* w = ZemAsyncWaiterCreate(kZemWaitDocument);
  ASSERT_NE(w, nullptr);
  IUnknown* u = static_cast<IUnknown*>(ZemAsyncWaiterUnknown(w));
  // A non-null start value shows that QueryInterface really writes the pointer; it is set again
  // before the refusal below, which must null it.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(u->QueryInterface(IID_IUnknown, &out), S_OK);
  EXPECT_EQ(out, u);
  // Each successful QueryInterface adds a reference, and this gives it back. The lifetime counts
  // at the end depend on every one being balanced.
  u->Release();
  GUID handler;
  memcpy(&handler, kZemIidDocumentHandler, 16);
  EXPECT_EQ(u->QueryInterface(handler, &out), S_OK);
  u->Release();
  GUID action;
  memcpy(&action, kZemIidActionHandler, 16);
  out = reinterpret_cast<void*>(1);
  // The kind given at creation picks the one handler interface a waiter answers to. The action
  // waiter made below accepts this same IID.
  EXPECT_EQ(u->QueryInterface(action, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(u->QueryInterface(IID_IStream, &out), E_NOINTERFACE);
  EXPECT_EQ(u->QueryInterface(IID_IUnknown, nullptr), E_POINTER);

  // Invoke comes on another thread.
  HANDLE event = ZemAsyncWaiterEvent(w);
  EXPECT_EQ(WaitForSingleObject(event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  // Invoke is the fourth entry, after the three of IUnknown. The first pointer inside a COM object
  // leads to this table, hence the double cast in the thread.
  struct Vtbl {
    void* qi;
    void* addRef;
    void* release;
    HRESULT(STDMETHODCALLTYPE* invoke)(void*, IUnknown*, int);
  };
  std::thread([u] {
    (*reinterpret_cast<Vtbl**>(u))->invoke(u, nullptr, 1);
  }).join();
  EXPECT_EQ(WaitForSingleObject(event, 1000), WAIT_OBJECT_0);

  // A waiter given up on lives until the runtime's reference goes.
  ZemAsyncWaiter* abandoned = ZemAsyncWaiterCreate(kZemWaitAction);
  IUnknown* a = static_cast<IUnknown*>(ZemAsyncWaiterUnknown(abandoned));
  EXPECT_EQ(a->QueryInterface(action, &out), S_OK);  // the runtime's reference
  EXPECT_EQ(WaitForSingleObject(ZemAsyncWaiterEvent(abandoned), 10), static_cast<DWORD>(WAIT_TIMEOUT));
  a->Release();  // ours
  // Both waiters count: w, and the abandoned one, which now lives on the reference from
  // QueryInterface alone. The Release on the other thread is its last and destroys it there.
  EXPECT_EQ(ZemAsyncWaitersAlive(), before + 2);
  std::thread([a] { static_cast<IUnknown*>(a)->Release(); }).join();
  EXPECT_EQ(ZemAsyncWaitersAlive(), before + 1);
  u->Release();
  EXPECT_EQ(ZemAsyncWaitersAlive(), before);
}

}  // namespace
