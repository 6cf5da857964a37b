// Path text helpers (no system calls of their own; the program folder comes
// from the system utility functions).
#include "engine/textkit/files/paths.h"

#include <cwchar>

#include "engine/foundation/memory/sysutil.h"

namespace tolvar_file {

namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
bool IsBlank(wchar_t c) { return c < 33 || c == 0x3000; }

}  // namespace

void AppendBackslash(Text& path) {
  if (path.empty() || path.back() != L'\\') path.push_back(L'\\');
}

int IsValidFullPath(const Text& path) {
  const size_t n = path.size();
  const bool unc = n >= 2 && path[0] == L'\\' && path[1] == L'\\';
  const bool drive = n >= 2 && IsAsciiLetter(path[0]) && path[1] == L':';
  if (!unc && !drive) return 0;
  for (size_t i = 2; i < n; ++i) {
    switch (path[i]) {
      case L'"': case L'*': case L':': case L'<': case L'>': case L'?': case L'|':
        return 0;
      default:
        break;
    }
  }
  return 1;
}

void ToAbsolutePathInto(const Text& base, const Text& name, int convertSlashes, Text& out) {
  out.clear();
  if (name.empty()) return;
  if (!IsValidFullPath(base)) out = zem::GetProgramFolder();
  out.append(base);
  if (out.empty() || out.back() != L'\\') out.push_back(L'\\');
  for (wchar_t c : name) {
    const bool slash = c == L'/' || c == L'\\';
    if (slash && out.back() == L'\\') continue;
    if (c == L'/' && convertSlashes == 1) c = L'\\';
    out.push_back(c);
  }
}

Text ToAbsolutePath(const Text& base, const Text& name, int convertSlashes) {
  Text out;
  ToAbsolutePathInto(base, name, convertSlashes, out);
  return out;
}

Text GetParentFolder(const Text& path) {
  if (path.empty()) return Text();
  size_t end = path.size();
  if (path[end - 1] == L'\\') --end;  // pass over the path's own trailing backslash
  if (end == 0) return Text();
  const size_t pos = path.rfind(L'\\', end - 1);
  if (pos == Text::npos) return Text();
  return path.substr(0, pos + 1);
}

void SplitPath(const Text& path, Text& name, Text* folder) {
  name.clear();
  if (folder) folder->clear();
  // Segments are cut at every backslash; the text after the last one is a
  // segment only when it is not empty. name ends as the last segment and
  // folder as everything before it.
  size_t start = 0;
  size_t lastStart = Text::npos;
  for (size_t i = 0; i <= path.size(); ++i) {
    const bool atEnd = i == path.size();
    if (!atEnd && path[i] != L'\\') continue;
    if (!atEnd || i > start) lastStart = start;
    start = i + 1;
  }
  if (lastStart == Text::npos) return;
  size_t lastEnd = path.find(L'\\', lastStart);
  if (lastEnd == Text::npos) lastEnd = path.size();
  name.assign(path, lastStart, lastEnd - lastStart);
  if (folder) folder->assign(path, 0, lastStart);
}

void GetExtensionInto(const Text& fileName, Text& out) {
  out.clear();
  size_t i = fileName.size();
  while (i > 0) {
    const wchar_t c = fileName[i - 1];
    if (c == L'/' || c == L'\\') return;
    if (c == L'.') break;
    --i;
  }
  if (i == 0) return;  // no dot
  size_t b = i, e = fileName.size();
  while (b < e && IsBlank(fileName[b])) ++b;
  while (e > b && IsBlank(fileName[e - 1])) --e;
  out.reserve(e - b);
  for (size_t k = b; k < e; ++k) {
    wchar_t c = fileName[k];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
    out.push_back(c);
  }
}

Text GetExtension(const Text& fileName) {
  Text out;
  GetExtensionInto(fileName, out);
  return out;
}

int TextEndsWith(const Text& text, const Text& suffix, int caseSensitive) {
  if (suffix.empty()) return 1;
  if (suffix.size() > text.size()) return 0;
  const wchar_t* tail = text.c_str() + (text.size() - suffix.size());
  if (caseSensitive) return std::wmemcmp(tail, suffix.c_str(), suffix.size()) == 0 ? 1 : 0;
  return _wcsnicmp(tail, suffix.c_str(), suffix.size()) == 0 ? 1 : 0;
}

}  // namespace tolvar_file
