// A recording fake of the search box's neighbours (app/searchbox/sentence/contains_chips.h,
// the plug-in host's records): a scripted plug-in registry and tag-request
// replies, scripted group values, sentence splits and chip makers, and the
// later search-box calls recorded in order (with the shell fake's calls,
// FakeCalls()).
#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/pluginhost/pluginhost.h"
#include "app/searchbox/sentence/contains_chips.h"

struct FakePlugin {
  ZemPluginInfo info;
  std::vector<ZemHostedTag> tags;
  bool exportsTagRequest = true;
  bool infoFails = false;
};

struct FakeHost {
  std::vector<FakePlugin> plugins;
  // Tag requests: every request text, and the scripted replies (by call
  // order; an empty optional list answers false).
  std::vector<std::string> requests;
  std::vector<std::pair<bool, std::string>> replies;
  size_t nextReply = 0;
  std::map<std::wstring, std::wstring> regexPlain;
  std::function<bool(const std::wstring&, ZemChipList*, std::wstring*, int32_t*, const ZemSplitOptions&)> split;
  std::function<bool(const ZemContainsTerm&, ZemChipList*)> innerChips;
};

FakeHost& Host();
// Clears the host's script and the recorded calls.
void FakeHostReset();
ZemHostedTag MakeTag(const std::wstring& id, const std::wstring& label, std::vector<std::wstring> aliases = {});
FakePlugin MakePlugin(const std::wstring& id, std::vector<ZemHostedTag> tags);
