// The mouse code re-evaluates hover and keeps a hover trail; until it lands
// the list's calls to them do nothing.
#include "app/views/views.h"

void ZemListRehover() {}
void ZemHoverTrailClear() {}
