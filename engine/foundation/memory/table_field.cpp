// Stream form of the table field descriptor.
#include "engine/foundation/memory/table_field.h"

#include <cstring>

namespace zem::rg_TolvarMoKuai_NeiCunShuJuKu {
namespace {
void PutI32(ByteBuffer& out, int32_t v) {
  const auto* p = reinterpret_cast<const uint8_t*>(&v);
  out.insert(out.end(), p, p + 4);
}
}  // namespace

int32_t FieldWidthOfType(uint8_t type, int32_t explicitWidth) {
  switch (type) {
    case kFieldType1Byte: return 1;
    case kFieldType2Bytes: return 2;
    case kFieldType4Bytes: return 4;
    case kFieldType8Bytes: return 8;
    case kFieldTypeRaw: return explicitWidth > 0 ? explicitWidth : -1;
    default: return -1;
  }
}

void rg_ShuJuKuZiDuan::Write(ByteBuffer& out) const {
  const int32_t bytes = int32_t((name.size() + 1) * 2);
  PutI32(out, bytes);
  const auto* p = reinterpret_cast<const uint8_t*>(name.c_str());
  out.insert(out.end(), p, p + bytes);
  out.push_back(type);
  PutI32(out, width);
  PutI32(out, offset);
}

int32_t rg_ShuJuKuZiDuan::Read(const uint8_t* data, int32_t size) {
  if (!data || size < 4) return 0;
  int32_t bytes = 0;
  std::memcpy(&bytes, data, 4);
  // A name is a whole number of units ending in a zero unit.
  if (bytes < 2 || (bytes & 1) || int64_t(bytes) + 4 + 9 > size) return 0;
  const int32_t units = bytes / 2;
  Text n(size_t(units), L'\0');
  std::memcpy(n.data(), data + 4, size_t(bytes));
  if (n.back() != 0) return 0;
  n.pop_back();
  // A zero unit inside the name ends it, as the NUL-terminated text would.
  n.resize(std::wcslen(n.c_str()));
  const uint8_t* q = data + 4 + bytes;
  name = std::move(n);
  type = q[0];
  std::memcpy(&width, q + 1, 4);
  std::memcpy(&offset, q + 5, 4);
  return 4 + bytes + 9;
}

}  // namespace zem::rg_TolvarMoKuai_NeiCunShuJuKu
