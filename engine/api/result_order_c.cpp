// The order, id-list and Lua statistics functions of a result: the sort
// field by its Chinese name and the direction as the caller set it, the
// position of an id, removing and replacing ids, clearing, the
// follow-file-changes flag, the snippet limit and the Lua output columns.
// Frame: handle, busy, the engine read or write level, then the result's
// own lock inside the result's operations.
#include <string>
#include <string_view>

#include "engine/api/api_frame.h"
#include "engine/api/result_frame.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/include/zemlok.h"
#include "engine/results/result_object.h"
#include "engine/foundation/text/text_utils.h"

using namespace rg_Zemlok_API;
using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
using Result = rg_WenJianSouSuoJieGuo;

namespace {

// The ZemSortField names in field order.
const wchar_t* const kSortFieldNames[26] = {
    L"文件评分", L"文件名", L"别名", L"文件夹", L"创建时间", L"修改时间", L"访问时间", L"文件大小", L"文件属性",
    L"文件类型", L"扩展名", L"主文件名", L"父名称", L"任何父名称", L"父路径", L"文件路径", L"根目录", L"编号",
    L"是否为目录", L"文件编号", L"层数", L"子树文件数", L"子树目录数", L"子树条目数", L"直接子文件数",
    L"直接子目录数"};
constexpr int32_t kFieldName = 1;
constexpr int32_t kFieldAlias = 2;

// Whole-text, case-sensitive match; -1 when no name equals it.
int32_t SortFieldOfName(const zem::Text& name) {
  for (int32_t f = 0; f < 26; ++f)
    if (name == kSortFieldNames[f]) return f;
  return -1;
}

// Handle check, the function's tag (none for a null tag), then work(result,
// engine). A result without an engine or a database fails.
template <class R, class F>
R WithResult(zem_result* handle, R failure, const wchar_t* tag, F&& work) noexcept {
  try {
    HeldResult held(handle);
    Result* r = held.get();
    if (!r || !r->engine || !r->database) return failure;
    if (tag) {
      rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei guard(tag);
      ThrowIfInjected("result");
      return work(*r, *r->engine);
    }
    ThrowIfInjected("result");
    return work(*r, *r->engine);
  } catch (...) {
    return failure;
  }
}

// Busy, then the read level when needed (a refused level: failure, no code).
template <class R, class F>
R Reading(zem_result* handle, R failure, const wchar_t* tag, const wchar_t* site, F&& work) noexcept {
  return WithResult<R>(handle, failure, tag, [&](Result& r, Engine& e) -> R {
    if (ZemFailIfBusy(e)) return failure;
    ReadScope read(e, site);
    if (!read.ok()) return failure;
    return work(r, e);
  });
}

// Busy, then the write level (35 when it may not or cannot be taken).
template <class R, class F>
R Writing(zem_result* handle, R failure, const wchar_t* tag, const wchar_t* site, F&& work) noexcept {
  return WithResult<R>(handle, failure, tag, [&](Result& r, Engine& e) -> R {
    if (ZemFailIfBusy(e)) return failure;
    WriteScope write(e, rg_Zemlok_WenJianSouSuo::kErrorDatabaseBusy, site);
    if (!write.ok()) return failure;
    return work(r, e);
  });
}

class ResultRead {
 public:
  explicit ResultRead(Result& r) : r_(r), ok_(r.lock.ReadLock(0) == 1) {}
  ~ResultRead() {
    if (ok_) r_.lock.ReadUnlock();
  }
  ResultRead(const ResultRead&) = delete;
  ResultRead& operator=(const ResultRead&) = delete;
  bool ok() const { return ok_; }

 private:
  Result& r_;
  bool ok_;
};

// A Lua cell: the column of that name (byte for byte) and the id inside it.
const rg_Zemlok_SouSuoJieGuo1::rg_LUAZhiHangTongJiJieGuo* LuaColumn(const Result& r, const char* name) {
  const int32_t c = r.FindLuaColumn(name, int32_t(std::string_view(name).size()));
  return c >= 0 && size_t(c) < r.luaColumns.size() ? &r.luaColumns[size_t(c)] : nullptr;
}

const char* Copied(const std::string& bytes) {
  return rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer(bytes.data(), int32_t(bytes.size()));
}

}  // namespace

ZEM_API void ZEM_CALL zem_result_SetSortField(zem_result* result, const char* fieldName, int ascending) {
  const zem::Text name = fieldName ? zem::Utf8ToUtf16(fieldName) : zem::Text();
  WithResult<int>(result, 0, L"{5C8E2A17-9B3F-4D60-A4E1-7F0C3B9D2E86}", [&](Result& r, Engine& e) {
    if (ZemFailIfBusy(e)) return 0;
    WriteScope write(e, rg_Zemlok_WenJianSouSuo::kErrorDatabaseBusy, L"5C8E2A17-9B3F-4D60-A4E1-7F0C3B9D2E86");
    if (!write.ok()) return 0;
    const int32_t field = SortFieldOfName(name);
    if (field < 0) {
      e.SetLastError(rg_Zemlok_WenJianSouSuo::kErrorInvalidArgument);
      return 0;
    }
    // The name index runs in descending name order: 文件名 and 别名 store
    // the inverted flag; the other fields keep the caller's value.
    int32_t direction = ascending;
    if (field == kFieldName || field == kFieldAlias) direction = ascending == 0 ? 1 : 0;
    r.sortOrder.SetSortField(field, direction);
    return 1;
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetSortField(zem_result* result) {
  return Reading<const char*>(result, kEmptyText, L"{0D4B7E91-3A6C-4F28-B5D0-E9C2A1F7B364}",
                              L"0D4B7E91-3A6C-4F28-B5D0-E9C2A1F7B364", [&](Result& r, Engine&) -> const char* {
                                {
                                  ResultRead lock(r);
                                  if (lock.ok() && !r.luaSortKey.empty()) return Copied(r.luaSortKey);
                                }
                                const int32_t f = r.sortOrder.Field();
                                if (f < 0 || f >= 26) return kEmptyText;
                                return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(zem::Text(kSortFieldNames[f]));
                              });
}

ZEM_API int ZEM_CALL zem_result_GetSortway(zem_result* result) {
  return Reading<int>(result, 0, L"{A6F1C3D8-7E20-4B95-9C4A-2D8E5F0B1A73}", L"A6F1C3D8-7E20-4B95-9C4A-2D8E5F0B1A73",
                      [&](Result& r, Engine&) {
                        {
                          ResultRead lock(r);
                          if (lock.ok() && !r.luaSortKey.empty()) return r.luaSortAscending;
                        }
                        const int32_t f = r.sortOrder.Field(), d = r.sortOrder.Direction();
                        if (f == kFieldName || f == kFieldAlias) return d == 0 ? 1 : 0;
                        return d;
                      });
}

ZEM_API const char* ZEM_CALL zem_result_GetAllSortFieldArray(zem_result* result) {
  static const char kEmptyArray[] = "[]";
  return Reading<const char*>(
      result, kEmptyArray, L"{E83D5B20-1F9A-4C67-8A3E-B4C0D6F92E15}", L"E83D5B20-1F9A-4C67-8A3E-B4C0D6F92E15",
      [&](Result& r, Engine&) -> const char* {
        using namespace rg_Zemlok_ShuJuKu;
        const rg_WenJianShuJuKu& db = *r.database;
        auto has = [&](KnownField f) { return db.KnownFieldIndex(f) >= 0; };
        rg_TolvarMoKuai_json::rg_ShuZuLei3 list;
        auto add = [&](int32_t field) { list.AppendText(kSortFieldNames[field]); };
        if (has(kKnownRating)) add(0);
        if (has(kKnownNameIndex)) add(1);
        if (has(kKnownParent)) add(3);
        if (has(kKnownCreateTime)) add(4);
        if (has(kKnownModifyTime)) add(5);
        if (has(kKnownAccessTime)) add(6);
        if (has(kKnownSize)) add(7);
        if (has(kKnownAttributes)) add(8);
        if (has(kKnownFileType)) add(9);
        if (db.AliasFlag()) add(2);
        for (int32_t f = 10; f <= 18; ++f) add(f);
        if (has(kKnownFileNumber)) add(19);
        for (int32_t f = 20; f <= 25; ++f) add(f);
        return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(list.ToText());
      });
}

ZEM_API int ZEM_CALL zem_result_GetFileIdIndex(zem_result* result, int id) {
  return Reading<int>(result, -1, L"{27B9F6C4-D05E-4A31-B8F2-6C1A9E3D7B40}", L"27B9F6C4-D05E-4A31-B8F2-6C1A9E3D7B40",
                      [&](Result& r, Engine&) {
                        int32_t position = -1;
                        return r.FindIdPosition(id, &position, 1, 1) ? position : -1;
                      });
}

ZEM_API int ZEM_CALL zem_result_RemoveFileId(zem_result* result, int* ids, int count) {
  return Writing<int>(result, 0, L"{C1E08A5F-6B3D-4972-A0C5-F8D2B4E6A139}", L"C1E08A5F-6B3D-4972-A0C5-F8D2B4E6A139",
                      [&](Result& r, Engine&) {
                        if (!ids) {
                          r.ClearResult(0);
                          return 0;
                        }
                        if (count < 1 || r.aggregate.load() != 0) return 0;
                        return r.RemoveIds(ids, count);
                      });
}

ZEM_API int ZEM_CALL zem_result_ResetFileId(zem_result* result, int* ids, int count) {
  return WithResult<int>(result, 0, L"{9A5D3C71-E28F-4B06-9D4B-1E7C0A5F3D82}", [&](Result& r, Engine& e) {
    if (!ids && count >= 1) {
      e.SetLastError(rg_Zemlok_WenJianSouSuo::kErrorInvalidArgument);
      return 0;
    }
    if (ZemFailIfBusy(e)) return 0;
    ReadScope read(e, L"9A5D3C71-E28F-4B06-9D4B-1E7C0A5F3D82");
    if (!read.ok()) {
      e.SetLastError(rg_Zemlok_WenJianSouSuo::kErrorDatabaseBusy);
      return 0;
    }
    return r.ResetIds(ids, ids ? count : 0);
  });
}

ZEM_API int ZEM_CALL zem_result_Clear(zem_result* result, int freeMemory) {
  return Writing<int>(result, 0, L"{4E7F1B09-A3C6-4D85-B2E7-9F0D5C8A1E36}", L"4E7F1B09-A3C6-4D85-B2E7-9F0D5C8A1E36",
                      [&](Result& r, Engine&) { return r.ClearResult(freeMemory) ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_result_SetSyncFileChange(zem_result* result, int follow) {
  return Guarded<int>(0, [&] {
    HeldResult held(result);
    if (!held.get()) return 0;
    held.get()->syncFileChanges.exchange(follow);
    return 1;
  });
}

ZEM_API int ZEM_CALL zem_result_IsSyncFileChange(zem_result* result) {
  return Guarded<int>(0, [&] {
    HeldResult held(result);
    return held.get() ? held.get()->syncFileChanges.load() : 0;
  });
}

ZEM_API int ZEM_CALL zem_result_SetSnippetLimit(zem_result* result, int limit) {
  return Guarded<int>(0, [&] {
    HeldResult held(result);
    if (!held.get()) return 0;
    const int stored = limit == 0 ? 1024 : limit < 64 ? 64 : limit > 8192 ? 8192 : limit;
    held.get()->snippetLimit.store(stored);
    return stored;
  });
}

ZEM_API int ZEM_CALL zem_result_GetSnippetLimit(zem_result* result) {
  return Guarded<int>(0, [&] {
    HeldResult held(result);
    return held.get() ? held.get()->snippetLimit.load() : 0;
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetLuaKeyArray(zem_result* result) {
  static const char kEmptyArray[] = "[]";
  return Reading<const char*>(result, kEmptyArray, L"{B3C60E4A-8F17-4D29-A5B8-0E4D2C7F9A61}",
                              L"B3C60E4A-8F17-4D29-A5B8-0E4D2C7F9A61", [&](Result& r, Engine&) -> const char* {
                                ResultRead lock(r);
                                if (!lock.ok()) return kEmptyArray;
                                rg_TolvarMoKuai_json::rg_ShuZuLei3 list;
                                for (const auto& column : r.luaColumns) {
                                  if (column.columnName.empty()) continue;
                                  rg_TolvarMoKuai_json::rg_HaXiBiao7 item = list.AppendObject();
                                  item.SetText(L"主键", zem::Utf8ToUtf16(column.columnName));
                                  item.SetText(L"类型", column.valueKind == rg_Zemlok_SouSuoJieGuo1::kLuaColumnText
                                                            ? L"文本"
                                                            : L"数值");
                                }
                                return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(list.ToText());
                              });
}

ZEM_API const char* ZEM_CALL zem_result_GetLuaStats(zem_result* result, int id) {
  return Reading<const char*>(result, kEmptyText, L"{6F2A8D53-C0B4-4E71-9A3F-D5E1B7C08F24}",
                              L"6F2A8D53-C0B4-4E71-9A3F-D5E1B7C08F24", [&](Result& r, Engine&) -> const char* {
                                ResultRead lock(r);
                                if (!lock.ok()) return kEmptyText;
                                std::string text;
                                for (const auto& column : r.luaColumns) {
                                  if (id < 0 || id >= column.cells.count() || !column.IsWritten(id)) continue;
                                  std::string value;
                                  if (column.valueKind == rg_Zemlok_SouSuoJieGuo1::kLuaColumnText) {
                                    const int64_t index = column.cells[id];
                                    if (index < 0 || index > INT32_MAX || !r.LuaTextAt(int32_t(index), &value))
                                      continue;
                                  } else {
                                    value = std::to_string(column.cells[id]);
                                  }
                                  if (!text.empty()) text += ' ';
                                  text += column.columnName;
                                  text += ':';
                                  text += value;
                                }
                                return Copied(text);
                              });
}

// The three cell readers push no tag (a script may call them per file).
ZEM_API int64_t ZEM_CALL zem_result_GetLuaNumber(zem_result* result, const char* columnName, int id) {
  if (!columnName) return 0;
  return Reading<int64_t>(result, 0, nullptr, L"", [&](Result& r, Engine&) -> int64_t {
    ResultRead lock(r);
    if (!lock.ok()) return 0;
    const auto* column = LuaColumn(r, columnName);
    if (!column || column->valueKind != rg_Zemlok_SouSuoJieGuo1::kLuaColumnNumber) return 0;
    return id >= 0 && id < column->cells.count() && column->IsWritten(id) ? column->cells[id] : 0;
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetLuaText(zem_result* result, const char* columnName, int id) {
  if (!columnName) return kEmptyText;
  return Reading<const char*>(result, kEmptyText, nullptr, L"", [&](Result& r, Engine&) -> const char* {
    ResultRead lock(r);
    if (!lock.ok()) return kEmptyText;
    const auto* column = LuaColumn(r, columnName);
    if (!column || column->valueKind != rg_Zemlok_SouSuoJieGuo1::kLuaColumnText) return kEmptyText;
    if (id < 0 || id >= column->cells.count() || !column->IsWritten(id)) return kEmptyText;
    const int64_t index = column->cells[id];
    std::string text;
    if (index < 0 || index > INT32_MAX || !r.LuaTextAt(int32_t(index), &text)) return kEmptyText;
    return Copied(text);
  });
}

ZEM_API int ZEM_CALL zem_result_IsLuaValueWritten(zem_result* result, const char* columnName, int id) {
  if (!columnName) return 0;
  return Reading<int>(result, 0, nullptr, L"", [&](Result& r, Engine&) {
    ResultRead lock(r);
    if (!lock.ok()) return 0;
    const auto* column = LuaColumn(r, columnName);
    return column && id >= 0 && id < column->cells.count() && column->IsWritten(id) ? 1 : 0;
  });
}
