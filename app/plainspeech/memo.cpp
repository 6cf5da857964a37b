#include "app/plainspeech/memo.h"

#include <map>

#include "app/plainspeech/text.h"
#include "app/shell/thread_object.h"

namespace {

constexpr size_t kMemoBound = 16384;

std::map<std::wstring, std::string>& Memo() {
  static ZemThreadObject<std::map<std::wstring, std::string>> memo;
  return memo.Get();
}

thread_local int t_nesting = 0;
thread_local bool t_overflowed = false;

std::wstring MemoKey(const char* tag, const char* column, const std::wstring& value) {
  std::wstring key;
  key.reserve(value.size() + 32);
  for (const char* p = tag; p && *p; ++p) key.push_back(wchar_t((unsigned char)*p));
  key.push_back(wchar_t(1));
  for (const char* p = column; p && *p; ++p) key.push_back(wchar_t((unsigned char)*p));
  key.push_back(wchar_t(2));
  key += value;
  return key;
}

}  // namespace

bool ZemParseCacheGet(const char* tag, const char* column, const std::wstring& value, std::string& out) {
  auto& memo = Memo();
  auto it = memo.find(MemoKey(tag, column, value));
  if (it == memo.end()) return false;
  out = it->second;
  return true;
}

void ZemParseCachePut(const char* tag, const char* column, const std::wstring& value, const std::string& result) {
  if (t_overflowed) return;  // an answer cut short by the nesting bound
  auto& memo = Memo();
  if (memo.size() > kMemoBound) memo.clear();
  memo[MemoKey(tag, column, value)] = result;
}

size_t ZemParseCacheSize() { return Memo().size(); }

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
