// Thin forms of neighbouring services for the file database (see db_support.h).
#include "engine/database/rows/db_support.h"

#include <new>

#include "engine/foundation/message_box.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/foundation/text/text_utils.h"

namespace zem::db {

void ShowErrorOfferUpdate(const zem::Text& message, const zem::Text& caption) {
  zem::ShowErrorOfferUpdate(message, caption);
}

void ShowPlainBox(const zem::Text& text, const zem::Text& caption) { zem::ShowMessageBox(text, 0, caption); }

char* GetRotatingBuffer(int32_t n, int32_t* realSize, bool zeroFill, int slot) {
  // The C interface's per-thread buffers: one facility for both.
  char* b = rg_Zemlok_API::rg_XianChengLuJingHuanChongGuanLi::GetRotatingBuffer(n, realSize, zeroFill, slot);
  // A failed request becomes an exception here, so callers can write into the result without
  // testing it for null.
  if (!b) throw std::bad_alloc();
  return b;
}

uint64_t ComputeNameFeatureMask(const char* utf8) {
  // Null and empty names give 0, which adds nothing when NameMaskOfTexts joins the masks with OR.
  if (!utf8 || !*utf8) return 0;
  return zem::ComputeTextFeatureMask(nullptr, utf8, zem::kEncodingUtf8, u'*', u'?', 0);
}

uint64_t NameMaskOfTexts(const std::vector<std::string>& texts) {
  uint64_t mask = 0;
  // Bits only accumulate: masks 0b0011 and 0b0110 join to 0b0111, and an empty list stays 0.
  for (const std::string& t : texts) mask |= ComputeNameFeatureMask(t.c_str());
  return mask;
}

zem::Text Utf8ToText(const char* bytes, int32_t length) {
  // The length is tested before the cast to size_t, where -1 would turn into a huge count.
  if (!bytes || length <= 0) return zem::Text();
  return zem::Utf8ToUtf16(std::string_view(bytes, size_t(length)));
}

std::string TextToUtf8(const zem::Text& text) { return zem::Utf16ToUtf8(text); }

}  // namespace zem::db
