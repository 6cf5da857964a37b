// A small configurable lexer: splits text into numbers, words, booleans,
// quoted strings and caller-registered operator texts, and classifies each.
// ParseSizeText ("1.5 GB" -> 1610612736) and NumberKind are built on it.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/foundation/object.h"
#include "engine/foundation/types.h"

namespace zem {

enum TokenKind : int32_t {
  kTokenString = 0,
  kTokenInteger = 1,
  kTokenLongInteger = 2,
  kTokenDecimal = 3,
  kTokenWord = 4,
  kTokenBoolean = 5,
  kTokenOperator = 6,
  kTokenFunctionName = 7,
};

// 1, 2 or 3 by the number rules, 4 (word) for anything else.
int NumberKind(std::wstring_view text);

// Bytes a size text stands for ("100", "0.5 K", "3 TB", "2kb"), or -1.
int64_t ParseSizeText(std::wstring_view text);

}  // namespace zem

namespace rg_TolvarMoKuai_WenBenCaoZuo {

class rg_w_WenBenJieXiQi : public zem::ObjectImpl<rg_w_WenBenJieXiQi> {
 public:
  ZEM_CLASS_INFO(rg_w_WenBenJieXiQi, L"rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenJieXiQi")

  rg_w_WenBenJieXiQi();

  // Registers an operator; 0 when text is empty or holds a quote.
  int AddOperator(const zem::Text& text);
  // Appends the tokens of source; 1 when at least one token exists
  // afterwards, 0 when none or a quoted string is not closed.
  int Tokenize(std::wstring_view source);
  // Drops the tokens, keeps the operators.
  void ClearTokens();

  zem::TextArray operators;              // the registered operator texts
  zem::TextArray tokens;                 // the token texts, in order
  std::vector<int32_t> kinds;            // TokenKind of each token
  std::vector<uint8_t> firstChars;       // 65535 entries: 1 when an operator begins with unit c (A-Z as a-z)

  static constexpr auto MemberList() {
    return std::make_tuple(zem::MakeMember(&rg_w_WenBenJieXiQi::operators, L"operators", zem::kNotStreamed),
                           zem::MakeMember(&rg_w_WenBenJieXiQi::tokens, L"tokens"),
                           zem::MakeMember(&rg_w_WenBenJieXiQi::kinds, L"kinds"),
                           zem::MakeMember(&rg_w_WenBenJieXiQi::firstChars, L"firstChars"));
  }
  void ClearMembers() override;

 private:
  void Flush(zem::Text& current);
  std::vector<size_t> order_;  // operator indices, longest first (rebuilt per Tokenize)
};

}  // namespace rg_TolvarMoKuai_WenBenCaoZuo
