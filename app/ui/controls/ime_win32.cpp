// The imm32 input method behind ZemImeContext.
#include "app/ui/controls/ime.h"

#include <vector>

#include "app/base/win32.h"
#include <imm.h>

namespace {

class Imm32Ime : public ZemImeContext {
 public:
  bool ResultString(HWND window, std::wstring* out) override {
    out->clear();
    HIMC imc = ImmGetContext(window);
    if (!imc) return false;
    const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
      std::vector<wchar_t> buffer(static_cast<size_t>(bytes) / sizeof(wchar_t) + 1, L'\0');
      const LONG got = ImmGetCompositionStringW(imc, GCS_RESULTSTR, buffer.data(),
                                                static_cast<DWORD>(buffer.size() * sizeof(wchar_t)));
      *out = ZemImeResultFromBuffer(std::min(got, bytes), buffer.data());
    }
    ImmReleaseContext(window, imc);
    return true;
  }
  void Place(HWND window, int x, int y, const tagLOGFONTW* font) override {
    HIMC imc = ImmGetContext(window);
    if (!imc) return;
    COMPOSITIONFORM cf{};
    cf.dwStyle = CFS_POINT;
    cf.ptCurrentPos = {x, y};
    ImmSetCompositionWindow(imc, &cf);
    CANDIDATEFORM cand{};
    cand.dwIndex = 0;
    cand.dwStyle = CFS_CANDIDATEPOS;
    cand.ptCurrentPos = {x, y};
    ImmSetCandidateWindow(imc, &cand);
    if (font) ImmSetCompositionFontW(imc, const_cast<LOGFONTW*>(font));
    ImmReleaseContext(window, imc);
  }
};

Imm32Ime g_imm32;
ZemImeContext* g_active = &g_imm32;

}  // namespace

ZemImeContext* ZemIme() { return g_active; }
void ZemSetImeForTests(ZemImeContext* ime) { g_active = ime ? ime : &g_imm32; }

std::wstring ZemImeResultFromBuffer(long bytes, const wchar_t* data) {
  if (bytes <= 0 || !data) return {};
  std::wstring s(data, static_cast<size_t>(bytes) / sizeof(wchar_t));
  while (!s.empty() && s.back() == L'\0') s.pop_back();
  return s;
}
