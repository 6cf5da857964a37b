// The recursive walk and the extension filter. The walk keeps one path
// buffer for the whole tree (each level appends its folder name and cuts it
// off again) and one entry record and finder per level, so listing an entry
// allocates nothing beyond what the callback asks for.
#include "engine/textkit/files/dir_enum.h"

#include "engine/textkit/files/paths.h"

namespace tolvar_file {

std::set<Text> rg_w_WenJianMeiJuLei::ParseExtensionList(const Text& extensionList) {
  std::set<Text> set;
  auto isBlank = [](wchar_t c) { return c < 33 || c == 0x3000; };
  size_t start = 0;
  for (size_t i = 0; i <= extensionList.size(); ++i) {
    if (i < extensionList.size() && extensionList[i] != L'|' && extensionList[i] != L',') continue;
    size_t b = start, e = i;
    while (b < e && isBlank(extensionList[b])) ++b;
    while (e > b && isBlank(extensionList[e - 1])) --e;
    if (e > b) {
      Text piece(extensionList, b, e - b);
      for (wchar_t& c : piece)
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c + 32);
      set.insert(std::move(piece));
    }
    start = i + 1;
  }
  return set;
}

int32_t rg_w_WenJianMeiJuLei::Enumerate(const Text& root, const Text& extensionList, EntryCallback callback,
                                        intptr_t userValue) {
  if (root.empty()) return 0;
  rootFolder = root;
  AppendBackslash(rootFolder);
  foundPaths.clear();
  started = 1;
  stopRequested = 0;
  skipAttributes = 0;
  const std::set<Text> extensions = ParseExtensionList(extensionList);
  Walk(rootFolder, extensions, callback, userValue);
  return static_cast<int32_t>(foundPaths.size());
}

int32_t rg_w_WenJianMeiJuLei::Walk(const Text& folder, const std::set<Text>& extensions, EntryCallback callback,
                                   intptr_t userValue) {
  Text buffer = folder;
  AppendBackslash(buffer);
  buffer.reserve(buffer.size() + 520);
  return WalkLevel(buffer, extensions, extensions.count(L"*") != 0, callback, userValue);
}

int32_t rg_w_WenJianMeiJuLei::WalkLevel(Text& folder, const std::set<Text>& extensions, bool allFiles,
                                        EntryCallback callback, intptr_t userValue) {
  if (stopRequested) return -1;
  const uint32_t skip = static_cast<uint32_t>(skipAttributes);
  rg_w_WenJianChaZhaoLeiEX finder;
  rg_WenJianJiBenXinXi info;
  Text extension;
  const size_t folderLength = folder.size();

  // Files first.
  folder.push_back(L'*');
  Text pattern = folder;
  folder.resize(folderLength);
  bool more = finder.FindNextEntry(pattern, kWantFilesOnly, skip, info);
  for (; more; more = finder.FindNextEntry(Text(), kWantFilesOnly, skip, info)) {
    if (!allFiles) {
      GetExtensionInto(info.name, extension);
      if (extensions.find(extension) == extensions.end()) continue;
    }
    const int32_t r = callback ? callback(userValue, folder, info.name, info) : kEntryList;
    if (r == kEntryStop) {
      stopRequested = 1;
      return -1;
    }
    if (r == kEntryList) {
      foundPaths.emplace_back(folder);
      foundPaths.back().append(info.name);
    }
  }

  // Then folders, each followed by its subtree.
  more = finder.FindNextEntry(pattern, kAttributeDirectory, skip, info);
  for (; more; more = finder.FindNextEntry(Text(), kAttributeDirectory, skip, info)) {
    if (stopRequested) return -1;
    const int32_t r = callback ? callback(userValue, folder, info.name, info) : kEntryList;
    if (r == kEntryStop) {
      stopRequested = 1;
      return -1;
    }
    if (r == kEntryList) {
      foundPaths.emplace_back(folder);
      foundPaths.back().append(info.name).push_back(L'\\');
    }
    if (r == kEntrySkipFolder) continue;
    // Joined the way ToAbsolutePath joins (no doubled separators), but
    // always against this walk's own root, relative or not.
    for (wchar_t c : info.name) {
      if ((c == L'\\' || c == L'/') && folder.back() == L'\\') continue;
      folder.push_back(c);
    }
    AppendBackslash(folder);
    const int32_t sub = WalkLevel(folder, extensions, allFiles, callback, userValue);
    folder.resize(folderLength);
    if (sub == -1) return -1;
  }
  return 0;
}

}  // namespace tolvar_file
