// The window sort table and the sort decision.
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/query/query.h"

namespace ipccompat {
namespace {

const SortRow kWindowSorts[13] = {
    {"文件名", 0},   {"文件路径", 0}, {"文件大小", 1}, {"扩展名", 0}, {"文件类型", 0},
    {"创建时间", 2}, {"修改时间", 3}, {"文件属性", 5}, {nullptr, 0},  {nullptr, 0},
    {nullptr, 0},    {"访问时间", 4}, {nullptr, 0}};

struct Ipc3SortRow {
  uint32_t property;
  SortRow row;
};
const Ipc3SortRow kIpc3Sorts[20] = {
    {0, {"文件名", 0}},        {1, {"父路径", 0}},        {2, {"文件大小", 1}},     {3, {"扩展名", 0}},
    {4, {"文件类型", 0}},      {5, {"修改时间", 3}},      {6, {"创建时间", 2}},     {7, {"访问时间", 4}},
    {8, {"文件属性", 5}},      {240, {"文件路径", 0}},    {267, {"主文件名", 0}},   {280, {"父名称", 0}},
    {322, {"父路径", 0}},      {348, {"根目录", 0}},      {160, {"层数", 0}},       {155, {"直接子目录数", 0}},
    {156, {"直接子文件数", 0}}, {282, {"子树条目数", 0}}, {283, {"子树目录数", 0}}, {284, {"子树文件数", 0}}};

}  // namespace

const SortRow* FindIpc3SortRow(uint32_t property) {
  for (const Ipc3SortRow& r : kIpc3Sorts)
    if (r.property == property) return &r.row;
  return nullptr;
}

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
  const PipeRequest* pipe = query.pipeRequest.get();
  uint32_t type = 1, property = 0;
  bool ascending = true, nameSort = false;
  const SortRow* row = nullptr;
  if (pipe) {
    if (pipe->sorts.empty()) {
      d.orderText = "对方没点名排序, 引擎返回序";
      return d;
    }
    property = pipe->sorts[0].id;
    ascending = pipe->sorts[0].ascending;
    row = FindIpc3SortRow(property);
    nameSort = property == 0;
  } else {
    type = query.sortType ? query.sortType : query.windowSort ? query.windowSort : 1;
    ascending = (type % 2) == 1;
    row = FindWindowSortRow(type);
    nameSort = type == 1 || type == 2;
  }
  if (nameSort && settings.nameOrderByRating && flags.rating) {
    d.field = "文件评分";
    d.ascending = false;
    d.orderText = "名称序→改按文件评分降序 (名称序改按评分=开, 高分在前)";
    d.replySortType = 1;
    if (pipe) d.replySorts.push_back({0, static_cast<uint8_t>(ascending ? 1 : 0)});
    return d;
  }
  if (row && IsIndexFieldOn(*row, flags)) {
    d.field = row->field;
    d.ascending = ascending;
    d.orderText = std::string("按引擎排序字段 ") + row->field + (ascending ? " 升序" : " 降序");
    if (pipe) d.replySorts.push_back({property, static_cast<uint8_t>(ascending ? 1 : 0)});
    else d.replySortType = type;
    return d;
  }
  d.orderText = row ? "依赖的索引字段未开, 不排序, 引擎返回序" : "引擎没有这一档的排序字段, 不排序, 引擎返回序";
  return d;
}

}  // namespace ipccompat
