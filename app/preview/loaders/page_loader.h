// The page thread: one process-wide thread that measures first pages (PDF
// and EMF) and renders pages and pictures into premultiplied BGRA pixels at
// a requested size and rotation, posting each result to the window as
// WM_APP+6. Slot 0 (the pane) is served before slot 1 (the lightbox); per
// slot only the newest request waits; results are kept per sequence until
// their message is handled. Requests and results: UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;

constexpr unsigned kZemWmPreviewPage = 0x8000 + 6;
constexpr int32_t kZemPageMaxSide = 4096;

// Queues a request of the current window; width < 1 asks for a measurement.
void ZemPageRequest(int32_t slot, int32_t fileId, int32_t width, int32_t height, int32_t rotation);
bool ZemPageRequestPending(int32_t slot, int32_t fileId);
// WM_APP+6: the window and the message's sequence.
void ZemPageResultReceive(HWND hwnd, uint64_t sequence);

// The thread's work for one request, usable alone: measurement (width < 1)
// or render by the path's extension. False when it failed.
bool ZemPageMeasure(const std::wstring& path, int32_t* width, int32_t* height);
bool ZemPageRender(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
                   std::vector<uint8_t>* pixels, int32_t* stride);
// A picture through WIC: Fant scaling, then the flip-rotator.
bool ZemPictureRender(const std::wstring& path, int32_t width, int32_t height, int32_t rotation,
                      std::vector<uint8_t>* pixels, int32_t* stride);
// An EMF's size from its header frame, else its bounds.
bool ZemEmfMeasure(const std::wstring& path, int32_t* width, int32_t* height);

size_t ZemPageResultsHeld();
