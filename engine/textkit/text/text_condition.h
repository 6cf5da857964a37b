// The text-condition matcher: a search text becomes OR-groups of AND-terms
// (quotes make separators literal), each term prepared once (feature mask,
// wildcard pattern, star shape, prepared substring search); then every name
// runs through Match, which takes the mask test and the literal fast paths
// before it falls back to the wildcard matcher. Match only reads the matcher
// and allocates nothing, so all search workers share one.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/object.h"
#include "engine/foundation/types.h"
#include "engine/textkit/text/substring_search.h"

namespace rg_WenBenTiaoJian_TongPeiFu {

class rg_WenBenTiaoJianPiPeiQi;

// Where the stars of a star-only term sit.
enum StarMode : int32_t {
  kStarGeneral = 0,  // no star, a `?`, or stars elsewhere
  kStarPrefix = 1,   // "abc*"
  kStarSuffix = 2,   // "*abc"
  kStarContains = 3, // "*abc*"
  kStarAll = 4,      // "*"
};

// One compiled term.
class rg_TiaoJianPiPeiQiCanShu1 {
 public:
  int64_t featureMask = 0;        // TextFeatureMask of the term; bit 63: a wildcard term
  zem::ByteBuffer pattern;        // wildcard pattern (literal terms wrapped in stars) + two zero bytes
  zem::ByteBuffer plainText;      // the term + two zero bytes
  zem::ByteBuffer core;           // star-only terms: the term without stars + terminator
  int32_t starMode = kStarGeneral;
  zem::PreparedSubstring searcher;  // from core (starMode 3) or plainText

  // Term length in bytes without the two zero bytes.
  int64_t TermLength() const { return static_cast<int64_t>(plainText.size()) - 2; }
  // Core length in bytes without its terminator (encoding 0 ends with two zero bytes).
  int64_t CoreLength(int32_t encoding) const;

  bool operator==(const rg_TiaoJianPiPeiQiCanShu1& other) const;
  void Write(zem::ByteBuffer& out) const;
  // Reads the members written by Write from data at *offset; false on a short buffer.
  bool Read(const zem::ByteBuffer& data, size_t* offset);
};

class rg_WenBenTiaoJianPiPeiQi {
 public:
  using Group = std::vector<std::unique_ptr<rg_TiaoJianPiPeiQiCanShu1>>;

  rg_WenBenTiaoJianPiPeiQi() = default;
  rg_WenBenTiaoJianPiPeiQi(const rg_WenBenTiaoJianPiPeiQi& other);
  rg_WenBenTiaoJianPiPeiQi& operator=(const rg_WenBenTiaoJianPiPeiQi& other);
  ~rg_WenBenTiaoJianPiPeiQi();

  // Compiles the NUL-terminated text (in encoding) into groups; returns the
  // group count, or -1 (no groups) for an encoding other than UTF-16 (0) and
  // UTF-8 (1): ANSI names are not matched.
  int32_t Compile(const void* text, int32_t encoding, uint16_t orSeparator, uint16_t andSeparator, int32_t trim,
                  int32_t containsMode);
  // Index of the first group from startGroup on whose terms all match name, or -1.
  // nameBytes < 0 measures the name; nameMask 0 means unknown.
  int32_t Match(int32_t startGroup, const void* name, int64_t nameBytes, uint64_t nameMask, uint32_t flags,
                float* score) const;
  // First group the masks alone do not rule out (0 for nameMask 0, -1 for none).
  int32_t FirstCandidateGroup(uint64_t nameMask, uint32_t flags) const;
  // The name-mask bits FirstCandidateGroup reads under flags: two non-zero
  // name masks that agree on these bits get the same answer.
  uint64_t CandidateMaskBits(uint32_t flags) const;
  // Bits every non-zero name mask FirstCandidateGroup lets through has (the
  // groups' shared requirement; letters drop out where pinyin may stand for
  // them), so a mask without one of them needs no further test.
  uint64_t RequiredMaskBits(uint32_t flags) const;
  // The term texts of one group; returns their count.
  int32_t GetGroupTerms(int32_t groupIndex, zem::TextArray& out) const;
  void Clear();
  // Clears and releases the TermEvent handler.
  void Destruct();

  // Raised by Compile once per term, before the term is prepared, with the
  // term text, which the handler may change: fn(handlerObject, the matcher,
  // parameter, termText). A copy of the matcher starts without a handler.
  zem::Event<zem::Text&> TermEvent;

  int32_t GroupCount() const { return static_cast<int32_t>(groups_.size()); }
  const Group& GroupAt(int32_t index) const { return groups_[index]; }
  int32_t encoding() const { return encoding_; }
  uint16_t andSeparator() const { return andSeparator_; }
  int32_t containsMode() const { return containsMode_; }

  // Member-wise equality over encoding, andSeparator and containsMode.
  bool operator==(const rg_WenBenTiaoJianPiPeiQi& other) const;
  void Write(zem::ByteBuffer& out) const;
  bool Read(const zem::ByteBuffer& data, size_t* offset);

  // The step of Compile that ends one term.
  void AddTerm(Group& groupBuilder, int32_t encoding, const zem::ByteBuffer& termBytes, int32_t trim, bool endsGroup);

 private:
  bool MatchTerm(const rg_TiaoJianPiPeiQiCanShu1& term, const uint8_t* name, int64_t m, uint64_t b, uint32_t flags,
                 bool abbreviation, float* termScore, float* scoreSlot) const;

  std::vector<Group> groups_;
  int32_t encoding_ = 0;
  uint16_t andSeparator_ = 0;
  int32_t containsMode_ = 0;
};

// 1 when the name ends in .exe, .lnk, .zip, .rar or .7z (ASCII case ignored)
// and is at least 6 code units long; always 0 for the encoding 2.
int32_t IsPreferredExecutableName(const void* name, int64_t nameBytes, int32_t encoding);

// Encoding conversions of the term texts (system conversions; the ANSI code
// page is the system's).
zem::Text DecodeTermBytes(const uint8_t* bytes, size_t count, int32_t encoding);
zem::ByteBuffer EncodeTermText(const zem::Text& text, int32_t encoding);

}  // namespace rg_WenBenTiaoJian_TongPeiFu
