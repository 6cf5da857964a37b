// The fake host's slots and extension functions. Log and config.get answer
// for real; every other name has a function of its SDK type that records its
// arguments and answers from the test's script (-4 when it has none, so a
// handler that reaches a function the test did not plan for fails visibly).
#include "plugins/agentgate/testing/fake_host.h"

#include <cstring>
#include <type_traits>

namespace agentgate::testing {
namespace {

// The C functions below find their host through this pointer, since the calls carry only a plug-in
// handle. The constructor sets it and the destructor clears it, so a FakeHost has to outlive the
// calls made through its table.
FakeHost* g_current = nullptr;

// Kept in step by hand with the map in Functions(): a name listed here without an entry there
// would get null from GetExtensionApi.
const std::vector<std::string> kNames = {
    "config.get", "config.set", "windows.enum", "window.state", "window.result", "window.selection",
    "window.snippet", "window.select", "window.cmd", "window.create", "window.ensure", "window.move",
    "window.capture", "settings.capture", "market.capture", "clipboard.files", "hosted.chain", "hosted.toggle",
    "hosted.folders", "search.chainSet", "url.run", "settings.get", "settings.set", "settings.global.get",
    "settings.global.set", "settings.window", "skins.list", "langs.list", "modes.list", "modes.add",
    "modes.remove", "modes.apply", "plugins.list", "plugins.state", "plugins.setEnable", "plugins.config",
    "plugins.configSet", "market.window", "msg.send", "msg.broadcast", "sidebar.set", "ui.confirm",
    "nl.sentence", "ui.input", "drag.lastPaths", "chain.sentences"};

// Level and text become one string, so level 2 with the text "ready" is recorded as "2 ready", the
// form LogLines returns.
void Log(ZemPluginHandle*, int32_t level, const char* text) {
  if (g_current) g_current->Record("Log", std::to_string(level) + " " + (text ? text : "(null)"));
}

// Not scripted: the answer comes from SetConfig or SetConfigCode. The hook runs before the
// configuration is read, so a hook that calls SetConfig changes what this very call returns.
int32_t ConfigGet(ZemPluginHandle*, char* buf, int32_t len) {
  if (!g_current) return -1;
  g_current->RunBeforeHook("config.get");
  // The buffer length is the recorded argument, which lets a test tell a size query ("0") from a
  // read.
  g_current->Record("config.get", std::to_string(len));
  return g_current->ConfigGet(buf, len);
}

// A null pointer is written as "(null)", so it stays distinct from an empty string in the recorded
// arguments.
std::string Str(const char* s) { return s ? std::string(s) : std::string("(null)"); }
std::string Num(long long v) { return std::to_string(v); }

// The host's output rule for a JSON answer.
int32_t Fill(const FakeAnswer& a, char* buf, int32_t len) {
  // A code answer leaves the buffer untouched.
  if (!a.hasText) return a.code;
  int32_t size = static_cast<int32_t>(a.text.size());
  if (!buf || len < 1) return size;
  // Text that does not fit is cut, and the terminator is written only when a byte is left for it.
  // With 10 bytes of text, len 4 copies 4 and returns 4, len 10 copies all 10 unterminated, and
  // len 11 also sets buf[10] to zero.
  int32_t n = size < len ? size : len;
  memcpy(buf, a.text.data(), static_cast<size_t>(n));
  if (n < len) buf[n] = '\0';
  return n;
}

// For functions without a text buffer. A text answer still counts by its length, so a scripted
// "abc" returns 3.
int32_t Code(const FakeAnswer& a) { return a.hasText ? static_cast<int32_t>(a.text.size()) : a.code; }

// Each name's function with its SDK type: the call is recorded with its
// arguments as text, then answered from the script.
#define FAKE_TEXT(fn, name, params, args)                                \
  int32_t fn params {                                                    \
    if (g_current) g_current->RunBeforeHook(name);                       \
    FakeAnswer a;                                                        \
    if (!g_current || !g_current->Answer(name, args, &a)) return -4;     \
    return Fill(a, buf, len);                                            \
  }
// The same steps as FAKE_TEXT, but params need no buf and len, because the return value carries
// the whole answer. In both macros args is expanded after the hook has run, so a hook that changes
// the caller's data is seen in the recorded text.
#define FAKE_CODE(fn, name, params, args)                                \
  int32_t fn params {                                                    \
    if (g_current) g_current->RunBeforeHook(name);                       \
    FakeAnswer a;                                                        \
    if (!g_current || !g_current->Answer(name, args, &a)) return -4;     \
    return Code(a);                                                      \
  }

using Tok = ZemWindowToken;
using H = ZemPluginHandle*;
// In these lines params stands in its own parentheses, so its commas stay within one macro
// argument, and its names must match those used in args. Arguments are joined by single spaces in
// parameter order: token 7 with the JSON {} is recorded as "7 {}", and tests compare against that
// exact form.
FAKE_TEXT(SettingsGet, "settings.get", (H, Tok t, char* buf, int32_t len), Num(t))
FAKE_CODE(SettingsSet, "settings.set", (H, Tok t, const char* json), Num(t) + " " + Str(json))
FAKE_TEXT(SettingsGlobalGet, "settings.global.get", (H, char* buf, int32_t len), "")
FAKE_CODE(SettingsGlobalSet, "settings.global.set", (H, const char* json), Str(json))
FAKE_TEXT(WindowsEnum, "windows.enum", (H, char* buf, int32_t len), "")
FAKE_TEXT(WindowState, "window.state", (H, Tok t, char* buf, int32_t len), Num(t))
FAKE_CODE(WindowCmd, "window.cmd", (H, Tok t, const char* command), Num(t) + " " + Str(command))
FAKE_TEXT(ModesList, "modes.list", (H, Tok t, char* buf, int32_t len), Num(t))
FAKE_TEXT(ModesAdd, "modes.add", (H, Tok t, const char* json, char* buf, int32_t len), Num(t) + " " + Str(json))
FAKE_CODE(ModesRemove, "modes.remove", (H, const char* id), Str(id))
FAKE_CODE(ModesApply, "modes.apply", (H, Tok t, const char* id, const char* text),
          Num(t) + " " + Str(id) + " " + Str(text))
FAKE_TEXT(PluginsList, "plugins.list", (H, char* buf, int32_t len), "")
FAKE_TEXT(PluginsState, "plugins.state", (H, const char* id, char* buf, int32_t len), Str(id))
FAKE_TEXT(MsgSend, "msg.send", (H, const char* target, const char* payload, char* buf, int32_t len),
          Str(target) + " " + Str(payload))
FAKE_CODE(MsgBroadcast, "msg.broadcast", (H, const char* payload), Str(payload))
FAKE_TEXT(SkinsList, "skins.list", (H, char* buf, int32_t len), "")
FAKE_TEXT(WindowSelection, "window.selection", (H, Tok t, int32_t most, char* buf, int32_t len),
          Num(t) + " " + Num(most))
FAKE_TEXT(LangsList, "langs.list", (H, char* buf, int32_t len), "")
FAKE_CODE(ConfigSet, "config.set", (H, const char* json), Str(json))
FAKE_CODE(SidebarSet, "sidebar.set", (H, const char* json), Str(json))
FAKE_CODE(HostedFolders, "hosted.folders", (H, Tok t, const char* json), Num(t) + " " + Str(json))
FAKE_TEXT(HostedToggle, "hosted.toggle",
          (H, Tok t, const char* dimension, const char* value, int32_t op, char* buf, int32_t len),
          Num(t) + " " + Str(dimension) + " " + Str(value) + " " + Num(op))
FAKE_TEXT(HostedChain, "hosted.chain", (H, Tok t, char* buf, int32_t len), Num(t))
FAKE_TEXT(UiInput, "ui.input",
          (H, Tok t, const char* title, const char* prompt, const char* initial, const char* placeholder, char* buf,
           int32_t len),
          Num(t) + " " + Str(title) + " " + Str(prompt) + " " + Str(initial) + " " + Str(placeholder))
// url.run answers its code (0 ran, -1 refused) and writes its notice, cut to
// the buffer, either way.
int32_t UrlRun(H, Tok t, const char* link, char* buf, int32_t len) {
  FakeAnswer a;
  if (!g_current || !g_current->Answer("url.run", Num(t) + " " + Str(link), &a)) return -4;
  // Fill's count is dropped on purpose, since the code is the result here. FakeAnswer::Text leaves
  // code at 0, so a refusal with a notice needs code -1, text and hasText all set on the answer.
  if (a.hasText && buf && len > 0) Fill(a, buf, len);
  return a.code;
}
FAKE_TEXT(ClipboardFiles, "clipboard.files", (H, Tok t, int32_t cut, char* buf, int32_t len), Num(t) + " " + Num(cut))
FAKE_CODE(SearchChainSet, "search.chainSet", (H, Tok t, const char* text, const char* mode, int32_t run),
          Num(t) + " " + Str(text) + " " + Str(mode) + " " + Num(run))
FAKE_TEXT(SettingsWindow, "settings.window", (H, const char* action, const char* page, char* buf, int32_t len),
          Str(action) + " " + Str(page))
FAKE_TEXT(WindowSnippet, "window.snippet", (H, Tok t, int32_t fileId, char* buf, int32_t len),
          Num(t) + " " + Num(fileId))
FAKE_TEXT(NlSentence, "nl.sentence", (H, const char* sentence, char* buf, int32_t len), Str(sentence))
FAKE_TEXT(PluginsSetEnable, "plugins.setEnable", (H, const char* id, int32_t enable, char* buf, int32_t len),
          Str(id) + " " + Num(enable))
FAKE_TEXT(PluginsConfig, "plugins.config", (H, const char* id, char* buf, int32_t len), Str(id))
FAKE_TEXT(PluginsConfigSet, "plugins.configSet", (H, const char* id, const char* json, char* buf, int32_t len),
          Str(id) + " " + Str(json))
FAKE_TEXT(MarketWindow, "market.window", (H, const char* action, const char* id, char* buf, int32_t len),
          Str(action) + " " + Str(id))
FAKE_CODE(ChainSentences, "chain.sentences", (H, const char* text), Str(text))
#undef FAKE_TEXT
#undef FAKE_CODE

int32_t WindowCreate(H, Tok t, const char* profile, Tok* created) {
  FakeAnswer a;
  if (!g_current || !g_current->Answer("window.create", Num(t) + " " + Str(profile), &a)) return -4;
  // The token is written whenever the call is scripted, even with a negative code, and is 0 if the
  // script left out unset. An unscripted call leaves the caller's variable as it was.
  if (created) *created = static_cast<Tok>(a.out);
  return Code(a);
}

int32_t WindowEnsure(H, Tok t, const char* name, Tok* found) {
  FakeAnswer a;
  if (!g_current || !g_current->Answer("window.ensure", Num(t) + " " + Str(name), &a)) return -4;
  // As in WindowCreate, out becomes the token whatever the code says.
  if (found) *found = static_cast<Tok>(a.out);
  return Code(a);
}

int32_t WindowMove(H, Tok t, int32_t x, int32_t y, int32_t w, int32_t height) {
  FakeAnswer a;
  // Recorded as token, x, y, width, height: token 5 moved to 10,20 at 300 by 200 gives "5 10 20
  // 300 200".
  std::string args = Num(t) + " " + Num(x) + " " + Num(y) + " " + Num(w) + " " + Num(height);
  if (!g_current || !g_current->Answer("window.move", args, &a)) return -4;
  return Code(a);
}

// The result is a handle value and not a code, so an unscripted call answers 0: -4 turned into an
// unsigned number would look like a real handle. The script's code and text are ignored, and only
// out counts.
uint64_t WindowResult(H, Tok t) {
  FakeAnswer a;
  if (!g_current || !g_current->Answer("window.result", Num(t), &a)) return 0;
  return static_cast<uint64_t>(a.out);
}

uint32_t DragLastPaths(H, const wchar_t* const** paths, int32_t* count) {
  FakeAnswer a;
  // Both out parameters are cleared first, so the caller finds a null list and a count of 0 on
  // each path. A script can choose only the returned number, through out.
  if (paths) *paths = nullptr;
  if (count) *count = 0;
  if (!g_current || !g_current->Answer("drag.lastPaths", "", &a)) return 0;
  return static_cast<uint32_t>(a.out);
}

// The captures answer the scripted text as the PNG bytes, out and out2 as its size.
int32_t Capture(const char* name, const std::string& args, int32_t* width, int32_t* height, char* buf, int32_t len) {
  FakeAnswer a;
  if (!g_current || !g_current->Answer(name, args, &a)) return -4;
  // The size is written before Fill, so a caller that passes a null buffer to learn the byte count
  // gets width and height as well. Script out and out2 along with the text, or both read 0.
  if (width) *width = static_cast<int32_t>(a.out);
  if (height) *height = static_cast<int32_t>(a.out2);
  return Fill(a, buf, len);
}
int32_t WindowCapture(H, Tok t, int32_t* w, int32_t* h, char* buf, int32_t len) {
  return Capture("window.capture", Num(t), w, h, buf, len);
}
// There is no token to record here, so the argument text is empty.
int32_t SettingsCapture(H, int32_t* w, int32_t* h, char* buf, int32_t len) {
  return Capture("settings.capture", "", w, h, buf, len);
}
int32_t MarketCapture(H, int32_t* w, int32_t* h, char* buf, int32_t len) {
  return Capture("market.capture", "", w, h, buf, len);
}

// The request read byte by byte at the offsets of the host's record (size 56:
// op at 8, ids at 16, paths at 24, row 32, rowTo 36, step 40, jump 44, flags 48,
// idCap 52).
std::string SelectRequestText(const ZemSelectRequest* request) {
  // Reading at fixed offsets instead of by field name makes the text depend on the memory layout
  // itself: if a field moved in the struct, the recorded values would change and a comparing test
  // would fail. All 56 bytes must be readable, whatever the size field holds.
  if (!request) return "(null)";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(request);
  // memcpy reads the value without assuming alignment or breaking the aliasing rules.
  auto u32 = [p](size_t at) {
    uint32_t v;
    memcpy(&v, p + at, 4);
    return v;
  };
  auto i32 = [p](size_t at) {
    int32_t v;
    memcpy(&v, p + at, 4);
    return v;
  };
  // Reads a pointer stored in the record and then the string behind it. The offsets 8, 16 and 24
  // leave room for 8-byte pointers, so this fits a 64-bit build.
  auto text = [p](size_t at) {
    const char* s;
    memcpy(&s, p + at, sizeof s);
    return Str(s);
  };
  return "size=" + Num(u32(0)) + " op=" + text(8) + " ids=" + text(16) + " paths=" + text(24) + " row=" + Num(i32(32)) +
         " rowTo=" + Num(i32(36)) + " step=" + Num(i32(40)) + " jump=" + Num(i32(44)) + " flags=" + Num(u32(48)) +
         " idCap=" + Num(i32(52));
}

int32_t WindowSelect(H, Tok t, const ZemSelectRequest* request, char* buf, int32_t len) {
  FakeAnswer a;
  // The token comes first, then the request as labelled fields, for example "7 size=56 op=..." for
  // token 7.
  std::string args = Num(t) + " " + SelectRequestText(request);
  if (!g_current || !g_current->Answer("window.select", args, &a)) return -4;
  return Fill(a, buf, len);
}

// Slot 11, answered from the script under its slot name "SetSearchText".
int32_t SetSearchTextSlot(H, Tok t, const char* text, const char* mode, int32_t run) {
  // The argument text has the same form as that of search.chainSet, so only the recorded name
  // shows which of the two a handler called.
  FakeAnswer a;
  std::string args = Num(t) + " " + Str(text) + " " + Str(mode) + " " + Num(run);
  if (!g_current || !g_current->Answer("SetSearchText", args, &a)) return -4;
  return Code(a);
}

// Slot 14, answered from the script under its slot name "ShowToast".
int32_t ShowToastSlot(H, Tok t, const char* text, uint32_t kind) {
  FakeAnswer a;
  std::string args = Num(t) + " " + Str(text) + " " + Num(kind);
  if (!g_current || !g_current->Answer("ShowToast", args, &a)) return -4;
  return Code(a);
}

int32_t UiConfirm(H, Tok t, const char* title, const char* text, const char* buttons, int32_t* choice) {
  if (g_current) g_current->RunBeforeHook("ui.confirm");
  FakeAnswer a;
  std::string args = Num(t) + " " + Str(title) + " " + Str(text) + " " + Str(buttons);
  // Set before the script is asked, so an unscripted call leaves -1. A scripted answer overwrites
  // it with out, which is 0 unless the test set it.
  if (choice) *choice = -1;
  if (!g_current || !g_current->Answer("ui.confirm", args, &a)) return -4;
  if (choice) *choice = static_cast<int32_t>(a.out);
  return Code(a);
}

// Slots 8 and 9, answered from the script under their slot names.
int32_t ClipboardGetTextSlot(H, char* buf, int32_t len) {
  FakeAnswer a;
  // Only the buffer length is recorded. A caller that first asks for the size and then reads makes
  // two calls, and uses up two answers of a ScriptOnce list.
  if (!g_current || !g_current->Answer("ClipboardGetText", Num(len), &a)) return -4;
  return Fill(a, buf, len);
}
int32_t ClipboardSetTextSlot(H, const char* text) {
  FakeAnswer a;
  if (!g_current || !g_current->Answer("ClipboardSetText", Str(text), &a)) return -4;
  return Code(a);
}

// Slots 4, 5, 6 and 12, answered from the script under their slot names.
int32_t DeleteToRecycleSlot(H, const char* paths, char* buf, int32_t len) {
  FakeAnswer a;
  if (!g_current || !g_current->Answer("DeleteToRecycle", Str(paths), &a)) return -4;
  return Fill(a, buf, len);
}
int32_t MoveCopyJsonSlot(H, const char* paths, const char* destination, int32_t copy, char* buf, int32_t len) {
  FakeAnswer a;
  // The copy flag is recorded last as a number, so a copy of a to b with flag 1 reads "a b 1".
  std::string args = Str(paths) + " " + Str(destination) + " " + Num(copy);
  if (!g_current || !g_current->Answer("MoveCopyJson", args, &a)) return -4;
  return Fill(a, buf, len);
}
int32_t RenameToSlot(H, const char* path, const char* newPath, char* buf, int32_t len) {
  FakeAnswer a;
  if (!g_current || !g_current->Answer("RenameTo", Str(path) + " " + Str(newPath), &a)) return -4;
  return Fill(a, buf, len);
}
int32_t OpenFileSlot(H, Tok t, uint32_t fileId, int32_t locate) {
  FakeAnswer a;
  // Token, file id and locate flag in that order, for example "7 42 1".
  if (!g_current || !g_current->Answer("OpenFile", Num(t) + " " + Num(fileId) + " " + Num(locate), &a)) return -4;
  return Code(a);
}

// Fn is named explicitly at each use, so the function must convert to that SDK type before the
// cast. A wrong signature then fails to compile, whereas a bare reinterpret_cast would accept it.
template <typename Fn>
void* Ptr(Fn fn) {
  return reinterpret_cast<void*>(fn);
}

// Every name with its function, each checked against its SDK type.
const std::map<std::string, void*>& Functions() {
  // Built on the first call and not changed afterwards, so lookups from several threads need no
  // lock.
  static const std::map<std::string, void*> m = {
      {"config.get", Ptr<ZemExt_ConfigGet_Fn>(&ConfigGet)},
      {"config.set", Ptr<ZemExt_ConfigSet_Fn>(&ConfigSet)},
      {"windows.enum", Ptr<ZemExt_WindowsEnum_Fn>(&WindowsEnum)},
      {"window.state", Ptr<ZemExt_WindowState_Fn>(&WindowState)},
      {"window.result", Ptr<ZemExt_WindowResult_Fn>(&WindowResult)},
      {"window.selection", Ptr<ZemExt_WindowSelection_Fn>(&WindowSelection)},
      {"window.snippet", Ptr<ZemExt_WindowSnippet_Fn>(&WindowSnippet)},
      {"window.select", Ptr<ZemExt_WindowSelect_Fn>(&WindowSelect)},
      {"window.cmd", Ptr<ZemExt_WindowCmd_Fn>(&WindowCmd)},
      {"window.create", Ptr<ZemExt_WindowCreate_Fn>(&WindowCreate)},
      {"window.ensure", Ptr<ZemExt_WindowEnsure_Fn>(&WindowEnsure)},
      {"window.move", Ptr<ZemExt_WindowMove_Fn>(&WindowMove)},
      {"window.capture", Ptr<ZemExt_WindowCapture_Fn>(&WindowCapture)},
      {"settings.capture", Ptr<ZemExt_SettingsCapture_Fn>(&SettingsCapture)},
      {"market.capture", Ptr<ZemExt_MarketCapture_Fn>(&MarketCapture)},
      {"clipboard.files", Ptr<ZemExt_ClipboardFiles_Fn>(&ClipboardFiles)},
      {"hosted.chain", Ptr<ZemExt_HostedChain_Fn>(&HostedChain)},
      {"chain.sentences", Ptr<ZemExt_ChainSentences_Fn>(&ChainSentences)},
      {"hosted.toggle", Ptr<ZemExt_HostedToggle_Fn>(&HostedToggle)},
      {"hosted.folders", Ptr<ZemExt_HostedFolders_Fn>(&HostedFolders)},
      {"search.chainSet", Ptr<ZemExt_SearchChainSet_Fn>(&SearchChainSet)},
      {"url.run", Ptr<ZemExt_UrlRun_Fn>(&UrlRun)},
      {"settings.get", Ptr<ZemExt_SettingsGet_Fn>(&SettingsGet)},
      {"settings.set", Ptr<ZemExt_SettingsSet_Fn>(&SettingsSet)},
      {"settings.global.get", Ptr<ZemExt_SettingsGlobalGet_Fn>(&SettingsGlobalGet)},
      {"settings.global.set", Ptr<ZemExt_SettingsGlobalSet_Fn>(&SettingsGlobalSet)},
      {"settings.window", Ptr<ZemExt_SettingsWindow_Fn>(&SettingsWindow)},
      {"skins.list", Ptr<ZemExt_SkinsList_Fn>(&SkinsList)},
      {"langs.list", Ptr<ZemExt_LangsList_Fn>(&LangsList)},
      {"modes.list", Ptr<ZemExt_ModesList_Fn>(&ModesList)},
      {"modes.add", Ptr<ZemExt_ModesAdd_Fn>(&ModesAdd)},
      {"modes.remove", Ptr<ZemExt_ModesRemove_Fn>(&ModesRemove)},
      {"modes.apply", Ptr<ZemExt_ModesApply_Fn>(&ModesApply)},
      {"plugins.list", Ptr<ZemExt_PluginsList_Fn>(&PluginsList)},
      {"plugins.state", Ptr<ZemExt_PluginsState_Fn>(&PluginsState)},
      {"plugins.setEnable", Ptr<ZemExt_PluginsSetEnable_Fn>(&PluginsSetEnable)},
      {"plugins.config", Ptr<ZemExt_PluginsConfig_Fn>(&PluginsConfig)},
      {"plugins.configSet", Ptr<ZemExt_PluginsConfigSet_Fn>(&PluginsConfigSet)},
      {"market.window", Ptr<ZemExt_MarketWindow_Fn>(&MarketWindow)},
      {"msg.send", Ptr<ZemExt_MsgSend_Fn>(&MsgSend)},
      {"msg.broadcast", Ptr<ZemExt_MsgBroadcast_Fn>(&MsgBroadcast)},
      {"sidebar.set", Ptr<ZemExt_SidebarSet_Fn>(&SidebarSet)},
      {"ui.confirm", Ptr<ZemExt_UiConfirm_Fn>(&UiConfirm)},
      {"nl.sentence", Ptr<ZemExt_NlSentence_Fn>(&NlSentence)},
      {"ui.input", Ptr<ZemExt_UiInput_Fn>(&UiInput)},
      {"drag.lastPaths", Ptr<ZemExt_DragLastPaths_Fn>(&DragLastPaths)},
  };
  return m;
}

// Stands in for the host's lookup by name. A name gets null if the test removed it or if
// Functions() does not hold it.
void* GetExtensionApi(ZemPluginHandle* h, const char* name) {
  if (!g_current || !h || !name) return nullptr;
  // Recorded before the checks below, so a test also sees requests for names that get null.
  g_current->Record("GetExtensionApi", name);
  // Checked at lookup only: a function pointer fetched before Remove goes on working.
  if (!g_current->Has(name)) return nullptr;
  auto it = Functions().find(name);
  return it == Functions().end() ? nullptr : it->second;
}

}  // namespace

// Makes this the current host and fills the slots the tests use. The other slots keep the null of
// api_{}, and the size field stays 0 until Table sets it.
FakeHost::FakeHost() {
  g_current = this;
  api_.abi = ZEM_PLUGIN_ABI_VERSION;
  api_.Log = &Log;
  api_.GetExtensionApi = &GetExtensionApi;
  api_.SetSearchText = &SetSearchTextSlot;
  api_.ShowToast = &ShowToastSlot;
  api_.ClipboardGetText = &ClipboardGetTextSlot;
  api_.ClipboardSetText = &ClipboardSetTextSlot;
  api_.DeleteToRecycle = &DeleteToRecycleSlot;
  api_.MoveCopyJson = &MoveCopyJsonSlot;
  api_.RenameTo = &RenameToSlot;
  api_.OpenFile = &OpenFileSlot;
}

FakeHost::~FakeHost() {
  // Clears the pointer only if it is still this host's, so destroying an older host does not cut
  // off one built after it. With no current host, the scripted functions answer -4, or 0 where
  // they return a handle or a number.
  if (g_current == this) g_current = nullptr;
}

FakeHost* FakeHost::Current() { return g_current; }

// Returns the same table each time, so a second call with another size also changes the table a
// plug-in may already hold. Slots beyond the size stay filled; the size field alone says how far
// the table reaches.
const ZemHostApi* FakeHost::Table(uint32_t size) {
  api_.size = size;
  return &api_;
}

const std::vector<std::string>& FakeHost::ExtensionNames() { return kNames; }

// The later of SetConfig and SetConfigCode wins, because each one switches configIsCode_.
void FakeHost::SetConfig(const std::string& json) {
  std::lock_guard<std::mutex> hold(lock_);
  config_ = json;
  configIsCode_ = false;
}

void FakeHost::SetConfigCode(int32_t code) {
  std::lock_guard<std::mutex> hold(lock_);
  configCode_ = code;
  configIsCode_ = true;
}

// Lasts for the life of this host, as nothing takes a name out of removed_ again.
void FakeHost::Remove(const std::string& extension) {
  std::lock_guard<std::mutex> hold(lock_);
  removed_.insert(extension);
}

// Replaces an earlier script of that name and stays in force for repeated calls. Slot names such
// as "ShowToast" work here too.
void FakeHost::Script(const std::string& extension, FakeAnswer answer) {
  std::lock_guard<std::mutex> hold(lock_);
  scripts_[extension] = std::move(answer);
}

// Replaces the whole queue, including answers not yet used, and leaves the lasting script in place
// for when the queue runs out.
void FakeHost::ScriptOnce(const std::string& extension, std::vector<FakeAnswer> answers) {
  std::lock_guard<std::mutex> hold(lock_);
  once_[extension] = std::move(answers);
}

// Picks the answer, records the call and then waits. A queued answer goes before the lasting
// script: with Script at 0 and ScriptOnce at -1 and 5, four calls return -1, 5, 0, 0. When nothing
// is scripted, *answer is left unchanged.
bool FakeHost::Answer(const std::string& name, const std::string& args, FakeAnswer* answer) {
  bool scripted;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = scripts_.find(name);
    scripted = it != scripts_.end();
    if (scripted) *answer = it->second;
    auto queued = once_.find(name);
    // A used-up queue stays in the map as an empty vector, so finding the name is not enough
    // before front().
    if (queued != once_.end() && !queued->second.empty()) {
      scripted = true;
      *answer = queued->second.front();
      queued->second.erase(queued->second.begin());
    }
    // Recorded before the delay, so a test can see in Calls() that a slow call has begun. An
    // unscripted call without arguments is recorded as " unscripted", with the leading space.
    calls_.push_back({name, scripted ? args : args + " unscripted", GetCurrentThreadId()});
  }
  // The wait is outside the lock, so other threads can still record, be answered and read the
  // calls meanwhile.
  if (scripted && answer->delayMs > 0) Sleep(static_cast<DWORD>(answer->delayMs));
  return scripted;
}

// One hook is held per name; setting another before the call comes replaces it.
void FakeHost::BeforeNextCall(const std::string& extension, std::function<void()> hook) {
  std::lock_guard<std::mutex> hold(lock_);
  before_[extension] = std::move(hook);
}

void FakeHost::RunBeforeHook(const std::string& name) {
  std::function<void()> hook;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = before_.find(name);
    if (it == before_.end()) return;
    // Taken out of the map before it runs, so it runs once even if the hook itself calls the same
    // function.
    hook = std::move(it->second);
    before_.erase(it);
  }
  // Called without lock_, because a hook may well use SetConfig, Script or another method that
  // takes this non-recursive mutex and would otherwise deadlock.
  hook();
}

bool FakeHost::Has(const std::string& extension) {
  std::lock_guard<std::mutex> hold(lock_);
  return removed_.count(extension) == 0;
}

// The id is that of the thread making the call, so a test can check where a handler ran.
void FakeHost::Record(const std::string& name, const std::string& args) {
  std::lock_guard<std::mutex> hold(lock_);
  calls_.push_back({name, args, GetCurrentThreadId()});
}

// Stricter than Fill: the text comes whole with its terminator or not at all. For 10 bytes of
// configuration, a null buffer returns 10, len 10 returns -7 with nothing written, and len 11
// writes the text and its zero and returns 10.
int32_t FakeHost::ConfigGet(char* buf, int32_t len) {
  std::lock_guard<std::mutex> hold(lock_);
  if (configIsCode_) return configCode_;
  int32_t size = static_cast<int32_t>(config_.size());
  if (!buf || len <= 0) return size;
  if (len <= size) return -7;
  memcpy(buf, config_.data(), config_.size());
  buf[size] = '\0';
  return size;
}

// Returns a copy, so the caller can walk it while other threads go on recording.
std::vector<FakeCall> FakeHost::Calls() {
  std::lock_guard<std::mutex> hold(lock_);
  return calls_;
}

std::vector<std::string> FakeHost::ArgsOf(const std::string& name) {
  std::vector<std::string> list;
  // Calls() takes the lock itself, so this method must not hold it.
  for (const FakeCall& c : Calls()) {
    if (c.name == name) list.push_back(c.args);
  }
  return list;
}

std::vector<std::string> FakeHost::LogLines() {
  std::vector<std::string> lines;
  for (const FakeCall& c : Calls()) {
    if (c.name == "Log") lines.push_back(c.args);
  }
  return lines;
}

// Forgets the recorded calls only; scripts, queued answers, hooks, removed names and the
// configuration stay.
void FakeHost::ClearCalls() {
  std::lock_guard<std::mutex> hold(lock_);
  calls_.clear();
}

}  // namespace agentgate::testing
