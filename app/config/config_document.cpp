// The configuration document and its file, and the lenient JSON readers.
#include <cmath>
#include <limits>

#include "app/config/settings_files.h"
#include "app/shell/program_utils.h"

namespace {

picojson::object g_root;
bool g_broken = false;
// What the broken file held, for keeping it: the bytes read, or (when it
// could not be read) the path of the file that exists.
bool g_brokenRead = false;
std::string g_brokenBytes;
std::wstring g_brokenPath;

const wchar_t kConfigName[] = L"zem_config.json";

}  // namespace

std::string ZemJsonPretty(const picojson::value& value) { return value.serialize(true); }

picojson::object& ZemConfigRoot() { return g_root; }
bool ZemConfigBrokenMark() { return g_broken; }
void ZemClearConfigBrokenMark() { g_broken = false; }

void ZemReadConfigFile() {
  g_root.clear();
  g_brokenBytes.clear();
  g_brokenPath.clear();
  g_brokenRead = false;
  std::wstring newPath = ZemConfigDir(kConfigName);
  std::wstring oldPath = ZemProgramDir() + L"\\" + kConfigName;
  if (!ZemPathExists(newPath) && ZemPathExists(oldPath)) ZemMoveFileReplace(oldPath, newPath);

  std::string content;
  bool read = ZemReadFile(newPath, &content, 0);
  std::wstring readPath = newPath;
  if (!read) {
    read = ZemReadFile(oldPath, &content, 0);
    readPath = oldPath;
  }
  std::string raw = content;
  ZemStripBom(&content);
  bool good = false;
  if (read) {
    std::string err;
    picojson::value v = ZemParseJson(content, &err);
    if (err.empty() && v.is<picojson::object>()) {
      g_root = std::move(v.get<picojson::object>());
      good = true;
    }
  }
  bool newExists = ZemPathExists(newPath);
  g_broken = !good && (!content.empty() || newExists || ZemPathExists(oldPath));
  if (g_broken) {
    g_brokenRead = read;
    if (read) g_brokenBytes = std::move(raw);
    else g_brokenPath = newExists ? newPath : oldPath;
  }
}

bool ZemKeepBrokenConfig() {
  if (!g_broken) return true;
  g_broken = false;
  std::wstring bad = ZemConfigDir(L"zem_config.json.bad");
  bool kept = g_brokenRead ? ZemWriteFileAtomic(bad, g_brokenBytes)
                           : ZemMoveFileReplace(g_brokenPath, bad);
  g_brokenBytes.clear();
  g_brokenBytes.shrink_to_fit();
  return kept;
}

void ZemWriteConfigFile() {
  ZemWriteFileAtomic(ZemConfigDir(kConfigName), ZemJsonPretty(picojson::value(g_root)));
}

void ZemConfigSetBool(const char* key, bool value) { g_root[key] = picojson::value(value); }

void ZemConfigSetString(const char* key, const std::string& utf8) {
  g_root[key] = picojson::value(utf8);
}

void ZemConfigSetValue(const char* key, const picojson::value& value) {
  picojson::value& slot = g_root[key];
  if (&slot == &value) return;
  picojson::value copy = value;  // the value may live inside the member being replaced
  slot = std::move(copy);
}

picojson::object& ZemConfigObject(const char* key) {
  picojson::value& slot = g_root[key];
  if (!slot.is<picojson::object>()) slot = picojson::value(picojson::object());
  return slot.get<picojson::object>();
}

const picojson::value* ZemJsonMember(const picojson::object& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &it->second;
}

int ZemJsonToInt(const picojson::value& v) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  if (v.is<int64_t>()) {
    int64_t n = v.get<int64_t>();
    return static_cast<int>(n < lo ? lo : n > hi ? hi : n);
  }
  // Read the double without picojson's in-place conversion of the value.
  double d = picojson::value(v).get<double>();
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  if (d <= static_cast<double>(lo)) return static_cast<int>(lo);
  if (d >= static_cast<double>(hi)) return static_cast<int>(hi);
  return static_cast<int>(d);
}

int ZemJsonGetInt(const picojson::object& obj, const char* key, int def) {
  const picojson::value* v = ZemJsonMember(obj, key);
  if (!v || !v->is<double>()) return def;
  return ZemJsonToInt(*v);
}

bool ZemJsonGetBool(const picojson::object& obj, const char* key, bool def) {
  const picojson::value* v = ZemJsonMember(obj, key);
  return v && v->is<bool>() ? v->get<bool>() : def;
}

std::wstring ZemJsonGetString(const picojson::object& obj, const char* key,
                              const std::wstring& def) {
  const picojson::value* v = ZemJsonMember(obj, key);
  return v && v->is<std::string>() ? ZemUtf8ToWide(v->get<std::string>()) : def;
}

int ZemJsonStringArray(const char* utf8, std::vector<std::wstring>* out) {
  out->clear();
  if (!utf8) return 0;
  std::string text(utf8);
  if (text.size() < 2) return 0;
  std::string err;
  picojson::value v = ZemParseJson(text, &err);
  if (!err.empty() || !v.is<picojson::array>()) return 0;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (e.is<std::string>()) out->push_back(ZemUtf8ToWide(e.get<std::string>()));
  }
  return static_cast<int>(out->size());
}

bool ZemJsonStringPairs(const char* utf8, std::vector<ZemJsonScalar>* out) {
  out->clear();
  if (!utf8 || !*utf8) return false;
  std::string err;
  picojson::value v = ZemParseJson(utf8, &err);
  if (!err.empty() || !v.is<picojson::object>()) return false;
  for (const auto& [key, member] : v.get<picojson::object>()) {
    ZemJsonScalar s;
    if (member.is<bool>()) {
      s.kind = ZemJsonScalar::kBool;
      s.boolean = member.get<bool>();
    } else if (member.is<double>()) {
      s.kind = ZemJsonScalar::kNumber;
      s.number = picojson::value(member).get<double>();
    } else if (member.is<std::string>()) {
      s.kind = ZemJsonScalar::kString;
      s.text = ZemUtf8ToWide(member.get<std::string>());
    } else {
      continue;
    }
    s.key = ZemUtf8ToWide(key);
    out->push_back(std::move(s));
  }
  return true;
}
