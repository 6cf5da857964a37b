// The frame of the zem_result_ functions: the handle checked against the
// live result set, the result's use count held for the whole call, the
// engine behind it checked live, and any exception turned into the
// function's failure value.
#pragma once
#include "engine/api/api_frame.h"
#include "engine/results/result_object.h"

namespace rg_Zemlok_API {

// Error 72 ("停止搜索失败").
constexpr int32_t kErrorCancelFailed = 72;

template <class R, class F>
R WithResult(const void* handle, R failure, F&& work) noexcept {
  using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
  rg_WenJianSouSuoJieGuo* r = nullptr;
  try {
    r = rg_WenJianSouSuoJieGuo::AcquireHandle(handle);
    if (!r) return failure;
    Engine* e = r->engine;
    if (!e || !IsLiveEngine(e)) {
      rg_WenJianSouSuoJieGuo::ReleaseHandle(r);
      return failure;
    }
    R out = work(*r, *e);
    rg_WenJianSouSuoJieGuo::ReleaseHandle(r);
    return out;
  } catch (...) {
    rg_WenJianSouSuoJieGuo::ReleaseHandle(r);
    return failure;
  }
}

}  // namespace rg_Zemlok_API
