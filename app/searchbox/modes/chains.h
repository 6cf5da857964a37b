// Capsules that are not typed: a search chain handed over by a link or a
// plug-in, folders added to the path capsule, a dropped token described as
// a capsule, and a plug-in toggling its tag's values. UI thread only, on
// the current window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/modes/chain_step.h"
#include "app/searchbox/searchbox.h"


// Replaces the chain by the steps and submits them in step order, the box
// text last (no undo snapshot when something was submitted).
void ZemApplyChain(const std::vector<ZemChainStep>& steps, const std::wstring& boxText, int32_t mode,
                   int32_t defaultMode);
// Adds folders to the path capsule (never removes one) and searches.
void ZemSearchInFolders(const std::vector<std::wstring>& folders);
// The tag of a text that is exactly one complete token; false otherwise.
bool ZemCapsuleTagFromText(const std::wstring& text, ZemCapsuleTag* tag);
// op 0 toggle, 1 add, 2 remove, 3 replace, 4 query; keeps one capsule of the
// tag's dimension. False (nothing changed) on a refusal.
bool ZemHostedToggle(const std::wstring& tag, const std::wstring& value, uint32_t op, std::vector<std::wstring>* out);
