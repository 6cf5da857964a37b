// Content-read rules. See content_rules.h.
#include "engine/database/content/content_rules.h"

#include <algorithm>
#include <climits>

#include "engine/foundation/json/json_document.h"
#include "engine/foundation/text/text_utils.h"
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

void PutList(rg_TolvarMoKuai_json::rg_HaXiBiao7& doc, const wchar_t* key,
             const std::vector<rg_WenJianHeiBaiMingChan>& list) {
  rg_TolvarMoKuai_json::rg_ShuZuLei3 array = doc.SetArray(key);
  for (const rg_WenJianHeiBaiMingChan& e : list) {
    rg_TolvarMoKuai_json::rg_HaXiBiao7 entry = array.AppendObject();
    entry.SetText(kKeyPattern, zem::Utf8ToUtf16(e.pattern));
    entry.SetIntPtr(kKeySizeLimit, e.sizeLimitMiB);
    entry.SetText(kKeyDescription, zem::Utf8ToUtf16(e.description));
  }
}

// The entries of a list member; a member that is not an array reads as an
// empty one, elements that are not objects or have no pattern are dropped.
std::vector<rg_WenJianHeiBaiMingChan> ListFromJson(rg_TolvarMoKuai_json::rg_HaXiBiao7& root, const wchar_t* key) {
  std::vector<rg_WenJianHeiBaiMingChan> list;
  rg_TolvarMoKuai_json::rg_ShuZuLei3 array = root.GetArray(key, 0);
  const int32_t n = array.Count();
  for (int32_t i = 0; i < n; ++i) {
    rg_TolvarMoKuai_json::rg_HaXiBiao7 item = array.GetObject(i);
    rg_WenJianHeiBaiMingChan e;
    e.SetPattern(item.GetText(kKeyPattern));
    e.description = zem::Utf16ToUtf8(item.GetText(kKeyDescription));
    e.sizeLimitMiB = item.GetInt64(kKeySizeLimit);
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

bool rg_XianZhiWenJianDouQu::IsBlackListed(const char* name, const char* path) const {
  if (!name) name = "";
  if (!path) path = "";
  std::lock_guard<std::mutex> lock(listMutex_);
  for (const rg_WenJianHeiBaiMingChan& e : blackList_)
    if (Matches(e, name, path)) return true;
  return false;
}

bool rg_XianZhiWenJianDouQu::SetJSON(const Text& json) {
  rg_TolvarMoKuai_json::rg_HaXiBiao7 root;
  if (!root.Parse(json, 1, nullptr)) return false;
  const bool hasLimit = root.HasMember(kKeyLimit) != 0;
  const int64_t limitValue = hasLimit ? root.GetInt64(kKeyLimit) : 0;
  if (hasLimit && limitValue < 0) return false;
  const bool hasWhite = root.HasMember(kKeyWhite) != 0;
  const bool hasBlack = root.HasMember(kKeyBlack) != 0;
  std::vector<rg_WenJianHeiBaiMingChan> whiteList, blackList;
  if (hasWhite) whiteList = ListFromJson(root, kKeyWhite);
  if (hasBlack) blackList = ListFromJson(root, kKeyBlack);
  {
    std::lock_guard<std::mutex> lock(listMutex_);
    if (hasWhite) whiteList_ = std::move(whiteList);
    if (hasBlack) blackList_ = std::move(blackList);
  }
  if (hasLimit) readSizeLimitMiB_.exchange(limitValue);
  return true;
}

Text rg_XianZhiWenJianDouQu::GetJSON() const {
  std::lock_guard<std::mutex> lock(listMutex_);
  rg_TolvarMoKuai_json::rg_HaXiBiao7 doc;
  doc.SetIntPtr(kKeyLimit, readSizeLimitMiB_.load());
  PutList(doc, kKeyWhite, whiteList_);
  PutList(doc, kKeyBlack, blackList_);
  return doc.ToText(0);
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
