#include "app/plainspeech/memo.h"

#include <unordered_map>

#include "app/plainspeech/text.h"
#include "app/base/thread_object.h"

namespace {

constexpr size_t kMemoBound = 16384;

// Hashed: a look-up costs one hash and, on a hit, one compare (the memo is
// asked several times for every cut of every clause). The key is built in a
// buffer the thread keeps, so a look-up allocates nothing.
struct ParseMemo {
  std::unordered_map<std::wstring, std::string> map;
  std::wstring key;
};
ParseMemo& Memo() {
  static ZemThreadObject<ParseMemo> memo;
  return memo.Get();
}

thread_local int t_nesting = 0;
thread_local bool t_overflowed = false;

// tag, U+0001, column, U+0002, value.
const std::wstring& MemoKey(ParseMemo& memo, const char* tag, const char* column, const std::wstring& value) {
  std::wstring& key = memo.key;
  key.clear();
  for (const char* p = tag; p && *p; ++p) key.push_back(wchar_t((unsigned char)*p));
  key.push_back(wchar_t(1));
  for (const char* p = column; p && *p; ++p) key.push_back(wchar_t((unsigned char)*p));
  key.push_back(wchar_t(2));
  key += value;
  return key;
}

}  // namespace

bool ZemParseCacheGet(const char* tag, const char* column, const std::wstring& value, std::string& out) {
  ParseMemo& memo = Memo();
  auto it = memo.map.find(MemoKey(memo, tag, column, value));
  if (it == memo.map.end()) return false;
  out = it->second;
  return true;
}

void ZemParseCachePut(const char* tag, const char* column, const std::wstring& value, const std::string& result) {
  if (t_overflowed) return;  // an answer cut short by the nesting bound
  ParseMemo& memo = Memo();
  if (memo.map.size() > kMemoBound) memo.map.clear();
  memo.map[MemoKey(memo, tag, column, value)] = result;
}

size_t ZemParseCacheSize() { return Memo().map.size(); }

ZemParseNesting::ZemParseNesting() {
  ++t_nesting;
  if (t_nesting > kMaxDepth) t_overflowed = true;
  entered_ = !t_overflowed;
}

bool ZemParseNesting::Overflowed() { return t_overflowed; }

ZemParseNesting::~ZemParseNesting() {
  if (--t_nesting == 0) t_overflowed = false;
}

ZemSplitContext ZemNestSplitContext(const ZemSplitContext& context) {
  ZemSplitContext c = context;
  c.depth += 1;
  return c;
}
