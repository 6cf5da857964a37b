// The alltable column catalogue: the 27 fixed columns of the SQL engine's one
// table, their English and Chinese names, value classes and the text buffer
// slot each column's reader builds into. Pure lookups, no state.
#pragma once
#include <cstdint>
#include <string_view>

namespace rg_Zemlok_SQL {

// Column ids, fixed: they reach the C interface through output lists and
// group keys. 0 means no column.
enum AllTableColumn : int32_t {
  kColNone = 0,
  kColIsDir = 1,
  kColFileType = 2,
  kColFName = 3,
  kColParentName = 4,
  kColAnyParent = 5,
  kColParentPath = 6,
  kColSize = 7,
  kColModTime = 8,
  kColCreateTime = 9,
  kColAccessTime = 10,
  kColScore = 11,
  kColExt = 12,
  kColPath = 13,
  kColID = 14,
  kColParentID = 15,
  kColFattr = 16,
  kColAlias = 17,
  kColFileContent = 18,
  kColFileNumber = 19,
  kColRootDir = 20,
  kColFNameNoExt = 21,
  kColDepth = 22,
  kColTreeFileCount = 23,
  kColTreeDirCount = 24,
  kColTreeItemCount = 25,
  kColChildFileCount = 26,
  kColChildDirCount = 27,
};
constexpr int32_t kColumnCount = 27;

// Value class of a column or compiled operand.
enum SqlValueClass : int32_t { kClassNone = 0, kClassText = 1, kClassInteger = 3 };

// Id of the column named `name` (UTF-8, no "alltable." qualifier): English
// names compared with ASCII letters folded, Chinese names the same way (so
// only their Latin letters fold). 0 for any other text.
int32_t SqlColumnIdByName(std::string_view name);
// English name as the catalogue spells it ("IsDir", "Fattr"); "" outside 1..27.
const char* SqlColumnNameById(int32_t id);
// Chinese name; "" outside 1..27.
const char* SqlColumnChineseNameById(int32_t id);
// 1 text, 3 integer, 0 outside 1..27.
int32_t SqlColumnValueClass(int32_t id);
bool SqlColumnIsInteger(int32_t id);
bool SqlColumnIsText(int32_t id);
// Default text buffer slot of the column's reader: 0 for ParentPath, Path
// and FNameNoExt, 2 for Fattr, -1 (no buffer) otherwise.
int32_t SqlColumnBufferSlot(int32_t id);

}  // namespace rg_Zemlok_SQL
