// The plain scan behind the --check mode (see corpus_oracle.h). Written for
// obviousness, not speed: std::string sets and std::regex.
#include "bench/corpus/corpus_oracle.h"

#include <algorithm>
#include <regex>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

namespace zem::bench {

namespace {

// A line the benchmark reads as a path: "X:" then "\name" parts, no empty name.
bool LooksLikePath(const std::string& line) {
  static const std::regex kPath(R"(^[A-Za-z]:(\\[^\\]+)*$)");
  return std::regex_match(line, kPath);
}

}  // namespace

OracleResult RunOracle(const std::string& text, const std::vector<OraclePattern>& patterns, bool wantSortedPaths) {
  // Path -> is a folder.
  std::unordered_map<std::string, bool> entries;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || !LooksLikePath(line)) continue;
    for (size_t i = line.find('\\'); i != std::string::npos; i = line.find('\\', i + 1))
      entries[line.substr(0, i)] = true;
    auto it = entries.find(line);
    if (it == entries.end()) entries.emplace(line, line.size() == 2);
  }

  std::vector<std::regex> res;
  for (const OraclePattern& p : patterns)
    res.emplace_back(p.grep, p.ignoreCase ? std::regex::extended | std::regex::icase : std::regex::extended);

  OracleResult out;
  out.counts.assign(patterns.size(), 0);
  std::unordered_set<std::string> names;
  for (const auto& [path, folder] : entries) {
    ++out.entries;
    out.folders += folder ? 1 : 0;
    const size_t cut = path.rfind('\\');
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    names.insert(name);
    for (size_t k = 0; k < res.size(); ++k)
      if (std::regex_search(name, res[k])) ++out.counts[k];
    if (wantSortedPaths) out.sortedPaths.push_back(path);
  }
  out.distinctNames = int64_t(names.size());
  std::sort(out.sortedPaths.begin(), out.sortedPaths.end());
  return out;
}

}  // namespace zem::bench
