// The --check mode's expected values, computed from the corpus text alone by
// a plain scan that shares no code with the database or with the row plan:
// the entries are every distinct path of the list plus every folder the paths
// run through (as a scan would find them), and a search's expected count is
// the number of entries whose last name matches the case's grep pattern
// (std::regex, POSIX extended; the same as `LC_ALL=C grep -c -E` over a list of
// the entries' names, `-i` where the case ignores case).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zem::bench {

struct OraclePattern {
  std::string grep;  // extended regular expression over one name
  bool ignoreCase = false;
};

struct OracleResult {
  int64_t entries = 0;             // rows the table must hold
  int64_t folders = 0;
  int64_t distinctNames = 0;       // distinct last names (drive roots included)
  std::vector<int64_t> counts;     // per pattern
  std::vector<std::string> sortedPaths;  // every entry, in byte order (when asked for)
};

// Scans the lines of text (see corpus_input.h for what a line may be).
OracleResult RunOracle(const std::string& text, const std::vector<OraclePattern>& patterns, bool wantSortedPaths);

}  // namespace zem::bench
