// The one-sentence capsule (@一句话:): its sentence split into chips, the
// chips made capsules that stand after it in the chain, the notices for a
// sentence the splitter cannot read, and the path probe the splitter asks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/plainspeech/split/chips.h"
#include "app/searchbox/searchbox.h"

struct ZemOneSentenceResult {
  std::vector<ZemCapsule> capsules;
  bool ok = false;
  int32_t code = 0;
  std::wstring errorText;
  std::wstring disabledTitle;
  std::wstring notice;
};

// False only for a missing record; changes no window state.
bool ZemOneSentenceSplit(const std::wstring& sentence, ZemOneSentenceResult* out);
// 1 rebuilt, 0 nothing to do, -1 unchanged with a notice pending.
int32_t ZemOneSentenceRebuild(int32_t index, bool showNotice);
void ZemOneSentenceShowError();
void ZemOneSentenceReset();
// The clauses left as text when the current window's sentence capsule was
// read in part (its work budget spent), else empty.
std::wstring ZemOneSentenceLeft();
// The current window's sentence capsule split and failed (not a cut, not a
// field switched off): its sentence, the notice's code and text.
bool ZemOneSentenceFailed(std::wstring* sentence, int32_t* code, std::wstring* notice);
// The pending notice as the window shows it, empty when none.
std::wstring ZemOneSentenceNoticeText();
// -1 engine not ready, 0 not in the index, 1 folder, 2 file.
int32_t ZemProbePath(const wchar_t* path);
bool ZemChipToSiblingDim(const ZemChip& chip, ZemCapsule* out);
// Test hooks: the probe cache's clock, and its size.
void ZemSetProbeClockForTests(uint64_t (*now)());
size_t ZemProbeCacheSizeForTests();
