// The web client: one synchronous HTTPS request over WinHTTP, the update
// check and the feedback upload. Requests run on detached worker threads,
// one of each kind at a time; their replies are posted to the main window
// (WM_APP+8) with the asking window in the record, and handled on the UI
// thread.
#pragma once
#include <cstdint>
#include <string>

struct HWND__;
typedef HWND__* HWND;

// The web service, the product home page and its source repository page.
constexpr wchar_t kZemWebServiceHost[] = L"service.tolvar.app";
constexpr wchar_t kZemHomePage[] = L"https://tolvar.app/";
constexpr wchar_t kZemSourcePage[] = L"https://tolvar.app/source";

struct ZemWebEndpoint {
  std::wstring host = kZemWebServiceHost;
  int port = 443;
  bool tls = true;
};
// The endpoint requests go to (tests point it at a loopback server).
ZemWebEndpoint& ZemWebServiceEndpoint();

constexpr unsigned kZemWmWebResult = 0x8000 + 8;  // WM_APP + 8
constexpr size_t kZemWebBodyCap = 262144;

// True when a status arrived and, for a 2xx status, the body (at most
// 256 KiB, the rest not read) was read without error. Outputs cleared first.
bool ZemHttpsRequest(bool post, const std::wstring& path, const std::string& body, int* status,
                     std::string* response);
// "Tolvar/" and the program's file version.
std::wstring ZemWebUserAgent();

// Up to four dot-separated decimal numbers (missing ones 0); false for an
// empty text, any other character, or a number beyond 32 bits.
bool ZemReadVersion(const std::wstring& text, uint32_t out[4]);
// The offered version is newer than our own (both readable).
bool ZemVersionNewer(const std::wstring& offered, const std::wstring& own);
// The download address when it is http or https, else the home page.
std::wstring ZemDownloadAddress(const std::wstring& offered);

struct ZemUpdateReply {
  HWND hwnd = nullptr;  // the window that asked
  int status = 0;
  std::string body;
};
struct ZemFeedbackJob {
  HWND hwnd = nullptr;
  std::string body;
  HWND resultWindow = nullptr;  // where the reply is posted
};
struct ZemFeedbackReply {
  HWND hwnd = nullptr;
  bool success = false;
};

// Starts a check for the window (silently nothing while one runs).
void ZemUpdateCheckStart(HWND window);
// UI thread: the reply's notice or question; frees the reply.
void ZemUpdateCheckResult(ZemUpdateReply* reply);
// Starts an upload of the UTF-8 JSON body; false (dropped) while one runs.
bool ZemFeedbackStart(HWND window, const std::string& body);
// The upload's thread procedure; frees the job.
void ZemFeedbackWorker(ZemFeedbackJob* job);
// UI thread: 反馈.已提交 or 反馈.提交失败 on a window that still exists; frees the reply.
void ZemFeedbackResult(ZemFeedbackReply* reply);
// The window procedure's WM_APP+8: wParam 1 an update reply, 2 a feedback reply.
void ZemWebResult(uintptr_t wParam, intptr_t lParam);
bool ZemUpdateCheckRunning();
bool ZemWebFeedbackRunning();

// What the replies reach on the UI thread; tests record them.
struct ZemWebHooks {
  void (*notice)(HWND window, const std::wstring& text, int kind) = nullptr;
  int (*ask)(HWND owner, const std::wstring& title, const std::wstring& message, const std::string& buttons) = nullptr;
  void (*open)(HWND parent, const std::wstring& address) = nullptr;
  // Where replies are posted (the main window by default).
  HWND (*resultWindow)() = nullptr;
  std::wstring (*ownVersion)() = nullptr;
  bool threadFails = false;
};
// Null members keep the program's own.
void ZemSetWebHooksForTests(const ZemWebHooks& hooks);
