// System toasts for notices of hidden windows. ZemShowToast cleans the text,
// sets up the application identity once and hands title and body to the
// toast sink: the Windows Runtime one, or a recording one in tests. The
// runtime sink runs its steps over ZemToastRuntime (combase in the program,
// a scripted one in tests). Under Wine the runtime's toast classes do not
// exist and the real sink answers false, so the notice stays in the window.
#pragma once
#include <string>

class ZemToastSink {
 public:
  virtual ~ZemToastSink() = default;
  // True when the toast was shown.
  virtual bool Show(const std::wstring& aumid, const std::wstring& title, const std::wstring& body,
                    bool reminder) = 0;
};

// The Windows Runtime steps of one toast. Objects are opaque handles, null on
// failure; each one handed out is given back through Release.
class ZemToastRuntime {
 public:
  virtual ~ZemToastRuntime() = default;
  // A new Windows.Data.Xml.Dom.XmlDocument.
  virtual void* NewXmlDocument() = 0;
  virtual bool LoadXml(void* document, const std::wstring& xml) = 0;
  // A Windows.UI.Notifications.ToastNotification over the document.
  virtual void* NewToast(void* document) = 0;
  // The notifier for the application id.
  virtual void* NotifierFor(const std::wstring& aumid) = 0;
  virtual bool Show(void* notifier, void* toast) = 0;
  virtual void Release(void* object) = 0;
};

// The sink over a runtime: the toast XML with title and body, loaded into a
// document, made a toast and shown by the AUMID's notifier; false when any
// step fails, with every object released.
class ZemRuntimeToastSink : public ZemToastSink {
 public:
  explicit ZemRuntimeToastSink(ZemToastRuntime* runtime) : runtime_(runtime) {}
  bool Show(const std::wstring& aumid, const std::wstring& title, const std::wstring& body, bool reminder) override;

 private:
  ZemToastRuntime* runtime_;
};

// The combase runtime (null where the runtime's toast classes are missing).
ZemToastRuntime* ZemSystemToastRuntime();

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
// The template with the two texts filled in, XML-escaped.
std::wstring ZemToastXml(const std::wstring& title, const std::wstring& body, bool reminder);
