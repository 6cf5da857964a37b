// Stand-ins for the search box's neighbours not built yet
// (app/searchbox/neighbours.h): no plug-ins, no regex wording; the later
// parts of the search box as the minimum the interim box needs. Each goes
// when its subsystem lands.
#include "app/searchbox/neighbours.h"
#include "app/searchbox/searchbox.h"
#include "app/shell/model/search_window.h"

// ---- Plug-in host ----
bool ZemPluginTagRequest(const std::wstring&, const std::string&, std::string* reply) {
  if (reply) reply->clear();
  return false;
}

// ---- Sentence splitter ----
bool ZemContainsInnerToChips(const ZemContainsTerm&, ZemChipList* chips, int32_t, const std::vector<std::wstring>&) {
  if (chips) chips->clear();
  return false;
}

