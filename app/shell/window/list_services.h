// What the result list asks of the window (list_services.cpp): whether it
// searches file content, the last index scan, dismissing it, its status
// message. Acts on the current window, UI thread only.
#pragma once
#include <cstdint>
#include <string>

// The window searches file content (its content flag or a content capsule).
bool ZemIsContentSearch();
// The index scan the engine reported last (drive letter text, done, total).
void ZemScanProgress(std::wstring* drive, int32_t* done, int32_t* total);
// Hides the main window; closes any other search window.
void ZemDismissCurrentWindow();
// The status bar's message.
void ZemSetStatusMessage(const std::wstring& text);
