// Engine object: the icon cache's view of the engine and its results.
#include "engine/foundation/crash/function_stack.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_WenJianSouSuo {

namespace {

using rg_Zemlok_TuBiaoHuanCun::ByteBuffer;

// Result events 13 (still wanted?) and 11 (icon ready).
using IconWantedEvent = int32_t(__stdcall*)(void*, void*, void*, int32_t, int32_t, int32_t, int32_t, const char*);
using IconReadyEvent = int32_t(__stdcall*)(void*, void*, void*, int32_t, int32_t, int32_t, const uint8_t*, int32_t,
                                           const char*);

// Adapter between the icon cache and the engine: rows are read under the engine's read lock, and
// results travel as void* that AsResult casts back. It keeps only a reference, so the engine must
// outlive it.
class EngineIconHost final : public rg_Zemlok_TuBiaoHuanCun::IconCacheHost {
 public:
  explicit EngineIconHost(rg_WenJianSouSuoLei& engine) : engine_(engine) {}

  Text GetFilePath(FileId id) override { return engine_.GetFilePath(id); }
  bool IsDirectory(FileId id) override { return engine_.IsDirectory(id); }
  bool RowIsDirectory(FileId id) override {
    // Without the lock the row counts as a file, and GetIcon goes on to choose by extension.
    if (!engine_.lock.ReadLock(0, L"2B7E0C94-6D31-4A58-8F1E-C3A9D5B7E026")) return false;
    const bool dir = engine_.database.IsIdValid(id) && engine_.database.IsDir(id);
    engine_.lock.ReadUnlock();
    return dir;
  }
  int64_t RowStamp(FileId id) override {
    if (!engine_.lock.ReadLock(0, L"5C0A7E31-2F4B-4D7C-9B61-E8D3A4F6B219")) return 0;
    // Modify time and size folded into one number: time 2 and size 5 give 2 * 1000003 + 5 =
    // 2000011. The cache stores it with a failed drawing, and a different stamp lets the drawing
    // be tried again before the retry time is up. An invalid id gives 0, as does a refused lock.
    const int64_t stamp = engine_.database.IsIdValid(id) ? engine_.database.GetModifyTime(id) * 1000003 +
                                                               int64_t(engine_.database.GetSize(id))
                                                         : 0;
    engine_.lock.ReadUnlock();
    return stamp;
  }
  bool IsBusyFor() override { return engine_.IsBusyFor(); }
  bool ReadLock(const wchar_t* site) override { return engine_.lock.ReadLock(0, site) != 0; }
  void ReadUnlock() override { engine_.lock.ReadUnlock(); }
  bool IsResultRegistered(void* result) override { return engine_.IsResultRegistered(AsResult(result)); }
  bool IsResultEffective(void* result) override { return engine_.IsResultEffective(AsResult(result)) != 0; }
  // Dereferences result, so callers first check IsResultRegistered while holding the read lock, as
  // GetIcon and DrawOnePass do.
  int32_t ResultFingerprint(void* result) override { return AsResult(result)->input.fingerprint.load(); }
  bool HasIconReadyHandler(void* result) override {
    const EngineResult* r = AsResult(result);
    return r->EventCopy(r->iconReadyEvent).callback != nullptr;
  }
  bool HasStillWantedHandler(void* result) override {
    const EngineResult* r = AsResult(result);
    return r->EventCopy(r->iconWantedEvent).callback != nullptr;
  }
  int32_t RaiseStillWanted(void* result, int32_t fingerprint, FileId id, int32_t hint, int32_t size,
                           const std::string& tag) override {
    // One copy of the slot supplies both the callback and its userData, so the two belong together
    // even if the event is set again meanwhile.
    const auto slot = AsResult(result)->EventCopy(AsResult(result)->iconWantedEvent);
    auto fn = reinterpret_cast<IconWantedEvent>(slot.callback);
    // No handler means still wanted; DrawOnePass drops a request only on 0.
    if (!fn) return 1;
    return fn(slot.userData, &engine_, result, fingerprint, id, hint, size, tag.c_str());
  }
  void RaiseIconReady(void* result, int32_t fingerprint, FileId id, int32_t hint, const ByteBuffer& png,
                      const std::string& tag) override {
    const auto slot = AsResult(result)->EventCopy(AsResult(result)->iconReadyEvent);
    auto fn = reinterpret_cast<IconReadyEvent>(slot.callback);
    if (!fn) return;
    // A failed drawing is still reported, as a null pointer with length 0. The png and tag
    // pointers belong to the caller, so a handler that needs the data later must copy it.
    fn(slot.userData, &engine_, result, fingerprint, id, hint, png.empty() ? nullptr : png.data(),
       int32_t(png.size()), tag.c_str());
  }

 private:
  static EngineResult* AsResult(void* result) { return static_cast<EngineResult*>(result); }
  rg_WenJianSouSuoLei& engine_;
};

}  // namespace

std::unique_ptr<rg_Zemlok_TuBiaoHuanCun::IconCacheHost> MakeEngineIconHost(rg_WenJianSouSuoLei& engine) {
  return std::make_unique<EngineIconHost>(engine);
}

void rg_WenJianSouSuoLei::SetIconCache(std::unique_ptr<rg_Zemlok_TuBiaoHuanCun::rg_TuBiaoHuanCun> cache) {
  // The drawing thread works on the cache through a raw pointer, so replacing it while that thread
  // runs would destroy the object in use. A refused cache is destroyed on return, since this
  // function owns it by then. Refusing null keeps iconCache_ from being emptied here, which
  // matters because it is dereferenced unchecked.
  if (!cache || iconCache_->IsDrawingThreadRunning()) return;
  iconCache_ = std::move(cache);
}

}  // namespace rg_Zemlok_WenJianSouSuo
