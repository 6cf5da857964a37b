/*
 * Stores one route table by value; until installation, every slot is null.
 */
#include "app/views/list/list_routes.h"

namespace {
ZemListRoutes g_routes;
}  // namespace

void ZemSetListRoutes(const ZemListRoutes& routes) { g_routes = routes; }
const ZemListRoutes& ZemListRoutesInstalled() { return g_routes; }
