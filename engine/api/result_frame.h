// The frame of the zem_result_ functions: the handle checked against the
// live result set, the result's use count held for the whole call, the
// engine behind it held for the call as the zem_ functions hold theirs (so
// zem_Destroy waits for it), and any exception turned into the function's
// failure value.
#pragma once
#include "engine/api/api_frame.h"
#include "engine/results/result_object.h"

namespace rg_Zemlok_API {

// Error 72 ("停止搜索失败").
constexpr int32_t kErrorCancelFailed = 72;

// The result behind a handle, its use count held for the call.
class HeldResult {
  using Result = rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;

 public:
  explicit HeldResult(const void* handle) : r_(Result::AcquireHandle(handle)) {}
  ~HeldResult() { Result::ReleaseHandle(r_); }
  HeldResult(const HeldResult&) = delete;
  HeldResult& operator=(const HeldResult&) = delete;
  Result* get() const { return r_; }

 private:
  Result* r_;
};

template <class R, class F>
R WithResult(const void* handle, R failure, F&& work) noexcept {
  try {
    HeldResult held(handle);
    auto* r = held.get();
    if (!r) return failure;
    EngineHold engine(r->engine);
    Engine* e = engine.get();
    if (!e) return failure;
    return work(*r, *e);
  } catch (...) {
    return failure;
  }
}

}  // namespace rg_Zemlok_API
