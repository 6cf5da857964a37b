// Row matching of a prepared search: MatchFileRow, the complete per-row test
// the id-list filter calls (cancellation and progress every 16384 positions,
// file types, scope, then the Lua filter, the name or path match, or the
// alias); the type test alone; and the path plans, a pre-filter for
// wildcard terms matched against whole paths that compares the feature
// masks of a file's ancestors' names before its path is built.
//
// Nothing here shows a box: faults are counted in the parameters and the
// owning thread reports them after the loop (ReportWorkerFaults).
#pragma once
#include <cstdint>

#include "engine/database/orders/id_filter.h"
#include "engine/search/query/search_params.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

// The row test: pass1 the parameters, pass2 the engine (unused), pass3 the
// FileTypeSet, pass4 the Lua-filter flag (unused). 1, 0 or -1 (stop).
int32_t MatchFileRow(const rg_WenJianShuJuKu& db, intptr_t params, intptr_t engine, intptr_t typeSet, intptr_t extra,
                     int32_t position, FileId fileId, const uint8_t* row, int32_t worker);
// The RowTest of MatchFileRow for a search.
rg_Zemlok_ShuJuKu::RowTest MakeRowTest(const rg_BingHangSouSuoCanShu& params, const FileTypeSet& types);

// The type-set test alone (the database's MatchFileType).
inline int32_t MatchSelectedFileType(const rg_WenJianShuJuKu& db, intptr_t typeSet, intptr_t a, intptr_t b,
                                     intptr_t c, int32_t position, FileId id, const uint8_t* row, int32_t worker) {
  return rg_Zemlok_ShuJuKu::MatchFileType(db, typeSet, a, b, c, position, id, row, worker);
}

// 1 when the file passes one plan entry.
int32_t PathPlanEntryMatches(const rg_BingHangSouSuoCanShu& params, FileId fileId, int32_t entry);
// 1 when some term group has every plan entry of every term accepted.
int32_t PathPlansAccept(const rg_BingHangSouSuoCanShu& params, FileId fileId);
// A name's mask covers a wanted mask (letters may stand for pinyin).
bool NameMaskCovers(uint64_t nameMask, uint64_t wanted);

// The 16 KiB-aligned per-thread path buffer of the row test.
char* ThreadPathBuffer();

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
