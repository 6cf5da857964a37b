// Compiling search texts into OR-groups of AND-terms and testing names
// against them. Compile may allocate; Match, FirstCandidateGroup and the term
// tests never do, and only read the matcher.
#include "engine/textkit/text/text_condition.h"

#include <cstring>

#include "engine/textkit/text/byte_buffer_append.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/wildcard.h"

namespace rg_WenBenTiaoJian_TongPeiFu {

using zem::ByteBuffer;
using zem::Text;

namespace {

constexpr uint16_t kQuote = 0x22;
// Either pinyin option alone is enough to relax the letter requirement in the mask tests.
constexpr uint32_t kPinyinFlags = zem::kMatchPinyinInitials | zem::kMatchFullPinyin;

// Folds ASCII capitals only, 0x41 to 0x61 for instance; every other unit comes back unchanged.
inline uint32_t FoldUnit(uint32_t u) { return (u >= 'A' && u <= 'Z') ? u + 0x20 : u; }

// The mask test shared by FirstCandidateGroup and Match (both masks non-zero).
bool PassesMask(uint64_t u, uint64_t b, uint32_t flags) {
  // With pinyin on, letters in the term may stand for ideographs in the name, and those set no
  // letter bits. The letter bits are therefore dropped from the requirement, or such names would
  // be ruled out too early.
  if ((flags & kPinyinFlags) && (u & zem::kMaskAsciiLetter) && (b & zem::kMaskIdeograph)) u &= ~zem::kMaskLetters;
  // Any required bit the name lacks rejects it: a required 0110 against a name's 0100 leaves 0010,
  // which is not zero.
  return (u & zem::kMaskRequired & ~b) == 0;
}

// A letter or digit may be on this side (digits start words too).
bool MayHoldWordChar(uint64_t mask) {
  return (mask & (zem::kMaskAsciiLetter | zem::kMaskDigitBuckets)) != 0;
}

// Byte-wise comparison of count bytes; in UTF-16 folding applies to whole
// units, so a byte inside a non-ASCII unit is never folded.
bool EqualBytes(const uint8_t* a, const uint8_t* b, int64_t count, bool caseSensitive, int32_t encoding) {
  if (caseSensitive) return std::memcmp(a, b, static_cast<size_t>(count)) == 0;
  if (encoding == zem::kEncodingUtf16) {
    // Folding single bytes would turn U+0141 into U+0161, because the low byte 0x41 looks like a
    // capital A. Building the whole unit first keeps the two apart.
    for (int64_t i = 0; i + 1 < count; i += 2) {
      const uint32_t x = a[i] | (a[i + 1] << 8), y = b[i] | (b[i + 1] << 8);
      if (FoldUnit(x) != FoldUnit(y)) return false;
    }
    return true;
  }
  // UTF-8 lead and continuation bytes are 0x80 or higher, so folding leaves them alone.
  for (int64_t i = 0; i < count; ++i)
    if (FoldUnit(a[i]) != FoldUnit(b[i])) return false;
  return true;
}

void AppendUnit(ByteBuffer& out, uint16_t unit, int32_t encoding) {
  if (encoding == zem::kEncodingUtf16) {
    zem::ByteBufferAppendU16(out, unit);
  } else {
    // Compile reads one byte at a time in this encoding, so the unit fits and the cast loses
    // nothing.
    out.push_back(static_cast<uint8_t>(unit));
  }
}

void WriteI32(ByteBuffer& out, int32_t v) {
  // Low byte first: 0x0102 is written as 02 01 00 00. ReadBytes copies the bytes straight into the
  // integer, which gives the same value on a little-endian machine.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(uint32_t(v) >> (8 * i)));
}
void WriteBuffer(ByteBuffer& out, const ByteBuffer& b) {
  WriteI32(out, static_cast<int32_t>(b.size()));
  out.insert(out.end(), b.begin(), b.end());
}
bool ReadBytes(const ByteBuffer& data, size_t* offset, void* out, size_t n) {
  // The first test keeps the subtraction from wrapping when the offset is past the end. The offset
  // moves on success only.
  if (data.size() < *offset || data.size() - *offset < n) return false;
  std::memcpy(out, data.data() + *offset, n);
  *offset += n;
  return true;
}
bool ReadBuffer(const ByteBuffer& data, size_t* offset, ByteBuffer& out) {
  int32_t n = 0;
  // A negative length is refused before the cast, which would turn it into a huge size. On failure
  // here the offset may already stand behind the four length bytes.
  if (!ReadBytes(data, offset, &n, 4) || n < 0 || data.size() - *offset < size_t(n)) return false;
  out.assign(data.begin() + *offset, data.begin() + *offset + n);
  *offset += n;
  return true;
}

// Prepares the term's substring search from core (contains mode) or plainText.
void PrepareSearcher(rg_TiaoJianPiPeiQiCanShu1& term, int64_t coreLength) {
  term.searcher = zem::PreparedSubstring{};
  // In contains mode plainText still has its stars, so the core is the needle. MatchTerm hands the
  // same buffer to the search again, and the two choices have to stay in step.
  if (term.starMode == kStarContains) {
    zem::PrepareSubstringSearch(&term.searcher, term.core.data(), coreLength);
  } else if (term.TermLength() > 0) {
    zem::PrepareSubstringSearch(&term.searcher, term.plainText.data(), term.TermLength());
  }
}

}  // namespace

// ---------------------------------------------------------------- term

int64_t rg_TiaoJianPiPeiQiCanShu1::CoreLength(int32_t encoding) const {
  const int64_t terminator = encoding == zem::kEncodingUtf16 ? 2 : 1;
  // An empty core, as literal terms have, gives 0 rather than a negative length. A UTF-16 core
  // "abc" holds 8 bytes and gives 6.
  return core.size() >= size_t(terminator) ? static_cast<int64_t>(core.size()) - terminator : 0;
}

bool rg_TiaoJianPiPeiQiCanShu1::operator==(const rg_TiaoJianPiPeiQiCanShu1& o) const {
  // The searcher is left out because it is derived from the fields compared here.
  return featureMask == o.featureMask && pattern == o.pattern && plainText == o.plainText && core == o.core &&
         starMode == o.starMode;
}

void rg_TiaoJianPiPeiQiCanShu1::Write(ByteBuffer& out) const {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(uint64_t(featureMask) >> (8 * i)));
  WriteBuffer(out, pattern);
  WriteBuffer(out, plainText);
  WriteBuffer(out, core);
  WriteI32(out, starMode);
}

bool rg_TiaoJianPiPeiQiCanShu1::Read(const ByteBuffer& data, size_t* offset) {
  // The order has to mirror Write. A failure part way leaves the fields read so far overwritten.
  if (!ReadBytes(data, offset, &featureMask, 8) || !ReadBuffer(data, offset, pattern) ||
      !ReadBuffer(data, offset, plainText) || !ReadBuffer(data, offset, core) ||
      !ReadBytes(data, offset, &starMode, 4))
    return false;
  // TermLength subtracts two, so a shorter buffer would give a negative length.
  if (plainText.size() < 2) plainText.assign(2, 0);
  // The searcher is not streamed: rebuild it. A UTF-16 core ends in two zero
  // bytes at an even size; a byte core ends in one.
  const size_t n = core.size();
  // The UTF-16 core "ab" is 61 00 62 00 00 00, so it counts as wide and 4 bytes remain. The byte
  // core "abc" is 61 62 63 00: its size is even, but the byte before the last is not zero, so 3
  // remain.
  const bool wide = n >= 2 && n % 2 == 0 && core[n - 1] == 0 && core[n - 2] == 0;
  PrepareSearcher(*this, n == 0 ? 0 : static_cast<int64_t>(n) - (wide ? 2 : 1));
  return true;
}

// ---------------------------------------------------------------- matcher

rg_WenBenTiaoJianPiPeiQi::rg_WenBenTiaoJianPiPeiQi(const rg_WenBenTiaoJianPiPeiQi& other) { *this = other; }

rg_WenBenTiaoJianPiPeiQi& rg_WenBenTiaoJianPiPeiQi::operator=(const rg_WenBenTiaoJianPiPeiQi& other) {
  if (this == &other) return *this;
  // Clear leaves TermEvent alone, so the target keeps its own handler and does not take over the
  // source's.
  Clear();
  encoding_ = other.encoding_;
  andSeparator_ = other.andSeparator_;
  containsMode_ = other.containsMode_;
  groups_.reserve(other.groups_.size());
  for (const Group& g : other.groups_) {
    Group copy;
    copy.reserve(g.size());
    // Groups own their terms through unique_ptr, so each term is cloned and the two matchers share
    // none.
    for (const auto& term : g) copy.push_back(std::make_unique<rg_TiaoJianPiPeiQiCanShu1>(*term));
    groups_.push_back(std::move(copy));
  }
  return *this;
}

rg_WenBenTiaoJianPiPeiQi::~rg_WenBenTiaoJianPiPeiQi() { Destruct(); }

bool rg_WenBenTiaoJianPiPeiQi::operator==(const rg_WenBenTiaoJianPiPeiQi& o) const {
  return encoding_ == o.encoding_ && andSeparator_ == o.andSeparator_ && containsMode_ == o.containsMode_;
}

void rg_WenBenTiaoJianPiPeiQi::Write(ByteBuffer& out) const {
  WriteI32(out, encoding_);
  // The separator goes out low byte first. The record is 4 + 2 + 4 = 10 bytes and holds the
  // settings without the compiled groups.
  out.push_back(static_cast<uint8_t>(andSeparator_ & 0xFF));
  out.push_back(static_cast<uint8_t>(andSeparator_ >> 8));
  WriteI32(out, containsMode_);
}

bool rg_WenBenTiaoJianPiPeiQi::Read(const ByteBuffer& data, size_t* offset) {
  // The values go into locals first, so a short buffer leaves the matcher's settings unchanged.
  int32_t encoding = 0, containsMode = 0;
  uint16_t andSeparator = 0;
  if (!ReadBytes(data, offset, &encoding, 4) || !ReadBytes(data, offset, &andSeparator, 2) ||
      !ReadBytes(data, offset, &containsMode, 4))
    return false;
  encoding_ = encoding;
  andSeparator_ = andSeparator;
  containsMode_ = containsMode;
  return true;
}

void rg_WenBenTiaoJianPiPeiQi::Clear() {
  // TermEvent is not detached here: Compile starts with Clear and still has to reach the handler
  // afterwards.
  groups_.clear();
  encoding_ = 0;
  andSeparator_ = 0;
  containsMode_ = 0;
}

void rg_WenBenTiaoJianPiPeiQi::Destruct() {
  Clear();
  TermEvent.Detach();
}

int32_t rg_WenBenTiaoJianPiPeiQi::Compile(const void* text, int32_t encoding, uint16_t orSeparator,
                                         uint16_t andSeparator, int32_t trim, int32_t containsMode) {
  // Old groups go before the encoding is checked, so a refused call leaves the matcher empty too.
  Clear();
  // Only UTF-16 and UTF-8 are matched (the wildcard matcher decodes UTF-8;
  // ANSI multi-byte names would be split wrongly), so ANSI is refused here
  // rather than compiled into a matcher that never matches.
  if (encoding != zem::kEncodingUtf8 && encoding != zem::kEncodingUtf16) return -1;
  encoding_ = encoding;
  andSeparator_ = andSeparator;
  containsMode_ = containsMode;
  // A null text compiles to no groups, but the settings above are already stored.
  if (!text) return 0;
  ByteBuffer term;
  Group builder;
  bool literal = false;
  const uint8_t* bytes = static_cast<const uint8_t*>(text);
  const uint16_t* units = static_cast<const uint16_t*>(text);
  for (size_t i = 0;; ++i) {
    const uint16_t unit = encoding == zem::kEncodingUtf16 ? units[i] : bytes[i];
    if (unit == 0) break;
    // The quote is tested before the separators and is itself never stored. It may open in the
    // middle of a term, and without a closing partner the rest of the text stays literal.
    if (unit == kQuote) {
      literal = !literal;
    } else if (literal) {
      AppendUnit(term, unit, encoding);
    } else if (unit == orSeparator) {
      // The OR test comes before the AND test, so if both separators are the same unit it acts as
      // OR.
      AddTerm(builder, encoding, term, trim, true);
      term.clear();
    } else if (unit == andSeparator) {
      AddTerm(builder, encoding, term, trim, false);
      term.clear();
    } else {
      AppendUnit(term, unit, encoding);
    }
  }
  // The end of the text closes the last term and group. For "a|" this call gets an empty term and
  // an empty builder and adds nothing, so the count is 1.
  AddTerm(builder, encoding, term, trim, true);
  return GroupCount();
}

void rg_WenBenTiaoJianPiPeiQi::AddTerm(Group& builder, int32_t encoding, const ByteBuffer& termBytes, int32_t trim,
                                       bool endsGroup) {
  const size_t unitSize = encoding == zem::kEncodingUtf16 ? 2 : 1;
  size_t begin = 0, end = termBytes.size() / unitSize;
  auto unitAt = [&](size_t i) -> uint16_t {
    return unitSize == 2 ? uint16_t(termBytes[2 * i] | (termBytes[2 * i + 1] << 8)) : termBytes[i];
  };
  // Only U+0020 is trimmed. Without trim, a single space between separators is a term of its own.
  if (trim) {
    while (begin < end && unitAt(begin) == 0x20) ++begin;
    while (end > begin && unitAt(end - 1) == 0x20) --end;
  }
  if (end > begin) {
    Text raw = DecodeTermBytes(termBytes.data() + begin * unitSize, (end - begin) * unitSize, encoding);
    Text text;
    text.reserve(raw.size());
    // Runs of stars shrink to one, "a**b" to "a*b", so that the star count below reflects the
    // shape of the term.
    for (wchar_t ch : raw) {
      if (ch == 0) continue;
      if (ch == L'*' && !text.empty() && text.back() == L'*') continue;
      text.push_back(ch);
    }
    // Raised before anything is derived, so a handler's change reaches the mask, pattern and core
    // alike. Stars the handler adds are not collapsed again.
    TermEvent.Raise(this, text);
    // A handler that empties the term drops it, like a blank term.
    if (!text.empty()) {
      auto term = std::make_unique<rg_TiaoJianPiPeiQiCanShu1>();
      const ByteBuffer bytes = EncodeTermText(text, encoding);
      uint64_t mask = 0;
      // The mask is computed from the wide text, hence the UTF-16 constant whatever encoding the
      // matcher uses.
      zem::ComputeTextFeatureMask(&mask, text.c_str(), zem::kEncodingUtf16, '*', '?', 0);
      term->featureMask = static_cast<int64_t>(mask);
      const bool hasStar = text.find(L'*') != Text::npos;
      const bool hasQuestion = text.find(L'?') != Text::npos;
      term->plainText = bytes;
      // The literal "abc" gets the pattern "*abc*" for contains mode, while plainText keeps "abc"
      // for matching the whole name. A term with wildcards uses its own text for both.
      if (!hasStar && !hasQuestion) {
        AppendUnit(term->pattern, '*', encoding);
        term->pattern.insert(term->pattern.end(), bytes.begin(), bytes.end());
        AppendUnit(term->pattern, '*', encoding);
      } else {
        term->pattern = bytes;
      }
      // Two zero bytes are added in both encodings, because TermLength subtracts two without
      // knowing the encoding.
      term->pattern.insert(term->pattern.end(), 2, 0);
      term->plainText.insert(term->plainText.end(), 2, 0);
      // "*abc" has one star in front and becomes a suffix term. "a*b" has its star at neither end
      // and stays general, as does any term with a question mark.
      if (hasStar && !hasQuestion) {
        Text core;
        int stars = 0;
        for (wchar_t ch : text) {
          if (ch == L'*') ++stars;
          else core.push_back(ch);
        }
        term->core = EncodeTermText(core, encoding);
        // The core gets one unit as terminator, not a fixed two bytes; CoreLength relies on this.
        term->core.insert(term->core.end(), unitSize, 0);
        const bool first = text.front() == L'*', last = text.back() == L'*';
        // The empty core is tested first, since a lone "*" also has one star in front and would
        // pass as a suffix term.
        if (core.empty()) term->starMode = kStarAll;
        else if (stars == 1 && first) term->starMode = kStarSuffix;
        else if (stars == 1 && last) term->starMode = kStarPrefix;
        else if (stars == 2 && first && last) term->starMode = kStarContains;
      }
      // This has to come last: it reads starMode, the core and the terminated plainText.
      PrepareSearcher(*term, term->CoreLength(encoding));
      builder.push_back(std::move(term));
    }
  }
  // A group of blank terms only is skipped, so "a||b" gives two groups. The builder is reset
  // explicitly because a moved-from vector has no guaranteed content.
  if (endsGroup && !builder.empty()) {
    groups_.push_back(std::move(builder));
    builder = Group();
  }
}

int32_t rg_WenBenTiaoJianPiPeiQi::FirstCandidateGroup(uint64_t nameMask, uint32_t flags) const {
  // An unknown mask rules nothing out. With no groups the result is still 0, which Match turns
  // down as out of range.
  if (nameMask == 0) return 0;
  for (size_t g = 0; g < groups_.size(); ++g) {
    bool candidate = true;
    for (const auto& term : groups_[g]) {
      const uint64_t u = static_cast<uint64_t>(term->featureMask);
      // A term with mask 0 sets no requirement and cannot rule out its group.
      if (u != 0 && !PassesMask(u, nameMask, flags)) {
        candidate = false;
        break;
      }
    }
    // Match applies the same PassesMask test, so the groups skipped here could not have matched
    // and a search can start at g.
    if (candidate) return static_cast<int32_t>(g);
  }
  return -1;
}

uint64_t rg_WenBenTiaoJianPiPeiQi::CandidateMaskBits(uint32_t flags) const {
  // PassesMask reads the name's bits among the term's required ones, and
  // its ideograph bit where pinyin may stand for letters.
  uint64_t bits = 0;
  for (const auto& group : groups_)
    for (const auto& term : group) {
      const uint64_t u = static_cast<uint64_t>(term->featureMask);
      if (u == 0) continue;
      bits |= u & zem::kMaskRequired;
      // The ideograph bit decides whether the letters are dropped, so it matters even when the
      // term does not require it.
      if ((flags & kPinyinFlags) && (u & zem::kMaskAsciiLetter)) bits |= zem::kMaskIdeograph;
    }
  return bits;
}

uint64_t rg_WenBenTiaoJianPiPeiQi::RequiredMaskBits(uint32_t flags) const {
  // Without this, shared would keep its starting value and claim that all bits are required.
  if (groups_.empty()) return 0;
  uint64_t shared = ~uint64_t(0);
  for (const auto& group : groups_) {
    uint64_t need = 0;
    for (const auto& term : group) {
      const uint64_t u = static_cast<uint64_t>(term->featureMask);
      if (u == 0) continue;
      // PassesMask drops the letters for a name holding an ideograph.
      const bool pinyin = (flags & kPinyinFlags) && (u & zem::kMaskAsciiLetter);
      // All terms of a group have to match, so their needs add up. Only one group has to match, so
      // across groups the common bits remain: 0110 and 0011 leave 0010.
      need |= u & zem::kMaskRequired & (pinyin ? ~zem::kMaskLetters : ~uint64_t(0));
    }
    shared &= need;
  }
  return shared;
}

bool rg_WenBenTiaoJianPiPeiQi::MatchTerm(const rg_TiaoJianPiPeiQiCanShu1& term, const uint8_t* name, int64_t m,
                                         uint64_t b, uint32_t flags, bool abbreviation, float* termScore,
                                         float* scoreSlot) const {
  const uint64_t u = static_cast<uint64_t>(term.featureMask);
  // Rejects on the masks alone, provided both are known; a zero on either side means the text
  // itself has to be compared.
  if (u != 0 && b != 0 && !PassesMask(u, b, flags)) return false;

  // With an unknown mask the name may hold ideographs, so the options depending on them stay on.
  const bool nameIdeo = b == 0 || (b & zem::kMaskIdeograph);
  const bool P = (flags & kPinyinFlags) && (u & zem::kMaskAsciiLetter) && nameIdeo;
  const bool H = (flags & zem::kMatchHomophones) && (u & zem::kMaskIdeograph) && nameIdeo;
  const bool W = (flags & zem::kMatchFullWidth) && ((u & zem::kMaskFullWidth) || b == 0 || (b & zem::kMaskFullWidth));
  const bool V = (flags & zem::kMatchVariants) && (u & zem::kMaskVariantIdeograph) &&
                 (b == 0 || (b & zem::kMaskVariantIdeograph));
  const bool Ab = abbreviation && MayHoldWordChar(u) && (b == 0 || MayHoldWordChar(b));
  // Each option counts only where this term and this name could make use of it. One is enough to
  // bypass the fast paths, which compare units directly and fold nothing but ASCII.
  const bool special = P || H || W || V || Ab;

  uint32_t f = flags;
  if (!(flags & zem::kMatchCaseSensitive)) {
    // Case-sensitivity is switched on only where it cannot change the
    // result. Full-width letters fold under 0x8 but have no bit 61 or 62, so
    // while the full-width option applies the comparison stays folded.
    bool cs;
    // Term "rep" and name "report.txt" hold no capitals, so an exact comparison gives the same
    // answer and can use memcmp. For "Rep" folding is needed. If either side has no ASCII letters
    // there is nothing to fold.
    if (b == 0 || W) cs = false;
    else if (!(b & zem::kMaskAsciiLetter) || !(u & zem::kMaskAsciiLetter)) cs = true;
    else if (u & zem::kMaskCapital) cs = false;
    else if (!(b & zem::kMaskCapital)) cs = true;
    else cs = false;
    if (cs) f |= zem::kMatchCaseSensitive;
  }
  if (!P) f &= ~kPinyinFlags;
  // Read back from f, so it covers both the caller's own choice and the switch made above.
  const bool cs = f & zem::kMatchCaseSensitive;
  const bool wide = encoding_ == zem::kEncodingUtf16;
  const int64_t T = term.TermLength();
  const ByteBuffer& pat = containsMode_ == 1 ? term.pattern : term.plainText;

  // Runs the wildcard matcher; its score is weighted in UTF-16 only.
  auto wildcard = [&](const ByteBuffer& pattern, uint64_t nameMask) {
    bool ok;
    // The matcher is given no name length, so the name has to be NUL-terminated even when
    // nameBytes was passed.
    if (wide) {
      ok = zem::WildcardMatchUtf16(reinterpret_cast<const wchar_t*>(name),
                                   reinterpret_cast<const wchar_t*>(pattern.data()), f, scoreSlot, nameMask, u);
      // A term of 6 bytes in a name of 12 with a slot value of 100 scores 50. An empty name skips
      // the division, and the score stays at the caller's 0.
      if (ok && scoreSlot && m != 0 && T > 0) *termScore = float(T) * *scoreSlot / float(m);
    } else {
      ok = zem::WildcardMatchUtf8(reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(pattern.data()),
                                  f, nullptr, nameMask, u);
      if (ok && m != 0 && T > 0) *termScore = float(T) * 100.0f / float(m);
    }
    return ok;
  };
  auto fast = [&](int64_t length) {
    // The score is the percentage of the name covered: 6 bytes of 24 give 25.
    if (m != 0 && length > 0) *termScore = float(length) * 100.0f / float(m);
    return true;
  };

  if (u & zem::kMaskWildcard) {
    if (b == 0) return wildcard(pat, 0);
    // A lone star matches every name and adds nothing to the score.
    if (term.starMode == kStarAll) return true;
    // The range test relies on the enum order: prefix, suffix and contains are neighbours, with
    // general below and all above.
    if (term.starMode >= kStarPrefix && term.starMode <= kStarContains && !special) {
      const int64_t C = term.CoreLength(encoding_);
      // Keeps the comparisons below inside the name and m - C from going negative.
      if (C > m) return false;
      const uint8_t* core = term.core.data();
      bool ok;
      if (term.starMode == kStarPrefix) {
        ok = EqualBytes(name, core, C, cs, encoding_);
      } else if (term.starMode == kStarSuffix) {
        // For "*.txt" and the UTF-8 name "note.txt" the comparison starts at byte 8 - 4 = 4.
        ok = EqualBytes(name + (m - C), core, C, cs, encoding_);
      } else if (wide) {
        ok = zem::FindPreparedSubstringUtf16(&term.searcher, core, name, m, cs) != nullptr;
      } else {
        ok = zem::ContainsBytes(reinterpret_cast<const char*>(name), reinterpret_cast<const char*>(core), cs) != 0;
      }
      return ok && fast(C);
    }
    return wildcard(term.plainText, b);
  }
  if (special) return wildcard(pat, b);
  if (containsMode_ == 1) {
    if (T > m) return false;
    // Literal terms never have the contains star shape, so their searcher was prepared from
    // plainText, the needle passed here.
    const uint8_t* hit = wide ? zem::FindPreparedSubstringUtf16(&term.searcher, term.plainText.data(), name, m, cs)
                              : zem::FindPreparedSubstring(&term.searcher, term.plainText.data(), name, m, cs);
    return hit && fast(T);
  }
  // The length test comes first and keeps EqualBytes within both buffers. A full match of a
  // non-empty term scores 100.
  return T == m && EqualBytes(name, term.plainText.data(), T, cs, encoding_) && fast(T);
}

int32_t rg_WenBenTiaoJianPiPeiQi::Match(int32_t startGroup, const void* name, int64_t nameBytes, uint64_t nameMask,
                                       uint32_t flags, float* score) const {
  if (startGroup < 0 || startGroup >= GroupCount() || !name) return -1;
  // Compile refuses other encodings, so an empty matcher has returned above.
  if (encoding_ != zem::kEncodingUtf8 && encoding_ != zem::kEncodingUtf16) return -1;
  const uint8_t* bytes = static_cast<const uint8_t*>(name);
  if (nameBytes < 0) {
    if (encoding_ == zem::kEncodingUtf16) {
      const uint16_t* units = static_cast<const uint16_t*>(name);
      int64_t n = 0;
      while (units[n]) ++n;
      // Lengths are in bytes throughout, so the unit count is doubled.
      nameBytes = 2 * n;
    } else {
      nameBytes = static_cast<int64_t>(std::strlen(static_cast<const char*>(name)));
    }
  }
  bool abbreviation = false;
  if (flags & zem::kMatchAbbreviation) {
    abbreviation = IsPreferredExecutableName(name, nameBytes, encoding_) == 1;
    // The name is checked once per call. Other names lose the flag altogether, so the wildcard
    // matcher does not see it either.
    if (!abbreviation) flags &= ~uint32_t(zem::kMatchAbbreviation);
  }
  for (int32_t g = startGroup; g < GroupCount(); ++g) {
    float groupScore = 0;
    bool all = true;
    for (const auto& term : groups_[g]) {
      float termScore = 0;
      // The caller's score doubles as scratch space for the wildcard matcher, so its value means
      // something only when a group index is returned.
      if (!MatchTerm(*term, bytes, nameBytes, nameMask, flags, abbreviation, &termScore, score)) {
        all = false;
        break;
      }
      groupScore += termScore;
    }
    if (all) {
      // The sum over the group's terms replaces the scratch value; two terms at 25 each give 50.
      if (score) *score = groupScore;
      return g;
    }
  }
  return -1;
}

int32_t rg_WenBenTiaoJianPiPeiQi::GetGroupTerms(int32_t groupIndex, zem::TextArray& out) const {
  out.clear();
  if (groupIndex < 0 || groupIndex >= GroupCount()) return 0;
  for (const auto& term : groups_[groupIndex]) {
    const int64_t T = term->TermLength();
    // The texts come back as compiled: quotes are gone, while stars and a handler's changes are
    // still there.
    out.push_back(T > 0 ? DecodeTermBytes(term->plainText.data(), size_t(T), encoding_) : Text());
  }
  return static_cast<int32_t>(out.size());
}

int32_t IsPreferredExecutableName(const void* name, int64_t nameBytes, int32_t encoding) {
  if (!name || encoding == zem::kEncodingAnsi || (encoding != zem::kEncodingUtf8 && encoding != zem::kEncodingUtf16))
    return 0;
  const int64_t unitSize = encoding == zem::kEncodingUtf16 ? 2 : 1;
  const int64_t units = nameBytes / unitSize;
  // "a.exe" has five units and fails, "ab.exe" passes. The minimum also keeps units - n from going
  // negative, as the longest extension has four.
  if (units < 6) return 0;
  const uint8_t* bytes = static_cast<const uint8_t*>(name);
  auto unitAt = [&](int64_t i) -> uint32_t {
    return unitSize == 2 ? uint32_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)) : bytes[i];
  };
  // These have to be lower case, because the comparison folds the name's units but not the
  // extension's.
  static const char* const kExtensions[] = {".exe", ".lnk", ".zip", ".rar", ".7z"};
  for (const char* ext : kExtensions) {
    const int64_t n = static_cast<int64_t>(std::strlen(ext));
    bool same = true;
    for (int64_t i = 0; same && i < n; ++i)
      same = FoldUnit(unitAt(units - n + i)) == static_cast<uint32_t>(ext[i]);
    if (same) return 1;
  }
  return 0;
}

}  // namespace rg_WenBenTiaoJian_TongPeiFu
