/*
 * Answers clause interpretations from a script. The static callback finds the live fake through a
 * thread-local pointer, logs the call and replays the stored answer. Construction saves the
 * previous interpreter and pointer and destruction restores them, so overlapping fakes must end in
 * reverse order.
 */
#include "app/plainspeech/testing/frame_fake.h"

namespace {
thread_local ZemFrameFake* g_current = nullptr;
}

ZemFrameFake::ZemFrameFake() : previous_(ZemSetClauseInterpreter(&ZemFrameFake::Interpret)), outer_(g_current) {
  g_current = this;
  ZemClearFragmentMemo();
}

ZemFrameFake::~ZemFrameFake() {
  g_current = outer_;
  ZemSetClauseInterpreter(previous_);
  ZemClearFragmentMemo();
}

void ZemFrameFake::Answer(const std::wstring& text, bool result, ZemChipList chips) {
  answers_[text] = {result, std::move(chips)};
  // A remembered split would otherwise hide the new answer.
  ZemClearFragmentMemo();
}

bool ZemFrameFake::Called(const std::wstring& text) const {
  for (const Call& c : calls_)
    if (c.text == text) return true;
  return false;
}

bool ZemFrameFake::Interpret(const std::wstring& text, ZemChipList& list, const ZemSplitContext& context) {
  ZemFrameFake* self = g_current;
  if (!self) return false;
  self->calls_.push_back({text, context.depth});
  auto it = self->answers_.find(text);
  if (it == self->answers_.end()) return false;
  // Chips are added even when the scripted result is false.
  for (const ZemChip& c : it->second.second) ZemChipAddUnique(list, c);
  return it->second.first;
}
