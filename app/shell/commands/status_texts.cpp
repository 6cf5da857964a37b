// Status texts of a search: the count after it (the aggregate forms from the
// views) and its progress while it runs.
#include "app/shell/commands/commands.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"

// The views' aggregate result (app/views).
bool ZemResultIsAggregate();
std::wstring ZemAggregateStatusCountText();

void ZemStatusCountText(int count) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->rowCount = count;
  if (ZemResultIsAggregate()) {
    w->statusText = ZemAggregateStatusCountText();
    return;
  }
  ZemSetStatusKey(w, L"状态栏.共N项", ZemFormatLargeCount(count));
}

std::wstring ZemStatusSearchText(ZemSearchWindow* w) {
  const bool content = w && w->contentSearch;
  if (!w || w->shared->progressProcessed.load() <= 0)
    return ZemTr(content ? L"状态栏.正在搜索内容" : L"状态栏.正在搜索");
  return ZemFormat(ZemTr(content ? L"状态栏.搜索内容进度" : L"状态栏.搜索进度"),
                   ZemFormatLargeCount(w->shared->progressProcessed.load()),
                   ZemFormatLargeCount(w->shared->progressTotal.load()),
                   ZemFormatLargeCount(w->shared->progressFound.load()));
}
