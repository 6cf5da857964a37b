// The draw memo of the GDI+ back end. What a drawing operation does to the
// pixels is a function of its arguments, the drawing target's state (which
// buffer, its size and origin, the GDI and GDI+ clips) and the pixels of the
// region it writes; most of a frame repeats the last one, so an operation met
// again over the same pixels gets its stored result written back instead of
// the native call (Wine's GDI+ fills pixel by pixel; its GDI text and
// antialiased outlines cost 0.1-0.3 ms a call).
//
// Keys hold every argument by value (colours, gradients, geometry, text,
// fonts, ranges, bitmaps and geometries by a serial number given at creation,
// never an address). A candidate's stored "before" pixels are compared
// exactly over the region they were written in; the key's hash only finds
// candidates. A miss also watches a ring of pixels
// round the region: a call that changed it wrote outside its region, and its
// key is not memoised again. Nothing is memoised on a turned target or under
// a clip that is not a rectangle. In frames of new content a result is
// stored at its key's second sight (MemoPace), so a first paint costs the
// native calls and a fingerprint each. UI thread only, like the table.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "app/ui/render/gdiplus/gdiplus_internal.h"

namespace zemgdi {

enum MemoSlot : uint8_t {
  kMemoFillRect = 1,
  kMemoFillRoundRect,
  kMemoRoundCorner,
  kMemoDrawRect,
  kMemoDrawRoundRect,
  kMemoDrawLine,
  kMemoDrawEllipse,
  kMemoFillEllipse,
  kMemoDrawText,
  kMemoDrawTextLayout,
  kMemoDrawBitmap,
  kMemoFillGeometry,
};

// A serial number for a bitmap or geometry, unique in the process.
uint64_t MemoSerial();

// One drawing operation through the memo:
//   MemoOp memo(t, d, kMemoDrawLine);
//   memo.Brush(b).Put(a).Put(z).Put(width);
//   if (memo.Replay(bounds..., margin)) return;  // the stored result is written
//   ...the native call...
//   memo.Keep();
class MemoOp {
 public:
  // Keys the target's state; inactive when the memo is off or the state cannot be keyed.
  MemoOp(const ZemRenderTarget* target, const DrawTarget& d, MemoSlot slot);
  MemoOp(const MemoOp&) = delete;
  MemoOp& operator=(const MemoOp&) = delete;

  bool Active() const { return active_; }
  // After a false Replay: the call's result will be kept (worth reporting its ink).
  bool Armed() const { return armed_; }
  template <typename T>
  MemoOp& Put(const T& v) {
    static_assert(std::is_trivially_copyable_v<T>, "keys hold values");
    if (active_) key_.append(reinterpret_cast<const char*>(&v), sizeof v);
    return *this;
  }
  // Its length, then the characters.
  MemoOp& Text(const wchar_t* s, size_t n);
  // Kind and colours (solid), or end points, colours and figure (gradients).
  MemoOp& Brush(const ZemBrush* brush);

  // Looks the operation up over the box [left, right) x [top, bottom) of
  // target pixels widened by margin on each side. True when a stored result
  // was written: the caller skips its call. False: the caller draws, then Keep.
  bool Replay(float left, float top, float right, float bottom, float margin);
  // After the call that followed a false Replay: stores the result unless the
  // call wrote outside its region, or ink (target pixels, where the call says
  // it drew) reaches outside it. With overhangs (text), only the ink grown by
  // them is kept when nothing else in the region changed: later lookups of
  // the key compare and write that part alone.
  void Keep(const RECT* ink = nullptr, int overhangX = -1, int overhangY = -1);

 private:
  struct Pixels {
    uint32_t* bits = nullptr;
    int width = 0, height = 0;
  };
  template <typename F>
  void ForRing(F f) const;
  bool RingUnchanged() const;

  bool active_ = false, armed_ = false;
  MemoPace* pace_ = nullptr;
  uint8_t kind_ = 0;
  Pixels px_;
  RECT hull_{};    // where the target's clips let anything be written
  RECT region_{};  // the region looked up
  std::string key_;
  uint64_t keyHash_ = 0, hash_ = 0;
  uint32_t* before_ = nullptr;  // the memo's scratch: one miss at a time
};

// BeginDraw: with ZEM_GDI_MEMO=cold the memo is emptied for every frame;
// the surface's pace follows its last frame.
void MemoFrameStart(Surface* s);

}  // namespace zemgdi
