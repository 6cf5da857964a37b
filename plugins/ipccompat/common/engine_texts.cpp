// The texts of many ids read from the engine and converted in bulk.
#include <windows.h>

#include <algorithm>

#include "plugins/ipccompat/common/common.h"

namespace ipccompat {
namespace {

// Ids per engine call: each call holds the engine's read level throughout.
constexpr size_t kIdsPerCall = 4096;

// Finds the texts of a converted list: as many as the source had (a
// conversion that failed leaves empty texts).
template <class C>
void IndexZeros(TextList<C>* texts, size_t count) {
  texts->at.assign(1, 0);
  texts->at.reserve(count + 1);
  for (size_t i = 0; i < texts->chars.size() && texts->Count() < count; ++i)
    if (texts->chars[i] == C(0)) texts->at.push_back(i + 1);
  texts->chars.resize(texts->at.back());
  while (texts->Count() < count) {
    texts->chars.push_back(C(0));
    texts->at.push_back(texts->chars.size());
  }
}

}  // namespace

TextList<char> ReadEngineTexts(zem_engine* engine, int field, const uint32_t* ids, size_t count) {
  TextList<char> out;
  out.at.reserve(count + 1);
  std::vector<int> lengths(std::min(count, kIdsPerCall));
  std::vector<int> chunk;
  size_t used = 0;
  out.chars.resize(count * (field == 1 || field == 2 ? 64 : 16) + 1);
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(count - done, kIdsPerCall);
    chunk.assign(ids + done, ids + done + n);
    const size_t capacity = std::min<size_t>(out.chars.size() - used, 0x7FFFFFFF);
    const int written = engine ? zem_db_GetTexts(engine, field, chunk.data(), static_cast<int>(n), &out.chars[used],
                                                 static_cast<int>(capacity), lengths.data())
                               : -1;
    if (written < 0) break;  // refused: the rest stay empty, as the one-id calls give
    for (size_t i = 0; i < static_cast<size_t>(written); ++i) {
      used += static_cast<size_t>(lengths[i]) + 1;
      out.at.push_back(used);
    }
    done += static_cast<size_t>(written);
    if (static_cast<size_t>(written) < n)
      out.chars.resize(std::max(out.chars.size() * 2, used + static_cast<size_t>(lengths[written]) + 65536));
  }
  out.chars.resize(used);
  while (out.Count() < count) {
    out.chars.push_back('\0');
    out.at.push_back(out.chars.size());
  }
  return out;
}

TextList<wchar_t> Utf8TextsToWide(const TextList<char>& texts) {
  TextList<wchar_t> out;
  const int size = static_cast<int>(texts.chars.size());
  const int n = size ? MultiByteToWideChar(CP_UTF8, 0, texts.chars.data(), size, nullptr, 0) : 0;
  out.chars.resize(static_cast<size_t>(n > 0 ? n : 0));
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, texts.chars.data(), size, out.chars.data(), n);
  IndexZeros(&out, texts.Count());
  return out;
}

TextList<char> WideTextsToCodePage(uint32_t codePage, const TextList<wchar_t>& texts) {
  TextList<char> out;
  const int size = static_cast<int>(texts.chars.size());
  const DWORD flags = WideToCodePageFlags(codePage);
  const int n = size ? WideCharToMultiByte(codePage, flags, texts.chars.data(), size, nullptr, 0, nullptr, nullptr) : 0;
  out.chars.resize(static_cast<size_t>(n > 0 ? n : 0));
  if (n > 0) WideCharToMultiByte(codePage, flags, texts.chars.data(), size, out.chars.data(), n, nullptr, nullptr);
  IndexZeros(&out, texts.Count());
  return out;
}

}  // namespace ipccompat
