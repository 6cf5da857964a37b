// The Windows Runtime PDF renderer, bound at run time: combase.dll for the
// activation factory and strings, shcore.dll for random-access streams. The
// interfaces are declared here by their published vtable order and ids.
#include <objidl.h>
#include <wincodec.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>

#include "app/preview/loaders/wic_pixels.h"
#include "app/preview/pdf/pdf_renderer.h"
#include "app/ui/render/render_ops.h"

namespace {

struct ZemHStringTag;
using HStr = ZemHStringTag*;

using RoGetActivationFactoryFn = HRESULT(WINAPI*)(HStr, REFIID, void**);
using WindowsCreateStringFn = HRESULT(WINAPI*)(LPCWSTR, UINT32, HStr*);
using WindowsDeleteStringFn = HRESULT(WINAPI*)(HStr);
using CreateStreamOnFileFn = HRESULT(WINAPI*)(PCWSTR, DWORD, REFIID, void**);
using CreateStreamOverStreamFn = HRESULT(WINAPI*)(IUnknown*, DWORD, REFIID, void**);

struct Binding {
  RoGetActivationFactoryFn getFactory = nullptr;
  WindowsCreateStringFn createString = nullptr;
  WindowsDeleteStringFn deleteString = nullptr;
  CreateStreamOnFileFn streamOnFile = nullptr;
  CreateStreamOverStreamFn streamOverStream = nullptr;
};

constexpr GUID kIidPdfDocumentStatics = {0x433A0B5F, 0xC007, 0x4788, {0x90, 0xF2, 0x08, 0x14, 0x3D, 0x92, 0x25, 0x99}};
constexpr GUID kIidPdfPageRenderOptions = {0x3C98056F, 0xB7CF, 0x4C29, {0x9A, 0x04, 0x52, 0xD9, 0x02, 0x67, 0xF4, 0x25}};
constexpr GUID kIidRandomAccessStream = {0x905A0FE1, 0xBC53, 0x11DF, {0x8C, 0x49, 0x00, 0x1E, 0x4F, 0xC6, 0x86, 0xDA}};
constexpr GUID kIidActivationFactory = {0x00000035, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr GUID kIidAsyncInfo = {0x00000036, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// AsyncOperationCompletedHandler<PdfDocument>, AsyncActionCompletedHandler.
constexpr GUID kIidDocumentHandler = {0x8D4950B3, 0x629D, 0x5D7D, {0x84, 0xCC, 0x04, 0xC0, 0xDC, 0xF7, 0x94, 0x2B}};
constexpr GUID kIidActionHandler = {0xA4ED5C81, 0x76C9, 0x40BD, {0x8B, 0xE6, 0xB1, 0xD9, 0x0F, 0xB2, 0x0A, 0xE7}};

struct Inspectable : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetIids(ULONG* count, IID** iids) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HStr* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTrustLevel(int* level) = 0;
};
struct ActivationFactory : Inspectable {
  virtual HRESULT STDMETHODCALLTYPE ActivateInstance(Inspectable** instance) = 0;
};
struct AsyncInfo : Inspectable {
  virtual HRESULT STDMETHODCALLTYPE get_Id(UINT32* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Status(int* status) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_ErrorCode(HRESULT* code) = 0;
  virtual HRESULT STDMETHODCALLTYPE Cancel() = 0;
  virtual HRESULT STDMETHODCALLTYPE Close() = 0;
};
struct PdfPageSize {
  float width, height;
};
struct WinRtColor {
  BYTE a, r, g, b;
};
struct WinRtRect {
  float x, y, width, height;
};
struct PdfPageRenderOptions : Inspectable {
  virtual HRESULT STDMETHODCALLTYPE get_SourceRect(WinRtRect* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_SourceRect(WinRtRect v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DestinationWidth(UINT32* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DestinationWidth(UINT32 v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_DestinationHeight(UINT32* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_DestinationHeight(UINT32 v) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_BackgroundColor(WinRtColor* v) = 0;
  virtual HRESULT STDMETHODCALLTYPE put_BackgroundColor(WinRtColor v) = 0;
};
struct AsyncAction : Inspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults() = 0;
};
struct PdfPage : Inspectable {
  virtual HRESULT STDMETHODCALLTYPE RenderToStreamAsync(IUnknown* stream, AsyncAction** action) = 0;
  virtual HRESULT STDMETHODCALLTYPE RenderWithOptionsToStreamAsync(IUnknown* stream, PdfPageRenderOptions* options,
                                                                   AsyncAction** action) = 0;
  virtual HRESULT STDMETHODCALLTYPE PreparePageAsync(AsyncAction** action) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Index(UINT32* index) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Size(PdfPageSize* size) = 0;
};
struct PdfDocument : Inspectable {
  virtual HRESULT STDMETHODCALLTYPE GetPage(UINT32 index, PdfPage** page) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_PageCount(UINT32* count) = 0;
};
struct LoadOperation : Inspectable {
  virtual HRESULT STDMETHODCALLTYPE put_Completed(IUnknown* handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_Completed(IUnknown** handler) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetResults(PdfDocument** document) = 0;
};
struct PdfDocumentStatics : Inspectable {
  virtual HRESULT STDMETHODCALLTYPE LoadFromFileAsync(IUnknown* file, LoadOperation** op) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadFromFileWithPasswordAsync(IUnknown* file, HStr password,
                                                                  LoadOperation** op) = 0;
  virtual HRESULT STDMETHODCALLTYPE LoadFromStreamAsync(IUnknown* stream, LoadOperation** op) = 0;
};

constexpr int kAsyncCompleted = 1;
constexpr DWORD kLoadWaitMs = 8000;
constexpr DWORD kRenderWaitMs = 15000;

std::mutex g_bindLock;
Binding g_bind;
ZemWinRtState g_state;
PdfDocumentStatics* g_statics = nullptr;

template <typename T>
void Drop(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// A runtime string for the duration of a call.
class RtString {
 public:
  explicit RtString(const wchar_t* text) {
    if (FAILED(g_bind.createString(text, static_cast<UINT32>(wcslen(text)), &s_))) s_ = nullptr;
  }
  ~RtString() {
    if (s_) g_bind.deleteString(s_);
  }
  HStr get() const { return s_; }

 private:
  HStr s_ = nullptr;
};

// Attaches a waiter to an operation and waits for it; false when it could
// not be attached, timed out or did not complete.
template <typename Op>
bool Await(Op* op, ZemWaiterKind kind, DWORD timeoutMs) {
  ZemAsyncWaiter* waiter = ZemAsyncWaiterCreate(kind);
  if (!waiter) return false;
  IUnknown* handler = static_cast<IUnknown*>(ZemAsyncWaiterUnknown(waiter));
  if (FAILED(op->put_Completed(handler))) {
    handler->Release();
    return false;
  }
  const bool signalled = WaitForSingleObject(ZemAsyncWaiterEvent(waiter), timeoutMs) == WAIT_OBJECT_0;
  handler->Release();  // an abandoned waiter lives on until the runtime releases it
  if (!signalled) return false;
  AsyncInfo* info = nullptr;
  int status = 0;
  const bool done = SUCCEEDED(op->QueryInterface(kIidAsyncInfo, reinterpret_cast<void**>(&info))) && info &&
                    SUCCEEDED(info->get_Status(&status)) && status == kAsyncCompleted;
  Drop(info);
  return done;
}

PdfPage* FirstPage(const std::wstring& path) {
  {
    std::lock_guard<std::mutex> g(g_bindLock);
    if (!g_state.staticsTried) {
      g_state.staticsTried = true;
      if (ZemWinRtBind()) {
        ++g_state.staticsAttempts;
        RtString name(L"Windows.Data.Pdf.PdfDocument");
        void* statics = nullptr;
        g_state.staticsResult =
            name.get() ? g_bind.getFactory(name.get(), kIidPdfDocumentStatics, &statics) : E_OUTOFMEMORY;
        if (SUCCEEDED(g_state.staticsResult) && statics) {
          g_statics = static_cast<PdfDocumentStatics*>(statics);
          g_state.staticsFound = true;
        }
      }
    }
  }
  if (!g_statics || path.empty()) return nullptr;
  IUnknown* stream = nullptr;
  if (FAILED(g_bind.streamOnFile(path.c_str(), 0, kIidRandomAccessStream, reinterpret_cast<void**>(&stream))) ||
      !stream)
    return nullptr;
  PdfPage* page = nullptr;
  LoadOperation* op = nullptr;
  if (SUCCEEDED(g_statics->LoadFromStreamAsync(stream, &op)) && op && Await(op, kZemWaitDocument, kLoadWaitMs)) {
    PdfDocument* doc = nullptr;
    UINT32 count = 0;
    if (SUCCEEDED(op->GetResults(&doc)) && doc && SUCCEEDED(doc->get_PageCount(&count)) && count >= 1)
      doc->GetPage(0, &page);
    Drop(doc);
  }
  Drop(op);
  Drop(stream);
  return page;
}

class WinRt : public ZemPdfRenderer {
 public:
  bool Measure(const std::wstring& path, int32_t* width, int32_t* height) override {
    PdfPage* page = FirstPage(path);
    if (!page) return false;
    PdfPageSize size{};
    bool ok = SUCCEEDED(page->get_Size(&size)) && size.width > 1.0f && size.height > 1.0f && size.width < 1e6f &&
              size.height < 1e6f;
    if (ok) {
      *width = static_cast<int32_t>(size.width + 0.5f);
      *height = static_cast<int32_t>(size.height + 0.5f);
    }
    Drop(page);
    return ok;
  }

  bool Render(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
              std::vector<uint8_t>* pixels, int32_t* stride) override {
    if (!pixels || !stride) return false;
    pixels->clear();
    if (!ZemImagingFactory || path.empty() || width < 1 || width > 4096 || height < 1 || height > 4096) return false;
    const int32_t r = rotation >= 0 && rotation <= 3 ? rotation : 0;
    PdfPage* page = FirstPage(path);
    if (!page) return false;
    ActivationFactory* factory = nullptr;
    Inspectable* instance = nullptr;
    PdfPageRenderOptions* options = nullptr;
    IStream* memory = nullptr;
    IUnknown* target = nullptr;
    AsyncAction* action = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    bool ok = false;
    {
      RtString name(L"Windows.Data.Pdf.PdfPageRenderOptions");
      ok = name.get() &&
           SUCCEEDED(g_bind.getFactory(name.get(), kIidActivationFactory, reinterpret_cast<void**>(&factory))) &&
           factory && SUCCEEDED(factory->ActivateInstance(&instance)) && instance &&
           SUCCEEDED(instance->QueryInterface(kIidPdfPageRenderOptions, reinterpret_cast<void**>(&options))) &&
           options;
    }
    ok = ok && SUCCEEDED(options->put_DestinationWidth(static_cast<UINT32>(r % 2 ? height : width))) &&
         SUCCEEDED(options->put_BackgroundColor(WinRtColor{255, 255, 255, 255}));
    ok = ok && SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &memory)) && memory &&
         SUCCEEDED(g_bind.streamOverStream(memory, 0, kIidRandomAccessStream, reinterpret_cast<void**>(&target))) &&
         target;
    ok = ok && SUCCEEDED(page->RenderWithOptionsToStreamAsync(target, options, &action)) && action &&
         Await(action, kZemWaitAction, kRenderWaitMs);
    if (ok) {
      LARGE_INTEGER zero{};
      ok = SUCCEEDED(memory->Seek(zero, STREAM_SEEK_SET, nullptr)) &&
           SUCCEEDED(ZemImagingFactory->CreateDecoderFromStream(memory, nullptr, WICDecodeMetadataCacheOnDemand,
                                                                &decoder)) &&
           decoder && SUCCEEDED(decoder->GetFrame(0, &frame)) && frame &&
           ZemWicSourceToPixels(frame, width, height, r, pixels, stride);
    }
    if (!ok) pixels->clear();
    Drop(frame);
    Drop(decoder);
    Drop(action);
    Drop(target);
    Drop(memory);
    Drop(options);
    Drop(instance);
    Drop(factory);
    Drop(page);
    return ok;
  }
};

// ---- The waiter ----

struct WaiterVtbl {
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(ZemAsyncWaiter*, REFIID, void**);
  ULONG(STDMETHODCALLTYPE* AddRef)(ZemAsyncWaiter*);
  ULONG(STDMETHODCALLTYPE* Release)(ZemAsyncWaiter*);
  HRESULT(STDMETHODCALLTYPE* Invoke)(ZemAsyncWaiter*, IUnknown*, int);
};

std::atomic<int32_t> g_waitersAlive{0};

}  // namespace

struct ZemAsyncWaiter {
  const WaiterVtbl* vtbl;
  HANDLE event;
  LONG refs;
};

namespace {

ULONG STDMETHODCALLTYPE WaiterAddRef(ZemAsyncWaiter* w) { return static_cast<ULONG>(InterlockedIncrement(&w->refs)); }

ULONG STDMETHODCALLTYPE WaiterRelease(ZemAsyncWaiter* w) {
  const LONG left = InterlockedDecrement(&w->refs);
  if (left == 0) {
    CloseHandle(w->event);
    delete w;
    --g_waitersAlive;
  }
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE WaiterInvoke(ZemAsyncWaiter* w, IUnknown*, int) {
  SetEvent(w->event);
  return S_OK;
}

template <const GUID* Handler>
HRESULT STDMETHODCALLTYPE WaiterQuery(ZemAsyncWaiter* w, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, *Handler)) {
    *out = w;
    WaiterAddRef(w);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

const WaiterVtbl kDocumentWaiter = {WaiterQuery<&kIidDocumentHandler>, WaiterAddRef, WaiterRelease, WaiterInvoke};
const WaiterVtbl kActionWaiter = {WaiterQuery<&kIidActionHandler>, WaiterAddRef, WaiterRelease, WaiterInvoke};

}  // namespace

const uint8_t kZemIidDocumentHandler[16] = {0xB3, 0x50, 0x49, 0x8D, 0x9D, 0x62, 0x7D, 0x5D,
                                            0x84, 0xCC, 0x04, 0xC0, 0xDC, 0xF7, 0x94, 0x2B};
const uint8_t kZemIidActionHandler[16] = {0x81, 0x5C, 0xED, 0xA4, 0xC9, 0x76, 0xBD, 0x40,
                                          0x8B, 0xE6, 0xB1, 0xD9, 0x0F, 0xB2, 0x0A, 0xE7};

ZemAsyncWaiter* ZemAsyncWaiterCreate(ZemWaiterKind kind) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) return nullptr;
  ++g_waitersAlive;
  return new ZemAsyncWaiter{kind == kZemWaitDocument ? &kDocumentWaiter : &kActionWaiter, event, 1};
}

void* ZemAsyncWaiterUnknown(ZemAsyncWaiter* waiter) { return waiter; }
void* ZemAsyncWaiterEvent(ZemAsyncWaiter* waiter) { return waiter ? waiter->event : nullptr; }
int32_t ZemAsyncWaitersAlive() { return g_waitersAlive.load(); }

bool ZemWinRtBind() {
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  if (g_state.bindTried) return !g_state.bindFailed;
  g_state.bindTried = true;
  HMODULE combase = LoadLibraryW(L"combase.dll");
  HMODULE shcore = LoadLibraryW(L"shcore.dll");
  Binding b;
  if (combase) {
    b.getFactory = reinterpret_cast<RoGetActivationFactoryFn>(
        reinterpret_cast<void*>(GetProcAddress(combase, "RoGetActivationFactory")));
    b.createString = reinterpret_cast<WindowsCreateStringFn>(
        reinterpret_cast<void*>(GetProcAddress(combase, "WindowsCreateString")));
    b.deleteString = reinterpret_cast<WindowsDeleteStringFn>(
        reinterpret_cast<void*>(GetProcAddress(combase, "WindowsDeleteString")));
  }
  if (shcore) {
    b.streamOnFile = reinterpret_cast<CreateStreamOnFileFn>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "CreateRandomAccessStreamOnFile")));
    b.streamOverStream = reinterpret_cast<CreateStreamOverStreamFn>(
        reinterpret_cast<void*>(GetProcAddress(shcore, "CreateRandomAccessStreamOverStream")));
  }
  g_state.bindFailed = !(b.getFactory && b.createString && b.deleteString && b.streamOnFile && b.streamOverStream);
  if (!g_state.bindFailed) g_bind = b;
  return !g_state.bindFailed;
}

ZemWinRtState ZemWinRtStateNow() {
  std::lock_guard<std::mutex> g(g_bindLock);
  return g_state;
}

ZemPdfRenderer* ZemPdfRendererWinRt() {
  static WinRt* r = new WinRt;
  return r;
}

namespace {
std::atomic<ZemPdfRenderer*> g_override{nullptr};
}  // namespace

void ZemSetPdfRendererForTests(ZemPdfRenderer* renderer) { g_override.store(renderer); }

ZemPdfRenderer* ZemPdfRendererActive() {
  if (ZemPdfRenderer* r = g_override.load()) return r;
  return ZemPdfRendererWinRt();
}
