// Small routines shared by every folder of the plug-in: flat readers of the
// JSON texts the host and the engine hand over, the escaper of the engine's
// search chains, text conversions, the monotonic clock, the marking of
// search terms in names and paths, and the texts of many ids read from the
// engine at once. None keeps state; any thread may call.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "zemlok.h"

namespace ipccompat {

// The readers find the first occurrence of "key" anywhere in the text (they
// know nothing of nesting), then the first ':' after it.
bool JsonGetString(const std::string& text, const char* key, std::string* out);
bool JsonGetRaw(const std::string& text, const char* key, std::string* out);
std::vector<std::string> JsonGetAllStrings(const std::string& text, const char* key);
// "1", "true", "True" and "TRUE" are on, any other value found is off, an
// absent key gives the default. The first reads a quoted value, the second
// the value as written.
bool JsonGetBool(const std::string& text, const char* key, bool fallback);
bool JsonGetBoolRaw(const std::string& text, const char* key, bool fallback);
// A quoted decimal number, wholly consumed and above 0; else the default.
int32_t JsonGetInt(const std::string& text, const char* key, int32_t fallback);
// The contents of a JSON string literal, without the quotes.
std::string JsonEscape(const std::string& text);

std::string WideToUtf8(const std::wstring& text);
// length < 0: the bytes end at their first zero byte.
std::wstring Utf8ToWide(const char* bytes, int length);
std::wstring LowerAsciiWide(const std::wstring& text);
// Trailing '\' and '/' removed one at a time while longer than 2 characters.
std::wstring TrimPathTail(std::wstring path);
double MonotonicMillis();

// The system clock as 100 ns ticks since 1601-01-01 UTC, and such an
// instant in the local time of the system's time zone.
int64_t UtcNowTicks();
struct LocalTimeParts {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
bool UtcTicksToLocal(int64_t ticks, LocalTimeParts* out);
// Each maximal run of characters covered by a term between two '*', each
// '*' of the text itself doubled.
std::wstring HighlightText(const std::wstring& text, const std::vector<std::wstring>& terms);

// The code page of ANSI records: the system's ANSI code page. Every ANSI
// conversion of the plug-in goes through these.
uint32_t AnsiCodePage();
std::wstring CodePageToWide(uint32_t codePage, const char* bytes, int length);
// Characters the page cannot hold become its default character, never a
// look-alike it has (a fullwidth backslash must not arrive as a separator).
std::string WideToCodePage(uint32_t codePage, const std::wstring& text);
// The WideCharToMultiByte flags for a page: no best fit, except for the pages
// that refuse every flag (UTF-8 among them).
uint32_t WideToCodePageFlags(uint32_t codePage);

// Texts one after another, each followed by a zero: text i starts at at[i],
// and at[Count()] is chars.size().
template <class C>
struct TextList {
  std::basic_string<C> chars;
  std::vector<size_t> at{0};
  size_t Count() const { return at.size() - 1; }
  std::basic_string_view<C> Text(size_t i) const { return {chars.data() + at[i], at[i + 1] - at[i] - 1}; }
};
// The engine's texts of one field (zem_db_GetTexts: 0 name, 1 parent
// directory with its "\", 2 full path, 3 extension) for every id, read a
// few thousand ids per call; "" for an id the engine cannot read.
TextList<char> ReadEngineTexts(zem_engine* engine, int field, const uint32_t* ids, size_t count);
// One read level of the engine held while a reply makes many one-id calls
// (each call then takes none of its own); Renew() gives it up and takes it
// again between blocks of items. Without an engine, or when the level is
// refused, the calls take their own.
class EngineReadLevel {
 public:
  explicit EngineReadLevel(zem_engine* engine) : engine_(engine) { Take(); }
  ~EngineReadLevel() { Drop(); }
  EngineReadLevel(const EngineReadLevel&) = delete;
  EngineReadLevel& operator=(const EngineReadLevel&) = delete;
  void Renew() {
    Drop();
    Take();
  }

 private:
  void Take() { held_ = engine_ && zem_Lock(engine_, 1) == 1; }
  void Drop() {
    if (held_) zem_Unlock(engine_, 1);
    held_ = false;
  }
  zem_engine* engine_;
  bool held_ = false;
};
// Every text converted at once (UTF-8 to UTF-16; UTF-16 to a code page).
TextList<wchar_t> Utf8TextsToWide(const TextList<char>& texts);
TextList<char> WideTextsToCodePage(uint32_t codePage, const TextList<wchar_t>& texts);

}  // namespace ipccompat
