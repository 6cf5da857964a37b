// The JSON text parser: standard JSON plus "//" and "/* */" comments; in
// lenient mode also full-width brackets, colon and comma, optional and
// trailing commas. The first error is written into the caller's error
// object ("错误信息", "错误位置", "出错行数", "代码位置").
//
// Beyond the plain grammar: numbers may carry an exponent ("1E+20", which
// the printer writes), nesting is limited to kJsonMaxDepth levels, and a
// nested container cut off by the end of the text is an error.
#include <cstring>

#include "engine/foundation/json/json_document.h"
#include "engine/foundation/text/text_utils.h"

namespace zem {
namespace JsonText {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_JSONJiChuLei;
using rg_TolvarMoKuai_json::rg_JSONWenJianLiu;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;

namespace {

// Site tags of the failing checks.
namespace tag {
const wchar_t kEmpty[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E01";
const wchar_t kOnlyBlanks[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E02";
const wchar_t kNoOpenBrace[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E03";
const wchar_t kNoOpenBracket[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E04";
const wchar_t kEndBeforeMember[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E05";
const wchar_t kEndBeforeElement[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E06";
const wchar_t kBadName[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E07";
const wchar_t kEndAfterName[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E08";
const wchar_t kNoColon[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E09";
const wchar_t kBadValueKind[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E0A";
const wchar_t kBadElementKind[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E0B";
const wchar_t kBadText[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E0C";
const wchar_t kBadElementText[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E0D";
const wchar_t kBadBool[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E0E";
const wchar_t kBadNull[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E0F";
const wchar_t kEndAfterValue[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E10";
const wchar_t kEndAfterElement[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E11";
const wchar_t kNoComma[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E12";
const wchar_t kEndAfterComma[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E13";
const wchar_t kEndAfterElementComma[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E14";
const wchar_t kTrailingComma[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E15";
const wchar_t kTrailingElementComma[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E16";
const wchar_t kTooDeep[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E17";
const wchar_t kNoMemory[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E18";
const wchar_t kTooLong[] = L"4B7E2C19-0A01-4F3D-8E21-6C5A9D0B1E19";
}  // namespace tag

constexpr wchar_t kFullOpenBrace = 0xFF5B, kFullCloseBrace = 0xFF5D, kFullOpenBracket = 0xFF3B,
                  kFullCloseBracket = 0xFF3D, kFullColon = 0xFF1A, kFullComma = 0xFF0C;

struct Ctx {
  rg_JSONJiChuLei* eventDoc;
  rg_JSONWenJianLiu* feed;
  const Text& text;
  int32_t len;
  int32_t lenient;
  int32_t& line;
  rg_HaXiBiao7* error;
  Text scratch;  // reused buffer for text values
};

int32_t Fail(Ctx& c, const wchar_t* message, int32_t pos, int32_t line, const wchar_t* site) {
  if (c.error) {
    c.error->SetText(L"错误信息", message);
    c.error->SetInt(L"错误位置", pos);
    c.error->SetInt(L"出错行数", line);
    c.error->SetText(L"代码位置", site);
  }
  if (c.eventDoc && c.eventDoc->OnParseError.IsBound())
    c.eventDoc->OnParseError.Raise(c.eventDoc, c.text, Text(message), pos, line, Text(site));
  return -1;
}

// First significant position; -1 at the end; len when a comment runs out.
int32_t SkipBlanks(Ctx& c, int32_t p) {
  const wchar_t* t = c.text.data();
  while (p < c.len) {
    wchar_t ch = t[p];
    if (ch == L' ' || ch == L'\t' || ch == L'\r' || ch == L'\n') {
      if (ch == L'\n') ++c.line;
      ++p;
    } else if (ch == L'/' && p + 1 < c.len && t[p + 1] == L'/') {
      const wchar_t* nl = std::wmemchr(t + p + 2, L'\n', c.len - p - 2);
      if (!nl) return c.len;
      p = static_cast<int32_t>(nl - t);  // the LF is skipped as a blank
    } else if (ch == L'/' && p + 1 < c.len && t[p + 1] == L'*') {
      int32_t k = p + 2;
      while (k + 1 < c.len && !(t[k] == L'*' && t[k + 1] == L'/')) {
        if (t[k] == L'\n') ++c.line;
        ++k;
      }
      if (k + 1 >= c.len) {
        if (k < c.len && t[k] == L'\n') ++c.line;
        return c.len;
      }
      p = k + 2;
    } else {
      return p;
    }
  }
  return -1;
}

bool AtEnd(Ctx& c, int32_t p) { return p < 0 || p >= c.len; }
bool IsDigit(wchar_t ch) { return ch >= L'0' && ch <= L'9'; }

// The run of "-", "." and digits, extended by an exponent when the run is a
// well-formed number. Returns the end; *kind gets Int, Double or IntPtr.
int32_t ScanNumber(Ctx& c, int32_t p, JsonKind* kind) {
  const wchar_t* t = c.text.data();
  int32_t e = p;
  while (e < c.len && (t[e] == L'-' || t[e] == L'.' || IsDigit(t[e]))) ++e;
  std::wstring_view run(t + p, e - p);
  bool valid = IsPlainNumberText(run);
  bool exponent = false;
  if (valid && e < c.len && (t[e] == L'e' || t[e] == L'E')) {
    int32_t k = e + 1;
    if (k < c.len && (t[k] == L'+' || t[k] == L'-')) ++k;
    if (k < c.len && IsDigit(t[k])) {
      while (k < c.len && IsDigit(t[k])) ++k;
      e = k;
      exponent = true;
    }
  }
  if (kind) {
    if (!valid) *kind = kJsonIntPtr;
    else if (exponent || run.find(L'.') != std::wstring_view::npos) *kind = kJsonDouble;
    else *kind = run.size() < (run[0] == L'-' ? 11u : 10u) ? kJsonInt : kJsonIntPtr;
  }
  return e;
}

// Skips only tab, LF, CR and space (no comments) and classifies the value.
int32_t PeekValueKind(Ctx& c, int32_t p, JsonKind* kind, int32_t* valuePos) {
  const wchar_t* t = c.text.data();
  while (p < c.len && (t[p] == L' ' || t[p] == L'\t' || t[p] == L'\r' || t[p] == L'\n')) {
    if (t[p] == L'\n') ++c.line;
    ++p;
  }
  *valuePos = p;
  if (p >= c.len) return -1;
  wchar_t ch = t[p];
  if (ch == L'"') *kind = kJsonText;
  else if (ch == L'-' || IsDigit(ch)) ScanNumber(c, p, kind);
  else if (ch == L't' || ch == L'T' || ch == L'f' || ch == L'F') *kind = kJsonBool;
  else if (ch == L'n' || ch == L'N') *kind = kJsonNull;
  else if (ch == L'[') *kind = kJsonArray;
  else if (ch == L'{') *kind = kJsonObject;
  else {
    *kind = kJsonNoKind;
    return -1;
  }
  return 0;
}

int HexDigit(wchar_t ch) {
  if (IsDigit(ch)) return ch - L'0';
  if (ch >= L'a' && ch <= L'f') return ch - L'a' + 10;
  if (ch >= L'A' && ch <= L'F') return ch - L'A' + 10;
  return -1;
}

int32_t ReadString(Ctx& c, int32_t p, Text& out) {
  out.clear();
  p = SkipBlanks(c, p);
  if (AtEnd(c, p) || c.text[p] != L'"') return -1;
  const wchar_t* t = c.text.data();
  bool pending = false;
  for (int32_t i = p + 1; i < c.len; ++i) {
    wchar_t ch = t[i];
    if (!pending) {
      if (ch == L'"') return i + 1;
      if (ch != L'\\') {
        // Append the run up to the next quote or backslash in one step.
        int32_t k = i + 1;
        while (k < c.len && t[k] != L'"' && t[k] != L'\\') ++k;
        out.append(t + i, k - i);
        i = k - 1;
        continue;
      }
      out += ch;
      pending = true;
      continue;
    }
    pending = false;
    switch (ch) {
      case L'\\': break;  // the first backslash stays for both
      case L'r': case L'R': out.back() = L'\r'; break;
      case L'n': case L'N': out.back() = L'\n'; break;
      case L't': case L'T': out.back() = L'\t'; break;
      case L'"': out.back() = L'"'; break;
      case L'/': out.back() = L'/'; break;
      case L'u': {
        if (i + 4 >= c.len) break;  // fewer than four follow: the u is dropped
        int v = 0;
        bool hex = true;
        for (int k = 1; k <= 4; ++k) {
          int d = HexDigit(t[i + k]);
          if (d < 0) hex = false;
          v = v * 16 + (d < 0 ? 0 : d);
        }
        if (hex && v != 0) {
          out.back() = static_cast<wchar_t>(v);
          i += 4;
        } else {
          out += L'u';  // kept literally; the four characters are read normally
        }
        break;
      }
      default:
        // Any other escaped character is dropped; the backslash stays.
        break;
    }
  }
  return -1;
}

int32_t ReadBool(Ctx& c, int32_t p, int32_t* value) {
  p = SkipBlanks(c, p);
  if (AtEnd(c, p)) return -1;
  if (MatchAtNoCase(c.text, p, L"true")) {
    *value = 1;
    return p + 4;
  }
  if (MatchAtNoCase(c.text, p, L"false")) {
    *value = 0;
    return p + 5;
  }
  return -1;
}

JsonNode* NumberNode(Ctx& c, int32_t p, JsonKind kind, int32_t* end) {
  JsonKind k;
  *end = ScanNumber(c, p, &k);
  std::wstring_view run(c.text.data() + p, *end - p);
  if (kind == kJsonInt) return JsonNode::NewInt(AtoiText(run));
  if (kind == kJsonDouble) return JsonNode::NewDouble(AtofText(run));
  return JsonNode::NewIntPtr(DecimalInt64Text(run));
}

int32_t ParseObjectAt(Ctx& c, int32_t start, JsonMembers& members, int depth);
int32_t ParseArrayAt(Ctx& c, int32_t start, JsonElements& elements, int depth);

// Reads the value at valuePos into a new node. Returns the end position or
// -1 (error written). inArray selects the array's messages.
int32_t ReadValue(Ctx& c, JsonKind kind, int32_t valuePos, int32_t afterColon, int32_t lineThen, bool inArray,
                  int depth, JsonNode** out) {
  *out = nullptr;
  int32_t end = -1;
  switch (kind) {
    case kJsonInt:
    case kJsonDouble:
    case kJsonIntPtr: *out = NumberNode(c, valuePos, kind, &end); break;
    case kJsonText: {
      Text& s = c.scratch;
      end = ReadString(c, valuePos, s);
      if (end < 0)
        return Fail(c, inArray ? L"解析辅助_获取文本内容" : L"获取文本内容 失败!", valuePos, lineThen,
                    inArray ? tag::kBadElementText : tag::kBadText);
      *out = JsonNode::NewText(s);
      break;
    }
    case kJsonBool: {
      int32_t v = 0;
      end = ReadBool(c, valuePos, &v);
      if (end < 0) return Fail(c, L"解析逻辑值 失败!", inArray ? valuePos : afterColon, lineThen, tag::kBadBool);
      *out = JsonNode::NewBool(v);
      break;
    }
    case kJsonNull:
      if (!MatchAtNoCase(c.text, valuePos, L"null"))
        return Fail(c, L"可能是null,但是null对不上...", valuePos, c.line, tag::kBadNull);
      end = valuePos + 4;
      *out = JsonNode::NewNull();
      break;
    case kJsonObject:
    case kJsonArray: {
      if (depth + 1 > kJsonMaxDepth) return Fail(c, L"嵌套层数太多,无法继续解析!", valuePos, c.line, tag::kTooDeep);
      JsonNode* n = kind == kJsonObject ? JsonNode::NewObject() : JsonNode::NewArray();
      if (!n) return Fail(c, L"内存不足!", valuePos, c.line, tag::kNoMemory);
      int32_t r = kind == kJsonObject ? ParseObjectAt(c, valuePos, *JsonNode::ObjectOf(n), depth + 1)
                                      : ParseArrayAt(c, valuePos, *JsonNode::ArrayOf(n), depth + 1);
      if (r < 0) {
        JsonNode::Free(n);
        return -1;
      }
      *out = n;
      // A nested container cut off by the end of the text: the enclosing
      // level then reports the missing bracket.
      return r == 0 ? c.len : r;
    }
    default: return -1;
  }
  if (!*out) return Fail(c, L"内存不足!", valuePos, c.line, tag::kNoMemory);
  return end;
}

void Progress(Ctx& c, int32_t p) {
  if (c.eventDoc && c.eventDoc->OnParseProgress.IsBound())
    c.eventDoc->OnParseProgress.Raise(c.eventDoc, c.len ? p * 100.0 / c.len : 100.0);
}

// Entry checks shared by both parsers. Returns the first significant
// position, or -1 (error written).
int32_t Begin(Ctx& c, int32_t start) {
  if (c.len == 0) return Fail(c, L"是空文本,不是JSON", start, c.line, tag::kEmpty);
  int32_t lineThen = c.line;
  int32_t p = SkipBlanks(c, start);
  if (AtEnd(c, p)) return Fail(c, L"是空文本,或者是文本不足,无法继续解析", start, lineThen, tag::kOnlyBlanks);
  return p;
}

int32_t ParseObjectAt(Ctx& c, int32_t start, JsonMembers& members, int depth) {
  int32_t entryLine = c.line;
  int32_t p = Begin(c, start);
  if (p < 0) return -1;
  wchar_t open = c.text[p];
  if (!(open == L'{' || (c.lenient && open == kFullOpenBrace)))
    return Fail(c, L"当前JSON数据非对象类型!通俗易懂的说就是开头不是\"{\"", start, entryLine, tag::kNoOpenBrace);
  ++p;
  const wchar_t* t = c.text.data();
  Text name;
  for (;;) {
    if (p >= c.len) return 0;
    Progress(c, p);
    if (c.feed) p = c.feed->Refill(c.text, p);
    int32_t lineThen = c.line;
    int32_t q = SkipBlanks(c, p);
    if (AtEnd(c, q)) return Fail(c, L"数据不足 无法解答!", p, lineThen, tag::kEndBeforeMember);
    p = q;
    if (t[p] == L'}' || (c.lenient && t[p] == kFullCloseBrace)) return p + 1;
    int32_t nameLine = c.line;
    lineThen = c.line;
    int32_t afterName = ReadString(c, p, name);
    if (afterName < 0) return Fail(c, L"获取 {对象} 主键名称失败..", p, lineThen, tag::kBadName);
    lineThen = c.line;
    q = SkipBlanks(c, afterName);
    if (AtEnd(c, q)) return Fail(c, L"数据不足 无法解答!", afterName, lineThen, tag::kEndAfterName);
    if (!(t[q] == L':' || (c.lenient && t[q] == kFullColon))) return Fail(c, L"缺少 \":\"", q, c.line, tag::kNoColon);
    int32_t afterColon = q + 1;
    lineThen = c.line;
    JsonKind kind;
    int32_t valuePos;
    if (PeekValueKind(c, afterColon, &kind, &valuePos) < 0)
      return Fail(c, L"获取值类型失败!", afterColon, lineThen, tag::kBadValueKind);
    JsonNode* node = nullptr;
    int32_t end = ReadValue(c, kind, valuePos, afterColon, lineThen, false, depth, &node);
    if (end < 0) return -1;
    intptr_t& slot = members.GetOrInsert(name);
    JsonNode::Free(reinterpret_cast<JsonNode*>(slot));  // the later duplicate wins
    slot = reinterpret_cast<intptr_t>(node);
    if (c.eventDoc && c.eventDoc->OnMemberParsed.IsBound()) {
      rg_HaXiBiao7 view = rg_HaXiBiao7::MakeView(&members, c.eventDoc->lock);
      c.eventDoc->OnMemberParsed.Raise(c.eventDoc, &view, name, nameLine);
    }
    lineThen = c.line;
    q = SkipBlanks(c, end);
    if (AtEnd(c, q))
      return Fail(c, L"文本不足,无法继续解析!并且缺少 \"}\"", end, lineThen, tag::kEndAfterValue);
    if (t[q] == L',' || (c.lenient && t[q] == kFullComma)) {
      lineThen = c.line;
      int32_t r = SkipBlanks(c, q + 1);
      if (AtEnd(c, r))
        return Fail(c, L"对象尾部多了一个逗号,并且缺少 \"}\"", q + 1, lineThen, tag::kEndAfterComma);
      if (!c.lenient && t[r] == L'}') return Fail(c, L"对象尾部多了一个逗号!", q + 1, lineThen, tag::kTrailingComma);
      p = r;
      continue;
    }
    if (!c.lenient && t[q] != L'}') return Fail(c, L"缺少逗号!", q, c.line, tag::kNoComma);
    p = q;
  }
}

int32_t ParseArrayAt(Ctx& c, int32_t start, JsonElements& elements, int depth) {
  int32_t p = Begin(c, start);
  if (p < 0) return -1;
  wchar_t open = c.text[p];
  if (!(open == L'[' || (c.lenient && open == kFullOpenBracket)))
    return Fail(c, L"不是以 \"[\" 开头!", p, c.line, tag::kNoOpenBracket);
  ++p;
  const wchar_t* t = c.text.data();
  for (;;) {
    if (p >= c.len) return 0;
    Progress(c, p);
    if (c.feed) p = c.feed->Refill(c.text, p);
    int32_t lineThen = c.line;
    int32_t q = SkipBlanks(c, p);
    if (AtEnd(c, q)) return Fail(c, L"数据不足 无法解答", p, lineThen, tag::kEndBeforeElement);
    p = q;
    if (t[p] == L']' || (c.lenient && t[p] == kFullCloseBracket)) return p + 1;
    int32_t elementLine = c.line;
    lineThen = c.line;
    JsonKind kind;
    int32_t valuePos;
    if (PeekValueKind(c, p, &kind, &valuePos) < 0) return Fail(c, L"值的类型出错", p, lineThen, tag::kBadElementKind);
    JsonNode* node = nullptr;
    int32_t end = ReadValue(c, kind, valuePos, p, lineThen, true, depth, &node);
    if (end < 0) return -1;
    elements.push_back(reinterpret_cast<intptr_t>(node));
    if (c.eventDoc && c.eventDoc->OnElementParsed.IsBound()) {
      rg_ShuZuLei3 view = rg_ShuZuLei3::MakeView(&elements, c.eventDoc->lock);
      c.eventDoc->OnElementParsed.Raise(c.eventDoc, &view, static_cast<int32_t>(elements.size() - 1), elementLine);
    }
    lineThen = c.line;
    q = SkipBlanks(c, end);
    if (AtEnd(c, q))
      return Fail(c, L"文本不足,无法继续解析!并且缺少 \"]\"", end, lineThen, tag::kEndAfterElement);
    if (t[q] == L',' || (c.lenient && t[q] == kFullComma)) {
      lineThen = c.line;
      int32_t r = SkipBlanks(c, q + 1);
      if (AtEnd(c, r))
        return Fail(c, L"数组尾部多了一个逗号,并且少了 \"]\"", q + 1, lineThen, tag::kEndAfterElementComma);
      if (!c.lenient && t[r] == L']')
        return Fail(c, L"数组尾部多了一个逗号!", q + 1, lineThen, tag::kTrailingElementComma);
      p = r;
      continue;
    }
    if (!c.lenient && t[q] != L']') return Fail(c, L"缺少逗号!", q, c.line, tag::kNoComma);
    p = q;
  }
}

// Positions are int32: longer texts are refused instead of overflowing them.
constexpr size_t kMaxTextUnits = 0x7FFFFFF0;

int32_t TooLong(rg_JSONJiChuLei* eventDoc, const Text& text, int32_t& line, rg_HaXiBiao7* error) {
  Ctx c{eventDoc, nullptr, text, 0, 0, line, error};
  return Fail(c, L"文本太长,无法解析!", 0, line, tag::kTooLong);
}

}  // namespace

int32_t ParseObject(rg_JSONJiChuLei* eventDoc, rg_JSONWenJianLiu* feed, const Text& text, int32_t start,
                    rg_HaXiBiao7& target, int32_t lenient, int32_t& line, rg_HaXiBiao7* error) {
  if (text.size() > kMaxTextUnits) return TooLong(eventDoc, text, line, error);
  Ctx c{eventDoc, feed, text, static_cast<int32_t>(text.size()), lenient, line, error};
  return ParseObjectAt(c, start, target.EnsureStorage(), 0);
}

int32_t ParseArray(rg_JSONJiChuLei* eventDoc, rg_JSONWenJianLiu* feed, const Text& text, int32_t start,
                   rg_ShuZuLei3& target, int32_t lenient, int32_t& line, rg_HaXiBiao7* error) {
  if (text.size() > kMaxTextUnits) return TooLong(eventDoc, text, line, error);
  Ctx c{eventDoc, feed, text, static_cast<int32_t>(text.size()), lenient, line, error};
  return ParseArrayAt(c, start, target.EnsureStorage(), 0);
}

}  // namespace JsonText
}  // namespace zem

namespace rg_TolvarMoKuai_json {

using zem::Text;

// The documents' Parse: the parser calls the documents, never the other way.

int32_t rg_HaXiBiao7::Parse(std::wstring_view text, int32_t lenient, rg_HaXiBiao7* error) {
  Clear();
  Text t(text);
  int32_t line = 1;
  rg_JSONWenJianLiu feed;
  feed.SetOmitted(true);
  if (zem::JsonText::ParseObject(this, &feed, t, 0, *this, lenient, line, error) == -1) {
    Clear();
    return 0;
  }
  return 1;
}

int32_t rg_ShuZuLei3::Parse(std::wstring_view text, int32_t lenient, rg_HaXiBiao7* error) {
  Clear();
  Text t(text);
  int32_t line = 1;
  rg_JSONWenJianLiu feed;
  feed.SetOmitted(true);
  if (zem::JsonText::ParseArray(this, &feed, t, 0, *this, lenient, line, error) == -1) {
    Clear();
    return 0;
  }
  return 1;
}

}  // namespace rg_TolvarMoKuai_json
