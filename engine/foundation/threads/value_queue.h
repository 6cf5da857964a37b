// A thread-safe first-in first-out queue of self-describing values with an
// optional maximum length. The engine puts texts in; taking a value always
// yields text, whatever kind of value an entry holds. Consumers poll: an
// empty queue answers at once.
#pragma once
#include <cstdint>
#include <deque>

#include "engine/foundation/threads/plain_mutex.h"
#include "engine/foundation/types.h"

namespace zem {

// Entry kinds (the first byte of an entry).
enum class QueueValueKind : uint8_t {
  Text = 1,       // UTF-16 text with its NUL
  Bytes = 2,      // int32 length + bytes: yields Base64
  Int32 = 3,
  Int64 = 4,
  Double = 5,     // "%.15G"; "0" within 1e-6 of 0
  IntPtr = 6,
  JsonArray = 7,  // int32 length + JSON binary form
  JsonObject = 8,
};

// Base64 (standard alphabet, "=" padding) with CR LF after every 76
// characters when more follow.
Text Base64WithLineBreaks(const uint8_t* data, size_t size);

namespace duo_xian_cheng {

class rg_w_DuiLie {
 public:
  rg_w_DuiLie() = default;
  ~rg_w_DuiLie() { Clear(); }
  rg_w_DuiLie(const rg_w_DuiLie&) = delete;
  rg_w_DuiLie& operator=(const rg_w_DuiLie&) = delete;

  // 1 when appended; 0 when the queue is full or memory is out.
  int32_t PushText(const Text& text);
  // Appends an entry of any kind from its payload bytes (as laid out after
  // the kind byte); 1 or 0 as PushText.
  int32_t PushEntry(QueueValueKind kind, const void* payload, int32_t payloadBytes);
  int32_t Count() const;
  // 1 with the oldest value as text in out; 0 (out untouched) when empty.
  int32_t PopText(Text& out);
  void Clear();

  void SetMaxCount(int32_t maxCount) { maxCount_ = maxCount < 0 ? 0 : maxCount; }
  int32_t maxCount() const { return maxCount_; }

 private:
  int32_t Append(uint8_t* entry);

  std::deque<uint8_t*> entries_;  // oldest first; each from malloc
  mutable PlainMutex lock_;
  int32_t maxCount_ = 0;  // 0: no limit
};

}  // namespace duo_xian_cheng
}  // namespace zem
