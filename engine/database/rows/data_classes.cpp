// FileTime40 <-> OLE date conversions, the compact attribute word and the
// small engine data classes.
#include "engine/database/rows/data_classes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/database/rows/page_memory.h"

namespace rg_Zemlok_ShuJuKu {
namespace {
// 134,774 days of 86,400 seconds lie between the two epochs.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
// OLE dates count days from 1899-12-30, which puts 1970-01-01 at 25569.
constexpr double kOle1970 = 25569.0;
constexpr double kOle1601 = -109205.0;
// The OLE date range runs from 0100-01-01 to 9999-12-31.
constexpr double kOleMin = -657434.0;
constexpr double kOleMax = 2958465.0;

std::atomic<bool> g_biasOverridden{false};
std::atomic<int> g_biasOverride{0};

int BiasMinutes() {
  if (g_biasOverridden.load(std::memory_order_acquire)) return g_biasOverride.load(std::memory_order_relaxed);
  return GetTimeZoneBiasMinutes();
}
// The offsets are taken once per process and direction (static locals are
// initialised thread-safely); a test override replaces both.
int64_t ToFileTimeBiasSeconds() {
  // Tested before the static, so an override still takes effect after the system bias has been
  // cached.
  if (g_biasOverridden.load(std::memory_order_acquire)) return int64_t(g_biasOverride.load()) * 60;
  static const int64_t bias = int64_t(BiasMinutes()) * 60;
  return bias;
}
// The opposite sign of the other direction: a bias of -480 minutes adds 28,800 seconds to turn UTC
// into local time.
int64_t ToOleOffsetSeconds() {
  if (g_biasOverridden.load(std::memory_order_acquire)) return -int64_t(g_biasOverride.load()) * 60;
  static const int64_t offset = -int64_t(BiasMinutes()) * 60;
  return offset;
}

// OLE convention -> plain day count: a negative date -(d + f) counts as -d + f.
double OleToLinear(double date) {
  // For -1.25 the whole part is -1 and the fraction 0.25, giving -0.75; day differences are only
  // right on this linear scale.
  if (date >= 0) return date;
  const double whole = std::ceil(date);  // -d
  const double frac = whole - date;      // f
  return whole + frac;
}
// Plain day count -> OLE convention: -d + f (0 <= f < 1) becomes -(d + f).
double LinearToOle(double days) {
  // Undoes OleToLinear: -0.75 floors to -1 with fraction 0.25 and becomes -1.25.
  if (days >= 0) return days;
  const double whole = std::floor(days);
  const double frac = days - whole;
  return frac == 0 ? days : whole - frac;
}

struct AttributeBit {
  uint16_t word;
  int32_t windows;
  char letter;
};
// The last two Windows bits lie above bit 15, so the word needs this mapping and not a plain
// truncation. Row order also fixes the order of the letters.
constexpr AttributeBit kAttributeBits[16] = {
    {0x0001, 0x20, 'A'},    {0x0002, 0x4, 'S'},     {0x0004, 0x2, 'H'},    {0x0008, 0x1, 'R'},
    {0x0010, 0x10, 'D'},    {0x0020, 0x2000, 'I'},  {0x0040, 0x1000, 'O'}, {0x0080, 0x100, 'T'},
    {0x0100, 0x200, 'P'},   {0x0200, 0x800, 'C'},   {0x0400, 0x4000, 'E'}, {0x0800, 0x8000, 'V'},
    {0x1000, 0x80, 'N'},    {0x2000, 0x400, 'U'},   {0x4000, 0x20000, 'L'}, {0x8000, 0x10000, 'G'},
};
}  // namespace

void SetTimeZoneBiasMinutesForTests(int biasMinutes) {
  // The value goes in before the flag is released, so a thread that sees the flag also sees this
  // bias.
  g_biasOverride.store(biasMinutes);
  g_biasOverridden.store(true, std::memory_order_release);
}

// With a bias of -480, 25569.0 (local midnight) gives 0 - 28,800 + 11,644,473,600 =
// 11,644,444,800.
int64_t OleDateToFileTime40(double date) {
  const int64_t bias = ToFileTimeBiasSeconds();
  // -1.0 is the "not set" date of the engine's callers; NaN has no time.
  if (date == -1.0 || std::isnan(date)) return 0;
  // Clamping also catches infinities and keeps the later cast within int64; NaN would slip through
  // both comparisons, hence the earlier test.
  if (date < kOleMin) date = kOleMin;
  if (date > kOleMax) date = kOleMax;
  const double days = OleToLinear(date) - OleToLinear(kOle1970);
  // Most seconds have no exact binary day fraction, so truncating could lose one.
  const double seconds = std::round(days * 86400.0);  // halves away from zero
  const int64_t result = int64_t(seconds) + bias + kSecondsFrom1601To1970;
  // Before 1601 there is no FileTime40: 0 rather than a wrapped 40-bit value.
  return result < 0 ? 0 : result;
}

// The sum is made on the linear scale and converted last: with no bias, 21,600 seconds gives
// -109204.75, which becomes -109205.25.
double FileTime40ToOleDate(int64_t time) {
  const int64_t s = time + ToOleOffsetSeconds();
  return LinearToOle(OleToLinear(kOle1601) + double(s) / 86400.0);
}

// Attributes without a table row are dropped; 0x21 becomes 0x0009. The word is returned even when
// out is null.
uint16_t CompressFileAttributes(uint16_t* out, int32_t attributes) {
  uint16_t word = 0;
  for (const AttributeBit& b : kAttributeBits)
    if (attributes & b.windows) word |= b.word;
  if (out) *out = word;
  return word;
}

// Gives back just the mapped bits: 0x0009 becomes 0x21.
int32_t ExpandFileAttributes(uint16_t word) {
  int32_t attributes = 0;
  for (const AttributeBit& b : kAttributeBits)
    if (word & b.word) attributes |= b.windows;
  return attributes;
}

int FileAttributeLetters(uint16_t word, char* out) {
  int n = 0;
  for (const AttributeBit& b : kAttributeBits)
    if (word & b.word) out[n++] = b.letter;
  out[n] = 0;
  return n;
}

// Earlier elements are not kept, even when the buffer is reused. On failure the old buffer, count
// and contents stay as they were.
template <class T>
bool ColumnArray<T>::Resize(int32_t n) {
  if (n < 0) return false;
  if (n > capacity_) {
    // Growth is at least a quarter, computed in 64 bits so it cannot overflow. For 16-bit elements
    // at capacity 2048, asking for 2049 wants 2560, and page rounding makes that 4096.
    int64_t want = std::max<int64_t>(n, int64_t(capacity_) + capacity_ / 4);
    const size_t bytes = (size_t(want) * sizeof(T) + 4095) & ~size_t(4095);
    T* fresh = static_cast<T*>(zem::db::AllocPages(bytes));
    if (!fresh) return false;
    zem::db::FreePages(data_);
    data_ = fresh;
    // Rounding up to a page can pass INT32_MAX for one-byte elements.
    capacity_ = int32_t(std::min<size_t>(bytes / sizeof(T), INT32_MAX));
  }
  // A reused buffer still holds values from its last use.
  if (n > 0) std::memset(data_, 0, size_t(n) * sizeof(T));
  count_ = n;
  return true;
}

template <class T>
void ColumnArray<T>::Release() {
  zem::db::FreePages(data_);
  // Clearing the pointer keeps a later Release or the destructor from freeing the pages twice.
  data_ = nullptr;
  count_ = capacity_ = 0;
}

template <class T>
void ColumnArray<T>::CopyFrom(const ColumnArray& o) {
  // The source must be another object, since this frees the storage first; operator= checks for
  // that. If memory runs out the copy is left empty.
  Release();
  if (o.count_ > 0 && Resize(o.count_)) std::memcpy(data_, o.data_, size_t(o.count_) * sizeof(T));
}

// The member bodies are visible only here, so a new element type needs its own instantiation.
template class ColumnArray<uint8_t>;
template class ColumnArray<uint16_t>;

}  // namespace rg_Zemlok_ShuJuKu

namespace rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing {

// A mutex cannot be copied, so the new object keeps its own and takes over just the values.
rg_WenJianLeiXingGeJiLei::rg_WenJianLeiXingGeJiLei(const rg_WenJianLeiXingGeJiLei& o) { *this = o; }

rg_WenJianLeiXingGeJiLei& rg_WenJianLeiXingGeJiLei::operator=(const rg_WenJianLeiXingGeJiLei& o) {
  if (this == &o) return *this;
  // Going through a local buffer means the two locks are never held together, so opposite
  // assignments on two threads cannot deadlock.
  uint8_t values[32];
  o.CopyValues(values);
  SetValues(values);
  return *this;
}

// Both halves change under one lock, so CopyValues never returns a mix of two sets. Type 130 falls
// in byte 16, the first of high_.
void rg_WenJianLeiXingGeJiLei::SetValues(const uint8_t in[32]) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(low_, in, 16);
  std::memcpy(high_, in + 16, 16);
}

void rg_WenJianLeiXingGeJiLei::CopyValues(uint8_t out[32]) const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::memcpy(out, low_, 16);
  std::memcpy(out + 16, high_, 16);
}

void rg_WenJianLeiXingGeJiLei::Reset() {
  const uint8_t zero[32] = {};
  SetValues(zero);
}

// Compares two snapshots taken one after the other, which also lets an object be compared with
// itself without locking its mutex twice.
bool rg_WenJianLeiXingGeJiLei::Equals(const rg_WenJianLeiXingGeJiLei& o) const {
  uint8_t a[32], b[32];
  CopyValues(a);
  o.CopyValues(b);
  return std::memcmp(a, b, 32) == 0;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing

namespace rg_Zemlok_WenJianSouSuo_ShuJuJieGou {

// Cells are copied one by one, so a concurrent reader may see some old and some new settings.
rg_SouSuoSheZhi4& rg_SouSuoSheZhi4::operator=(const rg_SouSuoSheZhi4& o) {
  matchFlags.exchange(o.matchFlags.load());
  homophoneMode.exchange(o.homophoneMode.load());
  homophoneRetry.exchange(o.homophoneRetry.load());
  andSeparator.exchange(o.andSeparator.load());
  orSeparator.exchange(o.orSeparator.load());
  trimSearchWord.exchange(o.trimSearchWord.load());
  showAllWhenEmpty.exchange(o.showAllWhenEmpty.load());
  return *this;
}

bool rg_SouSuoSheZhi4::Equals(const rg_SouSuoSheZhi4& o) const {
  return matchFlags == o.matchFlags && homophoneMode == o.homophoneMode && homophoneRetry == o.homophoneRetry &&
         andSeparator == o.andSeparator && orSeparator == o.orSeparator && trimSearchWord == o.trimSearchWord &&
         showAllWhenEmpty == o.showAllWhenEmpty;
}

// The mode alone decides the homophone bit, overriding what matchFlags holds: mode 1 sets it, mode
// 2 sets it once homophoneRetry is nonzero, and other values clear it. The default 0x6B becomes
// 0x26B in mode 1.
int32_t SearchSettingsToMatchFlags(const rg_SouSuoSheZhi4& settings) {
  int32_t flags = settings.matchFlags.load(std::memory_order_relaxed);
  const int32_t mode = settings.homophoneMode.load(std::memory_order_relaxed);
  if (mode == 1 || (mode == 2 && settings.homophoneRetry.load(std::memory_order_relaxed) != 0)) {
    flags |= kMatchHomophone;
  } else {
    flags &= ~kMatchHomophone;
  }
  return flags;
}

}  // namespace rg_Zemlok_WenJianSouSuo_ShuJuJieGou
