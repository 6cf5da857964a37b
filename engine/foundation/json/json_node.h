// The engine's JSON value node: one heap block holding a kind byte followed
// by the payload. A node is handled through a pointer to its payload (the
// kind is the byte before it); payloads are unaligned and are read and
// written by byte copy. A node belongs to exactly one place (an object
// member, an array element, or a detached holder) and is freed with Free.
//
// Also here: the conversions of any node to numbers, texts and bytes, the
// double text rule, Base64, and the member path syntax ("a.b[2].c").
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/foundation/json/text_map.h"
#include "engine/foundation/types.h"

namespace rg_TolvarMoKuai_json {
class rg_ShuZuLei3;
}

namespace zem {

enum JsonKind : uint8_t {
  kJsonNull = 0,
  kJsonBool = 1,
  kJsonInt = 2,
  kJsonInt64 = 3,
  kJsonDouble = 4,
  kJsonIntPtr = 5,
  kJsonText = 6,
  kJsonBytes = 7,
  kJsonObject = 8,
  kJsonArray = 9,
  kJsonNoKind = 255,  // "no node" answer of GetKind
};

using JsonMembers = rg_TolvarMoKuai_GaoSuHaXiBiao::rg_WenBenDaoBianZhengShuHaXiBiao;  // name -> node address
using JsonElements = IntPtrArray;                                                        // node addresses

// Nesting levels accepted from outside input (text parser, binary reader).
constexpr int kJsonMaxDepth = 512;

// Site tag of the invalid-kind box of Free.
extern const wchar_t kJsonFreeSiteTag[];

// One step of a member path: a member name, or an index when isIndex.
struct JsonPathStep {
  Text name;
  int32_t index = 0;
  bool isIndex = false;
};

struct JsonNode {
  JsonNode() = delete;

  static JsonKind Kind(const JsonNode* n) { return static_cast<JsonKind>(reinterpret_cast<const uint8_t*>(n)[-1]); }
  static uint8_t* Payload(JsonNode* n) { return reinterpret_cast<uint8_t*>(n); }
  static const uint8_t* Payload(const JsonNode* n) { return reinterpret_cast<const uint8_t*>(n); }

  // Allocation of single nodes reports failure with null.
  static JsonNode* Alloc(uint8_t kind, size_t payloadBytes);
  static JsonNode* NewNull() { return Alloc(kJsonNull, 0); }
  static JsonNode* NewBool(int32_t v) { return NewScalar(kJsonBool, &v, 4); }
  static JsonNode* NewInt(int32_t v) { return NewScalar(kJsonInt, &v, 4); }
  static JsonNode* NewInt64(int64_t v) { return NewScalar(kJsonInt64, &v, 8); }
  static JsonNode* NewIntPtr(int64_t v) { return NewScalar(kJsonIntPtr, &v, 8); }
  static JsonNode* NewDouble(double v) { return NewScalar(kJsonDouble, &v, 8); }
  // Text: the units up to the first NUL, then one 0 unit.
  static JsonNode* NewText(std::wstring_view text);
  static JsonNode* NewBytes(const uint8_t* data, size_t size);
  // Object / Array nodes with a new empty storage.
  static JsonNode* NewObject();
  static JsonNode* NewArray();
  static JsonNode* NewScalar(uint8_t kind, const void* payload, size_t bytes);

  // Payload readers (byte copies).
  static int32_t Int32Of(const JsonNode* n);
  static int64_t Int64Of(const JsonNode* n);
  static double DoubleOf(const JsonNode* n);
  static void SetInt32(JsonNode* n, int32_t v);
  static void SetInt64(JsonNode* n, int64_t v);
  static void SetDouble(JsonNode* n, double v);
  static size_t TextLength(const JsonNode* n);  // units before the 0 unit
  static void TextOf(const JsonNode* n, Text& out);
  static bool TextEquals(const JsonNode* n, std::wstring_view text);
  static int32_t BytesLength(const JsonNode* n);
  static const uint8_t* BytesData(const JsonNode* n) { return Payload(n) + 4; }
  static JsonMembers* ObjectOf(const JsonNode* n);
  static JsonElements* ArrayOf(const JsonNode* n);

  // Frees a node and everything under it; null does nothing. A kind byte of
  // 10 or more shows a box and frees nothing.
  static void Free(JsonNode* n);
  static int32_t ClearObject(JsonMembers* members);
  static int32_t ClearArray(JsonElements* elements);

  // Conversions (a null node counts as a missing value).
  static int32_t ToInt(const JsonNode* n, int32_t def);
  static int64_t ToInt64Plain(const JsonNode* n);
  static int64_t ToInt64(const JsonNode* n);
  static double ToDouble(const JsonNode* n, double def);
  static int32_t ToBool(const JsonNode* n, int32_t def);
  static int32_t ToText(Text& out, const JsonNode* n);
  static void ToBytes(ByteBuffer& out, const JsonNode* n, const ByteBuffer& def);

  // The node the path reaches from an object storage, or null.
  static JsonNode* FindByPath(const JsonMembers* members, std::wstring_view path);
  // Appends the steps to `steps` (a Text element per name, an Int per index);
  // 1 when the path was well formed and gave at least one step.
  static int32_t ParsePath(std::wstring_view path, rg_TolvarMoKuai_json::rg_ShuZuLei3& steps);
  static bool ParsePathSteps(std::wstring_view path, std::vector<JsonPathStep>& steps);
};

// The double text rule: "0" within +-0.000001, otherwise like "%.15G" with
// an upper-case E, a sign and at least two exponent digits ("5E-05").
Text DoubleToText(double v);
void AppendDoubleText(Text& out, double v);
// Standard Base64 with '=' padding; decoding skips CR/LF, stops at '=' and
// takes other characters as 0.
Text Base64Encode(const uint8_t* data, size_t size);
ByteBuffer Base64Decode(std::wstring_view text);

// Text conversions shared by the JSON code.
bool IsPlainNumberText(std::wstring_view t);
int32_t AtoiText(std::wstring_view t);       // like atoi, clamped to int32
double AtofText(std::wstring_view t);        // like atof
int64_t DecimalInt64Text(std::wstring_view t);  // saturating decimal int64
int64_t HexText(std::wstring_view t);        // after an optional 0x, no overflow check
// double -> integer truncated toward zero, clamped; NaN gives 0.
int32_t ClampToInt32(double v);
int64_t ClampToInt64(double v);

}  // namespace zem
