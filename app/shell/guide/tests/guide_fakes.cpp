// What the guide reaches of the search box, recorded.
#include "app/shell/tests/fake_neighbours.h"

void ZemSearchBoxFocus(bool on) { FakeCalls().emplace_back(on ? "ZemSearchBoxFocus(true)" : "ZemSearchBoxFocus(false)"); }
