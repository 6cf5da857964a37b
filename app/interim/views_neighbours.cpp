// Stand-ins for what the views ask of neighbours not built yet: no
// statistics labels, no rename box, the window's own content flag, no cut rows.
#include "app/views/neighbours.h"

void ZemStatColumnLabels(std::vector<std::wstring>* labels) { labels->clear(); }
int32_t ZemRenameRow() { return -1; }
bool ZemIsContentSearch() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w && w->contentSearch;
}
void ZemCutRowsClear() {}
