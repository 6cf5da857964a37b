// Interim status texts of the result list: the count and the search progress.
#include <vector>

#include "app/interim/interim_paint.h"
#include "app/interim/neighbours.h"
#include "app/shell/bridge/bridge.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/shell/scale.h"
#include "app/shell/window/main_window.h"
#include "app/views/views.h"
#include "zemlok.h"

using namespace interim;

void ZemStatusCountText(int count) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->rowCount = count;
  w->statusText = ZemFormat(ZemTr(L"状态栏.共N项"), ZemFormatLargeCount(count));
}

std::wstring ZemStatusSearchText(ZemSearchWindow* w) {
  if (!w || w->shared->progressProcessed.load() <= 0) return ZemTr(L"状态栏.正在搜索");
  return ZemFormat(ZemTr(L"状态栏.搜索进度"), ZemFormatLargeCount(w->shared->progressProcessed.load()),
                   ZemFormatLargeCount(w->shared->progressTotal.load()),
                   ZemFormatLargeCount(w->shared->progressFound.load()));
}
