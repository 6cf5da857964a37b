// What the media player shows: the control row (play, seek bar, time text,
// mute, expand), the media body of the preview pane, and the full view over
// the whole window with its input. Rectangles for hit tests are recorded in
// the window's preview block at every paint. Current window, UI thread.
#pragma once
#include <cstdint>

#include "app/base/win32.h"
#include "app/ui/render/render_ops.h"

struct ZemMediaPlayer;
struct ZemSearchWindow;

// Full-view zones: 1 play, 2 mute, 3 close, 4 video, 5 seek bar.
extern int32_t ZemMediaViewHot;
extern int32_t ZemMediaViewPressed;
extern bool ZemMediaViewDragging;

// "m:ss" or "h:mm:ss" of whole seconds (rounded); 0:00 for a negative or NaN value.
void ZemFormatMediaTime(double seconds, wchar_t out[16]);
void ZemDrawPlayButton(const ZemRect& r, bool playing, bool ended, bool hot);
void ZemDrawMuteButton(const ZemRect& r, bool muted, bool hot);
void ZemDrawExpandButton(const ZemRect& r, bool hot);
void ZemDrawMediaControls(ZemMediaPlayer* p, float y, float x0, float x1, bool hotPlay, bool hotMute, bool hotExpand,
                          ZemRect* play, ZemRect* seek, ZemRect* mute, ZemRect* expand);
void ZemPaintMediaPreview(ZemSearchWindow* w, float left, float width, float top, const ZemRect& clip);
void ZemPaintMediaFullView(ZemRenderTarget* target, float width, float height);
// The window's paint over its areas: the full view when shown.
void ZemMediaFullViewPaintOver(HWND hwnd);
bool ZemMediaFullViewShown();
void ZemMediaFullViewToggle();
void ZemMediaFullViewClose();
int32_t ZemMediaFullViewHitTest(int x, int y);
double ZemMediaFullViewSeekFraction(int x);
LRESULT ZemMediaFullViewInput(UINT message, WPARAM wParam, LPARAM lParam);
// The pane's seek bar fraction at x; 0 for a bar 1 pixel wide or less.
double ZemPreviewSeekFraction(int x);
// A double click on the pane's media picture while it shows the previewed file.
bool ZemMediaPictureHit(int x, int y);
