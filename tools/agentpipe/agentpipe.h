// agentpipe: relays newline-delimited JSON-RPC between the standard streams
// and agentgate's /mcp endpoint over loopback HTTP.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct BridgeOptions {
  std::string host = "127.0.0.1";
  uint16_t port = 17624;
  std::string path = "/mcp";
  std::string token;  // empty: no X-Token header
};

struct ParsedArgs {
  BridgeOptions options;
  bool help = false;
  std::vector<std::string> log;  // stderr texts, without the "[agentpipe] " prefix
};

extern const char kHelpText[];

// args are UTF-8; envToken is TOLVAR_MCP_TOKEN (nullptr when unset).
ParsedArgs ParseArgs(const std::vector<std::string>& args, const char* envToken);

// Collects input blocks and hands out complete lines (line feed removed).
// Only the newly appended block is searched for a line feed.
class LineSplitter {
 public:
  template <class F>
  void Feed(const char* data, size_t n, F&& onLine) {
    size_t from = pending_.size();
    pending_.append(data, n);
    size_t start = 0;
    for (;;) {
      size_t lf = pending_.find('\n', from);
      if (lf == std::string::npos) break;
      onLine(pending_.substr(start, lf - start));
      start = lf + 1;
      from = start;
    }
    if (start) pending_.erase(0, start);
  }

 private:
  std::string pending_;
};

// Drops trailing CR, space and tab; an empty result means "skip the line".
std::string TrimLineEnd(std::string line);

// A JSON object with no "id" member and a string "method".
bool IsNotification(const std::string& line);

// The line's "id" written compactly when the line is an object with one, else "null".
std::string RequestIdJson(const std::string& line);

// {"jsonrpc":"2.0","id":<id>,"error":{"code":-32000,"message":<message>}}
std::string ErrorLine(const std::string& idJson, const std::string& message);
extern const char kNoAnswerMessage[];

// Every CR and LF of a reply body as a space, trailing ones dropped.
std::string OneLine(const std::string& body);

// What the worker writes for one answered or unanswered request (status 0:
// no answer); empty means nothing is written.
std::string ReplyLine(int status, const std::string& body, const std::string& line);

// Implemented over WinHTTP.
int PostMcp(const BridgeOptions& options, const std::string& line, std::string& reply);
void LogError(const std::string& text);
