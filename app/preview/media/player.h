// One search window's media player: the engine behind ZemMediaBackend,
// loading with a 15 s limit, play and pause (one window plays at a time),
// seeking, volume and mute (预览音量, 预览静音), suspension of a paused engine
// and resumption, and video frames pulled into a reused WIC bitmap of at most
// 1280 x 720 and copied into pixels. Timer 12 (40 ms) polls it while
// something can change. UI thread, except the engine's callback.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "app/ui/render/render_ops.h"

struct IWICBitmap;
struct ZemSearchWindow;
class ZemMediaBackend;
class ZemMediaNotify;

constexpr unsigned kZemMediaTimerId = 12;
constexpr int32_t kZemMediaMaxWidth = 1280, kZemMediaMaxHeight = 720;

enum ZemMediaStateBits : int32_t {
  kZemMediaLoading = 1,
  kZemMediaPlaying = 2,
  kZemMediaFailed = 4,
  kZemMediaEnded = 8,
  kZemMediaHasVideo = 16,
};

struct ZemMediaPlayer {
  HWND window = nullptr;
  ZemMediaNotify* notify = nullptr;
  ZemMediaBackend* engine = nullptr;  // null while no file is open or while suspended
  int32_t fileId = -1;
  std::wstring path;
  double duration = 0;
  double position = 0;
  bool hasVideo = false;
  int32_t nativeWidth = 0, nativeHeight = 0;
  bool loading = false, playing = false, ended = false, failed = false;
  uint64_t loadStart = 0;
  bool frameWanted = false;
  int32_t frameRetries = 0;
  IWICBitmap* frameBitmap = nullptr;
  bool premultiplied = false;
  int32_t bitmapWidth = 0, bitmapHeight = 0;
  std::vector<uint8_t> pixels;
  uint64_t frameCounter = 0;
  ZemBitmap* renderImage = nullptr;
  ZemRenderTarget* renderImageTarget = nullptr;
  uint64_t renderImageFrame = 0;
  // The last frame scaled by our own code to the size it is drawn at.
  ZemBitmap* sizedImage = nullptr;
  ZemRenderTarget* sizedImageTarget = nullptr;
  uint64_t sizedImageFrame = 0;
  int32_t sizedWidth = 0, sizedHeight = 0;
  int32_t wantedWidth = 0, wantedHeight = 0;
  float volume = 1.0f;
  bool muted = false;
  uint64_t volumeDisplayUntil = 0;
  uint64_t lastSeek = 0;
  bool suspended = false;
  double resumePosition = 0;
  bool playAfterResume = false;
  int64_t lastPaintedFrame = -1;
  double lastPaintedPosition = -1.0;
  int32_t lastPaintedState = -1;
  bool lastPaintedBubble = false;
  // Timer 12 runs; repaints requested (for tests).
  bool timerOn = false;
  int32_t repaints = 0;
};

// The window's player; null until its first media preview.
ZemMediaPlayer* ZemMediaPlayerOf(const ZemSearchWindow* w);
bool ZemMediaFullViewOn(const ZemSearchWindow* w);
void ZemMediaSetFullView(ZemSearchWindow* w, bool on);

void ZemMediaOpen(ZemSearchWindow* w, int32_t fileId, const std::wstring& path);
void ZemMediaStop(ZemSearchWindow* w);
void ZemMediaTogglePlay(ZemSearchWindow* w);
void ZemMediaToggleMute(ZemSearchWindow* w);
void ZemMediaStepVolume(ZemSearchWindow* w, int direction);
void ZemMediaSeek(ZemSearchWindow* w, double fraction);
void ZemMediaSuspend(ZemSearchWindow* w);
void ZemMediaResume(ZemSearchWindow* w);
void ZemMediaTick(ZemSearchWindow* w);
// The last frame as a bitmap of the current window's target (cached); null without one.
ZemBitmap* ZemMediaFrameImage(ZemMediaPlayer* player);
// The last frame at width x height (cached): the frame's own bitmap at its
// size, else the frame scaled bilinearly by our code once per frame, size and
// target, so that a paint draws it 1:1. Null without a frame.
ZemBitmap* ZemMediaFrameImageAt(ZemMediaPlayer* player, int32_t width, int32_t height);
// Bilinear scaling of 32-bit pixels (every channel, pixel centres aligned).
void ZemScalePixels(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, uint8_t* out, int32_t width,
                    int32_t height);
void ZemMediaPlayerFree(ZemMediaPlayer* player);
void ZemMediaInvalidate(ZemSearchWindow* w);
// The rectangle ZemMediaInvalidate repaints: the pane's, or false for the whole client area.
bool ZemMediaInvalidRect(const ZemSearchWindow* w, RECT* r);
// The frame's transfer size for a wanted size: at most 1280 x 720, proportions kept.
void ZemMediaTransferSize(int32_t wantedWidth, int32_t wantedHeight, int32_t* width, int32_t* height);
int32_t ZemMediaStateBitsOf(const ZemMediaPlayer* p);
// The window's timer hook: timer 12 of a search window.
bool ZemMediaTimer(HWND hwnd, uintptr_t id);
// The current window's player (app/preview/media/window_player.cpp): open a
// file, stop, and whether the window's player holds this file.
void ZemPreviewMediaOpen(ZemSearchWindow* window, int32_t fileId, const std::wstring& path);
void ZemMediaStop();
bool ZemMediaHolds(ZemSearchWindow* window, int32_t fileId);
