// The engine's icon cache: file and folder icons as PNG bytes for result
// rows. A call with hint -1 answers at once, from a cache or by drawing; any
// other hint never draws: it answers with a cached icon or a default one and
// queues a request, which the drawing thread "异步绘制图标线程" later serves
// (result event 13 asks whether the icon is still wanted, event 11 hands it
// over, both under the engine read lock).
//
// Keys are the pixel size in decimal followed by a path (path cache, 60 s
// after last use), a lower-case extension (extension map, never expires),
// "<目录>" (default folder icon) or "<未知>" (default file icon).
//
// Locks: the map lock (extension map, defaults; the defaults are drawn under
// it, nothing else is), the queue mutex, the path cache's shard lock and the
// engine read lock. The map lock and the queue mutex are never held together.
// The failure lock (remembered failures) is taken last, under the map lock
// while the defaults are drawn; nothing is taken while it is held.
//
// A failed drawing is remembered for its path and size: until a retry is due
// (kFailedDrawRetrySeconds, or the row's stamp changed) the asynchronous
// path answers with the default icon and queues nothing, so a paint never
// asks again for what just failed; the drawing thread and the callers that
// wait for a drawing (hint -1) get nothing without drawing again. Drives,
// never cached, remember their failures the same way.
//
// The cache reaches the engine and its results only through IconCacheHost,
// and draws only through IconPainter (GetPathIconPng in the engine, a fake in
// tests: Wine's shell icon calls can hang when used from several threads).
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>

#include "engine/foundation/threads/memory_cache.h"
#include "engine/foundation/threads/thread_object.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_TuBiaoHuanCun {

using zem::ByteBuffer;
using zem::FileId;
using zem::Text;

// Resource ids (RCDATA) of the built-in fallback PNGs.
constexpr int32_t kProgramFallbackResource = 506;
constexpr int32_t kFileFallbackResource = 507;
// A path whose drawing failed is not queued again for this long, unless its
// row changes meanwhile.
constexpr int32_t kFailedDrawRetrySeconds = 300;
// Remembered failures at most; past it the expired ones go, then all.
constexpr size_t kFailedDrawsMax = 8192;

// Draws the icon of a path as a PNG of size x size pixels; empty when the
// path is gone or drawing fails. Called on the caller's thread.
class IconPainter {
 public:
  virtual ~IconPainter() = default;
  virtual ByteBuffer DrawIcon(const Text& path, int32_t size) = 0;
};

// The shell's icon (GetPathIconPng).
class ShellIconPainter final : public IconPainter {
 public:
  ByteBuffer DrawIcon(const Text& path, int32_t size) override;
};

// What the cache needs of the engine object. A result is the engine's
// result object, passed through as an opaque pointer; the cache touches a
// result only through these calls, and only after IsResultRegistered said
// yes under the read lock.
class IconCacheHost {
 public:
  virtual ~IconCacheHost() = default;
  // Full path of a row; empty when there is none.
  virtual Text GetFilePath(FileId id) = 0;
  // The engine's directory test (false while the engine is busy).
  virtual bool IsDirectory(FileId id) = 0;
  // The row's type byte is 255 (a folder); false for a row that is gone.
  virtual bool RowIsDirectory(FileId id) = 0;
  // Changes when the row's file changes (modify time, size); a failed
  // drawing is tried again once it differs.
  virtual int64_t RowStamp(FileId) { return 0; }
  // A scan or load runs and the calling thread holds no write level.
  virtual bool IsBusyFor() = 0;
  // The engine read lock, waiting without limit; false when refused.
  virtual bool ReadLock(const wchar_t* site) = 0;
  virtual void ReadUnlock() = 0;
  virtual bool IsResultRegistered(void* result) = 0;
  virtual bool IsResultEffective(void* result) = 0;
  // The result's current search fingerprint.
  virtual int32_t ResultFingerprint(void* result) = 0;
  // Whether the result has handlers for event 11 (icon ready) and event 13
  // (still wanted).
  virtual bool HasIconReadyHandler(void* result) = 0;
  virtual bool HasStillWantedHandler(void* result) = 0;
  // Event 13: non-zero means draw.
  virtual int32_t RaiseStillWanted(void* result, int32_t fingerprint, FileId id, int32_t hint, int32_t size,
                                   const std::string& tag) = 0;
  // Event 11 with the PNG (empty when drawing failed).
  virtual void RaiseIconReady(void* result, int32_t fingerprint, FileId id, int32_t hint, const ByteBuffer& png,
                              const std::string& tag) = 0;
};

// One queued request.
struct rg_TuBiaoDuiLieDuiXiang {
  int32_t fileId = -1;
  int32_t hint = 0;
  int32_t fingerprint = 0;  // the result's fingerprint when queued
  int32_t size = 0;         // pixels
  void* result = nullptr;   // not owned
  std::string tag;          // the caller's UTF-8 tag, empty when none
};

// The request queue: first in, first out, one request per result, file id
// and fingerprint. Owns its requests; every operation takes its mutex.
class rg_TuBiaoDuiLieLei {
 public:
  // 1 when added; 0 when the same result already queued this file id at
  // this fingerprint.
  int32_t Push(FileId fileId, int32_t hint, int32_t fingerprint, int32_t size, void* result, const char* tag);
  // 1 and the oldest request, or 0 when the queue is empty.
  int32_t Pop(std::unique_ptr<rg_TuBiaoDuiLieDuiXiang>* out);
  int32_t Count();
  int32_t CountFor(void* result, int32_t fingerprint);
  bool IsQueued(void* result, int32_t fingerprint, FileId fileId);
  // Takes every request of a result out (the result is being deleted: a new
  // result may later get the same address). Returns how many.
  int32_t RemoveResult(void* result);
  void Clear();

 private:
  using Key = std::tuple<void*, FileId, uint32_t>;
  std::mutex mutex_;
  std::deque<std::unique_ptr<rg_TuBiaoDuiLieDuiXiang>> requests_;
  std::set<Key> keys_;
};

class rg_TuBiaoHuanCun {
 public:
  // painter null: the shell painter. Loads the fallback PNGs from the
  // module's resources; the path cache gets one shard and 60 s.
  explicit rg_TuBiaoHuanCun(IconPainter* painter = nullptr);
  // Stops the drawing thread (when running), then frees the queued requests.
  ~rg_TuBiaoHuanCun();
  rg_TuBiaoHuanCun(const rg_TuBiaoHuanCun&) = delete;
  rg_TuBiaoHuanCun& operator=(const rg_TuBiaoHuanCun&) = delete;

  // Set by the engine before the defaults are prepared.
  void SetHost(IconCacheHost* host) { host_ = host; }
  // Prepares the defaults for 16, 32, 64 and 128 pixels and starts the
  // drawing thread. false when the thread could not start.
  bool Start();
  // Asks the drawing thread to stop and waits until it has.
  void Stop();

  // PNG of a row at size pixels, possibly empty. mayQueue 1 from the C
  // interface, 0 from the drawing thread; *pending becomes 1 only when this
  // call queued a request (untouched for a negative id); tag may be null.
  ByteBuffer GetIcon(void* result, FileId fileId, int32_t hint, int32_t mayQueue, int32_t size, int32_t* pending,
                     const char* tag);
  void PrepareDefaultIcons(int32_t size);
  ByteBuffer GetDefaultIcon(const Text& path, bool isDirectory, int32_t size);
  bool IsIconKnown(const Text& path, bool isDirectory, int32_t size);
  // Draws; a non-empty PNG also goes into the path cache, an empty one is
  // remembered as a failure (stamp: the row's, 0 without a row).
  ByteBuffer DrawPathIcon(const Text& path, int32_t size, int64_t stamp = 0);
  // A failure of this path and size is remembered and no retry is due yet.
  bool HasRecentFailure(const Text& path, int32_t size, int64_t stamp);
  size_t FailureCount();

  // One pass of the drawing thread: takes the oldest request and serves or
  // drops it. 0 when there was nothing to do (engine busy, queue empty).
  int32_t DrawOnePass();

  // Queue queries of the C interface. The per-result ones use the result's
  // current fingerprint and answer 0 / false for a result that is no longer
  // effective.
  int32_t PendingCount() { return queue_.Count(); }
  int32_t PendingCountFor(void* result);
  bool IsIconPending(void* result, FileId fileId);
  // The same for a given fingerprint (the result checks are the caller's).
  int32_t PendingCountFor(void* result, int32_t fingerprint) { return queue_.CountFor(result, fingerprint); }
  bool IsIconPending(void* result, int32_t fingerprint, FileId fileId) {
    return queue_.IsQueued(result, fingerprint, fileId);
  }
  // The result is being deleted: its queued requests leave the queue.
  int32_t ForgetResult(void* result) { return queue_.RemoveResult(result); }

  // For tests and diagnostics.
  zem::duo_xian_cheng::rg_w_NeiCunHuanCunDuiXiang& PathCache() { return pathCache_; }
  bool HasMapKey(const Text& key);
  const ByteBuffer& ProgramFallback() const { return programFallback_; }
  const ByteBuffer& FileFallback() const { return fileFallback_; }
  bool IsDrawingThreadRunning() const { return thread_.IsRunning(); }

 private:
  static int32_t DrawThreadMain(zem::duo_xian_cheng::rg_w_XianChengLei& thread, int64_t parameter);
  ByteBuffer MapValue(const Text& key);
  void RememberFailure(const Text& key, int64_t stamp);

  struct FailedDraw {
    int32_t at = 0;     // cache clock seconds
    int64_t stamp = 0;  // the row's stamp then
  };

  std::unordered_map<Text, ByteBuffer> extensionMap_;  // guarded by mapLock_
  zem::duo_xian_cheng::rg_w_NeiCunHuanCunDuiXiang pathCache_;
  zem::duo_xian_cheng::rg_w_XianChengLei thread_;
  rg_TuBiaoDuiLieLei queue_;
  IconCacheHost* host_ = nullptr;
  ByteBuffer programFallback_;
  ByteBuffer fileFallback_;
  std::mutex mapLock_;
  std::unordered_map<Text, FailedDraw> failures_;  // guarded by failureLock_
  std::mutex failureLock_;  // taken last: never held while taking another lock
  std::unique_ptr<IconPainter> ownPainter_;
  IconPainter* painter_ = nullptr;
  intptr_t threadExit_ = 0;  // waitable handle of the drawing thread, 0 when none
};

// Platform side (icon_cache_win32.cpp).
// An RCDATA resource of the module that holds the engine code; empty when absent.
ByteBuffer LoadEngineResource(int32_t id);
// COM single-threaded apartment for the calling thread, for a scope.
class ComApartmentScope {
 public:
  ComApartmentScope();
  ~ComApartmentScope();
  ComApartmentScope(const ComApartmentScope&) = delete;
  ComApartmentScope& operator=(const ComApartmentScope&) = delete;

 private:
  bool initialised_ = false;
};
void SleepMilliseconds(int32_t ms);
// A waitable handle of a thread (0 when it cannot be opened); waiting for it
// ends when the thread has ended, and closes it. 0 is ignored.
intptr_t OpenThreadForExit(int32_t threadId);
void WaitForThreadExit(intptr_t handle);

}  // namespace rg_Zemlok_TuBiaoHuanCun
