// The timing tree's texts: per-node line values, automatic duration units,
// the tree drawing, and the names and shape of the database and scan tables.
#include "engine/foundation/time/perf_tree.h"

#include <charconv>
#include <cmath>

#include "engine/foundation/text/templates.h"

namespace zem {

const wchar_t* const kStandardTimingLine =
    L"{名称}: {耗时自动} [{调用次数}] 平均:{平均自动} 自身:{自身自动} 占父:{父占比}% 吞吐:{吞吐量}/秒";

DatabaseTimingNodes g_databaseTimingNodes;
ScanTimingNodes g_scanTimingNodes;
ChangeTimingNodes g_changeTimingNodes;

int32_t AddTimingNode(TimingTable& table, const wchar_t* name, int32_t parentIndex) {
  TimingNode n;
  n.name = name ? name : L"";
  const int32_t count = int32_t(table.nodes.size());
  if (parentIndex >= 0 && parentIndex < count) {
    n.parent = parentIndex;
    n.depth = table.nodes[size_t(parentIndex)].depth + 1;
  }
  table.nodes.push_back(n);
  return count;
}

void ResetTimingCounters(TimingTable& table) {
  for (TimingNode& n : table.nodes) {
    std::atomic_ref<int64_t>(n.totalNs).store(0, std::memory_order_relaxed);
    std::atomic_ref<int64_t>(n.calls).store(0, std::memory_order_relaxed);
  }
}

void AddTiming(TimingTable& table, int32_t index, int64_t nanoseconds) {
  if (index < 0 || size_t(index) >= table.nodes.size()) return;
  TimingNode& n = table.nodes[size_t(index)];
  std::atomic_ref<int64_t>(n.totalNs).fetch_add(nanoseconds, std::memory_order_relaxed);
  std::atomic_ref<int64_t>(n.calls).fetch_add(1, std::memory_order_relaxed);
}

void AddTimingRuns(TimingTable& table, int32_t index, int64_t nanoseconds, int64_t calls) {
  if (index < 0 || size_t(index) >= table.nodes.size() || calls <= 0) return;
  TimingNode& n = table.nodes[size_t(index)];
  std::atomic_ref<int64_t>(n.totalNs).fetch_add(nanoseconds, std::memory_order_relaxed);
  std::atomic_ref<int64_t>(n.calls).fetch_add(calls, std::memory_order_relaxed);
}

Text FormatG15(double value) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  Text out;
  for (const char* p = buf; p < r.ptr; ++p) out += wchar_t(*p == 'e' ? 'E' : *p);
  return out;
}

Text FormatRounded(double value, int k) {
  if (std::fabs(value) < 1e-6) return L"0";
  const double scale = std::pow(10.0, k);
  const double m = std::fabs(value) * scale + 1e-6;
  double whole = std::floor(m);
  if (m - whole >= 0.5) whole += 1;
  double r = whole / scale;
  if (value < 0) r = -r;
  return FormatG15(r);
}

Text FormatDurationAuto(double ns) {
  struct Unit {
    double below, divisor;
    const wchar_t* name;
  };
  static const Unit kUnits[] = {
      {1e3, 1, L"纳秒"}, {1e6, 1e3, L"微秒"}, {1e9, 1e6, L"毫秒"}, {6e10, 1e9, L"秒"}, {3.6e12, 6e10, L"分钟"},
  };
  for (const Unit& u : kUnits)
    if (ns < u.below) return FormatRounded(ns / u.divisor, 3) + u.name;
  return FormatRounded(ns / 3.6e12, 3) + L"小时";
}

Text FormatTimingLine(const TimingTable& table, int32_t index, const Text& lineTemplate) {
  if (index < 0 || size_t(index) >= table.nodes.size()) return Text();
  const TimingNode& n = table.nodes[size_t(index)];
  const int64_t T = n.totalNs, N = n.calls;
  int64_t childSum = 0;
  for (const TimingNode& c : table.nodes)
    if (c.parent == index) childSum += c.totalNs;
  const int64_t S = T - childSum > 0 ? T - childSum : 0;
  double share = 100;
  if (n.parent >= 0) {
    const int64_t pt = table.nodes[size_t(n.parent)].totalNs;
    if (pt >= 1) share = 100.0 * double(T) / double(pt);
  }
  const double A = N >= 1 ? double(T) / double(N) : 0;
  const double R = T >= 1 ? double(N) * 1e9 / double(T) : 0;

  rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenMoBanLei segments;
  segments.Parse(lineTemplate, L'{', L'}');
  Text out;
  for (size_t i = 0; i < segments.Count(); ++i) {
    const Text& key = segments.segments[i];
    if (!segments.IsPlaceholder(i)) {
      out += key;
      continue;
    }
    const double t = double(T);
    if (key == L"名称") out += n.name;
    else if (key == L"索引") out += std::to_wstring(index);
    else if (key == L"父索引") out += std::to_wstring(n.parent);
    else if (key == L"层数") out += std::to_wstring(n.depth);
    else if (key == L"调用次数") out += std::to_wstring(N);
    else if (key == L"耗时纳秒") out += std::to_wstring(T);
    else if (key == L"耗时微秒") out += FormatRounded(t / 1e3, 3);
    else if (key == L"耗时毫秒") out += FormatRounded(t / 1e6, 3);
    else if (key == L"耗时秒") out += FormatRounded(t / 1e9, 3);
    else if (key == L"耗时分钟") out += FormatRounded(t / 6e10, 3);
    else if (key == L"耗时小时") out += FormatRounded(t / 3.6e12, 3);
    else if (key == L"耗时自动" || key == L"耗时") out += FormatDurationAuto(t);
    else if (key == L"平均纳秒") out += FormatRounded(A, 0);
    else if (key == L"平均微秒") out += FormatRounded(A / 1e3, 3);
    else if (key == L"平均毫秒") out += FormatRounded(A / 1e6, 3);
    else if (key == L"平均秒") out += FormatRounded(A / 1e9, 3);
    else if (key == L"平均分钟") out += FormatRounded(A / 6e10, 3);
    else if (key == L"平均小时") out += FormatRounded(A / 3.6e12, 3);
    else if (key == L"平均自动" || key == L"平均") out += FormatDurationAuto(A);
    else if (key == L"自身纳秒") out += std::to_wstring(S);
    else if (key == L"自身自动") out += FormatDurationAuto(double(S));
    else if (key == L"父占比") out += FormatRounded(share, 2);
    else if (key == L"吞吐量") out += FormatRounded(R, 2);
    else if (key == L"吞吐量整数") out += FormatRounded(R, 0);
  }
  return out;
}

void FormatTimingChildren(const TimingTable& table, int32_t parentIndex, const Text& prefix, Text& out,
                          const Text& lineTemplate) {
  int32_t last = -1;
  for (size_t j = 0; j < table.nodes.size(); ++j)
    if (table.nodes[j].parent == parentIndex) last = int32_t(j);
  if (last < 0) return;
  for (int32_t j = 0; j <= last; ++j) {
    if (table.nodes[size_t(j)].parent != parentIndex) continue;
    const bool isLast = j == last;
    out += prefix;
    out += isLast ? L"└─ " : L"├─ ";
    out += FormatTimingLine(table, j, lineTemplate);
    out += L"\r\n";
    FormatTimingChildren(table, j, prefix + (isLast ? L"      " : L"│      "), out, lineTemplate);
  }
}

Text FormatTimingTree(const TimingTable& table, const Text& lineTemplate) {
  Text out;
  for (size_t i = 0; i < table.nodes.size(); ++i) {
    if (table.nodes[i].parent != -1) continue;
    out += FormatTimingLine(table, int32_t(i), lineTemplate);
    out += L"\r\n";
    FormatTimingChildren(table, int32_t(i), Text(), out, lineTemplate);
  }
  return out;
}

void RegisterDatabaseTimingNodes(TimingTable& t) {
  DatabaseTimingNodes& d = g_databaseTimingNodes;
  d.loadTotal = AddTimingNode(t, L"加载_总耗时", -1);
  d.loadFileRead = AddTimingNode(t, L"加载_文件载入", d.loadTotal);
  d.loadImportNames = AddTimingNode(t, L"加载_导入文件名", d.loadTotal);
  d.loadDefaultOrder = AddTimingNode(t, L"加载_默认查询顺序", d.loadTotal);
  d.loadResetDefaultQuery = AddTimingNode(t, L"加载_重置默认查询", d.loadTotal);
  d.loadFileRefSort = AddTimingNode(t, L"加载_文件编号排序", d.loadTotal);
  d.loadFileRefIndex = AddTimingNode(t, L"加载_文件编号索引", d.loadTotal);
  d.loadExcludedDirs = AddTimingNode(t, L"加载_排除目录恢复", d.loadTotal);
  d.loadRefreshFieldIndex = AddTimingNode(t, L"加载_刷新字段索引", d.loadTotal);
  d.importBlobParse = AddTimingNode(t, L"导入_blob解析", d.loadImportNames);
  d.importSortMap = AddTimingNode(t, L"导入_排序映射", d.loadImportNames);
  d.importPrefixChain = AddTimingNode(t, L"导入_前缀链解析", d.importBlobParse);
  d.importAddNames = AddTimingNode(t, L"导入_文件名添加", d.importBlobParse);
  d.namesMaxIndex = AddTimingNode(t, L"加载_文件名_取最大索引", d.importAddNames);
  d.namesCreatePointers = AddTimingNode(t, L"加载_文件名_创建指针", d.importAddNames);
  d.namesPoolAlloc = AddTimingNode(t, L"加载_文件名_创建指针_池分配", d.namesCreatePointers);
  d.namesWriteFields = AddTimingNode(t, L"加载_文件名_创建指针_写字段", d.namesCreatePointers);
  d.namesAddMembers = AddTimingNode(t, L"加载_文件名_创建指针_加入成员", d.importAddNames);
  d.sortRebuildDirNumbers = AddTimingNode(t, L"排序_目录编号重建", d.loadFileRefSort);
  d.sortCollectDirs = AddTimingNode(t, L"排序_收集目录", d.sortRebuildDirNumbers);
  d.sortExtractNumbers = AddTimingNode(t, L"排序_提取编号", d.sortRebuildDirNumbers);
  d.sortParallel = AddTimingNode(t, L"排序_并行排序", d.sortRebuildDirNumbers);
  d.sortRebuildChildChains = AddTimingNode(t, L"排序_子链重建", d.loadFileRefSort);
  AddTimingNode(t, L"---------------------------------------------------", -1);  // separator, 51 hyphens
  d.saveTotal = AddTimingNode(t, L"保存_总耗时", -1);
  d.saveWaitWriteLock = AddTimingNode(t, L"保存_等待写锁", d.saveTotal);
  d.saveFieldTableMirror = AddTimingNode(t, L"保存_属性表镜像", d.saveTotal);
  d.saveTidyNames = AddTimingNode(t, L"保存_整理文件名", d.saveTotal);
  d.saveWriteRows = AddTimingNode(t, L"保存_行区写出", d.saveTotal);
  d.saveNameBlob = AddTimingNode(t, L"保存_文件名blob", d.saveTotal);
  d.saveDefaultOrder = AddTimingNode(t, L"保存_默认查询顺序", d.saveTotal);
  d.saveFileRefIndex = AddTimingNode(t, L"保存_文件编号索引", d.saveTotal);
  d.saveFlush = AddTimingNode(t, L"保存_落盘", d.saveTotal);
}

namespace {
// A table holding the nodes Register adds, built once; new tables copy it.
template <void (*Register)(TimingTable&)>
const TimingTable& NodeTemplate() {
  static const TimingTable kTemplate = [] {
    TimingTable t;
    Register(t);
    return t;
  }();
  return kTemplate;
}
}  // namespace

void InitDatabaseTimingTable(TimingTable& table) { table = NodeTemplate<&RegisterDatabaseTimingNodes>(); }

void RegisterScanTimingNodes(TimingTable& t) {
  ScanTimingNodes& s = g_scanTimingNodes;
  s.ntfsTotal = AddTimingNode(t, L"枚举_NTFS", -1);
  s.mftScan = AddTimingNode(t, L"MFT扫描", s.ntfsTotal);
  s.addFiles = AddTimingNode(t, L"入库_添加文件", s.mftScan);
  s.addCheckDuplicate = AddTimingNode(t, L"入库_查重", s.addFiles);
  s.addNamePool = AddTimingNode(t, L"入库_文件名池", s.addFiles);
  s.addInsertRow = AddTimingNode(t, L"入库_行插入", s.addFiles);
  s.addParentRef = AddTimingNode(t, L"入库_父编号登记", s.addFiles);
  s.addMapTable = AddTimingNode(t, L"入库_映射表", s.addFiles);
  s.callbackNameConvert = AddTimingNode(t, L"回调_文件名转换", s.mftScan);
  s.callbackExtAndSize = AddTimingNode(t, L"回调_后缀与大小", s.mftScan);
  s.callbackTimes = AddTimingNode(t, L"回调_取时间", s.mftScan);
  s.removableTotal = AddTimingNode(t, L"枚举_U盘", -1);
  s.usnListenAdd = AddTimingNode(t, L"USN监听添加", -1);
  s.postProcess = AddTimingNode(t, L"枚举后处理", s.mftScan);
  s.parentIdsAndDirSizes = AddTimingNode(t, L"父目录ID与目录大小", s.postProcess);
  s.recomputeDirSizes = AddTimingNode(t, L"重算目录大小", s.postProcess);
  s.refreshRatings = AddTimingNode(t, L"刷新评分", s.postProcess);
  s.desktopAlias = AddTimingNode(t, L"Desktop别名", s.postProcess);
  s.pathAlias = AddTimingNode(t, L"路径别名", s.postProcess);
  AddTimingNode(t, L"EXE别名", s.postProcess);  // no step adds to these two
  AddTimingNode(t, L"lnk别名", s.postProcess);
  s.finishTotal = AddTimingNode(t, L"枚举收尾", -1);
  s.finishNameMapSort = AddTimingNode(t, L"文件名映射排序", s.finishTotal);
  s.finishFileRefSort = AddTimingNode(t, L"文件编号排序", s.finishTotal);
  s.finishExcludedDirs = AddTimingNode(t, L"排除目录重删", s.finishTotal);
  s.finishDefaultOrder = AddTimingNode(t, L"默认查询顺序", s.finishTotal);
  s.resultOrderRebuild = AddTimingNode(t, L"结果顺序重建", -1);
  // The listing runs on a thread of its own beside the rows: 目录枚举 is its
  // time, 等待枚举 the walk's wait for it.
  s.removableList = AddTimingNode(t, L"U盘_目录枚举", s.removableTotal);
  s.removableNameConvert = AddTimingNode(t, L"U盘_文件名转换", s.removableTotal);
  s.removableType = AddTimingNode(t, L"U盘_文件类型", s.removableTotal);
  s.removableTimes = AddTimingNode(t, L"U盘_取时间", s.removableTotal);
  s.removableNamePool = AddTimingNode(t, L"U盘_文件名池", s.removableTotal);
  s.removableFileNumber = AddTimingNode(t, L"U盘_文件编号", s.removableTotal);
  s.removableInsertRow = AddTimingNode(t, L"U盘_行插入", s.removableTotal);
  s.removableFolders = AddTimingNode(t, L"U盘_目录登记", s.removableTotal);
  s.removableProgress = AddTimingNode(t, L"U盘_进度", s.removableTotal);
  s.removableWithdraw = AddTimingNode(t, L"U盘_撤回", s.removableTotal);
  s.removableWait = AddTimingNode(t, L"U盘_等待枚举", s.removableTotal);
}

Text FormatScanPerformanceText(const TimingTable& scanTable) {
  return FormatTimingTree(scanTable, kStandardTimingLine);
}

void RegisterChangeTimingNodes(TimingTable& t) {
  ChangeTimingNodes& n = g_changeTimingNodes;
  n.nameInsert = AddTimingNode(t, L"文件名池_插入", -1);
  n.dirSizeCascade = AddTimingNode(t, L"目录大小级联", -1);
  n.defaultOrderInsert = AddTimingNode(t, L"默认查询_插入", -1);
  n.defaultOrderRemove = AddTimingNode(t, L"默认查询_删除", -1);
  n.deleteDefaultOrder = AddTimingNode(t, L"删除_默认数组二分", -1);
  n.deleteResultOrders = AddTimingNode(t, L"删除_查询顺序同步", -1);
  n.deleteFreeRow = AddTimingNode(t, L"删除_行释放", -1);
  n.deleteNames = AddTimingNode(t, L"删除_文件名引用", -1);
  n.deleteResultIds = AddTimingNode(t, L"删除_结果移除", -1);
  n.fileId = AddTimingNode(t, L"取文件ID", -1);
  n.parentId = AddTimingNode(t, L"取父目录ID", -1);
  n.pathOfId = AddTimingNode(t, L"取文件路径", -1);
  n.attributeQuery = AddTimingNode(t, L"属性查询", -1);
  n.waitRead = AddTimingNode(t, L"等待读锁", -1);
  n.waitWrite = AddTimingNode(t, L"等待写锁", -1);
  n.apply = AddTimingNode(t, L"同步处理", -1);
  n.applyCreate = AddTimingNode(t, L"同步_新建", n.apply);
  n.applyDelete = AddTimingNode(t, L"同步_删除", n.apply);
  n.subtreeIds = AddTimingNode(t, L"删除_子树枚举", n.applyDelete);
  n.batchDelete = AddTimingNode(t, L"删除_批量删除", n.applyDelete);
  n.singleDelete = AddTimingNode(t, L"删除_单文件", n.applyDelete);
  n.applyModify = AddTimingNode(t, L"同步_修改", n.apply);
  n.applyMove = AddTimingNode(t, L"同步_重命名", n.apply);
  n.afterEvent = AddTimingNode(t, L"同步后回调", -1);
  n.wholeChange = AddTimingNode(t, L"事件总耗时", -1);
}

void InitScanTimingTable(TimingTable& table) { table = NodeTemplate<&RegisterScanTimingNodes>(); }
void InitChangeTimingTable(TimingTable& table) { table = NodeTemplate<&RegisterChangeTimingNodes>(); }
const ScanTimingNodes& ScanTimingNodeIndexes() {
  NodeTemplate<&RegisterScanTimingNodes>();
  return g_scanTimingNodes;
}
const ChangeTimingNodes& ChangeTimingNodeIndexes() {
  NodeTemplate<&RegisterChangeTimingNodes>();
  return g_changeTimingNodes;
}

}  // namespace zem
