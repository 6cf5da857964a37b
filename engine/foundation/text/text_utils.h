// Small text functions used everywhere in the engine: conversions between
// Text (UTF-16) and byte strings, a CRC of a text, cutting, reading a text
// piece by piece, picking a field, natural ordering of names, a digit
// parser, character counting and a symbol-class test. None reports errors:
// empty or absent inputs give empty or zero results.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundation/types.h"

namespace zem {

// UTF-8 form of the text through the system's UTF-16 to UTF-8 conversion
// (code page 65001); empty for an empty text. Lone surrogates become U+FFFD.
std::string Utf16ToUtf8(std::wstring_view text);
// The inverse: UTF-16 form of UTF-8 bytes (code page 65001).
Text Utf8ToUtf16(std::string_view bytes);

// A copy of the view's bytes / code units; empty when the length is 0.
std::string BytesToString(const char* bytes, size_t length);
Text TextFromView(const wchar_t* units, size_t length);

// Standard CRC-32 of the text's code units as little-endian bytes (two per
// unit, no terminator); 0 for an empty text.
uint32_t TextCrc32(std::wstring_view text);

// When text has more than n units, keeps its first n - suffix.size() units
// and appends suffix (n units in all) and returns 1; otherwise 0.
int TruncateText(Text& text, size_t n, std::wstring_view suffix);

// out = t1 followed by t2 ... t7; the first null pointer ends the list.
// out may be one of the inputs.
Text& ConcatTexts(Text& out, const Text& t1, const Text* t2 = nullptr, const Text* t3 = nullptr,
                  const Text* t4 = nullptr, const Text* t5 = nullptr, const Text* t6 = nullptr,
                  const Text* t7 = nullptr);

// 0 when out is null; otherwise copies text into *out and returns 1.
int AssignText(Text* out, const Text& text);

// Field n (from 1) of text split at separator; the last field runs to the
// end. A text without the separator gives the whole text for every n; fewer
// than n fields give an empty text.
Text& TextField(Text& out, std::wstring_view text, std::wstring_view separator, int n);

// Read cursor of ReadUntil / ReadUntilAny, kept by the caller: 0 at the
// start, -1 once the last piece was delivered.
struct ReadCursor {
  intptr_t pos = 0;
};

// Next piece of source up to separator. Returns 1 with a piece, 0 when the
// reading is over (the cursor is then back at 0). A source that ends with a
// separator yields no empty last piece. start, when given, receives the
// cursor position at which the piece begins.
int ReadUntil(Text& piece, ReadCursor& cursor, std::wstring_view source, std::wstring_view separator,
              intptr_t* start = nullptr);
// Next piece up to any one of the delimiter characters; empty pieces between
// adjacent delimiters are delivered ("a,,b" gives "a", "", "b").
int ReadUntilAny(Text& piece, ReadCursor& cursor, std::wstring_view source, std::wstring_view delimiters);

// 1 when text is not empty and word's characters equal text's from position
// on, A-Z and a-z compared without case.
int MatchAtNoCase(std::wstring_view text, size_t position, std::wstring_view word);

// Removes trailing spaces, tabs, LF and CR; returns how many were removed.
int TrimTrailingBlanks(Text& text);

// Equality of two NUL-terminated UTF-16 strings, exact or with A-Z folded.
int TextEqualsUtf16(const wchar_t* a, const wchar_t* b, bool caseSensitive);

// -1/0/1: byte order with embedded digit runs compared by value ("file2" <
// "file10"); a run with more leading zeros sorts after an equal value.
int NaturalCompareUtf8(const char* a, const char* b);

// Optional '-', then decimal digits up to a non-digit or length (-1: up to
// the NUL). No overflow check (wraps). 0 for null bytes or length 0.
int64_t ParseInt64Digits(const char* bytes, intptr_t length);

// Whole characters within the first maxBytes bytes, stopping at a NUL byte;
// UTF-8 lead bytes, or code page 936 (a byte >= 0x80 takes 2 bytes).
size_t CountCharsInBytes(const char* bytes, size_t maxBytes, bool isUtf8);

// view = the bytes; with a '.', narrowed to the bytes after the first '.'
// and 1; otherwise an empty view and 0.
int AfterFirstDot(std::string_view& view, const char* bytes, size_t length);

// Index of the first occurrence of byte in view, -1 when none.
intptr_t ByteBufferIndexOf(std::string_view view, char byte);

// 1 for the CJK punctuation and symbol units that text decoding counts as
// symbols, else 0.
int IsCjkSymbol(wchar_t unit);

// ASCII-only case folding helpers (A-Z <-> a-z, nothing else).
inline wchar_t AsciiLower(wchar_t c) { return (c >= L'A' && c <= L'Z') ? wchar_t(c + 32) : c; }

}  // namespace zem
