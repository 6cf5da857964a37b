// Finding and creating the Lua output columns of a result, and the pool of
// the texts written into text columns.
#include "engine/results/result_object.h"

#include <cstring>

namespace rg_Zemlok_SouSuoJieGuo1 {

int32_t rg_WenJianSouSuoJieGuo::FindLuaColumn(const char* name, int32_t length) const {
  if (length < 0) return -1;
  for (size_t i = 0; i < luaColumns.size(); ++i) {
    const std::string& n = luaColumns[i].columnName;
    if (n.size() == size_t(length) && (length == 0 || std::memcmp(n.data(), name, size_t(length)) == 0))
      return int32_t(i);
  }
  return -1;
}

int32_t rg_WenJianSouSuoJieGuo::FindOrAddLuaColumn(const char* name, int32_t length, int32_t valueKind,
                                                   int32_t rowSlots) {
  const int32_t found = FindLuaColumn(name, length);
  if (found >= 0) {
    luaColumns[size_t(found)].Cover(rowSlots);
    return found;
  }
  if (length < 0 || luaColumns.size() >= size_t(kMaxLuaColumns)) return -1;
  if (luaColumns.capacity() < size_t(kMaxLuaColumns)) luaColumns.reserve(size_t(kMaxLuaColumns));
  luaColumns.emplace_back();
  rg_LUAZhiHangTongJiJieGuo& column = luaColumns.back();
  column.valueKind = valueKind;
  if (length > 0) column.columnName.assign(name, size_t(length));
  column.Cover(rowSlots);
  return int32_t(luaColumns.size()) - 1;
}

int32_t rg_WenJianSouSuoJieGuo::InternLuaText(const std::string& text, bool* added) {
  std::lock_guard<std::mutex> g(*luaTextLock);
  auto it = luaTextIndex.find(text);
  if (added) *added = it == luaTextIndex.end();
  if (it != luaTextIndex.end()) return it->second;
  const int32_t index = int32_t(luaTextPool.size());
  luaTextPool.push_back(text);
  luaTextIndex.emplace(text, index);
  return index;
}

bool rg_WenJianSouSuoJieGuo::LuaTextAt(int32_t index, std::string* out) const {
  std::lock_guard<std::mutex> g(*luaTextLock);
  if (index < 0 || size_t(index) >= luaTextPool.size()) return false;
  if (out) *out = luaTextPool[size_t(index)];
  return true;
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
