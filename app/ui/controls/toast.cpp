// Toast text cleaning and the hand-off to the sink; the identity is kept
// under a reader/writer lock (toast_win32.cpp sets it up).
#include "app/ui/controls/toast.h"

#include "app/base/localisation.h"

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

namespace {

std::wstring Escaped(const std::wstring& text) {
  std::wstring out;
  for (wchar_t c : text) {
    switch (c) {
      case L'&': out += L"&amp;"; break;
      case L'<': out += L"&lt;"; break;
      case L'>': out += L"&gt;"; break;
      case L'"': out += L"&quot;"; break;
      case L'\'': out += L"&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::wstring ZemToastXml(const std::wstring& title, const std::wstring& body, bool reminder) {
  std::wstring xml = ZemToastTemplate(reminder);
  const std::wstring empty = L"<text></text>";
  const size_t first = xml.find(empty);
  if (first == std::wstring::npos) return xml;
  const std::wstring titleText = L"<text>" + Escaped(title) + L"</text>";
  xml.replace(first, empty.size(), titleText);
  const size_t second = xml.find(empty, first + titleText.size());
  if (second != std::wstring::npos) xml.replace(second, empty.size(), L"<text>" + Escaped(body) + L"</text>");
  return xml;
}

bool ZemRuntimeToastSink::Show(const std::wstring& aumid, const std::wstring& title, const std::wstring& body,
                               bool reminder) {
  if (!runtime_ || aumid.empty()) return false;
  ZemToastRuntime& rt = *runtime_;
  void* document = rt.NewXmlDocument();
  if (!document) return false;
  bool shown = false;
  if (rt.LoadXml(document, ZemToastXml(title, body, reminder))) {
    if (void* toast = rt.NewToast(document)) {
      if (void* notifier = rt.NotifierFor(aumid)) {
        shown = rt.Show(notifier, toast);
        rt.Release(notifier);
      }
      rt.Release(toast);
    }
  }
  rt.Release(document);
  return shown;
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
