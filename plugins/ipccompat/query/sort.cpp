// The window sort table and the sort decision.
#include "plugins/ipccompat/query/query.h"

namespace ipccompat {
namespace {

const SortRow kWindowSorts[13] = {
    {"文件名", 0},   {"文件路径", 0}, {"文件大小", 1}, {"扩展名", 0}, {"文件类型", 0},
    {"创建时间", 2}, {"修改时间", 3}, {"文件属性", 5}, {nullptr, 0},  {nullptr, 0},
    {nullptr, 0},    {"访问时间", 4}, {nullptr, 0}};

}  // namespace

const SortRow* FindWindowSortRow(uint32_t sortType) {
  if (sortType < 1 || sortType > 26) return nullptr;
  const SortRow& row = kWindowSorts[(sortType - 1) / 2];
  return row.field ? &row : nullptr;
}

bool IsIndexFieldOn(const SortRow& row, const IndexFieldFlags& f) {
  switch (row.need) {
    case 0: return true;
    case 1: return f.size != 0;
    case 2: return f.created != 0;
    case 3: return f.modified != 0;
    case 4: return f.accessed != 0;
    case 5: return f.attributes != 0;
    default: return false;
  }
}

SortDecision DecideSort(const IpcQuery& query, bool sentenceChain, const IpcSettings& settings,
                        const IndexFieldFlags& flags) {
  SortDecision d;
  if (sentenceChain) {
    d.orderText = "一句话链原样提交, 排序归链与引擎, 引擎返回序";
    return d;
  }
  uint32_t type = query.sortType ? query.sortType : query.windowSort ? query.windowSort : 1;
  bool ascending = (type % 2) == 1;
  const SortRow* row = FindWindowSortRow(type);
  bool nameSort = type == 1 || type == 2;
  if (nameSort && settings.nameOrderByRating && flags.rating) {
    d.field = "文件评分";
    d.ascending = false;
    d.orderText = "名称序→改按文件评分降序 (名称序改按评分=开, 高分在前)";
    d.replySortType = 1;
    return d;
  }
  if (row && IsIndexFieldOn(*row, flags)) {
    d.field = row->field;
    d.ascending = ascending;
    d.orderText = std::string("按引擎排序字段 ") + row->field + (ascending ? " 升序" : " 降序");
    d.replySortType = type;
    return d;
  }
  d.orderText = row ? "依赖的索引字段未开, 不排序, 引擎返回序" : "引擎没有这一档的排序字段, 不排序, 引擎返回序";
  return d;
}

}  // namespace ipccompat
