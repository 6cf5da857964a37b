// Text template parsing (see templates.h).
#include "engine/foundation/text/templates.h"

namespace rg_TolvarMoKuai_WenBenCaoZuo {

using zem::Text;

rg_w_WenBenMoBanLei::rg_w_WenBenMoBanLei() { segments.reserve(200); }

void rg_w_WenBenMoBanLei::ClearMembers() {
  segments.clear();
  kinds.clear();
  trimNames = 0;
}

static bool IsTrimmedUnit(wchar_t c) { return c <= 0x20 || c == 0x3000; }

void rg_w_WenBenMoBanLei::AddSegment(Text& text, bool isPlaceholder) {
  if (isPlaceholder && trimNames) {
    size_t b = 0, e = text.size();
    while (b < e && IsTrimmedUnit(text[b])) ++b;
    while (e > b && IsTrimmedUnit(text[e - 1])) --e;
    text = text.substr(b, e - b);
  }
  if (text.empty()) return;
  if (!isPlaceholder && !kinds.empty() && kinds.back() == 0) {
    segments.back() += text;
  } else {
    segments.push_back(text);
    kinds.push_back(isPlaceholder ? 1 : 0);
  }
  text.clear();
}

int rg_w_WenBenMoBanLei::Parse(std::wstring_view tpl, wchar_t open, wchar_t close) {
  segments.clear();
  kinds.clear();
  trimNames = 1;
  if (tpl.empty()) return 0;
  Text literal, name;
  bool inside = false;
  bool havePrev = false;
  wchar_t prev = 0;
  for (wchar_t c : tpl) {
    if (havePrev && prev == L'\\') {
      havePrev = false;
      if (c == L'\\') continue;  // the backslash already buffered stands for one
      wchar_t mapped = 0;
      if (c == L'n') mapped = L'\n';
      else if (c == L'r') mapped = L'\r';
      else if (c == L't') mapped = L'\t';
      else if (c == open || c == close) mapped = c;
      if (mapped) {
        Text& buf = inside ? name : literal;
        if (!buf.empty()) buf.back() = mapped;
        prev = c;
        havePrev = true;
        continue;
      }
    }
    if (!inside) {
      if (c == open) {
        AddSegment(literal, false);
        inside = true;
      } else {
        literal += c;
      }
    } else if (c == close) {
      inside = false;
      if (name.empty()) continue;  // "{}": nothing, previous character unchanged
      AddSegment(name, true);
      name.clear();
    } else if (c == open && havePrev && prev == open) {
      Text brace(1, open);
      AddSegment(brace, false);
    } else {
      name += c;
    }
    prev = c;
    havePrev = true;
  }
  if (inside) {
    Text rest(1, open);
    rest += name;
    AddSegment(rest, false);
  } else {
    AddSegment(literal, false);
  }
  return static_cast<int>(segments.size());
}

}  // namespace rg_TolvarMoKuai_WenBenCaoZuo
