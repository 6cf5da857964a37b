// What the result list asks of the current window (list_services.cpp):
// whether it searches file content, and its status message. UI thread only.
#pragma once
#include <string>

// The window searches file content (its content flag or a content capsule).
bool ZemIsContentSearch();
// The status bar's message.
void ZemSetStatusMessage(const std::wstring& text);
