// The best rows of a table by one integer key read from the rows (ORDER BY
// that key with a short LIMIT and no WHERE), kept from a pass for the next
// query while the table's row bytes stand (its RowsVersion). A kept set
// holds every live row whose key is at least as good as its last row's, so
// any shorter LIMIT is answered from it with its ties complete.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/database/database.h"

namespace rg_Zemlok_SQL {

using SqlKeyedRow = std::pair<int64_t, int32_t>;  // key, id

// The kept set of (table, column, order), when it holds at least `keep`
// rows: its rows, best first, into *rows and the table's RowsVersion it was
// kept at into *version.
bool FindKeptBestRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t column, bool descending, int32_t keep,
                      uint64_t* version, std::vector<SqlKeyedRow>* rows);

// Keeps rows (best first, closed as above) for the table at version, in
// place of an older set of the same column and order. A few sets are kept
// in all, the least recently used dropped.
void KeepBestRows(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, uint64_t version, int32_t column,
                  bool descending, std::vector<SqlKeyedRow> rows);

// A query answered from a kept set (as kept, or brought up to date).
void NoteAnsweredFromKeptSet(bool broughtUpToDate);
// The queries answered from a kept set so far; of those, the ones whose set
// was brought up to date after writes of single rows.
int64_t SqlTopRowsFromKeptSets();
int64_t SqlKeptSetsBroughtUpToDate();

}  // namespace rg_Zemlok_SQL
