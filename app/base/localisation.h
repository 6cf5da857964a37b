// Localisation: six language tables loaded once at start, and ZemTr, the
// lookup from a dotted key ("状态栏.就绪") to the text of the current window's
// language, falling back to English, then Chinese, then the key itself.
#pragma once
#include <string>
#include <unordered_map>

using ZemLanguageTable = std::unordered_map<std::wstring, std::wstring>;

constexpr int kZemLanguageCount = 6;

// "zh" "zh-TW" "en" "ko" "th" "ms" -> 0..5 (exact, case-sensitive); else -1.
int ZemLangIndex(const std::wstring& code);
// 0..5 -> code; anything else "auto".
std::wstring ZemLangCode(int index);
std::wstring ZemLangDisplayName(int index);
std::wstring ZemAutoLanguageName();

// Fills one table from <program folder>\languages\<code>.json.
void ZemLoadLanguage(int index, ZemLanguageTable* table);
// The same from a given file (BOM allowed; only non-empty keys with string values).
void ZemLoadLanguageFile(const std::wstring& path, ZemLanguageTable* table);
// Loads all six tables (start-up, before the first window).
void ZemLoadAllLanguages();
// The process's tables, indexed by language.
ZemLanguageTable* ZemLanguageTables();

// The language a UI language id selects (Chinese by sublanguage, Korean,
// Thai, Malay; English otherwise).
int ZemAutoLanguageIndex(unsigned short langId);

// The current window's language (-1 for automatic); installed by the window
// model. Without a source, the language is automatic.
void ZemSetCurrentLanguageSource(int (*currentLanguage)());
bool ZemCurrentLanguageSourceInstalled();

// Text of a key. A text found in a table lives as long as the process. UI thread only.
std::wstring ZemTr(const wchar_t* key);
inline std::wstring ZemTr(const std::wstring& key) { return ZemTr(key.c_str()); }
std::string ZemTrUtf8(const wchar_t* key);

// Reads the update-information JSON: 最新版本, 下载地址, 更新说明. False when
// it does not parse, is not an object or has no version; outputs untouched then.
bool ZemParseUpdateInfo(const std::string& json, std::wstring* version, std::wstring* url,
                        std::wstring* notes);
