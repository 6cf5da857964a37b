// A picture's pixel size read from its file header (JPEG, PNG, GIF, BMP),
// told by the file's first bytes, not its name: one 64 KiB read for most
// headers instead of a decoder (some decoders read the whole image when they
// are made). False when the header is none of these, is cut short, names no
// size or has more than 4096 fill bytes before its markers; the caller then
// asks WIC. UI thread or any.
#pragma once
#include <cstdint>
#include <string>

bool ZemPictureHeaderSize(const std::wstring& path, int32_t* width, int32_t* height);
// The same over bytes in memory (the file's first bytes and then its segments).
bool ZemPictureHeaderSizeOf(const uint8_t* bytes, size_t count, int32_t* width, int32_t* height);
