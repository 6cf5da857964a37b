// Name and path heuristics: a score of a full path by the look of its text
// alone (machine-made names, scratch and build folders, long paths lose;
// Chinese names and download folders gain). One term of the file rating.
// Everything works on UTF-8 byte ranges and looks only at bytes; bytes of
// 0x80 and above are never letters, digits or separators. The three tables
// (extension weights, directory words, name words) are built once per
// process on first use and only read afterwards, so every scorer may run on
// many threads at once.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rg_Zemlok_MeiJuWenJian_PingFen {

// Aho-Corasick automaton over weighted words; matching folds ASCII letters.
// Only whole words count (bounded by the text's ends or by bytes that are
// neither letters nor digits), counted matches never overlap, and at one end
// position the longest acceptable word wins.
class WordAutomaton {
 public:
  // Adds weight to the node where word ends (letters lower-cased); an empty
  // word is ignored. Before Build only.
  void Insert(std::string_view word, int32_t weight);
  // Failure and output links, byte classes and the dense transition table.
  void Build();
  // Sum of the weights of the counted matches in text; 0 for an empty table.
  int32_t Score(const char* text, int32_t length) const;

  int32_t NodeCount() const { return int32_t(nodes_.size()); }
  int32_t ClassCount() const { return classCount_; }
  // Rows of NodeCount() * ClassCount() next-node indexes.
  const std::vector<int32_t>& Transitions() const { return transitions_; }

 private:
  struct Node {
    std::vector<std::pair<uint8_t, int32_t>> edges;  // released by Build
    int32_t failure = 0;
    int32_t output = -1;
    int32_t weight = 0;
    int32_t depth = 0;
  };
  std::vector<Node> nodes_;
  std::vector<int32_t> transitions_;
  int16_t byteClass_[256] = {};
  int32_t classCount_ = 1;
};

// The three read-only tables.
struct HeuristicTables {
  // Extension with its dot, lower case -> weight (74 entries).
  std::unordered_map<std::string_view, int32_t> extensionWeights;
  WordAutomaton directoryWords;
  WordAutomaton nameWords;
  // c * ln c for the byte counts of a name (entropy).
  std::array<double, 256> countLogCount{};
};

// The tables, built on the first call in the process (concurrent first
// callers wait for the one build).
const HeuristicTables& InitHeuristicTables();
// How often the tables were built in this process (1 after any use).
int32_t HeuristicTableBuildCount();

int32_t PathHeuristicScore(const char* path, int32_t length);
int32_t NameScore(const char* name, int32_t length);
int32_t NameJunkPenalty(const char* stem, int32_t length);
void CountJunkTokens(const char* text, int32_t length, int32_t* tokens, int32_t* junk);
int32_t SegmentScore(const char* segment, int32_t length);
bool IsUnpronounceable(const char* text, int32_t length);
bool HasRepeatedBlocks(const char* text, int32_t length);
// Entropy of the byte values, -sum p ln p (natural logarithm); 0 when empty.
double TextEntropy(const char* text, int32_t length);

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
