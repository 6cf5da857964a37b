// JSON value nodes: allocation, freeing, conversions, Base64, the double
// text rule and member paths (see json_node.h).
#include "engine/foundation/json/json_node.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "engine/foundation/message_box.h"
#include "engine/foundation/text/expression.h"
#include "engine/foundation/text/lexer.h"
#include "engine/foundation/text/text_utils.h"

namespace zem {

// Builds, reads, converts and releases the tagged heap blocks that hold JSON values. A block is
// one kind byte followed by a payload, and node pointers address the payload, so readers copy
// values out and Free steps back one byte. Object and array payloads hold a pointer to a separate
// container of child nodes, which makes freeing recursive. The conversion methods choose a rule by
// kind and pass text values to number, size or expression parsing. Path lookup walks these
// containers directly, starting from an object's members.
const wchar_t kJsonFreeSiteTag[] = L"{6C1E0F7A-3B52-4D9E-9A41-2F8B7C5D0E13}";

// The returned pointer is one byte past the malloc block, so it must go back through Free and not
// std::free. It also leaves the payload unaligned for 4- and 8-byte values, which is why every
// accessor uses memcpy. The payload is uninitialized, and the result is null when malloc fails.
JsonNode* JsonNode::Alloc(uint8_t kind, size_t payloadBytes) {
  auto* block = static_cast<uint8_t*>(std::malloc(1 + payloadBytes));
  if (!block) return nullptr;
  block[0] = kind;
  return reinterpret_cast<JsonNode*>(block + 1);
}

JsonNode* JsonNode::NewScalar(uint8_t kind, const void* payload, size_t bytes) {
  JsonNode* n = Alloc(kind, bytes);
  if (n) std::memcpy(Payload(n), payload, bytes);
  return n;
}

// Text is stored as 2-byte units with a zero terminator and no length. TextLength finds the end by
// that terminator, so input is cut at its first NUL here: a view holding "ab", NUL, "c" is stored
// as "ab".
JsonNode* JsonNode::NewText(std::wstring_view text) {
  size_t z = text.find(L'\0');
  if (z != std::wstring_view::npos) text = text.substr(0, z);
  JsonNode* n = Alloc(kJsonText, (text.size() + 1) * 2);
  if (!n) return nullptr;
  if (!text.empty()) std::memcpy(Payload(n), text.data(), text.size() * 2);
  std::memset(Payload(n) + text.size() * 2, 0, 2);
  return n;
}

// Bytes may contain zeros, so a 4-byte length precedes the data instead of a terminator.
// BytesLength reads that prefix back.
JsonNode* JsonNode::NewBytes(const uint8_t* data, size_t size) {
  JsonNode* n = Alloc(kJsonBytes, 4 + size);
  if (!n) return nullptr;
  int32_t len = static_cast<int32_t>(size);
  std::memcpy(Payload(n), &len, 4);
  if (size) std::memcpy(Payload(n) + 4, data, size);
  return n;
}

// The payload is the address of a heap container that the node owns. Free deletes it, so the same
// container must not be placed in two nodes.
JsonNode* JsonNode::NewObject() {
  JsonNode* n = Alloc(kJsonObject, 8);
  if (!n) return nullptr;
  auto* m = new JsonMembers;
  std::memcpy(Payload(n), &m, 8);
  return n;
}

JsonNode* JsonNode::NewArray() {
  JsonNode* n = Alloc(kJsonArray, 8);
  if (!n) return nullptr;
  auto* a = new JsonElements;
  std::memcpy(Payload(n), &a, 8);
  return n;
}

// The typed readers and setters don't check the kind. The caller must know that the payload has at
// least the 4 or 8 bytes touched here; a setter changes the value in place and leaves the kind
// byte as it was.
int32_t JsonNode::Int32Of(const JsonNode* n) {
  int32_t v;
  std::memcpy(&v, Payload(n), 4);
  return v;
}
int64_t JsonNode::Int64Of(const JsonNode* n) {
  int64_t v;
  std::memcpy(&v, Payload(n), 8);
  return v;
}
double JsonNode::DoubleOf(const JsonNode* n) {
  double v;
  std::memcpy(&v, Payload(n), 8);
  return v;
}
void JsonNode::SetInt32(JsonNode* n, int32_t v) { std::memcpy(Payload(n), &v, 4); }
void JsonNode::SetInt64(JsonNode* n, int64_t v) { std::memcpy(Payload(n), &v, 8); }
void JsonNode::SetDouble(JsonNode* n, double v) { std::memcpy(Payload(n), &v, 8); }

// Scans byte pairs up to the zero unit, so the cost grows with the text and the result is not
// cached.
size_t JsonNode::TextLength(const JsonNode* n) {
  const uint8_t* p = Payload(n);
  size_t len = 0;
  while (p[len * 2] | p[len * 2 + 1]) ++len;
  return len;
}
void JsonNode::TextOf(const JsonNode* n, Text& out) {
  size_t len = TextLength(n);
  out.resize(len);
  if (len) std::memcpy(out.data(), Payload(n), len * 2);
}
bool JsonNode::TextEquals(const JsonNode* n, std::wstring_view text) {
  if (TextLength(n) != text.size()) return false;
  return text.empty() || std::memcmp(Payload(n), text.data(), text.size() * 2) == 0;
}
int32_t JsonNode::BytesLength(const JsonNode* n) { return Int32Of(n); }
JsonMembers* JsonNode::ObjectOf(const JsonNode* n) {
  JsonMembers* m;
  std::memcpy(&m, Payload(n), 8);
  return m;
}
JsonElements* JsonNode::ArrayOf(const JsonNode* n) {
  JsonElements* a;
  std::memcpy(&a, Payload(n), 8);
  return a;
}

// Null is accepted. The node must already be unlinked, or its container about to be cleared,
// because the slot that pointed to it is not updated.
void JsonNode::Free(JsonNode* n) {
  if (!n) return;
  uint8_t kind = reinterpret_cast<uint8_t*>(n)[-1];
  if (kind >= 10) {
    // Freeing with a wrong size would corrupt the heap: report and keep it.
    ShowMessageBox(kJsonFreeSiteTag, 0 /*MB_OK*/, L"有内存没有释放!");
    return;
  }
  if (kind == kJsonObject) {
    JsonMembers* m = ObjectOf(n);
    // The container stores its children as plain integers, so deleting it would not release them;
    // they have to be freed first. This recurses once per nesting level.
    ClearObject(m);
    delete m;
  } else if (kind == kJsonArray) {
    JsonElements* a = ArrayOf(n);
    ClearArray(a);
    delete a;
  }
  std::free(reinterpret_cast<uint8_t*>(n) - 1);
}

int32_t JsonNode::ClearObject(JsonMembers* members) {
  if (!members) return 0;
  for (auto& e : *members) Free(reinterpret_cast<JsonNode*>(e.second));
  members->Clear();
  return 1;
}

// Frees the children but not the container itself, as ClearObject does. Swapping with an empty
// temporary also gives back the array's capacity, which clear() would keep.
int32_t JsonNode::ClearArray(JsonElements* elements) {
  if (!elements) return 0;
  for (intptr_t p : *elements) Free(reinterpret_cast<JsonNode*>(p));
  JsonElements().swap(*elements);
  return 1;
}

// ---------------------------------------------------------------------------
// Text rules.

static bool IsDigitW(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Accepts an optional minus, a digit, then digits with at most one dot. "-12.5" and "1." pass;
// "+5", ".5" and "1e5" don't and take the slower rules of the callers.
bool IsPlainNumberText(std::wstring_view t) {
  size_t i = 0;
  if (i < t.size() && t[i] == L'-') ++i;
  if (i >= t.size() || !IsDigitW(t[i])) return false;
  int dots = 0;
  for (++i; i < t.size(); ++i) {
    if (t[i] == L'.') {
      if (++dots > 1) return false;
    } else if (!IsDigitW(t[i])) {
      return false;
    }
  }
  return true;
}

static size_t SkipCSpace(std::wstring_view t) {
  size_t i = 0;
  while (i < t.size() && (t[i] == L' ' || (t[i] >= 9 && t[i] <= 13))) ++i;
  return i;
}

// Skips leading spaces and control characters, takes one sign and stops at the first non-digit.
// "12.7" gives 12, and text without digits gives 0.
int64_t DecimalInt64Text(std::wstring_view t) {
  size_t i = 0;
  while (i < t.size() && t[i] <= 0x20) ++i;
  bool neg = false;
  if (i < t.size() && (t[i] == L'+' || t[i] == L'-')) neg = t[i++] == L'-';
  uint64_t v = 0;
  // The negative limit is one higher so that -9223372036854775808 is read exactly; its magnitude
  // fits only in the unsigned accumulator.
  const uint64_t limit = neg ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
  bool over = false;
  for (; i < t.size() && IsDigitW(t[i]); ++i) {
    if (over) continue;
    v = v * 10 + (t[i] - L'0');
    if (v > limit) over = true;
  }
  if (over) return neg ? INT64_MIN : INT64_MAX;
  return neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
}

int32_t AtoiText(std::wstring_view t) {
  std::wstring_view rest = t.substr(SkipCSpace(t));
  int64_t v = DecimalInt64Text(rest);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double AtofText(std::wstring_view t) {
  // wcstod needs a terminated text: short ones (every number) use the stack.
  wchar_t buf[128];
  // The strict comparison leaves one of the 128 slots for the terminator.
  if (t.size() < 128) {
    std::wmemcpy(buf, t.data(), t.size());
    buf[t.size()] = 0;
    return std::wcstod(buf, nullptr);
  }
  Text copy(t);
  return std::wcstod(copy.c_str(), nullptr);
}

// Reads up to the first non-hex character, with or without the prefix. Only the low 64 bits
// survive, so sixteen F digits give -1.
int64_t HexText(std::wstring_view t) {
  size_t i = 0;
  if (t.size() >= 2 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X')) i = 2;
  uint64_t v = 0;
  for (; i < t.size(); ++i) {
    wchar_t c = t[i];
    unsigned d;
    if (IsDigitW(c)) d = c - L'0';
    else if (c >= L'a' && c <= L'f') d = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F') d = c - L'A' + 10;
    else break;
    v = (v << 4) | d;
  }
  return static_cast<int64_t>(v);
}

static bool HasHexPrefix(std::wstring_view t) { return t.size() >= 2 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X'); }

// The range tests come before the cast because converting NaN or an out-of-range double to an
// integer is undefined. NaN becomes 0.
int32_t ClampToInt32(double v) {
  if (v != v) return 0;
  if (v >= 2147483647.0) return INT32_MAX;
  if (v <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int64_t ClampToInt64(double v) {
  if (v != v) return 0;
  // This constant rounds to 2^63 as a double, so whatever passes the test is below 2^63 and fits
  // the cast.
  if (v >= 9223372036854775807.0) return INT64_MAX;
  if (v <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<int64_t>(v);
}

// The order matters: plain numbers skip the evaluator, then an expression is tried, then a size
// text, then hex, and last the leading digits. An expression result is truncated and clamped,
// while a size keeps its low 32 bits, so a size of 4294967296 gives 0.
static int32_t TextToInt(std::wstring_view t) {
  if (IsPlainNumberText(t)) return AtoiText(t);
  Text z(t);
  double v = 0;
  if (EvaluateExpression(z.c_str(), nullptr, &v) == kExprOk) return ClampToInt32(std::trunc(v));
  int64_t size = ParseSizeText(t);
  if (size != -1) return static_cast<int32_t>(static_cast<uint32_t>(size));
  if (HasHexPrefix(t)) return static_cast<int32_t>(static_cast<uint32_t>(HexText(t)));
  return AtoiText(t);
}

static int64_t TextToInt64Plain(std::wstring_view t) { return HasHexPrefix(t) ? HexText(t) : DecimalInt64Text(t); }

// Unlike TextToInt, this does not try expressions. A result of -1 from ParseSizeText means the
// text is not a size.
static int64_t TextToInt64(std::wstring_view t) {
  if (IsPlainNumberText(t)) return TextToInt64Plain(t);
  int64_t size = ParseSizeText(t);
  if (size == -1) return TextToInt64Plain(t);
  return size;
}

static double TextToDouble(std::wstring_view t) {
  if (IsPlainNumberText(t)) return AtofText(t);
  int64_t size = ParseSizeText(t);
  if (size != -1) return static_cast<double>(size);
  return AtofText(t);
}

// True is "真", "1" or "true" in any case, after trimming spaces, control characters and the
// ideographic space. The length test keeps longer words that begin with "true" from matching.
static int32_t TextToBool(std::wstring_view t) {
  auto trimmed = [](wchar_t c) { return c <= 0x20 || c == 0x3000; };
  size_t b = 0, e = t.size();
  while (b < e && trimmed(t[b])) ++b;
  while (e > b && trimmed(t[e - 1])) --e;
  std::wstring_view s = t.substr(b, e - b);
  if (s == L"真" || s == L"1") return 1;
  return s.size() == 4 && MatchAtNoCase(s, 0, L"true") ? 1 : 0;
}

// Reads the node's text into a small reusable buffer for the text rules.
static std::wstring_view NodeText(const JsonNode* n, Text& buffer) {
  JsonNode::TextOf(n, buffer);
  return buffer;
}

// A 64-bit integer keeps its low 32 bits while a double is clamped: 4294967297 gives 1 as an
// integer but INT32_MAX as a double. A null node and kinds without a case, such as objects, arrays
// and bytes, give def.
int32_t JsonNode::ToInt(const JsonNode* n, int32_t def) {
  if (!n) return def;
  switch (Kind(n)) {
    case kJsonBool: return Payload(n)[0] ? 1 : 0;
    case kJsonInt: return Int32Of(n);
    case kJsonInt64:
    case kJsonIntPtr: return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(Int64Of(n))));
    case kJsonDouble: return ClampToInt32(DoubleOf(n));
    case kJsonText: {
      Text buf;
      return TextToInt(NodeText(n, buf));
    }
    default: return def;
  }
}

int64_t JsonNode::ToInt64Plain(const JsonNode* n) {
  if (!n) return 0;
  switch (Kind(n)) {
    case kJsonBool: return Payload(n)[0] ? 1 : 0;
    case kJsonInt: return Int32Of(n);
    case kJsonInt64:
    case kJsonIntPtr: return Int64Of(n);
    case kJsonDouble: return ClampToInt64(DoubleOf(n));
    case kJsonText: {
      Text buf;
      return TextToInt64Plain(NodeText(n, buf));
    }
    default: return 0;
  }
}

// Differs from ToInt64Plain for text only, where size texts are understood as well.
int64_t JsonNode::ToInt64(const JsonNode* n) {
  if (n && Kind(n) == kJsonText) {
    Text buf;
    return TextToInt64(NodeText(n, buf));
  }
  return ToInt64Plain(n);
}

double JsonNode::ToDouble(const JsonNode* n, double def) {
  if (!n) return def;
  switch (Kind(n)) {
    case kJsonBool: return Payload(n)[0] ? 1 : 0;
    case kJsonInt: return Int32Of(n);
    case kJsonInt64:
    case kJsonIntPtr: return static_cast<double>(Int64Of(n));
    case kJsonDouble: return DoubleOf(n);
    case kJsonText: {
      Text buf;
      return TextToDouble(NodeText(n, buf));
    }
    default: return def;
  }
}

// Numbers count as true only when they equal 1, so 2 is false, whereas a stored bool is true for
// any nonzero byte.
int32_t JsonNode::ToBool(const JsonNode* n, int32_t def) {
  if (!n) return def;
  switch (Kind(n)) {
    case kJsonBool: return Payload(n)[0] ? 1 : 0;
    case kJsonInt: return Int32Of(n) == 1;
    case kJsonInt64:
    case kJsonIntPtr: return Int64Of(n) == 1;
    case kJsonDouble: return DoubleOf(n) == 1.0;
    case kJsonText: {
      Text buf;
      return TextToBool(NodeText(n, buf));
    }
    default: return def;
  }
}

// ---------------------------------------------------------------------------
// Double text rule ("%.15G" made exact, independent of the C runtime).

void AppendDoubleText(Text& out, double v) {
  // Tiny values of either sign, including -0.0 and 0.000001 itself, print as a bare 0. NaN fails
  // both comparisons and reaches the next test.
  if (v >= -0.000001 && v <= 0.000001) {
    out += L'0';
    return;
  }
  if (std::isnan(v)) {
    out += std::signbit(v) ? L"-NAN" : L"NAN";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? L"-INF" : L"INF";
    return;
  }
  char buf[64];
  // One digit plus 14 decimals gives 15 significant digits. The exponent is read from this rounded
  // text, not from v, so 999999999999999.875 rounds up to exponent 15 and prints as "1E+15".
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
  std::string_view sci(buf, r.ptr - buf);
  size_t e = sci.find('e');
  int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  std::string s;
  if (exponent < -4 || exponent >= 15) {
    std::string mant(sci.substr(0, e));
    if (mant.find('.') != std::string::npos) {
      while (mant.back() == '0') mant.pop_back();
      if (mant.back() == '.') mant.pop_back();
    }
    char exp[8];
    int a = exponent < 0 ? -exponent : exponent;
    std::snprintf(exp, sizeof exp, "E%c%02d", exponent < 0 ? '-' : '+', a);
    s = mant + exp;
  } else {
    char fbuf[64];
    // The decimals are chosen to keep 15 significant digits: 1234.5 has exponent 3, so 11 decimals
    // are written and the zeros then trimmed to "1234.5". With exponent 14 there is no dot, and
    // the test below protects the integer's own zeros.
    auto f = std::to_chars(fbuf, fbuf + sizeof fbuf, v, std::chars_format::fixed, 14 - exponent);
    s.assign(fbuf, f.ptr - fbuf);
    if (s.find('.') != std::string::npos) {
      while (s.back() == '0') s.pop_back();
      if (s.back() == '.') s.pop_back();
    }
  }
  for (char c : s) out += static_cast<wchar_t>(c);
}

Text DoubleToText(double v) {
  Text t;
  AppendDoubleText(t, v);
  return t;
}

// ---------------------------------------------------------------------------
// Base64.

static const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

Text Base64Encode(const uint8_t* data, size_t size) {
  Text out;
  out.reserve((size + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= size; i += 3) {
    uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += kB64[v & 63];
  }
  // One leftover byte yields two characters and two pads: 0x41 becomes "QQ==". Two leftover bytes
  // yield three characters and one pad.
  if (size - i == 1) {
    uint32_t v = data[i] << 16;
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += L"==";
  } else if (size - i == 2) {
    uint32_t v = (data[i] << 16) | (data[i + 1] << 8);
    out += kB64[v >> 18];
    out += kB64[(v >> 12) & 63];
    out += kB64[(v >> 6) & 63];
    out += L'=';
  }
  return out;
}

ByteBuffer Base64Decode(std::wstring_view text) {
  ByteBuffer out;
  out.reserve(text.size() / 4 * 3 + 3);
  uint32_t acc = 0;
  int bits = 0;
  for (wchar_t c : text) {
    if (c == L'\r' || c == L'\n') continue;
    if (c == L'=') break;
    uint32_t d = 0;  // characters outside the alphabet count as 0
    if (c >= L'A' && c <= L'Z') d = c - L'A';
    else if (c >= L'a' && c <= L'z') d = c - L'a' + 26;
    else if (c >= L'0' && c <= L'9') d = c - L'0' + 52;
    else if (c == L'+') d = 62;
    else if (c == L'/') d = 63;
    acc = (acc << 6) | d;
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      // The cast drops bits already written, so acc may overflow harmlessly. "QQ" leaves acc at
      // 0x410 with 12 bits, giving 0x41; the 4 spare bits are discarded.
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Paths.

namespace {
// Reads the path step by step, calling onStep(step) for each; onStep returns
// false to stop early. Returns whether the whole path was well formed (an
// early stop counts as well formed).
template <typename OnStep>
bool ForEachPathStep(std::wstring_view path, JsonPathStep& step, OnStep onStep, bool* stopped, size_t* count) {
  // The name buffer is reused and cleared after each step, so onStep must copy whatever it keeps.
  // "list[2].name" yields name "list", index 2, name "name"; the dot after the bracket finds an
  // empty buffer and emits nothing, just as "a..b" yields only two steps.
  Text& cur = step.name;
  cur.clear();
  bool inBracket = false;
  *stopped = false;
  *count = 0;
  auto emit = [&](bool isIndex, int32_t index) {
    step.isIndex = isIndex;
    step.index = index;
    ++*count;
    if (!onStep(step)) *stopped = true;
    cur.clear();
    return !*stopped;
  };
  for (size_t i = 0; i < path.size(); ++i) {
    wchar_t c = path[i];
    if (c == L'\\' && i + 1 < path.size()) {
      wchar_t n = path[i + 1];
      // An escaped dot, bracket or backslash joins the current text without acting as a separator,
      // so "a\.b" is one name, "a.b".
      if (n == L'.' || n == L'[' || n == L']' || n == L'\\') {
        cur += n;
        ++i;
        continue;
      }
      cur += c;  // stays, the next character is read normally
      continue;
    }
    if (!inBracket && (c == L'.' || c == L'[')) {
      if (!cur.empty() && !emit(false, 0)) return true;
      cur.clear();
      inBracket = c == L'[';
    } else if (inBracket && c == L']') {
      // Trailing blanks inside the brackets are ignored, but a leading blank, a sign or empty
      // brackets make the path malformed. Steps emitted earlier have already been delivered by
      // then.
      size_t e = cur.size();
      while (e > 0 && (cur[e - 1] <= 0x20 || cur[e - 1] == 0x3000)) --e;
      if (e == 0) return false;
      for (size_t k = 0; k < e; ++k)
        if (!IsDigitW(cur[k])) return false;
      int32_t index = AtoiText(std::wstring_view(cur).substr(0, e));
      inBracket = false;
      if (!emit(true, index)) return true;
    } else {
      cur += c;
    }
  }
  // A path ending right after an opening bracket is accepted without a further step; one ending
  // inside an index is malformed.
  if (inBracket) return cur.empty();
  if (!cur.empty()) emit(false, 0);
  return true;
}
}  // namespace

// Appends to steps without clearing it, and a false result can leave the steps read before the
// error. An empty path is false because it has no step.
bool JsonNode::ParsePathSteps(std::wstring_view path, std::vector<JsonPathStep>& steps) {
  JsonPathStep step;
  bool stopped;
  size_t count;
  bool ok = ForEachPathStep(path, step, [&](const JsonPathStep& s) {
    steps.push_back(s);
    return true;
  }, &stopped, &count);
  return ok && count > 0;
}

// The result still belongs to the tree, so the caller must not free it. The root is an object, so
// a path that starts with an index finds nothing.
JsonNode* JsonNode::FindByPath(const JsonMembers* members, std::wstring_view path) {
  if (!members) return nullptr;
  const JsonMembers* obj = members;
  const JsonElements* arr = nullptr;
  JsonNode* node = nullptr;
  bool failed = false;
  JsonPathStep step;
  bool stopped;
  size_t count;
  // Walks while reading: no step list is built.
  bool ok = ForEachPathStep(path, step, [&](const JsonPathStep& s) {
    node = nullptr;
    if (s.isIndex) {
      if (arr && s.index >= 0 && static_cast<size_t>(s.index) < arr->size()) node = reinterpret_cast<JsonNode*>((*arr)[s.index]);
    } else if (obj) {
      if (const intptr_t* v = obj->Find(s.name)) node = reinterpret_cast<JsonNode*>(*v);
    }
    // At most one of obj and arr is set after each step. Both stay null after a scalar, so any
    // further step fails, as does an index on an object or a name on an array.
    obj = nullptr;
    arr = nullptr;
    if (!node) {
      failed = true;
      return false;
    }
    if (Kind(node) == kJsonObject) obj = ObjectOf(node);
    else if (Kind(node) == kJsonArray) arr = ArrayOf(node);
    return true;
  }, &stopped, &count);
  // A separate failed flag is needed because stopping early still reports a well-formed path. A
  // path that turns malformed later gives null even if its earlier steps matched.
  if (!ok || failed || count == 0) return nullptr;
  return node;
}

}  // namespace zem
