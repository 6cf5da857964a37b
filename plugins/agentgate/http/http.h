// agentgate's HTTP routes behind the front door: every operation under its
// REST path and under /call?op=, the catalogue /api, the documents /doc and
// the MCP endpoint /mcp. Route is what the server's router calls.
#pragma once
#include <string>

#include "plugins/agentgate/core/core.h"

namespace agentgate {

void Route(const HttpRequestView& req, HttpReply* res);
// Runs one operation for the REST and call routes: the method and header
// rules, the arguments, InvokeOp, the reply.
void DispatchRest(const HttpRequestView& req, HttpReply* res, const OpSpec* op);
// GET /api: the whole interface as one JSON object.
std::string CatalogueJson();

}  // namespace agentgate
