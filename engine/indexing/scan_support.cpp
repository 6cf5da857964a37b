// The per-drive error tally.
#include "engine/foundation/message_box.h"
#include "engine/indexing/scan_errors.h"
#include "engine/indexing/scan_timing.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

void ScanErrorTally::ShowAndClear(const wchar_t* caption) {
  auto counts = std::move(counts_);
  counts_.clear();
  for (const auto& [text, n] : counts) {
    std::wstring message = text;
    if (n > 1) message += L" (" + std::to_wstring(n) + L"次)";
    zem::ShowErrorOfferUpdate(message, caption);
  }
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
