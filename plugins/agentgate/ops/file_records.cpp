// get_file, list_children and set_alias: single records of the index,
// addressed by id or by full path, read and written through the engine on the
// request thread. Nothing here reads the disk for a listing or touches a window.
#include <climits>
#include <vector>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// What get_file returns when the caller names no fields. It passes through the same parser as a
// caller's list, so its names must be ones that kWords knows.
const char* const kFullFields = "path,name,ext,size,mtime,ctime,atime,attrs,dir,type,alias,rating,drive,parent,"
                                "children,subtree,exists,broken";
const char* const kNeedTarget = "要给 文件ID 或 路径";
const char* const kBadId = "文件ID 无效 (库变了? 重新 search_files 拿新 ID)";

// The reasons are kept apart so that each operation can choose its own message.
enum class Lookup { kFound, kNoTarget, kPathNotIndexed, kIdOutOfRange };

// The record of 文件ID, or of 路径 when no id is given. The path goes to the
// engine exactly as received (no normalising).
Lookup FindRecord(const Args& args, int* id, std::string* path) {
  // A negative or absent id means that the path decides; when both are given, the id wins.
  long long given = ArgInt(args, "文件ID", "id", -1);
  *path = ArgStr(args, "路径", "path", "");
  // Checked before the cast to int, which could otherwise turn 4294967301 into 5 and address
  // another record.
  if (given > INT_MAX) return Lookup::kIdOutOfRange;
  // Found means only that an id was given; it may still be out of date. OpGetFile therefore asks
  // zem_db_IsFileIdValid next.
  if (given >= 0) {
    *id = static_cast<int>(given);
    return Lookup::kFound;
  }
  if (path->empty()) return Lookup::kNoTarget;
  *id = zem_db_GetFileIdByPathIgnoreCase(Engine(), path->c_str());
  return *id >= 0 ? Lookup::kFound : Lookup::kPathNotIndexed;
}

}  // namespace

// Resolves the target, checks the id, checks the field list and only then builds the record, so a
// refused request returns 400 with no partial reply.
int OpGetFile(const Args& args, std::string* out, std::string* err) {
  zem_engine* e = Engine();
  int id = -1;
  std::string path;
  switch (FindRecord(args, &id, &path)) {
    case Lookup::kFound: break;
    case Lookup::kPathNotIndexed: *err = "这个路径不在索引里: " + path; return 400;
    case Lookup::kNoTarget: *err = kNeedTarget; return 400;
    case Lookup::kIdOutOfRange: *err = kBadId; return 400;
  }
  if (!zem_db_IsFileIdValid(e, id)) {
    *err = kBadId;
    return 400;
  }
  std::string fieldText = ArgStr(args, "字段", "fields", "");
  // An empty 字段 argument is treated like a missing one and gives the full set.
  std::vector<std::string> fields = ParseFieldText(fieldText.empty() ? kFullFields : fieldText);
  if (!FieldListFits(fields, err)) return 400;
  std::vector<std::string> disabled, unknown;
  std::string entry = EntryJson(id, fields, &disabled, &unknown);
  std::string o = "{\"文件\":" + entry + ",\"字段未开启\":" + JsonStrArray(disabled) +
                  ",\"字段不认识\":" + JsonStrArray(unknown);
  // The icon goes through the shared result slot, so EnsureResult has to succeed first. If it does
  // not, the icon key is left out; if it does but no bytes come back, the key is there with null.
  if (ArgBool(args, "图标", "icon", false) && EnsureResult(nullptr)) {
    int length = 0;
    const char* bytes = zem_result_GetFileIco(SharedResultSlot(), id, -1, 32, &length, nullptr);
    o += ",\"图标32_png_base64\":" +
         ((bytes && length > 0) ? JsonQuote(Base64Encode(bytes, static_cast<size_t>(length))) : std::string("null"));
  }
  return ReplyOk(out, o + "}");
}

int OpListChildren(const Args& args, std::string* out, std::string* err) {
  zem_engine* e = Engine();
  int id = -1;
  std::string path;
  // A missing target and a path outside the index share one message here.
  if (FindRecord(args, &id, &path) != Lookup::kFound) {
    // An id beyond 32 bits names no folder.
    *err = ArgInt(args, "文件ID", "id", -1) > INT_MAX ? "这个条目不是目录" : kNeedTarget;
    return 400;
  }
  if (!zem_db_IsDir(e, id)) {
    *err = "这个条目不是目录";
    return 400;
  }
  bool recursive = ArgBool(args, "递归", "recursive", false);
  LimitRecord limit = LimitArg(args);
  long long offset = ArgInt(args, "偏移", "offset", 0);
  if (offset < 0) {
    *err = "偏移 不能为负";
    return 400;
  }
  std::vector<std::string> fields = ParseFieldList(args, "name,dir,size,mtime,ext");
  if (!FieldListFits(fields, err)) return 400;
  // One more id than the page needs tells whether more follow; the folder's
  // own count bounds the buffer, whatever the offset.
  long long count = recursive ? zem_db_GetChildrenCount(e, id, 2)
                              : static_cast<long long>(zem_db_GetChildrenCount(e, id, 3)) +
                                    zem_db_GetChildrenCount(e, id, 4);
  // With offset 10, limit 5 and 20 children, wanted is 15 and capacity 16: ids 10 to 14 fill the
  // page and the sixteenth shows that more follow. With 12 children, capacity is 13. An offset at
  // or past the count is not added at all, and the page is empty.
  long long wanted = offset < count ? offset + limit.applied : count;
  long long capacity = wanted < count ? wanted + 1 : count + 1;
  std::vector<int> ids;
  int n = 0;
  // The engine takes the capacity as an int, so a larger one is never passed; n then stays 0 and
  // the page is empty.
  if (offset < count && capacity <= INT_MAX) {
    ids.resize(static_cast<size_t>(capacity));
    n = zem_db_GetChildrenIds(e, id, recursive ? 1 : 0, ids.data(), static_cast<int>(capacity));
    // The result is held to 0..capacity so that the loop below cannot index outside ids.
    if (n < 0) n = 0;
    if (n > capacity) n = static_cast<int>(capacity);
  }
  std::vector<std::string> disabled, unknown;
  std::string items;
  long long taken = 0;
  for (long long p = offset; p < n && taken < limit.applied; ++p) {
    int child = ids[static_cast<size_t>(p)];
    // Ids that are no longer valid are skipped without counting as taken. The offset counts
    // positions in the engine's list, so a skipped id still uses one up.
    if (child < 0 || !zem_db_IsFileIdValid(e, child)) continue;
    items += (taken ? "," : "") + EntryJson(child, fields, &disabled, &unknown);
    ++taken;
  }
  const char* folder = zem_db_GetPath(e, id);
  std::string o = "{\"目录\":" + JsonQuote(folder ? folder : "");
  o += std::string(",\"递归\":") + (recursive ? "true" : "false");
  o += ",\"取到\":" + std::to_string(taken);
  // True only when the engine returned an id beyond the wanted range, which the one extra place
  // makes possible.
  o += std::string(",\"还有更多\":") + (wanted < n ? "true" : "false");
  o += ",\"字段未开启\":" + JsonStrArray(disabled);
  o += ",\"字段不认识\":" + JsonStrArray(unknown);
  o += LimitClampedJson(limit);
  o += ",\"items\":[" + items + "]}";
  return ReplyOk(out, o);
}

// The alias is written at once, with no dialog. An id is handed to the engine as given, and the
// engine's refusal comes back as 503 with its last error.
int OpSetAlias(const Args& args, std::string* out, std::string* err) {
  int id = -1;
  std::string path;
  Lookup found = FindRecord(args, &id, &path);
  if (found == Lookup::kIdOutOfRange) {
    *err = kBadId;
    return 400;
  }
  if (found != Lookup::kFound) {
    *err = kNeedTarget;
    return 400;
  }
  std::string alias = ArgStr(args, "别名", "alias", "");
  // An empty alias is passed as null, which removes the entry; the reply then shows null as well.
  if (!zem_db_SetAlias(Engine(), id, alias.empty() ? nullptr : alias.c_str())) {
    *err = "写别名失败: " + EngineLastError();
    return 503;
  }
  return ReplyOk(out, "{\"ok\":true,\"文件ID\":" + std::to_string(id) +
                          ",\"别名\":" + (alias.empty() ? std::string("null") : JsonQuote(alias)) +
                          ",\"说明\":\"空 别名 = 删掉这条; 要按别名搜得到还得开「别名」字段 (看 list_fields)\"}");
}

}  // namespace agentgate
