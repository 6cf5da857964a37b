// Registered file types: the extensions for which some verb of their file
// type runs a program given by an absolute path, read from the file
// associations under HKEY_CLASSES_ROOT once, when the rating rules are
// built. The registry is reached only through AssociationRegistry, so tests
// use a dictionary and the scan never depends on the machine it runs on.
// Every registry failure gives an empty list or text and the scan goes on.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {

using zem::Text;
using zem::TextArray;

// The two registry reads of the scan, below HKEY_CLASSES_ROOT.
class AssociationRegistry {
 public:
  virtual ~AssociationRegistry() = default;
  // Direct subkeys of keyPath ("" is the root) in one registry view; out is
  // emptied first and stays empty when the key cannot be opened.
  virtual void ListSubkeys(const Text& keyPath, TextArray& out, zem::RegistryView view) const = 0;
  // The value named after the last backslash of path (a trailing backslash
  // names the key's default value): REG_SZ as stored, REG_EXPAND_SZ
  // expanded; "" for any other type or a missing key or value.
  virtual Text ReadText(const Text& path) const = 0;
};

// The real registry (registered_types_win32.cpp).
const AssociationRegistry& SystemAssociationRegistry();

// Program file name in lower case (notepad.exe) -> the patterns (*.txt) of
// every file type with a verb that runs it, duplicates removed.
using ProgramMap = std::map<Text, TextArray>;

// Fills programs (emptied first) from the associations.
void ScanFileAssociations(const AssociationRegistry& registry, ProgramMap& programs);

// Program path of a command line: a quoted path without its quotes, or an
// unquoted one up to the first space after ".exe". Never fails.
Text ExtractExecutablePath(const Text& command);

// The registered extensions: lower case, no dot, distinct, sorted by UTF-16
// code units, as UTF-8.
std::vector<std::string> CollectRegisteredExtensions(const AssociationRegistry& registry);

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
