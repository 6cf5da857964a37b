// The engine side of the box fixture.
#include "app/core/bridge/bridge.h"
#include "zemlok.h"

void BoxFixtureEngine(zem_engine* engine) {
  ZemSetEngine(engine);
  ZemIndexReady().store(engine != nullptr);
}

bool BoxFixtureResult(ZemSearchWindow* w) { return ZemEnsureResult(w); }
void BoxFixtureReleaseResult(ZemSearchWindow* w) { ZemReleaseResult(w); }
