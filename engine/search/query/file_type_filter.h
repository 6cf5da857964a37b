// The file-type filter table: categories of files by extension. Every row of
// the file table stores one type byte: 255 for folders, otherwise the
// category its extension selects, 0 when none claims it. The table is read
// and written as JSON ("名称", "类型", "后缀"); the built-in default is used
// when no table or an unreadable one is given.
//
// No lock of its own: it is replaced only under the engine's write lock (or
// before the engine's threads run) and read under its read or write lock.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/foundation/types.h"
#include "engine/indexing/indexing_host.h"

namespace rg_Zemlok_WenJianShaiXuan {

constexpr uint8_t kAllTypes = 0;
constexpr uint8_t kDirectoryType = 255;
// Extensions of this many bytes or more never match.
constexpr int32_t kMaxExtensionBytes = 60;

// One category.
struct rg_LeiXingChengYuan {
  std::string name;        // "名称"; empty for an unused type number
  uint8_t type = 0;
  std::string extensions;  // "后缀" as written (types 1-254 only)
  bool operator==(const rg_LeiXingChengYuan&) const = default;
};

class rg_WenJianShaiXuanQi : public rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource {
 public:
  rg_WenJianShaiXuanQi();
  rg_WenJianShaiXuanQi(const rg_WenJianShaiXuanQi& other);
  rg_WenJianShaiXuanQi& operator=(const rg_WenJianShaiXuanQi& other);
  bool operator==(const rg_WenJianShaiXuanQi& other) const;

  // Replaces the table; an empty or unreadable text installs the built-in
  // table. 1; 0 only when the built-in table cannot be read either.
  int32_t SetFilterJson(const zem::Text& json);
  // The table as compact JSON, ordered by type number.
  std::string GetFilterJson() const;
  // The type the extension of a UTF-8 file name selects; no allocation.
  uint8_t TypeOfName(const char* name, int32_t length) const override;
  uint8_t TypeOfName(std::string_view name) const { return TypeOfName(name.data(), int32_t(name.size())); }
  // The category name; "目录" for an unnamed 255, "全部" for any other unnamed type.
  std::string GetTypeName(uint8_t type) const { return std::string(GetTypeNameView(type)); }
  // The same without copying; valid while the table is unchanged.
  std::string_view GetTypeNameView(uint8_t type) const;
  // Type number of a category name (exact bytes), -1 when none.
  int32_t TypeOfFilterName(std::string_view name) const;
  // TypeOfFilterName with fall-backs: "全部" 0, "目录"/"文件夹" 255, else 0.
  uint8_t FilterTypeOfName(std::string_view name) const;

  const std::string& AllTypesName() const { return allTypesName_; }
  const rg_LeiXingChengYuan& Category(uint8_t type) const { return categories_[type]; }
  // Claimed extensions in table order, each with its type.
  const std::vector<std::pair<std::string, uint8_t>>& Extensions() const { return extensionList_; }

  // The built-in table text (lenient JSON with comments).
  static const wchar_t* DefaultTableText();

 private:
  void Reset();
  bool Fill(const zem::Text& json);
  void RebuildExtensionMap();

  std::string allTypesName_;
  // Keys view the strings of extensionList_ (rebuilt with it).
  std::unordered_map<std::string_view, uint8_t> extensionMap_;
  std::vector<std::pair<std::string, uint8_t>> extensionList_;
  rg_LeiXingChengYuan categories_[256];
  std::unordered_map<std::string, uint8_t> nameMap_;
};

}  // namespace rg_Zemlok_WenJianShaiXuan
