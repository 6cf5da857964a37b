// Toast text cleaning and the hand-off to the sink; the identity is kept
// under a reader/writer lock (toast_win32.cpp sets it up).
#include "app/ui/controls/toast.h"

#include "app/shell/localisation.h"

std::wstring ZemToastCleanText(const wchar_t* text) {
  std::wstring out;
  if (!text) return out;
  for (const wchar_t* p = text; *p; ++p) {
    const wchar_t c = *p;
    if (c == L'\t' || c == L'\n' || c == L'\r') {
      if (!out.empty() && out.back() != L' ') out += L' ';
      continue;
    }
    if (c < 0x20 || c == 0x7F) continue;
    out += c;
    if (out.size() >= 200) break;
  }
  while (!out.empty() && out.back() == L' ') out.pop_back();
  return out;
}

std::wstring ZemToastTemplate(bool reminder) {
  const wchar_t* body =
      L"<visual><binding template=\"ToastGeneric\"><text></text><text></text></binding></visual></toast>";
  return std::wstring(reminder ? L"<toast scenario=\"reminder\">" : L"<toast>") + body;
}

bool ZemToastCompatible();

bool ZemShowToast(const wchar_t* text, bool reminder) {
  if (!text || !*text || !ZemToastCompatible()) return false;
  const std::wstring body = ZemToastCleanText(text);
  if (body.empty()) return false;
  ZemToastInit();
  const std::wstring aumid = ZemToastAumid();
  if (aumid.empty()) return false;
  return ZemActiveToastSink()->Show(aumid, ZemTr(L"应用.名称"), body, reminder);
}
