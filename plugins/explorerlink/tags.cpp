// The folder tag's requests: candidates ("候选") and values ("取值").
#include "plugins/explorerlink/explorerlink.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

constexpr size_t kMaxCandidates = 80;
// The host takes no reply past 65,536 bytes.
constexpr size_t kMaxReplyBytes = 65535;
constexpr size_t kMaxTitleWord = 64;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

size_t CountNamed(const FolderList& folders, const std::wstring& label) {
  size_t n = 0;
  for (const OpenFolderEntry& e : folders)
    if (SameIgnoringAsciiCase(TrimBlanks(e.name), label)) ++n;
  return n;
}

bool UsableTitle(const OpenFolderEntry& e) {
  const std::wstring t = TrimBlanks(e.title);
  return e.title.size() <= kMaxTitleWord && !t.empty() && e.title.find_first_of(L"\\/:") == std::wstring::npos &&
         !SameIgnoringAsciiCase(t, TrimBlanks(e.name));
}

}  // namespace

bool ReadJsonStringValue(const std::string& json, const char* key, std::string* out) {
  const std::string quoted = std::string("\"") + key + "\"";
  const size_t at = json.find(quoted);
  if (at == std::string::npos) return false;
  const size_t colon = json.find(':', at + quoted.size());
  if (colon == std::string::npos) return false;
  const size_t open = json.find('"', colon + 1);
  if (open == std::string::npos) return false;
  std::string value;
  for (size_t i = open + 1; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '"') {
      *out = value;
      return true;
    }
    if (c != '\\') {
      value += c;
      continue;
    }
    if (++i >= json.size()) return false;
    const char e = json[i];
    if (e == 'n') value += '\n';
    else if (e == 'r') value += '\r';
    else if (e == 't') value += '\t';
    else if (e == 'u') {
      if (i + 4 >= json.size()) return false;  // the text ends inside the escape
      i += 4;
    } else {
      value += e;
    }
  }
  return false;
}

std::wstring TrimBlanks(const std::wstring& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return text.substr(b, e - b);
}

std::string BuildTagCandidates(const FolderList& folders) {
  if (folders.empty()) return std::string();
  std::string out = "{\"可选输入\":[{\"类型\":\"分割线\",\"值\":\"可转入的文件夹\"}";
  size_t made = 0;
  for (const OpenFolderEntry& e : folders) {
    if (made >= kMaxCandidates) break;
    const std::wstring label = TrimBlanks(e.name);
    const std::wstring& value = CountNamed(folders, label) <= 1 ? label : e.path;
    const std::string row = ",{\"类型\":\"输入值\",\"值\":" + JsonQuotedW(value) + ",\"显示\":" + JsonQuotedW(label) +
                            ",\"提示\":" + JsonQuotedW(e.path) + "}";
    if (out.size() + row.size() + 2 > kMaxReplyBytes) break;
    out += row;
    ++made;
  }
  return out + "]}";
}

bool ResolveTagValue(const FolderList& folders, const std::wstring& value,
                     const std::function<std::string()>& config, std::wstring* path) {
  const std::wstring v = TrimBlanks(value);
  if (v.empty()) return false;
  if (v.find(L':') != std::wstring::npos || v.compare(0, 2, L"\\\\") == 0) {
    // A share is not asked: the UI thread would wait out its network time-out.
    if (IsFolderOrRemote(v)) {
      *path = StripTrailingBackslashes(v);
      return true;
    }
  }
  const OpenFolderEntry* found = nullptr;
  size_t n = 0;
  for (const OpenFolderEntry& e : folders) {
    if (SameIgnoringAsciiCase(TrimBlanks(e.name), v)) {
      found = &e;
      ++n;
    }
  }
  if (n >= 2) return false;  // the name is ambiguous
  if (n == 1) {
    *path = found->path;
    return true;
  }
  if (!GetConfigFlag(config ? config() : std::string(), "窗口标题也作词", true)) return false;
  for (const OpenFolderEntry& e : folders) {
    if (UsableTitle(e) && SameIgnoringAsciiCase(TrimBlanks(e.title), v)) {
      found = &e;
      ++n;
    }
  }
  if (n != 1) return false;
  *path = found->path;
  return true;
}

int32_t TagRequestReply(const FolderList& folders, const char* request,
                        const std::function<std::string()>& config, std::string* reply) {
  reply->clear();
  if (!request) return -1;
  const std::string text = request;
  std::string kind;
  if (!ReadJsonStringValue(text, "请求", &kind)) return -1;
  if (kind == "候选") {
    *reply = BuildTagCandidates(folders);
    return 0;
  }
  if (kind != "取值") return -1;
  std::string value;
  if (!ReadJsonStringValue(text, "值", &value)) return -1;
  std::wstring path;
  if (ResolveTagValue(folders, DecodeUtf8(value), config, &path))
    *reply = "{\"类型\":\"wildcard\",\"查询\":" + JsonQuotedW(FolderWildcardQuery(path)) + "}";
  return 0;
}
