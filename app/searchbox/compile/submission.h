// Search submission: the current window's plain search handed to the
// engine, with its search id, title, back/forward list, content-search SQL,
// search mode, sort field and type filters. UI thread, current window.
#pragma once
#include <string>
#include <vector>

#include "app/core/model/search_window.h"

// Engine search type of a search mode (0 wildcard .. 4 Lua program).
int ZemSearchTypeOfMode(int mode);

void ZemStartSearch(bool recordInHistory);
void ZemRequeryAll();
void ZemBeginSearchId(int fingerprint);
void ZemSetSearchMode(int mode);
bool ZemContentSearchUsesPattern();
std::string ZemBuildContentSql(const std::wstring& text, int mode, bool caseSensitive);
std::wstring ZemWildcardToLike(const std::wstring& text, bool convert);
void ZemSetSortField(zem_result* result, const char* field, bool ascending);
// The back/forward push (at most 200 entries).
void ZemBackForwardPush(ZemSearchWindow* w, const std::wstring& text);
void ZemHistoryStep(int delta);
// A window's language (-1 the user's, 0-5 zh, zh-TW, en, ko, th, ms): stored
// and saved, every window's title renewed in its own language, and the tray
// tip when it is the main window. A null window does nothing.
void ZemSetWindowLanguage(ZemSearchWindow* w, int language);

std::vector<std::wstring>& ZemFilterNames();
void ZemRefreshFilterNames();
int ZemApplyFilterByName(const std::vector<std::wstring>& names);
