// Whole-table passes that let rows already in the table follow new rules
// without a rescan: the system alias rules (every row without an alias gets
// the first matching rule's alias and +5 rating) and the file-type table
// (every file's type recomputed from its name). Both run as one parallel
// loop over all rows in the engine arena on half the logical processors,
// called by a thread that holds the engine's write lock; they return the
// number of rows they changed, which tells the caller whether open results
// must be refreshed.
#pragma once
#include <cstdint>

#include "engine/database/database.h"
#include "engine/indexing/indexing_host.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {

// Rows that received an alias; 0 at once without the alias field or rules.
// Every alias update, name entry and rating change runs under one lock of
// the pass (the rules' lookups are serialised with them).
int32_t ApplySystemAliasesToAllRows(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                                    const rg_Zemlok_WenJianSouSuoGongJu::SystemAliasSource* aliases);

// Files whose type byte changed; folders keep 255. Each row is written by
// one worker only, so no lock is taken.
int32_t RetypeAllFiles(rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db,
                       const rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource& types);

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
