// Making settings take effect: the scope for the engine (the bridge hands
// the match options over), the delayed search-history commit, window
// settings and column layouts as links carry them, and creating, deleting,
// resolving and running custom and plug-in search modes. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <picojson.h>

#include "app/config/config_model.h"

// {"搜索范围":[{"路径":..,"递归子目录":..}]}, or "" for an empty list.
std::string ZemScopeToJson(const std::vector<ZemScopeEntry>& scope);
void ZemApplySearchScope(ZemWindowState* window);

void ZemScheduleHistoryCommit(const std::wstring& text);
void ZemCommitHistory();
// Timer 13; false when the timer is to be killed.
bool ZemHistoryCommitTimer();

void ZemApplyWindowSettingsJson(ZemWindowState* window, const std::string& utf8);
// (struct: the views also have a function of that name.)
bool ZemApplyColumnLayoutJson(struct ZemColumnLayout* layout, const picojson::object& obj);

// Like the member getters, but they tell whether the member was there with
// the right type and leave the output alone when not.
bool ZemJsonFindBool(const picojson::object& obj, const char* key, bool* out);
bool ZemJsonFindInt(const picojson::object& obj, const char* key, int* out);
bool ZemJsonFindString(const picojson::object& obj, const char* key, std::wstring* out);

bool ZemAddSearchMode(const std::wstring& name, const std::wstring& description,
                      const std::wstring& kind, const std::wstring& templ, bool isPrivate,
                      const std::wstring& owner);
bool ZemDeleteSearchMode(const std::wstring& id);
int ZemRemoveWindowModes(const std::wstring& windowName);
int ZemPrivateModeCount(const std::wstring& windowName);
void ZemRenameModeOwner(const std::wstring& oldName, const std::wstring& newName);

std::wstring ZemPluginModeId(const std::wstring& pluginId, int mode);
bool ZemParsePluginModeId(const std::wstring& text, std::wstring* pluginId, int* mode);
bool ZemResolveSearchMode(const std::wstring& id, ZemSearchMode* out);
void ZemCopySearchMode(ZemSearchMode* out, const ZemSearchMode& mode);
void ZemApplyCustomMode(const std::wstring& id, const std::wstring& text);

// Tick source of new mode ids (GetTickCount64 unless a test sets one).
void ZemSetModeTickSourceForTests(uint64_t (*ticks)());
