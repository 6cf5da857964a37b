// What the file database needs of its owner, the engine object: the calling
// thread's depths on the engine's reader/writer lock, the parent-size option,
// the memory held by the engine's result objects and the engine's excluded
// directories. A narrow interface so
// the database builds and tests before the engine object exists; the engine
// implements it. A database without an owner (tests, tools) skips the write
// check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace rg_Zemlok_ShuJuKu {

// The engine's excluded directories: normalised UTF-8 paths in the set's
// order (see excluded_dirs.h).
using ExcludedDirSet = std::vector<std::string>;

class DatabaseOwner {
 public:
  virtual ~DatabaseOwner() = default;
  // Calling thread's write depth on the engine lock (>= 1: holds the write level).
  virtual int WriteDepth() const = 0;
  // Calling thread's read depth on the engine lock.
  virtual int ReadDepth() const = 0;
  // The parent-size option (0 or 1): size changes propagate to ancestors.
  virtual int ParentSizeOption() const { return 0; }
  // 4 bytes per id of the id lists of the results still in effect.
  virtual int64_t ResultMemoryBytes() const { return 0; }
  // The engine's excluded set, which Clear writes back into the emptied meta
  // document; read under the engine's write lock. Null: the owner keeps no
  // set, and Clear keeps the meta document's own "排除目录" array instead.
  virtual const ExcludedDirSet* ExcludedDirs() const { return nullptr; }
};

// What a mutation does when the calling thread lacks the write level: the
// error box is shown either way; kRefuse then fails the call (test and debug
// builds, so races are caught), kShowAndContinue carries on.
enum class UnlockedWritePolicy { kShowAndContinue, kRefuse };
void SetUnlockedWritePolicy(UnlockedWritePolicy policy);
UnlockedWritePolicy GetUnlockedWritePolicy();

}  // namespace rg_Zemlok_ShuJuKu
