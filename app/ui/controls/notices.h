// Notices: small cards in a window's bottom-right corner that slide and fade
// in, show a shrinking accent edge while they last, offer copy and close
// buttons, and fade out after 4 s (6 s for errors) unless another duration is
// given. At most 4 per window. A hidden or minimised window's notice goes to
// a system toast instead, and stays in the window when no toast can be shown.
// Windows that show notices forward paint, mouse and timer 6 to the hooks
// below. Points are client pixels; s is the window's scale (1 when 0 or less).
// UI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

constexpr unsigned kZemNoticeTimerId = 6;

struct ZemNotice {
  std::wstring text;
  int32_t kind = 0;  // 0 info, 1 success, 2 warning, 3 error; others drawn as info
  double start = 0;
  float duration = 4;
  bool closing = false;
  double closeStart = 0;
  bool copied = false;
  double copiedAt = 0;
};

struct ZemWindowNotices {
  std::vector<ZemNotice> notices;  // oldest first
  int32_t hoverIndex = -1;
  int32_t hoverPart = 0;  // 0 card, 1 copy, 2 close
  ZemRenderTarget* brushTarget = nullptr;
  int64_t brushGeneration = -1;
  std::map<uint32_t, ZemBrush*> brushes;
};

struct ZemNoticeLayout {
  ZemRect card, copy, close;
};

// The longest notice text kept; a longer one is cut there and ends in "…".
constexpr size_t kZemNoticeMaxChars = 1024;
std::wstring ZemNoticeClip(const wchar_t* text);
void ZemShowNotice(HWND window, const wchar_t* text, int32_t kind, float scale, void* reserved = nullptr,
                   float duration = 0);
// The same for a text held as a string, noted in the debug log (the program's callers).
void ZemShowNotice(HWND window, const std::wstring& text, int kind, float scale);
void ZemPaintNotices(HWND window, ZemRenderTarget* target, float clientWidth, float clientHeight, float scale);
bool ZemNoticeHover(HWND window, float scale, float clientWidth, float clientHeight, ZemPoint point);
bool ZemNoticeHitTest(HWND window, float scale, float clientWidth, float clientHeight, ZemPoint point);
void ZemNoticeClick(HWND window, float scale, float clientWidth, float clientHeight, ZemPoint point);
void ZemNoticeMouseLeave(HWND window);
// Timer 6; false when no notices are left (the window then kills the timer).
bool ZemNoticeTick(HWND window, float scale);
// Window destruction: frees the cached brushes and forgets the window's notices.
void ZemNoticesDropWindow(HWND window);
// The window's state (made when missing).
ZemWindowNotices* ZemNoticesOf(HWND window);

double ZemCubicBezierEase(double t, double x1, double y1, double x2, double y2);
// Newest notice first in the result's order of the notices vector (index i = notices[i]).
std::vector<ZemNoticeLayout> ZemLayoutNotices(const ZemWindowNotices& state, float width, float height, float scale);
// Union of the cards grown for the slide, in whole pixels; false when there are no notices.
bool ZemNoticeDirtyRect(const ZemWindowNotices& state, float width, float height, float scale, int32_t out[4]);

// Seams: the clock (seconds), invalidation of a rectangle (null: the whole
// window), the client size and the window's shown state.
struct ZemNoticeHooks {
  double (*now)() = nullptr;
  void (*invalidate)(HWND window, const int32_t* rect) = nullptr;
  bool (*clientSize)(HWND window, float* width, float* height) = nullptr;
  bool (*hidden)(HWND window) = nullptr;
};
void ZemSetNoticeHooksForTests(const ZemNoticeHooks& hooks);
