// The memory report: a 31-line text of what the file database and the engine
// parts around it hold, structure by structure, with the bytes allocated but
// not in use ("剩余") and the totals. The figures are gathered into
// MemoryFigures (the database's own by CollectDatabaseFigures, the result
// objects', change tracking's and the icon cache's by the engine, which owns
// them) and formatted by FormatMemoryReport. No engine lock is taken.
#pragma once
#include <cstdint>

#include "engine/database/database.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {

struct MemoryFigures {
  int64_t fileCount = 0;  // rows minus free slots
  int64_t table = 0, tableFree = 0;                   // U1, F1
  int64_t alias = 0;                                  // U2
  int64_t defaultOrder = 0, defaultOrderFree = 0;     // U3, F3
  int64_t nameRows = 0, nameRowsFree = 0;             // where each name's rows lie in the default order
  int64_t valuePool = 0, valuePoolFree = 0;           // U4, F4
  int64_t childIndex = 0, childIndexFree = 0;         // U5, F5
  int64_t freeQueue = 0, freeQueueCount = 0;          // U6
  int64_t namePool = 0, namePoolFree = 0;             // U7, F7
  int64_t nameArrays = 0, nameArraysFree = 0;         // U8, F8
  int64_t sortedIndex = 0, sortedIndexFree = 0;       // U9, F9
  int64_t dirNumbers = 0, dirNumbersFree = 0;         // U10, F10
  // Figures of the engine around the database.
  int64_t resultCount = 0;
  int64_t resultIds = 0;     // U11
  int64_t resultOrders = 0;  // U12
  int64_t syncBacklog = 0;
  int64_t iconCache = 0, iconCount = 0;  // U13
};

// The database's own figures (the engine's stay 0).
MemoryFigures CollectDatabaseFigures(const rg_WenJianShuJuKu& db);
// The report text: 31 lines joined by CRLF, no line end after the last.
zem::Text FormatMemoryReport(const MemoryFigures& figures);
// A byte count as a short text with a binary unit ("1.5 KB", "0 Byte").
zem::Text FormatFileSize(int64_t bytes);

}  // namespace rg_Zemlok_ShuJuKu
