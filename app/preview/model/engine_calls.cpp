#include "app/preview/model/engine_calls.h"

namespace {
ZemPreviewEngineCalls g_calls;
}  // namespace

const ZemPreviewEngineCalls& ZemPreviewEngine() { return g_calls; }

void ZemSetPreviewEngine(const ZemPreviewEngineCalls* calls) { g_calls = calls ? *calls : ZemPreviewEngineCalls(); }
