#include "app/searchbox/sentence/snapshot.h"

#include <atomic>

#include "app/searchbox/compile/compilers.h"
#include "app/searchbox/searchbox.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "zemlok.h"

namespace {

std::shared_ptr<const ZemSentenceSnapshot>& Published() {
  static auto* p = new std::shared_ptr<const ZemSentenceSnapshot>(std::make_shared<ZemSentenceSnapshot>());
  return *p;
}
// A plain pointer: no destructor runs at thread exit.
thread_local const ZemSentenceSnapshot* t_inUse = nullptr;

}  // namespace

void ZemSentenceSnapshotPublish() {
  if (t_inUse) return;
  auto s = std::make_shared<ZemSentenceSnapshot>();
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  s->searchMode = w ? w->searchMode : 0;
  ZemCategoryNames(&s->categories);
  ZemSortFieldNames(&s->sortFields);
  zem_engine* engine = ZemEngine();
  for (const ZemDimDef& d : ZEM_DIMS) {
    s->titles[d.id] = ZemDimTitle(d.id);
    if (d.field) s->fields[d.field] = !engine || zem_db_IsFieldEnabled(engine, d.field) != 0;
  }
  if (engine) s->fields["别名"] = zem_db_IsFieldEnabled(engine, "别名") != 0;
  std::atomic_store(&Published(), std::shared_ptr<const ZemSentenceSnapshot>(std::move(s)));
}

std::shared_ptr<const ZemSentenceSnapshot> ZemSentenceSnapshotLatest() { return std::atomic_load(&Published()); }

const ZemSentenceSnapshot* ZemSentenceSnapshotInUse() { return t_inUse; }

ZemSentenceSnapshotScope::ZemSentenceSnapshotScope(const ZemSentenceSnapshot* snapshot) : previous_(t_inUse) {
  t_inUse = snapshot;
}
ZemSentenceSnapshotScope::~ZemSentenceSnapshotScope() { t_inUse = previous_; }
