// Read-only Chinese character tables: pinyin readings of U+4E00..U+9FA5 and
// the simplified/traditional variant words of U+3437..U+9FD4. Both come from
// the engine library's own resources (RCDATA 500 and 505), are built once on
// first use under a thread-safe one-time initialisation and are then shared
// by every thread without locks until the process ends.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/foundation/types.h"

namespace zem {

constexpr uint32_t kPinyinFirst = 0x4E00;
constexpr uint32_t kPinyinLast = 0x9FA5;
constexpr int kPinyinSlots = 6;
constexpr int kPinyinSlotLength = 7;
constexpr int kPinyinRecordSize = kPinyinSlots * kPinyinSlotLength;  // 42
constexpr int kPinyinRecordCount = kPinyinLast - kPinyinFirst + 1;   // 20,902
constexpr size_t kPinyinTableSize = size_t(kPinyinRecordSize) * kPinyinRecordCount;

constexpr uint32_t kVariantFirst = 0x3437;
constexpr uint32_t kVariantLast = 0x9FD4;
constexpr int kVariantTableSize = kVariantLast - kVariantFirst + 1;  // 27,550

constexpr int kPinyinResourceId = 500;
constexpr int kVariantResourceId = 505;

inline bool IsPinyinIdeograph(uint32_t ch) { return ch >= kPinyinFirst && ch <= kPinyinLast; }

// The 42-byte record of ch (six 7-byte reading slots). Only for
// U+4E00..U+9FA5: callers range-check first.
const uint8_t* PinyinRecordOf(uint32_t ch);

// letter (ASCII, either case) is the first letter of one of ch's readings.
bool PinyinInitialMatches(uint32_t ch, uint32_t letter);

// a and b (both in U+4E00..U+9FA5) are equal or share a reading (u == v).
bool IsHomophone(uint32_t a, uint32_t b);

// The variant words, one per code unit U+3437..U+9FD4, four 16-bit lanes each.
const uint64_t* VariantTable();

// Builds the variant words from RCDATA 505 (what VariantTable keeps).
std::vector<uint64_t> LoadVariantTable();

// Builds variant words from group lines ("ab\r\ncd..."): pairs on a line are
// linked both ways, then the table is closed transitively (at most six rounds).
// words must hold kVariantTableSize entries and is overwritten.
void BuildVariantTable(const Text& groups, uint64_t* words);

// a == b, or b is one of a's variants. False outside U+3437..U+9FD4.
bool IsVariantOf(uint32_t a, uint32_t b);

// ch has at least one variant.
bool HasVariant(uint32_t ch);

// Raw bytes of one of the engine library's RCDATA resources; false when the
// module holding this code carries no such resource.
bool LoadEngineResource(int id, const uint8_t** data, size_t* size);

}  // namespace zem
