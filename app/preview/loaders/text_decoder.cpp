// Decoding the reader's chunks: encoding found on the first chunk, carry
// bytes so no character is split, a partial line so no line is split (up to
// kZemPartialLineMax units).
#include <windows.h>

#include <algorithm>

#include "app/preview/loaders/text_reader.h"

namespace {

bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// Strict UTF-8; false when invalid. Empty input gives empty output.
bool Utf8Strict(const char* bytes, size_t size, std::wstring* out) {
  out->clear();
  if (size == 0) return true;
  // A UTF-8 byte never makes more than one UTF-16 unit: one pass into a buffer of that size.
  out->resize(size);
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes, static_cast<int>(size), out->data(),
                                    static_cast<int>(size));
  if (n <= 0) {
    out->clear();
    return false;
  }
  out->resize(n);
  return true;
}

std::wstring Cp936(const char* bytes, size_t size) {
  std::wstring out;
  if (size == 0) return out;
  out.resize(size);
  const int n = MultiByteToWideChar(936, 0, bytes, static_cast<int>(size), out.data(), static_cast<int>(size));
  out.resize(n > 0 ? n : 0);
  return out;
}

// A lead byte of code page 936 at the very end goes to the carry.
void Cp936CarryTail(std::string* chunk, std::string* carry) {
  size_t i = 0;
  const size_t n = chunk->size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>((*chunk)[i]);
    if (c >= 0x81 && c <= 0xFE) {
      if (i + 1 == n) {
        carry->assign(1, static_cast<char>(c));
        chunk->pop_back();
        return;
      }
      i += 2;
    } else {
      ++i;
    }
  }
}

bool Binary(const std::string& chunk, int encoding) {
  const size_t n = std::min<size_t>(chunk.size(), 4096);
  if (encoding == 3 || encoding == 4) {
    for (size_t i = 0; i + 1 < n; i += 2)
      if (chunk[i] == 0 && chunk[i + 1] == 0) return true;
    return false;
  }
  for (size_t i = 0; i < n; ++i)
    if (chunk[i] == 0) return true;
  return false;
}

}  // namespace

void ZemUtf8CarryTail(std::string* bytes, std::string* carry) {
  carry->clear();
  const size_t n = bytes->size();
  size_t conts = 0;
  while (conts < n && IsCont(static_cast<unsigned char>((*bytes)[n - 1 - conts]))) ++conts;
  if (conts > 3 || conts == n) return;
  const unsigned char lead = static_cast<unsigned char>((*bytes)[n - 1 - conts]);
  size_t need = 0;
  if ((lead & 0xE0) == 0xC0) need = 1;
  else if ((lead & 0xF0) == 0xE0) need = 2;
  else if ((lead & 0xF8) == 0xF0) need = 3;
  if (conts >= need) return;
  carry->assign(*bytes, n - 1 - conts, conts + 1);
  bytes->resize(n - 1 - conts);
}

void ZemSplitLinesInto(const std::wstring& text, std::vector<std::wstring>* lines) {
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find(L'\n', start);
    if (feed == std::wstring::npos) break;
    size_t end = feed;
    if (end > start && text[end - 1] == L'\r') --end;
    lines->emplace_back(text, start, end - start);
    start = feed + 1;
  }
}

void ZemTextDecoder::Feed(const std::string& bytesRead, std::vector<std::wstring>* lines) {
  if (binary) return;
  std::string chunk;
  chunk.reserve(carry.size() + bytesRead.size());
  chunk = carry;
  chunk += bytesRead;
  carry.clear();

  bool decided = encoding != 0;
  if (!decided) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(chunk.data());
    if (chunk.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
      encoding = 3;
      chunk.erase(0, 2);
    } else if (chunk.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
      encoding = 4;
      chunk.erase(0, 2);
    } else if (chunk.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
      encoding = 1;
      chunk.erase(0, 3);
    }
    if (Binary(chunk, encoding)) {
      binary = true;
      return;
    }
  }
  std::wstring decoded;
  if (encoding == 0) {
    // A valid chunk never ends inside a character, so cutting an incomplete
    // tail first changes no verdict: one strict decode, the tail put back
    // when the chunk turns out to be code page 936.
    std::string held;
    ZemUtf8CarryTail(&chunk, &held);
    if (Utf8Strict(chunk.data(), chunk.size(), &decoded)) {
      encoding = 1;
      carry = std::move(held);
    } else {
      chunk += held;
      encoding = 2;
      Cp936CarryTail(&chunk, &carry);
      decoded = Cp936(chunk.data(), chunk.size());
    }
  } else {
    switch (encoding) {
      case 3:
      case 4:
        if (chunk.size() % 2) {
          carry.assign(1, chunk.back());
          chunk.pop_back();
        }
        decoded.resize(chunk.size() / 2);
        for (size_t i = 0; i < decoded.size(); ++i) {
          const unsigned char a = static_cast<unsigned char>(chunk[2 * i]);
          const unsigned char c = static_cast<unsigned char>(chunk[2 * i + 1]);
          decoded[i] = static_cast<wchar_t>(encoding == 3 ? (a | (c << 8)) : ((a << 8) | c));
        }
        break;
      case 2:
        Cp936CarryTail(&chunk, &carry);
        decoded = Cp936(chunk.data(), chunk.size());
        break;
      default:
        ZemUtf8CarryTail(&chunk, &carry);
        if (!Utf8Strict(chunk.data(), chunk.size(), &decoded)) decoded = Cp936(chunk.data(), chunk.size());
        break;
    }
  }

  std::wstring text;
  if (partial.empty()) {
    text = std::move(decoded);
  } else {
    text = std::move(partial);
    text += decoded;
  }
  partial.clear();
  const size_t lastFeed = text.rfind(L'\n');
  if (lastFeed != std::wstring::npos) {
    partial.assign(text, lastFeed + 1, std::wstring::npos);
    text.resize(lastFeed + 1);
    ZemSplitLinesInto(text, lines);
  } else {
    partial = std::move(text);
    if (partial.size() > kZemPartialLineMax) {
      lines->push_back(std::move(partial));
      partial.clear();
    }
  }
}

void ZemTextDecoder::Finish(std::vector<std::wstring>* lines) {
  if (!partial.empty()) lines->push_back(std::move(partial));
  partial.clear();
}
