// The file-association scan: extension keys name file types, file types
// name verbs, verbs name command lines; a command that runs a program by an
// absolute path registers every extension of its type.
#include "engine/indexing/rating/registered_types.h"

#include <set>

#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {

namespace {

// Both views, 64-bit first; a key present in both is listed twice.
void ListBothViews(const AssociationRegistry& registry, const Text& keyPath, TextArray& out) {
  registry.ListSubkeys(keyPath, out, zem::RegistryView::k64Bit);
  TextArray more;
  registry.ListSubkeys(keyPath, more, zem::RegistryView::k32Bit);
  out.insert(out.end(), more.begin(), more.end());
}

bool EndsWithExeNoCase(const Text& r) {
  if (r.size() < 4) return false;
  const wchar_t* tail = r.c_str() + r.size() - 4;
  return tail[0] == L'.' && zem::AsciiLower(tail[1]) == L'e' && zem::AsciiLower(tail[2]) == L'x' &&
         zem::AsciiLower(tail[3]) == L'e';
}

Text TrimBlanks(const Text& r) {
  // Blanks are the space, all control characters below it and the ideographic space U+3000.
  auto blank = [](wchar_t c) { return c <= 0x20 || c == 0x3000; };
  size_t begin = 0, end = r.size();
  while (begin < end && blank(r[begin])) ++begin;
  while (end > begin && blank(r[end - 1])) --end;
  return r.substr(begin, end - begin);
}

// A leading backslash or a drive with a backslash counts as absolute. A bare notepad.exe, or a
// text that still starts with a % variable, does not.
bool IsAbsoluteProgramPath(const Text& path) {
  if (path.empty()) return false;
  if (path[0] == L'\\') return true;
  return path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
}

// The first copy of each text keeps its place. insert copies the text into the set, so it can be
// moved out afterwards.
void RemoveDuplicates(TextArray& list) {
  std::set<Text> seen;
  TextArray kept;
  kept.reserve(list.size());
  for (Text& t : list)
    if (seen.insert(t).second) kept.push_back(std::move(t));
  list.swap(kept);
}

}  // namespace

// An opening quote protects spaces up to the closing one: "C:\A b\x.exe" "%1" gives C:\A b\x.exe.
// Without quotes a space ends the path only after .exe, so C:\A b\x.exe %1 gives the same. A later
// quote also ends it, and seenQuote makes an empty pair of quotes return an empty text.
Text ExtractExecutablePath(const Text& command) {
  Text r;
  bool seenQuote = false, inQuote = false;
  for (wchar_t ch : command) {
    if (ch == L'"') {
      if (r.empty() && !seenQuote) {
        seenQuote = inQuote = true;
        continue;
      }
      return TrimBlanks(r);
    }
    if (ch == L' ' && !inQuote && EndsWithExeNoCase(r)) return r;
    r.push_back(ch);
  }
  return r;
}

void ScanFileAssociations(const AssociationRegistry& registry, ProgramMap& programs) {
  programs.clear();
  TextArray roots;
  ListBothViews(registry, Text(), roots);
  std::map<Text, TextArray> types;
  for (const Text& name : roots) {
    if (name.empty() || name[0] != L'.') continue;
    // Extensions are grouped by type, so the verbs of a type shared by several are read once. A
    // key found in both views adds its pattern twice; RemoveDuplicates drops the repeat at the
    // end.
    types[registry.ReadText(name + L"\\")].push_back(L"*" + name);
  }
  TextArray verbs;
  for (const auto& [type, patterns] : types) {
    const Text shell = type + L"\\Shell\\";
    ListBothViews(registry, shell, verbs);
    for (const Text& verb : verbs) {
      Text program = ExtractExecutablePath(registry.ReadText(shell + verb + L"\\Command\\"));
      if (!IsAbsoluteProgramPath(program)) continue;
      for (wchar_t& c : program) c = zem::AsciiLower(c);
      // An absolute path contains a backslash, so rfind finds one. The key is the lower-case file
      // name alone, and programs of the same name in different folders share an entry.
      const size_t cut = program.rfind(L'\\');
      TextArray& list = programs[program.substr(cut + 1)];
      list.insert(list.end(), patterns.begin(), patterns.end());
    }
  }
  for (auto& entry : programs) RemoveDuplicates(entry.second);
}

std::vector<std::string> CollectRegisteredExtensions(const AssociationRegistry& registry) {
  ProgramMap programs;
  ScanFileAssociations(registry, programs);
  std::set<Text> extensions;
  for (const auto& entry : programs) {
    // The pattern is copied because it is changed here: "*.TXT" becomes "txt". The set merges
    // extensions claimed by several programs and gives the result a sorted order.
    for (Text pattern : entry.second) {
      if (pattern.size() >= 2 && pattern[0] == L'*' && pattern[1] == L'.') pattern.erase(0, 2);
      for (wchar_t& c : pattern) c = zem::AsciiLower(c);
      extensions.insert(std::move(pattern));
    }
  }
  std::vector<std::string> out;
  out.reserve(extensions.size());
  for (const Text& e : extensions) out.push_back(zem::Utf16ToUtf8(e));
  return out;
}

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
