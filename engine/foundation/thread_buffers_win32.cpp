// The per-thread return buffers behind one TLS slot (MinGW's thread_local
// costs a call per access; the slot is read straight from the thread block).
// A fiber-local slot's exit callback frees a thread's instance when the
// thread ends, in the DLL and in programs that link the engine statically.
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <new>

#include "engine/foundation/thread_buffers.h"
#include "engine/foundation/win32.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_API {
namespace {

void WINAPI FreeAtThreadExit(void* p);

// Allocated on first use: the database may ask for a buffer from another
// module's static initialiser.
DWORD TlsSlot() {
  static const DWORD slot = TlsAlloc();
  return slot;
}
DWORD ExitSlot() {
  static const DWORD slot = FlsAlloc(FreeAtThreadExit);
  return slot;
}
const char kEmpty[4] = {0, 0, 0, 0};

void* SlotValue(DWORD slot) {
  // The first 64 slots live in the thread block (TEB TlsSlots at gs:0x1480);
  // reading them directly leaves the caller's last-error code alone, which
  // TlsGetValue would reset.
  if (slot < 64) return reinterpret_cast<void*>(__readgsqword(0x1480 + slot * 8));
  const DWORD saved = GetLastError();
  void* p = TlsGetValue(slot);
  SetLastError(saved);
  return p;
}

void WINAPI FreeAtThreadExit(void* p) {
  if (!p) return;
  const DWORD saved = GetLastError();
  if (TlsSlot() != TLS_OUT_OF_INDEXES && SlotValue(TlsSlot()) == p) TlsSetValue(TlsSlot(), nullptr);
  delete static_cast<rg_XianChengLuJingHuanChongGuanLi*>(p);
  SetLastError(saved);
}

}  // namespace

rg_XianChengLuJingHuanChongGuanLi::~rg_XianChengLuJingHuanChongGuanLi() {
  for (char* b : block_) std::free(b);
}

rg_XianChengLuJingHuanChongGuanLi* rg_XianChengLuJingHuanChongGuanLi::Current() {
  const DWORD slot = TlsSlot();
  if (slot == TLS_OUT_OF_INDEXES) return nullptr;
  if (void* p = SlotValue(slot)) return static_cast<rg_XianChengLuJingHuanChongGuanLi*>(p);
  const DWORD saved = GetLastError();
  auto* self = new (std::nothrow) rg_XianChengLuJingHuanChongGuanLi();
  if (self) {
    TlsSetValue(slot, self);
    if (ExitSlot() != FLS_OUT_OF_INDEXES) FlsSetValue(ExitSlot(), self);
  }
  SetLastError(saved);
  return self;
}

void rg_XianChengLuJingHuanChongGuanLi::ReleaseCurrent() {
  const DWORD slot = TlsSlot();
  if (slot == TLS_OUT_OF_INDEXES) return;
  auto* self = static_cast<rg_XianChengLuJingHuanChongGuanLi*>(SlotValue(slot));
  if (!self) return;
  const DWORD saved = GetLastError();
  TlsSetValue(slot, nullptr);
  if (ExitSlot() != FLS_OUT_OF_INDEXES) FlsSetValue(ExitSlot(), nullptr);
  SetLastError(saved);
  delete self;
}

void rg_XianChengLuJingHuanChongGuanLi::ReleaseSlotsForUnload() {
  if (ExitSlot() != FLS_OUT_OF_INDEXES) FlsFree(ExitSlot());
}

char* rg_XianChengLuJingHuanChongGuanLi::Regrow(int32_t slot, int32_t size) {
  std::free(block_[slot]);
  block_[slot] = static_cast<char*>(std::malloc(size_t(size)));
  capacity_[slot] = block_[slot] ? size : 0;
  return block_[slot];
}

char* rg_XianChengLuJingHuanChongGuanLi::GetSlotBuffer(int32_t slot, int32_t size) {
  if (slot < 0 || slot > 2 || size < 1) return nullptr;
  if (capacity_[slot] < size) return Regrow(slot, size);
  return block_[slot];
}

const char* rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(std::string_view utf8) {
  auto* self = Current();
  if (!self || utf8.size() > size_t(INT32_MAX - 2)) return kEmpty;
  char* b = self->GetSlotBuffer(1, int32_t(utf8.size()) + 2);
  if (!b) return kEmpty;
  // The text and the zeros after it; a larger slot's old tail stays (after
  // the terminators), so a long text once read costs later calls nothing.
  if (!utf8.empty()) std::memcpy(b, utf8.data(), utf8.size());
  const size_t end = std::min(size_t(self->capacity_[1]), utf8.size() + 4);
  std::memset(b + utf8.size(), 0, end - utf8.size());
  return b;
}

const char* rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(const zem::Text& text) {
  if (text.empty()) return ToUtf8Buffer(std::string_view());
  return ToUtf8Buffer(std::string_view(zem::Utf16ToUtf8(text)));
}

const char* rg_XianChengLuJingHuanChongGuanLi::CopyToBuffer(const char* bytes, int32_t n) {
  if (n < 0 || (n > 0 && !bytes)) return kEmpty;
  return ToUtf8Buffer(std::string_view(bytes ? bytes : "", size_t(n)));
}

std::string_view rg_XianChengLuJingHuanChongGuanLi::CopySpanToBuffer(std::string_view span) {
  auto* self = Current();
  if (!self || span.size() > size_t(INT32_MAX - 2)) return std::string_view(kEmpty, 0);
  char* b = self->GetSlotBuffer(1, int32_t(span.size()) + 2);
  if (!b) return std::string_view(kEmpty, 0);
  if (!span.empty()) std::memcpy(b, span.data(), span.size());
  b[span.size()] = 0;
  return std::string_view(b, span.size());
}

char* rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(int32_t n, int32_t* capacity, bool clear, int32_t slot) {
  auto* self = Current();
  if (!self || n < 0 || n > INT32_MAX - 1) return nullptr;
  const int32_t need = n + 1;
  char* b = nullptr;
  if (slot >= 0 && slot <= 2) {
    b = self->GetSlotBuffer(slot, need);
  } else {
    slot = self->rotation_ = (self->rotation_ + 1) % 3;
    if (self->capacity_[slot] >= need) {
      b = self->block_[slot];
    } else {
      slot = self->rotation_ = (self->rotation_ + 1) % 3;
      b = self->Regrow(slot, need);
    }
  }
  if (capacity) *capacity = b ? self->capacity_[slot] : 0;
  if (b && clear) std::memset(b, 0, size_t(self->capacity_[slot]));
  return b;
}

}  // namespace rg_Zemlok_API

namespace zem {

Text MakeDriveRootText(wchar_t letter) {
  if (letter >= L'a' && letter <= L'z') letter = wchar_t(letter - L'a' + L'A');
  Text t;
  if (letter) t.push_back(letter);
  t.push_back(L':');
  return t;
}

}  // namespace zem
