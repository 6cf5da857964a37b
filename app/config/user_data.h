// The user-data tables the engine keeps: the file-type groups (Filter.json),
// the path aliases (Alias.json) and the content-read rules (the member
// 文件内容读取限制 of the configuration), the engine's timing switches, and
// ZemLoadUserData, which brings all user data into effect. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

struct ZemTypeGroup {
  std::wstring name;        // 名称
  std::wstring extensions;  // 后缀
  int32_t type = 0;         // 类型
};

struct ZemAliasEntry {
  std::wstring alias;
  std::wstring path;
};

struct ZemFileReadRule {
  std::wstring wildcard;     // 通配符
  std::wstring description;  // 说明
  int32_t sizeLimitMb = 0;   // 限制大小: 0 none, else 1..1024
};

struct ZemFileReadRuleSet {
  std::vector<ZemFileReadRule> allow;  // 白名单
  std::vector<ZemFileReadRule> block;  // 黑名单
  int32_t readLimitMb = 2;             // 读取大小限制: 0 none, else up to 1024
};

constexpr int kZemMaxReadRules = 512;

// The program's copy of the engine's content-read rules.
ZemFileReadRuleSet& ZemReadRules();
// Marks: rules taken from the configuration (or adopted from the engine),
// and the retired members 文件分类 and 路径别名 seen at load.
bool& ZemRulesFromConfigMark();
bool& ZemLegacyFilterMark();
bool& ZemLegacyAliasMark();

std::string ZemTypeGroupsToJson(const std::vector<ZemTypeGroup>& groups);
std::string ZemAliasesToJson(const std::vector<ZemAliasEntry>& aliases);
bool ZemParseTypeGroups(const char* utf8, std::vector<ZemTypeGroup>* out);
// Alias.json maps each path pattern to its alias (an empty alias allowed),
// as the engine's alias table does.
bool ZemParseAliases(const char* utf8, std::vector<ZemAliasEntry>* out);
// An alias text written the wrong way round ({alias: path}) turned back: each
// member whose name is no path pattern and whose value is one is turned,
// the rest kept. Empty when nothing needs turning.
std::string ZemAliasTextTheRightWayRound(const std::string& text);
// Writes the file, then hands the table to the engine through the job queue.
// 2 when the file could not be written, else what the submission returned.
int ZemSaveTypeGroups(const std::vector<ZemTypeGroup>& groups);
int ZemSaveAliases(const std::vector<ZemAliasEntry>& aliases);
// The engine's current table (empty without an engine).
void ZemLoadTypeGroups(std::vector<ZemTypeGroup>* out);

picojson::value ZemReadRuleToJson(const ZemFileReadRule& rule);
picojson::value ZemReadRulesToJson(const ZemFileReadRuleSet& set);
void ZemParseReadRuleList(const picojson::value& value, std::vector<ZemFileReadRule>* out);
// Reads the rule object into the global set.
void ZemParseReadRules(const picojson::object& obj);
// The compact JSON of the set (the global one for null) to the engine.
bool ZemSendReadRules(const ZemFileReadRuleSet* set = nullptr);
// The engine's rules into the global set; false when they do not parse.
bool ZemFetchReadRules();
void ZemApplyReadLimitRules();

void ZemApplyPerfSwitches();
// kind 0 load/save, 1 scan, 2 change sync: flips the engine's state.
bool ZemTogglePerfSwitch(int kind);

void ZemLoadUserData();
