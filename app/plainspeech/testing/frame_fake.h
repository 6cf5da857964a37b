// A scripted stand-in for the clause interpreter behind ZemSplitFragment:
// a table from fragment text to (result, chips). It records the text and
// depth of every call that reaches it, so a recogniser's test sees which
// rest it handed over, at which depth, and what it did with the answer.
// Installed on construction (the fragment memo is emptied), removed on
// destruction; one per thread at a time.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/split/frame.h"

class ZemFrameFake {
 public:
  struct Call {
    std::wstring text;
    int64_t depth;
  };
  ZemFrameFake();
  ~ZemFrameFake();
  ZemFrameFake(const ZemFrameFake&) = delete;
  ZemFrameFake& operator=(const ZemFrameFake&) = delete;

  // A text not in the table is declined without chips.
  void Answer(const std::wstring& text, bool result, ZemChipList chips = {});
  const std::vector<Call>& Calls() const { return calls_; }
  bool Called(const std::wstring& text) const;
  void ClearCalls() { calls_.clear(); }

 private:
  static bool Interpret(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context);
  std::map<std::wstring, std::pair<bool, ZemChipList>> answers_;
  std::vector<Call> calls_;
  ZemClauseInterpreter previous_ = nullptr;
  ZemFrameFake* outer_ = nullptr;
};

inline ZemChip ZemTestChip(int32_t dim, const std::wstring& value, int32_t mode = -1, int32_t target = -1,
                           int32_t statSort = -2) {
  ZemChip c;
  c.dim = dim;
  c.value = value;
  c.mode = mode;
  c.target = target;
  c.statSort = statSort;
  return c;
}
