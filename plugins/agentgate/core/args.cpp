// The argument model: gathering one call's members into Args with the English
// aliases folded into the operation's canonical keys, the typed accessors that
// do all conversion, and the small reply helpers the handlers share.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {

// These names belong to the request itself and not to the operation; NormaliseArgs passes them
// through unfolded in transport mode.
bool IsTransportKey(const std::string& k) { return k == "token" || k == "op" || k == "shot" || k == "shot_path"; }

std::vector<std::string> ParseSchemaKeys(const char* schema) {
  std::vector<std::string> keys;
  picojson::value v;
  // picojson's parse returns an error text, so empty means success. A null, broken or non-object
  // schema gives no keys, and then no alias is folded.
  if (!schema || !picojson::parse(v, std::string(schema)).empty() || !v.is<picojson::object>()) return keys;
  const picojson::object& o = v.get<picojson::object>();
  auto it = o.find("properties");
  if (it == o.end() || !it->second.is<picojson::object>()) return keys;
  for (const auto& m : it->second.get<picojson::object>()) keys.push_back(m.first);
  return keys;
}

// The value must be a number. Fractions are cut toward zero, so -2.7 gives -2.
long long Truncated(const picojson::value& v) {
  // Integers are read directly, since a double loses digits above 2^53.
  if (v.is<int64_t>()) return v.get<int64_t>();
  double d = std::trunc(v.get<double>());
  // NaN is the only value unequal to itself; it gives 0.
  if (!(d == d)) return 0;
  // The limit is 2^63. Converting a double outside the range of long long is undefined, so both
  // ends are clamped before the cast.
  if (d >= 9.2233720368547758e18) return LLONG_MAX;
  if (d <= -9.2233720368547758e18) return LLONG_MIN;
  return static_cast<long long>(d);
}

void AddListItem(const std::string& raw, std::vector<std::string>* out) {
  // The emptiness test follows the decoding, so no list built here holds an empty item.
  std::string s = PercentDecode(raw);
  if (!s.empty()) out->push_back(std::move(s));
}

void ListFromArray(const picojson::array& arr, std::vector<std::string>* out) {
  for (const picojson::value& e : arr) {
    if (e.is<std::string>()) {
      AddListItem(e.get<std::string>(), out);
    } else if (e.is<double>()) {
      // A number becomes its whole part as text, 3.9 giving 3, and skips percent decoding.
      // Booleans, nulls and nested values are left out.
      out->push_back(std::to_string(Truncated(e)));
    }
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::string> SchemaPropertyNames(const OpSpec* op) {
  if (!op) return {};
  const OpSpec* base = Ops();
  // A spec inside the Ops() table is served from the cache by its index; one from elsewhere has
  // its schema parsed on every call.
  if (op >= base && op < base + kOpCount) {
    // Built once on the first call, and the language makes other threads wait for it. Entry i must
    // match Ops()[i], so the table must not change afterwards.
    static const std::vector<std::vector<std::string>> kCache = [] {
      std::vector<std::vector<std::string>> all;
      for (int i = 0; i < kOpCount; ++i) all.push_back(ParseSchemaKeys(Ops()[i].inputSchema));
      return all;
    }();
    return kCache[static_cast<size_t>(op - base)];
  }
  return ParseSchemaKeys(op->inputSchema);
}

Args NormaliseArgs(const OpSpec* op, const std::map<std::string, picojson::value>& input, bool transportMode) {
  std::vector<std::string> canonical = SchemaPropertyNames(op);
  // Maps each alias to its canonical key. If two keys share an alias, the later key in the list
  // gets it.
  std::map<std::string, std::string> aliasTo;
  for (const std::string& key : canonical) {
    std::vector<std::string> aliases;
    ArgAliasesOf(key, &aliases);
    for (const std::string& a : aliases) aliasTo[a] = key;
  }
  Args out;
  for (const auto& m : input) {
    // Tested before the alias lookup, so an operation's alias with the same name can't take a
    // transport key away.
    if (transportMode && IsTransportKey(m.first)) {
      out[m.first] = m.second;
      continue;
    }
    auto a = aliasTo.find(m.first);
    // A name that is neither alias nor canonical key is kept unchanged.
    out[a != aliasTo.end() ? a->second : m.first] = m.second;
  }
  // The second pass lets the canonical key win whatever the map order. If limit has the alias max
  // and both are sent, max comes later and overwrites limit above; here the value sent as limit is
  // put back.
  for (const std::string& key : canonical) {
    auto it = input.find(key);
    if (it != input.end()) out[key] = it->second;
  }
  return out;
}

Args ArgsFromRequest(const HttpRequestView& req, const OpSpec* op) {
  std::map<std::string, picojson::value> input;
  for (const auto& p : req.params) input[p.first] = picojson::value(p.second);
  if (req.body && !req.body->empty()) {
    const std::string* type = req.Header("Content-Type");
    // A body that starts like JSON is tried even without a JSON content type. One that doesn't
    // parse to an object is ignored, and the parameters stand alone.
    if ((type && type->find("json") != std::string::npos) || LooksLikeJsonContainer(*req.body)) {
      picojson::value v;
      if (picojson::parse(v, *req.body).empty() && v.is<picojson::object>()) {
        // A body member replaces a parameter of the same name. This compares the names as sent: a
        // canonical key in the parameters still beats its alias in the body.
        for (const auto& m : v.get<picojson::object>()) input[m.first] = m.second;
      }
    }
  }
  return NormaliseArgs(op, input, true);
}

namespace {
// Goes down through arrays and objects and checks member names as well as values.
bool HoldsNul(const picojson::value& v) {
  if (v.is<std::string>()) return v.get<std::string>().find('\0') != std::string::npos;
  if (v.is<picojson::array>()) {
    for (const picojson::value& e : v.get<picojson::array>()) {
      if (HoldsNul(e)) return true;
    }
  } else if (v.is<picojson::object>()) {
    for (const auto& m : v.get<picojson::object>()) {
      if (m.first.find('\0') != std::string::npos || HoldsNul(m.second)) return true;
    }
  }
  return false;
}
}  // namespace

namespace {
bool IsUtf8(const std::string& t) {
  for (unsigned char c : t) {
    // The first byte outside ASCII decides: the text is valid if ValidUtf8 leaves it unchanged.
    // Pure ASCII never makes that copy.
    if (c >= 0x80) return ValidUtf8(t) == t;
  }
  return true;
}

bool HoldsOnlyUtf8(const picojson::value& v) {
  if (v.is<std::string>()) return IsUtf8(v.get<std::string>());
  if (v.is<picojson::array>()) {
    for (const picojson::value& e : v.get<picojson::array>()) {
      if (!HoldsOnlyUtf8(e)) return false;
    }
  } else if (v.is<picojson::object>()) {
    for (const auto& m : v.get<picojson::object>()) {
      if (!IsUtf8(m.first) || !HoldsOnlyUtf8(m.second)) return false;
    }
  }
  return true;
}

picojson::value Utf8Value(const picojson::value& v) {
  if (v.is<std::string>()) return picojson::value(ValidUtf8(v.get<std::string>()));
  if (v.is<picojson::array>()) {
    picojson::array a;
    for (const picojson::value& e : v.get<picojson::array>()) a.push_back(Utf8Value(e));
    return picojson::value(std::move(a));
  }
  if (v.is<picojson::object>()) {
    picojson::object o;
    // Repair can make two names equal; emplace then keeps the first and drops the later one.
    for (const auto& m : v.get<picojson::object>()) o.emplace(ValidUtf8(m.first), Utf8Value(m.second));
    return picojson::value(std::move(o));
  }
  // Numbers, booleans and null hold no text and are returned as they are.
  return v;
}
}  // namespace

bool ArgsAreUtf8(const Args& args) {
  for (const auto& m : args) {
    if (!IsUtf8(m.first) || !HoldsOnlyUtf8(m.second)) return false;
  }
  return true;
}

Args Utf8Args(const Args& args) {
  Args out;
  // As in Utf8Value, the first of two names that become equal is kept.
  for (const auto& m : args) out.emplace(ValidUtf8(m.first), Utf8Value(m.second));
  return out;
}

bool CheckNulFree(const Args& args, std::string* err) {
  for (const auto& m : args) {
    if (m.first.find('\0') == std::string::npos && !HoldsNul(m.second)) continue;
    // The name is cut at its first NUL for the message. If the NUL is deep inside a value, the
    // top-level argument is named.
    std::string key = m.first.substr(0, m.first.find('\0'));
    *err = "参数 " + key + " 里有 NUL 字符 (\\u0000 或 %00), 不收";
    return false;
  }
  return true;
}

bool ArgHas(const Args& a, const std::string& key) { return a.find(key) != a.end(); }

const picojson::value* ArgFind(const Args& a, const std::string& key) {
  auto it = a.find(key);
  return it == a.end() ? nullptr : &it->second;
}

long long ArgIntOf(const Args& a, const std::string& key, long long def) {
  const picojson::value* v = ArgFind(a, key);
  if (!v || v->is<picojson::null>()) return def;
  if (v->is<bool>()) return v->get<bool>() ? 1 : 0;
  if (v->is<double>()) return Truncated(*v);
  if (!v->is<std::string>()) return def;
  const std::string& s = v->get<std::string>();
  if (s.empty()) return def;
  errno = 0;
  char* end = nullptr;
  long long n = strtoll(s.c_str(), &end, 10);
  // The whole text must be a number: "12" gives 12, but "12x" and "12.7" fall through, and without
  // a matching word below they give def. A JSON number 12.7 gives 12 instead. Digits beyond the
  // range are clamped by strtoll.
  if (end != s.c_str() && end == s.c_str() + s.size()) return n;
  if (s == "true" || s == "on" || s == "yes") return 1;
  if (s == "false" || s == "off" || s == "no") return 0;
  return def;
}

std::string ArgStrOf(const Args& a, const std::string& key, const char* def) {
  const picojson::value* v = ArgFind(a, key);
  // A null def counts as the empty text, since a std::string can't be built from a null pointer.
  if (!v || v->is<picojson::null>()) return def ? def : "";
  if (v->is<bool>()) return v->get<bool>() ? "true" : "false";
  if (v->is<std::string>()) return v->get<std::string>();
  return v->serialize();
}

std::string ArgText(const Args& a, const std::string& key, const std::string& def) {
  const picojson::value* v = ArgFind(a, key);
  if (!v || v->is<picojson::null>()) return def;
  // Unlike ArgStrOf, an empty string also yields the default here.
  if (v->is<std::string>()) return v->get<std::string>().empty() ? def : v->get<std::string>();
  return v->serialize();
}

std::vector<std::string> ArgListOf(const Args& a, const std::string& key) {
  std::vector<std::string> out;
  const picojson::value* v = ArgFind(a, key);
  if (!v) return out;
  if (v->is<picojson::array>()) {
    ListFromArray(v->get<picojson::array>(), &out);
  } else if (v->is<double>()) {
    out.push_back(std::to_string(Truncated(*v)));
  } else if (v->is<std::string>()) {
    const std::string& s = v->get<std::string>();
    // A string may itself hold a JSON array. If it looks like JSON but doesn't parse to an array,
    // it is split like plain text below.
    if (LooksLikeJsonContainer(s)) {
      picojson::value parsed;
      if (picojson::parse(parsed, s).empty() && parsed.is<picojson::array>()) {
        ListFromArray(parsed.get<picojson::array>(), &out);
        return out;
      }
    }
    // Blanks don't separate, so "New York, Rome" gives two items.
    auto isSep = [](char c) { return c == ',' || c == ';' || c == '\n' || c == '\r'; };
    size_t i = 0;
    while (i < s.size()) {
      while (i < s.size() && (isSep(s[i]) || s[i] == ' ' || s[i] == '\t')) ++i;
      size_t start = i;
      while (i < s.size() && !isSep(s[i])) ++i;
      std::string item = s.substr(start, i - start);
      while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.pop_back();
      // Decoding comes after splitting, so an encoded comma stays inside its item: "a%2Cb, c"
      // gives "a,b" and "c". A trailing separator leaves an empty item, which AddListItem drops.
      AddListItem(item, &out);
    }
  }
  return out;
}

namespace {
// Presence alone decides: a key sent with null is still picked and hides its alias. The result is
// one of the two pointers passed in, or null if neither name is there.
const char* Pick(const Args& a, const char* key, const char* alias) {
  if (ArgHas(a, key)) return key;
  if (alias && ArgHas(a, alias)) return alias;
  return nullptr;
}
}  // namespace

bool ArgBool(const Args& a, const char* key, const char* alias, bool def) {
  const char* k = Pick(a, key, alias);
  // The default goes in as 1 or 0, so text that can't be read as a number or a switch word gives
  // def. Any number other than 0 is true.
  return k ? ArgIntOf(a, k, def ? 1 : 0) != 0 : def;
}

long long ArgInt(const Args& a, const char* key, const char* alias, long long def) {
  const char* k = Pick(a, key, alias);
  return k ? ArgIntOf(a, k, def) : def;
}

std::string ArgStr(const Args& a, const char* key, const char* alias, const char* def) {
  const char* k = Pick(a, key, alias);
  return k ? ArgStrOf(a, k, def) : std::string(def ? def : "");
}

std::string ArgStrDef(const Args& a, const char* key, const char* alias, const std::string& def) {
  const char* k = Pick(a, key, alias);
  return k ? ArgText(a, k, def) : def;
}

std::vector<std::string> ArgStrList(const Args& a, const char* key, const char* alias) {
  const char* k = Pick(a, key, alias);
  return k ? ArgListOf(a, k) : std::vector<std::string>();
}

int ReplyOk(std::string* out, std::string reply) {
  *out = std::move(reply);
  return 200;
}

std::string JsonStrArray(const std::vector<std::string>& list) {
  std::string s = "[";
  for (size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + JsonQuote(list[i]);
  return s + "]";
}

std::string JsonMerge(const std::string& base, const std::string& extra) {
  picojson::value b, e;
  bool baseObject = !base.empty() && picojson::parse(b, base).empty() && b.is<picojson::object>();
  bool extraObject = !extra.empty() && picojson::parse(e, extra).empty() && e.is<picojson::object>();
  // An extra that isn't an object leaves base as it was, even if base doesn't parse either.
  if (!extraObject) return base;
  if (!baseObject) return extra;
  picojson::object merged = b.get<picojson::object>();
  // The merge is shallow and extra wins: {"b":{"x":1}} with {"b":{"y":2}} gives {"b":{"y":2}}.
  for (const auto& m : e.get<picojson::object>()) merged[m.first] = m.second;
  return picojson::value(merged).serialize();
}

std::string Base64Encode(const void* bytes, size_t length) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < length because length - 2 would wrap around for lengths 0 and 1.
  for (; i + 2 < length; i += 3) {
    // Three bytes form 24 bits, read out as four groups of six: 4D 61 6E gives TWFu.
    uint32_t n = (uint32_t(p[i]) << 16) | (uint32_t(p[i + 1]) << 8) | p[i + 2];
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += kAlphabet[(n >> 6) & 63];
    out += kAlphabet[n & 63];
  }
  // One byte left gives two characters and two equals signs, 4D giving TQ==; two left give three
  // and one, 4D 61 giving TWE=.
  if (i < length) {
    uint32_t n = uint32_t(p[i]) << 16;
    if (i + 1 < length) n |= uint32_t(p[i + 1]) << 8;
    out += kAlphabet[n >> 18];
    out += kAlphabet[(n >> 12) & 63];
    out += i + 1 < length ? kAlphabet[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

std::string PercentDecode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    int hi, lo;
    // Needs two hex digits after the sign; otherwise the sign is copied, so "100%" stays. lo is
    // read only once hi is valid.
    if (text[i] == '%' && i + 2 < text.size() && (hi = HexDigit(text[i + 1])) >= 0 &&
        (lo = HexDigit(text[i + 2])) >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      // Skips the digits used. Decoded output isn't scanned again, so %2541 gives %41 and not A.
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool LooksLikeJsonContainer(const std::string& text) {
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    // The first character that isn't blank decides. This is only a hint: callers still have to
    // parse the text. Empty or blank text gives false.
    return c == '[' || c == '{';
  }
  return false;
}

}  // namespace agentgate
