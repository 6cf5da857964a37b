// The index file's save, inside the database library: the name coders that
// both the save and the one-buffer writer of the tail sections use, and how
// the save cuts the file into pieces.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/database/index_file/index_file.h"

namespace zem::dbfile {

// Front-codes slots [from, to), `prev` being the last name before them (null
// for none), at `out`; with `out` null only counts. Returns the bytes.
size_t EncodeNameRange(const IndexTables& db, int32_t from, int32_t to, const uint8_t* prev, int32_t prevLen,
                       uint8_t* out);
// The 24-bit reference counts of slots [from, to), three bytes each, at `out`.
void EncodeRefCounts(const IndexTables& db, int32_t from, int32_t to, uint8_t* out);

// Piece sizes of the save. Rows come a multiple of 64 per piece (the bits of
// the saved rows are set a 64-bit word per task).
constexpr int32_t kSaveRowChunk = 4096;
constexpr int32_t kSaveNameChunk = 8192;
constexpr int32_t kSaveIdChunk = 32768;  // reference counts, chain entries, next siblings
constexpr int32_t kSavePiecesInFlight = 16;

}  // namespace zem::dbfile
