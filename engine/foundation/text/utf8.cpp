// UTF-8 bridges of the engine's texts (see utf8.h).
#include "engine/foundation/text/utf8.h"

#include <cstring>

#include "engine/foundation/text/text_utils.h"

namespace zem {

void AssignUtf8(std::string& out, const Text& text) {
  if (text.empty()) {
    out.clear();
    return;
  }
  out = Utf16ToUtf8(text);
}

void Int64ToString(std::string& out, int64_t value) {
  char buf[24];
  char* p = buf + sizeof buf;
  // Unsigned magnitude: the smallest int64 has no positive counterpart.
  uint64_t m = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  do {
    *--p = static_cast<char>('0' + m % 10);
    m /= 10;
  } while (m);
  if (value < 0) *--p = '-';
  out.assign(p, buf + sizeof buf - p);
}

std::vector<std::string> SplitUtf8Path(const std::string& text) {
  std::vector<std::string> pieces;
  size_t p = 0;
  size_t d;
  while ((d = text.find('\\', p)) != std::string::npos) {
    if (d > p) pieces.emplace_back(text, p, d - p);
    p = d + 1;
  }
  if (p != 0) {
    if (p < text.size()) pieces.emplace_back(text, p);
  } else {
    std::string whole(text.c_str(), std::strlen(text.c_str()));  // up to the first zero byte
    if (!whole.empty()) pieces.push_back(std::move(whole));
  }
  return pieces;
}

}  // namespace zem
