// The JSON binary form: little-endian, UTF-16LE texts, no version field.
// Object body: 0x01, int32 count, per member name + 0 unit + value. Array
// body: 0x02, int32 count, values. A value is a kind byte and its payload.
// Readers check every read against the byte count and return -1 on any
// truncated or inconsistent body; nesting is limited to kJsonMaxDepth.
#include <algorithm>
#include <cstring>

#include "engine/foundation/json/json_document.h"

namespace zem {
namespace JsonBinary {

namespace {
void Put(ByteBuffer& out, const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  out.insert(out.end(), b, b + n);
}
void PutI32(ByteBuffer& out, int32_t v) { Put(out, &v, 4); }

void PutTextUnits(ByteBuffer& out, const wchar_t* units, size_t n) {
  Put(out, units, n * 2);
  out.push_back(0);
  out.push_back(0);
}

// Length in units of the 0-terminated UTF-16 text at p, or -1 when the
// terminator is not inside the data (needs at least the first unit).
int32_t TextUnitsAt(const uint8_t* b, int32_t n, int32_t p) {
  if (p < 0 || p + 2 > n) return -1;
  for (int32_t k = p; k + 2 <= n; k += 2)
    if (b[k] == 0 && b[k + 1] == 0) return (k - p) / 2;
  return -1;
}

template <typename T>
bool Get(const uint8_t* b, int32_t n, int32_t p, T* v) {
  if (p < 0 || n - p < static_cast<int32_t>(sizeof(T))) return false;
  std::memcpy(v, b + p, sizeof(T));
  return true;
}

// Reads one value of `kind` at p. `old` is the member's current node, which
// is overwritten in place for a scalar of the same kind. Returns the end
// position or -1; *node receives the node to store (null for kinds > 9).
int32_t ReadValue(const uint8_t* b, int32_t n, uint8_t kind, int32_t p, JsonNode* old, JsonNode** node, int depth) {
  *node = nullptr;
  switch (kind) {
    case kJsonNull:
      *node = JsonNode::NewNull();
      return *node ? p : -1;
    case kJsonBool:
    case kJsonInt: {
      int32_t v;
      if (!Get(b, n, p, &v)) return -1;
      if (old && JsonNode::Kind(old) == kind) {
        JsonNode::SetInt32(old, v);
        *node = old;
      } else {
        *node = JsonNode::NewScalar(kind, &v, 4);
      }
      return *node ? p + 4 : -1;
    }
    case kJsonInt64:
    case kJsonDouble:
    case kJsonIntPtr: {
      uint64_t v;
      if (!Get(b, n, p, &v)) return -1;
      if (old && JsonNode::Kind(old) == kind) {
        std::memcpy(JsonNode::Payload(old), &v, 8);
        *node = old;
      } else {
        *node = JsonNode::NewScalar(kind, &v, 8);
      }
      return *node ? p + 8 : -1;
    }
    case kJsonText: {
      int32_t units = TextUnitsAt(b, n, p);
      if (units < 0) return -1;
      JsonNode* t = JsonNode::Alloc(kJsonText, (units + 1) * 2);
      if (!t) return -1;
      std::memcpy(JsonNode::Payload(t), b + p, (units + 1) * 2);
      *node = t;
      return p + (units + 1) * 2;
    }
    case kJsonBytes: {
      int32_t len;
      if (!Get(b, n, p, &len) || len < 0 || len > n - p - 4) return -1;
      *node = JsonNode::NewBytes(b + p + 4, len);
      return *node ? p + 4 + len : -1;
    }
    case kJsonObject:
    case kJsonArray: {
      if (depth + 1 > kJsonMaxDepth) return -1;
      JsonNode* c = kind == kJsonObject ? JsonNode::NewObject() : JsonNode::NewArray();
      if (!c) return -1;
      int32_t r = kind == kJsonObject ? ReadObjectInto(b, n, *JsonNode::ObjectOf(c), p, depth + 1)
                                      : ReadArrayInto(b, n, *JsonNode::ArrayOf(c), p, depth + 1);
      if (r < 0) {
        JsonNode::Free(c);
        return -1;
      }
      *node = c;
      return r;
    }
    default: return p;  // kinds above 9: no payload, nothing stored
  }
}
}  // namespace

void WriteValue(ByteBuffer& out, const JsonNode* n) {
  if (!n) return;
  uint8_t kind = JsonNode::Kind(n);
  out.push_back(kind);
  switch (kind) {
    case kJsonNull: break;
    case kJsonBool:
    case kJsonInt: Put(out, JsonNode::Payload(n), 4); break;
    case kJsonInt64:
    case kJsonDouble:
    case kJsonIntPtr: Put(out, JsonNode::Payload(n), 8); break;
    case kJsonText: {
      size_t len = JsonNode::TextLength(n);
      Put(out, JsonNode::Payload(n), (len + 1) * 2);
      break;
    }
    case kJsonBytes: Put(out, JsonNode::Payload(n), 4 + JsonNode::BytesLength(n)); break;
    case kJsonObject: WriteObject(out, JsonNode::ObjectOf(n)); break;
    case kJsonArray: WriteArray(out, JsonNode::ArrayOf(n)); break;
    default: break;  // an invalid kind writes its kind byte only
  }
}

void WriteObject(ByteBuffer& out, const JsonMembers* members) {
  out.push_back(0x01);
  PutI32(out, members ? static_cast<int32_t>(members->Count()) : 0);
  if (!members) return;
  for (const auto& e : *members) {
    PutTextUnits(out, e.first.data(), e.first.size());
    WriteValue(out, reinterpret_cast<const JsonNode*>(e.second));
  }
}

void WriteArray(ByteBuffer& out, const JsonElements* elements) {
  out.push_back(0x02);
  PutI32(out, elements ? static_cast<int32_t>(elements->size()) : 0);
  if (!elements) return;
  for (intptr_t p : *elements) WriteValue(out, reinterpret_cast<const JsonNode*>(p));
}

int32_t ReadObjectInto(const uint8_t* b, int32_t n, JsonMembers& members, int32_t p, int depth) {
  int32_t count;
  if (!b || p < 0 || p >= n || b[p] != 0x01 || !Get(b, n, p + 1, &count) || count < 0) return -1;
  p += 5;
  Text name;
  for (int32_t i = 0; i < count; ++i) {
    int32_t units = TextUnitsAt(b, n, p);
    if (units < 0) return -1;
    name.resize(units);
    if (units) std::memcpy(name.data(), b + p, units * 2);
    p += (units + 1) * 2;
    if (p >= n) return -1;
    uint8_t kind = b[p++];
    if (kind > 9) continue;
    intptr_t& slot = members.GetOrInsert(name);
    JsonNode* old = reinterpret_cast<JsonNode*>(slot);
    bool inPlace = old && kind >= kJsonBool && kind <= kJsonIntPtr && JsonNode::Kind(old) == kind;
    JsonNode* node;
    int32_t r = ReadValue(b, n, kind, p, inPlace ? old : nullptr, &node, depth);
    if (r < 0) {
      if (!old) members.Erase(name);  // no member without a node
      return -1;
    }
    p = r;
    if (node != old) {
      JsonNode::Free(old);
      slot = reinterpret_cast<intptr_t>(node);
    }
  }
  return p;
}

int32_t ReadArrayInto(const uint8_t* b, int32_t n, JsonElements& elements, int32_t p, int depth) {
  int32_t count;
  if (!b || p < 0 || p >= n || b[p] != 0x02 || !Get(b, n, p + 1, &count) || count < 0) return -1;
  p += 5;
  // Each element takes at least one byte: never reserve beyond the data.
  elements.reserve(elements.size() + std::min<int32_t>(count, n - p));
  for (int32_t i = 0; i < count; ++i) {
    if (p >= n) return -1;
    uint8_t kind = b[p++];
    if (kind > 9) continue;
    JsonNode* node;
    int32_t r = ReadValue(b, n, kind, p, nullptr, &node, depth);
    if (r < 0) return -1;
    p = r;
    elements.push_back(reinterpret_cast<intptr_t>(node));
  }
  return p;
}

namespace {
void FinishLength(ByteBuffer& out) {
  int64_t len = static_cast<int32_t>(out.size());  // the 32-bit length widened with its sign
  std::memcpy(out.data(), &len, 8);
}
}  // namespace

ByteBuffer ObjectToBinary(const JsonMembers* members) {
  ByteBuffer out;
  out.reserve(4096);
  out.resize(8, 0);
  WriteObject(out, members);
  FinishLength(out);
  return out;
}

ByteBuffer ArrayToBinary(const JsonElements* elements) {
  ByteBuffer out;
  out.reserve(4096);
  out.resize(8, 0);
  WriteArray(out, elements);
  FinishLength(out);
  return out;
}

}  // namespace JsonBinary
}  // namespace zem
