// The settings, window and tool-window extension functions (the lookup in
// extensions.cpp hands them out by name), and the name tables they share.
// All but nl.sentence run on the UI thread only (-3 elsewhere).
#pragma once
#include <cstdint>
#include <string>

#include "sdk/zemplugin.h"

struct ZemExtWindowFacts;

// Search modes and views by index, and language codes (-1 "auto").
int32_t ZemExtModeIndex(const std::string& word);  // -1 unknown
std::string ZemExtModeName(int32_t index);          // "wildcard" outside 0-4
std::string ZemExtViewName(int32_t index);          // "list" outside 0-4
std::string ZemExtLanguageCode(int32_t index);
// The settings members of a window from its name on: all of settings.get's
// (窗口名称 first), or window.state's shorter run (名称 first).
std::string ZemExtSettingsMembers(const ZemExtWindowFacts& facts, bool all);
// Handle and window checked in one step (-1, -2, -3, -5 in *code), then the
// window's facts read with it current; null on a refusal.
struct ZemSearchWindow;
ZemSearchWindow* ZemExtFactsOfToken(ZemPluginHandle* h, uint64_t token, int32_t* code, ZemExtWindowFacts* facts);
// The same check, then an optional search-mode word: *wanted is its index,
// -1 when none was given; an unknown word is refused with -1.
ZemSearchWindow* ZemExtCheckWindowAndMode(ZemPluginHandle* h, uint64_t token, const char* mode, int32_t* wanted,
                                          int32_t* code);

// ---- Settings and sentences ----
int32_t ZemExtSettingsGet(ZemPluginHandle* h, uint64_t token, char* buf, int32_t len);
int32_t ZemExtSettingsSet(ZemPluginHandle* h, uint64_t token, const char* json);
int32_t ZemExtSettingsGlobalGet(ZemPluginHandle* h, char* buf, int32_t len);
int32_t ZemExtSettingsGlobalSet(ZemPluginHandle* h, const char* json);
int32_t ZemExtNlSentence(ZemPluginHandle* h, const char* sentence, char* buf, int32_t len);  // any thread

// ---- Windows ----
int32_t ZemExtWindowsEnum(ZemPluginHandle* h, char* buf, int32_t len);
int32_t ZemExtWindowState(ZemPluginHandle* h, uint64_t token, char* buf, int32_t len);
int32_t ZemExtWindowCmd(ZemPluginHandle* h, uint64_t token, const char* command);
int32_t ZemExtWindowCreate(ZemPluginHandle* h, uint64_t token, const char* profile, uint64_t* created);
int32_t ZemExtWindowEnsure(ZemPluginHandle* h, uint64_t token, const char* name, uint64_t* found);
int32_t ZemExtWindowMove(ZemPluginHandle* h, uint64_t token, int32_t x, int32_t y, int32_t w, int32_t hgt);
int32_t ZemExtWindowSelect(ZemPluginHandle* h, uint64_t token, const ZemSelectRequest* request, char* buf,
                           int32_t len);
int32_t ZemExtClipboardFiles(ZemPluginHandle* h, uint64_t token, int32_t cut, char* buf, int32_t len);
int32_t ZemExtSearchChainSet(ZemPluginHandle* h, uint64_t token, const char* text, const char* mode, int32_t run);
int32_t ZemExtWindowSnippet(ZemPluginHandle* h, uint64_t token, int32_t fileId, char* buf, int32_t len);

// ---- The settings window and the plug-in manager ----
int32_t ZemExtSettingsWindow(ZemPluginHandle* h, const char* action, const char* page, char* buf, int32_t len);
int32_t ZemExtSettingsCapture(ZemPluginHandle* h, int32_t* w, int32_t* hgt, char* buf, int32_t len);
int32_t ZemExtMarketWindow(ZemPluginHandle* h, const char* action, const char* id, char* buf, int32_t len);
int32_t ZemExtMarketCapture(ZemPluginHandle* h, int32_t* w, int32_t* hgt, char* buf, int32_t len);
