// Pinyin readings and simplified/traditional variants: lookups over the two
// built-in tables. The tables are built once (function-local statics give the
// thread-safe one-time initialisation) and never change afterwards. When a
// resource is missing or too short, an empty table stands in: no readings,
// no variants, and no read beyond what the resource holds.
#include "engine/textkit/text/pinyin.h"

#include <cstring>
#include <string_view>

#include "engine/foundation/text/text_utils.h"

namespace zem {
namespace {

struct PinyinTable {
  const uint8_t* records = nullptr;
  std::vector<uint8_t> empty;  // all-NUL records when the resource is unusable
};

const PinyinTable& Pinyin() {
  static const PinyinTable table = [] {
    PinyinTable t;
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (LoadEngineResource(kPinyinResourceId, &data, &size) && size >= kPinyinTableSize) {
      t.records = data;  // resource memory stays mapped while the module is loaded
    } else {
      t.empty.assign(kPinyinTableSize, 0);
      t.records = t.empty.data();
    }
    return t;
  }();
  return table;
}

// Adds v to a variant word: into the lowest free lane unless already there;
// dropped when all four lanes are taken. Returns the new word.
uint64_t AddVariant(uint64_t word, uint16_t v) {
  for (int lane = 0; lane < 4; ++lane) {
    uint16_t have = static_cast<uint16_t>(word >> (16 * lane));
    if (have == v) return word;
    if (have == 0) return word | (uint64_t(v) << (16 * lane));
  }
  return word;
}

bool InVariantRange(uint32_t ch) { return ch >= kVariantFirst && ch <= kVariantLast; }

const std::vector<uint64_t>& Variants() {
  static const std::vector<uint64_t> table = LoadVariantTable();
  return table;
}

// Reading slots equal letter by letter to the end of both, u and v alike.
bool SameReading(const uint8_t* a, const uint8_t* b) {
  for (int i = 0; i < kPinyinSlotLength; ++i) {
    uint8_t x = a[i] == 'v' ? 'u' : a[i];
    uint8_t y = b[i] == 'v' ? 'u' : b[i];
    if (x != y) return false;
    if (x == 0) return true;
  }
  return true;
}

}  // namespace

const uint8_t* PinyinRecordOf(uint32_t ch) {
  return Pinyin().records + size_t(ch - kPinyinFirst) * kPinyinRecordSize;
}

bool PinyinInitialMatches(uint32_t ch, uint32_t letter) {
  if (!IsPinyinIdeograph(ch)) return false;
  if (letter >= 'A' && letter <= 'Z') letter |= 0x20;
  if (letter < 'a' || letter > 'z') return false;
  const uint8_t* rec = PinyinRecordOf(ch);
  for (int slot = 0; slot < kPinyinSlots; ++slot) {
    uint8_t first = rec[slot * kPinyinSlotLength];
    if (first == 0) break;
    if (first == letter) return true;
  }
  return false;
}

bool IsHomophone(uint32_t a, uint32_t b) {
  if (!IsPinyinIdeograph(a) || !IsPinyinIdeograph(b)) return false;
  if (a == b) return true;
  const uint8_t* ra = PinyinRecordOf(a);
  const uint8_t* rb = PinyinRecordOf(b);
  for (int i = 0; i < kPinyinSlots && ra[i * kPinyinSlotLength]; ++i)
    for (int j = 0; j < kPinyinSlots && rb[j * kPinyinSlotLength]; ++j)
      if (SameReading(ra + i * kPinyinSlotLength, rb + j * kPinyinSlotLength)) return true;
  return false;
}

void BuildVariantTable(const Text& groups, uint64_t* words) {
  std::memset(words, 0, sizeof(uint64_t) * kVariantTableSize);
  size_t start = 0;
  while (start <= groups.size()) {
    size_t end = groups.find(L"\r\n", start);
    if (end == Text::npos) end = groups.size();
    for (size_t i = start; i < end; ++i) {
      uint32_t a = static_cast<uint16_t>(groups[i]);
      if (!InVariantRange(a)) continue;
      for (size_t j = i + 1; j < end; ++j) {
        uint32_t b = static_cast<uint16_t>(groups[j]);
        if (!InVariantRange(b)) continue;
        // A group never lists a character twice; if one did, it would not
        // become its own variant.
        if (a == b) continue;
        words[a - kVariantFirst] = AddVariant(words[a - kVariantFirst], static_cast<uint16_t>(b));
        words[b - kVariantFirst] = AddVariant(words[b - kVariantFirst], static_cast<uint16_t>(a));
      }
    }
    start = end + 2;
  }
  // Transitive closure in rounds; later words of a round see earlier changes.
  for (int round = 0; round < 6; ++round) {
    bool changed = false;
    for (int x = 0; x < kVariantTableSize; ++x) {
      const uint64_t before = words[x];
      if (before == 0) continue;
      uint64_t w = before;
      for (int lane = 0; lane < 4; ++lane) {
        uint16_t v = static_cast<uint16_t>(before >> (16 * lane));
        if (v == 0) break;
        uint64_t vw = words[v - kVariantFirst];
        for (int k = 0; k < 4; ++k) {
          uint16_t u = static_cast<uint16_t>(vw >> (16 * k));
          if (u == 0) break;
          if (u != x + kVariantFirst) w = AddVariant(w, u);
        }
      }
      if (w != before) {
        words[x] = w;
        changed = true;
      }
    }
    if (!changed) break;
  }
}

std::vector<uint64_t> LoadVariantTable() {
  std::vector<uint64_t> words(kVariantTableSize, 0);
  const uint8_t* data = nullptr;
  size_t size = 0;
  if (LoadEngineResource(kVariantResourceId, &data, &size))
    BuildVariantTable(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data), size)), words.data());
  return words;
}

const uint64_t* VariantTable() { return Variants().data(); }

bool IsVariantOf(uint32_t a, uint32_t b) {
  if (a == b) return true;
  if (!InVariantRange(a) || !InVariantRange(b)) return false;
  // Replicate b into every lane; a lane of the XOR is zero where a lists b.
  const uint64_t x = Variants()[a - kVariantFirst] ^ (uint64_t(b) * 0x0001000100010001ull);
  return ((x - 0x0001000100010001ull) & ~x & 0x8000800080008000ull) != 0;
}

bool HasVariant(uint32_t ch) { return InVariantRange(ch) && Variants()[ch - kVariantFirst] != 0; }

}  // namespace zem
