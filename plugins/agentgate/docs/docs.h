// The documents agentgate builds for agents: the API guide (from the
// operation table and the settings in force), the search syntax guide (with
// live lists from the engine), the live state snapshot, the engine's own
// guides, and the picking of one "## " section of a Markdown text. Every text
// is built afresh on each call.
#pragma once
#include <string>

namespace agentgate {

// The API guide; mcpVersionsJson is the MCP versions list the guide quotes.
std::string ApiGuideMarkdown(const std::string& mcpVersionsJson);
std::string SyntaxGuideMarkdown();
// {"索引":…,"窗口":…,"闸门":{…}}: get_stats and list_windows through InvokeOp.
std::string LiveStateJson();
// The engine's guides: 2 the Lua guides, 3 the SQL guide ("" when none).
std::string EngineGuideText(int number);
// The engine's file-type filter table as JSON ("" without an engine or text).
std::string EngineFilterJson();
// One section ("toc", a 1-based number, a title or part of one; ASCII case
// ignored); the whole text for an empty section. "" and *err (when given) on
// failure.
std::string PickDocSection(const std::string& text, const std::string& section, std::string* err);

}  // namespace agentgate
