// Search modes applied by name: custom and plug-in modes become a mode tag
// in the chain, or a Lua-execute mode runs once at once. UI thread only, on
// the current window.
#pragma once
#include <string>

// Applies every mode of that name; true when something was applied.
// clearText empties the box's words (the name came from the box itself).
bool ZemApplySearchMode(const std::wstring& name, bool clearText);
// A text and a mode's name from outside (a link): the text goes into the box
// as the program's insertion (a capsule under edit committed first), the
// mode runs the search, and the text is compared with the chain then;
// answers what the chain lacks of it, empty when it holds it all.
std::wstring ZemApplySearchModeToText(const std::wstring& name, const std::wstring& text);
// "@" and a mode's name alone in the box applies it; true when applied.
bool ZemApplyTypedMode(const std::wstring& boxText);
