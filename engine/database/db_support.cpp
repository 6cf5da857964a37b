// Stand-ins for neighbouring services (see db_support.h).
#include "engine/database/db_support.h"

#include <atomic>
#include <cstring>
#include <vector>

#include "engine/foundation/message_box.h"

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

std::atomic<TextFeatureFunction> g_feature{nullptr};

// One UTF-16 unit into the mask (full-width folding, letter and bucket bits).
void AddCharFeatureBit(uint64_t& mask, uint32_t c) {
  if (c == 0x3000) {
    c = ' ';
    mask |= 1ull << 59;
  } else if (c == 0xFFE5) {
    c = '$';
    mask |= 1ull << 59;
  } else if (c >= 0xFF01 && c <= 0xFF5E) {
    c -= 0xFEE0;
    mask |= 1ull << 59;
  }
  if (c >= 'A' && c <= 'Z') {
    mask |= 1ull << (c - 'A');
  } else if (c >= 'a' && c <= 'z') {
    mask |= 1ull << (c - 'a');
  } else if (c >= 0x4E00 && c <= 0x9FA5) {
    // ideograph: no character bit
  } else {
    mask |= 1ull << (26 + (c & 31));
  }
}

uint64_t BuiltinFeatureMask(const char* text) {
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  uint64_t mask = 0;
  while (*p) {
    uint32_t b = *p;
    uint32_t c = b;
    int used = 1;
    if (b >= 0xC0 && b <= 0xDF && p[1]) {
      c = ((b & 0x1F) << 6) | (p[1] & 0x3F);
      used = 2;
    } else if (b >= 0xE0 && b <= 0xEF && p[1] && p[2]) {
      c = ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      used = 3;
    } else if (b >= 0xF0 && b <= 0xF7 && p[1] && p[2] && p[3]) {
      c = ((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      if (c < 0x10000 || c > 0x10FFFF) break;
      const uint32_t v = c - 0x10000;
      AddCharFeatureBit(mask, 0xD800 + (v >> 10));
      AddCharFeatureBit(mask, 0xDC00 + (v & 0x3FF));
      p += 4;
      continue;
    }
    p += used;
    if (c == '*' || c == '?') {
      mask |= 1ull << 63;
    } else if (c >= 0x4E00 && c <= 0x9FA5) {
      mask |= 1ull << 60;
    } else {
      if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
        mask |= 1ull << 61;
        if (c <= 'Z') mask |= 1ull << 62;
      }
      AddCharFeatureBit(mask, c);
    }
  }
  return mask;
}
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

void SetTextFeatureFunction(TextFeatureFunction fn) { g_feature.store(fn); }

uint64_t ComputeNameFeatureMask(const char* utf8) {
  if (!utf8 || !*utf8) return 0;
  TextFeatureFunction fn = g_feature.load(std::memory_order_relaxed);
  return fn ? fn(utf8) : BuiltinFeatureMask(utf8);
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
