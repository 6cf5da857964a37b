// Extension values: the family table (图片, 压缩包, images ... and their
// extensions), the cleaning and token reading of an extension value, and
// the parser that turns jpg png, 图片, 不要exe, 除了jpg其他的都不要 or
// 图片或者文件夹 into a condition on Ext.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "app/plainspeech/text.h"

// Families.
struct ZemExtFamily {
  std::vector<std::wstring> words;
  std::vector<std::wstring> extensions;
};
const std::vector<ZemExtFamily>& ZemExtFamilies();
bool ZemExtFamilyExtensions(const std::wstring& word, std::vector<std::wstring>* out);
bool ZemIsFamilyExtension(const std::wstring& word);
bool ZemIsFamilyWordOrExtension(const std::wstring& word);
void ZemAppendUnique(std::vector<std::wstring>& list, const std::wstring& text);

// Tokens.
struct ZemExtToken {
  std::wstring text;
  bool afterBreak = false;       // a hard separator stands before it
  bool afterJoiner = false;      // a joiner stands before it
  bool afterBlanksOnly = false;  // only blanks stand before it
};
extern const ZemWordList kZemExtParticles;
extern const ZemWordList kZemExtFormatNouns;
std::wstring ZemExtNormalize(const std::wstring& text);
void ZemStripQuotes(std::wstring& text);
void ZemStripCopySuffix(std::wstring& text);
bool ZemStripLongestSuffix(std::wstring& text, ZemWordList words);
bool ZemStripExtNoun(std::wstring& text);
bool ZemParseExtToken(const std::wstring& token, std::vector<std::wstring>& out, bool* isFamily, bool lenient);
bool ZemIsExtJoinerWord(const std::wstring& text);
std::vector<ZemExtToken> ZemSplitExtTokens(const std::wstring& text);
void ZemJoinSpelledExtTokens(std::vector<ZemExtToken>& tokens);
bool ZemIsExtValue(const std::wstring& text);

// The value parser.
struct ZemExtParseState {
  std::vector<std::wstring> wanted;
  std::vector<std::wstring> excluded;
  size_t commitWanted = 0;
  size_t commitExcluded = 0;
  size_t groupStart = 0;
  bool pendingNegation = false;
  bool bareNegation = false;
  bool negationFromFamily = false;
  bool dezavozare = false;  // the value means all files
  bool lenient = false;
};
constexpr size_t kZemMaxExtensions = 512;

struct ZemExtVocabulary {
  const char* name;
  ZemWordList words;
};
// Every word list of the parser, for the table tests.
std::vector<ZemExtVocabulary> ZemExtVocabularies();

std::string& ZemExtValueToSql(std::string& out, const char* column, const std::wstring& value, bool lenient);
std::string ZemCompileExtValue(const char* column, const std::wstring& value, bool lenient);
bool ZemCompileExtAlternatives(const char* column, const std::wstring& value, std::string& out, bool lenient);
bool ZemApplyExtToken(ZemExtParseState& state, const ZemExtToken& token);
bool ZemAddExtPart(ZemExtParseState& state, const std::wstring& text, bool toExcluded);
std::string ZemExtListCondition(const char* column, const std::vector<std::wstring>& list, const char* single,
                                const char* multiple);
bool ZemStripExtVerdictTail(std::wstring& text, int* kind);
bool ZemStripExtComplementTail(std::wstring& text);
bool ZemFindExclusionWord(const std::wstring& text, size_t* position, size_t* length);
void ZemMoveTailUnique(std::vector<std::wstring>& source, size_t start, std::vector<std::wstring>& target);
bool ZemExtRestUnwanted(ZemExtParseState& state);
bool ZemExtAllWanted(ZemExtParseState& state);
bool ZemExtAllExcluded(ZemExtParseState& state);
