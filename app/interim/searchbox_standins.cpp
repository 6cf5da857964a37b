// Stand-ins for the search box's neighbours not built yet
// (app/searchbox/neighbours.h): no plug-ins. Goes when the plug-in host
// serves the tag request.
#include "app/searchbox/neighbours.h"
#include "app/searchbox/searchbox.h"
#include "app/shell/model/search_window.h"

// ---- Plug-in host ----
bool ZemPluginTagRequest(const std::wstring&, const std::string&, std::string* reply) {
  if (reply) reply->clear();
  return false;
}

