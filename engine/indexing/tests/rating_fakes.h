// Test stand-ins for the machine the rating rules read: a fixed environment
// (system drive C, user u, desktop C:\Users\u\Desktop\, ...) and a
// dictionary registry of file associations.
#pragma once
#include <map>
#include <string>

#include "engine/indexing/rating/rating.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen::testing_support {

class FakeEnvironment final : public RatingEnvironment {
 public:
  FakeEnvironment() {
    folders[1] = L"C:\\Users\\u\\Documents\\";
    folders[2] = L"C:\\Users\\u\\Favorites\\";
    folders[3] = L"C:\\Users\\u\\Desktop\\";
    folders[5] = L"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\";
    folders[7] = L"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup\\";
    folders[11] = L"C:\\Users\\u\\AppData\\Local\\Temp\\";
    csidl[36] = L"C:\\Windows\\";
    csidl[37] = L"C:\\Windows\\system32\\";
    variables[L"SystemRoot"] = L"C:\\Windows";
    variables[L"ProgramFiles"] = L"C:\\Program Files";
    variables[L"ProgramFiles(x86)"] = L"C:\\Program Files (x86)";
    variables[L"ProgramData"] = L"C:\\ProgramData";
    variables[L"LOCALAPPDATA"] = L"C:\\Users\\u\\AppData\\Local";
    variables[L"USERPROFILE"] = L"C:\\Users\\u";
  }
  wchar_t SystemDriveLetter() const override { return drive; }
  Text SpecialFolder(int32_t number) const override { return Find(folders, number); }
  Text SpecialFolderByCsidl(int32_t id) const override { return Find(csidl, id); }
  Text EnvironmentVariable(const Text& name) const override {
    auto it = variables.find(name);
    return it == variables.end() ? Text() : it->second;
  }
  Text CurrentUserName() const override { return user; }
  double LocalNow() const override { return now; }

  wchar_t drive = L'C';
  std::map<int32_t, Text> folders;
  std::map<int32_t, Text> csidl;
  std::map<Text, Text> variables;
  Text user = L"u";
  double now = 46000.5;  // 2025-12-09 noon

 private:
  static Text Find(const std::map<int32_t, Text>& m, int32_t key) {
    auto it = m.find(key);
    return it == m.end() ? Text() : it->second;
  }
};

// Keys compared without case, as the registry does. A key's subkeys are
// listed in the views they were added to.
class DictionaryRegistry final : public AssociationRegistry {
 public:
  // Adds keyPath's last component as a subkey of its parent ("" is the root).
  void AddKey(const Text& keyPath, bool in64 = true, bool in32 = false) {
    const size_t cut = keyPath.rfind(L'\\');
    const Text parent = cut == Text::npos ? Text() : keyPath.substr(0, cut);
    const Text name = cut == Text::npos ? keyPath : keyPath.substr(cut + 1);
    if (in64) subkeys64[Lower(parent)].push_back(name);
    if (in32) subkeys32[Lower(parent)].push_back(name);
  }
  // A value as ReadText returns it (expansion already done or not, as the
  // test wants); the path names the value as ReadText's argument does.
  void SetValue(const Text& path, const Text& value) { values[Lower(path)] = value; }

  void ListSubkeys(const Text& keyPath, TextArray& out, zem::RegistryView view) const override {
    out.clear();
    Text key = Lower(keyPath);
    while (!key.empty() && key.back() == L'\\') key.pop_back();
    const auto& m = view == zem::RegistryView::k64Bit ? subkeys64 : subkeys32;
    auto it = m.find(key);
    if (it != m.end()) out = it->second;
  }
  Text ReadText(const Text& path) const override {
    auto it = values.find(Lower(path));
    return it == values.end() ? Text() : it->second;
  }

  // An extension key naming a type, and a verb of the type running command.
  void AddExtension(const Text& extension, const Text& type) {
    AddKey(extension);
    SetValue(extension + L"\\", type);
  }
  void AddVerb(const Text& type, const Text& verb, const Text& command) {
    AddKey(type + L"\\Shell\\" + verb);
    SetValue(type + L"\\Shell\\" + verb + L"\\Command\\", command);
  }

  std::map<Text, TextArray> subkeys64, subkeys32;
  std::map<Text, Text> values;

 private:
  static Text Lower(Text t) {
    for (wchar_t& c : t)
      if (c >= L'A' && c <= L'Z') c = wchar_t(c + 32);
    return t;
  }
};

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen::testing_support
