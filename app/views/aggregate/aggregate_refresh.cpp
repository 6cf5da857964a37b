// The refresh of the aggregate state when a window's search completes.
#include <algorithm>

#include "app/shell/model/search_window.h"
#include "app/views/list/engine_calls.h"
#include "app/views/neighbours.h"
#include "app/views/views.h"

void ZemAggregateRefresh() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemAggregateState& a = w->listView.aggregate;
  a.aggregate = w->result && ZemViewsEngine().result_IsSQLAggregate(w->result);
  a.groupCount = a.aggregate ? std::max(ZemViewsEngine().result_GetSQLGroupCount(w->result), 0) : 0;
  a.chart = ZemAggChartData();
  ZemPreviewChartReset();
  if (a.aggregate) {
    a.expandedGroupKeys.clear();
    w->listView.aggregateSelection.Clear();
  }
  a.groupSortKind = 0;
  ZemGroupTreeBuild(false);
  if (w->previewVisible) ZemAggChartBuild();
}
