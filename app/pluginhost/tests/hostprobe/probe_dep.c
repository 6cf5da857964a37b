/* A dependency of hostprobe_baddep; the tests place it (or leave it out). */
__declspec(dllexport) int ZemProbeDep(void) { return 1; }
