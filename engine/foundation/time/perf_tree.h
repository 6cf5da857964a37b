// Performance timing tree: named steps of the engine's heavy work (loading
// and saving the index, scanning drives, applying changes) count their calls
// and nanoseconds in a table of nodes, reported as a text tree drawn with
// "├─ ", "└─ " and "│", one line per node through a line template, with
// durations in automatic units (纳秒 微秒 毫秒 秒 分钟 小时).
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/foundation/types.h"
#include "engine/foundation/time/timers.h"

namespace zem {

struct TimingNode {
  int64_t totalNs = 0;           // accumulated duration of the step
  int64_t calls = 0;             // how many times the step was timed
  const wchar_t* name = L"";     // not owned: must outlive the table
  int64_t depth = 0;             // 0 for a root
  int64_t parent = -1;           // index of the parent, -1 for a root
};

// Nodes in registration order; never removed. The table takes no lock:
// counters are added without ordering by whichever thread ran the step.
struct TimingTable {
  std::vector<TimingNode> nodes;
};

// The line template the engine's report functions pass.
extern const wchar_t* const kStandardTimingLine;

// Registers a node (a bad parent index makes it a root); returns its index.
int32_t AddTimingNode(TimingTable& table, const wchar_t* name, int32_t parentIndex);
void ResetTimingCounters(TimingTable& table);
// Adds one timed run to a node (an index outside the table is ignored).
void AddTiming(TimingTable& table, int32_t index, int64_t nanoseconds);
// Adds `calls` runs of `nanoseconds` in total (a step timed in a loop).
void AddTimingRuns(TimingTable& table, int32_t index, int64_t nanoseconds, int64_t calls);

Text FormatTimingTree(const TimingTable& table, const Text& lineTemplate);
void FormatTimingChildren(const TimingTable& table, int32_t parentIndex, const Text& prefix, Text& out,
                          const Text& lineTemplate);
Text FormatTimingLine(const TimingTable& table, int32_t index, const Text& lineTemplate);
// A duration with its unit, the number rounded to three decimals.
Text FormatDurationAuto(double nanoseconds);
// The value rounded to k decimals (half up, by magnitude) as "%.15G" writes it.
Text FormatRounded(double value, int k);
// "%.15G" with a two-digit exponent whatever the C runtime prints.
Text FormatG15(double value);

// Times one step while `on`: two clock reads and two additions.
class ScopedTiming {
 public:
  ScopedTiming(TimingTable& table, int32_t index, bool on)
      : table_(table), index_(index), start_(on ? PerformanceStampNs() : -1) {}
  ~ScopedTiming() {
    if (start_ >= 0) AddTiming(table_, index_, PerformanceStampNs() - start_);
  }
  ScopedTiming(const ScopedTiming&) = delete;
  ScopedTiming& operator=(const ScopedTiming&) = delete;

 private:
  TimingTable& table_;
  int32_t index_;
  int64_t start_;
};

// Indexes of the database table's nodes (one engine per process).
struct DatabaseTimingNodes {
  int32_t loadTotal = -1, loadFileRead = -1, loadImportNames = -1, loadDefaultOrder = -1,
          loadResetDefaultQuery = -1, loadFileRefSort = -1, loadFileRefIndex = -1, loadExcludedDirs = -1,
          loadRefreshFieldIndex = -1;
  int32_t importBlobParse = -1, importSortMap = -1, importPrefixChain = -1, importAddNames = -1;
  int32_t namesMaxIndex = -1, namesCreatePointers = -1, namesPoolAlloc = -1, namesWriteFields = -1,
          namesAddMembers = -1;
  int32_t sortRebuildDirNumbers = -1, sortCollectDirs = -1, sortExtractNumbers = -1, sortParallel = -1,
          sortRebuildChildChains = -1;
  int32_t saveTotal = -1, saveWaitWriteLock = -1, saveFieldTableMirror = -1, saveTidyNames = -1,
          saveWriteRows = -1, saveNameBlob = -1, saveDefaultOrder = -1, saveFileRefIndex = -1, saveFlush = -1;
};
// Indexes of the scan table's nodes.
struct ScanTimingNodes {
  int32_t ntfsTotal = -1, mftScan = -1, addFiles = -1, addCheckDuplicate = -1, addNamePool = -1,
          addInsertRow = -1, addParentRef = -1, addMapTable = -1, callbackNameConvert = -1,
          callbackExtAndSize = -1, callbackTimes = -1;
  int32_t removableTotal = -1, usnListenAdd = -1;
  int32_t postProcess = -1, parentIdsAndDirSizes = -1, recomputeDirSizes = -1, refreshRatings = -1,
          desktopAlias = -1, pathAlias = -1;
  int32_t finishTotal = -1, finishNameMapSort = -1, finishFileRefSort = -1, finishExcludedDirs = -1,
          finishDefaultOrder = -1;
  int32_t resultOrderRebuild = -1;
  // The removable-drive walk's steps (children of 枚举_U盘).
  int32_t removableList = -1, removableNameConvert = -1, removableType = -1, removableTimes = -1,
          removableNamePool = -1, removableFileNumber = -1, removableInsertRow = -1, removableFolders = -1,
          removableProgress = -1, removableWithdraw = -1, removableWait = -1;
};
// Indexes of the change table's nodes: the database's own steps of a live
// change, then the change tracker's.
struct ChangeTimingNodes {
  int32_t nameInsert = -1;          // 文件名池_插入
  int32_t dirSizeCascade = -1;      // 目录大小级联
  int32_t defaultOrderInsert = -1;  // 默认查询_插入
  int32_t defaultOrderRemove = -1;  // 默认查询_删除
  int32_t deleteDefaultOrder = -1;  // 删除_默认数组二分
  int32_t deleteResultOrders = -1;  // 删除_查询顺序同步
  int32_t deleteFreeRow = -1;       // 删除_行释放
  int32_t deleteNames = -1;         // 删除_文件名引用
  int32_t deleteResultIds = -1;     // 删除_结果移除
  int32_t fileId = -1;              // 取文件ID
  int32_t parentId = -1;            // 取父目录ID
  int32_t pathOfId = -1;            // 取文件路径
  int32_t attributeQuery = -1;      // 属性查询
  int32_t waitRead = -1;            // 等待读锁
  int32_t waitWrite = -1;           // 等待写锁
  int32_t apply = -1;               // 同步处理
  int32_t applyCreate = -1;         // 同步_新建
  int32_t applyDelete = -1;         // 同步_删除
  int32_t subtreeIds = -1;          // 删除_子树枚举
  int32_t batchDelete = -1;         // 删除_批量删除
  int32_t singleDelete = -1;        // 删除_单文件
  int32_t applyModify = -1;         // 同步_修改
  int32_t applyMove = -1;           // 同步_重命名
  int32_t afterEvent = -1;          // 同步后回调
  int32_t wholeChange = -1;         // 事件总耗时
};
extern DatabaseTimingNodes g_databaseTimingNodes;
extern ScanTimingNodes g_scanTimingNodes;
extern ChangeTimingNodes g_changeTimingNodes;

// Register the database (33 nodes) and scan (38 nodes) tables' nodes and
// store their indexes; called once when the engine object is built.
void RegisterDatabaseTimingNodes(TimingTable& table);
// A database's own table: the database nodes, registered once per process
// (which sets g_databaseTimingNodes), copied into `table`.
void InitDatabaseTimingTable(TimingTable& table);
void RegisterScanTimingNodes(TimingTable& table);
void RegisterChangeTimingNodes(TimingTable& table);
// A database's scan and change tables, like InitDatabaseTimingTable.
void InitScanTimingTable(TimingTable& table);
void InitChangeTimingTable(TimingTable& table);
// The node indexes, registered first when no table was made yet.
const ScanTimingNodes& ScanTimingNodeIndexes();
const ChangeTimingNodes& ChangeTimingNodeIndexes();
// FormatTimingTree of the scan table with the standard line template.
Text FormatScanPerformanceText(const TimingTable& scanTable);

}  // namespace zem
