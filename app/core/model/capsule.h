// The capsule record and a window's capsule state: the block of
// ZemSearchWindow that the search box owns. Kept apart from searchbox.h so
// the window record can hold it without the rest of the search box.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One "@" condition of a window's chain.
struct ZemCapsule {
  std::wstring key;                  // "dim:<id>:<value>" once compiled; a mode tag's name
  std::vector<std::wstring> modeIds; // search-mode tag only
  int32_t modeIndex = 0;
  bool compiled = false;
  int32_t queryType = 0;             // 0 wildcard, 1 regex, 2 SQL, 3 Lua filter, 4 Lua program
  std::wstring query;                // empty: takes no part in the search
  int32_t dim = 0;                   // 0: a search-mode tag or a raw chain stage
  std::wstring value;                // as written, without the token head
  bool fieldOff = false;
  int32_t matchMode = -1;            // -1 follow the window, 0 wildcard, 1 regex
  int32_t matchTarget = -1;          // -1 not given, else a ZemMatchTargets index
  int32_t sortAsc = -1;              // sort capsules: 1 ascending, 0 descending
  int32_t statSort = -1;             // statistics: -1 none, 0 more first, 1 fewer first
  // What the query was compiled against: the match mode for a dimension
  // whose query follows it, the clock minute (Unix ms / 60000) for one whose
  // query reads the clock; -1 when it does not.
  int32_t compiledMode = -1;
  int64_t compiledMinute = -1;
  std::wstring layoutKey;
  float labelWidth = -1;
  float valueWidth = -1;
};

// The capsule state of one search window (a block of ZemSearchWindow).
struct ZemCapsuleState {
  std::vector<ZemCapsule> capsules;  // the chain, in order
  int32_t cursor = 0;                // capsules left of the caret, 0..count
  // Block selection of capsules: [selStart, selEnd] inclusive, -1 none.
  int32_t selStart = -1;
  int32_t selEnd = -1;
  // In-place editing: the edited index (-1 none), the box words saved when
  // the edit began, and the value the capsule had then.
  int32_t editIndex = -1;
  std::wstring savedWords;
  std::wstring editStartValue;
  // The dimension of the last "field not enabled" notice of typed tokens (0 none).
  int32_t noticeDim = 0;
  // One-sentence state: the sentence whose capsules stand in the chain and
  // the pending notice (text, code, shown).
  std::wstring lastSentence;
  std::wstring sentenceNotice;
  int32_t sentenceNoticeCode = 0;
  bool sentenceNoticeShown = false;
};

