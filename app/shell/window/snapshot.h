// ZEM_DEBUG_SNAPSHOT: the main window's own pixels saved as PNG once the
// index is ready and the first search finished (the run command prints it).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;

void ZemSnapshotMaybe(HWND hwnd);
// Paints the window into a 32-bit top-down DIB (BGRA); false on failure.
bool ZemRenderWindowPixels(HWND hwnd, std::vector<uint32_t>* pixels, int* width, int* height);
// PNG through WIC; false on failure.
bool ZemWritePng(const std::wstring& path, const std::vector<uint32_t>& pixels, int width, int height);
