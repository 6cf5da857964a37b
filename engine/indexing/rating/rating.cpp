// The rating rules and RateFile. RateFile copies nothing unless a path rule
// gets past its mask pre-filter (the wildcard matcher wants a terminated
// path: it is copied once into a per-thread buffer then), looks extensions
// up by their bytes and skips segment rules by their two bits.
#include "engine/indexing/rating/rating.h"
#include "engine/foundation/threads/thread_scratch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json_document.h"
#include "engine/indexing/rating/path_heuristics.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {

namespace {

using rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi;

// "?" and "*" wildcards, case-sensitive, complete pinyin only.
constexpr uint32_t kPathMatchFlags = 0x87;

// The extension score table ("doc" is named twice; one entry results).
constexpr const wchar_t* kExtensionScoreJson =
    LR"({"lnk":7,"exe":6,)"
    LR"("doc":5,"csv":5,"pdf":5,"pptx":5,"ppt":5,"docx":5,"xlsx":5,"xls":5,"et":5,"ett":5,"xlt":5,"xlsm":5,)"
    LR"("dbf":5,"prn":5,"doc":5,)"
    LR"("rar":4,"zip":4,"zipx":4,"7z":4,"iso":4,"img":4,"isz":4,"cab":4,"arj":4,"ace":4,"alz":4,"uue":4,)"
    LR"("tar":4,"gz":4,"gzip":4,"tgz":4,"tpz":4,"bzip2":4,"bz2":4,"bz":4,"tbz":4,"xpi":4,"wim":4,"swm":4,)"
    LR"("xar":4,"deb":4,"dmg":4,"hfs":4,"cpio":4,"lzma":4,"lzma86":4,"split":4,"001":4,)"
    LR"("mp4":3,"mov":3,"avi":3,"flv":3,"wmv":3,"mpeg":3,"mkv":3,"asf":3,"rm":3,"rmvb":3,"vob":3,"ts":3,)"
    LR"("dat":3,)"
    LR"("bmp":2,"gif":2,"jpg":2,"jpeg":2,"png":2,"ico":2,"tiff":2,"psd":2,"svg":2,"webp":2,"pcx":2,"tga":2,)"
    LR"("exif":2,"fpx":2,"cdr":2,"pcd":2,"dxf":2,"ufo":2,"eps":2,"ai":2,"hdri":2,"raw":2,"wmf":2,"flic":2,)"
    LR"("emf":2,)"
    LR"("txt":1,"html":1,"cpp":1,"ini":1,"xml":1,"csc":1})";

inline uint8_t UpperAscii(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 0x20) : c; }
inline bool IsAlnum(uint8_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The last four bytes with 0x20 OR-ed into each equal tail (lower case).
bool EndsWithFolded(const char* s, int32_t n, const char* tail) {
  // The range s[n - 4] to s[n - 1] is read, so n must be at least 4. Passing 4 as n turns this
  // into a test of the first four bytes, as the uninstaller check does.
  if (n < 4) return false;
  for (int i = 0; i < 4; ++i)
    if ((uint8_t(s[n - 4 + i]) | 0x20) != uint8_t(tail[i])) return false;
  return true;
}

bool EqualsNoCase(const char* a, const char* b, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
    if (x >= 'A' && x <= 'Z') x = uint8_t(x + 0x20);
    if (y >= 'A' && y <= 'Z') y = uint8_t(y + 0x20);
    if (x != y) return false;
  }
  return true;
}

// The path terminated, in the calling thread's buffer.
const char* TerminatedPath(const char* path, int32_t length) {
  static zem::ThreadScratch<std::string> tBufferSlot;
  std::string& buffer = tBufferSlot.Get();
  // The next call on the same thread overwrites the buffer, so the returned pointer must not be
  // kept past it.
  buffer.assign(path, size_t(length));
  return buffer.c_str();
}


}  // namespace

// Bit numbers are taken modulo 64. "GPUCache" starts with G (71) and has 8 bytes, so it sets bits
// 71 & 63 = 7 and 79 & 63 = 15. Different names can share bits: a missing bit rules a name out, a
// hit only allows the exact comparison. The first byte is raised because that comparison ignores
// ASCII case too.
uint64_t SegmentBitsOf(const char* segment, int32_t length) {
  if (!segment || length <= 0) return 0;
  const uint32_t c = UpperAscii(uint8_t(segment[0]));
  return (uint64_t(1) << (c & 63)) | (uint64_t(1) << ((c + uint32_t(length)) & 63));
}

rg_LuJingDuanTeZheng BuildPathFeature(const char* path, int32_t n) {
  rg_LuJingDuanTeZheng f;
  if (!path || n <= 0) return f;
  f.driveLetter = UpperAscii(uint8_t(path[0]));
  int32_t begin = 0;
  // One step past the last byte closes the segment after the last backslash. D:\a\b.txt gives 2
  // separators and the segments "D:", "a" and "b.txt". Empty segments between doubled backslashes
  // set no bits, but their separators count.
  for (int32_t i = 0; i <= n; ++i) {
    if (i < n && path[i] != '\\') continue;
    if (i < n) ++f.separatorCount;
    if (i > begin) f.segmentBits |= SegmentBitsOf(path + begin, i - begin);
    begin = i + 1;
  }
  return f;
}

int32_t AgeBonus(double now, double modifyDate) {
  constexpr double kMinDate = -657434.0, kMaxDate = 2958465.99999;
  // std::clamp lets NaN through, and converting NaN to an integer is undefined, so both dates are
  // replaced first. An unusable modification date becomes the oldest one.
  if (std::isnan(now)) now = 0;
  if (std::isnan(modifyDate)) modifyDate = kMinDate;
  now = std::clamp(now, kMinDate, kMaxDate);
  modifyDate = std::clamp(modifyDate, kMinDate, kMaxDate);
  double days = now - modifyDate;
  constexpr double kHalfSecond = 0.5 / 86400.0;
  // A span of whole days can come out slightly short in floating point. Half a second away from
  // zero makes up for that before truncation: 5.999999 days becomes about 6.000005, so the age is
  // 6 and scores 4, not 5.
  days += days < 0 ? -kHalfSecond : kHalfSecond;
  const int64_t age = int64_t(std::trunc(days));
  // The limits are inclusive and tested in rising order. A negative age, from a modification date
  // in the future, also ends here.
  if (age <= 5) return 5;
  if (age <= 15) return 4;
  if (age <= 30) return 3;
  if (age <= 90) return 2;
  if (age <= 180) return 1;
  if (age <= 365) return -1;
  if (age <= 730) return -2;
  return -5;
}

// The sign survives only as a bit pattern: -50 comes back as 0xFFCE, so ratings must be read as
// int16_t before they are compared.
uint16_t ClampRating(int32_t sum) {
  if (sum <= -32768) return 0x8000;
  if (sum >= 32767) return 0x7FFF;
  return uint16_t(int16_t(sum));
}

// ---------------------------------------------------------------- building

rg_WenJianPingFenLei::rg_WenJianPingFenLei()
    : rg_WenJianPingFenLei(SystemRatingEnvironment(), SystemAssociationRegistry()) {}

rg_WenJianPingFenLei::rg_WenJianPingFenLei(const RatingEnvironment& environment, const AssociationRegistry& registry)
    : environment_(&environment), registry_(&registry) {
  InitRules();
}

rg_WenJianPingFenLei::~rg_WenJianPingFenLei() = default;

// The map keys are views into the two string vectors. A vector that grows moves its strings, and
// the bytes of short ones may move with them, so every change to the keys needs this call before
// the next lookup. emplace keeps the first score of a repeated key.
void rg_WenJianPingFenLei::RebuildLookups() {
  extensionScores_.clear();
  extensionScores_.reserve(extensionKeys_.size());
  for (size_t i = 0; i < extensionKeys_.size(); ++i) extensionScores_.emplace(extensionKeys_[i], extensionValues_[i]);
  registeredSet_.clear();
  registeredSet_.reserve(registeredExtensions_.size());
  for (const std::string& e : registeredExtensions_) registeredSet_.emplace(e, 1);
}

void rg_WenJianPingFenLei::LoadRegisteredExtensions() {
  for (std::string& e : CollectRegisteredExtensions(*registry_)) registeredExtensions_.push_back(std::move(e));
  RebuildLookups();
}

// The sign of firstScore alone picks the list. PathRuleScore searches the negative list first, so
// a penalty beats a bonus when both match; within a list the order of the calls decides.
void rg_WenJianPingFenLei::AddPathRule(const Text& pattern, int32_t firstScore, int32_t secondScore) {
  rg_LuJingJiaFenShuXing rule;
  zem::ComputeTextFeatureMask(&rule.patternMask, pattern.c_str(), zem::kEncodingUtf16, '*', '?', 0);
  rule.pattern = zem::Utf16ToUtf8(pattern);
  rule.firstScore = firstScore;
  rule.secondScore = secondScore;
  rule.matcher = std::make_unique<rg_WenBenTiaoJianPiPeiQi>();
  rule.matcher->Compile(rule.pattern.c_str(), zem::kEncodingUtf8, '|', '>', 0, 0);
  (firstScore < 0 ? negativePathRules_ : otherPathRules_).push_back(std::move(rule));
}

// The prefix should end with a backslash, because ScorePrefixAndSegments takes a path one byte
// shorter for the folder itself.
void rg_WenJianPingFenLei::AddPrefixRule(const Text& prefix, int32_t firstScore, int32_t secondScore,
                                         int32_t executablesOnly) {
  rg_LuJingQianZhuiGuiZe rule;
  rule.prefix = zem::Utf16ToUtf8(prefix);
  rule.length = int32_t(rule.prefix.size());
  rule.driveLetter = rule.prefix.empty() ? 0 : UpperAscii(uint8_t(rule.prefix[0]));
  rule.firstScore = firstScore;
  rule.secondScore = secondScore;
  rule.executablesOnly = executablesOnly;
  prefixRules_.push_back(std::move(rule));
}

void rg_WenJianPingFenLei::AddSegmentRule(const Text& name, int32_t score) {
  rg_LuJingDuanGuiZe rule;
  rule.name = zem::Utf16ToUtf8(name);
  rule.length = int32_t(rule.name.size());
  rule.segmentBits = SegmentBitsOf(rule.name.data(), rule.length);
  rule.score = score;
  segmentRules_.push_back(std::move(rule));
}

// Clearing first lets a second run replace the rules instead of doubling them. It rewrites
// containers that RateFile reads without a lock, so it must not run beside ratings.
void rg_WenJianPingFenLei::InitRules() {
  Destruct();
  zem::ComputeTextFeatureMask(&separatorMask_, L":\\", zem::kEncodingUtf16, 0, 0, 0);
  // 1. The extension score table.
  rg_TolvarMoKuai_json::rg_HaXiBiao7 table;
  if (table.Parse(kExtensionScoreJson, 1, nullptr)) {
    zem::TextArray keys;
    table.GetKeys(&keys);
    for (const Text& key : keys) {
      extensionKeys_.push_back(zem::Utf16ToUtf8(key));
      extensionValues_.push_back(table.GetInt(key));
    }
  }
  // 2., 3. The system drive and the registered file types.
  const wchar_t letter = environment_->SystemDriveLetter();
  const Text drive = letter ? Text(1, letter) : Text();
  // This has to follow the loop above: it rebuilds the extension score map as well, and nothing
  // later in this method does.
  LoadRegisteredExtensions();

  // 4. Path rules. A rule made from a folder text that came back empty is
  // left out: "*.lnk" or "*" alone would score every path on every drive.
  const Text desktop = environment_->SpecialFolder(3);
  auto addFolderRule = [&](const Text& folder, const wchar_t* suffix, int32_t first, int32_t second) {
    if (!folder.empty()) AddPathRule(folder + suffix, first, second);
  };
  AddPathRule(drive + L":\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\*.lnk", 100, 80);
  // This stands before the desktop's "*" rule because the first hit in a list wins: a shortcut
  // takes 100 or 80 here, not 19 or 1.
  addFolderRule(desktop, L"*.lnk", 100, 80);
  AddPathRule(L"*\\wxid_*\\msg\\file\\*\\*", 25, 1);
  addFolderRule(desktop, L"*", 19, 1);
  addFolderRule(environment_->SpecialFolder(5), L"", 18, 1);
  addFolderRule(environment_->SpecialFolder(1), L"", 17, 1);
  addFolderRule(environment_->SpecialFolder(2), L"", 15, 1);
  addFolderRule(environment_->SpecialFolder(7), L"", 14, 1);
  AddPathRule(drive + L":\\Windows\\System32\\drivers\\etc\\*", 20, 20);
  AddPathRule(drive + L":\\Windows\\System32\\*.exe", 10, 5);
  AddPathRule(drive + L":\\Windows\\SysWOW64\\*.exe", 8, 4);
  addFolderRule(environment_->SpecialFolder(11), L"", -80, -50);
  AddPathRule(L"?:\\$RECYCLE.BIN\\*", -100, -100);
  addFolderRule(environment_->SpecialFolderByCsidl(36), L"", -10, -10);
  addFolderRule(environment_->SpecialFolderByCsidl(37), L"", -10, -10);
  AddPathRule(L"?:\\Program Files (x86)\\*.dll", -3, -3);
  AddPathRule(L"?:\\Program Files\\*.dll", -3, -3);
  AddPathRule(L"*\\.git\\**", -50, -50);

  // 5. Environment rules.
  const Text systemRoot = environment_->EnvironmentVariable(L"SystemRoot");
  const Text programFiles = environment_->EnvironmentVariable(L"ProgramFiles");
  const Text programFilesX86 = environment_->EnvironmentVariable(L"ProgramFiles(x86)");
  const Text programData = environment_->EnvironmentVariable(L"ProgramData");
  const Text localAppData = environment_->EnvironmentVariable(L"LOCALAPPDATA");
  Text userProfile = environment_->EnvironmentVariable(L"USERPROFILE");
  if (userProfile.empty()) userProfile = drive + L":\\Users\\" + environment_->CurrentUserName();
  AddPrefixRule(systemRoot + L"\\Installer\\", -60, -20, 0);
  AddPrefixRule(programFiles + L"\\WindowsApps\\", -40, -40, 0);
  AddPrefixRule(programData + L"\\Package Cache\\", -30, -30, 0);
  // Only the first matching prefix counts, so this must precede the plain local data rule: a
  // program in Temp gets -30, not the 20 for executables. WindowsApps stands before Program Files
  // for the same reason.
  AddPrefixRule(localAppData + L"\\Temp\\", -30, -20, 0);
  AddPrefixRule(userProfile + L"\\Downloads\\", 20, 30, 0);
  AddPrefixRule(localAppData + L"\\", 20, 0, 1);
  AddPrefixRule(programFiles + L"\\", 20, 0, 1);
  // The closing backslash keeps the rule above from covering this folder, hence a rule of its own.
  AddPrefixRule(programFilesX86 + L"\\", 20, 0, 1);
  AddSegmentRule(L"node_modules", -40);
  AddSegmentRule(L"GPUCache", -20);
  AddSegmentRule(L"INetCache", -20);
  AddSegmentRule(L"xwechat_files", 25);
  AddSegmentRule(L"IM File", 20);
}

void rg_WenJianPingFenLei::CopyFrom(const rg_WenJianPingFenLei& other) {
  // Without this test Destruct would empty the source as well.
  if (&other == this) return;
  Destruct();
  environment_ = other.environment_;
  registry_ = other.registry_;
  separatorMask_ = other.separatorMask_;
  extensionKeys_ = other.extensionKeys_;
  extensionValues_ = other.extensionValues_;
  registeredExtensions_ = other.registeredExtensions_;
  auto copyRules = [](const std::vector<rg_LuJingJiaFenShuXing>& from, std::vector<rg_LuJingJiaFenShuXing>& to) {
    for (const auto& r : from) {
      rg_LuJingJiaFenShuXing c;
      c.patternMask = r.patternMask;
      c.pattern = r.pattern;
      c.firstScore = r.firstScore;
      c.secondScore = r.secondScore;
      // The matcher is held by a unique_ptr, which cannot be copied, so each rule gets a new
      // matcher object and the list is copied rule by rule.
      c.matcher = std::make_unique<rg_WenBenTiaoJianPiPeiQi>(*r.matcher);
      to.push_back(std::move(c));
    }
  };
  copyRules(other.negativePathRules_, negativePathRules_);
  copyRules(other.otherPathRules_, otherPathRules_);
  prefixRules_ = other.prefixRules_;
  segmentRules_ = other.segmentRules_;
  // The maps are rebuilt, not copied, because the keys of other point into its own strings. The
  // environment and registry are shared by pointer and must outlive this object too.
  RebuildLookups();
}

// The maps go before the strings their keys point into. The environment and registry pointers
// stay, so InitRules can start with this call and read the machine again.
void rg_WenJianPingFenLei::Destruct() {
  extensionScores_.clear();
  registeredSet_.clear();
  extensionKeys_.clear();
  extensionValues_.clear();
  registeredExtensions_.clear();
  negativePathRules_.clear();
  otherPathRules_.clear();
  prefixRules_.clear();
  segmentRules_.clear();
}

// ---------------------------------------------------------------- lookups

const int32_t* rg_WenJianPingFenLei::FindExtensionScore(std::string_view extension) const {
  auto it = extensionScores_.find(extension);
  return it == extensionScores_.end() ? nullptr : &it->second;
}

bool rg_WenJianPingFenLei::IsRegisteredExtension(std::string_view extension) const {
  return registeredSet_.find(extension) != registeredSet_.end();
}

// ---------------------------------------------------------------- rating

int32_t rg_WenJianPingFenLei::PathRuleScore(const char* path, int32_t pathLength, uint64_t pathMask) const {
  if (!path || pathLength < 0) return 0;
  // A mask built from the names alone lacks the separators; more bits only
  // let more rules through to the exact match.
  if (pathMask != 0) pathMask |= separatorMask_;
  const char* terminated = nullptr;
  for (const auto* list : {&negativePathRules_, &otherPathRules_}) {
    for (const rg_LuJingJiaFenShuXing& rule : *list) {
      if (rule.matcher->FirstCandidateGroup(pathMask, kPathMatchFlags) == -1) continue;
      if (!terminated) terminated = TerminatedPath(path, pathLength);
      if (rule.matcher->Match(0, terminated, pathLength, pathMask, kPathMatchFlags, nullptr) < 0) continue;
      // Both lengths are UTF-8 bytes and a wildcard counts as one. For C:\Windows\System32\*.exe,
      // 25 bytes long, a.exe in that folder makes a path of 25 bytes and selects 10; cmd.exe makes
      // 27 and selects 5.
      const int32_t score = size_t(pathLength) > rule.pattern.size() ? rule.secondScore : rule.firstScore;
      // A matching rule whose chosen score is 0 does not end the search.
      if (score != 0) return score;
    }
  }
  return 0;
}

int32_t rg_WenJianPingFenLei::ExtensionScore(const char* name, int32_t nameLength, int32_t isDirectory) const {
  if (isDirectory) return 0;
  int32_t dot = -1;
  // Searching from the end takes the last dot: archive.tar.gz is looked up as "gz" and scores 4. A
  // null name skips the loop and scores like a name without a dot.
  for (int32_t i = nameLength - 1; name && i >= 0; --i)
    if (name[i] == '.') {
      dot = i;
      break;
    }
  if (dot < 0) return -50;
  const std::string_view extension(name + dot + 1, size_t(nameLength - dot - 1));
  if (const int32_t* score = FindExtensionScore(extension)) return *score;
  return IsRegisteredExtension(extension) ? 0 : -50;
}

int16_t rg_WenJianPingFenLei::ScorePrefixAndSegments(const char* name, int32_t nameLength, const char* path,
                                                     int32_t pathLength, int32_t isDirectory,
                                                     const rg_LuJingDuanTeZheng& feature) const {
  int32_t sum = 0;
  // Ten bytes are the shortest name that can qualify: "unins", one more character and the
  // extension. In unins000.exe bytes 5 to 7 are digits, so it loses 50; unins-a.exe keeps its
  // score because of the hyphen.
  if (!isDirectory && name && nameLength >= 10 && (EndsWithFolded(name, nameLength, ".exe") ||
                                                   EndsWithFolded(name, nameLength, ".lnk"))) {
    bool uninstaller = EndsWithFolded(name, 4, "unin") && (name[4] == 's' || name[4] == 'S');
    for (int32_t i = 5; uninstaller && i < nameLength - 4; ++i) uninstaller = IsAlnum(uint8_t(name[i]));
    if (uninstaller) sum -= 50;
  }
  const bool isExe = name && EndsWithFolded(name, nameLength, ".exe");
  for (const rg_LuJingQianZhuiGuiZe& rule : prefixRules_) {
    if (rule.length == 0 || rule.driveLetter != feature.driveLetter) continue;
    if (rule.executablesOnly && !isExe) continue;
    if (pathLength >= rule.length && std::memcmp(path, rule.prefix.data(), size_t(rule.length)) == 0) {
      sum += rule.firstScore;
      break;
    }
    // A path without the closing backslash is the folder itself: Downloads gets 30, an entry below
    // it 20. The length test comes first so that memcmp stays inside both texts.
    if (pathLength == rule.length - 1 && std::memcmp(path, rule.prefix.data(), size_t(pathLength)) == 0) {
      sum += rule.secondScore;
      break;
    }
  }
  for (const rg_LuJingDuanGuiZe& rule : segmentRules_) {
    // The two bits may come from different segments of the path, so the walk below still compares
    // names.
    if ((feature.segmentBits & rule.segmentBits) != rule.segmentBits) continue;
    int32_t begin = 0;
    for (int32_t i = 0; i <= pathLength; ++i) {
      if (i < pathLength && path[i] != '\\') continue;
      if (i - begin == rule.length && EqualsNoCase(path + begin, rule.name.data(), rule.length)) {
        sum += rule.score;
        // This leaves only the walk over the segments. A rule counts once per path, so nested
        // node_modules folders cost 40 in total, while different rules add up.
        break;
      }
      begin = i + 1;
    }
  }
  // Only the low 16 bits are kept. With the rules of InitRules the sum lies between -190 and 75,
  // so nothing is lost.
  return int16_t(uint16_t(uint32_t(sum) & 0xFFFF));
}

uint16_t rg_WenJianPingFenLei::RateFile(const char* name, int32_t nameLength, const char* path, int32_t pathLength,
                                        int32_t isDirectory, double modifyDate, uint64_t pathMask) const {
  ZEM_FUNCTION_TAG(L"{7C4E1B2A-58D3-4F6A-9E21-3B0D6C8A5F17}");
  // The lengths are settled before null pointers become "": afterwards a null name could not be
  // told apart, and its length would run past the empty text.
  if (!name || nameLength < 0) nameLength = 0;
  if (!path || pathLength < 0) pathLength = 0;
  if (!name) name = "";
  if (!path) path = "";
  const rg_LuJingDuanTeZheng feature = BuildPathFeature(path, pathLength);
  int32_t sum = PathRuleScore(path, pathLength, pathMask);
  sum += ExtensionScore(name, nameLength, isDirectory);
  sum += PathHeuristicScore(path, pathLength);
  // Each backslash costs a point, so deep paths sink: D:\a\b.txt loses 2 here and gains 3 for its
  // drive.
  sum -= feature.separatorCount;
  switch (feature.driveLetter) {
    case 'D': sum += 3; break;
    case 'E': sum += 2; break;
    case 'F': sum += 1; break;
    default: break;
  }
  sum += AgeBonus(environment_->LocalNow(), modifyDate);
  sum += ScorePrefixAndSegments(name, nameLength, path, pathLength, isDirectory, feature);
  // Clamping comes last, so that large terms can still cancel out in the 32-bit sum.
  return ClampRating(sum);
}

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
