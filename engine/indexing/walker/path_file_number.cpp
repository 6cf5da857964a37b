// Table-driven reflected CRC-64 over the path bytes.
#include "engine/indexing/walker/path_file_number.h"

#include <array>

#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {
namespace {

constexpr uint64_t kReflectedPolynomial = 0x95AC9329AC4BC9B5ULL;

constexpr std::array<uint64_t, 256> MakeTable() {
  std::array<uint64_t, 256> table{};
  for (uint64_t i = 0; i < 256; ++i) {
    uint64_t c = i;
    // One step per bit of i: a set low bit shifts out and folds the polynomial in, a clear one
    // only shifts, so entry 0 stays 0.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ kReflectedPolynomial : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr std::array<uint64_t, 256> kTable = MakeTable();

}  // namespace

uint64_t PathCrc64Continue(uint64_t crc, const char* bytes, size_t length) {
  const auto* p = reinterpret_cast<const uint8_t*>(bytes);
  // The low byte of the running value, mixed with the next input byte, picks the table entry; the
  // other seven bytes move down.
  for (size_t i = 0; i < length; ++i) crc = kTable[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint64_t PathCrc64(const char* bytes, size_t length) { return PathCrc64Continue(0, bytes, length); }

// The mask goes on last: a masked value has lost 16 bits and cannot be continued over more bytes.
uint64_t PathFileNumber(const char* utf8, size_t length) { return PathCrc64(utf8, length) & kPathFileNumberMask; }

uint64_t PathFileNumber(const zem::Text& path) {
  const std::string bytes = zem::Utf16ToUtf8(path);
  return PathFileNumber(bytes.data(), bytes.size());
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
