// The search box's key walk over its capsules is the strip's. Alone in its
// file, so a test program that answers it itself does not link this one.
#include "app/views/frame/capsules.h"

bool ZemCapsuleKeyWalk(unsigned vk) { return ZemCapsuleStripKey(vk); }
