// The test host for plug-ins' own tests.
//
//   plugin_host <program folder> <plug-in id> [<script.json>]
//
// Loads <program folder>\plugins\<id> through the registry (enabled, the
// only plug-in started), hands it a recording ZemHostApi, makes the export
// calls the script lists, then runs the exit calls. Every slot and extension
// call, every export call it makes and the load outcome is one line on
// standard output.
//
// Script members:
//   "size":   the table's size field (default 272, every slot present)
//   "slots":  {"<slot name>": {"result": n, "text": "..."}}: a slot answers
//             text by the output rule into its buffer (when it has one), else
//             the result (default 0); "answers": [{...}, ...] are taken in
//             order first, one per call. DataRead and DataWrite go through
//             the host's own over the plug-in's data folder unless scripted;
//             a write logs its bytes. While the plug-in is disabled every
//             slot answers -2, as the program's do.
//   "extensions": {"<name>": {"result": n}}: GetExtensionApi hands out a
//             recorder for the listed names only (null for the others)
//   "calls":  [{"export": "OnCommand", "command": "x", "token": 0, "ids": [1],
//             "kind": 1}, {"export": "OnEvent", "event": 1, "a1": 0, "a2": 0},
//             {"export": "OnPluginMessage", "from": "a", "payload": "p",
//             "reply": 256}, {"export": "OnInput", "text": "t"},
//             {"export": "OnSearchMode", "mode": "m", "text": "t"},
//             {"export": "OnConfigChanged", "keys": "[\"k\"]"},
//             {"export": "BuildMenu", "place": "fileCtx", "size": 16384},
//             {"export": "OnTagRequest", "request": "{}", "size": 4096},
//             {"export": "OnOpenRequest", "token": 7, "request": "{...}"},
//             {"export": "OnDisabled"}, {"export": "OnDrop", "target":
//             "sidebar", "group": "g", "drop": "{...}"}, {"export": "Pump",
//             "ms": 100} (dispatches messages: timers, posts from workers),
//             {"export": "Sleep", "ms": 100} (the UI thread busy: nothing
//             dispatched meanwhile),
//             {"export": "sidebar.set", "json": "[...]"} (a push as if the
//             plug-in made it)]
//             BuildMenu and OnTagRequest with "null": true pass no buffer.
//   "extensions" entries of config.get, config.set, nl.sentence,
//             settings.get, settings.set, settings.window, window.cmd,
//             window.create, window.ensure (its "found" is the token handed
//             out), window.move and window.result (its "result" is the
//             64-bit result) are typed: their arguments are logged and they
//             answer {"text": "..."} by the output rule, else "result";
//             "delayMs" waits first; "answers" as for slots. While the
//             plug-in is disabled they answer -2, as the program's do. So are
//             the sidebar plug-ins' hosted.folders, hosted.toggle,
//             hosted.chain, ui.input (its text is also the answer's text;
//             its "during" calls run while the dialog is open),
//             plugins.state and window.state, which answer -3 off the host's
//             thread. sidebar.set runs the host's own check and conversion
//             unless it has "result" or "answers"; the groups it keeps are
//             logged, one "group" line and one "item" line each.
//   "engine": {"fields": ["文件大小", ...], "drives": "[\"P:\"]"}: an engine
//             is created, given the fields (and "filters", a file-type table
//             as JSON text, when present), scans the drives (waiting) and
//             becomes the default engine before the load. Over it, OnEvent
//             with "query": "text" ("type": 0 keywords, 2 SQL) makes a new
//             result, runs the query to its end and passes the result as
//             the second value (line "result <n> count=<c>", numbered from
//             1); "result": n passes result n again, and {"export":
//             "CloseResult", "result": n} destroys it (the handle is then
//             dead; "result": n still passes it). Results left are
//             destroyed after the plug-in's shutdown.
//   "loop":   true: after the calls, the host runs a message loop and takes
//             one command a line on standard input: a call object as in
//             "calls", {"export": "OnHostGone"}, {"export": "Shutdown"},
//             {"host": "disable"}, {"host": "enable"},
//             {"host": "script", "extensions": {...}} (replaces entries) or
//             {"host": "quit"}. Each is answered by a line "ok <n>".
#include <fcntl.h>
#include <io.h>
#include <process.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/config/settings_files.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "zemlok.h"

namespace {

picojson::object g_script;
// Guards g_script's extensions: plug-ins call extension functions on threads
// of their own while a command line replaces them.
std::mutex g_scriptMutex;
std::atomic<bool> g_disabled{false};

void Line(const std::string& text) {
  fputs((text + "\n").c_str(), stdout);
  fflush(stdout);
}

const picojson::object* Member(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->second.is<picojson::object>() ? &it->second.get<picojson::object>() : nullptr;
}

// The next of an entry's "answers" (one per call, in order), else the entry.
const picojson::object* Next(const std::string& key, const picojson::object* entry) {
  static std::map<std::string, size_t> taken;
  auto answers = entry->find("answers");
  if (answers == entry->end() || !answers->second.is<picojson::array>()) return entry;
  const picojson::array& list = answers->second.get<picojson::array>();
  size_t& n = taken[key];
  if (n >= list.size() || !list[n].is<picojson::object>()) return entry;
  return &list[n++].get<picojson::object>();
}

bool Scripted(const char* slot) {
  const picojson::object* slots = Member(g_script, "slots");
  return slots && Member(*slots, slot);
}

// The slot's answer: a text (by the output rule) or a plain result.
int32_t Answer(const char* slot, char* buf, int32_t len) {
  const picojson::object* slots = Member(g_script, "slots");
  if (g_disabled.load()) return -2;
  const picojson::object* s = slots ? Member(*slots, slot) : nullptr;
  if (!s) return 0;
  s = Next(std::string("slot ") + slot, s);
  auto text = s->find("text");
  if (text != s->end() && text->second.is<std::string>()) return ZemCopyOut(buf, len, text->second.get<std::string>());
  return ZemJsonGetInt(*s, "result", 0);
}

std::string Str(const char* s) { return s ? ZemJsonQuote(std::string(s)) : "null"; }
std::string Num(long long n) { return std::to_string(n); }

#define SLOT_LOG(name, args) Line(std::string("slot " name " ") + args)

int32_t StatJson(ZemPluginHandle*, const char* path, char* buf, int32_t len) {
  SLOT_LOG("StatJson", Str(path) + " " + Num(len));
  return Answer("StatJson", buf, len);
}
int32_t ReadRange(ZemPluginHandle*, const char* path, uint64_t offset, int32_t count, void* buf, int32_t size,
                  int32_t* atEnd) {
  SLOT_LOG("ReadRange", Str(path) + " " + Num(offset) + " " + Num(count) + " " + Num(size));
  if (atEnd) *atEnd = 1;
  return Answer("ReadRange", static_cast<char*>(buf), size);
}
int32_t WriteAll(ZemPluginHandle*, const char* path, const void*, int32_t length) {
  SLOT_LOG("WriteAll", Str(path) + " " + Num(length));
  return Answer("WriteAll", nullptr, 0);
}
int32_t ListDirJson(ZemPluginHandle*, const char* folder, char* buf, int32_t len) {
  SLOT_LOG("ListDirJson", Str(folder) + " " + Num(len));
  return Answer("ListDirJson", buf, len);
}
int32_t DeleteToRecycle(ZemPluginHandle*, const char* paths, char* buf, int32_t len) {
  SLOT_LOG("DeleteToRecycle", Str(paths) + " " + Num(len));
  return Answer("DeleteToRecycle", buf, len);
}
int32_t MoveCopyJson(ZemPluginHandle*, const char* paths, const char* dest, int32_t copy, char* buf, int32_t len) {
  SLOT_LOG("MoveCopyJson", Str(paths) + " " + Str(dest) + " " + Num(copy) + " " + Num(len));
  return Answer("MoveCopyJson", buf, len);
}
int32_t RenameTo(ZemPluginHandle*, const char* path, const char* to, char* buf, int32_t len) {
  SLOT_LOG("RenameTo", Str(path) + " " + Str(to) + " " + Num(len));
  return Answer("RenameTo", buf, len);
}
int32_t RunProcess(ZemPluginHandle*, const char* program, const char* args, const char* dir, int32_t timeout,
                   char* buf, int32_t len) {
  SLOT_LOG("RunProcess", Str(program) + " " + Str(args) + " " + Str(dir) + " " + Num(timeout) + " " + Num(len));
  return Answer("RunProcess", buf, len);
}
int32_t ClipboardGetText(ZemPluginHandle*, char* buf, int32_t len) {
  SLOT_LOG("ClipboardGetText", Num(len));
  return Answer("ClipboardGetText", buf, len);
}
int32_t ClipboardSetText(ZemPluginHandle*, const char* text) {
  SLOT_LOG("ClipboardSetText", Str(text));
  return Answer("ClipboardSetText", nullptr, 0);
}
int32_t FileDialog(ZemPluginHandle*, const char* kind, const char* options, char* buf, int32_t len) {
  SLOT_LOG("FileDialog", Str(kind) + " " + Str(options) + " " + Num(len));
  return Answer("FileDialog", buf, len);
}
int32_t SetSearchText(ZemPluginHandle*, ZemWindowToken w, const char* text, const char* mode, int32_t run) {
  SLOT_LOG("SetSearchText", Num(w) + " " + Str(text) + " " + Str(mode) + " " + Num(run));
  return Answer("SetSearchText", nullptr, 0);
}
int32_t OpenFile(ZemPluginHandle*, ZemWindowToken w, uint32_t id, int32_t locate) {
  SLOT_LOG("OpenFile", Num(w) + " " + Num(id) + " " + Num(locate));
  return Answer("OpenFile", nullptr, 0);
}
int32_t ShowMainWindow(ZemPluginHandle*) {
  SLOT_LOG("ShowMainWindow", "");
  return Answer("ShowMainWindow", nullptr, 0);
}
int32_t ShowToast(ZemPluginHandle*, ZemWindowToken w, const char* text, uint32_t kind) {
  SLOT_LOG("ShowToast", Num(w) + " " + Str(text) + " " + Num(kind));
  return Answer("ShowToast", nullptr, 0);
}
int32_t ActivateWindow(ZemPluginHandle*, void* hwnd) {
  SLOT_LOG("ActivateWindow", Num(reinterpret_cast<uintptr_t>(hwnd)));
  return Answer("ActivateWindow", nullptr, 0);
}
int32_t ThemeJson(ZemPluginHandle*, char* buf, int32_t len) {
  SLOT_LOG("ThemeJson", Num(len));
  return Answer("ThemeJson", buf, len);
}
int32_t PreviewSetBitmap(ZemPluginHandle*, int32_t request, int32_t width, int32_t height, const void*, int32_t stride) {
  SLOT_LOG("PreviewSetBitmap", Num(request) + " " + Num(width) + " " + Num(height) + " " + Num(stride));
  return Answer("PreviewSetBitmap", nullptr, 0);
}
int32_t PreviewSetText(ZemPluginHandle*, int32_t request, const char* text) {
  SLOT_LOG("PreviewSetText", Num(request) + " " + Str(text));
  return Answer("PreviewSetText", nullptr, 0);
}
int32_t SubscribeEvents(ZemPluginHandle*, int32_t mask) {
  SLOT_LOG("SubscribeEvents", Num(mask));
  return Answer("SubscribeEvents", nullptr, 0);
}
int32_t DataRead(ZemPluginHandle* h, const char* name, char* buf, int32_t len) {
  SLOT_LOG("DataRead", Str(name) + " " + Num(len));
  if (Scripted("DataRead") || g_disabled.load()) return Answer("DataRead", buf, len);
  const int32_t r = ZemHostDataRead(h, name, buf, len);
  Line("slot DataRead -> " + Num(r));
  return r;
}
int32_t DataWrite(ZemPluginHandle* h, const char* name, const void* data, int32_t length) {
  const std::string bytes = data && length > 0 ? std::string(static_cast<const char*>(data), length) : std::string();
  SLOT_LOG("DataWrite", Str(name) + " " + Num(length) + " " + ZemJsonQuote(bytes));
  if (Scripted("DataWrite") || g_disabled.load()) return Answer("DataWrite", nullptr, 0);
  const int32_t r = ZemHostDataWrite(h, name, data, length);
  Line("slot DataWrite -> " + Num(r));
  return r;
}
int32_t DataDelete(ZemPluginHandle*, const char* name) {
  SLOT_LOG("DataDelete", Str(name));
  return Answer("DataDelete", nullptr, 0);
}
void Log(ZemPluginHandle*, int32_t level, const char* text) { SLOT_LOG("Log", Num(level) + " " + Str(text)); }
int32_t PanelOpen(ZemPluginHandle*, ZemWindowToken w) {
  SLOT_LOG("PanelOpen", Num(w));
  return Answer("PanelOpen", nullptr, 0);
}
int32_t PanelClose(ZemPluginHandle*, ZemWindowToken w) {
  SLOT_LOG("PanelClose", Num(w));
  return Answer("PanelClose", nullptr, 0);
}
int32_t PanelGetSurface(ZemPluginHandle*, ZemWindowToken w, void** surface, int32_t* width, int32_t* height,
                        float* scale) {
  SLOT_LOG("PanelGetSurface", Num(w));
  if (surface) *surface = nullptr;
  if (width) *width = 0;
  if (height) *height = 0;
  if (scale) *scale = 1.0f;
  return Answer("PanelGetSurface", nullptr, 0);
}
int32_t PanelPresent(ZemPluginHandle*, ZemWindowToken w, void*, int32_t width, int32_t height, const void*,
                     int32_t stride) {
  SLOT_LOG("PanelPresent", Num(w) + " " + Num(width) + " " + Num(height) + " " + Num(stride));
  return Answer("PanelPresent", nullptr, 0);
}
int32_t PanelSetKeyFocus(ZemPluginHandle*, ZemWindowToken w, int32_t on) {
  SLOT_LOG("PanelSetKeyFocus", Num(w) + " " + Num(on));
  return Answer("PanelSetKeyFocus", nullptr, 0);
}
int32_t PanelSetImePos(ZemPluginHandle*, ZemWindowToken w, int32_t x, int32_t y) {
  SLOT_LOG("PanelSetImePos", Num(w) + " " + Num(x) + " " + Num(y));
  return Answer("PanelSetImePos", nullptr, 0);
}
int32_t ThemeJsonOf(ZemPluginHandle*, ZemWindowToken w, char* buf, int32_t len) {
  SLOT_LOG("ThemeJsonOf", Num(w) + " " + Num(len));
  return Answer("ThemeJsonOf", buf, len);
}
int32_t PanelGetRect(ZemPluginHandle*, ZemWindowToken w, void** hwnd, int32_t* x, int32_t* y, int32_t* width,
                     int32_t* height) {
  SLOT_LOG("PanelGetRect", Num(w));
  for (int32_t* p : {x, y, width, height}) {
    if (p) *p = 0;
  }
  if (hwnd) *hwnd = nullptr;
  return Answer("PanelGetRect", nullptr, 0);
}

const char* const kExtensionNames[45] = {
    "settings.get", "settings.set", "settings.global.get", "settings.global.set", "windows.enum",
    "window.state", "window.cmd", "window.create", "window.ensure", "window.move", "modes.list", "modes.add",
    "modes.remove", "modes.apply", "plugins.list", "plugins.state", "msg.send", "msg.broadcast", "skins.list",
    "window.selection", "langs.list", "window.result", "drag.lastPaths", "config.get", "config.set",
    "sidebar.set", "hosted.folders", "hosted.toggle", "hosted.chain", "ui.input", "url.run", "window.capture",
    "window.select", "clipboard.files", "search.chainSet", "settings.window", "settings.capture",
    "window.snippet", "ui.confirm", "nl.sentence", "plugins.setEnable", "plugins.config", "plugins.configSet",
    "market.window", "market.capture"};

// One recorder per name: it cannot read the arguments (their types differ
// per function), so it logs the call and answers the scripted result.
template <int N>
int32_t Extension(ZemPluginHandle*, ...) {
  Line(std::string("ext ") + kExtensionNames[N]);
  const picojson::object* ext = Member(g_script, "extensions");
  const picojson::object* e = ext ? Member(*ext, kExtensionNames[N]) : nullptr;
  return e ? ZemJsonGetInt(*e, "result", 0) : 0;
}

template <int... N>
void* ExtensionFor(int n, std::integer_sequence<int, N...>) {
  void* out = nullptr;
  ((n == N ? (out = reinterpret_cast<void*>(&Extension<N>), 0) : 0), ...);
  return out;
}

// The scripted answer of a typed extension function.
int32_t ExtAnswer(const char* name, char* buf, int32_t len) {
  if (g_disabled.load()) return -2;
  std::string text;
  bool hasText = false;
  int32_t result = 0, delay = 0;
  {
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    const picojson::object* ext = Member(g_script, "extensions");
    const picojson::object* e = ext ? Member(*ext, name) : nullptr;
    if (!e) return 0;
    e = Next(std::string("ext ") + name, e);
    auto t = e->find("text");
    if (t != e->end() && t->second.is<std::string>()) {
      text = t->second.get<std::string>();
      hasText = true;
    }
    result = ZemJsonGetInt(*e, "result", 0);
    delay = ZemJsonGetInt(*e, "delayMs", 0);
  }
  if (delay > 0) Sleep(static_cast<DWORD>(delay));
  return hasText ? ZemCopyOut(buf, len, text) : result;
}

#define EXT_LOG(name, args) Line(std::string("ext " name " ") + args)

int32_t ExtConfigGet(ZemPluginHandle*, char* buf, int32_t len) {
  EXT_LOG("config.get", Num(len));
  return ExtAnswer("config.get", buf, len);
}
int32_t ExtConfigSet(ZemPluginHandle*, const char* json) {
  EXT_LOG("config.set", Str(json));
  return ExtAnswer("config.set", nullptr, 0);
}
int32_t ExtNlSentence(ZemPluginHandle*, const char* sentence, char* buf, int32_t len) {
  EXT_LOG("nl.sentence", Str(sentence) + " " + Num(len));
  return ExtAnswer("nl.sentence", buf, len);
}
int32_t ExtSettingsGet(ZemPluginHandle*, ZemWindowToken w, char* buf, int32_t len) {
  EXT_LOG("settings.get", Num(w) + " " + Num(len));
  return ExtAnswer("settings.get", buf, len);
}
int32_t ExtSettingsSet(ZemPluginHandle*, ZemWindowToken w, const char* json) {
  EXT_LOG("settings.set", Num(w) + " " + Str(json));
  return ExtAnswer("settings.set", nullptr, 0);
}
int32_t ExtSettingsWindow(ZemPluginHandle*, const char* action, const char* page, char* buf, int32_t len) {
  EXT_LOG("settings.window", Str(action) + " " + Str(page) + " " + Num(len));
  return ExtAnswer("settings.window", buf, len);
}
int32_t ExtWindowCmd(ZemPluginHandle*, ZemWindowToken w, const char* command) {
  EXT_LOG("window.cmd", Num(w) + " " + Str(command));
  return ExtAnswer("window.cmd", nullptr, 0);
}
int32_t ExtWindowCreate(ZemPluginHandle*, ZemWindowToken w, const char* profile, ZemWindowToken* out) {
  EXT_LOG("window.create", Num(w) + " " + Str(profile));
  int32_t r = ExtAnswer("window.create", nullptr, 0);
  if (out && r >= 0) *out = static_cast<ZemWindowToken>(r);
  return r;
}

int32_t ExtWindowEnsure(ZemPluginHandle*, ZemWindowToken w, const char* name, ZemWindowToken* found) {
  EXT_LOG("window.ensure", Num(w) + " " + Str(name));
  int32_t r = ExtAnswer("window.ensure", nullptr, 0);
  if (found && r == 0) {
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    const picojson::object* ext = Member(g_script, "extensions");
    const picojson::object* e = ext ? Member(*ext, "window.ensure") : nullptr;
    *found = e ? static_cast<ZemWindowToken>(ZemJsonGetInt(*e, "found", 0)) : 0;
  }
  return r;
}
int32_t ExtWindowMove(ZemPluginHandle*, ZemWindowToken w, int32_t x, int32_t y, int32_t width, int32_t height) {
  EXT_LOG("window.move", Num(w) + " " + Num(x) + " " + Num(y) + " " + Num(width) + " " + Num(height));
  return ExtAnswer("window.move", nullptr, 0);
}
uint64_t ExtWindowResult(ZemPluginHandle*, ZemWindowToken w) {
  EXT_LOG("window.result", Num(w));
  if (g_disabled.load()) return 0;
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  const picojson::object* ext = Member(g_script, "extensions");
  const picojson::object* e = ext ? Member(*ext, "window.result") : nullptr;
  if (!e) return 0;
  auto it = e->find("result");
  return it != e->end() && it->second.is<double>() ? static_cast<uint64_t>(it->second.get<double>()) : 0;
}

std::string Get(const picojson::object& o, const char* key);

// The sidebar plug-ins' UI-only functions: -3 off the host's thread.
bool OffUiThread() { return !ZemIsUiThread(); }

int32_t ExtHostedFolders(ZemPluginHandle*, ZemWindowToken w, const char* json) {
  EXT_LOG("hosted.folders", Num(w) + " " + Str(json));
  return OffUiThread() ? -3 : ExtAnswer("hosted.folders", nullptr, 0);
}
int32_t ExtHostedToggle(ZemPluginHandle*, ZemWindowToken w, const char* dimension, const char* value, int32_t op,
                        char* buf, int32_t len) {
  EXT_LOG("hosted.toggle", Num(w) + " " + Str(dimension) + " " + Str(value) + " " + Num(op) + " " + Num(len));
  return OffUiThread() ? -3 : ExtAnswer("hosted.toggle", buf, len);
}
int32_t ExtHostedChain(ZemPluginHandle*, ZemWindowToken w, char* buf, int32_t len) {
  EXT_LOG("hosted.chain", Num(w) + " " + Num(len) + (buf ? "" : " null"));
  return OffUiThread() ? -3 : ExtAnswer("hosted.chain", buf, len);
}
void Call(ZemPluginRecord* r, const picojson::object& c);

int32_t ExtUiInput(ZemPluginHandle* h, ZemWindowToken w, const char* title, const char* prompt, const char* initial,
                   const char* placeholder, char* buf, int32_t len) {
  EXT_LOG("ui.input", Num(w) + " " + Str(title) + " " + Str(prompt) + " " + Str(initial) + " " + Str(placeholder) +
                          " " + Num(len));
  if (OffUiThread()) return -3;
  // The text goes into the buffer; the result is the dialog's answer.
  std::string text;
  int32_t result = 0;
  picojson::array during;
  {
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    const picojson::object* ext = Member(g_script, "extensions");
    const picojson::object* e = ext ? Member(*ext, "ui.input") : nullptr;
    if (!e) return 0;
    e = Next("ext ui.input", e);
    text = Get(*e, "text");
    result = ZemJsonGetInt(*e, "result", 1);
    auto d = e->find("during");
    if (d != e->end() && d->second.is<picojson::array>()) during = d->second.get<picojson::array>();
  }
  // Calls made while the dialog is open, as a user's clicks would be.
  ZemPluginRecord* rec = h ? ZemPluginAt(h->index) : nullptr;
  for (const picojson::value& c : during)
    if (rec && c.is<picojson::object>()) Call(rec, c.get<picojson::object>());
  if (buf && len > 0) {
    const size_t n = std::min(text.size(), static_cast<size_t>(len - 1));
    memcpy(buf, text.data(), n);
    buf[n] = '\0';
  }
  return result;
}
int32_t ExtPluginsState(ZemPluginHandle*, const char* id, char* buf, int32_t len) {
  EXT_LOG("plugins.state", Str(id) + " " + Num(len));
  return OffUiThread() ? -3 : ExtAnswer("plugins.state", buf, len);
}
int32_t ExtWindowState(ZemPluginHandle*, ZemWindowToken w, char* buf, int32_t len) {
  EXT_LOG("window.state", Num(w) + " " + Num(len));
  return OffUiThread() ? -3 : ExtAnswer("window.state", buf, len);
}

std::string W8(const std::wstring& w) { return ZemJsonQuote(ZemWideToUtf8(w)); }

// The host's own check and conversion; the groups kept, one line each.
int32_t ExtSidebarSet(ZemPluginHandle* h, const char* json) {
  EXT_LOG("sidebar.set", Str(json));
  {
    std::lock_guard<std::mutex> lock(g_scriptMutex);
    const picojson::object* ext = Member(g_script, "extensions");
    const picojson::object* e = ext ? Member(*ext, "sidebar.set") : nullptr;
    if (e && (e->count("result") || e->count("answers"))) {
      e = Next("ext sidebar.set", e);
      return ZemJsonGetInt(*e, "result", 0);
    }
  }
  const int32_t r = ZemExtSidebarSet(h, json);
  Line("sidebar.set -> " + Num(r));
  ZemPluginRecord* rec = h ? ZemPluginAt(h->index) : nullptr;
  if (r != 0 || !rec) return r;
  for (const ZemSidebarGroup& g : rec->runtimeGroups) {
    Line("group " + W8(g.id) + " " + W8(g.title) + " items=" + Num(static_cast<long long>(g.items.size())));
    for (const ZemSidebarItem& i : g.items)
      Line("item " + W8(i.id) + " " + W8(i.title) + " icon=" + W8(i.glyph) + " colour=" + W8(i.glyphColor) +
           " path=" + W8(i.iconPath) + " badge=" + W8(i.badge) + " capacity=" + Num(i.capacity) +
           " selected=" + Num(i.selected ? 1 : 0));
  }
  return r;
}

void* TypedExtension(const char* name) {
  // The contract's types: a recorder of another shape fails to compile.
  static const ZemExt_ConfigGet_Fn configGet = &ExtConfigGet;
  static const ZemExt_ConfigSet_Fn configSet = &ExtConfigSet;
  static const ZemExt_NlSentence_Fn nlSentence = &ExtNlSentence;
  static const ZemExt_SettingsGet_Fn settingsGet = &ExtSettingsGet;
  static const ZemExt_SettingsSet_Fn settingsSet = &ExtSettingsSet;
  static const ZemExt_SettingsWindow_Fn settingsWindow = &ExtSettingsWindow;
  static const ZemExt_WindowCmd_Fn windowCmd = &ExtWindowCmd;
  static const ZemExt_WindowCreate_Fn windowCreate = &ExtWindowCreate;
  static const ZemExt_WindowEnsure_Fn windowEnsure = &ExtWindowEnsure;
  static const ZemExt_WindowMove_Fn windowMove = &ExtWindowMove;
  static const ZemExt_WindowResult_Fn windowResult = &ExtWindowResult;
  static const ZemExt_SidebarSet_Fn sidebarSet = &ExtSidebarSet;
  static const ZemExt_HostedFolders_Fn hostedFolders = &ExtHostedFolders;
  static const ZemExt_HostedToggle_Fn hostedToggle = &ExtHostedToggle;
  static const ZemExt_HostedChain_Fn hostedChain = &ExtHostedChain;
  static const ZemExt_UiInput_Fn uiInput = &ExtUiInput;
  static const ZemExt_PluginsState_Fn pluginsState = &ExtPluginsState;
  static const ZemExt_WindowState_Fn windowState = &ExtWindowState;
  static const struct {
    const char* name;
    void* fn;
  } kTyped[] = {{"config.get", reinterpret_cast<void*>(configGet)},
                {"config.set", reinterpret_cast<void*>(configSet)},
                {"nl.sentence", reinterpret_cast<void*>(nlSentence)},
                {"settings.get", reinterpret_cast<void*>(settingsGet)},
                {"settings.set", reinterpret_cast<void*>(settingsSet)},
                {"settings.window", reinterpret_cast<void*>(settingsWindow)},
                {"window.cmd", reinterpret_cast<void*>(windowCmd)},
                {"window.create", reinterpret_cast<void*>(windowCreate)},
                {"window.ensure", reinterpret_cast<void*>(windowEnsure)},
                {"window.move", reinterpret_cast<void*>(windowMove)},
                {"window.result", reinterpret_cast<void*>(windowResult)},
                {"sidebar.set", reinterpret_cast<void*>(sidebarSet)},
                {"hosted.folders", reinterpret_cast<void*>(hostedFolders)},
                {"hosted.toggle", reinterpret_cast<void*>(hostedToggle)},
                {"hosted.chain", reinterpret_cast<void*>(hostedChain)},
                {"ui.input", reinterpret_cast<void*>(uiInput)},
                {"plugins.state", reinterpret_cast<void*>(pluginsState)},
                {"window.state", reinterpret_cast<void*>(windowState)}};
  for (const auto& t : kTyped)
    if (strcmp(t.name, name) == 0) return t.fn;
  return nullptr;
}

void* GetExtensionApi(ZemPluginHandle* h, const char* name) {
  Line("slot GetExtensionApi " + Str(name));
  if (!h || !name) return nullptr;
  std::lock_guard<std::mutex> lock(g_scriptMutex);
  const picojson::object* ext = Member(g_script, "extensions");
  for (int i = 0; i < 45; ++i) {
    if (strcmp(kExtensionNames[i], name) == 0 && ext && ext->count(name)) {
      if (void* typed = TypedExtension(name)) return typed;
      return ExtensionFor(i, std::make_integer_sequence<int, 45>());
    }
  }
  return nullptr;
}

ZemHostApi g_table = {ZEM_PLUGIN_ABI_VERSION, 272, StatJson, ReadRange, WriteAll, ListDirJson, DeleteToRecycle,
                      MoveCopyJson, RenameTo, RunProcess, ClipboardGetText, ClipboardSetText, FileDialog,
                      SetSearchText, OpenFile, ShowMainWindow, ShowToast, ActivateWindow, ThemeJson,
                      PreviewSetBitmap, PreviewSetText, SubscribeEvents, DataRead, DataWrite, DataDelete, Log,
                      PanelOpen, PanelClose, PanelGetSurface, PanelPresent, PanelSetKeyFocus, PanelSetImePos,
                      ThemeJsonOf, PanelGetRect, GetExtensionApi};

std::string Get(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  return it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : std::string();
}

// The results OnEvent's "query" made, numbered from 1; destroyed ones stay
// listed (their handles are dead).
std::vector<zem_result*> g_results;
std::vector<bool> g_resultLive;

// A result over the default engine with the query run to its end; null
// without an engine. This thread may not wait inside the query; another does.
zem_result* QueryResult(const std::string& text, int type) {
  zem_engine* engine = zem_GetDefaultEngine();
  zem_result* r = engine ? zem_result_Create(engine) : nullptr;
  if (!r) return nullptr;
  std::thread([&] { zem_result_Query(r, text.c_str(), type, nullptr, 1); }).join();
  g_results.push_back(r);
  g_resultLive.push_back(true);
  Line("result " + Num(static_cast<int64_t>(g_results.size())) + " count=" + Num(zem_result_GetCount(r)));
  return r;
}

zem_result* ResultNumbered(const picojson::object& c) {
  const int n = ZemJsonGetInt(c, "result", 0);
  return n >= 1 && n <= static_cast<int>(g_results.size()) ? g_results[static_cast<size_t>(n - 1)] : nullptr;
}

void CloseResults() {
  for (size_t i = 0; i < g_results.size(); ++i)
    if (g_resultLive[i]) zem_result_Destroy(g_results[i]);
  g_results.clear();
  g_resultLive.clear();
}

void Call(ZemPluginRecord* r, const picojson::object& c) {
  const ZemPluginExports& e = r->exports;
  const std::string what = Get(c, "export");
  ZemPluginHandle* h = r->handle;
  uint64_t token = static_cast<uint64_t>(ZemJsonGetInt(c, "token", 0));
  std::vector<uint32_t> ids;
  auto idv = c.find("ids");
  if (idv != c.end() && idv->second.is<picojson::array>()) {
    for (const picojson::value& v : idv->second.get<picojson::array>())
      if (v.is<double>()) ids.push_back(static_cast<uint32_t>(v.get<double>()));
  }
  std::string reply(static_cast<size_t>(std::max(0, ZemJsonGetInt(c, "size", ZemJsonGetInt(c, "reply", 0)))) + 1, '\0');
  int32_t size = static_cast<int32_t>(reply.size()) - 1;
  auto nullBuffer = c.find("null");
  char* out = nullBuffer != c.end() && nullBuffer->second.is<bool>() && nullBuffer->second.get<bool>() ? nullptr
                                                                                                      : reply.data();
  auto missing = [&what] { Line("call " + what + " not exported"); };
  if (what == "OnCommand") {
    if (!e.OnCommand) return missing();
    e.OnCommand(h, Get(c, "command").c_str(), token, ids.empty() ? nullptr : ids.data(),
                static_cast<int32_t>(ids.size()), ZemJsonGetInt(c, "kind", 0));
    Line("call OnCommand");
  } else if (what == "OnEvent") {
    if (!e.OnEvent) return missing();
    uint64_t second = static_cast<uint64_t>(ZemJsonGetInt(c, "a2", 0));
    if (c.count("query")) second = reinterpret_cast<uintptr_t>(QueryResult(Get(c, "query"), ZemJsonGetInt(c, "type", 0)));
    if (c.count("result")) second = reinterpret_cast<uintptr_t>(ResultNumbered(c));
    e.OnEvent(h, ZemJsonGetInt(c, "event", 0), ZemJsonGetInt(c, "a1", 0), second);
    Line("call OnEvent");
  } else if (what == "CloseResult") {
    const int n = ZemJsonGetInt(c, "result", 0);
    if (n >= 1 && n <= static_cast<int>(g_results.size()) && g_resultLive[static_cast<size_t>(n - 1)]) {
      zem_result_Destroy(g_results[static_cast<size_t>(n - 1)]);
      g_resultLive[static_cast<size_t>(n - 1)] = false;
    }
    Line("call CloseResult");
  } else if (what == "OnPluginMessage") {
    if (!e.OnPluginMessage) return missing();
    int32_t n = e.OnPluginMessage(h, Get(c, "from").c_str(), Get(c, "payload").c_str(), size ? reply.data() : nullptr,
                                  size);
    Line("call OnPluginMessage -> " + Num(n) + " " + ZemJsonQuote(std::string(reply.c_str())));
  } else if (what == "OnInput") {
    if (!e.OnInput) return missing();
    Line("call OnInput -> " + Num(e.OnInput(h, token, Get(c, "text").c_str())));
  } else if (what == "OnSearchMode") {
    if (!e.OnSearchMode) return missing();
    Line("call OnSearchMode -> " + Num(e.OnSearchMode(h, Get(c, "mode").c_str(), token, Get(c, "text").c_str())));
  } else if (what == "OnConfigChanged") {
    if (!e.OnConfigChanged) return missing();
    e.OnConfigChanged(h, Get(c, "keys").c_str());
    Line("call OnConfigChanged");
  } else if (what == "BuildMenu") {
    if (!e.BuildMenu) return missing();
    int32_t n = e.BuildMenu(h, Get(c, "place").c_str(), token, ids.empty() ? nullptr : ids.data(),
                            static_cast<int32_t>(ids.size()), c.count("text") ? Get(c, "text").c_str() : nullptr,
                            out, size);
    Line("call BuildMenu -> " + Num(n) + " " + ZemJsonQuote(std::string(reply.c_str())));
  } else if (what == "OnTagRequest") {
    if (!e.OnTagRequest) return missing();
    int32_t n = e.OnTagRequest(h, Get(c, "request").c_str(), size ? out : nullptr, size);
    Line("call OnTagRequest -> " + Num(n) + " " + ZemJsonQuote(std::string(reply.c_str())));
  } else if (what == "OnDrop") {
    if (!e.OnDrop) return missing();
    e.OnDrop(h, Get(c, "target").c_str(), token, Get(c, "group").c_str(),
             c.count("drop") ? Get(c, "drop").c_str() : nullptr);
    Line("call OnDrop");
  } else if (what == "sidebar.set") {
    // A push made as the plug-in: the host's check and conversion of "json".
    ExtSidebarSet(h, Get(c, "json").c_str());
  } else if (what == "Pump") {
    const DWORD until = GetTickCount() + static_cast<DWORD>(std::max(0, ZemJsonGetInt(c, "ms", 0)));
    MSG msg;
    do {
      while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      Sleep(5);
    } while (static_cast<int32_t>(until - GetTickCount()) > 0);
    Line("call Pump");
  } else if (what == "Sleep") {
    Sleep(static_cast<DWORD>(std::max(0, ZemJsonGetInt(c, "ms", 0))));
    Line("call Sleep");
  } else if (what == "OnOpenRequest") {
    if (!e.OnOpenRequest) return missing();
    Line("call OnOpenRequest -> " + Num(e.OnOpenRequest(h, token, Get(c, "request").c_str())));
  } else if (what == "OnDisabled") {
    if (!e.OnDisabled) return missing();
    e.OnDisabled(h);
    Line("call OnDisabled");
  } else if (what == "OnHostGone") {
    if (!e.OnHostGone) return missing();
    e.OnHostGone(h);
    Line("call OnHostGone");
  } else if (what == "Shutdown") {
    if (!e.Shutdown) return missing();
    e.Shutdown(h);
    Line("call Shutdown");
  } else {
    Line("call " + what + " unknown");
  }
}

// Commands from standard input, one a line, handed to the UI thread.
constexpr UINT kCommandMessage = WM_APP + 1;

void ReadCommands(DWORD uiThread) {
  std::string line;
  int c;
  while ((c = fgetc(stdin)) != EOF) {
    if (c == '\r') continue;
    if (c != '\n') {
      line.push_back(static_cast<char>(c));
      continue;
    }
    if (!line.empty()) PostThreadMessageW(uiThread, kCommandMessage, 0, reinterpret_cast<LPARAM>(new std::string(line)));
    line.clear();
  }
  PostThreadMessageW(uiThread, kCommandMessage, 0, reinterpret_cast<LPARAM>(new std::string("{\"host\":\"quit\"}")));
}

unsigned __stdcall ReaderMain(void* uiThread) {
  ReadCommands(static_cast<DWORD>(reinterpret_cast<uintptr_t>(uiThread)));
  return 0;
}

// Runs one command; false ends the loop.
bool RunCommand(ZemPluginRecord* r, const std::string& text, const std::wstring& id, int n) {
  std::string error;
  picojson::value v = ZemParseJson(text, &error);
  if (!v.is<picojson::object>()) {
    Line("bad command " + Num(n));
    return true;
  }
  const picojson::object& o = v.get<picojson::object>();
  auto it = o.find("host");
  const std::string host = it != o.end() && it->second.is<std::string>() ? it->second.get<std::string>() : "";
  if (host == "quit") return false;
  if (host == "disable" || host == "enable") {
    std::wstring why;
    g_disabled.store(host == "disable");
    bool ok = ZemPluginSetEnabled(id, host == "enable", &why);
    Line("host " + host + (ok ? "" : " failed " + ZemWideToUtf8(why)));
  } else if (host == "script") {
    auto ext = o.find("extensions");
    if (ext != o.end() && ext->second.is<picojson::object>()) {
      std::lock_guard<std::mutex> lock(g_scriptMutex);
      picojson::value& mine = g_script["extensions"];
      if (!mine.is<picojson::object>()) mine = picojson::value(picojson::object());
      for (const auto& kv : ext->second.get<picojson::object>()) mine.get<picojson::object>()[kv.first] = kv.second;
    }
  } else {
    Call(r, o);
  }
  Line("ok " + Num(n));
  return true;
}

// The message loop of "loop" mode; the host's exit calls follow it.
void RunLoop(ZemPluginRecord* r, const std::wstring& id) {
  MSG msg;
  PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue exists before the reader posts
  // A system thread nobody joins: a std::thread detached after its body has
  // returned (standard input already at its end) gives its run-time record
  // to another live thread.
  const uintptr_t reader = _beginthreadex(nullptr, 0, &ReaderMain,
                                          reinterpret_cast<void*>(static_cast<uintptr_t>(GetCurrentThreadId())), 0, nullptr);
  if (reader) CloseHandle(reinterpret_cast<HANDLE>(reader));
  else PostThreadMessageW(GetCurrentThreadId(), kCommandMessage, 0,
                          reinterpret_cast<LPARAM>(new std::string("{\"host\":\"quit\"}")));
  Line("loop");
  int n = 0;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == nullptr && msg.message == kCommandMessage) {
      std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(msg.lParam));
      if (!RunCommand(r, *text, id, ++n)) break;
      continue;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The engine of "engine": fields, a waiting scan of the drives, the default.
zem_engine* MakeEngine(const picojson::object& wanted) {
  zem_engine* e = zem_Create();
  if (!e) return nullptr;
  auto fields = wanted.find("fields");
  if (fields != wanted.end() && fields->second.is<picojson::array>()) {
    for (const picojson::value& f : fields->second.get<picojson::array>())
      if (f.is<std::string>()) zem_db_AddField(e, f.get<std::string>().c_str(), nullptr);
  }
  const std::string filters = Get(wanted, "filters");
  if (!filters.empty()) Line("engine filters=" + Num(zem_filter_SetFilterJSON(e, filters.c_str(), 1, 0)));
  const std::string drives = Get(wanted, "drives");
  int scanned = zem_db_ScanPath(e, drives.empty() ? nullptr : drives.c_str(), 0);
  zem_SetDefaultEngine(e);
  Line("engine scanned=" + Num(scanned) + " files=" + Num(zem_db_GetFileCount(e)));
  return e;
}

ZemSearchWindow* MainWindow() { return reinterpret_cast<ZemSearchWindow*>(static_cast<uintptr_t>(0x1000)); }

}  // namespace

// The host's neighbours: markers on standard output, one main window.
void ZemSetActivityMarker(const wchar_t* marker) { Line("marker " + ZemWideToUtf8(marker)); }
const wchar_t* ZemActivityMarker() { return L""; }
void ZemPluginDimsRebuild() {}
int ZemPluginWindowCount() { return 1; }
ZemSearchWindow* ZemPluginWindowAt(int slot) { return slot == 0 ? MainWindow() : nullptr; }
ZemSearchWindow* ZemPluginWindowMain() { return MainWindow(); }
ZemSearchWindow* ZemPluginWindowCur() { return MainWindow(); }
ZemSearchWindow* ZemPluginWindowFromHwnd(HWND) { return nullptr; }
uint64_t ZemPluginWindowGeneration(int) { return 0; }

int wmain(int argc, wchar_t** argv) {
  _setmode(_fileno(stdout), _O_BINARY);  // one "\n" per line, as the tests read it
  if (argc < 3) {
    fputs("usage: plugin_host <program folder> <plug-in id> [<script.json>]\n", stderr);
    return 2;
  }
  if (argc > 3) {
    std::string text;
    if (!ZemReadTextFile(argv[3], &text)) {
      fputs("script not readable\n", stderr);
      return 2;
    }
    std::string error;
    picojson::value v = ZemParseJson(text, &error);
    if (!v.is<picojson::object>()) {
      fputs("script is not a JSON object\n", stderr);
      return 2;
    }
    g_script = v.get<picojson::object>();
  }
  g_table.size = static_cast<uint32_t>(ZemJsonGetInt(g_script, "size", 272));
  zem_engine* engine = nullptr;
  if (const picojson::object* wanted = Member(g_script, "engine")) engine = MakeEngine(*wanted);
  ZemPluginSetHostApiForTests(&g_table);
  ZemSetProgramDirForTests(argv[1]);
  ZemPluginListSet(argv[2], true);
  ZemPluginsStart();
  ZemPluginRecord* r = ZemPluginAt(ZemPluginIndexById(argv[2]));
  if (!r) {
    Line("no such plug-in folder");
    return 1;
  }
  if (!r->loaded) {
    Line("load-error " + ZemWideToUtf8(r->loadError));
    return 1;
  }
  Line("loaded");
  auto calls = g_script.find("calls");
  if (calls != g_script.end() && calls->second.is<picojson::array>()) {
    for (const picojson::value& c : calls->second.get<picojson::array>())
      if (c.is<picojson::object>()) Call(r, c.get<picojson::object>());
  }
  auto loop = g_script.find("loop");
  if (loop != g_script.end() && loop->second.is<bool>() && loop->second.get<bool>()) RunLoop(r, argv[2]);
  ZemPluginsShutdown();
  CloseResults();
  if (engine) {
    zem_SetDefaultEngine(nullptr);
    zem_Destroy(engine);
  }
  Line("done");
  return 0;
}
