// What every value parser shares: the result convention (the 29-byte prefix
// followed by a condition, or empty when not understood), the function type
// the capsule compiler calls through, the per-thread memo of results, and the
// sentence splitter's recursion context with its fingerprint.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

inline constexpr char kZemSqlPrefix[] = "SELECT * FROM alltable WHERE ";
inline constexpr size_t kZemSqlPrefixLength = 29;

// (output, column or null, value) -> output.
using ZemValueToSqlFn = std::string& (*)(std::string& out, const char* column, const std::wstring& value);

// Memo key: tag, U+0001, column, U+0002, the value exactly as passed.
bool ZemParseCacheGet(const char* tag, const char* column, const std::wstring& value, std::string& out);
void ZemParseCachePut(const char* tag, const char* column, const std::wstring& value, const std::string& result);
size_t ZemParseCacheSize();  // entries in this thread's memo

// Nesting guard for parsers that call themselves on parts of a value. Past
// 64 levels on the thread Entered() is false and the caller answers empty.
// From then until the outermost call returns, every nested call answers
// empty at once and nothing is stored in the memo, so the whole value is
// not understood and the work stays bounded.
class ZemParseNesting {
 public:
  ZemParseNesting();
  ~ZemParseNesting();
  ZemParseNesting(const ZemParseNesting&) = delete;
  ZemParseNesting& operator=(const ZemParseNesting&) = delete;
  bool Entered() const { return entered_; }
  static bool Overflowed();
  static constexpr int kMaxDepth = 64;

 private:
  bool entered_;
};

// The memoised parser steps: look up, compile on a miss, store.
template <class Compile>
std::string& ZemMemoised(const char* tag, const char* column, const std::wstring& value, std::string& out,
                         Compile compile) {
  if (ZemParseCacheGet(tag, column, value, out)) return out;
  ZemParseNesting guard;
  if (!guard.Entered()) {
    out.clear();
    return out;
  }
  out = compile();
  if (ZemParseNesting::Overflowed()) {
    out.clear();
    return out;
  }
  ZemParseCachePut(tag, column, value, out);
  return out;
}

struct ZemTriggerEntry;  // one entry of the user's sentence dictionary
struct ZemSplitOptions;  // the sentence splitter's options

// The sentence splitter's recursion context; the lists and options are borrowed.
struct ZemSplitContext {
  int64_t depth = 0;
  const std::vector<std::wstring>* categories = nullptr;
  const std::vector<ZemTriggerEntry>* dictionary = nullptr;
  uint64_t fingerprint = 0;
  const ZemSplitOptions* options = nullptr;
};
ZemSplitContext ZemNestSplitContext(const ZemSplitContext& context);

// The fingerprint mix: h = (h ^ x) * 0x100000001b3; a text mixes each unit,
// then 0x1F.
class ZemFingerprintMixer {
 public:
  static constexpr uint64_t kStart = 0x44BD7FD473CD8655ULL;
  void Mix(uint64_t x) { h_ = (h_ ^ x) * 0x100000001b3ULL; }
  void MixText(const std::wstring& s) {
    for (wchar_t c : s) Mix(uint64_t(uint16_t(c)));
    Mix(0x1F);
  }
  void MixList(const std::vector<std::wstring>& list) {
    Mix(uint64_t(list.size()) & 0xFFFF);
    for (const std::wstring& s : list) MixText(s);
  }
  uint64_t Result() const { return h_ ? h_ : 1; }

 private:
  uint64_t h_ = kStart;
};

// Fingerprint of the category names and the trigger dictionary (either may
// be absent, which counts as empty for the names). Entry is the dictionary's
// entry type: name, regex (its value text), dimension, matchMode,
// matchTarget, triggers, categories (the fields of ZemTriggerEntry).
template <class Entry>
uint64_t ZemSplitFingerprint(const std::vector<std::wstring>* categories, const std::vector<Entry>* dictionary) {
  ZemFingerprintMixer m;
  static const std::vector<std::wstring> kNone;
  m.MixList(categories ? *categories : kNone);
  m.Mix(0x44);
  if (!dictionary) {
    m.Mix(0);
    return m.Result();
  }
  m.Mix(uint64_t(dictionary->size()) & 0xFFFF);
  for (const Entry& e : *dictionary) {
    m.MixText(e.name);
    m.MixText(e.regex);
    m.Mix(uint64_t(uint32_t(e.dimension)) & 0xFFFF);
    m.Mix(uint64_t(uint32_t(e.matchMode)) & 0xFFFF);
    m.Mix(uint64_t(uint32_t(e.matchTarget)) & 0xFFFF);
    m.MixList(e.triggers);
    m.MixList(e.categories);
  }
  return m.Result();
}
