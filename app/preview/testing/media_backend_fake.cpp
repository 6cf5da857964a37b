// The scripted engine: per path, the ready-state reads at which metadata and
// current data arrive, the duration and native size, a failure at creation or
// at the source, and a first straight-BGRA transfer that fails. Frames are one
// colour with the frame number in the top-left 8 x 8 corner (its low byte as
// the blue of the corner). Events are raised from a worker thread.
#include "app/base/win32.h"
#include <wincodec.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "app/preview/testing/media_backend_fake.h"

namespace {

std::map<std::wstring, ZemMediaFakeScript>& Scripts() {
  static auto* scripts = new std::map<std::wstring, ZemMediaFakeScript>;
  return *scripts;
}

ZemMediaFakeRecord g_log;
ZemMediaNotify* g_newestNotify = nullptr;  // the newest fake engine's callback (it holds a reference)

class MediaBackendFake final : public ZemMediaBackend {
 public:
  ~MediaBackendFake() override { Shutdown(); }

  bool Create(ZemMediaNotify* notify) override {
    ++g_log.engines;
    if (g_newestNotify) g_newestNotify->Release();
    g_newestNotify = notify;
    notify->AddRef();
    return true;
  }
  bool SetSource(const std::wstring& path) override {
    auto it = Scripts().find(path);
    script_ = it == Scripts().end() ? ZemMediaFakeScript() : it->second;
    g_log.source = path;
    if (script_.failStep == 1 || script_.failStep == 2) return false;
    // A file that is not there fails as the real stream would.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  void SetVolume(double volume) override { g_log.volume = volume; }
  void SetMuted(bool muted) override { g_log.muted = muted; }
  void Play() override {
    ++g_log.plays;
    playing_ = true;
  }
  void Pause() override {
    ++g_log.pauses;
    playing_ = false;
  }
  int32_t GetReadyState() override {
    ++reads_;
    if (script_.dataTick >= 0 && reads_ >= script_.dataTick) return 4;
    if (script_.metadataTick >= 0 && reads_ >= script_.metadataTick) return 1;
    return 0;
  }
  bool GetNativeVideoSize(int32_t* width, int32_t* height) override {
    *width = script_.width;
    *height = script_.height;
    return true;
  }
  bool HasVideo() override { return script_.hasVideo; }
  double GetDuration() override {
    const bool known = script_.metadataTick >= 0 && reads_ >= script_.metadataTick;
    return known || Ready() ? script_.duration : std::nan("");
  }
  double GetCurrentTime() override { return time_; }
  void SetCurrentTime(double seconds) override {
    time_ = seconds;
    g_log.lastSetTime = seconds;
    fresh_ = true;
  }
  bool OnVideoStreamTick() override {
    if (!Ready() || !(playing_ || fresh_)) return false;
    fresh_ = false;
    ++frame_;
    return true;
  }
  bool TransferVideoFrame(IWICBitmap* target, int32_t width, int32_t height) override {
    if (!target || !Ready()) return false;
    ++g_log.transfers;
    if (script_.noFrames) return false;
    WICPixelFormatGUID format{};
    target->GetPixelFormat(&format);
    if (script_.failFirstStraightTransfer && !failedOnce_ && IsEqualGUID(format, GUID_WICPixelFormat32bppBGRA)) {
      failedOnce_ = true;
      return false;
    }
    WICRect all{0, 0, width, height};
    IWICBitmapLock* lock = nullptr;
    if (FAILED(target->Lock(&all, WICBitmapLockWrite, &lock)) || !lock) return false;
    UINT stride = 0, size = 0;
    BYTE* data = nullptr;
    lock->GetStride(&stride);
    lock->GetDataPointer(&size, &data);
    for (int32_t y = 0; data && y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
      for (int32_t x = 0; x < width; ++x)
        row[x] = x < 8 && y < 8 ? (0xff000000u | static_cast<uint32_t>(frame_ & 0xff)) : script_.colour;
    }
    lock->Release();
    return true;
  }
  void Shutdown() override {
    if (!shut_) ++g_log.shutdowns;
    shut_ = true;
  }

 private:
  bool Ready() const { return script_.dataTick >= 0 && reads_ >= script_.dataTick; }
  ZemMediaFakeScript script_;
  int32_t reads_ = 0;
  bool playing_ = false, fresh_ = false, failedOnce_ = false, shut_ = false;
  double time_ = 0;
  uint64_t frame_ = 0;
};

}  // namespace

ZemMediaBackend* ZemMediaBackendFakeNew() { return new MediaBackendFake(); }

void ZemMediaFakeSetScript(const std::wstring& path, const ZemMediaFakeScript& script) { Scripts()[path] = script; }

void ZemMediaFakeClearScripts() {
  Scripts().clear();
  g_log = ZemMediaFakeRecord();
  if (g_newestNotify) g_newestNotify->Release();
  g_newestNotify = nullptr;
}

void ZemMediaFakeRaise(DWORD event) {
  ZemMediaNotify* n = g_newestNotify;
  if (!n) return;
  std::thread([n, event] { n->EventNotify(event, 0, 0); }).join();
}

ZemMediaFakeRecord& ZemMediaFakeLog() { return g_log; }
