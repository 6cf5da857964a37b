// The tests' meta document in the engine JSON tree's binary form.
#include "engine/database/index_file/testing/meta_block.h"

#include <cstring>

namespace zem::dbfile {

namespace {

constexpr uint8_t kKindNull = 0, kKindBool = 1, kKindInt = 2, kKindInt64 = 3, kKindDouble = 4,
                  kKindIntPtr = 5, kKindText = 6, kKindBytes = 7, kKindObject = 8, kKindArray = 9;
constexpr uint8_t kObjectMarker = 1, kArrayMarker = 2;
constexpr int kMaxDepth = 64;

void PutI32(ByteBuffer& b, int32_t v) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
  b.insert(b.end(), p, p + 4);
}
void PutText(ByteBuffer& b, const Text& t) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(t.c_str());
  b.insert(b.end(), p, p + (t.size() + 1) * 2);  // units and the 0 unit
}

// Finds the end of a 0-terminated UTF-16 text at pos; -1 when it runs out.
int64_t TextEnd(const uint8_t* b, int64_t count, int64_t pos) {
  while (pos + 2 <= count) {
    if (b[pos] == 0 && b[pos + 1] == 0) return pos + 2;
    pos += 2;
  }
  return -1;
}

int64_t SkipValue(const uint8_t* b, int64_t count, int64_t pos, int depth);

int64_t SkipBody(const uint8_t* b, int64_t count, int64_t pos, uint8_t marker, int depth) {
  if (depth > kMaxDepth || pos + 5 > count || b[pos] != marker) return -1;
  int32_t n;
  std::memcpy(&n, b + pos + 1, 4);
  pos += 5;
  if (n < 0) return -1;
  for (int32_t i = 0; i < n; ++i) {
    if (marker == kObjectMarker && (pos = TextEnd(b, count, pos)) < 0) return -1;
    if ((pos = SkipValue(b, count, pos, depth + 1)) < 0) return -1;
  }
  return pos;
}

int64_t SkipValue(const uint8_t* b, int64_t count, int64_t pos, int depth) {
  if (pos >= count) return -1;
  const uint8_t kind = b[pos++];
  int64_t fixed = -1;
  switch (kind) {
    case kKindNull: fixed = 0; break;
    case kKindBool: case kKindInt: fixed = 4; break;
    case kKindInt64: case kKindDouble: case kKindIntPtr: fixed = 8; break;
    case kKindText: return TextEnd(b, count, pos);
    case kKindBytes: {
      if (pos + 4 > count) return -1;
      int32_t n;
      std::memcpy(&n, b + pos, 4);
      if (n < 0 || n > count - pos - 4) return -1;
      return pos + 4 + n;
    }
    case kKindObject: return SkipBody(b, count, pos, kObjectMarker, depth);
    case kKindArray: return SkipBody(b, count, pos, kArrayMarker, depth);
    default: return -1;
  }
  return pos + fixed <= count ? pos + fixed : -1;
}

}  // namespace

ByteBuffer MetaBlockDocument::ToBinary() const {
  ByteBuffer b(8, 0);
  b.push_back(kObjectMarker);
  PutI32(b, static_cast<int32_t>(members_.size()));
  for (const auto& [key, value] : members_) {
    PutText(b, key);
    b.insert(b.end(), value.begin(), value.end());
  }
  // The length is counted in 32 bits and widened with its sign.
  const int64_t total = static_cast<int32_t>(b.size());
  std::memcpy(b.data(), &total, 8);
  return b;
}

int64_t MetaBlockDocument::FromBinary(const uint8_t* bytes, int64_t count, int64_t start) {
  members_.clear();
  int64_t pos = start;
  if (!bytes || start < 0 || pos + 5 > count || bytes[pos] != kObjectMarker) return -1;
  int32_t n;
  std::memcpy(&n, bytes + pos + 1, 4);
  pos += 5;
  if (n < 0) return -1;
  for (int32_t i = 0; i < n; ++i) {
    const int64_t keyEnd = TextEnd(bytes, count, pos);
    const int64_t valueEnd = keyEnd < 0 ? -1 : SkipValue(bytes, count, keyEnd, 1);
    if (valueEnd < 0) {
      members_.clear();
      return -1;
    }
    Text key(static_cast<size_t>((keyEnd - pos) / 2 - 1), L'\0');
    std::memcpy(key.data(), bytes + pos, key.size() * 2);
    members_[key] = ByteBuffer(bytes + keyEnd, bytes + valueEnd);
    pos = valueEnd;
  }
  return pos;
}

Text MetaBlockDocument::GetText(const Text& key) const {
  auto it = members_.find(key);
  if (it == members_.end() || it->second.empty() || it->second[0] != kKindText) return Text();
  const ByteBuffer& v = it->second;
  Text t((v.size() - 1) / 2 - 1, L'\0');
  std::memcpy(t.data(), v.data() + 1, t.size() * 2);
  return t;
}

bool MetaBlockDocument::SetText(const Text& key, const Text& value) {
  ByteBuffer v{kKindText};
  PutText(v, value);
  members_[key] = std::move(v);
  return true;
}

bool MetaBlockDocument::SetDouble(const Text& key, double value) {
  ByteBuffer v(9);
  v[0] = kKindDouble;
  std::memcpy(v.data() + 1, &value, 8);
  members_[key] = std::move(v);
  return true;
}

bool MetaBlockDocument::GetDouble(const Text& key, double& out) const {
  auto it = members_.find(key);
  if (it == members_.end() || it->second.size() != 9 || it->second[0] != kKindDouble) return false;
  std::memcpy(&out, it->second.data() + 1, 8);
  return true;
}

bool MetaBlockDocument::SetTextArray(const Text& key, const TextArray& values) {
  ByteBuffer v{kKindArray, kArrayMarker};
  PutI32(v, static_cast<int32_t>(values.size()));
  for (const Text& t : values) {
    v.push_back(kKindText);
    PutText(v, t);
  }
  members_[key] = std::move(v);
  return true;
}

TextArray MetaBlockDocument::GetTextArray(const Text& key) const {
  TextArray out;
  auto it = members_.find(key);
  if (it == members_.end() || it->second.size() < 6 || it->second[0] != kKindArray) return out;
  const uint8_t* b = it->second.data();
  const int64_t count = static_cast<int64_t>(it->second.size());
  int32_t n;
  std::memcpy(&n, b + 2, 4);
  int64_t pos = 6;
  for (int32_t i = 0; i < n && pos < count; ++i) {
    const int64_t end = SkipValue(b, count, pos, 1);
    if (end < 0) break;
    if (b[pos] == kKindText) {
      Text t(static_cast<size_t>((end - pos - 1) / 2 - 1), L'\0');
      std::memcpy(t.data(), b + pos + 1, t.size() * 2);
      out.push_back(std::move(t));
    }
    pos = end;
  }
  return out;
}

}  // namespace zem::dbfile
