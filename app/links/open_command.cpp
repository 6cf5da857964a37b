// The pure parts of opening and of the file clipboard: filling an
// association's command line, the CF_HDROP block and the double-NUL list.
#include <cstring>

#include "app/links/shell_files.h"

bool ZemCommandPlaceholdersUsable(const std::wstring& command) {
  for (size_t i = 0; i + 1 < command.size(); ++i) {
    if (command[i] != L'%') continue;
    const wchar_t next = command[i + 1];
    if (next != L'1' && next != L'*' && next != L'L' && next != L'V') return false;
    ++i;
  }
  return true;
}

bool ZemTokenCommandLine(const std::wstring& command, const std::wstring& path, std::wstring* line) {
  const bool plain = path.find_first_of(L" \t") == std::wstring::npos;
  std::wstring out;
  bool filled = false;
  for (size_t i = 0; i < command.size(); ++i) {
    const wchar_t c = command[i];
    if (c != L'%' || i + 1 >= command.size()) {
      out += c;
      continue;
    }
    const wchar_t next = command[i + 1];
    if (next == L'1' || next == L'L' || next == L'V') {
      ++i;
      filled = true;
      if (plain) {
        out += path;
        continue;
      }
      // "%1" already quoted: the quotes around it are replaced by ours.
      if (!out.empty() && out.back() == L'"' && i + 1 < command.size() && command[i + 1] == L'"') {
        out.pop_back();
        ++i;
      }
      out += L'"';
      out += path;
      out += L'"';
    } else if (next == L'*') {
      ++i;
    } else {
      out += c;
    }
  }
  *line = out;
  return filled && !out.empty();
}

std::string ZemFileListBlock(const std::vector<std::wstring>& paths) {
  size_t units = 1;
  for (const std::wstring& p : paths) units += p.size() + 1;
  std::string block(20 + units * 2, '\0');
  const uint32_t header[5] = {20, 0, 0, 0, 1};  // pFiles, pt.x, pt.y, fNC, fWide
  std::memcpy(block.data(), header, sizeof header);
  size_t at = 20;
  for (const std::wstring& p : paths) {
    std::memcpy(block.data() + at, p.data(), p.size() * 2);
    at += (p.size() + 1) * 2;
  }
  return block;
}

std::wstring ZemDoubleNulList(const std::vector<std::wstring>& paths) {
  std::wstring out;
  for (const std::wstring& p : paths) {
    out += p;
    out += L'\0';
  }
  out += L'\0';
  return out;
}
