// Engine-wide helpers: the machine identity the index file carries, a binary
// search whose comparator may ask to skip entries, the choice of a file
// record's names among its NTFS file-name entries, and two compare helpers.
// The engine's error box with the offer to download lives with the other
// boxes in engine/foundation/message_box.h.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/foundation/types.h"

namespace zem {

// The "MachineGuid" value of HKLM\SOFTWARE\Microsoft\Cryptography; "?" when
// it cannot be read.
Text GetMachineGuid();

// Answers of a BinarySearchInsertPos comparator for the entry at an index.
constexpr int kSearchAfter = 1;    // the sought value lies after the entry (ascending order)
constexpr int kSearchBefore = -1;  // it lies before the entry
constexpr int kSearchSkip = 2;     // ignore this entry (a stale slot)
// Any other answer: the entry matches.

// Binary search over [0, count) through `comparator(index)`. Returns true when
// an entry matched: `*found` and `*insertion` are the leftmost match seen.
// Otherwise `*found` is -1 and `*insertion` the position to insert at. With
// `descending` the meaning of kSearchAfter and kSearchBefore is swapped.
// Entries answering kSearchSkip are stepped over: first upwards from the
// middle, then downwards; a range of nothing but skipped entries ends the search.
template <class Comparator>
bool BinarySearchInsertPos(int32_t count, bool descending, Comparator&& comparator, int32_t* found,
                           int32_t* insertion) {
  *found = -1;
  if (count <= 0) {
    *insertion = 0;
    return false;
  }
  int32_t low = 0, high = count - 1;
  bool matched = false;
  while (low <= high) {
    int32_t mid = low + (high - low) / 2;
    int32_t i = mid;
    int answer = comparator(i);
    while (answer == kSearchSkip && i < high) answer = comparator(++i);
    if (answer == kSearchSkip) {
      i = mid;
      while (answer == kSearchSkip && i > low) answer = comparator(--i);
      if (answer == kSearchSkip) break;  // nothing but skipped entries in range
    }
    int toward = descending ? -answer : answer;
    if (answer == kSearchAfter || answer == kSearchBefore) {
      if (toward == kSearchAfter) low = i + 1;
      else high = i - 1;
    } else {
      *found = i;
      *insertion = i;
      matched = true;
      high = i - 1;  // keep looking left for an earlier match
    }
  }
  if (matched) return true;
  *found = -1;
  *insertion = low;
  return false;
}

// One NTFS file-name entry of a master-file-table record, as read from the
// record (the name is not copied).
struct FileNameEntry {
  uint64_t parentReference = 0;  // only the low 32 bits are compared
  uint8_t nameSpace = 0;         // 0 POSIX, 1 Win32, 2 DOS, 3 Win32 and DOS
  const wchar_t* name = nullptr;
  int32_t nameLength = 0;        // in UTF-16 code units
};

// Indexes of the entries the index keeps: one per parent and name text,
// preferring the Win32 name; DOS short names are never kept, hard links all
// are. `result` is emptied first; its storage is reused between records.
void SelectFileNameEntries(const FileNameEntry* entries, int32_t count, std::vector<int32_t>& result);
std::vector<int32_t> SelectFileNameEntries(const std::vector<FileNameEntry>& entries);

// Compares `count` UTF-16 code units as unsigned 16-bit numbers: 0 when all
// are equal, otherwise -1 or 1 by the first unequal pair.
int32_t WideCompare(const wchar_t* a, const wchar_t* b, int32_t count);

// 0 when both buffers hold the same bytes, 1 otherwise.
int32_t ByteBufferCompare(const ByteBuffer& a, const ByteBuffer& b);

}  // namespace zem
