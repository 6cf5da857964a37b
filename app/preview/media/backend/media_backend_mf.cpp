// Media Foundation's media engine in frame-server mode: started once per
// process (lite), an engine made through its class factory with the callback
// and BGRA output, the file given as a byte stream, frames transferred into
// the player's WIC bitmap.
#include "app/base/win32.h"
#include <mfapi.h>
#include <mfidl.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <atomic>

#include "app/preview/media/backend/media_backend.h"
#include "app/base/debug_switches.h"

// mfplat's wrapper of a COM stream (not declared by the toolchain's headers).
extern "C" HRESULT WINAPI MFCreateMFByteStreamOnStream(IStream* stream, IMFByteStream** out);

// The media engine's interfaces as far as the player calls them, in their
// slot order. Outside the anonymous namespace: with no implementation in
// this file, the compiler would take calls through them for unreachable.
struct ZemMfMediaEngine : IUnknown {
  // Calls go by position in the table, so the methods the player leaves alone still need their
  // entries: without GetStartTime, a call to GetDuration would land one slot early.
  virtual HRESULT STDMETHODCALLTYPE GetError(IUnknown** error) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetErrorCode(int code) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSourceElements(IUnknown* elements) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetSource(BSTR url) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetCurrentSource(BSTR* url) = 0;
  virtual USHORT STDMETHODCALLTYPE GetNetworkState() = 0;
  virtual int STDMETHODCALLTYPE GetPreload() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPreload(int preload) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetBuffered(IUnknown** ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE Load() = 0;
  virtual HRESULT STDMETHODCALLTYPE CanPlayType(BSTR type, int* answer) = 0;
  virtual USHORT STDMETHODCALLTYPE GetReadyState() = 0;
  virtual BOOL STDMETHODCALLTYPE IsSeeking() = 0;
  virtual double STDMETHODCALLTYPE GetCurrentTime() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetCurrentTime(double seconds) = 0;
  virtual double STDMETHODCALLTYPE GetStartTime() = 0;
  virtual double STDMETHODCALLTYPE GetDuration() = 0;
  virtual BOOL STDMETHODCALLTYPE IsPaused() = 0;
  virtual double STDMETHODCALLTYPE GetDefaultPlaybackRate() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDefaultPlaybackRate(double rate) = 0;
  virtual double STDMETHODCALLTYPE GetPlaybackRate() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPlaybackRate(double rate) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPlayed(IUnknown** ranges) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSeekable(IUnknown** ranges) = 0;
  virtual BOOL STDMETHODCALLTYPE IsEnded() = 0;
  virtual BOOL STDMETHODCALLTYPE GetAutoPlay() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetAutoPlay(BOOL autoPlay) = 0;
  virtual BOOL STDMETHODCALLTYPE GetLoop() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLoop(BOOL loop) = 0;
  virtual HRESULT STDMETHODCALLTYPE Play() = 0;
  virtual HRESULT STDMETHODCALLTYPE Pause() = 0;
  virtual BOOL STDMETHODCALLTYPE GetMuted() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMuted(BOOL muted) = 0;
  virtual double STDMETHODCALLTYPE GetVolume() = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVolume(double volume) = 0;
  virtual BOOL STDMETHODCALLTYPE HasVideo() = 0;
  virtual BOOL STDMETHODCALLTYPE HasAudio() = 0;
  virtual HRESULT STDMETHODCALLTYPE GetNativeVideoSize(DWORD* width, DWORD* height) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetVideoAspectRatio(DWORD* x, DWORD* y) = 0;
  virtual HRESULT STDMETHODCALLTYPE Shutdown() = 0;
  virtual HRESULT STDMETHODCALLTYPE TransferVideoFrame(IUnknown* target, const float* source, const RECT* dest,
                                                       const DWORD* border) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnVideoStreamTick(LONGLONG* pts) = 0;
};

// Deriving from the base interface puts this slot right behind OnVideoStreamTick, where the
// extended interface continues.
struct ZemMfMediaEngineEx : ZemMfMediaEngine {
  virtual HRESULT STDMETHODCALLTYPE SetSourceFromByteStream(IMFByteStream* stream, BSTR url) = 0;
};

// Only the first slot after IUnknown is declared, as it is the only one called; a further method
// would have to be added in the real interface's order.
struct ZemMfMediaEngineClassFactory : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(DWORD flags, IMFAttributes* attributes, ZemMfMediaEngine** engine) = 0;
};

namespace {

const CLSID kClassFactory = {0xb44392da, 0x499b, 0x446b, {0xa4, 0xcb, 0x00, 0x5f, 0xea, 0xd0, 0xe6, 0xd5}};
const IID kIidClassFactory = {0x4d645ace, 0x26aa, 0x4688, {0x9b, 0xe1, 0xdf, 0x35, 0x16, 0x99, 0x0b, 0x93}};
const IID kIidEngineEx = {0x83015ead, 0xb1e6, 0x40d0, {0xa9, 0x8a, 0x37, 0x14, 0x5f, 0xfe, 0x1a, 0xd1}};
const GUID kAttrCallback = {0xc60381b8, 0x83a4, 0x41f8, {0xa3, 0xd0, 0xde, 0x05, 0x07, 0x68, 0x49, 0xa9}};
const GUID kAttrOutputFormat = {0x5066893c, 0x8cf9, 0x42bc, {0x8b, 0x8a, 0x47, 0x22, 0x12, 0xe5, 0x27, 0x26}};
constexpr UINT32 kFormatBgra = 87;  // DXGI_FORMAT_B8G8R8A8_UNORM

// One flag for the whole process, shared by all engines: the first Create sets it and
// ZemMediaFoundationShutdown clears it.
std::atomic<bool> g_started{false};
// Holds the step of the latest failure and is not reset by a later success, so a non-empty value
// does not mean that the current engine failed.
const char* g_lastFailure = "";

// Nulling the pointer after the release lets Shutdown run twice, once by the player and once by
// the destructor, without a double release.
template <class T>
void Drop(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// Holds two counted references to one engine: engine_ for the general calls and ex_ for the
// byte-stream source. Create fills both and expects a new or shut-down object, since it does not
// release earlier pointers. SetSource needs ex_. The other calls check engine_, so before Create
// and after Shutdown they do nothing or answer 0 or false.
class MediaBackendMf final : public ZemMediaBackend {
 public:
  ~MediaBackendMf() override { Shutdown(); }

  // Runs startup, attributes, class factory, engine and extended interface in that order, because
  // each step needs the one before. A failure at the last step leaves engine_ set; Shutdown or the
  // destructor then releases it.
  bool Create(ZemMediaNotify* notify) override {
    if (!g_started.load()) {
      // The lite start leaves out the sockets library, which a source opened from a local file
      // does not need.
      const HRESULT hr = MFStartup(MF_VERSION, MFSTARTUP_LITE);
      if (FAILED(hr)) return Fail("MFStartup", hr);
      // Set only after success, so a failed start is tried again by the next Create.
      g_started.store(true);
    }
    IMFAttributes* attributes = nullptr;
    // The 4 is just the initial capacity; two attributes are stored.
    HRESULT hr = MFCreateAttributes(&attributes, 4);
    if (FAILED(hr)) return Fail("MFCreateAttributes", hr);
    // The attribute store takes its own reference to the callback, so the caller keeps the one it
    // came with.
    hr = attributes->SetUnknown(kAttrCallback, static_cast<IUnknown*>(notify));
    if (SUCCEEDED(hr)) hr = attributes->SetUINT32(kAttrOutputFormat, kFormatBgra);
    if (FAILED(hr)) {
      attributes->Release();
      return Fail("engine attributes", hr);
    }
    ZemMfMediaEngineClassFactory* factory = nullptr;
    hr = CoCreateInstance(kClassFactory, nullptr, CLSCTX_INPROC_SERVER, kIidClassFactory,
                          reinterpret_cast<void**>(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateInstance(0, attributes, &engine_);
    // Must be read before Drop nulls the factory: a null factory means that CoCreateInstance
    // failed, otherwise the failure lies in the factory's CreateInstance.
    const char* step = factory ? "CreateInstance" : "the class factory";
    Drop(factory);
    attributes->Release();
    if (FAILED(hr) || !engine_) return Fail(step, hr);
    // The query adds a second reference to the same object, which is why Shutdown drops ex_ and
    // engine_ separately.
    hr = engine_->QueryInterface(kIidEngineEx, reinterpret_cast<void**>(&ex_));
    if (FAILED(hr) || !ex_) return Fail("IMFMediaEngineEx", hr);
    // Without autoplay a loaded source waits until Play is called.
    engine_->SetAutoPlay(FALSE);
    return true;
  }

  // Wraps the file as a COM stream, then as a Media Foundation byte stream, and hands that to the
  // engine. True means only that the source was accepted: loading goes on in the background, and
  // the metadata event reports when size and duration are known.
  bool SetSource(const std::wstring& path) override {
    if (!ex_) return false;
    IStream* stream = nullptr;
    // Sharing denies nothing, so other programs can still write, rename or delete the file while
    // it plays. The FALSE means open only: a missing file fails and is not created.
    HRESULT hr = SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_NONE, FILE_ATTRIBUTE_NORMAL, FALSE,
                                        nullptr, &stream);
    if (FAILED(hr) || !stream) return Fail("SHCreateStreamOnFileEx", hr);
    IMFByteStream* bytes = nullptr;
    hr = MFCreateMFByteStreamOnStream(stream, &bytes);
    // The byte stream holds its own reference, so ours can go before the result is even checked.
    stream->Release();
    if (FAILED(hr) || !bytes) return Fail("MFCreateMFByteStreamOnStream", hr);
    // The path goes along as the stream's URL; the string is ours and is freed right after the
    // call.
    BSTR url = SysAllocStringLen(path.data(), static_cast<UINT>(path.size()));
    hr = ex_->SetSourceFromByteStream(bytes, url);
    SysFreeString(url);
    bytes->Release();
    if (FAILED(hr)) return Fail("SetSourceFromByteStream", hr);
    return true;
  }

  void SetVolume(double volume) override {
    if (engine_) engine_->SetVolume(volume);
  }
  void SetMuted(bool muted) override {
    if (engine_) engine_->SetMuted(muted ? TRUE : FALSE);
  }
  void Play() override {
    if (engine_) engine_->Play();
  }
  void Pause() override {
    if (engine_) engine_->Pause();
  }
  int32_t GetReadyState() override { return engine_ ? engine_->GetReadyState() : 0; }
  // Both outputs are written even when the answer is false, so they must not be null; without an
  // engine they become 0. Sizes beyond the signed range are capped at 0x7fffffff, as a plain cast
  // would turn them negative.
  bool GetNativeVideoSize(int32_t* width, int32_t* height) override {
    DWORD w = 0, h = 0;
    const bool ok = engine_ && SUCCEEDED(engine_->GetNativeVideoSize(&w, &h));
    *width = static_cast<int32_t>(w > 0x7fffffff ? 0x7fffffff : w);
    *height = static_cast<int32_t>(h > 0x7fffffff ? 0x7fffffff : h);
    return ok;
  }
  bool HasVideo() override { return engine_ && engine_->HasVideo(); }
  double GetDuration() override { return engine_ ? engine_->GetDuration() : 0; }
  double GetCurrentTime() override { return engine_ ? engine_->GetCurrentTime() : 0; }
  void SetCurrentTime(double seconds) override {
    if (engine_) engine_->SetCurrentTime(seconds);
  }
  bool OnVideoStreamTick() override {
    LONGLONG pts = 0;
    // The comparison with S_OK matters: the engine answers S_FALSE when no new frame is ready, and
    // SUCCEEDED would take that for a frame.
    return engine_ && engine_->OnVideoStreamTick(&pts) == S_OK;
  }
  bool TransferVideoFrame(IWICBitmap* target, int32_t width, int32_t height) override {
    if (!engine_ || !target) return false;
    // The source rectangle is in normalised coordinates, so 0, 0, 1, 1 is the full frame whatever
    // its native size, while dest is in pixels of the bitmap.
    const float whole[4] = {0, 0, 1, 1};
    const RECT dest{0, 0, width, height};
    const DWORD border = 0;
    return SUCCEEDED(engine_->TransferVideoFrame(target, whole, &dest, &border));
  }
  // The engine is shut down while a reference is still held, and only then are both pointers
  // released. A second call finds null and does nothing.
  void Shutdown() override {
    if (engine_) engine_->Shutdown();
    Drop(ex_);
    Drop(engine_);
  }

 private:
  // Returns false so that a failing step can end with one return statement. The pointer is kept,
  // not the text, so step must be a string literal or live as long as the process.
  static bool Fail(const char* step, HRESULT hr) {
    g_lastFailure = step;
    ZemDebugLog("media engine: %s failed (0x%08lx)", step, static_cast<unsigned long>(hr));
    return false;
  }
  ZemMfMediaEngine* engine_ = nullptr;
  ZemMfMediaEngineEx* ex_ = nullptr;
};

}  // namespace

ZemMediaBackend* ZemMediaBackendMfNew() { return new MediaBackendMf(); }

bool ZemMediaFoundationStarted() { return g_started.load(); }
const char* ZemMediaBackendMfLastFailure() { return g_lastFailure; }

void ZemMediaFoundationShutdown() {
  // The exchange makes a second call do nothing and pairs MFShutdown with a successful MFStartup.
  // Engines should be shut down before this; a later Create starts Media Foundation again.
  if (g_started.exchange(false)) MFShutdown();
}
