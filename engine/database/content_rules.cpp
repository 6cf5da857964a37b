// Content-read rules. See content_rules.h.
#include "engine/database/content_rules.h"

#include <algorithm>
#include <climits>
#include <cerrno>
#include <cwchar>
#include <map>
#include <memory>

#include "engine/textkit/text/text_utils.h"
#include "engine/textkit/text/wildcard.h"

namespace rg_Zemlok_ShuJuKu {

using zem::Text;

namespace {

constexpr int64_t kMiB = 1048576;
constexpr int64_t kZeroLimitBytes = 209715200;
constexpr uint32_t kRuleMatchFlags = zem::kMatchQuestion | zem::kMatchStar;  // ASCII letters fold

const wchar_t kKeyLimit[] = L"读取大小限制";
const wchar_t kKeyWhite[] = L"白名单";
const wchar_t kKeyBlack[] = L"黑名单";
const wchar_t kKeyPattern[] = L"通配符";
const wchar_t kKeyDescription[] = L"说明";
const wchar_t kKeySizeLimit[] = L"限制大小";

struct Category {
  const wchar_t* description;
  const wchar_t* patterns;
};

const Category kWhiteDefaults[] = {
    {L"文本文档/说明",
     L"*.txt;*.md;*.markdown;*.mdown;*.rst;*.adoc;*.rtf;*.log;*.nfo;*.readme;*.license;*.copying;*.authors;*.changelog"},
    {L"配置与数据描述",
     L"*.ini;*.cfg;*.conf;*.config;*.properties;*.plist;*.toml;*.yaml;*.yml;*.json;*.jsonc;*.json5;*.xml;*.reg;*.env;"
     L"*.prf;*.api;*.inf;*.ins"},
    {L"工程与构建文件",
     L"*.service;*.socket;*.desktop;*.editorconfig;*.gitignore;*.gitattributes;*.gitmodules;*.dockerfile;*.mak;*.mk;"
     L"*.cmake;*.gradle;*.pro;*.pri;*.sln;*.vcxproj;*.vcproj;*.props;*.targets;*.nuspec;*.qrc;*.ui;*.csproj;*.fsproj"},
    {L"网页与样式", L"*.html;*.htm;*.xhtml;*.shtml;*.hta;*.css;*.scss;*.less;*.styl;*.svg;*.dtd;*.xsd;*.xsl;*.wsdl"},
    {L"源代码",
     L"*.c;*.h;*.cpp;*.hpp;*.cc;*.cxx;*.hh;*.cs;*.java;*.kt;*.kts;*.swift;*.m;*.mm;*.scala;*.go;*.rs;*.rb;*.pl;*.pm;"
     L"*.php;*.lua;*.py;*.pyw;*.asm;*.pas;*.pp;*.dart;*.ex;*.exs;*.erl;*.hs;*.nim;*.zig;*.groovy;*.fs;*.ml;*.vba;*.bas"},
    {L"脚本与查询",
     L"*.bat;*.cmd;*.ps1;*.psm1;*.psd1;*.sh;*.bash;*.zsh;*.awk;*.vbs;*.ahk;*.autoit;*.sql;*.jsonl;*.ndjson"},
    {L"字幕/播放列表/邮件",
     L"*.srt;*.ass;*.ssa;*.vtt;*.sub;*.idx;*.lrc;*.m3u;*.m3u8;*.pls;*.cue;*.ics;*.vcf;*.eml;*.mht;*.mhtml"},
    {L"排版/地图/打印", L"*.tex;*.sty;*.cls;*.bib;*.dtx;*.ly;*.gpx;*.kml;*.gcode"},
};

const Category kBlackDefaults[] = {
    {L"回收站/系统卷/升级残留",
     L"*:\\$RECYCLE.BIN\\*;*\\$WINDOWS.~BT\\*;*\\System Volume Information\\*;*\\Windows.old\\*;*\\PerfLogs\\*"},
    {L"Windows 临时与日志目录",
     L"*\\Windows\\Temp\\*;*\\Windows\\WinSxS\\*;*\\Windows\\SoftwareDistribution\\*;*\\Windows\\Installer\\*;"
     L"*\\Windows\\Prefetch\\*;*\\Windows\\Minidump\\*;*\\Windows\\Logs\\*;*\\Windows\\Debug\\*;*\\Windows\\Panther\\*;"
     L"*\\Windows\\AppCompat\\*;*\\Windows\\CSC\\*;*\\Windows\\Boot\\*"},
    {L"Windows 组件与驱动仓库",
     L"*\\Windows\\System32\\config\\*;*\\Windows\\System32\\LogFiles\\*;*\\Windows\\System32\\CatRoot\\*;"
     L"*\\Windows\\System32\\DriverStore\\*;*\\Windows\\SysWOW64\\DriverStore\\*;*\\Windows\\assembly\\*;"
     L"*\\Windows\\Microsoft.NET\\*;*\\Windows\\servicing\\*;*\\Windows\\SystemResources\\*"},
    {L"商店应用与安装缓存",
     L"*\\Program Files\\WindowsApps\\*;*\\ProgramData\\Package Cache\\*;*\\ProgramData\\Microsoft\\Windows\\WER\\*"},
    {L"用户缓存与同步程序目录",
     L"*\\AppData\\Local\\Temp\\*;*\\AppData\\Local\\CrashDumps\\*;*\\AppData\\Local\\Packages\\*;"
     L"*\\AppData\\Local\\Microsoft\\Windows\\INetCache\\*;*\\AppData\\Local\\Microsoft\\Windows\\Explorer\\*;"
     L"*\\Microsoft\\OneDrive\\*"},
    {L"版本库与依赖目录",
     L"*\\.git\\*;*\\.svn\\*;*\\.hg\\*;*\\node_modules\\*;*\\bower_components\\*;*\\__pycache__\\*;*\\.venv\\*"},
    {L"开发包缓存",
     L"*\\.nuget\\packages\\*;*\\.gradle\\caches\\*;*\\.m2\\repository\\*;*\\.cargo\\registry\\*;*\\.npm\\*;"
     L"*\\.pnpm-store\\*;*\\.yarn\\*;*\\.rustup\\*"},
    {L"镜像与游戏库目录",
     L"*\\.docker\\*;*\\VirtualBox VMs\\*;*\\Virtual Machines\\*;*\\SteamLibrary\\*;*\\Steam\\steamapps\\*"},
};

// ---- A small JSON tree, enough for the rules text ----

struct JsonValue {
  enum Kind { kNull, kBool, kNumber, kText, kArray, kObject } kind = kNull;
  bool boolean = false;
  bool integral = false;
  int64_t integer = 0;
  double number = 0;
  Text text;
  std::vector<JsonValue> items;                     // array elements
  std::vector<std::pair<Text, JsonValue>> members;  // object members, in order

  const JsonValue* Find(const wchar_t* key) const {
    for (const auto& m : members)
      if (m.first == key) return &m.second;
    return nullptr;
  }
  int64_t ToInt64() const {
    switch (kind) {
      case kBool: return boolean ? 1 : 0;
      case kNumber:
        if (integral) return integer;
        if (!(number == number)) return 0;
        if (number >= 9.2e18) return INT64_MAX;
        if (number <= -9.2e18) return INT64_MIN;
        return static_cast<int64_t>(number);
      case kText: return std::wcstoll(text.c_str(), nullptr, 10);
      default: return 0;
    }
  }
  Text ToText() const {
    switch (kind) {
      case kText: return text;
      case kBool: return boolean ? L"true" : L"false";
      case kNumber: return integral ? std::to_wstring(integer) : std::to_wstring(number);
      default: return Text();
    }
  }
};

class JsonReader {
 public:
  explicit JsonReader(const Text& s) : s_(s) {}
  bool ParseRootObject(JsonValue& out) {
    Skip();
    if (!Value(out, 0) || out.kind != JsonValue::kObject) return false;
    Skip();
    return p_ == s_.size();
  }

 private:
  static bool OpenBrace(wchar_t c) { return c == L'{' || c == 0xFF5B; }
  static bool CloseBrace(wchar_t c) { return c == L'}' || c == 0xFF5D; }
  static bool Colon(wchar_t c) { return c == L':' || c == 0xFF1A; }
  void Skip() {
    while (p_ < s_.size() && (s_[p_] == L' ' || s_[p_] == L'\t' || s_[p_] == L'\r' || s_[p_] == L'\n' ||
                              s_[p_] == 0xFEFF || s_[p_] == 0x3000))
      ++p_;
  }
  bool Value(JsonValue& v, int depth) {
    if (depth > 64 || p_ >= s_.size()) return false;
    const wchar_t c = s_[p_];
    if (OpenBrace(c)) return Object(v, depth);
    if (c == L'[') return Array(v, depth);
    if (c == L'"') {
      v.kind = JsonValue::kText;
      return String(v.text);
    }
    if (s_.compare(p_, 4, L"true") == 0) { v.kind = JsonValue::kBool; v.boolean = true; p_ += 4; return true; }
    if (s_.compare(p_, 5, L"false") == 0) { v.kind = JsonValue::kBool; p_ += 5; return true; }
    if (s_.compare(p_, 4, L"null") == 0) { v.kind = JsonValue::kNull; p_ += 4; return true; }
    return Number(v);
  }
  bool Object(JsonValue& v, int depth) {
    v.kind = JsonValue::kObject;
    ++p_;
    Skip();
    if (p_ < s_.size() && CloseBrace(s_[p_])) { ++p_; return true; }
    for (;;) {
      Skip();
      Text key;
      if (p_ >= s_.size() || s_[p_] != L'"' || !String(key)) return false;
      Skip();
      if (p_ >= s_.size() || !Colon(s_[p_])) return false;
      ++p_;
      Skip();
      JsonValue member;
      if (!Value(member, depth + 1)) return false;
      // A repeated key keeps the later value.
      bool replaced = false;
      for (auto& m : v.members)
        if (m.first == key) { m.second = std::move(member); replaced = true; break; }
      if (!replaced) v.members.emplace_back(std::move(key), std::move(member));
      Skip();
      if (p_ < s_.size() && s_[p_] == L',') { ++p_; continue; }
      if (p_ < s_.size() && CloseBrace(s_[p_])) { ++p_; return true; }
      return false;
    }
  }
  bool Array(JsonValue& v, int depth) {
    v.kind = JsonValue::kArray;
    ++p_;
    Skip();
    if (p_ < s_.size() && s_[p_] == L']') { ++p_; return true; }
    for (;;) {
      Skip();
      v.items.emplace_back();
      if (!Value(v.items.back(), depth + 1)) return false;
      Skip();
      if (p_ < s_.size() && s_[p_] == L',') { ++p_; continue; }
      if (p_ < s_.size() && s_[p_] == L']') { ++p_; return true; }
      return false;
    }
  }
  bool String(Text& out) {
    ++p_;
    while (p_ < s_.size()) {
      wchar_t c = s_[p_++];
      if (c == L'"') return true;
      if (c != L'\\') { out.push_back(c); continue; }
      if (p_ >= s_.size()) return false;
      c = s_[p_++];
      switch (c) {
        case L'"': case L'\\': case L'/': out.push_back(c); break;
        case L'b': out.push_back(L'\b'); break;
        case L'f': out.push_back(L'\f'); break;
        case L'n': out.push_back(L'\n'); break;
        case L'r': out.push_back(L'\r'); break;
        case L't': out.push_back(L'\t'); break;
        case L'u': {
          if (p_ + 4 > s_.size()) return false;
          unsigned v = 0;
          for (int i = 0; i < 4; ++i) {
            const wchar_t h = s_[p_++];
            v <<= 4;
            if (h >= L'0' && h <= L'9') v |= h - L'0';
            else if (h >= L'a' && h <= L'f') v |= h - L'a' + 10;
            else if (h >= L'A' && h <= L'F') v |= h - L'A' + 10;
            else return false;
          }
          out.push_back(static_cast<wchar_t>(v));
          break;
        }
        default: return false;
      }
    }
    return false;
  }
  bool Number(JsonValue& v) {
    const size_t start = p_;
    if (p_ < s_.size() && (s_[p_] == L'-' || s_[p_] == L'+')) ++p_;
    bool digits = false, fraction = false;
    while (p_ < s_.size() && ((s_[p_] >= L'0' && s_[p_] <= L'9') || s_[p_] == L'.' || s_[p_] == L'e' ||
                              s_[p_] == L'E' || ((s_[p_] == L'-' || s_[p_] == L'+') && (s_[p_ - 1] == L'e' || s_[p_ - 1] == L'E')))) {
      if (s_[p_] >= L'0' && s_[p_] <= L'9') digits = true;
      else fraction = true;
      ++p_;
    }
    if (!digits) return false;
    const Text t = s_.substr(start, p_ - start);
    v.kind = JsonValue::kNumber;
    v.number = std::wcstod(t.c_str(), nullptr);
    if (!fraction) {
      errno = 0;
      v.integer = std::wcstoll(t.c_str(), nullptr, 10);
      v.integral = errno == 0;
    }
    return true;
  }

  const Text& s_;
  size_t p_ = 0;
};

void PrintText(Text& out, const Text& t) {
  out.push_back(L'"');
  for (wchar_t c : t) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      case L'\b': out += L"\\b"; break;
      case L'\f': out += L"\\f"; break;
      default:
        if (c < 0x20) {
          wchar_t buf[8];
          std::swprintf(buf, 8, L"\\u%04x", static_cast<unsigned>(c));
          out += buf;
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back(L'"');
}

rg_WenJianHeiBaiMingChan MakeEntry(const std::string& pattern, const Text& description) {
  rg_WenJianHeiBaiMingChan e;
  e.SetPattern(zem::Utf8ToUtf16(pattern));
  e.description = zem::Utf16ToUtf8(description);
  return e;
}

template <class Add>
void SplitPatterns(const Text& patterns, Add add) {
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(L';', start);
    if (end == Text::npos) end = patterns.size();
    if (end > start) add(zem::Utf16ToUtf8(patterns.substr(start, end - start)));
    start = end + 1;
  }
}

void PrintList(Text& out, const std::vector<rg_WenJianHeiBaiMingChan>& list) {
  out.push_back(L'[');
  for (size_t i = 0; i < list.size(); ++i) {
    if (i) out.push_back(L',');
    out += L"{\"说明\":";
    PrintText(out, zem::Utf8ToUtf16(list[i].description));
    out += L",\"通配符\":";
    PrintText(out, zem::Utf8ToUtf16(list[i].pattern));
    out += L",\"限制大小\":" + std::to_wstring(list[i].sizeLimitMiB) + L"}";
  }
  out.push_back(L']');
}

std::vector<rg_WenJianHeiBaiMingChan> ListFromJson(const JsonValue* member) {
  std::vector<rg_WenJianHeiBaiMingChan> list;
  if (!member || member->kind != JsonValue::kArray) return list;  // not an array: an empty list
  for (const JsonValue& item : member->items) {
    if (item.kind != JsonValue::kObject) continue;
    rg_WenJianHeiBaiMingChan e;
    const JsonValue* p = item.Find(kKeyPattern);
    e.SetPattern(p ? p->ToText() : Text());
    const JsonValue* d = item.Find(kKeyDescription);
    e.description = zem::Utf16ToUtf8(d ? d->ToText() : Text());
    const JsonValue* s = item.Find(kKeySizeLimit);
    e.sizeLimitMiB = s ? s->ToInt64() : 0;
    if (!e.pattern.empty()) list.push_back(std::move(e));
  }
  return list;
}

bool Matches(const rg_WenJianHeiBaiMingChan& e, const char* name, const char* path) {
  return zem::WildcardMatchUtf8(e.matchesPath ? path : name, e.pattern.c_str(), kRuleMatchFlags, nullptr, 0, 0) != 0;
}

}  // namespace

int64_t ContentByteLimit(int64_t limitMiB) {
  if (limitMiB == 0) return kZeroLimitBytes;
  if (limitMiB > INT64_MAX / kMiB) return INT64_MAX;
  if (limitMiB < INT64_MIN / kMiB) return INT64_MIN;
  return limitMiB * kMiB;
}

void rg_WenJianHeiBaiMingChan::SetPattern(const Text& text) {
  Text t = text;
  std::replace(t.begin(), t.end(), L'/', L'\\');
  pattern = zem::Utf16ToUtf8(t);
  matchesPath = pattern.find('\\') != std::string::npos ? 1 : 0;
}

rg_XianZhiWenJianDouQu::rg_XianZhiWenJianDouQu(const rg_XianZhiWenJianDouQu& o) {
  std::lock_guard<std::mutex> lock(o.listMutex_);
  readSizeLimitMiB_.store(o.readSizeLimitMiB_.load());
  whiteList_ = o.whiteList_;
  blackList_ = o.blackList_;
}

rg_XianZhiWenJianDouQu& rg_XianZhiWenJianDouQu::operator=(const rg_XianZhiWenJianDouQu& o) {
  if (this == &o) return *this;
  std::vector<rg_WenJianHeiBaiMingChan> white, black;
  int64_t limit;
  {
    std::lock_guard<std::mutex> lock(o.listMutex_);
    white = o.whiteList_;
    black = o.blackList_;
    limit = o.readSizeLimitMiB_.load();
  }
  std::lock_guard<std::mutex> lock(listMutex_);
  whiteList_ = std::move(white);
  blackList_ = std::move(black);
  readSizeLimitMiB_.store(limit);
  return *this;
}

void rg_XianZhiWenJianDouQu::FillDefaults() {
  readSizeLimitMiB_.exchange(2);
  for (const Category& c : kWhiteDefaults) AddWhitePatterns(c.patterns, c.description);
  for (const Category& c : kBlackDefaults) AddBlackPatterns(c.patterns, c.description);
}

void rg_XianZhiWenJianDouQu::Reset() {
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    whiteList_.clear();
    blackList_.clear();
  }
  FillDefaults();
}

void rg_XianZhiWenJianDouQu::AddWhitePatterns(const Text& patterns, const Text& description) {
  SplitPatterns(patterns, [&](const std::string& p) { AddWhiteEntry(p, description); });
}
void rg_XianZhiWenJianDouQu::AddBlackPatterns(const Text& patterns, const Text& description) {
  SplitPatterns(patterns, [&](const std::string& p) { AddBlackEntry(p, description); });
}
void rg_XianZhiWenJianDouQu::AddWhiteEntry(const std::string& pattern, const Text& description) {
  rg_WenJianHeiBaiMingChan e = MakeEntry(pattern, description);
  std::lock_guard<std::mutex> lock(listMutex_);
  whiteList_.push_back(std::move(e));
}
void rg_XianZhiWenJianDouQu::AddBlackEntry(const std::string& pattern, const Text& description) {
  rg_WenJianHeiBaiMingChan e = MakeEntry(pattern, description);
  std::lock_guard<std::mutex> lock(listMutex_);
  blackList_.push_back(std::move(e));
}

int64_t rg_XianZhiWenJianDouQu::ByteLimit() const { return ContentByteLimit(readSizeLimitMiB_.load()); }

bool rg_XianZhiWenJianDouQu::CanReadFile(const char* name, const char* path, int64_t size) const {
  if (size > ByteLimit()) return false;
  if (!name) name = "";
  if (!path) path = "";
  std::lock_guard<std::mutex> lock(listMutex_);
  for (const rg_WenJianHeiBaiMingChan& e : blackList_)
    if (Matches(e, name, path)) return false;
  if (whiteList_.empty()) return true;
  for (const rg_WenJianHeiBaiMingChan& e : whiteList_) {
    if (e.sizeLimitMiB != 0 && size > ContentByteLimit(e.sizeLimitMiB)) continue;
    if (Matches(e, name, path)) return true;
  }
  return false;
}

bool rg_XianZhiWenJianDouQu::SetJSON(const Text& json) {
  JsonValue root;
  if (!JsonReader(json).ParseRootObject(root)) return false;
  const JsonValue* limit = root.Find(kKeyLimit);
  const int64_t limitValue = limit ? limit->ToInt64() : 0;
  if (limit && limitValue < 0) return false;
  const JsonValue* white = root.Find(kKeyWhite);
  const JsonValue* black = root.Find(kKeyBlack);
  std::vector<rg_WenJianHeiBaiMingChan> whiteList, blackList;
  if (white) whiteList = ListFromJson(white);
  if (black) blackList = ListFromJson(black);
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    if (white) whiteList_ = std::move(whiteList);
    if (black) blackList_ = std::move(blackList);
  }
  if (limit) readSizeLimitMiB_.exchange(limitValue);
  return true;
}

Text rg_XianZhiWenJianDouQu::GetJSON() const {
  std::lock_guard<std::mutex> lock(listMutex_);
  Text out = L"{\"白名单\":";
  PrintList(out, whiteList_);
  out += L",\"读取大小限制\":" + std::to_wstring(readSizeLimitMiB_.load()) + L",\"黑名单\":";
  PrintList(out, blackList_);
  out += L"}";
  return out;
}

size_t rg_XianZhiWenJianDouQu::WhiteCount() const {
  std::lock_guard<std::mutex> lock(listMutex_);
  return whiteList_.size();
}
size_t rg_XianZhiWenJianDouQu::BlackCount() const {
  std::lock_guard<std::mutex> lock(listMutex_);
  return blackList_.size();
}
std::vector<rg_WenJianHeiBaiMingChan> rg_XianZhiWenJianDouQu::WhiteList() const {
  std::lock_guard<std::mutex> lock(listMutex_);
  return whiteList_;
}
std::vector<rg_WenJianHeiBaiMingChan> rg_XianZhiWenJianDouQu::BlackList() const {
  std::lock_guard<std::mutex> lock(listMutex_);
  return blackList_;
}

}  // namespace rg_Zemlok_ShuJuKu
