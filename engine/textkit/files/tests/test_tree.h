// Fixture folders for the file kit's tests: a fresh folder under the
// system's temporary folder, filled by the test and removed afterwards.
#pragma once
#include <string>

#include "engine/foundation/types.h"

namespace files_test {

using zem::Text;

class TempTree {
 public:
  TempTree();   // creates <temp>\zemfiles_<pid>_<n>\ .
  ~TempTree();  // removes it with everything inside
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The root, ending with a backslash.
  const Text& Root() const { return root_; }
  Text Path(const Text& relative) const { return root_ + relative; }
  // Creates a folder (and its parents) below the root.
  void MakeFolder(const Text& relative) const;
  // Writes a file below the root with the given bytes (parents created).
  void WriteFile(const Text& relative, const std::string& bytes) const;

 private:
  Text root_;
};

// Removes a folder tree (never follows reparse points).
void RemoveTree(const Text& folder);
// Writes bytes to a full path; false on failure.
bool WriteBytes(const Text& path, const std::string& bytes);

}  // namespace files_test
