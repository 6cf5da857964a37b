/*
 * Times drawing calls by standing in for the active function table. Install remembers ZemActiveOps
 * and replaces it with a table of generated wrappers; each wrapper opens a scope that takes the
 * time, forwards to the remembered table and adds to its slot's figures. Take turns those figures
 * into one line of text and resets them, and Remove puts the remembered table back. The state is
 * global and unlocked, so install, drawing, take and remove belong on one thread, with no drawing
 * call in progress during install or remove.
 */
#include "app/ui/render/call_timing.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "app/base/win32.h"

namespace {

const ZemRenderOps* g_inner = nullptr;
ZemRenderOps g_counting;

struct SlotFigures {
  uint32_t calls = 0;
  double ms = 0;
};
SlotFigures g_slots[kZemRenderSlotCount];
// Wrapped calls now running; only the one that brings it back to 0 is recorded.
int g_depth = 0;

double NowMs() {
  // Ticks per millisecond, asked for once: a frequency of 10,000,000 gives 10,000. Only
  // differences between two results have a meaning.
  static const double perMs = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart) / 1000.0;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) / perMs;
}

// A call made by another slot (a layout made for a text) counts once, in the outer slot.
struct Counted {
  // A nested call stores -1, which is not read, since the destructor uses start only for the
  // outermost call.
  explicit Counted(int slot) : slot(slot), start(g_depth++ == 0 ? NowMs() : -1) {}
  ~Counted() {
    if (--g_depth == 0) {
      g_slots[slot].calls++;
      g_slots[slot].ms += NowMs() - start;
    }
  }
  int slot;
  double start;
};

template <typename T>
struct Counting;
// Splits a slot's type into result and arguments, so Call has exactly the slot's signature and can
// be stored in the table. The scope object ends after the forwarded call, so its whole duration is
// counted.
template <typename R, typename... A>
struct Counting<R (*ZemRenderOps::*)(A...)> {
  template <R (*ZemRenderOps::*Slot)(A...), int Index>
  static R Call(A... a) {
    Counted c(Index);
    return (g_inner->*Slot)(a...);
  }
};

// The list must follow the field order of ZemRenderOps, because names are looked up by position
// and figures by field offset. The assertion below compares the counts only.
#define ZEM_SLOTS(X)                                                                                            \
  X(CreateTarget) X(FreeTarget) X(BeginDraw) X(EndDraw) X(Clear) X(Resize) X(GetPixelSize) X(FillRect)           \
  X(FillRoundRect) X(DrawRect) X(DrawRoundRect) X(DrawLine) X(DrawEllipse) X(FillEllipse) X(DrawText)            \
  X(DrawTextLayout) X(PushClip) X(PopClip) X(SetRotation) X(ResetTransform) X(PushLayer) X(PopLayer)             \
  X(CreateBitmapFromWic) X(CreateBitmapFromPixels) X(DrawBitmap) X(GetBitmapSize) X(FreeBitmap)                 \
  X(CreateSolidBrush) X(CreateLinearBrush) X(CreateRadialBrush) X(SetBrushColor) X(GetBrushColor) X(FreeBrush) \
  X(SetLinearStart) X(SetLinearEnd) X(SetRangeWeight) X(SetRangeStyle) X(SetRangeFamily) X(SetRangeSize)        \
  X(SetRangeBrush) X(SetRangeUnderline) X(HitTestRange) X(HitTestPoint) X(SetFormatEllipsis)                    \
  X(SetLayoutEllipsis) X(CreateRoundStroke) X(FreeStroke) X(CreateRoundRectGeometry) X(CreateRingGeometry)      \
  X(CreatePolygonGeometry) X(FillGeometry) X(FillGeometryClipped) X(FreeGeometry) X(CreateTextFormat)           \
  X(SetTextAlignment) X(SetParagraphAlignment) X(SetFormatWrapping) X(SetFormatLineSpacing) X(GetFontSize)      \
  X(FreeTextFormat) X(CreateTextLayout) X(GetLayoutMetrics) X(SetLayoutWrapping) X(SetLayoutLineSpacing)        \
  X(HitTestPosition) X(FreeTextLayout) X(UpdateBitmapPixels)

#define ZEM_SLOT_INDEX(name) static_cast<int>(offsetof(ZemRenderOps, name) / sizeof(void*))

const char* const kNames[] = {
#define ZEM_SLOT_NAME(name) #name,
    ZEM_SLOTS(ZEM_SLOT_NAME)
#undef ZEM_SLOT_NAME
};
static_assert(sizeof kNames / sizeof kNames[0] == kZemRenderSlotCount, "a name for each slot");

ZemRenderOps MakeCounting() {
  ZemRenderOps t{};
#define ZEM_SLOT_WRAP(name)                                                                                  \
  t.name = g_inner->name ? Counting<decltype(&ZemRenderOps::name)>::Call<&ZemRenderOps::name, ZEM_SLOT_INDEX(name)> \
                         : nullptr;
  ZEM_SLOTS(ZEM_SLOT_WRAP)
#undef ZEM_SLOT_WRAP
  return t;
}

}  // namespace

const char* ZemDrawSlotName(int i) { return i >= 0 && i < kZemRenderSlotCount ? kNames[i] : ""; }

bool ZemDrawCallTimingInstall() {
  // Installing twice would make g_inner the counting table itself, and each wrapper would then
  // call itself without end.
  if (!ZemActiveOps || ZemActiveOps == &g_counting) return false;
  g_inner = ZemActiveOps;
  g_counting = MakeCounting();
  for (SlotFigures& s : g_slots) s = SlotFigures{};
  ZemActiveOps = &g_counting;
  return true;
}

void ZemDrawCallTimingRemove() {
  // A table made active in the meantime is left in place.
  if (ZemActiveOps == &g_counting) ZemActiveOps = g_inner;
  g_inner = nullptr;
}

bool ZemDrawCallTimingInstalled() { return ZemActiveOps == &g_counting && g_inner; }

std::string ZemDrawCallTimingTake() {
  std::vector<int> used;
  double total = 0;
  uint32_t calls = 0;
  for (int i = 0; i < kZemRenderSlotCount; ++i) {
    if (!g_slots[i].calls) continue;
    used.push_back(i);
    total += g_slots[i].ms;
    calls += g_slots[i].calls;
  }
  // A typical result is "3.50 5 | DrawText 2 2.500 | FillRect 3 1.000".
  std::sort(used.begin(), used.end(), [](int a, int b) { return g_slots[a].ms > g_slots[b].ms; });
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.2f %u", total, calls);
  std::string out = buf;
  for (int i : used) {
    std::snprintf(buf, sizeof buf, " | %s %u %.3f", kNames[i], g_slots[i].calls, g_slots[i].ms);
    out += buf;
    g_slots[i] = SlotFigures{};
  }
  return out;
}
