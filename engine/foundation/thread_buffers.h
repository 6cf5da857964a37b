// Per-thread return buffers of the C interface: three byte slots per thread
// (slot 1 is the thread's text buffer) that exported functions, path
// building and sort keys hand texts out of, so no text needs a free
// function. A slot only grows; growing drops its old contents. The instance
// sits behind one Win32 TLS slot and is freed when its thread ends.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/foundation/types.h"

namespace rg_Zemlok_API {

class rg_XianChengLuJingHuanChongGuanLi {
 public:
  rg_XianChengLuJingHuanChongGuanLi() = default;
  ~rg_XianChengLuJingHuanChongGuanLi();
  rg_XianChengLuJingHuanChongGuanLi(const rg_XianChengLuJingHuanChongGuanLi&) = delete;
  rg_XianChengLuJingHuanChongGuanLi& operator=(const rg_XianChengLuJingHuanChongGuanLi&) = delete;

  // The calling thread's instance, made on first use; null only when memory ran out.
  static rg_XianChengLuJingHuanChongGuanLi* Current();
  // Frees the calling thread's instance (thread detach).
  static void ReleaseCurrent();
  // Before the library unloads: drops the thread-exit hook.
  static void ReleaseSlotsForUnload();

  // UTF-8 of text in slot 1, followed by at least two zero bytes; "" when
  // the slot cannot grow.
  static const char* ToUtf8Buffer(const zem::Text& text);
  static const char* ToUtf8Buffer(std::string_view utf8);
  // n bytes copied into a cleared slot 1 (so NUL-terminated).
  static const char* CopyToBuffer(const char* bytes, int32_t n);
  // The span copied into slot 1 with a NUL after it; the copy as a span.
  static std::string_view CopySpanToBuffer(std::string_view span);
  // At least n + 1 bytes: slot 0-2 itself, or for a negative slot the next
  // slot in turn (a slot too small is skipped and the one after regrown to
  // exactly n + 1). *capacity gets the slot's size; clear zeroes the slot.
  static char* GetRotatingBuffer(int32_t n, int32_t* capacity, bool clear, int32_t slot);

  // Slot `slot` grown to at least `size` bytes; null when it cannot grow.
  char* GetSlotBuffer(int32_t slot, int32_t size);
  int32_t capacity(int32_t slot) const { return capacity_[slot]; }
  int32_t rotation() const { return rotation_; }

 private:
  char* Regrow(int32_t slot, int32_t size);

  char* block_[3] = {nullptr, nullptr, nullptr};
  int32_t capacity_[3] = {0, 0, 0};
  int32_t rotation_ = 0;
};

}  // namespace rg_Zemlok_API

namespace zem {
// "X:" of a drive letter (ASCII lower case raised); letter 0 gives ":".
Text MakeDriveRootText(wchar_t letter);
}  // namespace zem
