// The first-run guide: a coach-mark overlay over a search window. The window
// is dimmed, one of its areas is ringed by a pulsing outline, an animated
// pointer presses on it and a card beside it explains it, with buttons to go
// back, go on, skip or never show the guide again. Its state lives in the
// window's record (ZemSearchWindow::guide); it has no window of its own.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "app/ui/render/render_ops.h"

struct ZemSearchWindow;

// The areas a step points at.
enum ZemGuideTarget : int {
  kZemGuideSearchBox = 0,
  kZemGuideModeButton = 1,
  kZemGuideHistoryButton = 2,
  kZemGuideResultList = 3,
  kZemGuidePreviewPane = 4,
  kZemGuideMenuButton = 5,
  kZemGuideCategoryFilter = 6,
  kZemGuideStatusBar = 7,
};

struct ZemGuideStep {
  int target;
  const wchar_t* titleKey;
  const wchar_t* bodyKey;
  int pointer;  // 0 none, 1 near the target's left part, 2 at its centre
};
constexpr int kZemGuideStepCount = 10;
extern const ZemGuideStep ZEM_GUIDE_STEPS[kZemGuideStepCount];

// Buttons: 0 none, 1 don't show again, 2 skip, 3 previous, 4 next or finish.
struct ZemGuideLayout {
  ZemRect target{0, 0, 0, 0};
  ZemRect card{0, 0, 0, 0};
  ZemRect buttons[4] = {};  // don't show again, skip, previous, next/finish
  float bodyTop = 0;
  float bottomRowTop = 0;
  float navRowTop = 0;
  float buttonHeight = 0;
};

// What the layout needs besides the client size: the target's rectangle, the
// body's height, the four labels' widths (in the button order) and the unit
// length (ZemScale(1)).
struct ZemGuideLayoutInput {
  float clientWidth = 0, clientHeight = 0;
  ZemRect target{0, 0, 0, 0};
  float bodyHeight = 0;
  float labelWidths[4] = {};
  float unit = 1;
};
ZemGuideLayout ZemGuideComputeLayoutFor(const ZemGuideLayoutInput& in);
// Left and top edges inside, right and bottom outside; previous only when
// not at the first step.
int ZemGuideHitTest(const ZemGuideLayout& layout, float x, float y, bool atFirstStep);

// The rectangle of a target in the window's current layout (empty for any
// other value).
ZemRect ZemGuideTargetRect(const ZemSearchWindow* w, int target);
// The body text split at line feeds, each line measured at the width.
float ZemGuideMeasureBody(const std::wstring& bodyKey, float width, std::vector<std::wstring>* lines);
ZemGuideLayout ZemGuideComputeLayout(float clientWidth, float clientHeight);

// Commands and the window procedure's entry points.
void ZemGuideStart();
void ZemGuideMaybeStart(HWND hwnd);
bool ZemGuideTick();
bool ZemGuideActive(HWND hwnd);
LRESULT ZemGuideOnInput(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam);
void ZemGuidePaint(ZemRenderTarget* target, float clientWidth, float clientHeight);
void ZemGuideEnd();

// The step clock (milliseconds of the tick count); tests pin it.
double ZemGuideNow();
void ZemGuideSetTickSourceForTests(double (*now)());
// Timer ids of the window procedure.
constexpr unsigned kZemGuideTimerId = 14;
constexpr unsigned kZemGuideStartTimerId = 15;
// The pointer picture built into the program (RCDATA).
constexpr int kZemGuidePointerResource = 211;
