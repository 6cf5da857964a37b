// Interim painting of the result list over the views' list model (rows,
// offsets, selection and row details), and the status strip: one line per
// row with name, folder and size, for the rows on screen only.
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

void ZemListPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  HDC dc = ZemFrameDc();
  if (!w || !dc) return;
  RECT area = ToRect(w->layout.listRect);
  Fill(dc, area, kBack);
  int width = area.right - area.left;
  int nameW = width * 34 / 100, sizeW = static_cast<int>(ZemScale(110));
  int pad = static_cast<int>(ZemScale(12));
  HGDIOBJ old = SelectObject(dc, UiFont(static_cast<int>(ZemScale(13))));
  RECT head = ToRect(w->layout.listHeaderRect);
  if (head.bottom > head.top) {
    Fill(dc, head, kBar);
    RECT headLine{head.left, head.bottom - 1, head.right, head.bottom};
    Fill(dc, headLine, kLine);
    Text(dc, RECT{head.left + pad, head.top, head.left + nameW, head.bottom}, ZemTr(L"列.名称"), kMuted);
    Text(dc, RECT{head.left + nameW + pad, head.top, head.right - sizeW - pad, head.bottom}, ZemTr(L"列.文件夹"),
         kMuted);
    Text(dc, RECT{head.right - sizeW, head.top, head.right - pad, head.bottom}, ZemTr(L"列.大小"), kMuted, DT_RIGHT);
  }
  // Rows of the views' list model: one line per row whatever the view.
  ZemListClampScroll();
  double rh = ZemRowHeight();
  double offset = w->listView.verticalOffset;
  int32_t rows = ZemListRowCount();
  int32_t first = ZemRowAtContentY(offset);
  int32_t last = first < 0 ? -1 : ZemRowAtContentY(offset + (area.bottom - area.top) - 1);
  if (first >= 0 && last < 0) last = rows - 1;
  w->shared->firstVisibleRow.store(first < 0 ? 0 : first);
  w->shared->lastVisibleRow.store(last);
  bool snapshot = ZemSnapshotActive();
  int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  for (int32_t r = first; first >= 0 && r <= last; ++r) {
    int top = area.top + static_cast<int>(r * rh - offset);
    RECT row{area.left, top, area.right, top + static_cast<int>(rh)};
    if (ZemSnapshotIsSelected(r) || r == w->listFocusedRow) Fill(dc, row, kSelect);
    ZemRowDetails* d = ZemGetRowDetailsFor(r, snapshot ? ZemSnapshotFileId(r) : ZemRowFileId(r));
    if (!d) continue;
    std::wstring size = (d->attributes & FILE_ATTRIBUTE_DIRECTORY) ? std::wstring() : ZemCellText("文件大小", *d);
    Text(dc, RECT{row.left + pad, row.top, row.left + nameW, row.bottom}, d->name, kText);
    Text(dc, RECT{row.left + nameW + pad, row.top, row.right - sizeW - pad, row.bottom}, d->parentPath, kMuted,
         DT_PATH_ELLIPSIS);
    Text(dc, RECT{row.right - sizeW, row.top, row.right - pad, row.bottom}, size, kMuted, DT_RIGHT);
  }
  RestoreDC(dc, saved);
  SelectObject(dc, old);
}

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
