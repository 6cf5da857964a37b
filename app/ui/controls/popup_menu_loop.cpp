// The popup menu's keys for a message loop holding its MSG without the
// window headers. Alone in its file, so a test program that answers it
// itself does not link this one.
#include "app/base/win32.h"
#include "app/ui/controls/popup_menu.h"

bool ZemPopupMenuPreTranslate(void* message) { return ZemPopupMenuPreTranslate(static_cast<const MSG*>(message)); }
