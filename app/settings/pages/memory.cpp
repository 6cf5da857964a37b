// Page 12: the memory-lock right, the index's memory, the engine's queues and
// its timing statistics; the texts it formats and its refresh signature.
#include <cstdio>

#include "app/settings/layout/layout.h"
#include "app/settings/settings_internal.h"
#include "app/settings/pages/pages.h"
#include "app/settings/pages/rows.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/notices.h"

namespace {

// The timing text of kind 0 load and save, 1 scan, 2 change tracking.
std::wstring PerfText(zem_engine* engine, int which) {
  if (!engine) return {};
  const ZemSetEngineCalls& e = ZemSetEngine();
  const char* text = which == 0   ? e.db_GetPerformanceText(engine)
                     : which == 1 ? e.db_GetScanPerformanceText(engine)
                                  : e.sync_GetPerformanceText(engine);
  return ZemEngineText(text);
}


}  // namespace

std::wstring ZemEngineText(const char* utf8) {
  if (!utf8) return {};
  std::wstring text = ZemUtf8ToWide(utf8);
  std::erase(text, L'\r');
  while (!text.empty() && (text.back() == L'\n' || text.back() == L' ')) text.pop_back();
  return text;
}

std::wstring ZemByteSizeText(int64_t bytes) {
  wchar_t buffer[40];
  if (bytes < 1024) {
    swprintf(buffer, 40, L"%lld B", static_cast<long long>(bytes));
    return buffer;
  }
  static const wchar_t* const kUnits[] = {L"KB", L"MB", L"GB", L"TB"};
  double value = static_cast<double>(bytes);
  int divisions = 0;
  while (value >= 1024 && divisions < 4) {
    value /= 1024;
    ++divisions;
  }
  swprintf(buffer, 40, L"%.1f %ls", value, kUnits[divisions - 1]);
  return buffer;
}

int64_t ZemPendingIconTotal() {
  int64_t total = 0;
  int seen = 0;
  ZemSearchWindow::ForEach([&](ZemSearchWindow* w) {
    if (seen++ >= kZemMaxWindows || !w->result || !w->shared) return;
    const int32_t id = w->shared->searchId.load();
    if (id >= 0) total += ZemSetEngine().result_GetPendingIconCount(w->result, id);
  });
  return total;
}

std::wstring ZemPerfSignature() {
  zem_engine* engine = ZemSetEngineHandle();
  if (!engine) return L"0";
  const ZemSetEngineCalls& e = ZemSetEngine();
  const std::wstring parts[] = {
      ZemEngineText(e.db_GetMemorySizeString(engine)),
      std::to_wstring(e.db_GetMemorySize(engine)),
      std::to_wstring(e.icon_GetPendingCount(engine)),
      std::to_wstring(e.sync_GetPendingCount(engine)),
      std::to_wstring(ZemPendingIconTotal()),
      std::wstring(e.db_IsPerformanceSwitch(engine) ? L"1" : L"0") + (e.db_IsScanPerformanceSwitch(engine) ? L"1" : L"0"),
      PerfText(engine, 0),
      PerfText(engine, 1),
      PerfText(engine, 2),
  };
  std::wstring signature;
  for (const std::wstring& p : parts) {
    if (!signature.empty()) signature += L'#';
    signature += p;
  }
  return signature;
}

void ZemClearPerfText(int which) {
  zem_engine* engine = ZemSetEngineHandle();
  if (!engine) return;
  const ZemSetEngineCalls& e = ZemSetEngine();
  if (which == 0)
    e.db_ClearPerformanceText(engine);
  else if (which == 1)
    e.db_ClearScanPerformanceText(engine);
  else
    e.sync_ClearPerformanceText(engine);
  ZemSettings().layoutDirty = true;
  if (HWND hwnd = ZemSettings().hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

void ZemCopyPerfText(int which) {
  const std::wstring text = PerfText(ZemSetEngineHandle(), which);
  if (!text.empty()) {
    ZemClipboardSetText(text);
    ZemSetNotice(ZemTr(L"状态栏.已复制"), 1);
  } else {
    ZemSetNotice(ZemTr(L"设置.性能.暂无数据"), 0);
  }
}

void ZemSetBuildMemoryPage() {
  zem_engine* engine = ZemSetEngineHandle();
  const ZemSetEngineCalls& e = ZemSetEngine();
  ZemSetAddCard(0, ZemTr(L"设置分类.内存"));
  const int32_t state = ZemLockPagesState();
  {
    ZemSetRowInit init;
    init.id = 392;
    init.kind = kZemSetSwitch;
    init.label = ZemTr(L"设置.内存.内存页锁定");
    init.explanation = ZemTr(L"设置.内存.内存页锁定.说明") + L"\n" + ZemTr(L"设置.内存.当前状态") +
                       ZemLockPagesStateText(state);
    init.on = state == 0 || state == 1 || state == 2;
    if (ZemSetRow* r = ZemSetAddRow(init)) r->warn = state == 2 || state == 3;
  }
  if (engine) {
    ZemPageRow(0, kZemSetNote, ZemTr(L"设置.内存.索引内存占用"),
        ZemTr(L"设置.内存.索引内存占用.值前缀") + ZemByteSizeText(e.db_GetMemorySize(engine)));
    const std::wstring report = ZemEngineText(e.db_GetMemorySizeString(engine));
    if (!report.empty())
      if (ZemSetRow* r = ZemPageRow(0, kZemSetNote, ZemTr(L"设置.内存.内存明细"), report)) r->stacked = true;
  } else {
    ZemPageRow(0, kZemSetNote, ZemTr(L"设置.内存.索引内存占用"), ZemTr(L"设置.性能.引擎未就绪"));
  }

  ZemSetAddCard(0, ZemTr(L"设置.性能.实时状态"));
  const int64_t counts[] = {engine ? e.icon_GetPendingCount(engine) : 0, engine ? e.sync_GetPendingCount(engine) : 0,
                            engine ? ZemPendingIconTotal() : 0};
  const wchar_t* const queueLabels[] = {L"设置.性能.图标任务队列", L"设置.性能.文件同步队列", L"设置.性能.当前搜索图标"};
  for (int i = 0; i < 3; ++i)
    ZemPageRow(0, kZemSetNote, ZemTr(queueLabels[i]), ZemFormat(ZemTr(L"设置.性能.待处理N"), std::to_wstring(counts[i])));

  ZemSetAddCard(0, ZemTr(L"设置.性能.统计开关"));
  struct Switch {
    int32_t id;
    const wchar_t* label;
    int32_t clearId;
  };
  static const Switch kSwitches[] = {{393, L"设置.性能.加载保存统计", 394},
                                     {395, L"设置.性能.遍历统计", 396},
                                     {398, L"设置.性能.同步统计", 397}};
  const bool on[] = {engine && e.db_IsPerformanceSwitch(engine) != 0,
                     engine && e.db_IsScanPerformanceSwitch(engine) != 0,
                     engine && e.sync_IsPerformanceSwitch(engine) != 0};
  for (int i = 0; i < 3; ++i) {
    ZemSetRowInit init;
    init.id = kSwitches[i].id;
    init.kind = kZemSetSwitch;
    init.label = ZemTr(kSwitches[i].label);
    init.explanation = ZemTr(std::wstring(kSwitches[i].label) + L".说明");
    init.on = on[i];
    init.secondaryId = kSwitches[i].clearId;
    init.secondaryText = ZemTr(L"通用词.清零");
    ZemSetAddRow(init);
  }

  ZemSetAddCard(0, ZemTr(L"设置.性能.统计明细"));
  const wchar_t* const detailLabels[] = {L"设置.性能.加载保存明细", L"设置.性能.遍历明细", L"设置.性能.同步明细"};
  for (int i = 0; i < 3; ++i) {
    std::wstring text = PerfText(engine, i);
    if (text.empty()) text = ZemTr(L"设置.性能.暂无数据");
    if (ZemSetRow* r = ZemPageRowWith(0, kZemSetNote, ZemTr(detailLabels[i]), text, {}, 1600 + i, ZemTr(L"通用词.复制"), false))
      r->stacked = true;
  }
}
