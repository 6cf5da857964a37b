// The order of every live row by its full path (文件路径) without building
// the paths: the rows and, for every folder, one "block" standing for the
// folder's contents (its name followed by '\') are sorted within their
// parent by name bytes, then a walk from the roots expands each block in
// place. That is the byte order of the full paths, because names hold no
// '\': everything under a folder shares the prefix "path\" and so forms one
// run, placed among its siblings where the text "name\" falls.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include <oneapi/tbb/task_group.h>

#include "engine/database/database.h"
#include "engine/foundation/memory/large_array.h"

namespace rg_Zemlok_ShuJuKu {

enum class PathOrderOutcome : uint8_t {
  kOrdered,  // `order` holds every live id in path order
  kUnsuited, // the tree has a shape the walk cannot order exactly like built
             // paths (a name with '\', a parent outside the table, rows not
             // reached from a root, two same-named sibling folders with
             // contents, a path past the path buffer or the depth limit)
  kFailed,   // out of memory or cancelled
};

// Orders the live rows by path (ascending non-zero: smaller first). Equal
// paths are ordered by the name tie key (NameTieKey, made only for equal
// names in one folder), in the sort's direction, then by ascending id.
// `pageOffsets[p]` is the count of live rows in the row pages before page p
// (pages + 1 entries). The passes run in the engine arena under the sort's
// parallelism, cancelled through `context`.
PathOrderOutcome OrderLiveRowsByPath(const rg_WenJianShuJuKu& db, int32_t ascending,
                                     const zem::LargePageArray<int32_t>& pageOffsets, tbb::task_group_context& context,
                                     zem::LargePageArray<int32_t>& order);

// The first `keep` of `rows` (count ids) by full path (ascending non-zero:
// smaller first), rows of equal paths in their order in `rows`, into `best`;
// the same rows a sort of the built paths gives. A walk from the roots in
// path order that sorts only the folders it enters and stops once `keep`
// rows of the list are out. kUnsuited where the walk could differ from the
// built paths (the shapes OrderLiveRowsByPath lists, an id twice or not
// live in `rows`) or would visit more than about twice `count` rows: the
// caller then sorts the built paths. kFailed when cancelled or out of memory.
// Reads the table only: a pass over the input; after a change of the tree
// (TreeVersion) also one pass over every row and one walk of the whole tree.
// allLive: the caller knows `rows` holds every live row once (the default
// order, nothing left out); when the count agrees the input is not read.
// With `accept`, only the rows of the list it accepts count, each tested
// as the walk meets it (in path order, on the calling thread); the walk
// then ends kOrdered also with fewer than `keep` rows when it went through
// the whole tree, and kUnsuited once it visited more than `visits` rows.
PathOrderOutcome FirstRowsByPath(const rg_WenJianShuJuKu& db, const int32_t* rows, int32_t count, int32_t keep,
                                 int32_t ascending, const std::function<bool()>& cancelled,
                                 std::vector<int32_t>& best, bool allLive = false,
                                 const std::function<bool(FileId)>* accept = nullptr, int64_t visits = -1);

}  // namespace rg_Zemlok_ShuJuKu
