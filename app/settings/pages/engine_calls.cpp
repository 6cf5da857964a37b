// The pages' engine table and the built-in page table.
#include "app/settings/pages/pages.h"
#include "app/core/bridge/bridge.h"

namespace {
ZemSetEngineCalls g_calls;
bool g_replaced = false;
}  // namespace

const ZemSetEngineCalls& ZemSetEngine() { return g_calls; }

void ZemSetSetEngineForTests(const ZemSetEngineCalls* calls) {
  g_calls = calls ? *calls : ZemSetEngineCalls();
  g_replaced = calls != nullptr;
}

zem_engine* ZemSetEngineHandle() {
  if (g_calls.engine) return g_calls.engine();
  return g_replaced ? nullptr : ZemEngine();
}

ZemSetPageBuilderFn ZemSetBuiltInPage(int pageId) {
  switch (pageId) {
    case 0: return &ZemSetBuildGeneralPage;
    case 1: return &ZemSetBuildGuidePage;
    case 2: return &ZemSetBuildWindowPage;
    case 3: return &ZemSetBuildAppearancePage;
    case 4: return &ZemSetBuildListPage;
    case 5: return &ZemSetBuildMatchingPage;
    case 6: return &ZemSetBuildOpeningPage;
    case 7: return &ZemSetBuildProfilesPage;
    case 8: return &ZemSetBuildIndexPage;
    case 9: return &ZemSetBuildReadLimitsPage;
    case 10: return &ZemSetBuildTablesPage;
    case 11: return &ZemSetBuildFavoritesPage;
    case 12: return &ZemSetBuildMemoryPage;
    case 14: return &ZemSetBuildAboutPage;
    default: return nullptr;
  }
}
