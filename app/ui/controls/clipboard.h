// The program's text clipboard: putting text on it (copy) and reading it
// (paste). Both open the clipboard up to 10 times, 20 ms apart, and give up
// silently. UI thread only.
#pragma once
#include <cstddef>
#include <string>

struct HWND__;
typedef HWND__* HWND;

// OpenClipboard with those tries; the caller closes it when true.
bool ZemClipboardOpen(HWND owner);
// CF_UNICODETEXT with its NUL, owned by the current search window's handle;
// nothing when there is none. Records the clipboard's sequence number.
void ZemClipboardSetText(const std::wstring& text);
// The same with an explicit owner (null: none).
void ZemClipboardSetTextOwned(HWND owner, const std::wstring& text);
// The sequence number after the program's own last clipboard change.
unsigned long ZemClipboardOwnSequence();
// Records the sequence number after another own change (a file list).
void ZemClipboardNoteOwnChange();
// CF_UNICODETEXT up to its first NUL or the end of its block; false when the
// clipboard cannot be opened or holds no readable text.
bool ZemClipboardGetText(std::wstring* out);
bool ZemClipboardHasText();
// Text of a clipboard block of `bytes` bytes: up to the first NUL or the block's end.
std::wstring ZemClipboardTextFromBlock(const wchar_t* data, size_t bytes);
