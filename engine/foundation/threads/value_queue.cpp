// The value queue: entries are built, converted and freed outside the lock;
// only the sequence operations run under it.
#include "engine/foundation/threads/value_queue.h"

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "engine/foundation/json/json_document.h"
#include "engine/foundation/time/perf_tree.h"

namespace zem {

Text Base64WithLineBreaks(const uint8_t* data, size_t size) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  Text plain;
  plain.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    const uint32_t b0 = data[i], b1 = i + 1 < size ? data[i + 1] : 0, b2 = i + 2 < size ? data[i + 2] : 0;
    const uint32_t v = b0 << 16 | b1 << 8 | b2;
    plain += wchar_t(kAlphabet[(v >> 18) & 63]);
    plain += wchar_t(kAlphabet[(v >> 12) & 63]);
    plain += i + 1 < size ? wchar_t(kAlphabet[(v >> 6) & 63]) : L'=';
    plain += i + 2 < size ? wchar_t(kAlphabet[v & 63]) : L'=';
  }
  Text out;
  out.reserve(plain.size() + plain.size() / 76 * 2);
  for (size_t i = 0; i < plain.size(); i += 76) {
    if (i) out += L"\r\n";
    out.append(plain, i, 76);
  }
  return out;
}

namespace {

template <class T>
T ReadAt(const uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

Text JsonText(const uint8_t* payload) {
  const int32_t length = ReadAt<int32_t>(payload);
  ::rg_TolvarMoKuai_json::rg_ShuZuLei3 wrapper;
  if (length > 12 && ReadAt<int32_t>(payload + 4) == length) {
    ByteBuffer bytes(payload + 4, payload + 4 + length);
    wrapper.LoadBinary(bytes);
  }
  return wrapper.ToText(0, 0);
}

Text EntryText(const uint8_t* e) {
  const uint8_t* p = e + 1;
  switch (QueueValueKind(e[0])) {
    case QueueValueKind::Text: return Text(reinterpret_cast<const wchar_t*>(p));
    case QueueValueKind::Bytes: return Base64WithLineBreaks(p + 4, size_t(ReadAt<int32_t>(p)));
    case QueueValueKind::Int32: return std::to_wstring(ReadAt<int32_t>(p));
    case QueueValueKind::Int64:
    case QueueValueKind::IntPtr: return std::to_wstring(ReadAt<int64_t>(p));
    case QueueValueKind::Double: {
      const double d = ReadAt<double>(p);
      return d >= -0.000001 && d <= 0.000001 ? Text(L"0") : FormatG15(d);
    }
    case QueueValueKind::JsonArray:
    case QueueValueKind::JsonObject: return JsonText(p);
  }
  return Text();
}

}  // namespace

namespace duo_xian_cheng {

int32_t rg_w_DuiLie::Append(uint8_t* entry) {
  {
    PlainMutexGuard g(lock_);
    if (maxCount_ == 0 || int32_t(entries_.size()) < maxCount_) {
      entries_.push_back(entry);
      return 1;
    }
  }
  std::free(entry);
  return 0;
}

int32_t rg_w_DuiLie::PushText(const Text& text) {
  const size_t bytes = (text.size() + 1) * 2;
  auto* e = static_cast<uint8_t*>(std::malloc(1 + bytes));
  if (!e) return 0;
  e[0] = uint8_t(QueueValueKind::Text);
  std::memcpy(e + 1, text.c_str(), bytes);
  return Append(e);
}

int32_t rg_w_DuiLie::PushEntry(QueueValueKind kind, const void* payload, int32_t payloadBytes) {
  if (kind == QueueValueKind::Text) {
    // A text payload must carry its NUL within the given bytes.
    const auto* units = static_cast<const wchar_t*>(payload);
    const int32_t n = payloadBytes / 2;
    if (!payload || n <= 0) return 0;
    return PushText(Text(units, size_t(std::find(units, units + n, L'\0') - units)));
  }
  // Fixed-size kinds need their whole value; length-prefixed kinds their
  // whole byte run, so a conversion never reads past the entry.
  int32_t need = 0;
  switch (kind) {
    case QueueValueKind::Int32: need = 4; break;
    case QueueValueKind::Int64:
    case QueueValueKind::IntPtr:
    case QueueValueKind::Double: need = 8; break;
    case QueueValueKind::Bytes:
    case QueueValueKind::JsonArray:
    case QueueValueKind::JsonObject:
      if (payloadBytes < 4 || !payload) return 0;
      need = 4 + ReadAt<int32_t>(static_cast<const uint8_t*>(payload));
      if (need < 4) return 0;
      break;
    default: need = 0; break;
  }
  if (payloadBytes < need || (need && !payload)) return 0;
  auto* e = static_cast<uint8_t*>(std::malloc(1 + size_t(need)));
  if (!e) return 0;
  e[0] = uint8_t(kind);
  if (need) std::memcpy(e + 1, payload, size_t(need));
  return Append(e);
}

int32_t rg_w_DuiLie::Count() const {
  PlainMutexGuard g(lock_);
  return int32_t(entries_.size());
}

int32_t rg_w_DuiLie::PopText(Text& out) {
  uint8_t* e = nullptr;
  {
    PlainMutexGuard g(lock_);
    if (entries_.empty()) return 0;
    e = entries_.front();
    entries_.pop_front();
  }
  out = EntryText(e);
  std::free(e);
  return 1;
}

void rg_w_DuiLie::Clear() {
  std::deque<uint8_t*> dropped;
  {
    PlainMutexGuard g(lock_);
    dropped.swap(entries_);
  }
  for (uint8_t* e : dropped) std::free(e);
}

}  // namespace duo_xian_cheng
}  // namespace zem
