// The configuration document and its file, and the lenient JSON readers.
#include <cmath>
#include <limits>

#include "app/config/settings_files.h"
#include "app/base/program_utils.h"

namespace {

// Callers edit this in place through ZemConfigRoot; nothing reaches the disk until one of the two
// write functions runs.
picojson::object g_root;
bool g_broken = false;
// What the broken file held, for keeping it: the bytes read, or (when it
// could not be read) the path of the file that exists.
bool g_brokenRead = false;
std::string g_brokenBytes;
// The file as read, while no write has replaced it.
std::string g_readBytes;
std::wstring g_brokenPath;

const wchar_t kConfigName[] = L"zem_config.json";

}  // namespace

namespace {

// picojson's string escaping, a run of plain bytes at a time.
void AppendJsonString(const std::string& s, std::string* out) {
  out->push_back('"');
  // Start of the plain bytes not copied yet. For a"b the quote at index 1 first flushes a, then
  // appends the escape and moves run to 2; the append after the loop brings b.
  size_t run = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Unsigned, so that UTF-8 bytes from 0x80 up do not compare below 0x20 and get escaped as
    // control characters.
    unsigned char c = static_cast<unsigned char>(s[i]);
    const char* esc = nullptr;
    char buf[7];
    switch (c) {
      case '"': esc = "\\\""; break;
      case '\\': esc = "\\\\"; break;
      case '/': esc = "\\/"; break;
      case '\b': esc = "\\b"; break;
      case '\f': esc = "\\f"; break;
      case '\n': esc = "\\n"; break;
      case '\r': esc = "\\r"; break;
      case '\t': esc = "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          static const char kHex[] = "0123456789abcdef";
          buf[0] = '\\', buf[1] = 'u', buf[2] = '0', buf[3] = '0';
          buf[4] = kHex[c >> 4], buf[5] = kHex[c & 15], buf[6] = 0;
          esc = buf;
        }
        break;
    }
    if (!esc) continue;
    out->append(s, run, i - run);
    out->append(esc);
    run = i + 1;
  }
  out->append(s, run, std::string::npos);
  out->push_back('"');
}

void Indent(int level, std::string* out) {
  out->push_back('\n');
  out->append(static_cast<size_t>(level) * 2, ' ');
}

void AppendPretty(const picojson::value& v, int level, std::string* out);

void AppendPrettyObject(const picojson::object& o, int level, std::string* out) {
  out->push_back('{');
  bool first = true;
  for (const auto& [key, member] : o) {
    if (!first) out->push_back(',');
    first = false;
    Indent(level + 1, out);
    AppendJsonString(key, out);
    out->append(": ");
    AppendPretty(member, level + 1, out);
  }
  if (!o.empty()) Indent(level, out);
  out->push_back('}');
}

void AppendPretty(const picojson::value& v, int level, std::string* out) {
  if (v.is<std::string>()) {
    AppendJsonString(v.get<std::string>(), out);
  } else if (v.is<picojson::array>()) {
    const picojson::array& a = v.get<picojson::array>();
    out->push_back('[');
    for (size_t i = 0; i < a.size(); ++i) {
      if (i) out->push_back(',');
      Indent(level + 1, out);
      AppendPretty(a[i], level + 1, out);
    }
    if (!a.empty()) Indent(level, out);
    out->push_back(']');
  } else if (v.is<picojson::object>()) {
    AppendPrettyObject(v.get<picojson::object>(), level, out);
  } else {
    out->append(v.to_str());  // null, booleans and numbers as picojson writes them
  }
}

}  // namespace

// The same bytes as picojson's serialize(true), written without its
// character-at-a-time output iterator.
std::string ZemJsonPretty(const picojson::value& value) {
  if (value.is<picojson::object>()) return ZemJsonPretty(value.get<picojson::object>());
  std::string out;
  AppendPretty(value, 0, &out);
  out.push_back('\n');
  return out;
}

std::string ZemJsonPretty(const picojson::object& object) {
  std::string out;
  out.reserve(1 << 16);
  AppendPrettyObject(object, 0, &out);
  out.push_back('\n');
  return out;
}

picojson::object& ZemConfigRoot() { return g_root; }
bool ZemConfigBrokenMark() { return g_broken; }
void ZemClearConfigBrokenMark() { g_broken = false; }

// Fills g_root and decides whether the file counts as broken. The bytes or path of a broken file
// are only noted here; ZemKeepBrokenConfig must run before a write replaces that file.
void ZemReadConfigFile() {
  g_root.clear();
  g_brokenBytes.clear();
  g_readBytes.clear();
  g_brokenPath.clear();
  g_brokenRead = false;
  std::wstring newPath = ZemConfigDir(kConfigName);
  std::wstring oldPath = ZemProgramDir() + L"\\" + kConfigName;
  // Moves only when the config directory has no such file yet, so an existing one there is not
  // overwritten by the one beside the program.
  if (!ZemPathExists(newPath) && ZemPathExists(oldPath)) ZemMoveFileReplace(oldPath, newPath);

  std::string content;
  bool read = ZemReadFile(newPath, &content, 0);
  std::wstring readPath = newPath;
  // Covers a move that failed: the document is then still read from the old place.
  if (!read) {
    read = ZemReadFile(oldPath, &content, 0);
    readPath = oldPath;
  }
  // Copied before the byte order mark goes, because both the kept copy and the unchanged test need
  // the bytes as they are on disk.
  std::string raw = content;
  ZemStripBom(&content);
  bool good = false;
  if (read) {
    std::string err;
    picojson::value v = ZemParseJson(content, &err);
    if (err.empty() && v.is<picojson::object>()) {
      g_root = std::move(v.get<picojson::object>());
      good = true;
      // Left empty for a document from the old place, which makes ZemWriteConfigFileIfChanged
      // write the new file even if the text would be the same.
      if (readPath == newPath) g_readBytes = raw;
    }
  }
  bool newExists = ZemPathExists(newPath);
  // An empty or unreadable file that exists is broken too; with no file in either place, as on a
  // first start, the root is just empty.
  g_broken = !good && (!content.empty() || newExists || ZemPathExists(oldPath));
  if (g_broken) {
    g_brokenRead = read;
    if (read) g_brokenBytes = std::move(raw);
    else g_brokenPath = newExists ? newPath : oldPath;
  }
}

bool ZemKeepBrokenConfig() {
  if (!g_broken) return true;
  // Lowered before the attempt, so a second call returns true without trying again.
  g_broken = false;
  std::wstring bad = ZemConfigDir(L"zem_config.json.bad");
  // Bytes that were read are written as a copy and the original stays until the next write; an
  // unreadable file can only be moved whole.
  bool kept = g_brokenRead ? ZemWriteFileAtomic(bad, g_brokenBytes)
                           : ZemMoveFileReplace(g_brokenPath, bad);
  g_brokenBytes.clear();
  g_brokenBytes.shrink_to_fit();
  return kept;
}

void ZemWriteConfigFile() {
  g_readBytes.clear();
  ZemWriteFileAtomic(ZemConfigDir(kConfigName), ZemJsonPretty(g_root));
}

void ZemWriteConfigFileIfChanged() {
  std::string bytes = ZemJsonPretty(g_root);
  // Without remembered bytes the file is written. The bytes are dropped after this one comparison,
  // so a later call writes too.
  bool same = !g_readBytes.empty() && bytes == g_readBytes;
  g_readBytes.clear();
  g_readBytes.shrink_to_fit();
  if (!same) ZemWriteFileAtomic(ZemConfigDir(kConfigName), bytes);
}

void ZemConfigSetBool(const char* key, bool value) { g_root[key] = picojson::value(value); }

void ZemConfigSetString(const char* key, const std::string& utf8) {
  g_root[key] = picojson::value(utf8);
}

void ZemConfigSetValue(const char* key, picojson::value&& value) {
  g_root[key] = std::move(value);
}

void ZemConfigSetValue(const char* key, const picojson::value& value) {
  // Adding a key to the map does not move its other members, so value may refer into g_root and
  // stays valid here.
  picojson::value& slot = g_root[key];
  if (&slot == &value) return;
  picojson::value copy = value;  // the value may live inside the member being replaced
  slot = std::move(copy);
}

// A member of another type is replaced by an empty object, losing its value. The reference holds
// until the member is erased or replaced.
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
  // NaN and out-of-range doubles are settled before the last cast, since converting them to int is
  // undefined.
  if (std::isnan(d)) return 0;
  d = std::trunc(d);
  if (d <= static_cast<double>(lo)) return static_cast<int>(lo);
  if (d >= static_cast<double>(hi)) return static_cast<int>(hi);
  return static_cast<int>(d);
}

int ZemJsonGetInt(const picojson::object& obj, const char* key, int def) {
  const picojson::value* v = ZemJsonMember(obj, key);
  // True for integers as well, which picojson also counts as double; a number in quotes yields
  // def.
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
    // Other elements are skipped, so positions in out can differ from those in the array.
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
      // Null, arrays and nested objects are left out without failing the call, so {} or {"a":null}
      // returns true with an empty list.
      continue;
    }
    s.key = ZemUtf8ToWide(key);
    out->push_back(std::move(s));
  }
  return true;
}
