// The user-data tables: Filter.json, Alias.json, the content-read rules and
// the engine's timing switches.
#include "app/config/user_data.h"

#include <map>

#include "app/config/config_host.h"
#include "app/config/config_model.h"
#include "app/config/sentence_data.h"
#include "app/config/settings_files.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"

namespace {

using picojson::array;
using picojson::object;
using picojson::value;

ZemFileReadRuleSet g_rules;
// Decides the direction in ZemApplyReadLimitRules: set, the program's rules go to the engine;
// unset, the engine's are fetched and the mark is set.
bool g_rulesFromConfig = false;
// While a legacy mark is set, SendTableFile sends its table a second time with both flags on. It
// falls when that send is accepted or when there is no table to send.
bool g_legacyFilter = false;
bool g_legacyAlias = false;

constexpr int kJobTypeGroups = 4;
constexpr int kJobAliases = 5;
constexpr int kErrorUnreadableText = 30;

// Null and texts under two bytes are turned away before the parser, as the shortest object or
// array is already two bytes long. Success says nothing about the top-level type, which callers
// check themselves.
bool ParseGuarded(const char* utf8, value* out) {
  if (!utf8) return false;
  std::string text(utf8);
  if (text.size() < 2) return false;
  std::string err;
  *out = ZemParseJson(text, &err);
  return err.empty();
}

// The file is written before the job is submitted, so a table handed to the queue is also on disk
// for the next start.
int SaveTable(const wchar_t* fileName, const std::string& json, int jobKind) {
  if (!ZemWriteFileAtomic(ZemConfigDir(fileName), json)) {
    ZemHost().SettingsWindowWarning(ZemTr(L"错误.表格保存失败"));
    return 2;
  }
  return ZemHost().SubmitTableJob(jobKind, json);
}

using TableSetter = bool (ZemConfigEngine::*)(const std::string&, bool, bool, int*);

// One table file at start. A file the engine refuses as unreadable is kept
// as <name>.bad, so that a later save of the edited table cannot lose it.
void SendTableFile(ZemConfigEngine* engine, const wchar_t* fileName, TableSetter set,
                   bool* legacyMark, std::string (*repair)(const std::string&) = nullptr) {
  std::wstring path = ZemConfigDir(fileName);
  std::string raw;
  std::string text;
  // A read that fails leaves the text empty and so ends like a missing table. raw keeps the byte
  // order mark, so that a .bad copy matches the file byte for byte.
  if (ZemReadFile(path, &raw, 0)) text = raw;
  ZemStripBom(&text);
  if (text.empty()) {
    *legacyMark = false;
    return;
  }
  // A file written the wrong way round is read as written and written back once.
  if (repair) {
    // The repaired text is adopted only once it is on disk. If the write fails, the text goes out
    // as it was and the next start tries again.
    std::string repaired = repair(text);
    if (!repaired.empty() && ZemWriteFileAtomic(path, repaired)) raw = text = std::move(repaired);
  }
  int error = 0;
  if (!(engine->*set)(text, false, false, &error)) {
    // Other errors, such as 35 for busy, say nothing against the text, so no copy is made. The
    // legacy mark stays in either case.
    if (error == kErrorUnreadableText) ZemWriteFileAtomic(path + L".bad", raw);
    return;
  }
  // Reached only after the plain send was accepted. A refusal here keeps the mark.
  if (*legacyMark && (engine->*set)(text, true, true, &error)) *legacyMark = false;
}

// Null for an unknown kind is how ZemTogglePerfSwitch rejects it. ZemApplyPerfSwitches
// dereferences the result unchecked, so its loop must stay within the kinds listed here.
bool* RememberedPerf(int kind) {
  ZemGlobalSettings& g = ZemGlobals();
  switch (kind) {
    case 0: return &g.perfLoadSave;
    case 1: return &g.perfScan;
    case 2: return &g.perfSync;
    default: return nullptr;
  }
}

}  // namespace

ZemFileReadRuleSet& ZemReadRules() { return g_rules; }
bool& ZemRulesFromConfigMark() { return g_rulesFromConfig; }
bool& ZemLegacyFilterMark() { return g_legacyFilter; }
bool& ZemLegacyAliasMark() { return g_legacyAlias; }

std::string ZemTypeGroupsToJson(const std::vector<ZemTypeGroup>& groups) {
  array list;
  for (const ZemTypeGroup& g : groups) {
    object o;
    o["名称"] = ZemJsonText(g.name);
    o["类型"] = ZemJsonInt(g.type);
    o["后缀"] = ZemJsonText(g.extensions);
    list.emplace_back(std::move(o));
  }
  return ZemJsonPretty(value(std::move(list)));
}

std::string ZemAliasesToJson(const std::vector<ZemAliasEntry>& aliases) {
  object o;
  // Keyed by path, so a later entry for the same path replaces the earlier one, while entries
  // sharing an alias stay apart.
  for (const ZemAliasEntry& a : aliases) o[ZemWideToUtf8(a.path)] = ZemJsonText(a.alias);
  return ZemJsonPretty(value(std::move(o)));
}

// The output is emptied before parsing, so after a failure it holds no groups from an earlier
// call. Elements that are no objects are skipped; missing members take empty text or 0.
bool ZemParseTypeGroups(const char* utf8, std::vector<ZemTypeGroup>* out) {
  out->clear();
  value v;
  if (!ParseGuarded(utf8, &v) || !v.is<array>()) return false;
  for (const value& e : v.get<array>()) {
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    out->push_back({ZemJsonGetString(o, "名称", L""), ZemJsonGetString(o, "后缀", L""),
                    ZemJsonGetInt(o, "类型", 0)});
  }
  return true;
}

bool ZemParseAliases(const char* utf8, std::vector<ZemAliasEntry>* out) {
  out->clear();
  value v;
  if (!ParseGuarded(utf8, &v) || !v.is<object>()) return false;
  for (const auto& [path, alias] : v.get<object>()) {
    if (alias.is<std::string>()) {
      out->push_back({ZemUtf8ToWide(alias.get<std::string>()), ZemUtf8ToWide(path)});
    }
  }
  return true;
}

namespace {

// What the engine matches an alias key against: a drive, a folder
// separator, or a placeholder such as <系统盘>.
bool LooksLikePathPattern(const std::string& text) {
  if (text.find_first_of("\\/:") != std::string::npos) return true;
  // Catches a placeholder with no separator after it, such as <系统盘> alone. The length test keeps a
  // bare "<>" out.
  return text.size() > 2 && text[0] == '<' && text.find('>') != std::string::npos;
}

}  // namespace

std::string ZemAliasTextTheRightWayRound(const std::string& text) {
  value v;
  if (!ParseGuarded(text.c_str(), &v) || !v.is<object>()) return {};
  object fixed;
  bool turned = false;
  // First pass, the turned members. Should two aliases name the same path, as in
  // {"a":"C:\\x","b":"C:\\x"}, the later name in byte order wins, here b.
  for (const auto& [key, member] : v.get<object>()) {
    if (member.is<std::string>() && !LooksLikePathPattern(key) && LooksLikePathPattern(member.get<std::string>())) {
      fixed[member.get<std::string>()] = value(key);
      turned = true;
    }
  }
  if (!turned) return {};
  // Second pass, the members kept as they are. emplace does not overwrite, so a turned row wins
  // over a kept one with the same path: {"work":"C:\\a","C:\\a":""} ends as {"C:\\a":"work"}.
  for (const auto& [key, member] : v.get<object>())
    if (!(member.is<std::string>() && !LooksLikePathPattern(key) && LooksLikePathPattern(member.get<std::string>())))
      fixed.emplace(key, member);
  return ZemJsonPretty(value(std::move(fixed)));
}

int ZemSaveTypeGroups(const std::vector<ZemTypeGroup>& groups) {
  return SaveTable(L"Filter.json", ZemTypeGroupsToJson(groups), kJobTypeGroups);
}

int ZemSaveAliases(const std::vector<ZemAliasEntry>& aliases) {
  return SaveTable(L"Alias.json", ZemAliasesToJson(aliases), kJobAliases);
}

// Asks the engine rather than the file. Text that does not parse leaves the list empty, just as a
// missing engine does.
void ZemLoadTypeGroups(std::vector<ZemTypeGroup>* out) {
  out->clear();
  ZemConfigEngine* engine = ZemEngineCalls();
  if (!engine) return;
  std::string text = engine->GetFilterJson();
  ZemParseTypeGroups(text.c_str(), out);
}

value ZemReadRuleToJson(const ZemFileReadRule& rule) {
  object o;
  o["通配符"] = ZemJsonText(rule.wildcard);
  o["说明"] = ZemJsonText(rule.description);
  if (rule.sizeLimitMb > 0) o["限制大小"] = ZemJsonInt(rule.sizeLimitMb);
  return value(std::move(o));
}

value ZemReadRulesToJson(const ZemFileReadRuleSet& set) {
  array allow, block;
  for (const ZemFileReadRule& r : set.allow) allow.push_back(ZemReadRuleToJson(r));
  for (const ZemFileReadRule& r : set.block) block.push_back(ZemReadRuleToJson(r));
  object o;
  o["白名单"] = value(std::move(allow));
  o["黑名单"] = value(std::move(block));
  o["读取大小限制"] = ZemJsonInt(set.readLimitMb);
  return value(std::move(o));
}

void ZemParseReadRuleList(const value& v, std::vector<ZemFileReadRule>* out) {
  out->clear();
  if (!v.is<array>()) return;
  for (const value& e : v.get<array>()) {
    // Counts the rules kept so far, not the elements read, so skipped elements do not use up the
    // cap.
    if (out->size() >= static_cast<size_t>(kZemMaxReadRules)) break;
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    ZemFileReadRule r;
    r.wildcard = ZemJsonGetString(o, "通配符", L"");
    if (r.wildcard.empty()) continue;
    r.description = ZemJsonGetString(o, "说明", L"");
    int size = ZemJsonGetInt(o, "限制大小", 0);
    // A size outside 1 to 1024 is not clamped but becomes 0, no limit: 2000 gives 0, 1024 stays.
    r.sizeLimitMb = size >= 1 && size <= 1024 ? size : 0;
    out->push_back(std::move(r));
  }
}

// Writes straight into the global set. A missing list empties its counterpart, whereas a missing
// limit keeps the current one; a limit outside 0 to 1024 falls back to 2.
void ZemParseReadRules(const object& obj) {
  const value* allow = ZemJsonMember(obj, "白名单");
  if (allow) ZemParseReadRuleList(*allow, &g_rules.allow);
  else g_rules.allow.clear();
  const value* block = ZemJsonMember(obj, "黑名单");
  if (block) ZemParseReadRuleList(*block, &g_rules.block);
  else g_rules.block.clear();
  int limit = ZemJsonGetInt(obj, "读取大小限制", g_rules.readLimitMb);
  g_rules.readLimitMb = limit >= 0 && limit <= 1024 ? limit : 2;
}

bool ZemSendReadRules(const ZemFileReadRuleSet* set) {
  ZemConfigEngine* engine = ZemEngineCalls();
  if (!engine) return false;
  return engine->SetFileReadLimitJson(ZemReadRulesToJson(set ? *set : g_rules).serialize());
}

bool ZemFetchReadRules() {
  ZemConfigEngine* engine = ZemEngineCalls();
  if (!engine) return false;
  std::string err;
  value v = ZemParseJson(engine->GetFileReadLimitJson(), &err);
  // Checked before anything is parsed into the global set, so a refused text leaves the rules as
  // they were.
  if (!err.empty() || !v.is<object>()) return false;
  ZemParseReadRules(v.get<object>());
  return true;
}

// The first successful fetch sets the mark, so later calls send the adopted rules, including
// changes made since. A failed fetch leaves the mark off.
void ZemApplyReadLimitRules() {
  if (g_rulesFromConfig) ZemSendReadRules();
  else if (ZemFetchReadRules()) g_rulesFromConfig = true;
}

void ZemApplyPerfSwitches() {
  ZemConfigEngine* engine = ZemEngineCalls();
  if (!engine) return;
  for (int kind = 0; kind < 3; ++kind) engine->SetPerfSwitch(kind, *RememberedPerf(kind));
}

bool ZemTogglePerfSwitch(int kind) {
  ZemConfigEngine* engine = ZemEngineCalls();
  bool* remembered = RememberedPerf(kind);
  if (!engine || !remembered) return false;
  // Starts from the engine's state, which may differ from the remembered one. A refusal returns
  // before the setting and the configuration file are touched.
  bool next = !engine->IsPerfSwitch(kind);
  if (!engine->SetPerfSwitch(kind, next)) return false;
  *remembered = next;
  ZemSaveConfig();
  return true;
}

// The trigger dictionary and the favourites come before the engine check, so they load even
// without an engine. The tables go last, after folder sizes, rules and switches.
void ZemLoadUserData() {
  ZemLoadTriggerDictionary();
  ZemLoadFavorites();
  ZemConfigEngine* engine = ZemEngineCalls();
  if (!engine) return;
  if (!engine->IsParentSizeSync()) engine->SetParentSizeSync(true);
  ZemApplyReadLimitRules();
  ZemApplyPerfSwitches();
  SendTableFile(engine, L"Filter.json", &ZemConfigEngine::SetFilterJson, &g_legacyFilter);
  SendTableFile(engine, L"Alias.json", &ZemConfigEngine::SetAliasJson, &g_legacyAlias, ZemAliasTextTheRightWayRound);
}
