// Finding the tolvar:// link in a command line.
#include "app/links/command_line_link.h"

#include <cwctype>

std::wstring ZemCommandLineToLink(const std::wstring& commandLine) {
  static const wchar_t kScheme[] = L"tolvar://";
  const size_t schemeLength = 9;
  if (commandLine.size() < schemeLength) return {};
  size_t at = std::wstring::npos;
  for (size_t i = 0; i + schemeLength <= commandLine.size(); ++i) {
    size_t k = 0;
    while (k < schemeLength && std::towlower(commandLine[i + k]) == kScheme[k]) ++k;
    if (k == schemeLength) {
      at = i;
      break;
    }
  }
  if (at == std::wstring::npos) return {};
  bool quoted = at > 0 && commandLine[at - 1] == L'"';
  size_t end = at;
  while (end < commandLine.size()) {
    wchar_t c = commandLine[end];
    if (c == L'"' || c == 0 || (!quoted && (c == L' ' || c == L'\t'))) break;
    ++end;
  }
  return commandLine.substr(at, end - at);
}
