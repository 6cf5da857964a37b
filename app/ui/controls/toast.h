// System toasts for notices of hidden windows. ZemShowToast cleans the text,
// sets up the application identity once and hands title and body to the
// toast sink: the Windows Runtime one, or a recording one in tests. Under
// Wine the runtime's toast classes do not exist and the real sink answers
// false, so the notice stays in the window.
#pragma once
#include <string>

class ZemToastSink {
 public:
  virtual ~ZemToastSink() = default;
  // True when the toast was shown.
  virtual bool Show(const std::wstring& aumid, const std::wstring& title, const std::wstring& body,
                    bool reminder) = 0;
};

// The sink in use (the Windows Runtime one unless a test installed another).
ZemToastSink* ZemActiveToastSink();
void ZemSetToastSinkForTests(ZemToastSink* sink);

bool ZemShowToast(const wchar_t* text, bool reminder);
// Once per process: application name and AUMID "Tolvar", a Start-menu
// shortcut carrying the AUMID, else the PowerShell AUMID as the fall-back.
void ZemToastInit();
// The AUMID toasts are shown under (empty before ZemToastInit).
std::wstring ZemToastAumid();
// Tabs and line breaks to single spaces, control characters dropped, at most 200 characters.
std::wstring ZemToastCleanText(const wchar_t* text);
// The toast XML template.
std::wstring ZemToastTemplate(bool reminder);
