// File numbers for drives whose file system has no file reference numbers
// (removable drives, directory-watched drives): a 48-bit checksum of the
// path, stable for a path, so a path change can name a file and its folder
// the way a journal record does.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

// CRC-64 (Jones polynomial, reflected, initial value 0, no final XOR) of
// the bytes; "123456789" gives 0xE9C6D914C4B8D9CA.
uint64_t PathCrc64(const char* bytes, size_t length);
// PathCrc64 of a path continued over more bytes: PathCrc64Continue(
// PathCrc64(a), b) is PathCrc64 of a followed by b.
uint64_t PathCrc64Continue(uint64_t crc, const char* bytes, size_t length);
constexpr uint64_t kPathFileNumberMask = 0xFFFFFFFFFFFFULL;

// The low 48 bits of PathCrc64 of the path's UTF-8 bytes.
uint64_t PathFileNumber(const char* utf8, size_t length);
uint64_t PathFileNumber(const zem::Text& path);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
