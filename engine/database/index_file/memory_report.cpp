// The memory report. See memory_report.h. A pool's spare bytes are its freed
// slots plus the untouched rest of its newest blocks.
#include "engine/database/index_file/memory_report.h"

#include <cmath>
#include <cstdio>
#include <map>

#include "engine/database/index_file/index_file_store_access.h"
#include "engine/textkit/files/shell_icons.h"

namespace rg_Zemlok_ShuJuKu {

using zem::Text;

namespace {

// Lines of the report; placeholders in braces.
const wchar_t* const kTemplate[] = {
    L"[Zemlok.文件数据库内存占用信息]",
    L"[文件/目录] 数量: {文件数量}",
    L"[平台位数]: {平台位数}位",
    L"",
    L"",
    L"[数据库]: ",
    L"     数据表占用: {数据表占用}       /   剩余: {剩余数据表占用}",
    L"     别名占用: {别名占用}",
    L"     默认查询顺序: {默认查询顺序} / 剩余: {剩余默认查询顺序}",
    L"     数据内存池: {数据内存池} / 剩余: {剩余数据内存池}",
    L"     父目录子链索引: {父目录子链索引} / 剩余: {剩余父目录子链索引}",
    L"     空ID复用队列: {空ID复用队列} / 数量: {空ID数量}",
    L"",
    L"[文件名]:",
    L"     文件名内存对象: {文件名占用}       /   剩余: {剩余文件名}",
    L"     文件名数组类: {文件名数组类} / 剩余: {剩余文件名数组类}",
    L"     文件名倒排索引数组: {文件名倒排索引数组} / 剩余: {剩余文件名倒排索引数组}",
    L"",
    L"[搜索结果]:",
    L"     结果对象数: {搜索结果对象数}",
    L"     结果ID数组: {结果ID数组}",
    L"     查询顺序数组: {查询顺序数组}",
    L"",
    L"[文件同步]:",
    L"     同步队列积压文件数: {同步队列积压文件数}",
    L"     文件编号映射表: {文件编号映射表} / 剩余: {剩余文件编号映射表}",
    L"",
    L"[缓存]:",
    L"     图标缓存: {图标缓存} / 数量: {图标数量}",
    L"",
    L"总占用: {总占用} / 总剩余: {总剩余}",
};

// Joined once, on the first call, into a function-local static; C++ makes that initialisation
// happen once even when threads race for it. Later reports share the same text by reference, so
// callers must treat it as constant.
const Text& TemplateText() {
  static const Text text = [] {
    Text t;
    for (size_t i = 0; i < sizeof(kTemplate) / sizeof(kTemplate[0]); ++i) {
      if (i) t += L"\r\n";
      t += kTemplate[i];
    }
    return t;
  }();
  return text;
}

// The template with each {name} replaced by its value; unknown names add nothing.
Text FillTemplate(const Text& tpl, const std::map<Text, Text>& values) {
  // Copies text up to a brace, looks up the name between the braces and goes on after the closing
  // one. With x mapped to 1, "a{x}b" finds open = 1 and close = 3, appends "a" and "1", and
  // resumes at 4. Inserted values are not scanned again, so a brace inside a value stays as it is.
  Text out;
  out.reserve(tpl.size() + 256);
  for (size_t i = 0; i < tpl.size();) {
    const size_t open = tpl.find(L'{', i);
    const size_t close = open == Text::npos ? Text::npos : tpl.find(L'}', open);
    // With no opening brace left, or one that is not closed, the rest of the template is copied
    // literally and the loop ends.
    if (close == Text::npos) {
      out.append(tpl, i, Text::npos);
      break;
    }
    out.append(tpl, i, open - i);
    const auto it = values.find(tpl.substr(open + 1, close - open - 1));
    if (it != values.end()) out += it->second;
    i = close + 1;
  }
  return out;
}

// Allocated but unfilled elements in bytes. It needs capacity() >= count(), and takes the element
// size from the type of data() without reading any element, so an empty array is fine.
template <class T>
int64_t SpareBytes(const T& a) {
  return int64_t(a.capacity() - a.count()) * int64_t(sizeof(*a.data()));
}

}  // namespace

Text FormatFileSize(int64_t bytes) { return tolvar_file::FormatFileSize(bytes); }

MemoryFigures CollectDatabaseFigures(const rg_WenJianShuJuKu& db) {
  MemoryFigures f;
  const int64_t stride = db.RowStride();
  // Counted first because the file count and the queue's byte figure below both derive from it.
  f.freeQueueCount = static_cast<int64_t>(db.FreeSlots().size());
  f.fileCount = db.RowCount() - f.freeQueueCount;
  f.table = int64_t(db.RowCount()) * stride;
  // Whole pages minus the rows handed out. The row count still includes freed slots, so those
  // bytes stay in the table figure and show up in the free-slot queue's count rather than here.
  f.tableFree = int64_t(db.PageCount()) * kRowsPerPage * stride - f.table;
  // An empty map counts as 0 whatever buckets it has; otherwise each bucket is taken as 8 bytes.
  // The bit array's storage is added in both cases.
  f.alias = (db.AliasMap().empty() ? 0 : int64_t(db.AliasMap().bucket_count()) * 8) +
            zem::dbfile::RowStoreAccess::AliasBits(db).StorageBytes();
  f.defaultOrder = db.defaultOrderIds.CapacityBytes();
  f.defaultOrderFree = SpareBytes(db.defaultOrderIds);
  const auto& nameRows = db.nameRows;
  // Summed over the three arrays of this structure. FormatMemoryReport has no line for this pair
  // and leaves it out of both totals.
  f.nameRows = nameRows.firsts.CapacityBytes() + nameRows.runs.CapacityBytes() + nameRows.many.CapacityBytes();
  f.nameRowsFree = SpareBytes(nameRows.firsts) + SpareBytes(nameRows.runs) + SpareBytes(nameRows.many);
  f.valuePool = db.ValuePool().ReservedBytes();
  f.valuePoolFree = db.ValuePool().FreeBytes();
  const auto& children = db.ChildIndex();
  f.childIndex = children.PagePool().ReservedBytes() + children.NextSiblings().CapacityBytes() +
                 children.PageCounts().CapacityBytes() + children.PageCapacities().CapacityBytes() +
                 children.DirectoryBits().StorageBytes() + children.Pages().CapacityBytes() +
                 children.NameTables().Bytes();  // the large folders' name tables, built by lookups
  // The directory bits in use are rounded up to whole bytes before they are taken from the
  // storage: a bound of 10 needs (10 + 7) / 8 = 2 bytes, so 8 bytes of storage would leave 6
  // spare. The name tables add to the holding above but have no spare part here.
  f.childIndexFree = children.PagePool().FreeBytes() + (children.DirectoryBits().StorageBytes() - (int64_t(children.DirectoryBound()) + 7) / 8) +
                     SpareBytes(children.NextSiblings()) + SpareBytes(children.PageCounts()) +
                     SpareBytes(children.PageCapacities()) + SpareBytes(children.Pages());
  // Four bytes per queued id, the payload alone without the deque's own blocks.
  f.freeQueue = 4 * f.freeQueueCount;
  const auto& names = db.NameStore();
  f.namePool = names.Pool().ReservedBytes();
  f.namePoolFree = names.Pool().FreeBytes();
  f.nameArrays = 8 * int64_t(names.Names().capacity()) + 8 * int64_t(names.Features().capacity());
  // Both arrays are taken at 8 bytes an element, so capacity minus count on each side gives the
  // spare part of the sum above.
  f.nameArraysFree = f.nameArrays - 8 * int64_t(names.Names().count()) - 8 * int64_t(names.Features().count());
  f.sortedIndex = 4 * int64_t(names.Sorted().Positions().capacity());
  f.sortedIndexFree = f.sortedIndex - 4 * int64_t(names.Sorted().count());
  f.dirNumbers = db.DirNumberIndex().Ids().CapacityBytes();
  f.dirNumbersFree = SpareBytes(db.DirNumberIndex().Ids());
  return f;
}

// Fills a map from placeholder name to text, then lets FillTemplate place the values. A key must
// match the name in kTemplate character for character: a placeholder without a value vanishes from
// the report without an error.
Text FormatMemoryReport(const MemoryFigures& f) {
  std::map<Text, Text> v;
  auto size = [&](const wchar_t* key, int64_t bytes) { v[key] = FormatFileSize(bytes); };
  auto integer = [&](const wchar_t* key, int64_t n) { v[key] = std::to_wstring(n); };
  integer(L"文件数量", f.fileCount);
  integer(L"平台位数", 64);
  size(L"数据表占用", f.table);
  size(L"剩余数据表占用", f.tableFree);
  size(L"别名占用", f.alias);
  size(L"默认查询顺序", f.defaultOrder);
  size(L"剩余默认查询顺序", f.defaultOrderFree);
  size(L"数据内存池", f.valuePool);
  size(L"剩余数据内存池", f.valuePoolFree);
  size(L"父目录子链索引", f.childIndex);
  size(L"剩余父目录子链索引", f.childIndexFree);
  size(L"空ID复用队列", f.freeQueue);
  integer(L"空ID数量", f.freeQueueCount);
  size(L"文件名占用", f.namePool);
  size(L"剩余文件名", f.namePoolFree);
  size(L"文件名数组类", f.nameArrays);
  size(L"剩余文件名数组类", f.nameArraysFree);
  size(L"文件名倒排索引数组", f.sortedIndex);
  size(L"剩余文件名倒排索引数组", f.sortedIndexFree);
  integer(L"同步队列积压文件数", f.syncBacklog);
  size(L"文件编号映射表", f.dirNumbers);
  size(L"剩余文件编号映射表", f.dirNumbersFree);
  integer(L"搜索结果对象数", f.resultCount);
  size(L"结果ID数组", f.resultIds);
  size(L"查询顺序数组", f.resultOrders);
  size(L"图标缓存", f.iconCache);
  integer(L"图标数量", f.iconCount);
  // The total adds byte figures only; the counts of files, results, icons, free slots and backlog
  // stay out. A new structure with its own line must be added here too, or the total no longer
  // matches the lines above.
  size(L"总占用", f.table + f.alias + f.defaultOrder + f.valuePool + f.childIndex + f.freeQueue + f.namePool +
                      f.nameArrays + f.sortedIndex + f.dirNumbers + f.resultIds + f.resultOrders + f.iconCache);
  // Shorter than the sum above because the alias data, free-slot queue, result arrays and icon
  // cache have no spare figure.
  size(L"总剩余", f.tableFree + f.defaultOrderFree + f.valuePoolFree + f.childIndexFree + f.namePoolFree +
                      f.nameArraysFree + f.sortedIndexFree + f.dirNumbersFree);
  return FillTemplate(TemplateText(), v);
}

}  // namespace rg_Zemlok_ShuJuKu
