// Interim result list and status strip: one row per result with name,
// folder and size, read through the engine for the visible rows only.
#include <vector>

#include "app/interim/interim_paint.h"
#include "app/interim/neighbours.h"
#include "app/shell/bridge/bridge.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/shell/scale.h"
#include "app/shell/window/main_window.h"
#include "zemlok.h"

using namespace interim;

namespace {

int VisibleRows(const ZemSearchWindow* w) {
  int h = static_cast<int>(w->layout.listRect.bottom - w->layout.listRect.top);
  return h > 0 ? h / RowHeight() : 0;
}

}  // namespace

void ZemListClampScroll() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  int maxTop = w->rowCount - VisibleRows(w);
  if (w->listTopRow > maxTop) w->listTopRow = maxTop;
  if (w->listTopRow < 0) w->listTopRow = 0;
}

void ZemListScrollBy(int pixels) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->listTopRow -= pixels / RowHeight();
  ZemListClampScroll();
  w->InvalidateList();
}

void ZemListScrollToRow(int row) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || row < 0) return;
  int rows = VisibleRows(w);
  if (row < w->listTopRow) w->listTopRow = row;
  else if (rows > 0 && row >= w->listTopRow + rows) w->listTopRow = row - rows + 1;
  ZemListClampScroll();
}

void ZemListSelectOnly(int row) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->listFocusedRow = row;
  w->listAnchorRow = row;
  w->InvalidateList();
}

void ZemRowCommand(unsigned vk) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || w->rowCount <= 0) return;
  int row = w->listFocusedRow;
  int page = VisibleRows(w) > 1 ? VisibleRows(w) - 1 : 1;
  switch (vk) {
    case VK_DOWN: row = row < 0 ? 0 : row + 1; break;
    case VK_UP: row = row <= 0 ? 0 : row - 1; break;
    case VK_NEXT: row = row < 0 ? page : row + page; break;
    case VK_PRIOR: row = row - page; break;
    default: return;
  }
  if (row >= w->rowCount) row = w->rowCount - 1;
  if (row < 0) row = 0;
  ZemListSelectOnly(row);
  ZemListScrollToRow(row);
}

void ZemListPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  HDC dc = ZemFrameDc();
  if (!w || !dc) return;
  RECT area = ToRect(w->layout.listRect);
  Fill(dc, area, kBack);
  int rh = RowHeight();
  int width = area.right - area.left;
  int nameW = width * 34 / 100, sizeW = static_cast<int>(ZemScale(110));
  int pad = static_cast<int>(ZemScale(12));
  HGDIOBJ old = SelectObject(dc, UiFont(static_cast<int>(ZemScale(13))));
  RECT head = ToRect(w->layout.listHeaderRect);
  if (head.bottom > head.top) {
    Fill(dc, head, kBar);
    RECT headLine{head.left, head.bottom - 1, head.right, head.bottom};
    Fill(dc, headLine, kLine);
  }
  Text(dc, RECT{head.left + pad, head.top, head.left + nameW, head.bottom}, ZemTr(L"列.名称"), kMuted);
  Text(dc, RECT{head.left + nameW + pad, head.top, head.right - sizeW - pad, head.bottom}, ZemTr(L"列.文件夹"),
       kMuted);
  Text(dc, RECT{head.right - sizeW, head.top, head.right - pad, head.bottom}, ZemTr(L"列.大小"), kMuted, DT_RIGHT);
  int rows = VisibleRows(w);
  ZemListClampScroll();
  int first = w->listTopRow;
  int n = w->rowCount - first < rows ? w->rowCount - first : rows;
  if (n < 0) n = 0;
  w->shared->firstVisibleRow.store(first);
  w->shared->lastVisibleRow.store(first + n - 1);
  std::vector<int32_t> ids(static_cast<size_t>(n > 0 ? n : 1));
  zem_engine* engine = ZemEngine();
  if (n > 0 && w->result && engine) n = zem_result_CopyFileIdsByRange(w->result, first, ids.data(), n);
  else n = 0;
  for (int i = 0; i < n; ++i) {
    int id = ids[static_cast<size_t>(i)];
    RECT row{area.left, area.top + i * rh, area.right, area.top + (i + 1) * rh};
    if (first + i == w->listFocusedRow) Fill(dc, row, kSelect);
    std::wstring name = ZemUtf8ToWide(zem_db_GetName(engine, id));
    std::wstring folder = ZemUtf8ToWide(zem_db_GetParentDirectory(engine, id));
    std::wstring size = zem_db_IsDir(engine, id) ? std::wstring()
                                                 : ZemUtf8ToWide(zem_util_FormatFileSize(zem_db_GetFileSize(engine, id)));
    Text(dc, RECT{row.left + pad, row.top, row.left + nameW, row.bottom}, name, kText);
    Text(dc, RECT{row.left + nameW + pad, row.top, row.right - sizeW - pad, row.bottom}, folder, kMuted,
         DT_PATH_ELLIPSIS);
    Text(dc, RECT{row.right - sizeW, row.top, row.right - pad, row.bottom}, size, kMuted, DT_RIGHT);
  }
  SelectObject(dc, old);
}

void ZemAggregateRefresh() {}
void ZemStatsColumnRefresh() {}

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
