// First pages of PDF files behind one interface with two operations:
// measure the first page (whole pixels) and render it at a width, height and
// rotation into 32-bit premultiplied BGRA rows. The system's Windows Runtime
// renderer serves the program; tests install others (a scripted one is in
// app/preview/testing/).
// Page thread only (the COM apartment is multithreaded).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemPdfRenderer {
  virtual ~ZemPdfRenderer() = default;
  virtual bool Measure(const std::wstring& path, int32_t* width, int32_t* height) = 0;
  // Pixels cleared first and left empty on failure; stride = width * 4.
  virtual bool Render(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
                      std::vector<uint8_t>* pixels, int32_t* stride) = 0;
};

// The renderer in use: the Windows Runtime's unless a test installed another.
ZemPdfRenderer* ZemPdfRendererActive();
// Installs a renderer (not owned); null restores the choice above.
void ZemSetPdfRendererForTests(ZemPdfRenderer* renderer);

// ---- The Windows Runtime renderer ----
ZemPdfRenderer* ZemPdfRendererWinRt();
// Binds RoGetActivationFactory, WindowsCreateString, WindowsDeleteString
// (combase.dll) and CreateRandomAccessStreamOnFile, ...OverStream
// (shcore.dll) once; false forever after a failed attempt.
bool ZemWinRtBind();
// What the binding and the statics came to (for tests and the log).
struct ZemWinRtState {
  bool bindTried = false, bindFailed = false;
  bool staticsTried = false, staticsFound = false;
  int32_t staticsAttempts = 0;
  long staticsResult = 0;  // HRESULT of RoGetActivationFactory
};
ZemWinRtState ZemWinRtStateNow();

// A COM object that completes one Windows Runtime asynchronous call: a
// manual-reset event set by Invoke, an interlocked reference count.
struct ZemAsyncWaiter;
enum ZemWaiterKind : int { kZemWaitDocument = 0, kZemWaitAction = 1 };
ZemAsyncWaiter* ZemAsyncWaiterCreate(ZemWaiterKind kind);
// The object as IUnknown (its first interface table).
void* ZemAsyncWaiterUnknown(ZemAsyncWaiter* waiter);
void* ZemAsyncWaiterEvent(ZemAsyncWaiter* waiter);
// The two handler interfaces' ids.
extern const uint8_t kZemIidDocumentHandler[16];
extern const uint8_t kZemIidActionHandler[16];
int32_t ZemAsyncWaitersAlive();
