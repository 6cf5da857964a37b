// Result lifecycle and query functions: create, callbacks, query, completion,
// cancellation, ids, counts, type statistics and destroy. Every call checks
// the handle against the live result set and holds the result's use count
// for its whole length, so a call racing with deletion runs on a live
// object or returns its failure value.
#include <chrono>
#include <thread>

#include "engine/api/api_frame.h"
#include "engine/api/result_frame.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/include/zemlok.h"
#include "engine/foundation/text/text_utils.h"

using namespace rg_Zemlok_API;
using namespace rg_Zemlok_WenJianSouSuo;
using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;

namespace {

constexpr int32_t kMbIconErrorOk = 0x10;
constexpr int32_t kResultLockWaitMs = 60000;

zem_result* HandleOf(EngineResult* r) { return reinterpret_cast<zem_result*>(r); }

}  // namespace

ZEM_API zem_result* ZEM_CALL zem_result_Create(zem_engine* engine) {
  return WithEngine<zem_result*>(engine, nullptr, [](Engine& e) -> zem_result* {
    ZEM_FUNCTION_TAG(L"zem_result_Create");
    return HandleOf(e.CreateResult());
  });
}

ZEM_API int ZEM_CALL zem_result_IsEffective(zem_result* result) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) {
    if (ZemFailIfBusy(e)) return 0;
    ReadScope scope(e);
    if (!scope.ok()) return 0;
    return e.IsResultEffective(&r);
  });
}

ZEM_API int ZEM_CALL zem_result_SetCallback(zem_result* result, int type, void* callback, void* userPointer) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine&) {
    ZEM_FUNCTION_TAG(L"zem_result_SetCallback");
    return r.SetCallback(type, callback, userPointer);
  });
}

ZEM_API int ZEM_CALL zem_result_Destroy(zem_result* result) {
  return Guarded(0, [&]() -> int {
    ZEM_FUNCTION_TAG(L"zem_result_Destroy");
    // A second destroy of a result already handed to deletion: 70, no thread.
    if (rg_WenJianSouSuoJieGuo::WithDyingHandle(result, [](rg_WenJianSouSuoJieGuo& r) {
          if (r.engine && IsLiveEngine(r.engine)) r.engine->SetLastError(kErrorInvalidResult);
        }))
      return 0;
    rg_WenJianSouSuoJieGuo* r = rg_WenJianSouSuoJieGuo::AcquireHandle(result);
    if (!r) return 0;
    EngineHold hold(r->engine);  // zem_Destroy waits for this call
    Engine* e = hold.get();
    if (!e || ZemFailIfBusy(*e)) {
      rg_WenJianSouSuoJieGuo::ReleaseHandle(r);
      return 0;
    }
    if (rg_WenJianSouSuoJieGuo::TakeHandleForDeletion(result) != 1) {
      rg_WenJianSouSuoJieGuo::ReleaseHandle(r);
      e->SetLastError(kErrorInvalidResult);
      return 0;
    }
    const int32_t started = e->DestroyResult(r, 0);
    if (!started) rg_WenJianSouSuoJieGuo::RestoreHandle(r);
    rg_WenJianSouSuoJieGuo::ReleaseHandle(r);
    return started;
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetFileTypeStats(zem_result* result) {
  return WithResult<const char*>(result, kEmptyText, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> const char* {
    ZEM_FUNCTION_TAG(L"zem_result_GetFileTypeStats");
    if (ZemFailIfBusy(e)) return kEmptyText;
    ReadScope scope(e);
    if (!scope.ok()) return kEmptyText;
    int32_t counts[256];
    if (!r.CountFileTypes(counts)) return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(std::string_view("[]"));
    rg_TolvarMoKuai_json::rg_ShuZuLei3 table;
    table.Parse(zem::Utf8ToUtf16(e.fileTypeFilter.GetFilterJson()), 0, nullptr);
    for (int32_t i = 0, n = table.Count(); i < n; ++i) {
      if (table.GetKind(i) != zem::kJsonObject) continue;
      rg_TolvarMoKuai_json::rg_HaXiBiao7 item = table.GetObject(i);
      const int32_t type = item.GetInt(L"类型") & 0xFF;
      item.SetInt(L"数量", counts[type]);
    }
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(table.ToText(1));
  });
}

ZEM_API int ZEM_CALL zem_result_Query(zem_result* result, const char* keyword, int searchType,
                                      const char* scopeOrNull, int wait) {
  return WithResult(result, -1, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    ZEM_FUNCTION_TAG(L"zem_result_Query");
    if (!keyword) {
      e.SetLastError(kErrorInvalidArgument);
      return -1;
    }
    if (wait != 0 && zem::CurrentThreadId() == zem::MainThreadId()) {
      zem::ShowMessageBox(L"zem_result_Query() 搜索时,主线程不能进行搜索等待哦!", kMbIconErrorOk, L"zem_result_Query");
      e.SetLastError(kErrorMainThreadWait);
      return -1;
    }
    const int32_t state = e.state.load();
    if (state == kStateScanning) {
      e.SetLastError(kErrorScanning);
      return -1;
    }
    if (state == kStateLoading || state == kStateSaving) {
      e.SetLastError(kErrorDatabaseBusy);
      return -1;
    }
    const zem::Text text = zem::Utf8ToUtf16(keyword);
    const zem::Text scope = scopeOrNull ? zem::Utf8ToUtf16(scopeOrNull) : zem::Text();
    const int32_t fingerprint = e.SubmitQuery(&r, text, searchType, &scope, wait != 0 ? 1 : 0);
    if (fingerprint <= 0) {
      if (e.LastError() == 0) e.SetLastError(kErrorInvalidResult);
      return -1;
    }
    return fingerprint;
  });
}

ZEM_API int ZEM_CALL zem_result_IsCompleted(zem_result* result, int fingerprint) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (ZemFailIfBusy(e)) return 0;
    ReadScope scope(e);
    if (!scope.ok() || r.effective.load() == 0) return 0;
    return fingerprint != r.input.fingerprint.load() || fingerprint == r.input.completedFingerprint.load() ? 1 : 0;
  });
}

ZEM_API int ZEM_CALL zem_result_GetFileId(zem_result* result, int position) {
  return WithResult(result, -1, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (ZemFailIfBusy(e)) return -1;
    ReadScope scope(e);
    if (!scope.ok()) return -1;
    return r.GetIdAt(position);
  });
}

// Icon queue queries: the requests of this result made at that fingerprint.
ZEM_API int ZEM_CALL zem_result_GetPendingIconCount(zem_result* result, int fingerprint) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (ZemFailIfBusy(e)) return 0;
    ReadScope scope(e);
    if (!scope.ok() || r.effective.load() == 0) return 0;
    return e.IconCache().PendingCountFor(static_cast<EngineResult*>(&r), fingerprint);
  });
}

ZEM_API int ZEM_CALL zem_result_IsIconPending(zem_result* result, int fingerprint, int id) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (ZemFailIfBusy(e)) return 0;
    ReadScope scope(e);
    if (!scope.ok() || r.effective.load() == 0) return 0;
    return e.IconCache().IsIconPending(static_cast<EngineResult*>(&r), fingerprint, id) ? 1 : 0;
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetFileIco(zem_result* result, int id, int rowIndex, int pixelSize,
                                                   int* lengthOrNull, const char* tagOrNull) {
  if (lengthOrNull) *lengthOrNull = 0;
  return WithResult<const char*>(result, kEmptyText, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> const char* {
    ZEM_FUNCTION_TAG(L"zem_result_GetFileIco");
    if (ZemFailIfBusy(e)) return kEmptyText;
    zem::ByteBuffer png;
    {
      ReadScope scope(e);
      if (!scope.ok()) {
        e.SetLastError(kErrorDatabaseBusy);
        return kEmptyText;
      }
      if (e.IsBusyFor()) return kEmptyText;
      int32_t pending = 0;
      png = e.IconCache().GetIcon(static_cast<EngineResult*>(&r), id, rowIndex, 1, pixelSize, &pending, tagOrNull);
    }
    if (png.empty()) return kEmptyText;
    if (lengthOrNull) *lengthOrNull = int(png.size());
    return rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer(reinterpret_cast<const char*>(png.data()),
                                                          int32_t(png.size()));
  });
}

ZEM_API int ZEM_CALL zem_result_CopyAllFileId(zem_result* result, int* ids, int capacity) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (!ids || capacity < 1) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (ZemFailIfBusy(e)) return 0;
    ReadScope scope(e);
    if (!scope.ok()) {
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    return r.CopyIds(0, ids, capacity, 0, false);
  });
}

ZEM_API int ZEM_CALL zem_result_CancelSearch(zem_result* result, int fingerprint, int wait) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    ZEM_FUNCTION_TAG(L"zem_result_CancelSearch");
    if (r.searching.load() != 0 && r.effective.load() != 0 && fingerprint == r.input.fingerprint.load() &&
        fingerprint != r.input.completedFingerprint.load()) {
      // Kept for the search thread, which resets the context just after it
      // raises the flag.
      r.cancelledFingerprint.store(fingerprint);
      r.cancelContext.cancel_group_execution();
      if (wait != 0 && !e.IsSearchThread())
        while (r.searching.load() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 1;
    }
    e.SetLastError(kErrorCancelFailed);
    return 0;
  });
}

ZEM_API int ZEM_CALL zem_result_GetFingerprint(zem_result* result) {
  return WithResult(result, -1, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (ZemFailIfBusy(e)) return -1;
    ReadScope scope(e);
    if (!scope.ok() || r.effective.load() == 0) return -1;
    return r.input.fingerprint.load();
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetKeyword(zem_result* result) {
  return WithResult<const char*>(result, kEmptyText, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> const char* {
    if (ZemFailIfBusy(e)) return kEmptyText;
    ReadScope scope(e);
    if (!scope.ok() || r.effective.load() == 0) return kEmptyText;
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(r.input.GetKeyword());
  });
}

ZEM_API zem_engine* ZEM_CALL zem_result_GetZemEngine(zem_result* result) {
  return WithResult<zem_engine*>(result, nullptr, [&](rg_WenJianSouSuoJieGuo&, Engine& e) {
    return reinterpret_cast<zem_engine*>(&e);
  });
}

ZEM_API int ZEM_CALL zem_result_GetElapsed(zem_result* result) {
  return WithResult(result, -1, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (ZemFailIfBusy(e)) return -1;
    ReadScope scope(e);
    if (!scope.ok() || r.effective.load() == 0 || r.searching.load() != 0) return -1;
    return r.elapsedMs.load();
  });
}

ZEM_API int ZEM_CALL zem_result_GetCount(zem_result* result) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (r.defaultOrderMode.load() == 0) return r.GetCount();
    if (ZemFailIfBusy(e)) return 0;
    ReadScope scope(e);
    if (!scope.ok()) return 0;
    return r.GetCount();
  });
}

ZEM_API int ZEM_CALL zem_result_CopyFileIdsByRange(zem_result* result, int start, int* ids, int capacity) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    if (!ids || capacity < 1 || start < 0) return 0;
    if (ZemFailIfBusy(e)) return 0;
    ReadScope scope(e);
    if (!scope.ok()) return 0;
    return r.CopyIds(start, ids, capacity, kResultLockWaitMs, true);
  });
}

ZEM_API int ZEM_CALL zem_result_GetSearchType(zem_result* result) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine&) { return r.searchKind.load(); });
}
