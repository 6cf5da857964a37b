// The result sort field codes, shared by the sort keys and the result
// hooks (a header of its own so both can be included together).
#pragma once
#include <cstdint>

namespace rg_Zemlok_ShuJuKu {

// Result sort field codes (ZemSortField).
enum ZemSortField : int32_t {
  kSortRating = 0,         // 文件评分
  kSortName = 1,           // 文件名
  kSortAlias = 2,          // 别名
  kSortFolder = 3,         // 文件夹 (the parent's id)
  kSortCreateTime = 4,     // 创建时间
  kSortModifyTime = 5,     // 修改时间
  kSortAccessTime = 6,     // 访问时间
  kSortSize = 7,           // 文件大小
  kSortAttributes = 8,     // 文件属性
  kSortFileType = 9,       // 文件类型
  kSortExtension = 10,     // 扩展名
  kSortBaseName = 11,      // 主文件名
  kSortParentName = 12,    // 父名称
  kSortAnyParentName = 13, // 任何父名称
  kSortParentPath = 14,    // 父路径
  kSortPath = 15,          // 文件路径
  kSortRoot = 16,          // 根目录
  kSortId = 17,            // 编号
  kSortIsDir = 18,         // 是否为目录
  kSortFileNumber = 19,    // 文件编号
  kSortDepth = 20,         // 层数
  kSortSubtreeFiles = 21,  // 子树文件数
  kSortSubtreeDirs = 22,   // 子树目录数
  kSortSubtreeEntries = 23,// 子树条目数
  kSortDirectFiles = 24,   // 直接子文件数
  kSortDirectDirs = 25,    // 直接子目录数
  kSortFieldCount = 26,
};

}  // namespace rg_Zemlok_ShuJuKu
