// The input method as the edit boxes use it: read a composition's result
// string and place the composition and candidate windows. The real one sits
// on imm32; tests install a scripted one (Wine offers no input method).
#pragma once
#include <string>

struct HWND__;
typedef HWND__* HWND;
struct tagLOGFONTW;

class ZemImeContext {
 public:
  virtual ~ZemImeContext() = default;
  // The result string of the window's current composition, trailing NULs
  // dropped. False when the window has no input context.
  virtual bool ResultString(HWND window, std::wstring* out) = 0;
  // Composition window at the point (CFS_POINT), candidate window 0 at the
  // point (CFS_CANDIDATEPOS), and the composition font when one is given.
  virtual void Place(HWND window, int x, int y, const tagLOGFONTW* font) = 0;
};

// The active input method (imm32 unless a test installed another); never null.
ZemImeContext* ZemIme();
// Installs another input method; null restores imm32.
void ZemSetImeForTests(ZemImeContext* ime);

// Reads a result string of `bytes` bytes through `read` (a negative size is an
// error and means no result; an odd count is read as whole units) and drops
// trailing NULs.
std::wstring ZemImeResultFromBuffer(long bytes, const wchar_t* data);
