// The player's state machine over the engine interface. Times read the
// pane's clock (ZemPreviewTicks).
#include "app/preview/media/player.h"

#include <wincodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/preview/media/backend/media_backend.h"
#include "app/preview/model/preview_state.h"
#include "app/config/config_model.h"
#include "app/preview/preview.h"
#include "app/core/model/search_window.h"
#include "app/base/debug_switches.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/render_ops.h"
#include "app/ui/draw_helpers.h"

namespace {

constexpr uint64_t kLoadLimitMs = 15000;
constexpr uint64_t kBubbleMs = 1200;
// A seek keeps the timer running this long even while paused, about 15 ticks of 40 ms, so Tick can
// still pick up the engine's new position and picture.
constexpr uint64_t kSeekSettleMs = 600;
// Counts ticks spent retrying a wanted frame: at 40 ms each, 250 tries are about 10 seconds before
// Tick gives up and lets the timer stop.
constexpr int32_t kFrameRetries = 250;

uint64_t Now() { return ZemPreviewTicks(); }

// A duration the engine reported: a finite number above 0.
bool Reported(double d) { return std::isfinite(d) && d > 0; }

// Turning the timer on again is harmless: SetTimer with the same window and id replaces the
// running timer, so Tick can call this on each pass without piling up timers. A player without a
// window just records the wish.
void Timer(ZemMediaPlayer* p, bool on) {
  p->timerOn = on;
  if (!p->window) return;
  if (on) SetTimer(p->window, kZemMediaTimerId, 40, nullptr);
  else KillTimer(p->window, kZemMediaTimerId);
}

// With keepSize the width and height outlive the bitmap. Suspend needs that, because the kept
// pixels are still painted and these two fields are their dimensions.
void ReleaseBitmap(ZemMediaPlayer* p, bool keepSize) {
  if (p->frameBitmap) p->frameBitmap->Release();
  p->frameBitmap = nullptr;
  if (!keepSize) p->bitmapWidth = p->bitmapHeight = 0;
}

// Drops both cached images along with the keys they are looked up by (target, frame number, size),
// so a later lookup can't match a released image.
void ReleaseImage(ZemMediaPlayer* p) {
  ZemBitmapRelease(p->renderImage);
  p->renderImage = nullptr;
  p->renderImageTarget = nullptr;
  p->renderImageFrame = 0;
  ZemBitmapRelease(p->sizedImage);
  p->sizedImage = nullptr;
  p->sizedImageTarget = nullptr;
  p->sizedImageFrame = 0;
  p->sizedWidth = p->sizedHeight = 0;
}

// Null when no draw window is current or it has no resources. The image builders then take their
// fallback path, and null itself becomes part of the cache key.
ZemRenderTarget* CurrentTarget() {
  ZemDrawWindow dw;
  return ZemCurrentDrawWindow(&dw) && dw.resources ? dw.resources->drawingSurface : nullptr;
}

// The engine is shut down before it is deleted. The notify object stays with the player and is
// handed to the next engine.
void ReleaseEngine(ZemMediaPlayer* p) {
  if (!p->engine) return;
  p->engine->Shutdown();
  delete p->engine;
  p->engine = nullptr;
}

bool CreateEngine(ZemMediaPlayer* p) {
  if (!p->notify) p->notify = new ZemMediaNotify();
  ZemMediaBackend* engine = ZemMediaBackendNew();
  // An engine that fails to start is still shut down and deleted here, so p->engine is either null
  // or a fully created engine.
  if (!engine || !engine->Create(p->notify)) {
    if (engine) {
      engine->Shutdown();
      delete engine;
    }
    return false;
  }
  p->engine = engine;
  return true;
}

void Load(ZemMediaPlayer* p, int32_t fileId, const std::wstring& path) {
  // Without an engine the player still takes the file's id and stands as failed. ZemMediaOpen does
  // not treat a failed player as already open, so opening the same file again makes another
  // attempt.
  if (!p->engine && !CreateEngine(p)) {
    p->fileId = fileId;
    p->path = path;
    p->loading = p->playing = false;
    p->failed = true;
    return;
  }
  p->fileId = fileId;
  p->path = path;
  p->duration = p->position = 0;
  p->hasVideo = false;
  p->nativeWidth = p->nativeHeight = 0;
  p->loading = true;
  p->playing = p->ended = p->failed = false;
  p->suspended = p->playAfterResume = false;
  p->loadStart = Now();
  p->frameWanted = false;
  p->frameRetries = 0;
  // Events still waiting from the previous file must go before the new source is set, or the next
  // tick would read an old error or end as belonging to this file.
  p->notify->ClearFlags();
  p->pixels.clear();
  // The cached images are keyed by this counter, so raising it makes them stale even though the
  // pixels are only cleared, not replaced.
  ++p->frameCounter;
  ReleaseBitmap(p, false);
  p->engine->SetVolume(p->volume);
  p->engine->SetMuted(p->muted);
  p->engine->Pause();
  if (!p->engine->SetSource(path)) {
    p->loading = false;
    p->failed = true;
  }
}

bool MakeBitmap(ZemMediaPlayer* p, int32_t width, int32_t height) {
  ReleaseBitmap(p, false);
  if (!ZemImagingFactory) return false;
  const WICPixelFormatGUID format = p->premultiplied ? GUID_WICPixelFormat32bppPBGRA : GUID_WICPixelFormat32bppBGRA;
  IWICBitmap* b = nullptr;
  if (FAILED(ZemImagingFactory->CreateBitmap(static_cast<UINT>(width), static_cast<UINT>(height), format,
                                             WICBitmapCacheOnDemand, &b)) ||
      !b)
    return false;
  p->frameBitmap = b;
  p->bitmapWidth = width;
  p->bitmapHeight = height;
  return true;
}

// A tolerance of 3 pixels a side: 640 and 643 count as equal, 640 and 644 do not. Small changes of
// the wanted size thus reuse the bitmap instead of making a new one.
bool Near(int32_t a, int32_t b) { return std::abs(a - b) <= 3; }

// Gets the current video frame into p->pixels as tightly packed rows of 4 bytes a pixel: the
// engine draws into the WIC bitmap, which is then locked and copied. Returns false with the old
// pixels untouched if any step before the copy fails. The paint size must be known, so nothing is
// copied until wantedWidth and wantedHeight are above 0.
bool FrameCopy(ZemMediaPlayer* p) {
  if (!p->engine || !p->hasVideo || p->wantedWidth <= 0 || p->wantedHeight <= 0) return false;
  int32_t tw = 0, th = 0;
  ZemMediaTransferSize(p->wantedWidth, p->wantedHeight, &tw, &th);
  if (!(p->frameBitmap && Near(p->bitmapWidth, tw) && Near(p->bitmapHeight, th)) && !MakeBitmap(p, tw, th)) return false;
  if (!p->engine->TransferVideoFrame(p->frameBitmap, p->bitmapWidth, p->bitmapHeight)) {
    // A refused transfer is tried once more with a premultiplied bitmap. The flag stays set, so
    // later bitmaps start in that format and a further refusal fails at once.
    if (p->premultiplied) return false;
    p->premultiplied = true;
    if (!MakeBitmap(p, tw, th) || !p->engine->TransferVideoFrame(p->frameBitmap, p->bitmapWidth, p->bitmapHeight))
      return false;
  }
  const int32_t w = p->bitmapWidth, h = p->bitmapHeight;
  WICRect all{0, 0, w, h};
  IWICBitmapLock* lock = nullptr;
  if (FAILED(p->frameBitmap->Lock(&all, WICBitmapLockRead, &lock)) || !lock) return false;
  UINT stride = 0, size = 0;
  BYTE* data = nullptr;
  bool ok = false;
  // The last row need not be padded to the full stride, so the check asks for h - 1 strides plus
  // one bare row. For 100 x 50 with a stride of 512 that is 512 * 49 + 400 = 25488 bytes.
  if (SUCCEEDED(lock->GetStride(&stride)) && SUCCEEDED(lock->GetDataPointer(&size, &data)) && data &&
      stride >= static_cast<UINT>(w) * 4 && static_cast<uint64_t>(size) >= static_cast<uint64_t>(stride) * (h - 1) + w * 4u) {
    const size_t row = static_cast<size_t>(w) * 4;
    p->pixels.resize(row * h);
    // Rows are copied one by one because the lock's stride may be wider than w * 4, while the
    // image builders expect no padding.
    for (int32_t y = 0; y < h; ++y) std::memcpy(p->pixels.data() + row * y, data + static_cast<size_t>(stride) * y, row);
    ++p->frameCounter;
    ok = true;
  }
  lock->Release();
  return ok;
}

// No real state is -1, so the next tick finds a changed state and repaints.
void PaintedReset(ZemMediaPlayer* p) { p->lastPaintedState = -1; }

}  // namespace

// One window plays at a time, also after a resume: the other players are
// paused, suspended, and no longer start when their resumed load is ready.
static void PauseOthers(ZemSearchWindow* w) {
  ZemSearchWindow::ForEach([w](ZemSearchWindow* other) {
    ZemMediaPlayer* q = other == w ? nullptr : ZemMediaPlayerOf(other);
    if (!q) return;
    // Cleared before the engine check, so a suspended player, which has no engine, also loses its
    // pending start.
    q->playAfterResume = false;
    if (!q->engine) return;
    q->engine->Pause();
    // Must come before ZemMediaSuspend, which refuses a playing player. One that is still loading
    // or waiting for a frame is refused too and merely stays paused with its engine.
    q->playing = false;
    ZemMediaSuspend(other);
    ZemMediaInvalidate(other);
  });
}

ZemMediaPlayer* ZemMediaPlayerOf(const ZemSearchWindow* w) {
  ZemPreviewState* s = w ? ZemPreviewOf(w) : nullptr;
  return s ? s->mediaPlayer : nullptr;
}

bool ZemMediaFullViewOn(const ZemSearchWindow* w) {
  ZemPreviewState* s = w ? ZemPreviewOf(w) : nullptr;
  return s && s->mediaFullView;
}

void ZemMediaSetFullView(ZemSearchWindow* w, bool on) {
  if (ZemPreviewState* s = w ? ZemPreviewOf(w) : nullptr) s->mediaFullView = on;
}

// Shrinks the wanted size to the transfer limits and roughly keeps its shape: a width twice the
// limit halves both sides. The height is tested after the width step, so a tall picture may shrink
// twice. Neither side is cut below 1, the 64-bit products can't overflow, and zero or negative
// sizes pass through unchanged.
void ZemMediaTransferSize(int32_t wantedWidth, int32_t wantedHeight, int32_t* width, int32_t* height) {
  int64_t w = wantedWidth, h = wantedHeight;
  if (w > kZemMediaMaxWidth) {
    h = std::max<int64_t>(1, h * kZemMediaMaxWidth / w);
    w = kZemMediaMaxWidth;
  }
  if (h > kZemMediaMaxHeight) {
    w = std::max<int64_t>(1, w * kZemMediaMaxHeight / h);
    h = kZemMediaMaxHeight;
  }
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
}

int32_t ZemMediaStateBitsOf(const ZemMediaPlayer* p) {
  return (p->loading ? kZemMediaLoading : 0) | (p->playing ? kZemMediaPlaying : 0) | (p->failed ? kZemMediaFailed : 0) |
         (p->ended ? kZemMediaEnded : 0) | (p->hasVideo ? kZemMediaHasVideo : 0);
}

void ZemMediaOpen(ZemSearchWindow* w, int32_t fileId, const std::wstring& path) {
  ZemPreviewState* s = ZemPreviewOf(w);
  if (!s) return;
  ZemMediaPlayer* p = s->mediaPlayer;
  // The same file is left alone while it is loading or has an engine, so repeated calls don't
  // restart playback. A suspended player has neither and is loaded again.
  if (p && p->fileId == fileId && !p->failed && (p->loading || p->engine) && p->path == path) return;
  if (!p) {
    p = s->mediaPlayer = new ZemMediaPlayer();
    p->window = w->hwnd;
  }
  p->volume = std::clamp(w->previewVolume, 0.0f, 1.0f);
  p->muted = w->previewMute;
  ZemDebugLog("media-open %d", fileId);
  Load(p, fileId, path);
  Timer(p, true);
  PaintedReset(p);
  ZemMediaInvalidate(w);
}

// Empties the player but keeps the object and its notify for the next ZemMediaOpen. The file id of
// -1 is what makes toggle, seek, resume and tick do nothing afterwards.
void ZemMediaStop(ZemSearchWindow* w) {
  ZemPreviewState* s = ZemPreviewOf(w);
  if (!s) return;
  s->mediaFullView = false;
  ZemMediaPlayer* p = s->mediaPlayer;
  if (!p) return;
  ReleaseEngine(p);
  p->fileId = -1;
  p->path.clear();
  p->loading = p->playing = p->ended = p->failed = p->suspended = p->playAfterResume = false;
  p->resumePosition = p->position = p->duration = 0;
  p->hasVideo = p->frameWanted = false;
  p->pixels.clear();
  ReleaseImage(p);
  ++p->frameCounter;
  ReleaseBitmap(p, false);
  Timer(p, false);
  PaintedReset(p);
  ZemMediaInvalidate(w);
}

void ZemMediaTogglePlay(ZemSearchWindow* w) {
  ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  if (!p) return;
  if (p->suspended) {
    // Set before the resume, which carries it across the reload. Playback itself begins in
    // ZemMediaTick once the engine is ready, and the other windows are paused there too.
    p->playAfterResume = true;
    ZemMediaResume(w);
    PaintedReset(p);
    ZemMediaInvalidate(w);
  } else {
    if (!p->engine || p->fileId < 0) return;
    if (p->playing) {
      p->engine->Pause();
      p->playing = false;
    } else {
      PauseOthers(w);
      // Playing after the end starts over, so the engine is put back to 0 before Play.
      if (p->ended) {
        p->engine->SetCurrentTime(0);
        p->ended = false;
      }
      p->engine->Play();
      p->playing = true;
    }
    ZemDebugLog("media-%s %d", p->playing ? "play" : "pause", p->fileId);
  }
  PaintedReset(p);
  Timer(p, true);
  ZemMediaInvalidate(w);
}

// The mute setting belongs to the window and is switched and saved even when there is no player;
// the player and engine just follow it.
void ZemMediaToggleMute(ZemSearchWindow* w) {
  if (!w) return;
  w->previewMute = !w->previewMute;
  if (ZemMediaPlayer* p = ZemMediaPlayerOf(w)) {
    p->muted = w->previewMute;
    if (p->engine) p->engine->SetMuted(p->muted);
    p->volumeDisplayUntil = Now() + kBubbleMs;
    PaintedReset(p);
    Timer(p, true);
  }
  ZemSaveConfig();
  ZemMediaInvalidate(w);
}

void ZemMediaStepVolume(ZemSearchWindow* w, int direction) {
  if (!w) return;
  float v = w->previewVolume + (direction >= 1 ? 0.05f : -0.05f);
  // Steps are 0.05 and stop at the ends: 0.98 goes up to 1, not 1.03, and 0.03 goes down to 0.
  v = std::min(v, 1.0f);
  if (v < 0) v = 0;
  w->previewVolume = v;
  ZemDebugLog("media-volume %d", static_cast<int>(v * 100 + 0.5f));
  // A step in either direction ends the mute as long as some volume is left: muted at 0.5, a step
  // down gives an audible 0.45. A step that lands on 0 leaves the mute as it was.
  const bool unmute = v > 0 && w->previewMute;
  if (unmute) w->previewMute = false;
  if (ZemMediaPlayer* p = ZemMediaPlayerOf(w)) {
    p->volume = w->previewVolume;
    p->muted = w->previewMute;
    if (p->engine) {
      if (unmute) p->engine->SetMuted(false);
      p->engine->SetVolume(p->volume);
    }
    p->volumeDisplayUntil = Now() + kBubbleMs;
    Timer(p, true);
  }
  ZemSaveConfig();
  ZemMediaInvalidate(w);
}

// Takes a fraction of the duration, clamped to 0..1: 0.25 of a 200 second file is 50 seconds.
// Ignored while the duration is unknown, since there is nothing to take a fraction of.
void ZemMediaSeek(ZemSearchWindow* w, double fraction) {
  ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  if (!p || p->fileId < 0 || !Reported(p->duration) || !std::isfinite(fraction)) return;
  fraction = std::clamp(fraction, 0.0, 1.0);
  if (p->suspended) {
    ZemMediaResume(w);
    // Written after the resume, which restores the old resume position and would overwrite this
    // one. The tick that finds the engine ready then seeks here.
    p->resumePosition = p->position = fraction * p->duration;
    p->ended = false;
    p->lastPaintedPosition = -1.0;
    ZemMediaInvalidate(w);
    return;
  }
  if (!p->engine) return;
  p->position = fraction * p->duration;
  p->engine->SetCurrentTime(p->position);
  p->ended = false;
  // A paused video delivers no new frames by itself, so the picture at the new position has to be
  // asked for.
  if (p->hasVideo) p->frameWanted = true;
  p->lastSeek = Now();
  // No real position is negative, so the next tick sees a different tenth of a second and
  // repaints.
  p->lastPaintedPosition = -1.0;
  Timer(p, true);
  ZemMediaInvalidate(w);
}

// Frees the engine of an idle player while its last picture, size, duration and position remain
// for painting and for ZemMediaResume. Refused while loading, playing or waiting for a frame, as
// that work needs the engine.
void ZemMediaSuspend(ZemSearchWindow* w) {
  ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  if (!p || !p->engine || p->suspended || p->loading || p->playing || p->frameWanted) return;
  p->resumePosition = p->position;
  ReleaseEngine(p);
  ReleaseBitmap(p, true);
  p->suspended = true;
  Timer(p, false);
}

void ZemMediaResume(ZemSearchWindow* w) {
  ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  if (!p || !p->suspended || p->fileId < 0) return;
  // Load resets these fields as if for a new file, so they are saved here and put back afterwards.
  // The pane keeps its picture, time and duration while the engine loads.
  const bool play = p->playAfterResume, video = p->hasVideo;
  const int32_t nw = p->nativeWidth, nh = p->nativeHeight;
  const double resume = p->resumePosition, duration = p->duration;
  const std::vector<uint8_t> pixels = p->pixels;  // the last frame stays on screen
  const int32_t bw = p->bitmapWidth, bh = p->bitmapHeight;
  p->suspended = false;
  // The path is passed as a copy because Load assigns to p->path while reading its argument.
  Load(p, p->fileId, std::wstring(p->path));
  p->playAfterResume = play;
  p->hasVideo = video;
  p->nativeWidth = nw, p->nativeHeight = nh;
  p->resumePosition = resume;
  p->duration = duration;
  // Load empties the pixels unless it stopped early for lack of an engine. The size is restored
  // with them, since pixels without their dimensions can't be drawn.
  if (!pixels.empty() && p->pixels.empty()) {
    p->pixels = pixels;
    p->bitmapWidth = bw, p->bitmapHeight = bh;
  }
  Timer(p, true);
}

// One step of the player, run by the timer: takes the engine's events, finishes or fails a load,
// reads position and frames, decides whether the timer goes on, and repaints only if something
// visible changed.
void ZemMediaTick(ZemSearchWindow* w) {
  ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  if (!p || p->fileId < 0 || !p->engine) {
    if (p) Timer(p, false);
    return;
  }
  const uint64_t now = Now();
  // Taken once into a local, so the loading part and the part after it judge the same events.
  const int32_t flags = p->notify->TakeFlags();
  bool repaint = false;
  if (p->loading) {
    repaint = true;
    if (flags & kZemMediaBitError) {
      p->loading = false;
      p->failed = true;
    } else {
      const int32_t ready = p->engine->GetReadyState();
      // Size and duration can be read from the metadata event or ready state 1 on; the load ends
      // at ready state 2. Either sign will do, so a missed event doesn't hold things up.
      if ((flags & kZemMediaBitMetadata) || ready >= 1) {
        int32_t nw = 0, nh = 0;
        p->engine->GetNativeVideoSize(&nw, &nh);
        p->nativeWidth = nw, p->nativeHeight = nh;
        p->hasVideo = p->engine->HasVideo() && nw > 0 && nh > 0;
        const double d = p->engine->GetDuration();
        if (Reported(d)) p->duration = d;
      }
      if (ready >= 2) {
        p->loading = false;
        // The seek comes before Play, so playback doesn't start at the beginning and jump.
        // Positions up to 0.05 seconds count as the start and need no seek.
        if (p->resumePosition > 0.05) {
          p->engine->SetCurrentTime(p->resumePosition);
          p->position = p->resumePosition;
        }
        p->resumePosition = 0;
        if (p->playAfterResume) {
          PauseOthers(w);
          p->engine->Play();
          p->playing = true;
          p->playAfterResume = false;
        }
        p->frameWanted = p->hasVideo;
      }
    }
    // A load begun at tick count 1000 fails at the first tick past 16000, so a source that reports
    // neither data nor an error doesn't load forever.
    if (p->loading && now - p->loadStart > kLoadLimitMs) {
      p->loading = false;
      p->failed = true;
    }
  }
  // Not an else: a load that ended just above carries on here in the same tick.
  if (!p->loading) {
    if (flags & kZemMediaBitError) p->failed = true, p->playing = false;
    // With several events in one tick the later lines win: play after ended clears the end, and
    // pause after play leaves the player paused.
    if (flags & kZemMediaBitEnded) p->playing = false, p->ended = true;
    if (flags & kZemMediaBitPlay) p->playing = true, p->ended = false;
    if (flags & kZemMediaBitPause) p->playing = false;
    const double t = p->engine->GetCurrentTime();
    p->position = std::isfinite(t) && t > 0 ? t : 0;
    const double d = p->engine->GetDuration();
    if (Reported(d)) p->duration = d;
    if (p->hasVideo) {
      int32_t tw = 0, th = 0;
      ZemMediaTransferSize(p->wantedWidth, p->wantedHeight, &tw, &th);
      // While playing, the next frame picks up a new paint size anyway. A paused video needs a
      // fresh transfer, or the old frame would be stretched to the new size.
      if (!p->playing && p->wantedWidth > 0 && p->frameBitmap && (!Near(p->bitmapWidth, tw) || !Near(p->bitmapHeight, th)))
        p->frameWanted = true;
      if (p->engine->OnVideoStreamTick() && FrameCopy(p)) {
        p->frameRetries = 0;
        p->frameWanted = false;
      } else if (p->frameWanted && p->engine->GetReadyState() >= 2 && p->frameRetries < kFrameRetries) {
        ++p->frameRetries;
        if (FrameCopy(p)) p->frameWanted = false;
      } else if (p->frameWanted && p->frameRetries >= kFrameRetries) {
        p->frameWanted = false;
      }
    }
    // The position counts in tenths of a second: going from 12.34 to 12.39 paints nothing, going
    // on to 12.41 does.
    repaint = repaint || static_cast<int64_t>(p->frameCounter) != p->lastPaintedFrame ||
              std::floor(p->position * 10) != std::floor(p->lastPaintedPosition * 10);
  }
  const bool bubble = now < p->volumeDisplayUntil;
  const bool busy = p->loading || p->playing || p->frameWanted || bubble || now - p->lastSeek < kSeekSettleMs;
  // Set before the early return below, so an idle player's timer stops even when there is nothing
  // to paint. The tick that first finds the bubble expired also sees it differ from the painted
  // one, and so paints it away.
  Timer(p, busy);
  const int32_t state = ZemMediaStateBitsOf(p);
  if (!repaint && bubble == p->lastPaintedBubble && std::floor(p->position * 10) == std::floor(p->lastPaintedPosition * 10) &&
      state == p->lastPaintedState)
    return;
  p->lastPaintedFrame = static_cast<int64_t>(p->frameCounter);
  p->lastPaintedPosition = p->position;
  p->lastPaintedState = state;
  p->lastPaintedBubble = bubble;
  ZemMediaInvalidate(w);
}

// Returns the frame at its own size, built once per frame and render target. The player owns the
// image; callers must not release it or keep it past the next frame. Null when there is no
// picture.
ZemBitmap* ZemMediaFrameImage(ZemMediaPlayer* p) {
  if (!p || p->pixels.empty() || p->bitmapWidth <= 0 || p->bitmapHeight <= 0) return nullptr;
  ZemRenderTarget* target = CurrentTarget();
  if (p->renderImage && p->renderImageTarget == target && p->renderImageFrame == p->frameCounter) return p->renderImage;
  ZemBitmapRelease(p->renderImage);
  p->renderImage = nullptr;
  // A new bitmap may have been made without a successful copy into it, so the pixels can be fewer
  // than its size calls for. Reading past their end is prevented here.
  if (p->pixels.size() < static_cast<size_t>(p->bitmapWidth) * p->bitmapHeight * 4) return nullptr;
  // Frames are opaque: straight from the pixels (one copy, drawn without blending), WIC only as a fallback.
  ZemBitmap* image = nullptr;
  if (ZemActiveOps && target &&
      ZemActiveOps->CreateBitmapFromPixels(target, p->bitmapWidth, p->bitmapHeight,
                                           static_cast<uint32_t>(p->bitmapWidth) * 4, p->pixels.data(), &image) == 0)
    p->renderImage = image;
  else
    p->renderImage = ZemBitmapFromPixels(p->pixels.data(), p->bitmapWidth, p->bitmapHeight, p->bitmapWidth * 4);
  p->renderImageTarget = target;
  p->renderImageFrame = p->frameCounter;
  return p->renderImage;
}

// Like ZemMediaFrameImage, but scaled in advance to the exact paint size. One size is cached, so
// asking for two sizes in turn rescales each time.
ZemBitmap* ZemMediaFrameImageAt(ZemMediaPlayer* p, int32_t width, int32_t height) {
  if (!p || width <= 0 || height <= 0) return nullptr;
  if (width == p->bitmapWidth && height == p->bitmapHeight) return ZemMediaFrameImage(p);
  if (p->pixels.empty() || p->bitmapWidth <= 0 || p->bitmapHeight <= 0 ||
      p->pixels.size() < static_cast<size_t>(p->bitmapWidth) * p->bitmapHeight * 4)
    return nullptr;
  // Past 4096 a side the system scales at the paint, as before.
  if (width > 4096 || height > 4096) return ZemMediaFrameImage(p);
  ZemRenderTarget* target = CurrentTarget();
  if (p->sizedImage && p->sizedImageTarget == target && p->sizedImageFrame == p->frameCounter &&
      p->sizedWidth == width && p->sizedHeight == height)
    return p->sizedImage;
  ZemBitmapRelease(p->sizedImage);
  p->sizedImage = nullptr;
  // With both sides at most 4096 this buffer stays within 64 MiB.
  std::vector<uint8_t> scaled(static_cast<size_t>(width) * height * 4);
  ZemScalePixels(p->pixels.data(), p->bitmapWidth, p->bitmapHeight, scaled.data(), width, height);
  ZemBitmap* image = nullptr;
  if (ZemActiveOps && target &&
      ZemActiveOps->CreateBitmapFromPixels(target, width, height, static_cast<uint32_t>(width) * 4, scaled.data(),
                                           &image) == 0)
    p->sizedImage = image;
  else
    p->sizedImage = ZemBitmapFromPixels(scaled.data(), width, height, width * 4);
  p->sizedImageTarget = target;
  p->sizedImageFrame = p->frameCounter;
  p->sizedWidth = width, p->sizedHeight = height;
  return p->sizedImage;
}

// Bilinear scaling of tightly packed 4-byte pixels; out must hold w * h * 4 bytes. The column and
// row taps are worked out once, so the inner loop uses whole numbers only.
void ZemScalePixels(const uint8_t* src, int32_t sw, int32_t sh, uint8_t* out, int32_t w, int32_t h) {
  if (!src || !out || sw <= 0 || sh <= 0 || w <= 0 || h <= 0) return;
  // Per output column: the two source columns and the weight of the right one (of 256).
  struct Tap {
    int32_t a, b;
    uint32_t f;
  };
  auto taps = [](int32_t from, int32_t to) {
    std::vector<Tap> t(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int32_t i = 0; i < to; ++i) {
      // Lines up pixel centres and clamps at the edges. From 4 to 2 pixels the step is 2, so
      // output 0 reads at 0.5: columns 0 and 1 with weight 128 each. From 2 to 4, output 0 would
      // read at -0.25 and is clamped to 0.
      const double at = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(from - 1));
      const int32_t a = static_cast<int32_t>(at);
      t[static_cast<size_t>(i)] = Tap{a, std::min(a + 1, from - 1), static_cast<uint32_t>(std::lround((at - a) * 256))};
    }
    return t;
  };
  const std::vector<Tap> xs = taps(sw, w), ys = taps(sh, h);
  const size_t srcRow = static_cast<size_t>(sw) * 4;
  for (int32_t y = 0; y < h; ++y) {
    const Tap& ty = ys[static_cast<size_t>(y)];
    const uint8_t* r0 = src + srcRow * ty.a;
    const uint8_t* r1 = src + srcRow * ty.b;
    uint8_t* o = out + static_cast<size_t>(y) * w * 4;
    for (int32_t x = 0; x < w; ++x) {
      const Tap& tx = xs[static_cast<size_t>(x)];
      const uint8_t* p00 = r0 + tx.a * 4;
      const uint8_t* p01 = r0 + tx.b * 4;
      const uint8_t* p10 = r1 + tx.a * 4;
      const uint8_t* p11 = r1 + tx.b * 4;
      for (int c = 0; c < 4; ++c) {
        const uint32_t top = p00[c] * (256 - tx.f) + p01[c] * tx.f;
        const uint32_t bottom = p10[c] * (256 - tx.f) + p11[c] * tx.f;
        // Both weight pairs sum to 256, so the total is scaled by 65536, and 32768 rounds it. The
        // largest sum, 255 * 65536 + 32768, fits in 32 bits and still gives 255.
        o[x * 4 + c] = static_cast<uint8_t>((top * (256 - ty.f) + bottom * ty.f + 32768) >> 16);
      }
    }
  }
}

void ZemMediaPlayerFree(ZemMediaPlayer* p) {
  if (!p) return;
  ReleaseBitmap(p, false);
  // The engine was created with the notify object, so it is shut down before the player's
  // reference to that object is released.
  ReleaseEngine(p);
  if (p->notify) p->notify->Release();
  ReleaseImage(p);
  // The window may already be destroyed when the player is freed, hence the IsWindow test.
  if (p->window && IsWindow(p->window)) KillTimer(p->window, kZemMediaTimerId);
  delete p;
}

// False means the whole window must be repainted, either because the full view covers it or
// because the pane is empty. The rectangle is filled in both cases, and w must not be null.
bool ZemMediaInvalidRect(const ZemSearchWindow* w, RECT* r) {
  const ZemRectF& pane = w->layout.previewRect;
  *r = RECT{static_cast<LONG>(pane.left), static_cast<LONG>(pane.top), static_cast<LONG>(pane.right),
            static_cast<LONG>(pane.bottom)};
  return !ZemMediaFullViewOn(w) && r->right > r->left && r->bottom > r->top;
}

void ZemMediaInvalidate(ZemSearchWindow* w) {
  ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  if (p) ++p->repaints;
  if (!w || !w->hwnd) return;
  RECT r;
  InvalidateRect(w->hwnd, ZemMediaInvalidRect(w, &r) ? &r : nullptr, FALSE);
}

bool ZemMediaTimer(HWND hwnd, uintptr_t id) {
  if (id != kZemMediaTimerId) return false;
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w || !ZemMediaPlayerOf(w)) {
    // A timer that outlived its player would keep firing, as no tick is left to stop it. The
    // message still counts as handled.
    KillTimer(hwnd, id);
    return true;
  }
  ZemMediaTick(w);
  return true;
}
