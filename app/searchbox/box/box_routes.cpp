/*
 * Holds the one route table that the setter replaces and callers read.
 */
#include "app/searchbox/box/box_routes.h"

namespace {
ZemSearchBoxRoutes g_routes;
}  // namespace

void ZemSetSearchBoxRoutes(const ZemSearchBoxRoutes& routes) { g_routes = routes; }
const ZemSearchBoxRoutes& ZemSearchBoxRoutesInstalled() { return g_routes; }
