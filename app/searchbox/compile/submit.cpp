// Submission of the current window's chain (first step: nothing is sent
// until the stage builder lands).
#include "app/searchbox/searchbox.h"

bool ZemRunSearch(const std::wstring&, bool) { return false; }
