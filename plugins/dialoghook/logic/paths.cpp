// Paths as the dialog's boxes receive and show them, what a selection is
// filled as, and open requests.
#include <picojson.h>

#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {
namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

size_t LastSeparator(const std::wstring& path) { return path.find_last_of(L"\\/"); }

std::wstring FolderOf(const std::wstring& path) {
  size_t s = LastSeparator(path);
  return s == std::wstring::npos ? std::wstring() : path.substr(0, s);
}

std::wstring LeafOf(const std::wstring& path) {
  size_t s = LastSeparator(path);
  return s == std::wstring::npos ? path : path.substr(s + 1);
}

}  // namespace

std::wstring TrimTrailingSeparators(std::wstring path) {
  for (;;) {
    size_t keep = path.size() >= 2 && path[1] == L':' ? 3 : 1;
    if (path.size() <= keep || !IsSeparator(path.back())) return path;
    path.pop_back();
  }
}

std::wstring TrimForCompare(std::wstring text) {
  while (!text.empty() && (text.back() == L' ' || text.back() == L'"')) text.pop_back();
  return TrimTrailingSeparators(std::move(text));
}

bool AddressShowsFolder(const std::wstring& address, const std::wstring& folder) {
  std::wstring a = LowerText(address);
  std::wstring f = LowerText(TrimTrailingSeparators(folder));
  if (!f.empty() && f.size() <= a.size() && a.find(f) != std::wstring::npos) return true;
  std::wstring bare = folder;
  while (!bare.empty() && IsSeparator(bare.back())) bare.pop_back();
  size_t s = LastSeparator(bare);
  std::wstring leaf = s == std::wstring::npos ? std::wstring() : LowerText(bare.substr(s + 1));
  return !leaf.empty() && a.find(leaf) != std::wstring::npos;
}

std::wstring AddressTarget(const std::wstring& folder) {
  if (folder.empty() || folder.back() == L'\\') return folder;
  return folder + L"\\";
}

int NameBoxCompare(const std::wstring& current, const std::wstring& wanted) {
  if (current.empty()) return -1;
  return EqualsNoCase(TrimForCompare(current), TrimForCompare(wanted)) ? 1 : 0;
}

void SplitFillPath(const std::wstring& path, bool isDir, std::wstring* folder, std::wstring* name) {
  if (isDir) {
    *folder = path;
    name->clear();
    return;
  }
  size_t s = LastSeparator(path);
  if (s == std::wstring::npos) {
    folder->clear();
    *name = path;
    return;
  }
  *folder = path.substr(0, s);
  *name = path.substr(s + 1);
  if (folder->size() == 2 && (*folder)[1] == L':') *folder += L'\\';
}

FillPlan PlanSelectionFill(const std::vector<FillItem>& items, bool isSelectFolder, bool isFolderPicker, bool more) {
  FillPlan plan;
  bool anyFolder = false;
  for (const FillItem& item : items) {
    if (isSelectFolder && !item.isDir) {
      plan.kind = FillPlan::kFolderDialogWantsFolder;
      return plan;
    }
    anyFolder = anyFolder || item.isDir;
  }
  if (items.empty()) return plan;
  if (items.size() == 1 || isFolderPicker || anyFolder) {
    plan.kind = FillPlan::kSingle;
    plan.single = items.front();
    return plan;
  }
  std::wstring folder0 = FolderOf(items.front().path);
  bool shared = true;
  for (const FillItem& item : items) {
    shared = shared && EqualsNoCase(FolderOf(item.path), folder0);
    plan.names += L"\"" + LeafOf(item.path) + L"\" ";
    plan.fulls += L"\"" + TrimTrailingSeparators(item.path) + L"\" ";
  }
  plan.names.pop_back();
  plan.fulls.pop_back();
  if (shared) {
    plan.folder = folder0;
  } else {
    plan.names.clear();
  }
  // What goes into the name box must fit it.
  const std::wstring& written = shared ? plan.names : plan.fulls;
  plan.kind = more || written.size() > kMaxFillText ? FillPlan::kTooLong : FillPlan::kSeveral;
  return plan;
}

bool ParseOpenRequest(const char* json, OpenRequest* out) {
  if (!json) return false;
  picojson::value v;
  std::string err = picojson::parse(v, std::string(json));
  if (!err.empty() || !v.is<picojson::object>()) return false;
  const picojson::object& o = v.get<picojson::object>();
  OpenRequest r;
  auto id = o.find("FileId");
  if (id != o.end() && id->second.is<double>()) {
    double d = id->second.get<double>();
    r.fileId = d >= 0 && d < 9.0e18 ? static_cast<long long>(d) : -1;
  }
  auto path = o.find("路径");
  if (path != o.end() && path->second.is<std::string>()) r.path = Utf8ToWide(path->second.get<std::string>());
  if (r.fileId < 0 && r.path.empty()) return false;
  *out = r;
  return true;
}

bool RepeatGuard::IsRepeat(const std::wstring& target, uint32_t now) const {
  return !target.empty() && target == last_ && now - tick_ < 1000;
}

}  // namespace dialoghook
