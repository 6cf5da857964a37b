// JSON documents and views: ownership, typed setters and getters, nested
// objects and arrays, printing, the binary form, INI loading and key
// helpers (see json_document.h). It calls the printer and the binary form,
// neither of which calls back; the parser (json_parser.cpp, with the
// documents' Parse) calls into this file.
#include "engine/foundation/json/json_document.h"

#include <cstring>
#include <mutex>
#include <set>

#include "engine/foundation/text/templates.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_TolvarMoKuai_json {

using zem::ByteBuffer;
using zem::JsonElements;
using zem::JsonMembers;
using zem::JsonNode;
using zem::Text;

// ---------------------------------------------------------------------------
// Base.

void rg_JSONJiChuLei::EnableLock() {
  if (!lock) lock = reinterpret_cast<intptr_t>(new std::recursive_mutex);
}

int32_t rg_JSONJiChuLei::Lock() {
  if (!lock) return 0;
  reinterpret_cast<std::recursive_mutex*>(lock)->lock();
  return 1;
}

void rg_JSONJiChuLei::Unlock() {
  if (lock) reinterpret_cast<std::recursive_mutex*>(lock)->unlock();
}

void rg_JSONJiChuLei::ReleaseLock() {
  delete reinterpret_cast<std::recursive_mutex*>(lock);
  lock = 0;
}

namespace {

// True when `storage` is the storage of `node` or of anything under it.
bool SubtreeHolds(const JsonNode* node, intptr_t storage) {
  if (!node || !storage) return false;
  if (JsonNode::Kind(node) == zem::kJsonObject) {
    const JsonMembers* m = JsonNode::ObjectOf(node);
    if (reinterpret_cast<intptr_t>(m) == storage) return true;
    for (const auto& e : *m)
      if (SubtreeHolds(reinterpret_cast<const JsonNode*>(e.second), storage)) return true;
  } else if (JsonNode::Kind(node) == zem::kJsonArray) {
    const JsonElements* a = JsonNode::ArrayOf(node);
    if (reinterpret_cast<intptr_t>(a) == storage) return true;
    for (intptr_t p : *a)
      if (SubtreeHolds(reinterpret_cast<const JsonNode*>(p), storage)) return true;
  }
  return false;
}

// The binary form of a source wrapper (empty when it has no storage).
ByteBuffer SourceBlob(const rg_HaXiBiao7& src) { return zem::JsonBinary::ObjectToBinary(src.Members()); }
ByteBuffer SourceBlob(const rg_ShuZuLei3& src) { return zem::JsonBinary::ArrayToBinary(src.Elements()); }

bool BlobAcceptable(const ByteBuffer& b) {
  if (b.size() <= 12 || b.size() > 0x7FFFFFFF) return false;
  int32_t len;
  std::memcpy(&len, b.data(), 4);
  return len == static_cast<int32_t>(b.size());
}

void LoadBlobInto(JsonMembers& m, const ByteBuffer& b) {
  JsonNode::ClearObject(&m);
  if (BlobAcceptable(b) && zem::JsonBinary::ReadObjectInto(b.data(), static_cast<int32_t>(b.size()), m, 8, 0) < 0)
    JsonNode::ClearObject(&m);
}
void LoadBlobInto(JsonElements& a, const ByteBuffer& b) {
  JsonNode::ClearArray(&a);
  if (BlobAcceptable(b) && zem::JsonBinary::ReadArrayInto(b.data(), static_cast<int32_t>(b.size()), a, 8, 0) < 0)
    JsonNode::ClearArray(&a);
}

template <typename W>
void TakeOwnership(W& self, W& other) {
  self.storage = other.storage;
  self.viewFlag = other.viewFlag;
  self.lock = other.lock;
  self.SetTag(other.Tag());
  self.SetOmitted(other.IsOmitted());
  if (other.OwnsStorage()) {
    self.ownerMark = reinterpret_cast<intptr_t>(&self);
    other.storage = 0;
    other.lock = 0;
  } else {
    self.ownerMark = other.ownerMark;
  }
}

void DumpText(Text& out, int32_t limit) {
  if (limit < 0) return;
  if (limit == 0) limit = 512000;
  zem::TruncateText(out, static_cast<size_t>(limit), L"...");
}

}  // namespace

// ---------------------------------------------------------------------------
// Object.

rg_HaXiBiao7::rg_HaXiBiao7(rg_HaXiBiao7&& other) noexcept : zem::ObjectImpl<rg_HaXiBiao7, rg_JSONJiChuLei>() {
  TakeOwnership(*this, other);
}

rg_HaXiBiao7& rg_HaXiBiao7::operator=(const rg_HaXiBiao7& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

rg_HaXiBiao7& rg_HaXiBiao7::operator=(rg_HaXiBiao7&& other) noexcept {
  if (this != &other) {
    Release();
    TakeOwnership(*this, other);
  }
  return *this;
}

rg_HaXiBiao7::~rg_HaXiBiao7() { Release(); }

void rg_HaXiBiao7::Release() {
  if (OwnsStorage()) {
    JsonMembers* m = Members();
    JsonNode::ClearObject(m);
    delete m;
    ReleaseLock();
  }
  storage = 0;
  lock = 0;
  viewFlag = 0;
  ownerMark = reinterpret_cast<intptr_t>(this);
}

bool rg_HaXiBiao7::CopyFrom(const zem::Object& other) {
  if (!other.IsKindOf(StaticClassInfo())) return false;
  if (&other == this) return true;
  Release();
  const auto& o = static_cast<const rg_HaXiBiao7&>(other);
  storage = o.storage;
  viewFlag = o.viewFlag;
  lock = o.lock;
  ownerMark = o.ownerMark;  // names the source: the copy owns nothing
  SetTag(o.Tag());
  SetOmitted(o.IsOmitted());
  return true;
}

void rg_HaXiBiao7::Reset() { Release(); }

bool rg_HaXiBiao7::Read(zem::ByteReader& in) {
  Release();
  bool ok = ObjectImpl::Read(in);
  if (ownerMark == reinterpret_cast<intptr_t>(this)) ownerMark = 0;
  return ok;
}

rg_HaXiBiao7 rg_HaXiBiao7::MakeView(JsonMembers* members, intptr_t lock) {
  rg_HaXiBiao7 v;
  v.storage = reinterpret_cast<intptr_t>(members);
  v.viewFlag = 1;
  v.lock = lock;
  return v;
}

JsonMembers& rg_HaXiBiao7::EnsureStorage() {
  if (!storage) {
    storage = reinterpret_cast<intptr_t>(new JsonMembers);
    if (!viewFlag) ownerMark = reinterpret_cast<intptr_t>(this);  // who creates it owns it
  }
  return *Members();
}

int32_t rg_HaXiBiao7::Count() { return static_cast<int32_t>(EnsureStorage().Count()); }

void rg_HaXiBiao7::Clear() { JsonNode::ClearObject(&EnsureStorage()); }

int32_t rg_HaXiBiao7::HasMember(std::wstring_view key) { return EnsureStorage().Contains(key) ? 1 : 0; }

JsonNode* rg_HaXiBiao7::GetNode(std::wstring_view key) {
  const intptr_t* v = EnsureStorage().Find(key);
  return v ? reinterpret_cast<JsonNode*>(*v) : nullptr;
}

intptr_t* rg_HaXiBiao7::ReplaceSlot(std::wstring_view key) {
  intptr_t& slot = EnsureStorage().GetOrInsert(key);
  JsonNode::Free(reinterpret_cast<JsonNode*>(slot));
  slot = 0;
  return &slot;
}

int32_t rg_HaXiBiao7::SetNode(std::wstring_view key, JsonNode* node) {
  if (!node) {
    // The old node is gone: the member must not keep referring to it.
    ReplaceSlot(key);
    EnsureStorage().Erase(key);
    return 0;
  }
  *ReplaceSlot(key) = reinterpret_cast<intptr_t>(node);
  return 1;
}

JsonNode* rg_HaXiBiao7::SetScalar(std::wstring_view key, uint8_t kind, const void* payload, size_t bytes) {
  intptr_t& slot = EnsureStorage().GetOrInsert(key);
  auto* old = reinterpret_cast<JsonNode*>(slot);
  if (old && JsonNode::Kind(old) == kind) {
    std::memcpy(JsonNode::Payload(old), payload, bytes);
    return old;
  }
  JsonNode::Free(old);
  slot = 0;
  JsonNode* n = JsonNode::NewScalar(kind, payload, bytes);
  if (!n) {
    EnsureStorage().Erase(key);
    return nullptr;
  }
  slot = reinterpret_cast<intptr_t>(n);
  return n;
}

int32_t rg_HaXiBiao7::SetNull(std::wstring_view key) { return SetNode(key, JsonNode::NewNull()); }
int32_t rg_HaXiBiao7::SetBool(std::wstring_view key, int32_t v) { return SetScalar(key, zem::kJsonBool, &v, 4) ? 1 : 0; }
int32_t rg_HaXiBiao7::SetInt(std::wstring_view key, int32_t v) { return SetScalar(key, zem::kJsonInt, &v, 4) ? 1 : 0; }
int32_t rg_HaXiBiao7::SetInt64(std::wstring_view key, int64_t v) { return SetScalar(key, zem::kJsonInt64, &v, 8) ? 1 : 0; }
int32_t rg_HaXiBiao7::SetIntPtr(std::wstring_view key, int64_t v) { return SetScalar(key, zem::kJsonIntPtr, &v, 8) ? 1 : 0; }
int32_t rg_HaXiBiao7::SetDouble(std::wstring_view key, double v) { return SetScalar(key, zem::kJsonDouble, &v, 8) ? 1 : 0; }
int32_t rg_HaXiBiao7::SetText(std::wstring_view key, std::wstring_view v) { return SetNode(key, JsonNode::NewText(v)); }
int32_t rg_HaXiBiao7::SetBytes(std::wstring_view key, const ByteBuffer& v) {
  return SetNode(key, JsonNode::NewBytes(v.data(), v.size()));
}

int32_t rg_HaXiBiao7::RemoveMember(std::wstring_view key) {
  intptr_t* v = EnsureStorage().Find(key);
  if (!v) return 0;
  JsonNode::Free(reinterpret_cast<JsonNode*>(*v));
  EnsureStorage().Erase(key);
  return 1;
}

int32_t rg_HaXiBiao7::SetFromText(std::wstring_view key, std::wstring_view t) {
  if (t == L"假" || (t.size() == 5 && zem::MatchAtNoCase(t, 0, L"false"))) return SetBool(key, 0);
  if (t == L"真" || (t.size() == 4 && zem::MatchAtNoCase(t, 0, L"true"))) return SetBool(key, 1);
  if (zem::IsPlainNumberText(t)) {
    if (t.find(L'.') != std::wstring_view::npos) return SetDouble(key, zem::AtofText(t));
    size_t digits = t.size() - (t[0] == L'-' ? 1 : 0);
    if (digits <= 9) return SetInt(key, zem::AtoiText(t));
    return SetIntPtr(key, zem::DecimalInt64Text(t));
  }
  return SetText(key, t);
}

int32_t rg_HaXiBiao7::GetBool(std::wstring_view key) { return JsonNode::ToBool(GetNode(key), 0); }
int32_t rg_HaXiBiao7::GetInt(std::wstring_view key) { return JsonNode::ToInt(GetNode(key), 0); }
int64_t rg_HaXiBiao7::GetInt64(std::wstring_view key) { return JsonNode::ToInt64(GetNode(key)); }
double rg_HaXiBiao7::GetDouble(std::wstring_view key, double def) { return JsonNode::ToDouble(GetNode(key), def); }

Text rg_HaXiBiao7::GetText(std::wstring_view key, const Text& def) {
  JsonNode* n = GetNode(key);
  if (!n) return def;
  Text out;
  JsonNode::ToText(out, n);
  return out;
}

ByteBuffer rg_HaXiBiao7::GetBytes(std::wstring_view key, const ByteBuffer& def) {
  JsonNode* n = GetNode(key);
  if (!n) return def;
  ByteBuffer out;
  JsonNode::ToBytes(out, n, def);
  return out;
}

rg_HaXiBiao7 rg_HaXiBiao7::GetObject(std::wstring_view key, int32_t create) {
  JsonNode* n = GetNode(key);
  if (n && JsonNode::Kind(n) == zem::kJsonObject) return MakeView(JsonNode::ObjectOf(n), lock);
  if (!create) return rg_HaXiBiao7();  // detached: belongs to nobody's storage
  return SetObject(key, nullptr);
}

rg_ShuZuLei3 rg_HaXiBiao7::GetArray(std::wstring_view key, int32_t create) {
  JsonNode* n = GetNode(key);
  if (n && JsonNode::Kind(n) == zem::kJsonArray) return rg_ShuZuLei3::MakeView(JsonNode::ArrayOf(n), lock);
  if (!create) return rg_ShuZuLei3();
  return SetArray(key, nullptr);
}

namespace {
// Sets member `key` of `self` to a new container (Node: NewObject/NewArray)
// holding a deep copy of source. A source inside the member being replaced
// is serialised before that member is released.
template <typename Src>
JsonNode* ReplaceWithCopy(rg_HaXiBiao7& self, std::wstring_view key, const Src* source, JsonNode* fresh) {
  JsonMembers& members = self.EnsureStorage();
  bool hasSource = source && !source->IsOmitted();
  ByteBuffer blob;
  bool early = false;
  if (hasSource) {
    const intptr_t* old = members.Find(key);
    if (old && SubtreeHolds(reinterpret_cast<JsonNode*>(*old), source->storage)) {
      blob = SourceBlob(*source);
      early = true;
    }
  }
  if (!fresh) {
    self.SetNode(key, nullptr);
    return nullptr;
  }
  self.SetNode(key, fresh);
  if (hasSource) {
    if (!early) blob = SourceBlob(*source);  // may include the new, empty member
    if (JsonNode::Kind(fresh) == zem::kJsonObject) LoadBlobInto(*JsonNode::ObjectOf(fresh), blob);
    else LoadBlobInto(*JsonNode::ArrayOf(fresh), blob);
  }
  return fresh;
}
}  // namespace

rg_HaXiBiao7 rg_HaXiBiao7::SetObject(std::wstring_view key, const rg_HaXiBiao7* source) {
  JsonNode* n = ReplaceWithCopy(*this, key, source, JsonNode::NewObject());
  if (!n) return rg_HaXiBiao7();
  return MakeView(JsonNode::ObjectOf(n), lock);
}

rg_ShuZuLei3 rg_HaXiBiao7::SetArray(std::wstring_view key, const rg_ShuZuLei3* source) {
  JsonNode* n = ReplaceWithCopy(*this, key, source, JsonNode::NewArray());
  if (!n) return rg_ShuZuLei3();
  return rg_ShuZuLei3::MakeView(JsonNode::ArrayOf(n), lock);
}

int32_t rg_HaXiBiao7::LoadIni(std::wstring_view text) {
  Clear();
  rg_HaXiBiao7 section;
  bool haveSection = false, sawHeader = false;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find(L'\n', pos);
    std::wstring_view line = text.substr(pos, lf == std::wstring_view::npos ? std::wstring_view::npos : lf - pos);
    pos = lf == std::wstring_view::npos ? text.size() : lf + 1;
    if (!line.empty() && line.back() == L'\r') line.remove_suffix(1);
    if (line.empty()) continue;
    size_t semi = line.find(L';');
    if (semi != std::wstring_view::npos) line = line.substr(0, semi);
    if (line.empty()) continue;
    if (line.size() >= 2 && line.front() == L'[' && line.back() == L']') {
      section = SetObject(line.substr(1, line.size() - 2), nullptr);
      haveSection = sawHeader = true;
      continue;
    }
    size_t eq = line.find(L'=');
    if (haveSection && eq != std::wstring_view::npos) section.SetFromText(line.substr(0, eq), line.substr(eq + 1));
  }
  return sawHeader ? 1 : 0;
}

Text rg_HaXiBiao7::ToText(int32_t pretty, int32_t noComma) {
  Text out;
  zem::JsonText::WriteObject(out, &EnsureStorage(), pretty ? 0 : -1, pretty ? noComma : 0);
  return out;
}

void rg_HaXiBiao7::Dump(Text& out, int32_t limit) {
  out = ToText(1, 1);
  DumpText(out, limit);
}

ByteBuffer rg_HaXiBiao7::ToBinary() { return zem::JsonBinary::ObjectToBinary(&EnsureStorage()); }

int32_t rg_HaXiBiao7::LoadBinary(const ByteBuffer& buffer) {
  Clear();
  if (!BlobAcceptable(buffer)) return 0;
  if (zem::JsonBinary::ReadObjectInto(buffer.data(), static_cast<int32_t>(buffer.size()), *Members(), 8, 0) < 0) {
    Clear();  // a failed load leaves the content empty
    return 0;
  }
  return 1;
}

int32_t rg_HaXiBiao7::GetKeys(zem::TextArray* out) {
  if (!out) return 0;
  out->clear();
  out->reserve(EnsureStorage().Count());
  for (const auto& e : *Members()) out->push_back(e.first);
  return static_cast<int32_t>(out->size());
}

int32_t rg_HaXiBiao7::LowercaseKeys() {
  JsonMembers& m = EnsureStorage();
  zem::TextArray names;
  for (const auto& e : m)
    for (wchar_t c : e.first)
      if (c >= L'A' && c <= L'Z') {
        names.push_back(e.first);
        break;
      }
  for (const Text& name : names) {
    intptr_t node = *m.Find(name);
    m.Erase(name);
    Text lower = name;
    for (wchar_t& c : lower) c = zem::AsciiLower(c);
    intptr_t& slot = m.GetOrInsert(lower);
    JsonNode::Free(reinterpret_cast<JsonNode*>(slot));
    slot = node;
  }
  return static_cast<int32_t>(names.size());
}

Text rg_HaXiBiao7::FillTemplate(std::wstring_view tpl, wchar_t open, wchar_t close) {
  rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenMoBanLei t;
  t.Parse(tpl, open, close);
  Text out, value;
  for (size_t i = 0; i < t.Count(); ++i) {
    if (!t.IsPlaceholder(i)) {
      out += t.segments[i];
    } else if (JsonNode* n = GetNode(t.segments[i])) {
      JsonNode::ToText(value, n);
      out += value;
    }
  }
  return out;
}

int32_t rg_HaXiBiao7::GetIntByPath(std::wstring_view path, int32_t def) {
  JsonNode* n = JsonNode::FindByPath(&EnsureStorage(), path);
  return n ? JsonNode::ToInt(n, def) : def;
}

Text rg_HaXiBiao7::GetTextByPath(std::wstring_view path, const Text& def) {
  JsonNode* n = JsonNode::FindByPath(&EnsureStorage(), path);
  if (!n) return def;
  Text out;
  JsonNode::ToText(out, n);
  return out;
}

int32_t rg_HaXiBiao7::HasPath(std::wstring_view path) { return JsonNode::FindByPath(&EnsureStorage(), path) ? 1 : 0; }

int32_t rg_HaXiBiao7::CountAtPath(std::wstring_view path) {
  JsonNode* n = JsonNode::FindByPath(&EnsureStorage(), path);
  if (!n) return 0;
  if (JsonNode::Kind(n) == zem::kJsonObject) return static_cast<int32_t>(JsonNode::ObjectOf(n)->Count());
  if (JsonNode::Kind(n) == zem::kJsonArray) return static_cast<int32_t>(JsonNode::ArrayOf(n)->size());
  return 0;
}

// ---------------------------------------------------------------------------
// Array.

rg_ShuZuLei3::rg_ShuZuLei3(rg_ShuZuLei3&& other) noexcept : zem::ObjectImpl<rg_ShuZuLei3, rg_JSONJiChuLei>() {
  TakeOwnership(*this, other);
}

rg_ShuZuLei3& rg_ShuZuLei3::operator=(const rg_ShuZuLei3& other) {
  if (this != &other) CopyFrom(other);
  return *this;
}

rg_ShuZuLei3& rg_ShuZuLei3::operator=(rg_ShuZuLei3&& other) noexcept {
  if (this != &other) {
    Release();
    TakeOwnership(*this, other);
  }
  return *this;
}

rg_ShuZuLei3::~rg_ShuZuLei3() { Release(); }

void rg_ShuZuLei3::Release() {
  if (OwnsStorage()) {
    JsonElements* a = Elements();
    JsonNode::ClearArray(a);
    delete a;
    ReleaseLock();
  }
  storage = 0;
  lock = 0;
  viewFlag = 0;
  ownerMark = reinterpret_cast<intptr_t>(this);
}

bool rg_ShuZuLei3::CopyFrom(const zem::Object& other) {
  if (!other.IsKindOf(StaticClassInfo())) return false;
  if (&other == this) return true;
  Release();
  const auto& o = static_cast<const rg_ShuZuLei3&>(other);
  storage = o.storage;
  viewFlag = o.viewFlag;
  lock = o.lock;
  ownerMark = o.ownerMark;
  SetTag(o.Tag());
  SetOmitted(o.IsOmitted());
  return true;
}

void rg_ShuZuLei3::Reset() { Release(); }

bool rg_ShuZuLei3::Read(zem::ByteReader& in) {
  Release();
  bool ok = ObjectImpl::Read(in);
  if (ownerMark == reinterpret_cast<intptr_t>(this)) ownerMark = 0;
  return ok;
}

rg_ShuZuLei3 rg_ShuZuLei3::MakeView(JsonElements* elements, intptr_t lock) {
  rg_ShuZuLei3 v;
  v.storage = reinterpret_cast<intptr_t>(elements);
  v.viewFlag = 1;
  v.lock = lock;
  return v;
}

JsonElements& rg_ShuZuLei3::EnsureStorage() {
  if (!storage) {
    auto* a = new JsonElements;
    a->reserve(32);
    storage = reinterpret_cast<intptr_t>(a);
    if (!viewFlag) ownerMark = reinterpret_cast<intptr_t>(this);
  }
  return *Elements();
}

int32_t rg_ShuZuLei3::Count() { return static_cast<int32_t>(EnsureStorage().size()); }
void rg_ShuZuLei3::Clear() { JsonNode::ClearArray(&EnsureStorage()); }

void rg_ShuZuLei3::SetGrowStep(int32_t n) {
  JsonElements& a = EnsureStorage();
  if (n > 0) a.reserve(a.size() + n);
}

int32_t rg_ShuZuLei3::AppendNode(JsonNode* node) {
  if (!node) return 0;
  EnsureStorage().push_back(reinterpret_cast<intptr_t>(node));
  return 1;
}

int32_t rg_ShuZuLei3::AppendNull() { return AppendNode(JsonNode::NewNull()); }
int32_t rg_ShuZuLei3::AppendBool(int32_t v) { return AppendNode(JsonNode::NewBool(v)); }
int32_t rg_ShuZuLei3::AppendInt(int32_t v) { return AppendNode(JsonNode::NewInt(v)); }
int32_t rg_ShuZuLei3::AppendInt64(int64_t v) { return AppendNode(JsonNode::NewInt64(v)); }
int32_t rg_ShuZuLei3::AppendIntPtr(int64_t v) { return AppendNode(JsonNode::NewIntPtr(v)); }
int32_t rg_ShuZuLei3::AppendDouble(double v) { return AppendNode(JsonNode::NewDouble(v)); }
int32_t rg_ShuZuLei3::AppendText(std::wstring_view v) { return AppendNode(JsonNode::NewText(v)); }
int32_t rg_ShuZuLei3::AppendBytes(const ByteBuffer& v) { return AppendNode(JsonNode::NewBytes(v.data(), v.size())); }

rg_HaXiBiao7 rg_ShuZuLei3::AppendObject(const rg_HaXiBiao7* source) {
  // Serialise first: the source may live inside this array.
  ByteBuffer blob;
  bool has = source && !source->IsOmitted();
  if (has) blob = SourceBlob(*source);
  JsonNode* n = JsonNode::NewObject();
  if (!n) return rg_HaXiBiao7();
  EnsureStorage().push_back(reinterpret_cast<intptr_t>(n));
  if (has) LoadBlobInto(*JsonNode::ObjectOf(n), blob);
  return rg_HaXiBiao7::MakeView(JsonNode::ObjectOf(n), lock);
}

rg_ShuZuLei3 rg_ShuZuLei3::AppendArray(const rg_ShuZuLei3* source) {
  ByteBuffer blob;
  bool has = source && !source->IsOmitted();
  if (has) blob = SourceBlob(*source);
  JsonNode* n = JsonNode::NewArray();
  if (!n) return rg_ShuZuLei3();
  EnsureStorage().push_back(reinterpret_cast<intptr_t>(n));
  if (has) LoadBlobInto(*JsonNode::ArrayOf(n), blob);
  return MakeView(JsonNode::ArrayOf(n), lock);
}

rg_HaXiBiao7 rg_ShuZuLei3::PrependObject(const rg_HaXiBiao7* source) {
  ByteBuffer blob;
  bool has = source && !source->IsOmitted();
  if (has) blob = SourceBlob(*source);
  JsonNode* n = JsonNode::NewObject();
  if (!n) return rg_HaXiBiao7();
  JsonElements& a = EnsureStorage();
  a.insert(a.begin(), reinterpret_cast<intptr_t>(n));
  if (has) LoadBlobInto(*JsonNode::ObjectOf(n), blob);
  return rg_HaXiBiao7::MakeView(JsonNode::ObjectOf(n), lock);
}

JsonNode* rg_ShuZuLei3::GetNode(int32_t index, const wchar_t* name) {
  JsonElements& a = EnsureStorage();
  if (index < 0 || static_cast<size_t>(index) >= a.size()) return nullptr;
  auto* n = reinterpret_cast<JsonNode*>(a[index]);
  if (!name || !n) return n;
  if (JsonNode::Kind(n) != zem::kJsonObject) return nullptr;
  const intptr_t* v = JsonNode::ObjectOf(n)->Find(name);
  return v ? reinterpret_cast<JsonNode*>(*v) : nullptr;
}

int32_t rg_ShuZuLei3::GetKind(int32_t index, const wchar_t* name) {
  JsonNode* n = GetNode(index, name);
  return n ? JsonNode::Kind(n) : zem::kJsonNoKind;
}
int32_t rg_ShuZuLei3::GetInt(int32_t index, const wchar_t* name) { return JsonNode::ToInt(GetNode(index, name), 0); }
int64_t rg_ShuZuLei3::GetInt64(int32_t index, const wchar_t* name) { return JsonNode::ToInt64(GetNode(index, name)); }
double rg_ShuZuLei3::GetDouble(int32_t index, const wchar_t* name, double def) {
  return JsonNode::ToDouble(GetNode(index, name), def);
}
int32_t rg_ShuZuLei3::GetBool(int32_t index, const wchar_t* name, int32_t def) {
  return JsonNode::ToBool(GetNode(index, name), def);
}

Text rg_ShuZuLei3::GetText(int32_t index, const wchar_t* name, const Text& def) {
  JsonNode* n = GetNode(index, name);
  if (!n) return def;
  Text out;
  JsonNode::ToText(out, n);
  return out;
}

rg_HaXiBiao7 rg_ShuZuLei3::GetObject(int32_t index) {
  JsonNode* n = GetNode(index, nullptr);
  if (n && JsonNode::Kind(n) == zem::kJsonObject) return rg_HaXiBiao7::MakeView(JsonNode::ObjectOf(n), lock);
  return rg_HaXiBiao7();
}

rg_ShuZuLei3 rg_ShuZuLei3::GetArray(int32_t index) {
  JsonNode* n = GetNode(index, nullptr);
  if (n && JsonNode::Kind(n) == zem::kJsonArray) return MakeView(JsonNode::ArrayOf(n), lock);
  return rg_ShuZuLei3();
}

int32_t rg_ShuZuLei3::RemoveAt(int32_t index) {
  JsonElements& a = EnsureStorage();
  if (index < 0 || static_cast<size_t>(index) >= a.size()) return 0;
  JsonNode::Free(reinterpret_cast<JsonNode*>(a[index]));
  a.erase(a.begin() + index);
  return 1;
}

int32_t rg_ShuZuLei3::IndexOfText(std::wstring_view text, const wchar_t* name) {
  JsonElements& a = EnsureStorage();
  Text t;
  for (size_t i = 0; i < a.size(); ++i) {
    JsonNode* n = GetNode(static_cast<int32_t>(i), name);
    if (!n) continue;
    if (JsonNode::Kind(n) == zem::kJsonText) {
      if (JsonNode::TextEquals(n, text)) return static_cast<int32_t>(i);
      continue;
    }
    JsonNode::ToText(t, n);
    if (t == text) return static_cast<int32_t>(i);
  }
  return -1;
}

int32_t rg_ShuZuLei3::GetTexts(zem::TextArray& out, const wchar_t* name) {
  JsonElements& a = EnsureStorage();
  out.clear();
  out.reserve(a.size());
  Text t;
  for (size_t i = 0; i < a.size(); ++i) {
    JsonNode::ToText(t, GetNode(static_cast<int32_t>(i), name));
    out.push_back(t);
  }
  return static_cast<int32_t>(a.size());
}

int32_t rg_ShuZuLei3::RemoveDuplicates(const wchar_t* name) {
  JsonElements& a = EnsureStorage();
  std::set<Text, std::less<>> seen;
  JsonElements kept;
  kept.reserve(a.size());
  int32_t removed = 0;
  Text t;
  for (size_t i = 0; i < a.size(); ++i) {
    JsonNode* n = GetNode(static_cast<int32_t>(i), name);
    if (n) {
      JsonNode::ToText(t, n);
      if (!seen.insert(t).second) {
        JsonNode::Free(reinterpret_cast<JsonNode*>(a[i]));
        ++removed;
        continue;
      }
    }
    // Elements without a text (not objects, or lacking the member) stay.
    kept.push_back(a[i]);
  }
  if (removed) a.swap(kept);
  return removed;
}

Text rg_ShuZuLei3::ToText(int32_t pretty, int32_t noComma) {
  Text out;
  zem::JsonText::WriteArray(out, &EnsureStorage(), pretty ? 0 : -1, pretty ? noComma : 0);
  return out;
}

void rg_ShuZuLei3::Dump(Text& out, int32_t limit) {
  out = ToText(1, 1);
  DumpText(out, limit);
}

ByteBuffer rg_ShuZuLei3::ToBinary() { return zem::JsonBinary::ArrayToBinary(&EnsureStorage()); }

int32_t rg_ShuZuLei3::LoadBinary(const ByteBuffer& buffer, int32_t keep) {
  if (!keep) Clear();
  if (!BlobAcceptable(buffer)) return 0;
  JsonElements& a = EnsureStorage();
  size_t before = a.size();
  if (zem::JsonBinary::ReadArrayInto(buffer.data(), static_cast<int32_t>(buffer.size()), a, 8, 0) < 0) {
    // A failed load adds nothing: drop the elements read before the failure.
    for (size_t i = before; i < a.size(); ++i) JsonNode::Free(reinterpret_cast<JsonNode*>(a[i]));
    a.resize(before);
    return 0;
  }
  return 1;
}

}  // namespace rg_TolvarMoKuai_json

namespace zem {

// The binary readers of a whole document (the raw ones are in json_binary.cpp).
namespace JsonBinary {

int32_t ReadObject(const uint8_t* bytes, int32_t count, rg_TolvarMoKuai_json::rg_HaXiBiao7& doc, int32_t position) {
  return ReadObjectInto(bytes, count, doc.EnsureStorage(), position, 0);
}

int32_t ReadArray(const uint8_t* bytes, int32_t count, rg_TolvarMoKuai_json::rg_ShuZuLei3& doc, int32_t position) {
  return ReadArrayInto(bytes, count, doc.EnsureStorage(), position, 0);
}

}  // namespace JsonBinary

// The node's path reader, filling a document array (so it lives here: the
// node layer stays below the documents).
int32_t JsonNode::ParsePath(std::wstring_view path, rg_TolvarMoKuai_json::rg_ShuZuLei3& out) {
  std::vector<JsonPathStep> steps;
  bool ok = ParsePathSteps(path, steps);
  for (const JsonPathStep& s : steps) {
    if (s.isIndex) out.AppendInt(s.index);
    else out.AppendText(s.name);
  }
  return ok ? 1 : 0;
}

}  // namespace zem
