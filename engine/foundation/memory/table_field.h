// Building blocks of the engine's fixed-width row table: the descriptor of
// one column (name, type code, width, offset inside a row) with its stream
// form, and the id array (a large-page array of int64). How rows are laid
// out and columns validated belongs to the file database.
#pragma once
#include <cstdint>

#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/types.h"

namespace zem {
namespace rg_TolvarMoKuai_NeiCunShuJuKu {

// Type codes of column values.
constexpr uint8_t kFieldType1Byte = 1;
constexpr uint8_t kFieldType2Bytes = 2;
constexpr uint8_t kFieldType4Bytes = 3;
constexpr uint8_t kFieldType8Bytes = 5;
constexpr uint8_t kFieldTypeRaw = 12;  // raw bytes of an explicit width

// The width that goes with a type code; for kFieldTypeRaw the explicit
// width (when above 0); -1 for any other code.
int32_t FieldWidthOfType(uint8_t type, int32_t explicitWidth = 0);

class rg_ShuJuKuZiDuan {
 public:
  Text name;         // compared code unit by code unit
  uint8_t type = 0;  // type code
  int32_t width = 0;   // bytes in each row
  int32_t offset = 0;  // byte offset inside a row

  bool operator==(const rg_ShuJuKuZiDuan& o) const {
    return name == o.name && type == o.type && width == o.width && offset == o.offset;
  }
  // Appends the stream form: the name as int32 byte count plus its UTF-16LE
  // units including the terminating zero, then type (1 byte), width and
  // offset (4 bytes each, little-endian).
  void Write(ByteBuffer& out) const;
  // Reads the stream form at data; returns the bytes consumed, or 0 (the
  // descriptor unchanged) when the bytes are short or malformed.
  int32_t Read(const uint8_t* data, int32_t size);
};

// The id array: signed 64-bit elements in page memory.
using rg_IDShuZuLei = LargePageArray<int64_t>;

}  // namespace rg_TolvarMoKuai_NeiCunShuJuKu
}  // namespace zem
