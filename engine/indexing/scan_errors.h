// The scan's error boxes, one per text and drive: a scan counts each
// unexpected state while it holds the write lock and shows each text once
// at the end, with how often it happened.
#pragma once
#include <cstdint>
#include <map>
#include <string>

namespace rg_Zemlok_WenJianSouSuoGongJu {

class ScanErrorTally {
 public:
  void Note(const wchar_t* text) { ++counts_[text]; }
  int32_t Count(const std::wstring& text) const {
    auto it = counts_.find(text);
    return it == counts_.end() ? 0 : it->second;
  }
  bool Empty() const { return counts_.empty(); }
  // One error box per text ("<text> (<n>次)" when n > 1), then empty.
  void ShowAndClear(const wchar_t* caption);

 private:
  std::map<std::wstring, int32_t> counts_;
};

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
