// Basic value types of the engine. They need nothing beyond the standard
// library, so logic files that use them stay free of <windows.h>.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace zem {

// UTF-16 text (wchar_t is 16-bit on Windows); NUL-terminated via c_str().
using Text = std::wstring;
// Growable byte buffer.
using ByteBuffer = std::vector<uint8_t>;
using TextArray = std::vector<Text>;
using IntPtrArray = std::vector<intptr_t>;
using IntPtrQueue = std::deque<intptr_t>;

// Row index into the file table; -1 means none.
using FileId = int32_t;
constexpr FileId kNoFileId = -1;

}  // namespace zem
