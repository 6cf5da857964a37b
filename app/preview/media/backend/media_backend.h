// The media engine behind one interface: the calls the player makes of a
// frame-server media engine (no window; frames pulled into a WIC bitmap).
// MediaBackendMf drives Media Foundation's media engine (the tests' scripted
// engine is in app/preview/testing/). Engines report events to a
// ZemMediaNotify from threads of their own.
#pragma once
#include "app/base/win32.h"

#include <atomic>
#include <cstdint>
#include <string>

struct IWICBitmap;

// Engine events and the bits they set.
enum : DWORD {
  kZemMediaEventError = 5,
  kZemMediaEventPlay = 8,
  kZemMediaEventPause = 9,
  kZemMediaEventLoadedMetadata = 10,
  kZemMediaEventEnded = 19,
};
enum : int32_t {
  kZemMediaBitMetadata = 1,
  kZemMediaBitPlay = 4,
  kZemMediaBitPause = 8,
  kZemMediaBitEnded = 16,
  kZemMediaBitError = 32,
};

// The engine's notification callback (IMFMediaEngineNotify: IUnknown, then EventNotify).
struct ZemMediaEngineNotifyInterface : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EventNotify(DWORD event, DWORD_PTR param1, DWORD param2) = 0;
};
extern const IID kZemIidMediaEngineNotify;

class ZemMediaNotify final : public ZemMediaEngineNotifyInterface {
 public:
  ZemMediaNotify() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  // Ors the event's bit into the flags; other events are ignored.
  HRESULT STDMETHODCALLTYPE EventNotify(DWORD event, DWORD_PTR param1, DWORD param2) override;
  // Takes the flags and clears them (the tick).
  int32_t TakeFlags() { return flags_.exchange(0); }
  void ClearFlags() { flags_.store(0); }
  LONG RefCount() const { return refs_; }

 private:
  ~ZemMediaNotify() = default;
  volatile LONG refs_ = 1;
  std::atomic<int32_t> flags_{0};
};

class ZemMediaBackend {
 public:
  virtual ~ZemMediaBackend() = default;
  // Makes the engine with the callback; false when a step failed.
  virtual bool Create(ZemMediaNotify* notify) = 0;
  // The file as a byte stream, given to the engine as its source; false on failure.
  virtual bool SetSource(const std::wstring& path) = 0;
  virtual void SetVolume(double volume) = 0;
  virtual void SetMuted(bool muted) = 0;
  virtual void Play() = 0;
  virtual void Pause() = 0;
  // 0 nothing, 1 metadata, 2 current data and more.
  virtual int32_t GetReadyState() = 0;
  virtual bool GetNativeVideoSize(int32_t* width, int32_t* height) = 0;
  virtual bool HasVideo() = 0;
  virtual double GetDuration() = 0;
  virtual double GetCurrentTime() = 0;
  virtual void SetCurrentTime(double seconds) = 0;
  // True when a new frame is ready.
  virtual bool OnVideoStreamTick() = 0;
  // The whole frame into the bitmap's width x height; false on failure.
  virtual bool TransferVideoFrame(IWICBitmap* target, int32_t width, int32_t height) = 0;
  virtual void Shutdown() = 0;
};

// A new engine: the maker a test installed, else the one of
// zem_media_double.dll when the program's folder holds it (only the
// end-to-end harness puts it there), else Media Foundation's.
ZemMediaBackend* ZemMediaBackendNew();
void ZemSetMediaBackendMakerForTests(ZemMediaBackend* (*make)());
ZemMediaBackend* ZemMediaBackendMfNew();
// The export of that DLL: a new engine.
using ZemMediaBackendMaker = ZemMediaBackend* (*)();
constexpr const char* kZemMediaDoubleExport = "ZemMediaDoubleNew";
// MFShutdown when Media Foundation was started (the main window's end).
void ZemMediaFoundationShutdown();
bool ZemMediaFoundationStarted();
// The step at which the last Media Foundation engine or source failed ("" none).
const char* ZemMediaBackendMfLastFailure();
