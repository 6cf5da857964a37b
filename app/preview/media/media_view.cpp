// The control row, the pane's media body and the full view. Lengths are
// 96-DPI pixels through S().
#include "app/preview/media/media_view.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/preview/input/pane_mouse.h"
#include "app/preview/media/player.h"
#include "app/preview/paint/paint_kit.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/preview.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"

// The full view's control under the mouse: 0 none, 1 play, 2 mute, 3 close. These are the zone
// numbers of ZemMediaFullViewHitTest.
int32_t ZemMediaViewHot = 0;
// The button on which the left button went down, in the same numbers; it acts only when the
// release hits it too.
int32_t ZemMediaViewPressed = 0;
// True from a press on the full view's seek bar until the release or until the view closes;
// meanwhile mouse moves seek and change no hover.
bool ZemMediaViewDragging = false;

namespace {

constexpr float kPi = 3.14159265358979f;

float S(float n) { return ZemScaleF(n); }

// An empty rectangle is never hit, not even at 0,0. The painters rely on this: they reset a
// control's rectangle to empty to switch it off. All four edges count as inside.
bool In(const ZemRect& r, int x, int y) {
  return r.right > r.left && r.bottom > r.top && x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

void Line(float x0, float y0, float x1, float y1, ZemBrush* b, float width) {
  if (b && ZemPaneTarget()) ZemActiveOps->DrawLine(ZemPaneTarget(), {x0, y0}, {x1, y1}, b, width, nullptr);
}

void Circle(float cx, float cy, float r, ZemBrush* fill, ZemBrush* outline) {
  ZemRenderTarget* t = ZemPaneTarget();
  if (!t) return;
  const ZemEllipse e{{cx, cy}, r, r};
  if (fill) ZemActiveOps->FillEllipse(t, &e, fill);
  if (outline) ZemActiveOps->DrawEllipse(t, &e, outline, 1.0f, nullptr);
}

void OutlineRound(const ZemRect& r, float radius, ZemBrush* b) {
  ZemRenderTarget* t = ZemPaneTarget();
  if (!t || !b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->DrawRoundRect(t, &rr, b, 1.0f, nullptr);
}

// The spinner's angle in radians, one turn per 900 ticks: at tick 1125 the remainder is 225, a
// quarter turn.
float Spin() { return 2 * kPi * static_cast<float>(ZemPreviewTicks() % 900) / 900.0f; }

// A line of text centred in a box.
void Centred(const std::wstring& text, const ZemRect& r, ZemBrush* b) {
  const float w = ZemPaneTextWidth(text, ZemFmtSmall);
  const float cx = (r.left + r.right) / 2;
  // Text wider than the box is held to the box's edges; narrower text gets its measured width plus
  // one pixel on the right.
  ZemPaneText(text, ZemFmtSmall, ZemRect{std::max(r.left, cx - w / 2), r.top, std::min(r.right, cx + w / 2 + 1), r.bottom}, b);
}

// A music note built from an ellipse and two lines, shown where a player has no picture.
void Note(float cx, float cy) {
  ZemBrush* accent = ZemPanePal(kZemBrushAccent);
  if (ZemRenderTarget* t = ZemPaneTarget(); t && accent) {
    const ZemEllipse head{{cx - S(8), cy + S(6)}, S(6), S(4.5f)};
    ZemActiveOps->FillEllipse(t, &head, accent);
  }
  Line(cx - S(2.4f), cy + S(4.5f), cx - S(2.4f), cy - S(18), accent, S(2));
  Line(cx - S(2.4f), cy - S(18), cx + S(7), cy - S(12), accent, S(2));
}

// The picture box of a player in a usable area, centred horizontally from left.
ZemRect PictureBox(const ZemMediaPlayer* p, float left, float uw, float uh, float top, float plainW, float plainH) {
  float bw = 0, bh = 0;
  if (p->hasVideo && !p->failed) {
    // At least 1, so a size that is still unknown (0) cannot cause a division by zero below.
    const float nw = static_cast<float>(std::max(1, p->nativeWidth)), nh = static_cast<float>(std::max(1, p->nativeHeight));
    // Fits the picture inside the area, enlarging it at most four times. 1920x1080 in 600x400
    // gives min(0.3125, 0.37), so 600x337.5; 100x50 in the same area would allow 6, is held to 4
    // and becomes 400x200.
    const float scale = std::min(4.0f, std::min(uw / nw, uh / nh));
    bw = nw * scale, bh = nh * scale;
  } else {
    // Sound or a failed file has no proportions to keep, so it takes the caller's plain size, cut
    // to the area.
    bw = std::min(uw, plainW), bh = std::min(uh, plainH);
  }
  const float l = left + (uw - bw) / 2;
  return ZemRect{l, top, l + bw, top + bh};
}

// Records the box's pixel size in the player as the wanted frame size. Clamping comes before
// rounding so that lround gets a value in range, and the result is at least 1x1 even for an empty
// box.
void Want(ZemMediaPlayer* p, const ZemRect& box) {
  p->wantedWidth = std::max(1, static_cast<int32_t>(std::lround(std::clamp(box.right - box.left, 0.0f, 1e6f))));
  p->wantedHeight = std::max(1, static_cast<int32_t>(std::lround(std::clamp(box.bottom - box.top, 0.0f, 1e6f))));
}

// The box's frame and content; loadingText: the pane's texts under the spinner or note.
void PaintBody(ZemMediaPlayer* p, const ZemRect& box, bool pane) {
  // The frame on whole pixels at its own size: scaled once per frame by our code, drawn 1:1.
  const ZemRect dest{std::round(box.left), std::round(box.top), std::round(box.right), std::round(box.bottom)};
  // Stays null for a failed player, for sound, without a paint target, or when the player has no
  // frame to give; the code below picks ground and content by it.
  ZemBitmap* image = nullptr;
  if (!p->failed && p->hasVideo && ZemPaneTarget())
    image = ZemMediaFrameImageAt(p, static_cast<int32_t>(dest.right - dest.left),
                                 static_cast<int32_t>(dest.bottom - dest.top));
  // An opaque frame covers the box: no ground under it.
  if (!image) ZemPaneFillRound(box, S(8), ZemPanePal(kZemBrushPanel2));
  OutlineRound(box, S(8), ZemPanePal(kZemBrushBorder));
  const float cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  ZemBrush* faint = ZemPanePal(kZemBrushTextFaint);
  // Failure is tested first, so a file whose video was recognised before it failed shows the
  // message and not an old frame.
  if (p->failed) {
    ZemPaneText(ZemTr(L"预览.媒体不支持"), ZemFmtSmall, ZemRect{box.left + S(12), cy - S(9), box.right - S(12), cy + S(9)},
                faint);
  } else if (p->hasVideo) {
    if (image) {
      const ZemSize size = ZemActiveOps->GetBitmapSize(image);
      // The edges of dest are whole numbers, so the casts are exact. A bitmap of just that size is
      // drawn unscaled at dest; another size is stretched into the unrounded box.
      const bool whole = size.width == static_cast<uint32_t>(dest.right - dest.left) &&
                         size.height == static_cast<uint32_t>(dest.bottom - dest.top);
      ZemActiveOps->DrawBitmap(ZemPaneTarget(), image, whole ? &dest : &box, 1, whole ? 0 : 1, nullptr);
    } else {
      // Video without a frame yet: the box is darkened, and the spinner turns only while the
      // player is loading.
      ZemPaneFill(box, ZemPaneColor(ZemColor{0, 0, 0, 1}, 0.45f));
      if (p->loading) {
        ZemDrawSpinner(ZemPoint{cx, cy}, S(9), Spin());
        if (pane) Centred(ZemTr(L"预览.媒体载入"), ZemRect{box.left, cy + S(14), box.right, cy + S(32)}, faint);
      }
    }
  } else {
    Note(cx, cy);
    if (p->loading) {
      // The pane has a line of text below the note, while the full view shows a spinner there.
      if (pane) Centred(ZemTr(L"预览.媒体载入"), ZemRect{box.left, cy + S(18), box.right, cy + S(36)}, faint);
      else ZemDrawSpinner(ZemPoint{cx, cy + S(34)}, S(9), Spin());
    }
  }
}

ZemPreviewState* State() { return ZemPreviewCur(); }

void InvalidateAll() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

// Maps a mouse x to 0..1 along a seek bar. For a bar from 100 to 300, x 150 gives 0.25 and x 350
// gives 1, so a drag past the end stays at the end. A bar of width 1 or less, including a cleared
// rectangle, gives 0 and avoids dividing by zero.
double Fraction(const ZemRect& bar, int x) {
  const float width = bar.right - bar.left;
  if (width <= 1) return 0;
  return std::clamp((x - bar.left) / static_cast<double>(width), 0.0, 1.0);
}

}  // namespace

void ZemFormatMediaTime(double seconds, wchar_t out[16]) {
  // Written as a negation so that NaN, for which every comparison is false, also becomes 0, like
  // negative and infinite times.
  if (!(seconds >= 0) || !std::isfinite(seconds)) seconds = 0;
  // Rounds to the nearest second before splitting, so 59.6 becomes 60 and prints as 1:00, not
  // 0:60. The cap keeps the cast to an integer in range. 3725 seconds print as 1:02:05.
  const long long whole = static_cast<long long>(std::min(seconds + 0.5, 9.0e15));
  const long long hours = whole / 3600;
  const int minutes = static_cast<int>((whole % 3600) / 60);
  const long long secs = whole % 60;
  if (hours > 0) swprintf(out, 16, L"%lld:%02d:%02lld", hours, minutes, secs);
  else swprintf(out, 16, L"%d:%02lld", minutes, secs);
}

// The icon shows what a click will do: two bars while playing, otherwise a triangle drawn as three
// lines. A finished player gets the accent ring even without hover.
void ZemDrawPlayButton(const ZemRect& r, bool playing, bool ended, bool hot) {
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  ZemBrush* accent = ZemPanePal(kZemBrushAccent);
  Circle(cx, cy, S(14), ZemPanePal(hot ? kZemBrushRowHover : kZemBrushPanel2),
         ZemPanePal(hot || ended ? kZemBrushAccent : kZemBrushBorder));
  if (playing) {
    ZemPaneFill(ZemRect{cx - S(4.5f), cy - S(5.5f), cx - S(1.5f), cy + S(5.5f)}, accent);
    ZemPaneFill(ZemRect{cx + S(1.5f), cy - S(5.5f), cx + S(4.5f), cy + S(5.5f)}, accent);
  } else {
    Line(cx - S(3.5f), cy - S(6), cx + S(6), cy, accent, S(1.8f));
    Line(cx + S(6), cy, cx - S(3.5f), cy + S(6), accent, S(1.8f));
    Line(cx - S(3.5f), cy - S(6), cx - S(3.5f), cy + S(6), accent, S(1.8f));
  }
}

// The speaker's body and cone are the same in both states; a cross is added when muted, two bent
// sound waves when not.
void ZemDrawMuteButton(const ZemRect& r, bool muted, bool hot) {
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  ZemBrush* b = ZemPanePal(hot ? kZemBrushText : kZemBrushTextDim);
  ZemPaneFill(ZemRect{cx - S(9), cy - S(3), cx - S(5.5f), cy + S(3)}, b);
  Line(cx - S(5.5f), cy - S(3), cx - S(1), cy - S(6.5f), b, S(1.2f));
  Line(cx - S(5.5f), cy + S(3), cx - S(1), cy + S(6.5f), b, S(1.2f));
  Line(cx - S(1), cy - S(6.5f), cx - S(1), cy + S(6.5f), b, S(1.2f));
  if (muted) {
    Line(cx + S(2), cy - S(4), cx + S(8), cy + S(4), b, S(1.4f));
    Line(cx + S(8), cy - S(4), cx + S(2), cy + S(4), b, S(1.4f));
  } else {
    Line(cx + S(2.5f), cy - S(3.5f), cx + S(4.5f), cy, b, S(1.3f));
    Line(cx + S(4.5f), cy, cx + S(2.5f), cy + S(3.5f), b, S(1.3f));
    Line(cx + S(6), cy - S(6), cx + S(8.5f), cy, b, S(1.3f));
    Line(cx + S(8.5f), cy, cx + S(6), cy + S(6), b, S(1.3f));
  }
}

// Two opposite corner brackets. The full view draws the same button as its close button.
void ZemDrawExpandButton(const ZemRect& r, bool hot) {
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  ZemBrush* b = ZemPanePal(hot ? kZemBrushAccent : kZemBrushTextDim);
  Line(cx + S(1), cy - S(7), cx + S(7), cy - S(7), b, S(1.3f));
  Line(cx + S(7), cy - S(7), cx + S(7), cy - S(1), b, S(1.3f));
  Line(cx - S(7), cy + S(1), cx - S(7), cy + S(7), b, S(1.3f));
  Line(cx - S(7), cy + S(7), cx - S(1), cy + S(7), b, S(1.3f));
}

// Lays the row out from both ends and reports each control's rectangle for later hit tests, so the
// four outputs must not be null; p may be. At scale 1 from 0 to 400: play takes 0..30, expand
// 374..400, mute 342..368, and the time ends at 336. With a time text 70 wide, the seek bar gets
// the remaining 40..256.
void ZemDrawMediaControls(ZemMediaPlayer* p, float y, float x0, float x1, bool hotPlay, bool hotMute, bool hotExpand,
                          ZemRect* play, ZemRect* seek, ZemRect* mute, ZemRect* expand) {
  *play = ZemRect{x0, y + S(3), x0 + S(30), y + S(33)};
  ZemDrawPlayButton(*play, p && p->playing, p && p->ended, hotPlay);
  *expand = ZemRect{x1 - S(26), y + S(5), x1, y + S(31)};
  *mute = ZemRect{x1 - S(58), y + S(5), x1 - S(32), y + S(31)};
  ZemDrawExpandButton(*expand, hotExpand);
  ZemDrawMuteButton(*mute, p && p->muted, hotMute);

  wchar_t pos[16], dur[16];
  ZemFormatMediaTime(p ? p->position : 0, pos);
  ZemFormatMediaTime(p ? p->duration : 0, dur);
  const std::wstring time = std::wstring(pos) + L" / " + dur;
  // The time is measured on each paint, so the seek bar's right end moves when the text changes
  // width, such as from 9:59 to 10:00.
  const float tw = ZemPaneTextWidth(time, ZemFmtSmall);
  const float tl = mute->left - S(6) - tw;
  ZemPaneText(time, ZemFmtSmall, ZemRect{tl, y + S(11), mute->left - S(6), y + S(25)}, ZemPanePal(kZemBrushTextFaint));

  const float start = play->right + S(10), end = tl - S(10);
  // With 40 scaled pixels or less left, the bar is left out and its rectangle emptied, so it
  // cannot be clicked. The clickable height is 12, while the painted track is only 5 high.
  if (end - start > S(40)) {
    *seek = ZemRect{start, y + S(12), end, y + S(24)};
    ZemPaneFillRound(ZemRect{start, y + S(17), end, y + S(22)}, S(2.5f), ZemPaneColor(ZemCurrentPalette[kZemDriveTrack]));
    // An unknown duration, 0 or NaN, fails this test, which leaves the bare track and avoids a bad
    // division.
    if (p && p->duration > 0) {
      const float length = static_cast<float>(std::clamp(p->position / p->duration, 0.0, 1.0)) * (end - start);
      // At the very start neither the fill nor the knob is drawn.
      if (length > S(1)) {
        ZemBrush* accent = ZemPanePal(kZemBrushAccent);
        ZemPaneFillRound(ZemRect{start, y + S(17), start + length, y + S(22)}, S(2.5f), accent);
        Circle(start + length, y + S(19.5f), S(4.5f), accent, nullptr);
      }
    }
  } else {
    *seek = ZemRect{};
  }

  // The volume bubble shows above the mute button until the player's deadline passes. Muted reads
  // 0%, though the stored volume is kept; 0.35 reads 35%.
  if (p && ZemPreviewTicks() < p->volumeDisplayUntil) {
    wchar_t text[16];
    swprintf(text, 16, L"%d%%", p->muted ? 0 : static_cast<int>(p->volume * 100 + 0.5f));
    const float w = ZemPaneTextWidth(text, ZemFmtSmall);
    const ZemRect bubble{mute->right - w - S(10), y - S(18), mute->right + S(10), y - S(2)};
    ZemPaneFillRound(bubble, S(4), ZemPanePal(kZemBrushPanel2));
    ZemPaneText(text, ZemFmtSmall, ZemRect{bubble.left + S(5), bubble.top + S(1), bubble.right - S(5), bubble.bottom - S(1)},
                ZemPanePal(kZemBrushTextDim));
  }
}

// Places the picture from t downwards and the control row under it, and stores the rectangles that
// the pane's mouse code tests until the next paint.
void ZemPaintMediaPreview(ZemSearchWindow* w, float a, float width, float t, const ZemRect& clip) {
  ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  ZemPreviewState* s = ZemPreviewOf(w);
  if (!p || !s || !ZemPaneTarget()) return;
  const float uw = width - S(14);
  const float limit = w->layout.previewRect.bottom - S(80);
  // With the pane's bottom at 600 and t at 200, limit is 520 and the picture may be 312 high. With
  // t at 500 only 12 would remain, so the floor of 60 applies and rowTop stops at 520, which keeps
  // the controls in view over the picture.
  const float uh = std::max(S(60), limit - S(8) - t);
  const ZemRect box = PictureBox(p, a, uw, uh, t, S(300), S(150));
  const float rowTop = std::min(box.bottom + S(8), limit);
  // A failed player gets no clickable picture.
  s->mediaPictureRect = p->failed ? ZemRect{} : box;
  Want(p, box);
  // Only the picture is clipped; the control row is drawn after the pop.
  ZemActiveOps->PushClip(ZemPaneTarget(), &clip, 0);
  PaintBody(p, box, true);
  ZemActiveOps->PopClip(ZemPaneTarget());
  const ZemRect before = s->mediaPlayRect;
  // Hover codes 10, 11 and 12 stand for the pane's play, mute and expand buttons.
  ZemDrawMediaControls(p, rowTop, a, clip.right - S(16), ZemPreviewHot == 10, ZemPreviewHot == 11, ZemPreviewHot == 12,
                       &s->mediaPlayRect, &s->mediaSeekRect, &s->mediaMuteRect, &s->mediaExpandRect);
  const ZemRect& r = s->mediaPlayRect;
  // Logs the button's centre only when it has moved, not on every paint.
  if (r.left != before.left || r.top != before.top)
    ZemDebugLog("media-play-button %d,%d", static_cast<int>((r.left + r.right) / 2), static_cast<int>((r.top + r.bottom) / 2));
}

// Dims the window, then draws the picture centred above a control row at the bottom, storing the
// full view's own rectangles apart from the pane's.
void ZemPaintMediaFullView(ZemRenderTarget* target, float W, float H) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* s = ZemPreviewOf(w);
  ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  if (!s || !s->mediaFullView || !p || !target) return;
  ZemPaneFill(ZemRect{0, 0, W, H}, ZemPaneColor(ZemCurrentPalette[kZemBg1], 0.72f));
  // Cleared first, so a part not drawn this time, such as a failed player's picture, leaves no old
  // clickable area.
  s->fullVideoRect = s->fullPlayRect = s->fullSeekRect = s->fullMuteRect = s->fullCloseRect = ZemRect{};
  const float uw = std::max(W - S(40), S(120)), uh = std::max(H - S(76), S(80));
  ZemRect box = PictureBox(p, 0, uw, uh, 0, S(420), S(200));
  const float bw = box.right - box.left, bh = box.bottom - box.top;
  // PictureBox supplies only the size here; the position is worked out anew. In a 1000x700 window
  // at scale 1 the area is 960x624, so a 1920x1080 video becomes 960x540, from 20 to 980 across
  // and 54 to 594 down.
  box = ZemRect{(W - bw) / 2, S(12) + (uh - bh) / 2, (W + bw) / 2, S(12) + (uh + bh) / 2};
  if (!p->failed) s->fullVideoRect = box;
  Want(p, box);
  PaintBody(p, box, false);
  const float rw = std::min(W - S(48), S(640));
  // The expand button's rectangle is stored as the close button's.
  ZemDrawMediaControls(p, H - S(42), (W - rw) / 2, (W + rw) / 2, ZemMediaViewHot == 1, ZemMediaViewHot == 2,
                       ZemMediaViewHot == 3, &s->fullPlayRect, &s->fullSeekRect, &s->fullMuteRect, &s->fullCloseRect);
}

void ZemMediaFullViewPaintOver(HWND) {
  if (ZemMediaFullViewShown()) ZemPaneOverWindow(ZemPaintMediaFullView);
}

bool ZemMediaFullViewShown() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  // The flag alone is not enough: without a player holding a file, nothing is painted and input is
  // ignored.
  return ZemMediaFullViewOn(w) && p && p->fileId >= 0;
}

void ZemMediaFullViewToggle() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  // Refused without a loaded file, so the view cannot open empty. ZemMediaFullViewClose has no
  // such condition and can always clear the flag.
  if (!p || p->fileId < 0) return;
  ZemMediaSetFullView(w, !ZemMediaFullViewOn(w));
  ZemMediaViewHot = ZemMediaViewPressed = 0;
  ZemMediaViewDragging = false;
  InvalidateAll();
}

void ZemMediaFullViewClose() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!ZemMediaFullViewOn(w)) return;
  ZemMediaSetFullView(w, false);
  ZemMediaViewHot = ZemMediaViewPressed = 0;
  // Capture is released only if a seek drag holds it, as when Escape closes the view in the middle
  // of a drag.
  if (ZemMediaViewDragging) {
    ZemMediaViewDragging = false;
    ZemPreviewReleaseCapture();
  }
  InvalidateAll();
}

// Tests the rectangles of the last paint. Buttons and bar come before the picture because they can
// overlap in a low window: at height 100 and scale 1, a sound's box spans 12..92 and the play
// button 61..91. Zone 0 is the dimmed ground.
int32_t ZemMediaFullViewHitTest(int x, int y) {
  const ZemPreviewState* s = State();
  if (!s) return 0;
  if (In(s->fullPlayRect, x, y)) return 1;
  if (In(s->fullMuteRect, x, y)) return 2;
  if (In(s->fullCloseRect, x, y)) return 3;
  if (In(s->fullSeekRect, x, y)) return 5;
  if (In(s->fullVideoRect, x, y)) return 4;
  return 0;
}

double ZemMediaFullViewSeekFraction(int x) {
  const ZemPreviewState* s = State();
  return s ? Fraction(s->fullSeekRect, x) : 0;
}

double ZemPreviewSeekFraction(int x) {
  const ZemPreviewState* s = State();
  return s ? Fraction(s->mediaSeekRect, x) : 0;
}

bool ZemMediaPictureHit(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemPreviewState* s = ZemPreviewOf(w);
  const ZemMediaPlayer* p = ZemMediaPlayerOf(w);
  // The picture rectangle stays from the last pane paint, so it counts only while the pane is
  // visible, no panel is open and the player's file is still the one being previewed.
  return s && p && w->previewVisible && !s->panel.panelOpen && p->fileId >= 0 && p->fileId == s->previewTarget &&
         In(s->mediaPictureRect, x, y);
}

LRESULT ZemMediaFullViewInput(UINT message, WPARAM wParam, LPARAM lParam) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!ZemMediaFullViewShown()) return 0;
  // Meaningful only for the mouse move and button messages; the key and wheel cases do not use
  // them.
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  switch (message) {
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) ZemMediaFullViewClose();
      return 0;
    case WM_MOUSEMOVE: {
      if (ZemMediaViewDragging) {
        ZemMediaSeek(w, ZemMediaFullViewSeekFraction(x));
        return 0;
      }
      const int32_t zone = ZemMediaFullViewHitTest(x, y);
      // Only the three buttons react to hover; picture (4) and seek bar (5) count as 0, and a
      // repaint is asked for only when the value changes.
      const int32_t hot = zone >= 1 && zone <= 3 ? zone : 0;
      if (hot != ZemMediaViewHot) {
        ZemMediaViewHot = hot;
        InvalidateAll();
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
      // The bar, the picture and the ground act at once on the press, while the buttons wait for
      // the release. Capture keeps the moves coming when a drag leaves the window.
      switch (const int32_t zone = ZemMediaFullViewHitTest(x, y)) {
        case 5:
          ZemMediaViewDragging = true;
          ZemPreviewCapture(w->hwnd);
          ZemMediaSeek(w, ZemMediaFullViewSeekFraction(x));
          break;
        case 4: ZemMediaTogglePlay(w); break;
        case 0: ZemMediaFullViewClose(); break;
        default: ZemMediaViewPressed = zone; break;
      }
      return 0;
    case WM_LBUTTONUP: {
      // The end of a drag is not a click, even when the release lands on a button; the last move
      // already set the position.
      if (ZemMediaViewDragging) {
        ZemMediaViewDragging = false;
        ZemPreviewReleaseCapture();
        return 0;
      }
      const int32_t pressed = ZemMediaViewPressed;
      // Cleared before the comparison, so moving off a button before letting go cancels the click
      // and leaves nothing pressed.
      ZemMediaViewPressed = 0;
      if (pressed == 0 || pressed != ZemMediaFullViewHitTest(x, y)) return 0;
      if (pressed == 1) ZemMediaTogglePlay(w);
      else if (pressed == 2) ZemMediaToggleMute(w);
      else if (pressed == 3) ZemMediaFullViewClose();
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Only the sign counts: one message is one volume step, whether its delta is 120 or 240.
      ZemMediaStepVolume(w, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? 1 : -1);
      return 0;
    default:
      return 0;
  }
}
