// Portable engine-wide helpers: file-name entry selection and compares.
#include "engine/foundation/threads/helpers.h"

#include <cstring>

namespace zem {
namespace {

// Lower is better: Win32, Win32 and DOS, POSIX, DOS.
int NameSpaceRank(uint8_t nameSpace) {
  switch (nameSpace) {
    case 1: return 0;
    case 3: return 1;
    case 0: return 2;
    case 2: return 3;
    default: return 100;
  }
}

bool SameParentAndName(const FileNameEntry& a, const FileNameEntry& b) {
  return static_cast<uint32_t>(a.parentReference) == static_cast<uint32_t>(b.parentReference) &&
         a.nameLength == b.nameLength && WideCompare(a.name, b.name, a.nameLength) == 0;
}

}  // namespace

void SelectFileNameEntries(const FileNameEntry* entries, int32_t count, std::vector<int32_t>& result) {
  result.clear();
  if (count <= 0) return;
  result.reserve(static_cast<size_t>(count));
  for (int32_t a = 0; a < count; ++a) {
    const FileNameEntry& entry = entries[a];
    if (entry.nameSpace >= 4 || entry.nameSpace == 2 || entry.nameLength <= 0 || !entry.name) continue;
    size_t same = result.size();
    for (size_t k = 0; k < result.size(); ++k) {
      if (SameParentAndName(entries[result[k]], entry)) {
        same = k;
        break;
      }
    }
    if (same == result.size()) {
      result.push_back(a);
    } else if (NameSpaceRank(entry.nameSpace) < NameSpaceRank(entries[result[same]].nameSpace)) {
      result.erase(result.begin() + static_cast<ptrdiff_t>(same));
      result.push_back(a);
    }
  }
}

std::vector<int32_t> SelectFileNameEntries(const std::vector<FileNameEntry>& entries) {
  std::vector<int32_t> result;
  SelectFileNameEntries(entries.data(), static_cast<int32_t>(entries.size()), result);
  return result;
}

int32_t WideCompare(const wchar_t* a, const wchar_t* b, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    uint16_t x = static_cast<uint16_t>(a[i]), y = static_cast<uint16_t>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

int32_t ByteBufferCompare(const ByteBuffer& a, const ByteBuffer& b) {
  if (a.size() != b.size()) return 1;
  return a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0 ? 0 : 1;
}

}  // namespace zem
