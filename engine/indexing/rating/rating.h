// File rating: a signed 16-bit score per file or folder for its 文件评分
// field, so that likely files (shortcuts in the Start Menu and on the
// desktop, recent office files) sort first and machine leftovers (recycle
// bin, build output, caches, installer debris) sink. The rating object
// holds the rules that depend on the machine (extension scores, registered
// file types, path, prefix and segment rules); they are read once, when the
// object is built, and never change afterwards, so RateFile runs on many
// threads at once without a lock. The machine is reached only through
// RatingEnvironment and AssociationRegistry, which tests replace.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/foundation/types.h"
#include "engine/indexing/indexing_host.h"
#include "engine/indexing/rating/registered_types.h"
#include "engine/textkit/text/text_condition.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {

using zem::Text;

// What the rules read of the machine.
class RatingEnvironment {
 public:
  virtual ~RatingEnvironment() = default;
  // Upper-case letter of the Windows folder's drive; 0 when unknown.
  virtual wchar_t SystemDriveLetter() const = 0;
  // GetSpecialFolder numbers 1..11 (3 the desktop, 11 the temporary
  // folder), ending with a backslash; "" when unknown.
  virtual Text SpecialFolder(int32_t number) const = 0;
  // The folder of a shell folder id (36 Windows, 37 System), ending with a
  // backslash; "" when unknown.
  virtual Text SpecialFolderByCsidl(int32_t csidl) const = 0;
  // An environment variable; "" when missing.
  virtual Text EnvironmentVariable(const Text& name) const = 0;
  virtual Text CurrentUserName() const = 0;
  // The current local time as an OLE date. Called once per rating.
  virtual double LocalNow() const = 0;
};

// The machine itself (rating_win32.cpp).
const RatingEnvironment& SystemRatingEnvironment();

// One path rule.
struct rg_LuJingJiaFenShuXing {
  uint64_t patternMask = 0;  // TextFeatureMask of the pattern ("*" and "?" as separators)
  std::string pattern;       // UTF-8
  int32_t firstScore = 0;    // the path is not longer than the pattern
  int32_t secondScore = 0;   // the path is longer than the pattern
  std::unique_ptr<rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi> matcher;
};

// One path-prefix rule.
struct rg_LuJingQianZhuiGuiZe {
  std::string prefix;       // UTF-8
  int32_t length = 0;       // bytes
  uint8_t driveLetter = 0;  // first byte, a-z raised; 0 for an empty prefix
  int32_t firstScore = 0;   // the path lies below the prefix
  int32_t secondScore = 0;  // the path is the folder itself
  int32_t executablesOnly = 0;
};

// One path-segment rule.
struct rg_LuJingDuanGuiZe {
  std::string name;  // UTF-8
  int32_t length = 0;
  uint64_t segmentBits = 0;
  int32_t score = 0;
};

// The segment feature of one path.
struct rg_LuJingDuanTeZheng {
  uint64_t segmentBits = 0;
  int32_t separatorCount = 0;
  uint8_t driveLetter = 0;
};

// The two bits of a segment: first byte (a-z raised) and first byte plus length.
uint64_t SegmentBitsOf(const char* segment, int32_t length);
rg_LuJingDuanTeZheng BuildPathFeature(const char* path, int32_t length);
// Age bonus of a modification date against now (both OLE dates).
int32_t AgeBonus(double now, double modifyDate);
// The 16-bit result of a rating sum (0x8000 and 0x7FFF at the bounds).
uint16_t ClampRating(int32_t sum);

class rg_WenJianPingFenLei final : public rg_Zemlok_WenJianSouSuoGongJu::RowRater {
 public:
  // Rules of this machine.
  rg_WenJianPingFenLei();
  // Rules of the given machine; both must outlive the object.
  rg_WenJianPingFenLei(const RatingEnvironment& environment, const AssociationRegistry& registry);
  rg_WenJianPingFenLei(const rg_WenJianPingFenLei&) = delete;
  rg_WenJianPingFenLei& operator=(const rg_WenJianPingFenLei&) = delete;
  ~rg_WenJianPingFenLei() override;

  uint16_t RateFile(const char* name, int32_t nameLength, const char* path, int32_t pathLength, int32_t isDirectory,
                    double modifyDate, uint64_t pathMask) const override;

  // Building (the constructor runs InitRules once).
  void InitRules();
  void AddPathRule(const Text& pattern, int32_t firstScore, int32_t secondScore);
  void AddPrefixRule(const Text& prefix, int32_t firstScore, int32_t secondScore, int32_t executablesOnly);
  void AddSegmentRule(const Text& name, int32_t score);
  void LoadRegisteredExtensions();
  // Copies every rule of other (matchers included).
  void CopyFrom(const rg_WenJianPingFenLei& other);
  // Releases every rule.
  void Destruct();

  // The terms of RateFile, each on its own (the benchmark times them apart).
  // Path rule score R; pathMask 0 disables the pre-filter.
  int32_t PathRuleScore(const char* path, int32_t pathLength, uint64_t pathMask) const;
  // Extension score X.
  int32_t ExtensionScore(const char* name, int32_t nameLength, int32_t isDirectory) const;
  // Uninstaller penalty plus prefix and segment rule scores.
  int16_t ScorePrefixAndSegments(const char* name, int32_t nameLength, const char* path, int32_t pathLength,
                                 int32_t isDirectory, const rg_LuJingDuanTeZheng& feature) const;

  const std::vector<rg_LuJingJiaFenShuXing>& NegativePathRules() const { return negativePathRules_; }
  const std::vector<rg_LuJingJiaFenShuXing>& OtherPathRules() const { return otherPathRules_; }
  const std::vector<rg_LuJingQianZhuiGuiZe>& PrefixRules() const { return prefixRules_; }
  const std::vector<rg_LuJingDuanGuiZe>& SegmentRules() const { return segmentRules_; }
  const std::vector<std::string>& ExtensionKeys() const { return extensionKeys_; }
  const std::vector<std::string>& RegisteredExtensions() const { return registeredExtensions_; }
  // Score of an extension (no dot, exact bytes); nullptr when absent.
  const int32_t* FindExtensionScore(std::string_view extension) const;
  bool IsRegisteredExtension(std::string_view extension) const;

 private:
  void RebuildLookups();

  const RatingEnvironment* environment_;
  const AssociationRegistry* registry_;
  uint64_t separatorMask_ = 0;  // TextFeatureMask of ":\"
  std::unordered_map<std::string_view, int32_t> extensionScores_;  // keys point into extensionKeys_
  std::vector<std::string> extensionKeys_;
  std::vector<int32_t> extensionValues_;  // parallel to extensionKeys_
  std::vector<std::string> registeredExtensions_;
  std::vector<rg_LuJingJiaFenShuXing> negativePathRules_;
  std::vector<rg_LuJingJiaFenShuXing> otherPathRules_;
  std::vector<rg_LuJingQianZhuiGuiZe> prefixRules_;
  std::vector<rg_LuJingDuanGuiZe> segmentRules_;
  std::unordered_map<std::string_view, int32_t> registeredSet_;  // keys point into registeredExtensions_
};

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
