// Icon cache: the lookups of GetIcon, the defaults, the request queue and
// the drawing thread's passes.
#include "engine/search/icons/icon_cache.h"

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/threads/cache_registry.h"
#include "engine/textkit/files/paths.h"
#include "engine/textkit/files/shell_icons.h"

#include <iterator>

namespace rg_Zemlok_TuBiaoHuanCun {

namespace {

constexpr int32_t kPathCacheLifetimeSeconds = 60;
constexpr int32_t kDefaultSizes[] = {16, 32, 64, 128};
const wchar_t kFolderDefault[] = L"<目录>";
const wchar_t kFileDefault[] = L"<未知>";
// A file name that cannot exist: the shell's generic file icon.
const wchar_t kImpossibleName[] = L"a<>a@aa";
const wchar_t kThreadName[] = L"异步绘制图标线程";

Text SizeKey(int32_t size, const Text& tail) { return std::to_wstring(size) + tail; }

bool IsPlainExtension(const Text& extension) {
  for (const wchar_t c : extension)
    if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))) return false;
  return true;
}

bool EndsWithExeNoCase(const Text& path) {
  if (path.size() < 4) return false;
  static const wchar_t kExe[] = L".exe";
  for (size_t i = 0; i < 4; ++i) {
    wchar_t c = path[path.size() - 4 + i];
    if (c >= L'A' && c <= L'Z') c = wchar_t(c + 32);
    if (c != kExe[i]) return false;
  }
  return true;
}

// Holds one engine read level for a scope.
class HostReadLock {
 public:
  HostReadLock(IconCacheHost& host, const wchar_t* site) : host_(host), held_(host.ReadLock(site)) {}
  ~HostReadLock() {
    if (held_) host_.ReadUnlock();
  }
  HostReadLock(const HostReadLock&) = delete;
  HostReadLock& operator=(const HostReadLock&) = delete;
  bool held() const { return held_; }

 private:
  IconCacheHost& host_;
  bool held_;
};

}  // namespace

ByteBuffer ShellIconPainter::DrawIcon(const Text& path, int32_t size) {
  return tolvar_file::GetPathIconPng(path, size, size);
}

// ---------------------------------------------------------------- queue

int32_t rg_TuBiaoDuiLieLei::Push(FileId fileId, int32_t hint, int32_t fingerprint, int32_t size, void* result,
                                 const char* tag) {
  ZEM_FUNCTION_TAG(L"{7C8FBDFD-8856-4A58-BE18-7CB18011E82E}");
  std::lock_guard<std::mutex> g(mutex_);
  if (!keys_.insert(Key(result, fileId, uint32_t(fingerprint))).second) return 0;
  auto request = std::make_unique<rg_TuBiaoDuiLieDuiXiang>();
  request->fileId = fileId;
  request->hint = hint;
  request->fingerprint = fingerprint;
  request->size = size;
  request->result = result;
  if (tag) request->tag = tag;
  requests_.push_back(std::move(request));
  return 1;
}

int32_t rg_TuBiaoDuiLieLei::Pop(std::unique_ptr<rg_TuBiaoDuiLieDuiXiang>* out) {
  ZEM_FUNCTION_TAG(L"{983FDC3B-DFD0-4863-9D8B-5E463130099D}");
  std::lock_guard<std::mutex> g(mutex_);
  if (requests_.empty()) return 0;
  std::unique_ptr<rg_TuBiaoDuiLieDuiXiang> request = std::move(requests_.front());
  requests_.pop_front();
  keys_.erase(Key(request->result, request->fileId, uint32_t(request->fingerprint)));
  if (out) *out = std::move(request);
  return 1;
}

int32_t rg_TuBiaoDuiLieLei::Count() {
  std::lock_guard<std::mutex> g(mutex_);
  return int32_t(requests_.size());
}

int32_t rg_TuBiaoDuiLieLei::CountFor(void* result, int32_t fingerprint) {
  std::lock_guard<std::mutex> g(mutex_);
  int32_t n = 0;
  for (const auto& r : requests_)
    if (r->result == result && r->fingerprint == fingerprint) ++n;
  return n;
}

bool rg_TuBiaoDuiLieLei::IsQueued(void* result, int32_t fingerprint, FileId fileId) {
  std::lock_guard<std::mutex> g(mutex_);
  return keys_.count(Key(result, fileId, uint32_t(fingerprint))) != 0;
}

int32_t rg_TuBiaoDuiLieLei::RemoveResult(void* result) {
  ZEM_FUNCTION_TAG(L"{72B69B12-1FAF-42FE-B177-3F21F1442F79}");
  std::lock_guard<std::mutex> g(mutex_);
  int32_t removed = 0;
  for (auto it = requests_.begin(); it != requests_.end();) {
    if ((*it)->result == result) {
      keys_.erase(Key((*it)->result, (*it)->fileId, uint32_t((*it)->fingerprint)));
      it = requests_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

void rg_TuBiaoDuiLieLei::Clear() {
  std::lock_guard<std::mutex> g(mutex_);
  requests_.clear();
  keys_.clear();
}

// ---------------------------------------------------------------- cache

rg_TuBiaoHuanCun::rg_TuBiaoHuanCun(IconPainter* painter) {
  ZEM_FUNCTION_TAG(L"{E719692A-EA04-479D-BE48-09741A6B55AC}");
  if (!painter) {
    ownPainter_ = std::make_unique<ShellIconPainter>();
    painter = ownPainter_.get();
  }
  painter_ = painter;
  programFallback_ = LoadEngineResource(kProgramFallbackResource);
  fileFallback_ = LoadEngineResource(kFileFallbackResource);
  pathCache_.Reconfigure(1, kPathCacheLifetimeSeconds);
}

rg_TuBiaoHuanCun::~rg_TuBiaoHuanCun() {
  Stop();
  queue_.Clear();
}

bool rg_TuBiaoHuanCun::Start() {
  ZEM_FUNCTION_TAG(L"{B8DDCF81-CFFA-49DF-922D-FC1590E3EA38}");
  for (const int32_t size : kDefaultSizes) PrepareDefaultIcons(size);
  if (!thread_.Start(&rg_TuBiaoHuanCun::DrawThreadMain, int64_t(reinterpret_cast<intptr_t>(this)))) return false;
  threadExit_ = OpenThreadForExit(thread_.threadId());
  return true;
}

void rg_TuBiaoHuanCun::Stop() {
  // The thread clears its stop request when its body starts: ask again until
  // it has left the thread object.
  do {
    thread_.RequestStop();
  } while (!thread_.Wait(1));
  // Then until the system thread has ended (its exit-time clean-up included).
  WaitForThreadExit(threadExit_);
  threadExit_ = 0;
}

ByteBuffer rg_TuBiaoHuanCun::MapValue(const Text& key) {
  const auto found = extensionMap_.find(key);
  return found == extensionMap_.end() ? ByteBuffer() : found->second;
}

bool rg_TuBiaoHuanCun::HasMapKey(const Text& key) {
  std::lock_guard<std::mutex> g(mapLock_);
  return extensionMap_.count(key) != 0;
}

ByteBuffer rg_TuBiaoHuanCun::DrawPathIcon(const Text& path, int32_t size, int64_t stamp) {
  ZEM_FUNCTION_TAG(L"{1E2EC17F-F376-43F2-9E99-84E5F2936FDB}");
  ByteBuffer png = painter_->DrawIcon(path, size);
  const Text key = SizeKey(size, path);
  if (png.empty()) {
    RememberFailure(key, stamp);
    return png;
  }
  pathCache_.Put(key, png);
  std::lock_guard<std::mutex> g(failureLock_);
  if (!failures_.empty()) failures_.erase(key);
  return png;
}

void rg_TuBiaoHuanCun::RememberFailure(const Text& key, int64_t stamp) {
  const int32_t now = zem::CacheClockNow();
  std::lock_guard<std::mutex> g(failureLock_);
  if (failures_.size() >= kFailedDrawsMax && !failures_.count(key)) {
    for (auto it = failures_.begin(); it != failures_.end();)
      it = now - it->second.at >= kFailedDrawRetrySeconds ? failures_.erase(it) : std::next(it);
    if (failures_.size() >= kFailedDrawsMax) failures_.clear();
  }
  failures_[key] = FailedDraw{now, stamp};
}

bool rg_TuBiaoHuanCun::HasRecentFailure(const Text& path, int32_t size, int64_t stamp) {
  std::lock_guard<std::mutex> g(failureLock_);
  if (failures_.empty()) return false;
  const auto found = failures_.find(SizeKey(size, path));
  if (found == failures_.end()) return false;
  if (found->second.stamp == stamp && zem::CacheClockNow() - found->second.at < kFailedDrawRetrySeconds) return true;
  failures_.erase(found);  // a retry is due: the next drawing decides again
  return false;
}

size_t rg_TuBiaoHuanCun::FailureCount() {
  std::lock_guard<std::mutex> g(failureLock_);
  return failures_.size();
}

void rg_TuBiaoHuanCun::PrepareDefaultIcons(int32_t size) {
  ZEM_FUNCTION_TAG(L"{BF4F743F-149E-4D33-BABC-943D5D129406}");
  std::lock_guard<std::mutex> g(mapLock_);
  const Text folder = zem::GetProgramFolder();
  extensionMap_[SizeKey(size, kFolderDefault)] = DrawPathIcon(folder, size);
  extensionMap_[SizeKey(size, kFileDefault)] = DrawPathIcon(folder + kImpossibleName, size);
}

ByteBuffer rg_TuBiaoHuanCun::GetDefaultIcon(const Text& path, bool isDirectory, int32_t size) {
  ZEM_FUNCTION_TAG(L"{69872959-43DD-47C0-A0A7-AA1BFDBB9433}");
  std::lock_guard<std::mutex> g(mapLock_);
  if (isDirectory) return MapValue(SizeKey(size, kFolderDefault));
  ByteBuffer file = MapValue(SizeKey(size, kFileDefault));
  if (!file.empty()) return file;
  return EndsWithExeNoCase(path) ? programFallback_ : fileFallback_;
}

bool rg_TuBiaoHuanCun::IsIconKnown(const Text& path, bool isDirectory, int32_t size) {
  ZEM_FUNCTION_TAG(L"{E421BBA1-D64C-4078-B00D-5E23C55D621C}");
  if (isDirectory) return pathCache_.Contains(SizeKey(size, path));
  const Text key = SizeKey(size, tolvar_file::GetExtension(path));
  std::lock_guard<std::mutex> g(mapLock_);
  return extensionMap_.count(key) != 0;
}

ByteBuffer rg_TuBiaoHuanCun::GetIcon(void* result, FileId fileId, int32_t hint, int32_t mayQueue, int32_t size,
                                     int32_t* pending, const char* tag) {
  ZEM_FUNCTION_TAG(L"{C5453182-E93A-47B4-B7AF-628CFA1C8CF1}");
  if (fileId < 0 || !host_) return ByteBuffer();
  if (pending) *pending = 0;
  const Text path = host_->GetFilePath(fileId);
  if (path.empty()) return ByteBuffer();
  if (path.size() == 2 && path[1] == L':') {
    // Drives: drawn every time (their icon follows the media and the volume),
    // but one that failed lately is not drawn again.
    if (HasRecentFailure(path, size, 0)) return ByteBuffer();
    ByteBuffer png = painter_->DrawIcon(path, size);
    if (png.empty()) RememberFailure(SizeKey(size, path), 0);
    return png;
  }

  const Text pathKey = SizeKey(size, path);
  ByteBuffer cached = pathCache_.Get(pathKey);  // a hit renews the item
  if (!cached.empty()) return cached;

  const bool isDirectory = host_->IsDirectory(fileId);
  if (hint != -1 && mayQueue == 1 && !IsIconKnown(path, isDirectory, size)) {
    // What failed lately is not asked for again: its default stands for it.
    if (result && !HasRecentFailure(path, size, host_->RowStamp(fileId))) {
      HostReadLock lock(*host_, L"{318C73D8-A8E4-4F18-B6D4-D7EFF9B1F551}");
      if (lock.held() && host_->IsResultRegistered(result) &&
          queue_.Push(fileId, hint, host_->ResultFingerprint(result), size, result, tag) == 1 && pending)
        *pending = 1;
    }
    return GetDefaultIcon(path, isDirectory, size);
  }

  // What failed lately is not drawn again, whoever asks: the drawing thread
  // (another result's request, an older one of this row) or a caller that
  // waits for the drawing (the preview, each of its paints); they get what
  // the failed drawing gave, nothing. The row's stamp costs a read lock: only
  // when a drawing is due.
  auto draw = [&] {
    const int64_t stamp = host_->RowStamp(fileId);
    return HasRecentFailure(path, size, stamp) ? ByteBuffer() : DrawPathIcon(path, size, stamp);
  };
  if (host_->RowIsDirectory(fileId)) return draw();
  const Text extension = tolvar_file::GetExtension(path);
  // Programs, shortcuts and icon files carry icons of their own, and unusual
  // extensions are not worth a shared entry.
  if (extension == L"ico" || extension == L"exe" || extension == L"lnk" || !IsPlainExtension(extension))
    return draw();
  const Text extensionKey = SizeKey(size, extension);
  {
    std::lock_guard<std::mutex> g(mapLock_);
    ByteBuffer shared = MapValue(extensionKey);
    if (!shared.empty()) return shared;
  }
  ByteBuffer png = draw();
  if (!png.empty()) {
    std::lock_guard<std::mutex> g(mapLock_);
    extensionMap_[extensionKey] = png;
  }
  return png;
}

int32_t rg_TuBiaoHuanCun::PendingCountFor(void* result) {
  if (!host_ || !result) return 0;
  HostReadLock lock(*host_, L"{546CF694-B69A-4B27-8D68-51318B2638EA}");
  if (!lock.held() || !host_->IsResultRegistered(result) || !host_->IsResultEffective(result)) return 0;
  return queue_.CountFor(result, host_->ResultFingerprint(result));
}

bool rg_TuBiaoHuanCun::IsIconPending(void* result, FileId fileId) {
  if (!host_ || !result) return false;
  HostReadLock lock(*host_, L"{B7F6424B-B317-49EE-8F68-63E15ADE09F8}");
  if (!lock.held() || !host_->IsResultRegistered(result) || !host_->IsResultEffective(result)) return false;
  return queue_.IsQueued(result, host_->ResultFingerprint(result), fileId);
}

// ---------------------------------------------------------------- drawing thread

int32_t rg_TuBiaoHuanCun::DrawOnePass() {
  ZEM_FUNCTION_TAG(L"{6EF9AD29-5D66-4EBD-81A3-9E945B50CC5A}");
  if (!host_ || host_->IsBusyFor()) return 0;
  std::unique_ptr<rg_TuBiaoDuiLieDuiXiang> request;
  if (!queue_.Pop(&request)) return 0;
  HostReadLock lock(*host_, L"{D6F28723-947A-453A-B6AF-55BCB895CE77}");
  if (!lock.held()) return 1;
  void* const result = request->result;
  if (!host_->IsResultRegistered(result) || !host_->IsResultEffective(result) ||
      host_->ResultFingerprint(result) != request->fingerprint || !host_->HasIconReadyHandler(result))
    return 1;
  if (host_->HasStillWantedHandler(result) &&
      host_->RaiseStillWanted(result, request->fingerprint, request->fileId, request->hint, request->size,
                              request->tag) == 0)
    return 1;
  int32_t pending = 0;
  const ByteBuffer png = GetIcon(result, request->fileId, request->hint, 0, request->size, &pending, nullptr);
  if (host_->IsResultEffective(result))
    host_->RaiseIconReady(result, request->fingerprint, request->fileId, request->hint, png, request->tag);
  return 1;
}

int32_t rg_TuBiaoHuanCun::DrawThreadMain(zem::duo_xian_cheng::rg_w_XianChengLei& thread, int64_t parameter) {
  ZEM_FUNCTION_TAG(L"{8F25C09B-4880-496A-B272-D23D8379C3DD}");
  auto* self = reinterpret_cast<rg_TuBiaoHuanCun*>(intptr_t(parameter));
  // Only while crash capture is on: the name lives in the thread's crash
  // record, whose thread-exit destructor otherwise makes the MinGW runtime
  // hang now and then at process exit under Wine.
  if (rg_TolvarMoKuai_YiChangBuHuo::IsCrashCaptureOn())
    rg_TolvarMoKuai_YiChangBuHuo::SetCurrentThreadName(kThreadName);
  ComApartmentScope apartment;
  // An idle pass doubles the next pause, up to 8 ms; work brings it back to
  // none, so a burst of requests is drawn at once and an idle cache wakes
  // 125 times a second instead of 1000.
  int pauseMs = 0;
  while (!thread.IsStopRequested()) {
    if (pauseMs) SleepMilliseconds(pauseMs);
    pauseMs = self->DrawOnePass() != 0 ? 0 : pauseMs == 0 ? 1 : pauseMs < 8 ? pauseMs * 2 : 8;
  }
  return 0;
}

}  // namespace rg_Zemlok_TuBiaoHuanCun
