// agentgate's operations: the entry record and its field vocabulary, the
// search arguments (scope, category, type, item count), search_files on the
// plug-in's shared result object, the index and file-record operations (all
// reading the engine on the request thread), and the window, search box,
// settings, catalogue, notice, sidebar, message, link, screen, clipboard and
// plug-in operations (host reads and changes as UI jobs), and opening and the
// file actions behind the user's confirmation and the allowed folders.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "plugins/agentgate/core/core.h"

namespace agentgate {

// Puts the handlers of this folder into the operation table (before the
// server starts).
void InstallEngineOps();

// ---- Entry records ---------------------------------------------------------

inline constexpr size_t kMaxFieldNames = 64;
inline constexpr size_t kMaxFieldNameBytes = 256;
// False with the error text when the list holds more than 64 names or a
// name longer than 256 bytes.
bool FieldListFits(const std::vector<std::string>& fields, std::string* err);

// The field list of 字段/fields, or of `def` when the argument is absent.
std::vector<std::string> ParseFieldList(const Args& args, const char* def);
std::vector<std::string> ParseFieldText(const std::string& text);
// Appends ,"key":value for one field of one id; names switched off in the
// index go to *disabled, unknown names to *unknown (each once).
void EntryFieldJson(std::string* out, int id, const std::string& name, std::vector<std::string>* disabled,
                    std::vector<std::string>* unknown);
std::string EntryJson(int id, const std::vector<std::string>& fields, std::vector<std::string>* disabled,
                      std::vector<std::string>* unknown);
std::string AttrLetters(uint32_t attributes);
bool IndexFieldOn(const char* chineseName);

// ---- Search arguments ------------------------------------------------------

// ZemSearchType values; kNoType for a word that is none.
inline constexpr int kTypeWildcard = 0, kTypeRegex = 1, kTypeSql = 2, kTypeMulti = -2, kTypeLua = -3,
                     kTypeLuaExec = -4, kNoType = -99;
int SearchTypeOf(const std::string& text);

// True with the engine's scope object and the echo array, else false with
// *error set (outputs untouched).
bool ParseScope(const std::string& text, std::string* engineScope, std::string* echo, std::string* error);
// The category text as the engine's JSON array.
std::string CategoryJson(const std::string& text);

struct LimitRecord {
  int applied = 0;
  bool clamped = false;
  long long requested = 0;
};
LimitRecord LimitArg(const Args& args);
LimitRecord LimitOf(long long requested, int itemLimit);
std::string LimitClampedJson(const LimitRecord& limit);

// Whether SQL text holds the keyword DISTINCT outside literals and comments.
bool HasDistinct(const std::string& sql);
// Whether the engine runs the SQL as a star query, which names no output
// columns: its main statement (past opening parentheses and a WITH clause)
// is TABLE, or a SELECT whose first output is `*` (after DISTINCT or ALL).
// Comments, white space, quoted text and a WITH's own select list are skipped.
bool SelectsStar(const std::string& sql);
// The time-out of a search: a negative or too large value is held at the cap.
inline constexpr long long kMaxSearchTimeoutMs = 600000;
uint32_t SearchTimeoutMs(long long requested);
// 超时毫秒/timeout (default 30000) held to the ceiling; false with the error
// text for a negative or non-integer value.
bool SearchTimeoutArg(const Args& args, uint32_t* ms, std::string* err);

// ---- Operations ------------------------------------------------------------

// True when the shared result object is usable, else false with *error set.
bool EnsureResult(std::string* error);
int OpSearchFiles(const Args& args, std::string* out, std::string* err);
int OpGetStats(const Args& args, std::string* out, std::string* err);
int OpListFields(const Args& args, std::string* out, std::string* err);
int OpGetDoc(const Args& args, std::string* out, std::string* err);
int OpGetFile(const Args& args, std::string* out, std::string* err);
int OpListChildren(const Args& args, std::string* out, std::string* err);
int OpSetAlias(const Args& args, std::string* out, std::string* err);

// ---- Window inspection (host reads as UI jobs) -----------------------------

// The UI job wait of a normal host call (UiTimeoutMs kind: 20 s) and of a
// plug-in message (300 s).
inline constexpr uint32_t kUiWaitNormal = 2;
inline constexpr uint32_t kUiWaitMessage = 0x12;
// One host call as a UI job: a result other than 0 fails the job with
// failText(result).
bool UiHostCall(const std::string& job, std::function<int32_t()> call, std::function<std::string(int32_t)> failText,
                uint32_t waitKind, std::string* err);

// The window token of 窗口/window, all 64 bits as given (0 = the main window).
ZemWindowToken ArgWindow(const Args& args);
int OpWindows(const Args& args, std::string* out, std::string* err);
int OpWindowState(const Args& args, std::string* out, std::string* err);
int OpWindowResult(const Args& args, std::string* out, std::string* err);
int OpSelection(const Args& args, std::string* out, std::string* err);
int OpChain(const Args& args, std::string* out, std::string* err);

// ---- Result view operations (host changes as UI jobs) ----------------------

int OpSelect(const Args& args, std::string* out, std::string* err);
int OpPreview(const Args& args, std::string* out, std::string* err);
int OpWindowCmd(const Args& args, std::string* out, std::string* err);
int OpSortView(const Args& args, std::string* out, std::string* err);

// ---- Search box operations (host changes as UI jobs) -----------------------

// What the host's chain JSON (hosted.chain) says of a window after its box
// was set: the clauses a sentence read in part left as text, a sentence
// that failed (one line), sentences not split, the set text's tokens the
// chain lacks or holds without applying, and a scan that ran nothing.
struct ChainFacts {
  std::string text;
  std::string left;
  std::string failed;
  std::vector<std::string> unsplit, missing, inert;
  bool scanning = false;
};
ChainFacts ChainFactsOf(const std::string& chainJson);
// Empty when the chain holds every token of the text and every sentence is
// split, else the refusal naming what is missing and the chain held.
std::string ChainLacking(const ChainFacts& facts);

int OpSetSearch(const Args& args, std::string* out, std::string* err);
int OpToggleChip(const Args& args, std::string* out, std::string* err);
int OpSetScope(const Args& args, std::string* out, std::string* err);

// ---- Settings and mode operations ------------------------------------------

int OpGetSettings(const Args& args, std::string* out, std::string* err);
int OpSetSettings(const Args& args, std::string* out, std::string* err);
int OpSettingsWindow(const Args& args, std::string* out, std::string* err);
int OpModes(const Args& args, std::string* out, std::string* err);
int OpModesManage(const Args& args, std::string* out, std::string* err);

// ---- Plug-in catalogue operations ------------------------------------------

int OpCatalog(const Args& args, std::string* out, std::string* err);
int OpMarketWindow(const Args& args, std::string* out, std::string* err);

// ---- Notice, sidebar, message and link operations --------------------------

int OpToast(const Args& args, std::string* out, std::string* err);
int OpSidebar(const Args& args, std::string* out, std::string* err);
int OpPluginMessage(const Args& args, std::string* out, std::string* err);
int OpRunUrl(const Args& args, std::string* out, std::string* err);

// ---- Screen and clipboard --------------------------------------------------

int OpTakeScreenshot(const Args& args, std::string* out, std::string* err);
int OpReadClipboard(const Args& args, std::string* out, std::string* err);
int OpWriteClipboard(const Args& args, std::string* out, std::string* err);
int OpClipboardFiles(const Args& args, std::string* out, std::string* err);

// ---- Plug-in list, switch and configuration (host calls as UI jobs) --------

int OpPlugins(const Args& args, std::string* out, std::string* err);
int OpPluginEnable(const Args& args, std::string* out, std::string* err);
int OpPluginCfgGet(const Args& args, std::string* out, std::string* err);
int OpPluginCfgSet(const Args& args, std::string* out, std::string* err);

// ---- Opening, the user's confirmation and file actions ---------------------

// The user's answer in the host's question box (执行 / 取消) on that window:
// 200 go ahead; 403 declined (or no box while confirmations are on); 503 the
// box failed or the wait ran out. *err gets the reason. Returns 200 at once
// when 危险动作要确认 is off.
int ConfirmDanger(ZemWindowToken window, const std::string& title, const std::string& text, std::string* err);
// Whether Windows runs the file as code: its extension, taken as Windows
// opens the name (trailing dots and spaces dropped), is one of kDangerExts.
bool IsDangerousExt(const std::wstring& path);
// Whether the path is a local drive path (a letter, a colon, a backslash or
// slash), the only kind open_item's properties take.
bool IsLocalDrivePath(const std::wstring& path);
int OpOpen(const Args& args, std::string* out, std::string* err);

// The path with junctions and links followed, as the file system names it;
// for a path not there yet its nearest existing parent's and the rest. Empty
// when it cannot be told.
std::wstring RealPathW(const std::wstring& path);
// True when 允许操作的目录 is empty or the path, both as given (made absolute)
// and as RealPathW gives it, lies inside one of its folders; otherwise false
// with the refusal in *err. *real gets the real path when one was found.
bool CheckAllowedDir(const std::wstring& path, std::string* err, std::wstring* real = nullptr);
// The dialog's text for the paths: 12 lines at most, then the count.
std::string PathListing(const std::vector<std::string>& paths);
int OpFileOp(const Args& args, std::string* out, std::string* err);

}  // namespace agentgate
