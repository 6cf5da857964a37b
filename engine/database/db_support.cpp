// Stand-ins for neighbouring services (see db_support.h).
#include "engine/database/db_support.h"

#include <cstring>
#include <vector>

#include "engine/foundation/message_box.h"
#include "engine/textkit/text/feature_mask.h"

namespace zem::db {
namespace {
constexpr unsigned kMbYesNo = 0x4;
constexpr unsigned kMbIconError = 0x10;
constexpr wchar_t kOfferSuffix[] = L"\r\n\r\n要不要到官网上下载新版本看看这个问题解决了没?";

struct ThreadBuffers {
  std::vector<char> buffer[3];
  int next = 0;
};
thread_local ThreadBuffers t_buffers;

}  // namespace

void ShowErrorOfferUpdate(const zem::Text& message, const zem::Text& caption) {
  zem::ShowMessageBox(message + kOfferSuffix, kMbYesNo | kMbIconError, caption);
}

void ShowPlainBox(const zem::Text& text, const zem::Text& caption) { zem::ShowMessageBox(text, 0, caption); }

char* GetRotatingBuffer(int32_t n, int32_t* realSize, bool zeroFill, int slot) {
  ThreadBuffers& t = t_buffers;
  if (slot < 0 || slot > 2) {
    slot = t.next;
    t.next = (t.next + 1) % 3;
  }
  std::vector<char>& b = t.buffer[slot];
  if (b.size() < size_t(n) + 1) {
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
  zem::Text out;
  if (!bytes || length <= 0) return out;
  out.reserve(size_t(length));
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  const auto* end = p + length;
  while (p < end) {
    uint32_t b = *p, c = 0xFFFD;
    int need = 0;
    if (b < 0x80) {
      c = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      c = b & 0x1F, need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      c = b & 0x0F, need = 2;
    } else if (b >= 0xF0 && b <= 0xF4) {
      c = b & 0x07, need = 3;
    }
    ++p;
    bool ok = b < 0x80 || need > 0;
    for (int i = 0; ok && i < need; ++i) {
      if (p >= end || (*p & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      c = (c << 6) | (*p++ & 0x3F);
    }
    if (!ok || (need == 2 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) ||
        (need == 3 && (c < 0x10000 || c > 0x10FFFF))) {
      out.push_back(wchar_t(0xFFFD));
      continue;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(wchar_t(0xD800 + (c >> 10)));
      out.push_back(wchar_t(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(wchar_t(c));
    }
  }
  return out;
}

std::string TextToUtf8(const zem::Text& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = uint16_t(text[i]);
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && (uint16_t(text[i + 1]) & 0xFC00) == 0xDC00) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint16_t(text[++i]) - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace zem::db
