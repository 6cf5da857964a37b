// The configuration's view of the live search windows, and the engine calls
// it makes once the engine exists.
#pragma once

typedef struct zem_engine zem_engine;

// Installs the host over the window records (before ZemLoadConfig).
void ZemInstallWindowConfigHost();
// The configuration's engine calls over the engine; null withdraws them.
void ZemSetConfigEngineFor(zem_engine* engine);
