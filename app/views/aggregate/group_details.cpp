// Group rows: the facts a group row shows.
#include "app/shell/model/search_window.h"
#include "app/views/views.h"

bool ZemGroupRowDetails(ZemRowDetails& d, int32_t group) {
  d = ZemRowDetails();
  d.kind = 1;
  d.expanded = ZemGroupIsExpanded(group);
  d.name = std::to_wstring(group);
  return false;
}
