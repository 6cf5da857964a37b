// agentgate's core: the plug-in-wide state and settings, the HTTP front door
// (pre-routing, token, Host and Origin checks, error bodies), the job channel
// to the host's UI thread, the operation table with its argument model, and
// InvokeOp with its gates. The other agentgate folders use only this header.
//
// Threads: the exports, StartServer/StopServer and LoadSettings run on the
// host's UI thread; everything else may run on any request thread (a read of
// the settings again after a failed one among them). Settings are published
// whole (Settings() hands out an immutable snapshot).
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <picojson.h>

#include "sdk/zemplugin.h"
#include "zemlok.h"

namespace agentgate {

inline constexpr const char* kPluginId = "agentgate";
inline constexpr const char* kPluginVersion = "2.5.0";
inline constexpr int kDefaultPort = 17624;
inline constexpr int kDefaultItemLimit = 500;
inline constexpr size_t kBodyLimit = 8388608;  // 8 MiB

// ---- Settings --------------------------------------------------------------

struct PluginSettings {
  std::string token;                     // 令牌; empty: no token needed
  int port = kDefaultPort;               // 端口; the listener takes it at start only
  bool allowUi = true;                   // 允许界面操作
  bool allowDisk = false;                // 允许改磁盘
  bool allowShotSave = false;            // 允许截图落盘
  bool confirmDanger = true;             // 危险动作要确认
  std::vector<std::wstring> allowedDirs;  // 允许操作的目录, absolute, each ending in '\'
  int itemLimit = kDefaultItemLimit;     // 单次返回条数上限
  // The stored settings exist but could not be read, or hold a token that
  // cannot be unprotected: no one knows the token, so every request is
  // refused (401) until the settings are saved again.
  enum class Refusal { kNone, kUnreadable, kTokenLost };
  Refusal refuseAll = Refusal::kNone;
  // Read with no token while the stored file was not there: a file that
  // appears later (saved by a delete and a rename as the program started)
  // is read at the next request.
  bool storeAbsent = false;
};

// The settings in force (never null).
std::shared_ptr<const PluginSettings> Settings();
// Parses a configuration text over `previous` (whose port is kept when the
// text gives none in range). Pure: the folder lines go through FullPathW.
PluginSettings ParseSettings(const std::string& configText, const PluginSettings& previous);
// Reads config.get and the stored file and publishes the result. The file is
// read only when config.get gives no token, to tell a stored token that
// cannot be unprotected (refuses every request). At start a store that cannot
// be read (config.get failing, or giving no token while the file is held or
// not parsable) gives settings that refuse every request, on the port the
// user set where one of them gives it; at a reload config.get failing keeps
// the settings in force, and a file that cannot be read keeps only the token
// in force. Each refusal is logged and shown to the user when it begins.
// False when the store could not be read.
bool LoadSettings(bool reload);
// On a request thread, before the token is checked: while a failed read
// refuses every request, reads the settings again (one request at a time, at
// most every 200 ms; the others are refused meanwhile), so that a store held
// a moment at start does not refuse the whole session; while the settings
// came from no stored file and no token, a file that is there now is read
// (the others wait for that read up to RereadWaitMs), so that a moment's
// absence does not serve every local process for the session. False when
// that wait ran out: the request is refused as by an unreadable store.
bool RereadIfInDoubt();
// On the UI thread: shows the user a refusal that a request thread's read
// found (ShowToast is a UI-thread call).
void ShowPendingNotice();
inline constexpr char kUnreadableLine[] =
    "agentgate: 本插件的设置读不出来 (data\\配置 被别的程序占用或不是合法 JSON, 或 config.get 失败), "
    "在能读出之前所有请求一律拒绝 (401), 每个请求都会再读一次";
inline constexpr char kRereadLine[] = "agentgate: 本插件的设置又能读出了, 不再一律拒绝";
inline constexpr char kStoreAppearedLine[] = "agentgate: data\\配置 启动时不在, 现在有了, 设置已重新读取";
inline constexpr char kTokenLostLine[] =
    "agentgate: 存放的令牌解不开 (换了 Windows 账户或机器, 或存放的值已损坏), "
    "在设置里重新填写令牌之前所有请求一律拒绝 (401)";
inline constexpr char kReloadFailedLine[] =
    "agentgate: 配置改动后重新读取失败 (data\\配置 被占用或不是合法 JSON, 或 config.get 失败), 沿用原来的设置";
inline constexpr char kReloadTokenKeptLine[] =
    "agentgate: 配置改动后 data\\配置 读不出 (被占用或不是合法 JSON), 令牌沿用原来的, 其余设置已生效";
// What the user reads in the program (a notice in the main window) and what a
// refused request is told.
inline constexpr char kUnreadableNotice[] =
    "MCP 服务: 本插件的设置读不出来 (data\\配置 被别的程序占用或已损坏), 所有请求一律拒绝。"
    "占用的程序放开后下一个请求就会重新读取; 若文件已损坏, 在本插件的设置页重新保存 —— "
    "这时令牌要重新填写 (坏文件里的令牌不会沿用)";
inline constexpr char kTokenLostNotice[] =
    "MCP 服务: 存放的令牌解不开, 所有请求一律拒绝: 请在插件管理里本插件的设置页重新填写令牌";
inline constexpr char kUnreadableRefusal[] =
    "本插件的设置读不出来, 一律拒绝: 占用 data\\配置 的程序放开后再试即可; 若文件已损坏, "
    "在本插件的设置页重新保存, 令牌要重新填写 (坏文件里的令牌不会沿用)";
inline constexpr char kTokenLostRefusal[] = "存放的令牌解不开, 一律拒绝: 请在本插件的设置里重新填写令牌";
// Stores a token kept in plain text again through config.set, which keeps
// it protected (called once at start).
void ProtectStoredToken();
// The host's file of this plug-in's stored values (data\配置 beside the DLL;
// test builds name their own, testing/stored_config_path.cpp).
std::wstring StoredConfigPath();
// How long a request waits for another's read of the file that appeared
// (2 s; test builds set their own there too).
int RereadWaitMs();
// The member's text: a string itself, any other value compactly serialised,
// the empty text when missing.
std::string ConfigValueText(const picojson::object& o, const char* key);
// atoi rules: leading white space, an optional sign, the leading digits.
long long LeadingInt(const std::string& text);

// ---- Plug-in state ---------------------------------------------------------

ZemPluginHandle* HostHandle();
const ZemHostApi* HostApi();
zem_engine* Engine();

// The extension functions looked up at Init, in lookup order.
enum class Ext : int {
  kWindowSelect, kClipboardFiles, kSettingsGet, kSettingsSet, kSettingsGlobalGet, kSettingsGlobalSet,
  kWindowsEnum, kWindowState, kWindowCmd, kWindowCreate, kWindowEnsure, kWindowMove,
  kModesList, kModesAdd, kModesRemove, kModesApply,
  kPluginsList, kPluginsState, kMsgSend, kMsgBroadcast, kSkinsList, kLangsList,
  kWindowResult, kWindowSelection, kHostedFolders, kHostedToggle, kHostedChain, kUrlRun, kWindowCapture,
  kSidebarSet, kSearchChainSet,
  kSettingsWindow, kSettingsCapture, kWindowSnippet, kConfigGet, kConfigSet, kUiConfirm,
  kPluginsSetEnable, kPluginsConfig, kPluginsConfigSet, kMarketWindow, kMarketCapture,
  kChainSentences,
  kCount
};
const char* ExtName(Ext e);
void* ExtFn(Ext e);  // null when the host lacks it
template <typename Fn>
Fn ExtAs(Ext e) {
  return reinterpret_cast<Fn>(ExtFn(e));
}
// What the host's GetExtensionApi gives for the name (null without a full table).
void* FindExtension(const char* name);
void ResolveHostApis();

// The export bodies; the exports wrap them so that no exception reaches the host.
int32_t PluginInit(ZemPluginHandle* handle, const ZemHostApi* api);
void PluginConfigChanged(const char* changedKeys);
void PluginStop();  // StopServer, then DropSharedResult

// ---- Server lifecycle ------------------------------------------------------

void StartServer();
void StopServer();
void DropSharedResult();
// The port the listener holds; 0 while nothing listens.
int BoundPort();
// The port /ping reports and the Host and Origin rules compare with: the
// bound one while listening, else the configured one.
int PortInForce();

// The engine result object of the search operations (made by them, dropped here).
zem_result*& SharedResultSlot();

// ---- HTTP front door -------------------------------------------------------

// What the front door reads of a request, independent of the HTTP library.
struct HttpRequestView {
  std::string method;
  std::string path;  // without the query string
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::vector<std::pair<std::string, std::string>> params;   // query and form fields, in order
  const std::string* body = nullptr;
  // The first header of that name, ASCII case ignored.
  const std::string* Header(const char* name) const;
  // The first parameter of exactly that name.
  const std::string* Param(const char* name) const;
};

struct HttpReply {
  int status = 0;
  std::string body;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;  // extra reply headers
};

inline constexpr const char* kJsonType = "application/json; charset=utf-8";

// True when the reply is final and no route runs.
bool PreRoute(const HttpRequestView& req, HttpReply* res);
bool CheckToken(const HttpRequestView& req, HttpReply* res);
bool CheckHost(const HttpRequestView& req);
bool CheckOrigin(const HttpRequestView& req);
// Equal length and bytes, in a time that depends on the length only.
bool SameSecret(const std::string& given, const std::string& secret);
// A media type whose essence (before any ";", blanks trimmed) is exactly
// application/json.
bool IsJsonMediaType(const std::string& type);
// The longest request path served; a longer one is answered 414 (the HTTP
// library matches the routes' patterns over it).
inline constexpr size_t kPathLimit = 2048;
// A longer request line (path and query) is answered 414 before it is parsed:
// the request then has no path.
inline constexpr size_t kRequestLineLimit = 8192;
// A longer Range header, or one that does not read, is answered 416; one
// that reads is ignored (every reply is whole).
inline constexpr size_t kRangeLimit = 64;
// Gives a body to an error reply that has none.
void FillErrorBody(const HttpRequestView& req, HttpReply* res);
std::string JsonErrorBody(const std::string& text);
void SendJson(HttpReply* res, int status, std::string body);
// A JSON-RPC error (-32600) carrying `idText`, the request's id as JSON.
void SendRpcRefusal(HttpReply* res, int status, const std::string& text, const std::string& idText = "null");
// A JSON-RPC id as JSON: a number as its integer truncated toward zero (null
// beyond the 64-bit range), a string as its JSON literal, anything else null.
std::string McpIdText(const picojson::value& id);
// The id of the one JSON-RPC request in a body; "null" for none, a batch, a
// body that does not parse or is not read yet.
std::string RpcIdOfBody(const std::string* body);
// POST /mcp passes the front door once its body is read, so that a refusal
// can carry the request's id (the pre-routing step refuses at once only one
// whose body is long, unlengthed or not in time).
bool FrontDoorAfterBody(const std::string& method, const std::string& path);
std::string PingBody();
std::string RootBody();

// True on a request thread whose HTTP client has closed its connection (a
// long wait, the search, gives up as if cancelled); false elsewhere.
bool RequestClientGone();

// The front ends' routes: every request that passes the front door goes to
// the router set here (before the server starts). Without one, such a request
// gets FillErrorBody's 404.
using RouteFn = void (*)(const HttpRequestView& req, HttpReply* res);
void SetRouter(RouteFn route);

// ---- UI job channel --------------------------------------------------------

using UiWork = std::function<int(std::string* out, std::string* error)>;

// Runs `work` on the UI thread and waits up to timeoutMs. True when it ran and
// left no error; then *out gets its out text.
bool RunOnUiThread(const std::string& name, UiWork work, uint32_t timeoutMs, std::string* out,
                   std::string* error);
uint32_t UiTimeoutMs(uint32_t kind);
// Set while the channel is closing: long waits (a search) give up.
bool UiChannelClosing();
bool UiChannelAlive();
// Called by StartServer/StopServer on the UI thread.
bool UiChannelOpen();
// Has the UI thread run ShowPendingNotice soon; false without a channel.
bool UiChannelPostNotice();
void UiChannelClose();     // new jobs fail, every waiter is released
void UiChannelTearDown();  // the window goes now, or after the running job

inline constexpr const char* kUiNoChannel = "界面通道不可用 (通知窗没建起来)";
inline constexpr const char* kUiClosed = "界面通道已关 (插件正在停止)";

// ---- Host calls and text helpers -------------------------------------------

using FillFn = std::function<int32_t(char* buf, int32_t len)>;
int32_t HostFillString(const FillFn& fill, std::string* text);
int32_t HostFillOnce(const FillFn& fill, std::string* text);
std::string HostCodeText(int code);
void HostLog(int level, const std::string& text);
std::string EngineLastError();
std::string JsonEscape(const std::string& text);
std::string JsonQuote(const std::string& text);
// Text with every byte sequence that is not UTF-8 replaced by U+FFFD (what an
// echo of outside text into a reply goes through).
std::string ValidUtf8(const std::string& text);
std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
std::wstring FullPathW(const std::wstring& path);
long long EpochSeconds(long long ms);
std::string LocalTimeText(long long ms);

// ---- Operation table and arguments -----------------------------------------

using Args = std::map<std::string, picojson::value>;
using OpFn = int (*)(const Args& args, std::string* out, std::string* err);

inline constexpr uint32_t kOpWrite = 1;
inline constexpr uint32_t kOpUiGate = 4;
inline constexpr uint32_t kOpDiskGate = 8;

struct OpSpec {
  const char* name;
  const char* path;
  const char* title;
  const char* group;
  const char* description;
  const char* inputSchema;
  const char* example;
  uint32_t flags;
  OpFn handler;  // null until the operation's handler is built
  const char* outputSchema;  // null for most rows
};

inline constexpr int kOpCount = 40;
const OpSpec* Ops();  // kOpCount rows
const OpSpec* FindOpByName(const std::string& name);
const OpSpec* FindOpByPath(const std::string& path, bool isPost);
// Gives the named row its handler; called before the server starts.
void SetOpHandler(const char* name, OpFn handler);

std::vector<std::string> SchemaPropertyNames(const OpSpec* op);
void ArgAliasesOf(const std::string& key, std::vector<std::string>* list);
std::string ArgEnglishKey(const std::string& key);
Args NormaliseArgs(const OpSpec* op, const std::map<std::string, picojson::value>& input, bool transportMode);
Args ArgsFromRequest(const HttpRequestView& req, const OpSpec* op);

// False (with the error text) when a text of the arguments, a member name
// inside one included, holds a NUL byte: the host reads them as C strings.
bool CheckNulFree(const Args& args, std::string* err);
// Whether every text and member name of the arguments is valid UTF-8; the
// arguments with each stray byte as U+FFFD (replies echo what was sent).
bool ArgsAreUtf8(const Args& args);
Args Utf8Args(const Args& args);
bool ArgHas(const Args& a, const std::string& key);
const picojson::value* ArgFind(const Args& a, const std::string& key);
long long ArgIntOf(const Args& a, const std::string& key, long long def);
std::string ArgStrOf(const Args& a, const std::string& key, const char* def);
std::string ArgText(const Args& a, const std::string& key, const std::string& def);
std::vector<std::string> ArgListOf(const Args& a, const std::string& key);
bool ArgBool(const Args& a, const char* key, const char* alias, bool def);
long long ArgInt(const Args& a, const char* key, const char* alias, long long def);
std::string ArgStr(const Args& a, const char* key, const char* alias, const char* def);
std::string ArgStrDef(const Args& a, const char* key, const char* alias, const std::string& def);
std::vector<std::string> ArgStrList(const Args& a, const char* key, const char* alias);

int ReplyOk(std::string* out, std::string reply);
std::string JsonStrArray(const std::vector<std::string>& list);
std::string JsonMerge(const std::string& base, const std::string& extra);
std::string Base64Encode(const void* bytes, size_t length);
std::string PercentDecode(const std::string& text);
bool LooksLikeJsonContainer(const std::string& text);

// ---- Invocation and gates --------------------------------------------------

int InvokeOp(const OpSpec* op, const Args& args, std::string* out, std::string* err);
// The cancel flag of the MCP tool call that runs on this thread, null when
// none does. A long wait (the search) polls it. A plain pointer: nothing to
// destroy at thread exit.
std::atomic<bool>*& CurrentCallCancelFlag();
std::vector<std::string> AllowedArgKeys(const OpSpec* op);
bool CheckUnknownArgs(const Args& args, const std::vector<std::string>& allowed, std::string* err);
std::string HostApiMissing(const OpSpec* op, const Args& args);
std::string GatesJson();

}  // namespace agentgate
