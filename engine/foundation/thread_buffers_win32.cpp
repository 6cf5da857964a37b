// The per-thread return buffers behind one TLS slot (MinGW's thread_local
// costs a call per access; TlsGetValue is a load).
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/foundation/thread_buffers.h"
#include "engine/foundation/win32.h"
#include "engine/textkit/text/text_utils.h"

namespace rg_Zemlok_API {
namespace {

const DWORD g_tlsSlot = TlsAlloc();
const char kEmpty[4] = {0, 0, 0, 0};

}  // namespace

rg_XianChengLuJingHuanChongGuanLi::~rg_XianChengLuJingHuanChongGuanLi() {
  for (char* b : block_) std::free(b);
}

rg_XianChengLuJingHuanChongGuanLi* rg_XianChengLuJingHuanChongGuanLi::Current() {
  if (g_tlsSlot == TLS_OUT_OF_INDEXES) return nullptr;
  auto* self = static_cast<rg_XianChengLuJingHuanChongGuanLi*>(TlsGetValue(g_tlsSlot));
  if (self) return self;
  const DWORD saved = GetLastError();  // TlsGetValue clears it; keep the caller's
  self = new (std::nothrow) rg_XianChengLuJingHuanChongGuanLi();
  if (self) TlsSetValue(g_tlsSlot, self);
  SetLastError(saved);
  return self;
}

void rg_XianChengLuJingHuanChongGuanLi::ReleaseCurrent() {
  if (g_tlsSlot == TLS_OUT_OF_INDEXES) return;
  auto* self = static_cast<rg_XianChengLuJingHuanChongGuanLi*>(TlsGetValue(g_tlsSlot));
  if (!self) return;
  TlsSetValue(g_tlsSlot, nullptr);
  delete self;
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
  std::memset(b, 0, size_t(self->capacity_[1]));
  if (!utf8.empty()) std::memcpy(b, utf8.data(), utf8.size());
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
