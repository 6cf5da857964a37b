// The SQL reader functions of a result: columns, cells, groups, statistics,
// ORDER BY columns, the SQL error and the JSON page. No busy test and no
// engine lock: each takes the result's own read level for its one read.
// A null or freed result gives the failure value without a code.
#include <string>

#include "engine/api/api_frame.h"
#include "engine/api/result_frame.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/include/zemlok.h"
#include "engine/results/result_object.h"
#include "engine/results/sql_result_json.h"

using namespace rg_Zemlok_API;
using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;
using rg_Zemlok_SouSuoJieGuo1::SqlOutputReaders;

namespace {

template <class R, class F>
R WithSql(zem_result* handle, R failure, const wchar_t* tag, F&& work) noexcept {
  try {
    HeldResult held(handle);
    if (!held.get()) return failure;
    rg_TolvarMoKuai_YiChangBuHuo::rg_LiKaiZhanLei guard(tag);
    ThrowIfInjected("result");
    return work(*held.get(), held.get()->SqlOutput());
  } catch (...) {
    return failure;
  }
}

// Texts converted through the engine's UTF-16 text.
const char* Converted(const std::string& utf8) { return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(utf8); }
// Cell and key texts copied byte for byte.
const char* Copied(const std::string& bytes) {
  return rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer(bytes.data(), int32_t(bytes.size()));
}

using Result = rg_WenJianSouSuoJieGuo;
using Readers = SqlOutputReaders;

}  // namespace

ZEM_API int ZEM_CALL zem_result_GetSQLFieldCount(zem_result* result) {
  return WithSql(result, 0, L"{6A1E0C52-93B4-4F7D-8E21-5B9C3D7A0F14}",
                 [](Result&, const Readers& r) { return r.GetColumnCount(); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLRowCount(zem_result* result) {
  return WithSql(result, 0, L"{0F7B3A91-2C6D-4E58-B1A4-9D3E6C2F8A07}",
                 [](Result&, const Readers& r) { return r.GetRowCountLocked(); });
}

ZEM_API const char* ZEM_CALL zem_result_GetSQLFieldName(zem_result* result, int column) {
  return WithSql<const char*>(result, kEmptyText, L"{C3D85E17-4A2B-49F6-9E03-71B8F4A6D25C}",
                              [&](Result&, const Readers& r) { return Converted(r.GetColumnName(column)); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLFieldType(zem_result* result, int column) {
  return WithSql(result, 0, L"{85B2E0F9-6D3C-4A17-B84E-2F9A0C5D1E63}",
                 [&](Result&, const Readers& r) { return r.GetColumnTypeLocked(column); });
}

ZEM_API const char* ZEM_CALL zem_result_GetSQLTextValue(zem_result* result, int column, int row) {
  return WithSql<const char*>(result, kEmptyText, L"{1D9C4F62-B7A0-4E35-8C19-E6F2A3B0D748}",
                              [&](Result&, const Readers& r) { return Copied(r.GetText(column, row)); });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLInt64Value(zem_result* result, int column, int row) {
  return WithSql<int64_t>(result, 0, L"{E4A07B3C-5F81-4D26-9B6E-0C3D8F1A7E52}",
                          [&](Result&, const Readers& r) { return r.GetInt64(column, row); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLIntValue(zem_result* result, int column, int row) {
  return WithSql(result, 0, L"{7B3F1E08-C2D9-4A64-85A7-D1E0B6C93F2A}",
                 [&](Result&, const Readers& r) { return r.GetInt32(column, row); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLGroupCount(zem_result* result) {
  return WithSql(result, 0, L"{2A6C8D14-E93F-4B70-A5D2-8F1B3E6C0A97}",
                 [](Result&, const Readers& r) { return r.GetGroupCount(); });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupKeyInt64(zem_result* result, int group) {
  return WithSql<int64_t>(result, 0, L"{9F0D2B67-1A4E-4C83-B6F9-3E7A5D0C8B21}",
                          [&](Result&, const Readers& r) { return r.GetKeyInt64(group); });
}

ZEM_API const char* ZEM_CALL zem_result_GetSQLGroupKeyText(zem_result* result, int group) {
  return WithSql<const char*>(result, kEmptyText, L"{B85E3A0C-7D26-4F19-9C4B-E2A6F1D83C50}",
                              [&](Result&, const Readers& r) {
                                std::string text = r.GetFirstKeyText(group);
                                if (text.empty()) text = r.GetKeyText(group);
                                return Copied(text);
                              });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupCountValue(zem_result* result, int group) {
  return WithSql<int64_t>(result, 0, L"{4C1A7E93-0B5D-4A28-8E6F-D93C2B7A1F05}",
                          [&](Result&, const Readers& r) { return r.GetCountValue(group); });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupSum(zem_result* result, int group) {
  return WithSql<int64_t>(result, 0, L"{D0E6B281-3F7A-4C95-A1D8-5B4E9C0F2A36}",
                          [&](Result&, const Readers& r) { return r.GetSum(group); });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupMin(zem_result* result, int group) {
  return WithSql<int64_t>(result, 0, L"{63F9C0A4-8E1B-4D72-B05C-A7D3E2F18B94}",
                          [&](Result&, const Readers& r) { return r.GetMin(group); });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupMax(zem_result* result, int group) {
  return WithSql<int64_t>(result, 0, L"{A8B4D35E-2C9F-4E06-9D71-F0B6C3A5E82D}",
                          [&](Result&, const Readers& r) { return r.GetMax(group); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLGroupAggCount(zem_result* result, int group) {
  return WithSql(result, 0, L"{15E7A9C2-D40B-4F83-A6E9-3C8D1B5F0A74}",
                 [&](Result&, const Readers& r) { return r.GetAggCount(group); });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupAggValue(zem_result* result, int group, int k) {
  return WithSql<int64_t>(result, 0, L"{F2C06D8B-9A35-4B1E-87D4-6E0A2F9C3B58}",
                          [&](Result&, const Readers& r) { return r.GetAggValue(group, k); });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupDistinctTextCount(zem_result* result, int group) {
  return WithSql<int64_t>(result, 0, L"{38D1F4A6-B52E-4C07-9A8D-E4F6C0B2A319}",
                          [&](Result&, const Readers& r) { return r.GetDistinctTextCount(group); });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupDistinctIntCount(zem_result* result, int group) {
  return WithSql<int64_t>(result, 0, L"{C97A2E05-4D6B-4F38-B1C3-0A8E5D7F2B46}",
                          [&](Result&, const Readers& r) { return r.GetDistinctIntCount(group); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLGroupMemberCount(zem_result* result, int group) {
  return WithSql(result, 0, L"{5E2B8F17-A0C4-4D69-8E3A-B7F1D9C06E25}",
                 [&](Result&, const Readers& r) { return r.GetMemberCount(group); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLGroupMemberId(zem_result* result, int group, int k) {
  return WithSql(result, -1, L"{0B4F6C92-E81D-4A57-9C2E-4D7A3F1B8E60}",
                 [&](Result&, const Readers& r) { return r.GetMemberId(group, k); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLGroupStatCount(zem_result* result) {
  return WithSql(result, 0, L"{7D3A1F58-C69E-4B24-A0F7-E5B2D8C4A913}",
                 [](Result&, const Readers&) { return rg_Zemlok_SouSuoJieGuo1::kGroupStatCount; });
}

ZEM_API const char* ZEM_CALL zem_result_GetSQLGroupStatName(zem_result* result, int statistic) {
  return WithSql<const char*>(result, kEmptyText, L"{E1C84B2D-5F07-4A96-8B3C-2D9E6A0F7B14}",
                              [&](Result&, const Readers&) {
                                return Converted(rg_Zemlok_SouSuoJieGuo1::GroupStatName(statistic));
                              });
}

ZEM_API int64_t ZEM_CALL zem_result_GetSQLGroupStat(zem_result* result, int group, int statistic) {
  return WithSql<int64_t>(result, 0, L"{92F05A3E-1B7C-4D48-A6E2-C0D4B8F3E571}",
                          [&](Result&, const Readers& r) { return r.GetStat(group, statistic); });
}

ZEM_API int ZEM_CALL zem_result_IsSQLGroupStatEnabled(zem_result* result, int statistic) {
  return WithSql(result, 0, L"{4A8E7C13-F26D-4B90-8D5A-1E3C9F0B6D27}", [&](Result& res, const Readers&) {
    return rg_Zemlok_SouSuoJieGuo1::IsGroupStatEnabled(res.database, statistic);
  });
}

ZEM_API int ZEM_CALL zem_result_GetSQLSortColumnCount(zem_result* result) {
  return WithSql(result, 0, L"{B6D29F40-3E8A-4C15-9F7B-A2E0C5D3B8E6}",
                 [](Result&, const Readers& r) { return r.GetSortColumnCount(); });
}

ZEM_API const char* ZEM_CALL zem_result_GetSQLSortColumnName(zem_result* result, int k) {
  return WithSql<const char*>(result, kEmptyText, L"{21C7E5A8-9D4F-4E36-B0A1-7F8D2C6E4B93}",
                              [&](Result&, const Readers& r) { return Converted(r.GetSortColumnName(k)); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLSortDescending(zem_result* result, int k) {
  return WithSql(result, 0, L"{D5F38B16-0A2C-4E79-8B4D-3C1E7A9F0D52}",
                 [&](Result&, const Readers& r) { return r.GetSortDescending(k); });
}

ZEM_API int ZEM_CALL zem_result_IsSQLAggregate(zem_result* result) {
  return WithSql(result, 0, L"{8E0A4D71-B3F5-4C28-A9E6-D2B7C1F05A38}",
                 [](Result& res, const Readers&) { return res.aggregate.load() != 0 ? 1 : 0; });
}

ZEM_API const char* ZEM_CALL zem_result_GetSQLErrorMessage(zem_result* result) {
  return WithSql<const char*>(result, kEmptyText, L"{3F6B9E24-7C0D-4A81-B5E3-9A4F2D8C1E70}",
                              [](Result&, const Readers& r) { return Converted(r.GetSqlErrorText()); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLErrorPosition(zem_result* result) {
  return WithSql(result, -1, L"{C0A52D87-E4B1-4F6C-9D38-5B7E0A3F2C19}",
                 [](Result&, const Readers& r) { return r.GetSqlErrorPosition(); });
}

ZEM_API int ZEM_CALL zem_result_GetSQLErrorLength(zem_result* result) {
  return WithSql(result, 0, L"{69E1F3B5-2A8D-4C07-B4F9-E6C3D0A7B582}",
                 [](Result&, const Readers& r) { return r.GetSqlErrorLength(); });
}

ZEM_API const char* ZEM_CALL zem_result_GetSQLJson(zem_result* result, int start, int limit) {
  return WithSql<const char*>(result, kEmptyText, L"{A47C0E92-5D3B-4F18-8A6E-1C9B4D7F3E05}",
                              [&](Result&, const Readers& r) {
                                return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(
                                    r.WriteSqlResultJson(start, limit));
                              });
}
