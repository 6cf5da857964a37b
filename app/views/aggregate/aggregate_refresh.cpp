// The refresh of the aggregate state when a window's search completes.
#include <algorithm>

#include "app/core/model/search_window.h"
#include "app/views/list/engine_calls.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

// The engine hands an aggregate without GROUP BY over as one group with no
// key text and no member list (every real group has both): that is a pure
// aggregate, shown in the status bar, not a tree of one group.
int32_t GroupCountOf(zem_result* r) {
  const ZemViewsEngineCalls& e = ZemViewsEngine();
  const int32_t n = std::max(e.result_GetSQLGroupCount(r), 0);
  if (n == 1 && e.result_GetSQLGroupMemberCount(r, 0) <= 0) {
    const char* key = e.result_GetSQLGroupKeyText(r, 0);
    if (!key || !*key) return 0;
  }
  return n;
}

}  // namespace

void ZemAggregateRefresh() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemAggregateState& a = w->listView.aggregate;
  a.aggregate = w->result && ZemViewsEngine().result_IsSQLAggregate(w->result);
  a.groupCount = a.aggregate ? GroupCountOf(w->result) : 0;
  a.chart = ZemAggChartData();
  a.groupSizes.clear();
  zem::list_up::PreviewChartReset();
  if (a.aggregate) {
    a.expandedGroupKeys.clear();
    w->listView.aggregateSelection.Clear();
  }
  a.groupSortKind = 0;
  ZemGroupTreeBuild(false);
  if (w->previewVisible) ZemAggChartBuild();
}
