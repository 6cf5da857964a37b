// zem_media_double.dll: the scripted media engine for a program folder of
// the end-to-end harness.
#include "app/preview/testing/media_backend_fake.h"

extern "C" __declspec(dllexport) ZemMediaBackend* ZemMediaDoubleNew() { return ZemMediaBackendFakeNew(); }
