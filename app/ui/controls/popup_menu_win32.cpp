// Popup menu: not built yet; showing one fails.
#include "app/ui/controls/popup_menu.h"

int ZemShowPopupMenu(HWND, ZemPoint, const std::vector<ZemMenuItem>&, float) { return 0; }
