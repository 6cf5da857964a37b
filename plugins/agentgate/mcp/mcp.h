// agentgate's MCP front end: JSON-RPC 2.0 over plain HTTP POST (no stream
// from server to client, no session), the method table, batches and the
// cancellation of calls in flight; initialize and server/discover; the
// operations offered as tools with their replies' keys in English; the
// read-only resources. Nothing is kept per client: every message brings its
// own protocol version.
#pragma once
#include <atomic>
#include <string>

#include <picojson.h>

#include "plugins/agentgate/core/core.h"

namespace agentgate {

// ---- Transport and dispatch ------------------------------------------------

struct McpReply {
  std::string body;  // empty when only notifications came
  int status = 200;
  std::string contentType = "application/json";
};

inline constexpr size_t kMcpBatchMax = 100;

// One POST /mcp body; headerVersion is MCP-Protocol-Version's value or "".
McpReply McpHandleBody(const std::string& body, const std::string& headerVersion);

struct McpMessageReply {
  std::string text;
  int status = 200;
  bool noReply = false;
};
McpMessageReply McpDispatch(const picojson::object& message, const std::string& headerVersion);

std::string McpResultEnvelope(const std::string& idText, const std::string& resultJson);
std::string McpErrorEnvelope(const std::string& idText, int code, const std::string& message);
// The version a message speaks: the header, else params._meta's, else
// params.protocolVersion; "" when none.
std::string McpMessageVersion(const picojson::object& message, const std::string& headerVersion);
std::string McpDecorateResult(const std::string& version, const std::string& resultJson);

// The calls in flight, by id text; notifications/cancelled sets the flag.
void InFlightRegister(const std::string& idText, std::atomic<bool>* flag);
void InFlightRelease(const std::string& idText);
void InFlightCancel(const std::string& idText);

// Registers one tools/call for its scope (released also when an exception passes).
class InFlightGuard {
 public:
  explicit InFlightGuard(std::string idText);
  ~InFlightGuard();
  InFlightGuard(const InFlightGuard&) = delete;
  InFlightGuard& operator=(const InFlightGuard&) = delete;
  std::atomic<bool>& flag() { return flag_; }

 private:
  std::string idText_;
  std::atomic<bool> flag_{false};
};


// ---- Session ---------------------------------------------------------------

inline constexpr const char* kMcpNewestVersion = "2026-07-28";
inline constexpr const char* kMcpDefaultVersion = "2025-06-18";

std::string McpInitialize(const std::string& requestedVersion);
std::string McpDiscover();
std::string McpCapabilitiesJson();
std::string McpServerInfoJson();
std::string McpSupportedVersionsJson();
std::string McpInstructions();

// ---- Tools -----------------------------------------------------------------

std::string McpToolsList();
// Runs one tool; *status gets the operation's status.
std::string McpToolsCall(const OpSpec* op, const picojson::object& arguments, int* status);
std::string McpPackToolResult(int status, const std::string& body, const std::string& errorText);
std::string ToolInputSchemaJson(const std::string& schemaText);
std::string ToolAnnotationsJson(const OpSpec& row);
// Chinese object keys of a JSON text renamed to English, in one pass over the
// text (values and ASCII keys untouched).
std::string TranslateReplyKeys(const std::string& jsonText);
// Logs a key the table lacks, once per key for the process.
void ReportUnmappedKey(const std::string& key);
// The limits of ReportUnmappedKey (agents choose some keys, and a plug-in
// answering plugin_message may echo theirs):
//   keys kept (and logged) for the process's life   256
//   bytes of one key; a longer one is neither kept nor logged   256
inline constexpr size_t kMaxReportedKeys = 256;
inline constexpr size_t kMaxReportedKeyBytes = 256;
// The English name of a reply key, "" when the table has none.
std::string ReplyKeyEnglish(const std::string& key);

// ---- Resources -------------------------------------------------------------

std::string McpResourcesList();
// The text of a resource path; *mimeType is set for the known paths only.
std::string McpResourcesRead(const std::string& path, std::string* mimeType);
// The URI without its query, and the last section= parameter's decoded value.
std::string SplitResourceUri(const std::string& uri, std::string* section);

}  // namespace agentgate
