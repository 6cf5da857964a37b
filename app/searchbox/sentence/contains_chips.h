// A contains or statistics term's subject as chips (contains_chips.cpp), and
// the headers the box's sentence and plug-in code read: the sentence
// splitter and its clause recognisers, the hosted tags and the box. Tests
// script the recognisers with a recording fake.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/plainspeech/contains.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/split/regex_plain.h"

// ---- Plug-in host ----
// The plug-ins' records, hosted tags (app/searchbox/model/hosted_tag.h) and
// tag requests go through the box's routes (app/searchbox/box/box_routes.h).
#include "app/searchbox/model/hosted_tag.h"

// ---- Sentence splitter driver and grouping ----
// Group values (ZemGroupValueToSql, ZemGroupDimTimeColumnDim,
// ZemGroupDimRequiredField) come from app/plainspeech/group, the split
// (ZemSplitSentence) from app/plainspeech/split/recognisers.h, the plain
// wording of a regex value (ZemRegexToPlainText) from split/regex_plain.h.

// ---- Clause recognisers ----
// A contains or statistics term's subject as chips (sentence/contains_chips.cpp
// asks the recognisers; tests script it).
bool ZemContainsInnerToChips(const ZemContainsTerm& term, ZemChipList* chips, int32_t flag,
                             const std::vector<std::wstring>& categoryNames);

// ---- The box (app/searchbox/box): ZemSetSearchText, ZemCapsuleBlockSelClear, ZemBoxUndoPush ----
#include "app/searchbox/box/search_box.h"
