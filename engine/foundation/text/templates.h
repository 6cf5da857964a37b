// Text templates: "{年}-{月}-{日}" parsed into literal and placeholder
// segments with caller-chosen delimiters; callers substitute the values.
// Malformed templates degrade to literal text; Parse never fails.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/foundation/object.h"
#include "engine/foundation/types.h"

namespace rg_TolvarMoKuai_WenBenCaoZuo {

class rg_w_WenBenMoBanLei : public zem::ObjectImpl<rg_w_WenBenMoBanLei> {
 public:
  ZEM_CLASS_INFO(rg_w_WenBenMoBanLei, L"rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenMoBanLei")

  rg_w_WenBenMoBanLei();

  // Replaces the content by the segments of templateText; returns their number.
  int Parse(std::wstring_view templateText, wchar_t open, wchar_t close);
  // Appends one segment (trimmed when a placeholder and trimNames is set;
  // empty adds nothing; literals merge with a literal before). Clears text.
  void AddSegment(zem::Text& text, bool isPlaceholder);

  size_t Count() const { return segments.size(); }
  bool IsPlaceholder(size_t i) const { return kinds[i] != 0; }

  zem::TextArray segments;     // literal text, or a placeholder name
  std::vector<uint8_t> kinds;  // 1 for a placeholder, 0 for literal text
  int32_t trimNames = 0;       // set by Parse: placeholder names are trimmed

  static constexpr auto MemberList() {
    return std::make_tuple(zem::MakeMember(&rg_w_WenBenMoBanLei::segments, L"segments", zem::kNotStreamed),
                           zem::MakeMember(&rg_w_WenBenMoBanLei::kinds, L"kinds"),
                           zem::MakeMember(&rg_w_WenBenMoBanLei::trimNames, L"trimNames"));
  }
  void ClearMembers() override;
};

}  // namespace rg_TolvarMoKuai_WenBenCaoZuo
