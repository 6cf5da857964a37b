/* The contract header as a C translation unit: its layout checks hold in C. */
#include "sdk/zemplugin.h"

int ZemProbeContractC(void) { return (int)sizeof(ZemHostApi); }
