// The path evaluation of the side bar: consent, the request to the
// evaluation service on a worker thread, the reply cache, the reading of a
// reply and the cards the side bar shows.
#pragma once
#include <windows.h>
#include <gdiplus.h>
#include <winhttp.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "plugins/diskatlas/paint/scene.h"

namespace diskatlas {

enum : int32_t { kConsent = 0, kIdle = 1, kEvaluating = 2, kResult = 3, kFailed = 4, kServiceError = 5 };

struct EvaluationResult {
  std::wstring error, name, category, product, vendor, description, website, note, action, reliability;
  int32_t deletableScore = -1;
  int32_t rebuiltAfterDelete = -1;
};

struct EvaluationPanel {
  int32_t state = kConsent;
  std::wstring evaluatedPath;
  std::atomic<bool> busy{false};
  int32_t spinnerFrame = 0;
  // State 4 came from a 2xx reply that was not an evaluation.
  bool notAReply = false;
  EvaluationResult result;
};
EvaluationPanel& Evaluation();

// One host of the service and its port.
constexpr INTERNET_PORT kServicePort = 8096;
struct EvaluationHost {
  std::wstring name;
  INTERNET_PORT port = kServicePort;
};
// A host setting: a name, or a name, a colon and a port (1 to 65535); blanks
// around it are dropped; an empty name when nothing usable is set.
EvaluationHost ParseServiceHost(const std::wstring& text);
// The primary and fallback hosts of the settings 评估服务主机 and
// 评估服务备用主机 (State().serviceHosts).
struct EvaluationService {
  EvaluationHost primary, fallback;
};
EvaluationService ServiceSettings();
// Why a host setting that is not empty was refused (empty when it is used):
// a scheme, a path, an IPv6 literal, a blank inside or a bad port.
std::wstring RefusedHostReason(const std::wstring& text);
// The text of the side bar's card while no host is usable: what to set,
// and for a value that was refused, which and why.
std::wstring UnconfiguredText();
// Either host is set. Without one the side bar says the service is not
// configured, offers no consent and nothing is sent.
bool EvaluationConfigured();

// The hosts paths go to, as a consent records them: each set host as
// name:port, the primary first, one a line.
std::wstring ConsentHostsRecord();
// The user agreed to send paths to the hosts set now; a consent given for
// other hosts (or before hosts were recorded) does not count.
bool ConsentedToServiceHosts();
// The consent card's line naming where paths would go.
std::wstring ConsentHostsText();
// Code 12: the consent stored with the hosts it is for; the panel idle.
void RecordConsent();
// The host settings were read again: a window whose consent was for other
// hosts shows the consent card again.
void OnServiceHostsChanged();

// One deadline for a whole evaluation, both hosts together, from the first
// send; a test may shorten it (0 restores it).
constexpr uint32_t kEvaluationDeadlineMs = 20000;
void SetEvaluationDeadline(uint32_t ms);
// The worker's last step: the busy flag cleared (a click may come as soon as
// the reply is in), then the reply posted to the window as WM_APP+4 through
// `post`; the record is freed when there is no window or the post fails.
using PostReplyFn = BOOL(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
// `request` numbers the request, so a reply the window stopped waiting for
// is dropped.
void HandOverReply(HWND window, const std::wstring& path, std::string reply, bool ok, PostReplyFn post,
                   uint64_t request = 0);

// The request body: one compact JSON object, the path escaped as a JSON string.
std::string EvaluationBody(const std::wstring& path, bool isFolder);
// The text is one JSON object, whole and well formed, and nothing else.
bool IsJsonObjectText(const std::string& text);
// A reply read into the displayed result; the state becomes 3 or 5. Any
// text that is not a JSON object gives the failure state 4 (notAReply set)
// and false.
bool ParseEvaluationReply(const std::string& body);
// The failure line of state 4 for the evaluated path.
std::wstring EvaluationFailureText();
// The state a new window starts in.
void ResetEvaluationForWindow(bool consented);
// A plain click on a tile.
void StartPathEvaluation(const std::wstring& path, bool isFolder);
// WM_APP+4: lParam is the worker's reply record (freed here).
void OnEvaluationReply(LPARAM record);
// WM_APP+5 from the deadline's watchdog, lParam the request's number: the
// failure line when the window still waits for that request.
void OnEvaluationDeadline(LPARAM request);
// Closes the worker's open request and joins it; one still waiting after
// half a second (Wine does not end its receive) is left to end on its own.
void ShutdownEvaluation();

// The cache: at most kMaxCachedReplies, the oldest dropped first.
constexpr size_t kMaxCachedReplies = 1000;
size_t CachedReplies();
// A 2xx reply stored under its path (as its arrival does); whether one is held.
void StoreEvaluationReply(const std::wstring& path, const std::string& reply);
bool HasCachedReply(const std::wstring& path);
void ClearEvaluationCache();

// Replies above this size count as a failure.
constexpr size_t kMaxReplyBytes = 1 << 20;
// One POST to a host, redirects not followed, every wait bounded by the
// time left to the deadline (GetTickCount64); ok only for a 2xx status whose body was read
// whole (the last read gave 0 bytes, and as many bytes as a Content-Length
// announced) and is at most kMaxReplyBytes.
bool PostEvaluationRequest(const EvaluationHost& host, const std::string& body, uint64_t deadline, std::string* reply);
// Shutdown: the open request's handles closed (its calls fail at once) and
// no new request opened until allowed again.
void CloseEvaluationRequests();
void AllowEvaluationRequests();

// Seams: the tick count (the five-minute rule) and the shell's "open".
using TickSource = uint64_t (*)();
void SetTickSource(TickSource source);
using OpenUrlFn = void (*)(const std::wstring& url);
void SetOpenUrl(OpenUrlFn fn);
// An http(s) address with a host and no quote, blank or control character
// (the text comes from the network and goes to the shell).
bool IsOpenableWebAddress(const std::wstring& url);
// Code 14: the result's web address, opened only when it is openable.
void OpenEvaluationWebsite();

// The side bar's panel (a layer of the map's paint).
void DrawEvaluationPanel(Gdiplus::Graphics* g, PaintScene* scene, int w, int h);

}  // namespace diskatlas
