// A dialog's file-type filter as an extension list, and the extension sets the
// companion's condition is compared by.
#include <algorithm>

#include <picojson.h>

#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {

const wchar_t kFolderExtension[] = L"文件夹";

namespace {

bool IsPieceBreak(wchar_t c) { return c == L';' || c == L',' || c == L'、' || c == L' ' || c == L'\t'; }

bool IsExtensionChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_';
}

void AddPiece(std::wstring piece, std::vector<std::wstring>* list) {
  size_t b = 0;
  while (b < piece.size() && (piece[b] == L' ' || piece[b] == L'\t' || piece[b] == L'*' || piece[b] == L'.')) ++b;
  piece.erase(0, b);
  while (!piece.empty() && (piece.back() == L' ' || piece.back() == L'\t')) piece.pop_back();
  piece = LowerText(piece);
  if (piece.empty() || piece.size() > 12) return;
  for (wchar_t c : piece) {
    if (!IsExtensionChar(c)) return;
  }
  if (std::find(list->begin(), list->end(), piece) == list->end()) list->push_back(piece);
}

}  // namespace

void ParseFilterPatterns(const std::wstring& entry, std::vector<std::wstring>* list) {
  size_t open = entry.find(L'(');
  size_t close = entry.find(L')');
  if (open == std::wstring::npos || close == std::wstring::npos || close < open) return;
  std::wstring inner = entry.substr(open + 1, close - open - 1);
  if (inner.find(L'*') == std::wstring::npos) return;
  size_t start = 0;
  for (size_t i = 0; i <= inner.size(); ++i) {
    if (i < inner.size() && !IsPieceBreak(inner[i])) continue;
    if (list->size() >= static_cast<size_t>(kMaxExtensions)) return;
    AddPiece(inner.substr(start, i - start), list);
    start = i + 1;
  }
}

std::wstring CollectExtensions(const std::vector<std::wstring>& texts) {
  std::vector<std::wstring> list;
  for (const std::wstring& t : texts) ParseFilterPatterns(t, &list);
  std::wstring joined;
  for (const std::wstring& e : list) {
    if (!joined.empty()) joined += L',';
    joined += e;
  }
  return joined;
}

std::wstring ExtensionListFrom(const std::wstring& selected, const std::vector<std::wstring>& entries) {
  std::wstring fromSelected = CollectExtensions({selected});
  return fromSelected.empty() ? CollectExtensions(entries) : fromSelected;
}

bool LooksLikeFileType(const std::wstring& text) {
  return (text.size() > 2 && text.find(L"(*.") != std::wstring::npos) ||
         (text.size() >= 4 && text.find(L"( *.") != std::wstring::npos);
}

std::vector<std::wstring> SplitExtensionSet(const std::wstring& text) {
  std::vector<std::wstring> set;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != L'|' && text[i] != L',' && text[i] != L'、' && text[i] != L';') continue;
    std::wstring piece = text.substr(start, i - start);
    start = i + 1;
    size_t b = piece.find_first_not_of(L" \t");
    if (b == std::wstring::npos) continue;
    size_t e = piece.find_last_not_of(L" \t");
    set.push_back(LowerText(piece.substr(b, e - b + 1)));
  }
  std::sort(set.begin(), set.end());
  set.erase(std::unique(set.begin(), set.end()), set.end());
  return set;
}

bool JoinJsonStringArray(const char* reply, int length, std::wstring* out) {
  if (!reply || length < 0) return false;
  picojson::value v;
  std::string err;
  picojson::parse(v, reply, reply + length, &err);
  if (!err.empty() || !v.is<picojson::array>()) return false;
  std::wstring joined;
  bool first = true;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (!e.is<std::string>()) return false;
    if (!first) joined += L'|';
    joined += Utf8ToWide(e.get<std::string>());
    first = false;
  }
  *out = joined;
  return true;
}

std::wstring ComposeCompanionSearch(const std::wstring& extensions, const std::wstring& typed) {
  if (extensions.empty()) return typed;
  std::wstring text = L"@扩展名:" + extensions;
  if (!typed.empty()) text += L" " + typed;
  return text;
}

}  // namespace dialoghook
