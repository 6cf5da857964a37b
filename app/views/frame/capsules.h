// The capsule strip's keys, the search-source menu and the capsule
// menu with its favourite and feedback commands, over the search box's chain
// (reached through neighbours.h). Current window, UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemMenuItem;
struct HWND__;
typedef HWND__* HWND;

// The keyboard walk over the capsules; true when the key was consumed.
bool ZemCapsuleStripKey(unsigned vk);
// The same, under the name the search box calls.
bool ZemCapsuleKeyWalk(unsigned vk);
void ZemCapsuleEnterEdit(int index, bool keepCaret);
void ZemCapsuleStepInto(int index, bool forward);

// Timer 9: the source menu of the hovered capsule (at most 100 sources).
void ZemSearchSourceMenu(HWND hwnd);
// After the strip's hover: (re)arms timer 9 (180 ms) when the hover moved onto
// the body of a capsule with two or more sources, kills it when it moved elsewhere.
void ZemCapsuleSourceHoverTimer();
// The pointer left the window: timer 9 stops.
void ZemCapsuleSourceHoverEnd();
// The window's timer 9 (the source menu); false for other ids.
bool ZemFrameTimer(HWND hwnd, uintptr_t id);
std::vector<ZemMenuItem> ZemSearchSourceMenuItems(int index);
std::wstring ZemSourceLabel(const std::wstring& modeId);
// Commands 7000..7099; false for other ids.
bool ZemSearchSourceCommand(int id);

// The right-click menu of the capsule under a client point; false when none.
bool ZemCapsuleMenu(int x, int y);
std::vector<ZemMenuItem> ZemCapsuleMenuItems(int index);
// Commands 14000..14007 (true for each, whether or not the capsule still
// exists); false for other ids.
bool ZemCapsuleMenuCommand(int id);
// The favourites dialog's answer (request 14006): a text given, trimmed of blanks,
// tabs and line ends is added and saved unless empty or already there; a
// notice says which.
constexpr int kZemFavoriteInputRequest = 14006;
void ZemCapsuleFavoriteAnswer(const std::wstring& text);
// The feedback report of a sentence (UTF-8 JSON, members in order).
std::string ZemFeedbackBody(const std::wstring& sentence);
// The ask dialog's buttons, texts escaped as JSON strings.
std::string ZemFeedbackButtonsJson();
