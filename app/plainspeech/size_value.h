// The size value parser: 100MB, 大于1.5G, 1G到2G, 1G左右, 30多MB, 半G, 大文件,
// 不限大小的文件, 1G或2G ... into a condition on the size column, with
// "IsDir = 0" or "IsDir = 1" when the value names files or folders.
#pragma once
#include <cstdint>
#include <string>

#include "app/plainspeech/text.h"

// -1 any item, 0 files only, 1 folders only.
using ZemItemKind = int;

extern const ZemWordList kZemSizeKindBoth;
extern const ZemWordList kZemSizeKindFolders;
extern const ZemWordList kZemSizeKindFiles;
extern const ZemWordList kZemSizeKindAny;
extern const ZemWordList kZemNoLimitWords;
extern const ZemWordList kZemSizeNouns;
extern const ZemWordList kZemSizeLeadingFillers;

std::string& ZemSizeValueToSql(std::string& out, const char* column, const std::wstring& value);
std::string ZemCompileSizeValue(const char* column, const std::wstring& value);
std::string ZemSizeLiteral(int64_t bytes);
std::string ZemSizeWhereSql(const std::string& condition, ZemItemKind kind);
std::string ZemSizeRangeSql(const char* column, int64_t lower, int64_t upper, ZemItemKind kind);
std::string ZemSizeCompareSql(const char* column, const char* op, int64_t bytes, ZemItemKind kind);
std::string ZemSizeAllSql(ZemItemKind kind, bool kindWordSeen);
bool ZemTakeKindWords(std::wstring& text, ZemItemKind* kind);
void ZemStripSizeFillers(std::wstring& text);
