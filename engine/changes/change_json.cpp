// The change record of event 16: one compact JSON object of the engine's
// JSON tree. Times are milliseconds since 1970 UTC, whole seconds.
#include "engine/changes/sync_updater.h"
#include "engine/database/rows/data_classes.h"
#include "engine/database/database.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianGengXin {

using namespace rg_Zemlok_ShuJuKu;

namespace {
constexpr int64_t kEpochShiftMs = 11644473600000LL;
bool Kept(const rg_WenJianShuJuKu& db, KnownField f) { return db.KnownFieldOffset(f) >= 0; }
int64_t AfterMs(double oleDate) {
  const int64_t s = OleDateToFileTime40(oleDate);
  return s == 0 ? 0 : s * 1000 - kEpochShiftMs;
}
int64_t BeforeMs(int64_t seconds) { return seconds * 1000 - kEpochShiftMs; }

// The tree's compact form writes ": " between key and value; the record has
// no blanks outside its strings.
std::string DropSeparatorBlanks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    out += c;
    if (inString) {
      if (c == '\\' && i + 1 < text.size()) out += text[++i];
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == ':' && i + 1 < text.size() && text[i + 1] == ' ') {
      ++i;
    }
  }
  return out;
}
}  // namespace

std::string rg_WenJianTongBuGengXinQi::BuildChangeJson(int32_t kind, FileId id, rg_WenJianTongBuXinXi* oldSide,
                                                       const std::string& path, bool isFolder,
                                                       const ChangeValues& v, int32_t deletedCount) {
  ZEM_FUNCTION_TAG(L"{E77A2B42-167D-4666-BACE-C7CE93D91D8A}");
  auto& db = engine_.Database();
  rg_TolvarMoKuai_json::rg_HaXiBiao7 record;
  record.SetInt(L"变化类型", kind);
  record.SetInt(L"ID", id);
  record.SetBool(L"是否目录", isFolder ? 1 : 0);
  if (!path.empty()) record.SetText(L"路径", zem::Utf8ToUtf16(path));
  if (kind == 4 && oldSide) {
    const std::string oldPath = oldSide->CurrentPath();
    if (!oldPath.empty()) record.SetText(L"旧路径", zem::Utf8ToUtf16(oldPath));
  }
  if (kind == 2) record.SetInt(L"被删除子ID数量", deletedCount);
  if (v.attributesKnown) {
    if (Kept(db, kKnownSize)) record.SetInt64(L"大小后", v.sizeAfter);
    if (Kept(db, kKnownModifyTime)) record.SetInt64(L"修改时间后", AfterMs(v.modifyAfter));
    if (Kept(db, kKnownCreateTime)) record.SetInt64(L"创建时间后", AfterMs(v.createAfter));
    if (Kept(db, kKnownAccessTime)) record.SetInt64(L"访问时间后", AfterMs(v.accessAfter));
    if (Kept(db, kKnownAttributes)) record.SetInt(L"文件属性后", int32_t(v.attributesAfter));
  }
  if (kind != 1) {
    if (Kept(db, kKnownSize) && v.sizeBefore != -1) record.SetInt64(L"大小前", v.sizeBefore);
    if (v.modifyBefore != 0) record.SetInt64(L"修改时间前", BeforeMs(v.modifyBefore));
    if (v.createBefore != 0) record.SetInt64(L"创建时间前", BeforeMs(v.createBefore));
    if (v.accessBefore != 0) record.SetInt64(L"访问时间前", BeforeMs(v.accessBefore));
    if (Kept(db, kKnownAttributes) && v.attributesBefore != -1) record.SetInt(L"文件属性前", v.attributesBefore);
  }
  return DropSeparatorBlanks(zem::Utf16ToUtf8(record.ToText(0)));
}

}  // namespace rg_Zemlok_WenJianGengXin
