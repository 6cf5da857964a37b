// Stand-ins for neighbouring services (see db_support.h).
#include "engine/database/db_support.h"

#include <cstring>
#include <vector>

#include "engine/foundation/message_box.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/text_utils.h"

namespace zem::db {
namespace {

// Forwards the database's message boxes, name masks and UTF-8/UTF-16 conversions to shared
// services, and hands out scratch memory of its own. That memory is three buffers per thread, so
// threads never share one. A buffer's contents hold until the same thread is given that slot
// again.
struct ThreadBuffers {
  std::vector<char> buffer[3];
  int next = 0;
};
thread_local ThreadBuffers t_buffers;

}  // namespace

void ShowErrorOfferUpdate(const zem::Text& message, const zem::Text& caption) {
  zem::ShowErrorOfferUpdate(message, caption);
}

void ShowPlainBox(const zem::Text& text, const zem::Text& caption) { zem::ShowMessageBox(text, 0, caption); }

char* GetRotatingBuffer(int32_t n, int32_t* realSize, bool zeroFill, int slot) {
  ThreadBuffers& t = t_buffers;
  // Any slot outside 0 to 2 takes the buffers in turn, so a thread's fourth such call gets the
  // first call's memory back.
  if (slot < 0 || slot > 2) {
    slot = t.next;
    t.next = (t.next + 1) % 3;
  }
  std::vector<char>& b = t.buffer[slot];
  if (b.size() < size_t(n) + 1) {
    // Growing swaps in a new zeroed vector; the old contents are dropped, not copied.
    std::vector<char>(size_t(n) + 1).swap(b);
  } else if (zeroFill) {
    std::memset(b.data(), 0, b.size());
  }
  if (realSize) *realSize = int32_t(b.size());
  return b.data();
}

uint64_t ComputeNameFeatureMask(const char* utf8) {
  if (!utf8 || !*utf8) return 0;
  return zem::ComputeTextFeatureMask(nullptr, utf8, zem::kEncodingUtf8, u'*', u'?', 0);
}

zem::Text Utf8ToText(const char* bytes, int32_t length) {
  if (!bytes || length <= 0) return zem::Text();
  return zem::Utf8ToUtf16(std::string_view(bytes, size_t(length)));
}

std::string TextToUtf8(const zem::Text& text) { return zem::Utf16ToUtf8(text); }

}  // namespace zem::db
