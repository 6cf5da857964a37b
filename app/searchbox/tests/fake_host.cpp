/*
 * Defines the plug-in host and sentence functions that the search box calls, each answering from
 * one scripted state object. A test fills that object through Host(), runs the code under test and
 * reads the recorded requests back. The state lives as long as the process, so a test that does
 * not start with FakeHostReset() inherits the previous script. ZemPluginTagRequest alone writes to
 * the shared call log and uses up its script as it goes.
 */
#include "app/searchbox/tests/fake_host.h"

#include "app/searchbox/searchbox.h"
#include "app/core/model/search_window.h"
#include "app/shell/tests/fake_neighbours.h"

namespace {
void Call(const char* name) { FakeCalls().emplace_back(name); }
}  // namespace

FakeHost& Host() {
  static auto* host = new FakeHost;
  return *host;
}

void FakeHostReset() {
  // Assigns over the same object, so references from Host() stay valid; pointers into its old
  // vectors do not.
  Host() = FakeHost();
  FakeReset();
}

ZemHostedTag MakeTag(const std::wstring& id, const std::wstring& label, std::vector<std::wstring> aliases) {
  ZemHostedTag t;
  t.id = id;
  t.label = label;
  // The label is the first alias: label "b" with aliases {"c"} gives {"b", "c"}. Duplicates are
  // kept.
  t.aliases.push_back(label);
  for (auto& a : aliases) t.aliases.push_back(a);
  return t;
}

FakePlugin MakePlugin(const std::wstring& id, std::vector<ZemHostedTag> tags) {
  FakePlugin p;
  p.info.id = id;
  p.info.name = id;
  p.info.enabled = true;
  p.info.validManifest = true;
  p.info.loaded = true;
  p.info.hostedSearch = true;
  p.tags = std::move(tags);
  return p;
}

int32_t ZemPluginCount() { return static_cast<int32_t>(Host().plugins.size()); }
bool ZemPluginInfoAt(int32_t index, ZemPluginInfo* out) {
  if (index < 0 || index >= ZemPluginCount() || Host().plugins[index].infoFails) return false;
  *out = Host().plugins[index].info;
  return true;
}
bool ZemPluginHostedTags(int32_t index, std::vector<ZemHostedTag>* out) {
  if (index < 0 || index >= ZemPluginCount()) return false;
  *out = Host().plugins[index].tags;
  return true;
}
bool ZemPluginExportsTagRequest(int32_t index) {
  return index >= 0 && index < ZemPluginCount() && Host().plugins[index].exportsTagRequest;
}
bool ZemPluginTagRequest(const std::wstring&, const std::string& request, std::string* reply) {
  Call("ZemPluginTagRequest");
  FakeHost& h = Host();
  h.requests.push_back(request);
  reply->clear();
  // A call past the script's end is still recorded and fails with an empty reply.
  if (h.nextReply >= h.replies.size()) return false;
  auto& r = h.replies[h.nextReply++];
  // A {false, text} entry uses its turn, but its text is dropped.
  if (r.first) *reply = r.second;
  return r.first;
}

bool ZemRegexToPlainText(int32_t, const std::wstring& regex, std::wstring* out) {
  auto it = Host().regexPlain.find(regex);
  if (it == Host().regexPlain.end()) return false;
  *out = it->second;
  return true;
}
bool ZemSplitSentence(const std::wstring& sentence, ZemChipList& chips, std::wstring* errorText, int32_t* code,
                      const std::vector<std::wstring>*, const std::vector<ZemTriggerEntry>*,
                      const ZemSplitOptions* options) {
  chips.clear();
  if (errorText) errorText->clear();
  if (code) *code = 0;
  if (!Host().split) return false;
  ZemSplitOptions none;
  std::wstring error;
  int32_t c = 0;
  // The script gets non-null pointers even where the caller passed null.
  bool ok = Host().split(sentence, &chips, &error, &c, options ? *options : none);
  if (errorText) *errorText = error;
  if (code) *code = c;
  return ok;
}
bool ZemContainsInnerToChips(const ZemContainsTerm& term, ZemChipList* chips, int32_t,
                             const std::vector<std::wstring>&) {
  chips->clear();
  return Host().innerChips && Host().innerChips(term, chips);
}

