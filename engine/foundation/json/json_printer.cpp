// The JSON text printer: compact (level -1), pretty (4 blanks per level,
// CR LF) and pretty without commas. Members come out in key order.
#include "engine/foundation/json/json_document.h"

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

void QuoteText(Text& out, std::wstring_view text) {
  out += L'"';
  for (wchar_t c : text) {
    switch (c) {
      case L'\r': out += L"\\r"; break;
      case L'\n': out += L"\\n"; break;
      case L'\t': out += L"\\t"; break;
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      default: out += c; break;
    }
  }
  out += L'"';
}

void WriteScalar(Text& out, const JsonNode* n) {
  if (!n) return;
  switch (JsonNode::Kind(n)) {
    case kJsonNull: out += L"null"; break;
    case kJsonBool: out += JsonNode::Payload(n)[0] ? L"true" : L"false"; break;
    case kJsonInt: out += std::to_wstring(JsonNode::Int32Of(n)); break;
    case kJsonInt64:
    case kJsonIntPtr: out += std::to_wstring(JsonNode::Int64Of(n)); break;
    case kJsonDouble: AppendDoubleText(out, JsonNode::DoubleOf(n)); break;
    case kJsonText: {
      Text t;
      JsonNode::TextOf(n, t);
      QuoteText(out, t);
      break;
    }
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
}  // namespace zem
