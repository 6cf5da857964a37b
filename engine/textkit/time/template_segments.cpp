// Template parsing for the date and timing texts (see template_segments.h).
#include "engine/textkit/time/template_segments.h"

namespace zem::time_internal {
namespace {

bool IsTrimmed(wchar_t c) { return c <= 0x20 || c == 0x3000; }

void AddSegment(std::vector<TemplateSegment>& out, Text& buffer, bool placeholder) {
  if (placeholder) {
    size_t b = 0, e = buffer.size();
    while (b < e && IsTrimmed(buffer[b])) ++b;
    while (e > b && IsTrimmed(buffer[e - 1])) --e;
    buffer = buffer.substr(b, e - b);
  }
  if (!buffer.empty()) {
    if (!placeholder && !out.empty() && !out.back().placeholder)
      out.back().text += buffer;
    else
      out.push_back({buffer, placeholder});
  }
  buffer.clear();
}

}  // namespace

std::vector<TemplateSegment> ParseTemplate(const Text& t, wchar_t open, wchar_t close) {
  std::vector<TemplateSegment> out;
  Text literal, name;
  bool inside = false;
  bool havePrev = false;
  wchar_t prev = 0;
  for (wchar_t c : t) {
    if (havePrev && prev == L'\\') {
      havePrev = false;
      Text& buf = inside ? name : literal;
      if (c == L'\\') continue;  // the backslash in the buffer stands for one
      wchar_t repl = 0;
      if (c == L'n') repl = L'\n';
      else if (c == L'r') repl = L'\r';
      else if (c == L't') repl = L'\t';
      else if (c == open) repl = open;
      else if (c == close) repl = close;
      if (repl) {
        if (!buf.empty()) buf.back() = repl;
        prev = c;
        havePrev = true;
        continue;
      }
    }
    if (!inside) {
      if (c == open) {
        AddSegment(out, literal, false);
        inside = true;
      } else {
        literal += c;
      }
    } else if (c == close) {
      inside = false;
      if (name.empty()) continue;  // "{}" adds nothing; prev stays as it was
      AddSegment(out, name, true);
    } else if (c == open && havePrev && prev == open) {
      Text one(1, open);
      AddSegment(out, one, false);
    } else {
      name += c;
    }
    prev = c;
    havePrev = true;
  }
  if (inside) {
    Text rest = Text(1, open) + name;
    AddSegment(out, rest, false);
  } else {
    AddSegment(out, literal, false);
  }
  return out;
}

}  // namespace zem::time_internal
