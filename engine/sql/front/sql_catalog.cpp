// The column table and its lookups.
#include "engine/sql/front/sql_catalog.h"

namespace rg_Zemlok_SQL {

namespace {

struct ColumnEntry {
  const char* english;
  const char* lookupName;  // as held for the lookup ("isdir", "id")
  const char* chinese;
  int32_t valueClass;
};

// Index = column id; entry 0 is the "no column" placeholder.
const ColumnEntry kColumns[kColumnCount + 1] = {
    {"", "", "", kClassNone},
    {"IsDir", "isdir", "是否为目录", kClassInteger},
    {"FileType", "FileType", "文件类型", kClassText},
    {"FName", "FName", "文件名", kClassText},
    {"ParentName", "ParentName", "父名称", kClassText},
    {"AnyParent", "AnyParent", "任何父名称", kClassText},
    {"ParentPath", "ParentPath", "父路径", kClassText},
    {"Size", "Size", "文件大小", kClassInteger},
    {"ModTime", "ModTime", "修改时间", kClassInteger},
    {"CreateTime", "CreateTime", "创建时间", kClassInteger},
    {"AccessTime", "AccessTime", "访问时间", kClassInteger},
    {"Score", "Score", "文件评分", kClassInteger},
    {"Ext", "Ext", "扩展名", kClassText},
    {"Path", "Path", "文件路径", kClassText},
    {"ID", "id", "编号", kClassInteger},
    {"ParentID", "ParentID", "父目录ID", kClassInteger},
    {"Fattr", "Fattr", "文件属性", kClassText},
    {"Alias", "Alias", "别名", kClassText},
    {"FileContent", "FileContent", "文件内容", kClassText},
    {"FileNumber", "FileNumber", "文件编号", kClassInteger},
    {"RootDir", "RootDir", "根目录", kClassText},
    {"FNameNoExt", "FNameNoExt", "主文件名", kClassText},
    {"Depth", "Depth", "层数", kClassInteger},
    {"TreeFileCount", "TreeFileCount", "子树文件数", kClassInteger},
    {"TreeDirCount", "TreeDirCount", "子树目录数", kClassInteger},
    {"TreeItemCount", "TreeItemCount", "子树条目数", kClassInteger},
    {"ChildFileCount", "ChildFileCount", "直接子文件数", kClassInteger},
    {"ChildDirCount", "ChildDirCount", "直接子目录数", kClassInteger},
};

char FoldAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

bool EqualsFolded(std::string_view a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    if (b[i] == 0 || FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return b[i] == 0;
}

bool Valid(int32_t id) { return id >= 1 && id <= kColumnCount; }

}  // namespace

int32_t SqlColumnIdByName(std::string_view name) {
  if (name.empty()) return kColNone;
  for (int32_t id = 1; id <= kColumnCount; ++id) {
    if (EqualsFolded(name, kColumns[id].lookupName) || EqualsFolded(name, kColumns[id].chinese)) return id;
  }
  return kColNone;
}

const char* SqlColumnNameById(int32_t id) { return Valid(id) ? kColumns[id].english : ""; }
const char* SqlColumnChineseNameById(int32_t id) { return Valid(id) ? kColumns[id].chinese : ""; }
int32_t SqlColumnValueClass(int32_t id) { return Valid(id) ? kColumns[id].valueClass : kClassNone; }
bool SqlColumnIsInteger(int32_t id) { return SqlColumnValueClass(id) == kClassInteger; }
bool SqlColumnIsText(int32_t id) { return SqlColumnValueClass(id) == kClassText; }

int32_t SqlColumnBufferSlot(int32_t id) {
  switch (id) {
    case kColParentPath:
    case kColPath:
    case kColFNameNoExt:
      return 0;
    case kColFattr:
      return 2;
    default:
      return -1;
  }
}

}  // namespace rg_Zemlok_SQL
