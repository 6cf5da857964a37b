// The selection, boost and file-type category functions of a result, and
// its host value. The selection is read under the result's read level and
// changed under its write level, after the engine's lock.
#include <string>
#include <vector>

#include "engine/api/api_frame.h"
#include "engine/api/result_frame.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/include/zemlok.h"
#include "engine/results/order_search.h"
#include "engine/results/result_object.h"
#include "engine/results/result_type_filter.h"
#include "engine/foundation/text/text_utils.h"

using namespace rg_Zemlok_API;
using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
using Result = rg_WenJianSouSuoJieGuo;

namespace {

enum class ReadFailure { Silent, Busy35 };
enum class ResultLevel { Read, Write };

// Handle, tag, busy, the engine read level, then the result's own lock.
template <class R, class F>
R Selection(zem_result* handle, R failure, const wchar_t* tag, ReadFailure onRead, ResultLevel level,
            F&& work) noexcept {
  try {
    HeldResult held(handle);
    Result* r = held.get();
    if (!r || !r->engine) return failure;
    rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei guard(tag);
    ThrowIfInjected("result");
    Engine& e = *r->engine;
    if (ZemFailIfBusy(e)) return failure;
    ReadScope read(e, tag);
    if (!read.ok()) {
      if (onRead == ReadFailure::Busy35) e.SetLastError(rg_Zemlok_WenJianSouSuo::kErrorDatabaseBusy);
      return failure;
    }
    const bool locked = level == ResultLevel::Write ? r->lock.WriteLock(0) == 1 : r->lock.ReadLock(0) == 1;
    if (!locked) return failure;
    R out = failure;
    try {
      out = work(*r);
    } catch (...) {
    }
    if (level == ResultLevel::Write) r->lock.WriteUnlock();
    else r->lock.ReadUnlock();
    return out;
  } catch (...) {
    return failure;
  }
}

// The ids the positions address: the result's, or the database's default
// order in default-order mode. Caller holds the result's lock.
void CurrentIds(Result& r, const int32_t** ids, int32_t* count) {
  if (r.defaultOrderMode.load() != 0 && r.database) {
    const auto def = rg_Zemlok_SouSuoJieGuo1::order::DefaultOrderIds(*r.database);
    *ids = def.data();
    *count = def.count();
    return;
  }
  *ids = r.ids.data();
  *count = r.ids.count();
}

// Engine read level always (not only when ZemNeedsReadLock), busy first.
template <class R, class F>
R Categories(zem_result* handle, R failure, const wchar_t* tag, F&& work) noexcept {
  try {
    HeldResult held(handle);
    Result* r = held.get();
    if (!r || !r->engine) return failure;
    rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei guard(tag);
    ThrowIfInjected("result");
    Engine& e = *r->engine;
    if (ZemFailIfBusy(e)) return failure;
    if (e.lock.ReadLock(0, tag, zem::LockPriority::Priority) != 1) return failure;
    R out = failure;
    try {
      out = work(*r, e);
    } catch (...) {
    }
    e.lock.ReadUnlock();
    return out;
  } catch (...) {
    return failure;
  }
}

int AddBoost(zem_result* handle, const char* text, int score, bool path) {
  try {
    HeldResult held(handle);
    Result* r = held.get();
    if (!r) return -1;
    rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei guard(path ? L"{8D0F3A6B-2E5C-4917-B4A8-C6E1D9F0B372}"
                                                               : L"{1B7E4C92-F6A3-4D08-9E5B-3A0C8D2F6E14}");
    if (!text || (uint32_t(score) & 0xFFFF) == 0) {
      if (r->engine) r->engine->SetLastError(rg_Zemlok_WenJianSouSuo::kErrorInvalidArgument);
      return -1;
    }
    // Through the engine's text and back, as every text argument.
    const std::string utf8 = zem::Utf16ToUtf8(zem::Utf8ToUtf16(text));
    return path ? r->boosts.AddPathRule(utf8, score) : r->boosts.AddExtRule(utf8, score);
  } catch (...) {
    return -1;
  }
}

}  // namespace

ZEM_API int ZEM_CALL zem_result_SelectAdd(zem_result* result, int id) {
  return Selection<int>(result, 0, L"{3C9A1E57-D4B2-4F60-8A3C-E7F5B0D91C28}", ReadFailure::Busy35, ResultLevel::Write,
                        [&](Result& r) {
                          if (id < 0 || r.selection.Contains(id)) return 0;
                          r.selection.ids.push_back(id);
                          return 1;
                        });
}

ZEM_API int ZEM_CALL zem_result_SelectRemove(zem_result* result, int id) {
  return Selection<int>(result, 0, L"{E5B82D04-7A1F-4C93-B6D0-2F8E4A1C7B59}", ReadFailure::Busy35, ResultLevel::Write,
                        [&](Result& r) { return r.selection.Remove(id) ? 1 : 0; });
}

ZEM_API void ZEM_CALL zem_result_SelectClear(zem_result* result) {
  Selection<int>(result, 0, L"{70D4F9B1-C36E-4A28-9F1D-B5A2E8C03D46}", ReadFailure::Busy35, ResultLevel::Write,
                 [&](Result& r) {
                   r.selection.Release();
                   return 1;
                 });
}

ZEM_API int ZEM_CALL zem_result_IsSelected(zem_result* result, int id) {
  return Selection<int>(result, 0, L"{A2E6C815-9B0D-4F74-83A5-1D7C4E9B0F62}", ReadFailure::Silent, ResultLevel::Read,
                        [&](Result& r) { return id >= 0 && r.selection.Contains(id) ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_result_IsSelectedByIndex(zem_result* result, int position) {
  return Selection<int>(result, 0, L"{4F1B7D3A-E852-4C06-A9B7-6E0D3F2C8A15}", ReadFailure::Silent, ResultLevel::Read,
                        [&](Result& r) {
                          const int32_t* ids = nullptr;
                          int32_t count = 0;
                          CurrentIds(r, &ids, &count);
                          if (position < 0 || position >= count || !ids) return 0;
                          const int32_t id = ids[position];
                          return id >= 0 && r.selection.Contains(id) ? 1 : 0;
                        });
}

ZEM_API int ZEM_CALL zem_result_GetSelectedCount(zem_result* result) {
  return Selection<int>(result, 0, L"{B9C3E0A7-5D18-4B62-8E4F-A1D6C7B30E95}", ReadFailure::Silent, ResultLevel::Read,
                        [&](Result& r) { return r.selection.Count(); });
}

ZEM_API int ZEM_CALL zem_result_CopySelectedFileId(zem_result* result, int* buffer, int capacity) {
  if (!buffer || capacity < 1) {
    HeldResult held(result);
    if (held.get() && held.get()->engine)
      held.get()->engine->SetLastError(rg_Zemlok_WenJianSouSuo::kErrorInvalidArgument);
    return 0;
  }
  return Selection<int>(
      result, 0, L"{1E8D5A3C-F07B-4926-B3E8-C4A9D2F61B07}", ReadFailure::Silent, ResultLevel::Read,
      [&](Result& r) { return r.CopySelectedInOrder(buffer, capacity); });
}

ZEM_API int ZEM_CALL zem_result_SelectAll(zem_result* result) {
  return Selection<int>(result, 0, L"{C6A0F4E2-8B39-4D71-A5C0-E9B3D6F28A14}", ReadFailure::Busy35, ResultLevel::Write,
                        [&](Result& r) {
                          const int32_t* ids = nullptr;
                          int32_t count = 0;
                          CurrentIds(r, &ids, &count);
                          r.selection.Release();
                          r.selection.AssignLive(ids, count);
                          return 1;
                        });
}

ZEM_API int ZEM_CALL zem_result_AddBoostPath(zem_result* result, const char* path, int score) {
  return AddBoost(result, path, score, true);
}

ZEM_API int ZEM_CALL zem_result_AddBoostExt(zem_result* result, const char* extension, int score) {
  return AddBoost(result, extension, score, false);
}

ZEM_API int ZEM_CALL zem_result_SetSelectedFilter(zem_result* result, const char* categories) {
  // Through the engine's text and back, as every text argument.
  const std::string text = categories ? zem::Utf16ToUtf8(zem::Utf8ToUtf16(categories)) : std::string("[\"全部\"]");
  return Categories<int>(result, 0, L"{5A3E9C17-0D6B-4F82-B1E4-7C2F8A0D3B69}", [&](Result& r, Engine& e) {
    rg_Zemlok_SouSuoJieGuo1::SetSelectedFilter(e.fileTypeFilter, r.selectedTypes, text);
    return 1;
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetSelectedFilter(zem_result* result) {
  return Categories<const char*>(result, kEmptyText, L"{D7F2B04C-A19E-4365-8C7D-0B5E3F9A2C81}",
                                 [&](Result& r, Engine& e) {
                                   return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(
                                       rg_Zemlok_SouSuoJieGuo1::GetSelectedFilter(e.fileTypeFilter, r.selectedTypes));
                                 });
}

ZEM_API const char* ZEM_CALL zem_result_GetAllFilter(zem_result* result) {
  return Categories<const char*>(result, kEmptyText, L"{2C8B6E3F-47D0-4A19-9B2C-F5E8A1D07C36}",
                                 [&](Result&, Engine& e) {
                                   const std::string json = e.fileTypeFilter.GetFilterJson();
                                   return rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer(json.data(),
                                                                                        int32_t(json.size()));
                                 });
}

ZEM_API void ZEM_CALL zem_result_SetUserValue(zem_result* result, void* value) {
  Guarded<int>(0, [&] {
    HeldResult held(result);
    if (held.get()) held.get()->userValue.store(reinterpret_cast<intptr_t>(value));
    return 0;
  });
}

ZEM_API void* ZEM_CALL zem_result_GetUserValue(zem_result* result) {
  return Guarded<void*>(nullptr, [&]() -> void* {
    HeldResult held(result);
    return held.get() ? reinterpret_cast<void*>(held.get()->userValue.load()) : nullptr;
  });
}
