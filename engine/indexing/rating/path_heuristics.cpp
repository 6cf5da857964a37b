// Name and path heuristics. Single passes over the bytes, no allocation
// except the tables' one-time build; the automata use a dense transition
// table so each byte costs one lookup.
#include "engine/indexing/rating/path_heuristics.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>

namespace rg_Zemlok_MeiJuWenJian_PingFen {

namespace {

// Byte classes, one table lookup per byte.
enum : uint8_t { kLetter = 1, kDigit = 2, kHexLetter = 4, kVowel = 8, kSeparator = 16, kNonAscii = 32 };
constexpr std::array<uint8_t, 256> MakeByteFlags() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint8_t f = 0;
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) f |= kLetter;
    if (c >= '0' && c <= '9') f |= kDigit;
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) f |= kHexLetter;
    const int l = c | 0x20;
    if ((f & kLetter) && (l == 'a' || l == 'e' || l == 'i' || l == 'o' || l == 'u')) f |= kVowel;
    if (c == '\\' || c == '/') f |= kSeparator;
    if (c >= 0x80) f |= kNonAscii;
    t[size_t(c)] = f;
  }
  return t;
}
constexpr std::array<uint8_t, 256> kByteFlags = MakeByteFlags();

inline bool IsLetter(uint8_t c) { return kByteFlags[c] & kLetter; }
inline bool IsDigit(uint8_t c) { return kByteFlags[c] & kDigit; }
inline bool IsHexLetter(uint8_t c) { return kByteFlags[c] & kHexLetter; }
inline bool IsHexDigit(uint8_t c) { return kByteFlags[c] & (kDigit | kHexLetter); }
inline bool IsVowel(uint8_t c) { return kByteFlags[c] & kVowel; }
inline bool IsConsonant(uint8_t c) { return (kByteFlags[c] & (kLetter | kVowel)) == kLetter; }
inline bool IsSeparator(uint8_t c) { return kByteFlags[c] & kSeparator; }
inline bool IsWordByte(uint8_t c) { return kByteFlags[c] & (kLetter | kDigit); }
inline uint8_t FoldLetter(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + 0x20) : c; }
inline const uint8_t* Bytes(const char* p) { return reinterpret_cast<const uint8_t*>(p); }

// g = 0, x >= 2, 16 <= h <= 128 over the text: hex digits only, two or more
// of them letters.
bool IsHexName(const uint8_t* s, int32_t n) {
  int32_t h = 0, x = 0, g = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t c = s[i];
    if (IsHexDigit(c)) {
      ++h;
      if (IsHexLetter(c)) ++x;
    } else if (IsLetter(c)) {
      ++g;
    }
  }
  return g == 0 && x >= 2 && h >= 16 && h <= 128;
}

int32_t LongestConsonantRun(const uint8_t* s, int32_t n) {
  int32_t best = 0, run = 0;
  for (int32_t i = 0; i < n; ++i) {
    if (IsConsonant(s[i])) {
      best = std::max(best, ++run);
    } else {
      run = 0;
    }
  }
  return best;
}

int32_t CountVowels(const uint8_t* s, int32_t n) {
  int32_t v = 0;
  for (int32_t i = 0; i < n; ++i) v += IsVowel(s[i]);
  return v;
}

struct ExtensionWeight {
  const char* extension;
  int32_t weight;
};

constexpr ExtensionWeight kExtensionWeights[] = {
    {".doc", 15},    {".docx", 15},  {".xls", 15},   {".xlsx", 15}, {".ppt", 15},   {".pptx", 15},  {".pdf", 15},
    {".jpg", 12},    {".jpeg", 12},  {".png", 12},   {".bmp", 12},  {".gif", 12},   {".psd", 12},   {".mp4", 12},
    {".avi", 12},    {".mkv", 12},   {".mp3", 12},   {".wav", 12},  {".flac", 12},  {".txt", 10},   {".md", 10},
    {".csv", 10},    {".h", 10},     {".hpp", 10},   {".cpp", 10},  {".c", 10},     {".cs", 10},    {".java", 10},
    {".py", 10},     {".html", 8},   {".css", 8},    {".js", 8},    {".ts", 8},     {".exe", 2},    {".bat", 0},
    {".cmd", 0},     {".zip", -5},   {".rar", -5},   {".7z", -5},   {".tar", -5},   {".gz", -5},    {".iso", -5},
    {".ini", -5},    {".cfg", -5},   {".conf", -5},  {".yaml", -5}, {".yml", -5},   {".xml", -5},   {".json", -5},
    {".db", -5},     {".sqlite", -5}, {".msi", -8},  {".reg", -8},  {".dll", -10},  {".cat", -10},  {".mui", -10},
    {".lib", -10},   {".exp", -10},  {".res", -10},  {".class", -10}, {".pyc", -10}, {".sys", -15},  {".drv", -15},
    {".obj", -15},   {".o", -15},    {".pdb", -15},  {".ilk", -15}, {".idb", -15},  {".log", -15},  {".bak", -15},
    {".old", -15},   {".tmp", -20},  {".temp", -20}, {".cache", -20},
};
constexpr size_t kLongestExtension = 8;  // ".sqlite" and its NUL fit

struct Word {
  const char* text;
  int32_t weight;
};

constexpr Word kDirectoryWords[] = {
    {"下载", 12},       {"temp", -15},    {"tmp", -15},      {"cache", -15},   {"roaming", -15}, {"programdata", -15},
    {"prefetch", -15},  {".nuget", -15},  {"backup", -15},   {"bak", -15},     {"restore", -15}, {"old", -15},
    {"备份", -15},      {"还原", -15},    {"旧版", -15},     {"test", -15},    {"tests", -15},   {"configs", -15},
    {"config", -15},    {"docs", -15},    {"doc", -15},      {"samples", -15}, {"examples", -15}, {"build", -15},
    {"dist", -15},      {"debug", -15},   {"release", -15},  {"CacheCache", -20}, {"node_modules", 0},
    {"appdata", 0},     {"downloads", 0},
};

constexpr Word kNameWords[] = {
    {"uninstall", -10}, {"setup", -10}, {"remove", -10}, {"install", -10}, {"卸载", -10}, {"安装", -10},
    {"temp", -10},      {"tmp", -10},   {"cache", -10},  {"log", -10},     {"logs", -10}, {"临时", -10},
    {"缓存", -10},      {"日志", -10},  {"backup", -10}, {"bak", -10},     {"old", -10},  {"copy", -10},
    {"备份", -10},      {"副本", -10},  {"旧版", -10},   {"还原", -10},
};

std::atomic<int32_t> g_buildCount{0};

HeuristicTables* BuildTables() {
  auto* t = new HeuristicTables;
  t->extensionWeights.reserve(std::size(kExtensionWeights));
  for (const auto& e : kExtensionWeights) t->extensionWeights[e.extension] = e.weight;
  for (int c = 1; c < 256; ++c) t->countLogCount[size_t(c)] = c * std::log(double(c));
  for (const auto& w : kDirectoryWords) t->directoryWords.Insert(w.text, w.weight);
  for (const auto& w : kNameWords) t->nameWords.Insert(w.text, w.weight);
  t->directoryWords.Build();
  t->nameWords.Build();
  g_buildCount.fetch_add(1);
  return t;
}

}  // namespace

// ---------------------------------------------------------------- automaton

void WordAutomaton::Insert(std::string_view word, int32_t weight) {
  if (word.empty()) return;
  if (nodes_.empty()) nodes_.emplace_back();
  int32_t at = 0;
  for (char ch : word) {
    const uint8_t b = FoldLetter(uint8_t(ch));
    int32_t next = -1;
    for (const auto& [edge, child] : nodes_[size_t(at)].edges)
      if (edge == b) {
        next = child;
        break;
      }
    if (next < 0) {
      next = int32_t(nodes_.size());
      Node node;
      node.depth = nodes_[size_t(at)].depth + 1;
      nodes_.push_back(std::move(node));
      nodes_[size_t(at)].edges.emplace_back(b, next);
    }
    at = next;
  }
  nodes_[size_t(at)].weight += weight;
}

void WordAutomaton::Build() {
  if (nodes_.empty()) nodes_.emplace_back();
  std::fill(std::begin(byteClass_), std::end(byteClass_), int16_t(0));
  int16_t next = 1;
  for (const Node& node : nodes_)
    for (const auto& edge : node.edges)
      if (byteClass_[edge.first] == 0) byteClass_[edge.first] = next++;
  classCount_ = next;
  const size_t width = size_t(classCount_);
  transitions_.assign(nodes_.size() * width, 0);

  std::deque<int32_t> queue;
  Node& root = nodes_[0];
  root.failure = 0;
  root.output = -1;
  for (const auto& [b, child] : root.edges) {
    transitions_[size_t(byteClass_[b])] = child;
    nodes_[size_t(child)].failure = 0;
    queue.push_back(child);
  }
  while (!queue.empty()) {
    const int32_t g = queue.front();
    queue.pop_front();
    const int32_t h = nodes_[size_t(g)].failure;
    int32_t* row = &transitions_[size_t(g) * width];
    const int32_t* failRow = &transitions_[size_t(h) * width];
    std::copy(failRow, failRow + width, row);
    for (const auto& [b, o] : nodes_[size_t(g)].edges) {
      const int16_t cls = byteClass_[b];
      row[cls] = o;
      nodes_[size_t(o)].failure = failRow[cls];
      queue.push_back(o);
    }
    Node& node = nodes_[size_t(g)];
    node.output = node.weight != 0 ? g : nodes_[size_t(h)].output;
  }
  for (Node& node : nodes_) {
    node.edges.clear();
    node.edges.shrink_to_fit();
  }
}

int32_t WordAutomaton::Score(const char* text, int32_t n) const {
  if (transitions_.empty() || !text || n <= 0) return 0;
  const uint8_t* t = Bytes(text);
  const size_t width = size_t(classCount_);
  int32_t state = 0, earliest = 0, sum = 0;
  for (int32_t i = 0; i < n; ++i) {
    state = transitions_[size_t(state) * width + size_t(byteClass_[FoldLetter(t[i])])];
    for (int32_t out = nodes_[size_t(state)].output; out != -1; out = nodes_[size_t(nodes_[size_t(out)].failure)].output) {
      const int32_t s = i - nodes_[size_t(out)].depth + 1;
      if (s < earliest) continue;
      if (s > 0 && IsWordByte(t[s - 1])) continue;
      if (i + 1 < n && IsWordByte(t[i + 1])) continue;
      sum += nodes_[size_t(out)].weight;
      earliest = i + 1;
      break;
    }
  }
  return sum;
}

// ---------------------------------------------------------------- tables

const HeuristicTables& InitHeuristicTables() {
  // A function-local static: the compiler's guarded initialisation makes
  // concurrent first callers wait for the one build.
  static const HeuristicTables* tables = BuildTables();
  return *tables;
}

int32_t HeuristicTableBuildCount() { return g_buildCount.load(); }

// ---------------------------------------------------------------- scorers

double TextEntropy(const char* text, int32_t n) {
  if (!text || n <= 0) return 0;
  const auto& cLogC = InitHeuristicTables().countLogCount;
  const uint8_t* s = Bytes(text);
  uint32_t counts[256] = {};
  uint8_t seen[256];
  int32_t distinct = 0;
  for (int32_t i = 0; i < n; ++i)
    if (counts[s[i]]++ == 0) seen[distinct++] = s[i];
  // -sum p ln p = ln n - (sum c ln c) / n
  double sum = 0;
  for (int32_t k = 0; k < distinct; ++k) {
    const uint32_t c = counts[seen[k]];
    sum += c < 256 ? cLogC[c] : double(c) * std::log(double(c));
  }
  return std::log(double(n)) - sum / double(n);
}

bool IsUnpronounceable(const char* text, int32_t n) {
  if (!text || n <= 3) return false;
  const uint8_t* s = Bytes(text);
  for (int32_t i = 0; i < n; ++i)
    if (!IsLetter(s[i])) return false;
  if (LongestConsonantRun(s, n) >= 5) return true;
  const int32_t vowels = CountVowels(s, n);
  if (double(vowels) / double(n) < 0.15) return true;
  return n >= 8 && vowels == 0;
}

bool HasRepeatedBlocks(const char* text, int32_t n) {
  if (!text) return false;
  const uint8_t* s = Bytes(text);
  for (int32_t m = 2; m <= 6 && 2 * m <= n; ++m) {
    int32_t count = 0;
    for (int32_t i = 0; i <= n - 2 * m; i += m) {
      if (s[i] == s[i + m] && std::memcmp(s + i, s + i + m, size_t(m)) == 0 && ++count >= 2) return true;
    }
  }
  return false;
}

void CountJunkTokens(const char* text, int32_t n, int32_t* tokens, int32_t* junk) {
  int32_t tokenCount = 0, junkCount = 0;
  const uint8_t* s = Bytes(text);
  auto isSplit = [](uint8_t c) { return c == '_' || c == '-' || c == '.' || c == ' '; };
  int32_t i = 0;
  while (text && i < n) {
    while (i < n && isSplit(s[i])) ++i;
    const int32_t begin = i;
    while (i < n && !isSplit(s[i])) ++i;
    const int32_t len = i - begin;
    if (len < 4) continue;
    ++tokenCount;
    const uint8_t* p = s + begin;
    bool lettersOnly = true;
    for (int32_t k = 0; k < len && lettersOnly; ++k) lettersOnly = IsLetter(p[k]);
    if (!lettersOnly) continue;
    const int32_t vowels = CountVowels(p, len);
    if (LongestConsonantRun(p, len) >= 5 || double(vowels) / double(len) < 0.15 || (len >= 8 && vowels == 0))
      ++junkCount;
  }
  if (tokens) *tokens = tokenCount;
  if (junk) *junk = junkCount;
}

int32_t NameJunkPenalty(const char* stem, int32_t n) {
  if (!stem || n < 5) return 0;
  const uint8_t* s = Bytes(stem);
  if (IsHexName(s, n)) return -45;
  int32_t p = HasRepeatedBlocks(stem, n) ? -10 : 0;
  int32_t tokens = 0, junk = 0;
  CountJunkTokens(stem, n, &tokens, &junk);
  if (tokens > 0) {
    if (double(junk) / double(tokens) >= 0.5) p -= 14;
    else if (junk > 0) p -= 8;
  }
  const int32_t run = LongestConsonantRun(s, n);
  if (run >= 5) p -= 10;
  else if (run == 4) p -= 4;
  for (int32_t i = n - 1; i >= 0; --i) {
    const uint8_t c = s[i];
    if (c != '_' && c != '-' && c != '.' && c != ' ') continue;
    const int32_t tail = n - i - 1;
    if (tail >= 8) {
      int32_t h = 0, x = 0;
      for (int32_t k = i + 1; k < n; ++k) {
        if (IsHexDigit(s[k])) {
          ++h;
          if (IsHexLetter(s[k])) ++x;
        }
      }
      if (x > 1 && double(h) / double(tail) > 0.85) p -= 10;
    }
    break;
  }
  return p;
}

int32_t NameScore(const char* name, int32_t n) {
  if (!name || n <= 0) return -100;
  const HeuristicTables& tables = InitHeuristicTables();
  const uint8_t* s = Bytes(name);
  int32_t r = 0;
  if (n < 3) r = -5;
  else if (n >= 60) r = -20;
  else if (n >= 30) r = -10;

  int32_t lastDot = -1;
  for (int32_t i = n - 1; i >= 0; --i)
    if (s[i] == '.') {
      lastDot = i;
      break;
    }
  const int32_t stemLength = lastDot > 0 ? lastDot : n;

  if (IsHexName(s, stemLength)) {
    r -= 45;
  } else {
    int c = 0;
    int32_t k = 0, t = 0, u = 0, v = 0, d = 0;
    bool hexRunCounted = false;
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t b = s[i];
      if (b >= 0x80) {
        if (c != 3) ++k;
        c = 3;
        if (b >= 0xE0 && b <= 0xEF) ++t;
        d = 0;
        u = v = 0;
        continue;
      }
      if (b <= 0x1F || b == '#' || b == '$' || b == '%' || b == '&' || b == '@' || b == '^' || b == '`' ||
          b == '~') {
        r -= 3;
        c = 0;
        u = v = 0;
        continue;
      }
      if (IsHexDigit(b)) {
        if (!hexRunCounted) {
          ++u;
          if (IsHexLetter(b)) ++v;
          if (u >= 8 && v >= 2) {
            r -= 12;
            hexRunCounted = true;
          }
        }
      } else {
        u = v = 0;
      }
      if (IsLetter(b)) {
        if (c != 1) ++k;
        c = 1;
        d = 0;
      } else if (IsDigit(b)) {
        if (c != 2) ++k;
        c = 2;
        if (++d == 6) {
          r -= 4;
          d = 0;
        }
      } else {
        c = 0;
        d = 0;
      }
    }
    if (t >= 2) r += 5;
    if (n > 10 && double(k) / double(n) > 0.5) r -= 15;
    if (stemLength >= 16 && TextEntropy(name, stemLength) > 4.5) r -= 12;
    r += NameJunkPenalty(name, stemLength);
  }
  r += tables.nameWords.Score(name, n);
  if (lastDot >= 0 && lastDot < n - 1) {
    const int32_t extLength = n - lastDot;
    if (size_t(extLength) < kLongestExtension) {
      char lower[kLongestExtension];
      for (int32_t i = 0; i < extLength; ++i) lower[i] = char(FoldLetter(s[lastDot + i]));
      auto it = tables.extensionWeights.find(std::string_view(lower, size_t(extLength)));
      if (it != tables.extensionWeights.end()) r += it->second;
    }
  }
  return r;
}

int32_t SegmentScore(const char* segment, int32_t n) {
  if (!segment || n < 5) return 0;
  const uint8_t* s = Bytes(segment);
  // One pass for the hex test, the letters-only test, the consonant run,
  // the vowels and the class changes.
  int32_t h = 0, x = 0, g = 0, vowels = 0, run = 0, longest = 0, changes = 0;
  int previous = 0;
  bool lettersOnly = true;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t f = kByteFlags[s[i]];
    const int cls = (f & kNonAscii) ? 3 : (f & kLetter) ? 1 : (f & kDigit) ? 2 : 0;
    changes += cls != previous;
    previous = cls;
    if (f & (kDigit | kHexLetter)) {
      ++h;
      x += (f & kHexLetter) != 0;
    } else if (f & kLetter) {
      ++g;
    }
    if (!(f & kLetter)) lettersOnly = false;
    if ((f & (kLetter | kVowel)) == kLetter) {
      longest = std::max(longest, ++run);
    } else {
      run = 0;
    }
    vowels += (f & kVowel) != 0;
  }
  if (g == 0 && x >= 2 && h >= 16 && h <= 128) return -18;
  int32_t l = 0;
  const bool unpronounceable =
      n > 3 && lettersOnly && (longest >= 5 || double(vowels) / double(n) < 0.15 || (n >= 8 && vowels == 0));
  if (unpronounceable) ++l;
  if (longest >= 5) ++l;
  if (double(changes) / double(n) > 0.6) ++l;
  if (HasRepeatedBlocks(segment, n)) ++l;
  return l > 0 ? -std::min(4 * l + 4, 18) : 0;
}

int32_t PathHeuristicScore(const char* path, int32_t n) {
  if (!path || n <= 0) return -150;
  const HeuristicTables& tables = InitHeuristicTables();
  const uint8_t* p = Bytes(path);

  int32_t end = n;
  while (end > 0 && IsSeparator(p[end - 1])) --end;
  int32_t nameStart = end;
  while (nameStart > 0 && !IsSeparator(p[nameStart - 1])) --nameStart;
  int32_t nameScore = 0;
  if (end > nameStart && p[end - 1] != ':') nameScore = NameScore(path + nameStart, end - nameStart);

  int32_t r = tables.directoryWords.Score(path, n) + nameScore;
  if (n > 220) r -= 25;
  else if (n > 120) r -= 10;

  int32_t i = 0;
  if (n >= 3 && p[1] == ':') {
    i = 2;
  } else if (n >= 2 && IsSeparator(p[0]) && IsSeparator(p[1])) {
    i = 2;
    while (i < n && !IsSeparator(p[i])) ++i;
    if (i >= n) return r;
  }
  while (i < n) {
    while (i < n && IsSeparator(p[i])) ++i;
    const int32_t begin = i;
    while (i < n && !IsSeparator(p[i])) ++i;
    if (i > begin) r += SegmentScore(path + begin, i - begin);
  }
  return r;
}

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
