// The JSON text printer: compact (level -1), pretty (4 blanks per level,
// CR LF) and pretty without commas. Members come out in key order.
#include "engine/foundation/json/json_printer.h"

#include <cstring>

namespace zem {
namespace JsonText {

namespace {
void NewLine(Text& out, int32_t level) {
  out += L"\r\n";
  out.append(static_cast<size_t>(level) * 4, L' ');
}

void WriteValue(Text& out, const JsonNode* n, int32_t level, int32_t noComma) {
  if (!n) return;
  switch (JsonNode::Kind(n)) {
    case kJsonObject: WriteObject(out, JsonNode::ObjectOf(n), level, noComma); break;
    case kJsonArray: WriteArray(out, JsonNode::ArrayOf(n), level, noComma); break;
    default: WriteScalar(out, n); break;
  }
}
}  // namespace

namespace {
// Control units other than tab, LF and CR go out as \u00xx: strict parsers
// reject them raw (multi-key group texts carry 0x01).
bool NeedsEscape(wchar_t c) { return c < 0x20 || c == L'"' || c == L'\\'; }

void AppendEscaped(Text& out, wchar_t c) {
  switch (c) {
    case L'\r': out += L"\\r"; break;
    case L'\n': out += L"\\n"; break;
    case L'\t': out += L"\\t"; break;
    case L'"': out += L"\\\""; break;
    case L'\\': out += L"\\\\"; break;
    default: {
      static const wchar_t kHex[] = L"0123456789abcdef";
      out += L"\\u00";
      out += kHex[(c >> 4) & 0xF];
      out += kHex[c & 0xF];
      break;
    }
  }
}

// Quotes `units` UTF-16 units read from unaligned storage, appending runs
// without escapes in one step.
void QuoteUnits(Text& out, const uint8_t* p, size_t units) {
  out += L'"';
  size_t start = out.size();
  out.resize(start + units);
  if (units) std::memcpy(out.data() + start, p, units * 2);
  // Escapes are rare: rewrite only when one is present.
  size_t first = start;
  while (first < out.size() && !NeedsEscape(out[first])) ++first;
  if (first < out.size()) {
    Text tail = out.substr(first);
    out.resize(first);
    for (wchar_t c : tail) {
      if (NeedsEscape(c)) AppendEscaped(out, c);
      else out += c;
    }
  }
  out += L'"';
}

void AppendInt64(Text& out, int64_t v) {
  wchar_t buf[24];
  wchar_t* e = buf + 24;
  wchar_t* p = e;
  uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  do {
    *--p = static_cast<wchar_t>(L'0' + m % 10);
    m /= 10;
  } while (m);
  if (v < 0) *--p = L'-';
  out.append(p, e - p);
}
}  // namespace

void QuoteText(Text& out, std::wstring_view text) {
  QuoteUnits(out, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void WriteScalar(Text& out, const JsonNode* n) {
  if (!n) return;
  switch (JsonNode::Kind(n)) {
    case kJsonNull: out += L"null"; break;
    case kJsonBool: out += JsonNode::Payload(n)[0] ? L"true" : L"false"; break;
    case kJsonInt: AppendInt64(out, JsonNode::Int32Of(n)); break;
    case kJsonInt64:
    case kJsonIntPtr: AppendInt64(out, JsonNode::Int64Of(n)); break;
    case kJsonDouble: AppendDoubleText(out, JsonNode::DoubleOf(n)); break;
    case kJsonText: QuoteUnits(out, JsonNode::Payload(n), JsonNode::TextLength(n)); break;
    case kJsonBytes:
      out += L'"';
      out += Base64Encode(JsonNode::BytesData(n), JsonNode::BytesLength(n));
      out += L'"';
      break;
    default: break;  // Object/Array are not scalars; invalid kinds print nothing
  }
}

void WriteObject(Text& out, const JsonMembers* members, int32_t level, int32_t noComma) {
  out += L'{';
  const bool pretty = level != -1;
  const int32_t inner = pretty ? level + 1 : -1;
  bool first = true;
  if (members) {
    for (const auto& e : *members) {
      if (!first && !noComma) out += L',';
      first = false;
      if (pretty) NewLine(out, inner);
      QuoteText(out, e.first);
      out += L": ";
      WriteValue(out, reinterpret_cast<const JsonNode*>(e.second), inner, noComma);
    }
  }
  if (!first && pretty) NewLine(out, level);
  out += L'}';
}

void WriteArray(Text& out, const JsonElements* elements, int32_t level, int32_t noComma) {
  out += L'[';
  const bool pretty = level != -1;
  const int32_t inner = pretty ? level + 1 : -1;
  bool first = true;
  if (elements) {
    for (intptr_t p : *elements) {
      if (!first && !noComma) out += L',';
      first = false;
      if (pretty) NewLine(out, inner);
      WriteValue(out, reinterpret_cast<const JsonNode*>(p), inner, noComma);
    }
  }
  if (!first && pretty) NewLine(out, level);
  out += L']';
}

}  // namespace JsonText

// A node as text (objects and arrays printed compact) and as bytes (objects
// and arrays as that text's UTF-16 bytes): beside the printer, which the
// node layer does not call.
int32_t JsonNode::ToText(Text& out, const JsonNode* n) {
  out.clear();
  if (!n) return 0;
  switch (Kind(n)) {
    case kJsonNull: return 1;
    case kJsonBool: out = Payload(n)[0] ? L"true" : L"false"; return 1;
    case kJsonInt: out = std::to_wstring(Int32Of(n)); return 1;
    case kJsonInt64:
    case kJsonIntPtr: out = std::to_wstring(Int64Of(n)); return 1;
    case kJsonDouble: AppendDoubleText(out, DoubleOf(n)); return 1;
    case kJsonText: TextOf(n, out); return 1;
    case kJsonBytes: out = Base64Encode(BytesData(n), BytesLength(n)); return 1;
    case kJsonObject: JsonText::WriteObject(out, ObjectOf(n), -1, 0); return 1;
    case kJsonArray: JsonText::WriteArray(out, ArrayOf(n), -1, 0); return 1;
    default: return 0;
  }
}


void JsonNode::ToBytes(ByteBuffer& out, const JsonNode* n, const ByteBuffer& def) {
  auto put = [&](const void* p, size_t size) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.assign(b, b + size);
  };
  if (!n) {
    out = def;
    return;
  }
  switch (Kind(n)) {
    case kJsonBool: {
      uint8_t b = Payload(n)[0] ? 1 : 0;
      put(&b, 1);
      return;
    }
    case kJsonInt: put(Payload(n), 4); return;
    case kJsonInt64:
    case kJsonIntPtr:
    case kJsonDouble: put(Payload(n), 8); return;
    case kJsonText: {
      Text t;
      TextOf(n, t);
      out = Base64Decode(t);
      return;
    }
    case kJsonBytes: put(BytesData(n), BytesLength(n)); return;
    case kJsonObject:
    case kJsonArray: {
      Text t;
      ToText(t, n);
      put(t.data(), t.size() * 2);
      return;
    }
    default: out = def; return;
  }
}

}  // namespace zem
