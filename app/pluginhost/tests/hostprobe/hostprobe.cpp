// The probe plug-in the host's tests load. One source, several DLLs:
// hostprobe (all 17 exports), hostprobe_min (the three required ones),
// hostprobe_noshutdown (no ZemPlugin_Shutdown) and hostprobe_baddep (imports
// a DLL the tests leave out). Its id is its folder's name, so one build serves
// many plug-ins. Every export call is one line of <folder>\calls.log, written
// at once; <folder>\script.json says what the exports answer.
//
// The script's "initCommands" (a list of command names) run at the end of
// Init; its "commandLists" map an OnCommand command to such a list, run in
// the same way. The script's "commands" map an OnCommand command to an action:
//   {"slot": 20, "args": [...]}      calls host table slot 20
//   {"ext": "config.get", "args": [...]}  looks the extension function up
//                                    through slot 32 and calls it
//   {"crash": true}                  raises an access violation
// with "thread": "own" to run it on a thread of the probe's own (OnCommand
// waits for it), "thread": "relay" to have that thread hand the call to the
// UI thread and wait for it (as a server plug-in does), and "handle": "null" or "copy" to pass a null handle or a
// copy of the probe's handle at another address. The arguments after the
// handle: a number as a 64-bit integer, a text as its UTF-8 pointer, null,
// {"buf": n} an n-byte output buffer (0: a null pointer) and {"out": 0} an
// 8-byte output cell, {"select": {"op","ids","paths","row","idCap"}} a
// ZemSelectRequest of size 56. Each action logs one line: its result (int32, or
// "ret": "u64") and what the buffers and cells hold afterwards.
#include <picojson.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "sdk/zemplugin.h"

#ifdef PROBE_BADDEP
extern "C" __declspec(dllimport) int ZemProbeDep();
#endif

namespace {

std::wstring g_folder;
const ZemHostApi* g_api = nullptr;
ZemPluginHandle* g_handle = nullptr;
std::string g_id;
picojson::object g_script;
ZemPluginAbiInfo g_info;
std::string g_infoId;
bool g_ready = false;
DWORD g_uiThread = 0;

bool IsUi() { return GetCurrentThreadId() == g_uiThread; }

std::string Narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void Ready() {
  if (g_ready) return;
  g_ready = true;
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Ready), &self);
  wchar_t path[1040];
  DWORD n = GetModuleFileNameW(self, path, 1040);
  std::wstring p(path, n);
  g_folder = p.substr(0, p.find_last_of(L'\\'));
  g_id = Narrow(g_folder.substr(g_folder.find_last_of(L'\\') + 1));
  HANDLE f = CreateFileW((g_folder + L"\\script.json").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    std::string text;
    char buf[4096];
    DWORD got = 0;
    while (ReadFile(f, buf, sizeof buf, &got, nullptr) && got) text.append(buf, got);
    CloseHandle(f);
    picojson::value v;
    picojson::parse(v, text);
    if (v.is<picojson::object>()) g_script = v.get<picojson::object>();
  }
}

const picojson::value* Script(const char* key) {
  Ready();
  auto it = g_script.find(key);
  return it == g_script.end() ? nullptr : &it->second;
}

int ScriptInt(const char* key, int def) {
  const picojson::value* v = Script(key);
  return v && v->is<double>() ? static_cast<int>(v->get<double>()) : def;
}

std::string ScriptText(const char* key) {
  const picojson::value* v = Script(key);
  return v && v->is<std::string>() ? v->get<std::string>() : std::string();
}

void Log(const std::string& line) {
  Ready();
  HANDLE f = CreateFileW((g_folder + L"\\calls.log").c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string l = line + "\n";
  DWORD wrote = 0;
  WriteFile(f, l.data(), static_cast<DWORD>(l.size()), &wrote, nullptr);
  CloseHandle(f);
}

void MaybeCrash(const char* where) {
  if (ScriptText("crash") == where) *static_cast<volatile int*>(nullptr) = 1;
}

[[maybe_unused]] std::string Text(const char* s) { return s ? "\"" + std::string(s) + "\"" : "null"; }

std::string Handle(ZemPluginHandle* h) {
  char buf[64];
  snprintf(buf, sizeof buf, "magic=%08X index=%d", h ? h->magic : 0u, h ? h->index : -1);
  return buf;
}

std::string Escaped(const char* p, size_t n) {
  std::string out = "\"";
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(p[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char esc[8];
      snprintf(esc, sizeof esc, "\\u%04X", c);
      out += esc;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Up to eight arguments after the handle, each in a 64-bit slot: on x64 an
// integer, a pointer and a u64 all travel that way, so one call shape serves
// every slot and extension function.
using AnyFn = uint64_t (*)(ZemPluginHandle*, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                           uint64_t);

struct Action {
  std::string command, name;
  void* fn = nullptr;
  bool u64 = false;
  ZemPluginHandle* handle = nullptr;
  uint64_t args[8] = {};
  std::vector<std::string> texts;
  std::vector<std::string> bufs;  // output buffers, one NUL beyond their size
  std::vector<uint64_t> cells;
  std::vector<ZemSelectRequest> requests;
  std::vector<std::pair<char, size_t>> outs;  // 'b' buffer or 'c' cell, its index
  std::string line;
};

void RunAction(Action* a) {
  uint64_t r = reinterpret_cast<AnyFn>(a->fn)(a->handle, a->args[0], a->args[1], a->args[2], a->args[3], a->args[4],
                                              a->args[5], a->args[6], a->args[7]);
  std::string out;
  for (auto [kind, i] : a->outs) {
    if (!out.empty()) out += ",";
    if (kind == 'b') {
      const std::string& b = a->bufs[i];
      out += Escaped(b.data(), strnlen(b.data(), b.size() - 1));
    } else {
      out += std::to_string(a->cells[i]);
    }
  }
  std::string result = a->u64 ? std::to_string(r) : std::to_string(static_cast<int32_t>(r));
  a->line = "Action " + a->command + " " + a->name + " thread=" + (IsUi() ? "ui" : "own") + " -> " + result +
            " out=[" + out + "]";
}

DWORD WINAPI ActionThread(void* p) {
  Action* a = static_cast<Action*>(p);
  if (a->fn)
    RunAction(a);
  else
    *static_cast<volatile int*>(nullptr) = 1;
  return 0;
}

// The relay: a message-only window of the UI thread that runs the action a
// thread of the probe's own sends it.
constexpr UINT kRelayRun = WM_APP + 7;
LRESULT CALLBACK RelayProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != kRelayRun) return DefWindowProcW(hwnd, message, wParam, lParam);
  RunAction(reinterpret_cast<Action*>(lParam));
  return 0;
}

HWND Relay() {
  static HWND relay = nullptr;
  if (relay) return relay;
  WNDCLASSW wc{};
  wc.lpfnWndProc = RelayProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemProbeRelay";
  RegisterClassW(&wc);
  relay = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
  return relay;
}

DWORD WINAPI RelayThread(void* p) {
  SendMessageW(Relay(), kRelayRun, 0, reinterpret_cast<LPARAM>(p));
  return 0;
}

// Runs and logs the scripted action of a command, when the script has one.
void Act(const char* command) {
  const picojson::value* commands = Script("commands");
  if (!command || !commands || !commands->is<picojson::object>()) return;
  const picojson::object& all = commands->get<picojson::object>();
  auto it = all.find(command);
  if (it == all.end() || !it->second.is<picojson::object>()) return;
  const picojson::object& o = it->second.get<picojson::object>();
  auto member = [&o](const char* k) -> const picojson::value* {
    auto m = o.find(k);
    return m == o.end() ? nullptr : &m->second;
  };
  Action a;
  a.command = command;
  ZemPluginHandle copy = g_handle ? *g_handle : ZemPluginHandle{};
  const picojson::value* thread = member("thread");
  const std::string threadWord = thread && thread->is<std::string>() ? thread->get<std::string>() : "";
  const bool own = threadWord == "own";
  const bool relay = threadWord == "relay";
  const picojson::value* crash = member("crash");
  if (!(crash && crash->evaluate_as_boolean())) {
    const picojson::value* slot = member("slot");
    const picojson::value* ext = member("ext");
    if (slot && slot->is<double>()) {
      int n = static_cast<int>(slot->get<double>());
      a.name = "slot=" + std::to_string(n);
      if (n < 0 || n > 32 || !ZEM_HOST_HAS_SLOT(g_api, n)) {
        Log("Action " + a.command + " " + a.name + " absent");
        return;
      }
      a.fn = reinterpret_cast<void* const*>(&g_api->StatJson)[n];
    } else if (ext && ext->is<std::string>()) {
      a.name = "ext=" + ext->get<std::string>();
      if (!ZEM_HOST_HAS_SLOT(g_api, 32) || !g_api->GetExtensionApi) {
        Log("Action " + a.command + " " + a.name + " absent");
        return;
      }
      a.fn = g_api->GetExtensionApi(g_handle, ext->get<std::string>().c_str());
    }
    if (!a.fn) {
      Log("Action " + a.command + " " + a.name + " null");
      return;
    }
    const picojson::value* ret = member("ret");
    a.u64 = ret && ret->is<std::string>() && ret->get<std::string>() == "u64";
    const picojson::value* hv = member("handle");
    const std::string hs = hv && hv->is<std::string>() ? hv->get<std::string>() : "";
    a.handle = hs == "null" ? nullptr : hs == "copy" ? &copy : g_handle;
    const picojson::value* args = member("args");
    const picojson::array none;
    const picojson::array& list = args && args->is<picojson::array>() ? args->get<picojson::array>() : none;
    // Storage first, so the pointers below stay put.
    a.texts.reserve(32);
    a.bufs.reserve(8);
    a.cells.reserve(8);
    a.requests.reserve(8);
    for (size_t i = 0; i < list.size() && i < 8; ++i) {
      const picojson::value& v = list[i];
      if (v.is<double>()) {
        a.args[i] = static_cast<uint64_t>(static_cast<int64_t>(v.get<double>()));
      } else if (v.is<std::string>()) {
        a.texts.push_back(v.get<std::string>());
        a.args[i] = reinterpret_cast<uintptr_t>(a.texts.back().c_str());
      } else if (v.is<picojson::object>()) {
        const picojson::object& out = v.get<picojson::object>();
        if (out.count("select") && out.at("select").is<picojson::object>()) {
          const picojson::object& q = out.at("select").get<picojson::object>();
          ZemSelectRequest r{};
          r.size = 56;
          r.row = r.rowTo = -1;
          r.idCap = 64;
          auto text = [&](const char* k) -> const char* {
            auto m = q.find(k);
            if (m == q.end() || !m->second.is<std::string>()) return nullptr;
            a.texts.push_back(m->second.get<std::string>());
            return a.texts.back().c_str();
          };
          auto number = [&](const char* k, int32_t def) {
            auto m = q.find(k);
            return m != q.end() && m->second.is<double>() ? static_cast<int32_t>(m->second.get<double>()) : def;
          };
          r.op = text("op");
          r.ids = text("ids");
          r.paths = text("paths");
          r.row = number("row", -1);
          r.idCap = number("idCap", 64);
          a.requests.push_back(r);
          a.args[i] = reinterpret_cast<uintptr_t>(&a.requests.back());
        } else if (out.count("buf")) {
          const picojson::value& n = out.at("buf");
          size_t size = n.is<double>() && n.get<double>() > 0 ? static_cast<size_t>(n.get<double>()) : 0;
          a.bufs.push_back(std::string(size + 1, '\0'));
          a.args[i] = size ? reinterpret_cast<uintptr_t>(a.bufs.back().data()) : 0;
          a.outs.push_back({'b', a.bufs.size() - 1});
        } else {
          a.cells.push_back(0);
          a.args[i] = reinterpret_cast<uintptr_t>(&a.cells.back());
          a.outs.push_back({'c', a.cells.size() - 1});
        }
      }
    }
  } else {
    a.name = "crash";
    if (!own) *static_cast<volatile int*>(nullptr) = 1;
  }
  if (relay && a.fn) {
    // The UI thread keeps dispatching (the relayed call among them) until the thread ends.
    Relay();
    a.name += " via=own";
    HANDLE t = CreateThread(nullptr, 0, RelayThread, &a, 0, nullptr);
    if (!t) return;
    while (MsgWaitForMultipleObjects(1, &t, FALSE, INFINITE, QS_SENDMESSAGE) == WAIT_OBJECT_0 + 1) {
      MSG msg;
      PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
    CloseHandle(t);
  } else if (own) {
    HANDLE t = CreateThread(nullptr, 0, ActionThread, &a, 0, nullptr);
    if (!t) return;
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
  } else {
    RunAction(&a);
  }
  Log(a.line);
}

// The script's "panelFrame" (a BGRA colour): after a panel event 1 or 3 a
// thread of the probe's own reads the surface and presents one frame of that
// colour with a white square in its top-left corner, logging both results.
struct PanelFrame {
  ZemWindowToken token;
  uint32_t colour;
};
DWORD WINAPI PanelFrameThread(void* arg) {
  PanelFrame* job = static_cast<PanelFrame*>(arg);
  void* surface = nullptr;
  int32_t width = 0, height = 0;
  float scale = 0;
  int32_t got = g_api->PanelGetSurface(g_handle, job->token, &surface, &width, &height, &scale);
  int32_t shown = -99;
  if (got == 0 && width > 0 && height > 0) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, job->colour);
    for (int32_t y = 0; y < height && y < 40; ++y)
      for (int32_t x = 0; x < width && x < 40; ++x) pixels[static_cast<size_t>(y) * width + x] = 0xFFFFFFFFu;
    shown = g_api->PanelPresent(g_handle, job->token, surface, width, height, pixels.data(), width * 4);
  }
  char buf[160];
  snprintf(buf, sizeof buf, "PanelFrame surface=%d size=%dx%d present=%d", got, width, height, shown);
  Log(buf);
  delete job;
  return 0;
}

// Each command name of a list, in order, as OnCommand runs it.
void ActAll(const picojson::value* list) {
  if (!list || !list->is<picojson::array>()) return;
  for (const picojson::value& c : list->get<picojson::array>()) {
    if (c.is<std::string>()) Act(c.get<std::string>().c_str());
  }
}

}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) {
  Ready();
#ifdef PROBE_BADDEP
  ZemProbeDep();
#endif
  const picojson::value* gi = Script("getInfo");
  g_info.abi = ZEM_PLUGIN_ABI_VERSION;
  g_info.size = sizeof(ZemPluginAbiInfo);
  g_infoId = g_id;
  g_info.id = g_infoId.c_str();
  g_info.version = "1.0";
  bool null = false;
  if (gi && gi->is<picojson::object>()) {
    const picojson::object& o = gi->get<picojson::object>();
    auto num = [&o](const char* k, uint32_t def) {
      auto it = o.find(k);
      return it != o.end() && it->second.is<double>() ? static_cast<uint32_t>(it->second.get<double>()) : def;
    };
    g_info.abi = num("abi", g_info.abi);
    g_info.size = num("size", g_info.size);
    auto id = o.find("id");
    if (id != o.end()) {
      if (id->second.is<std::string>()) {
        g_infoId = id->second.get<std::string>();
        g_info.id = g_infoId.c_str();
      } else {
        g_info.id = nullptr;
      }
    }
    auto n = o.find("null");
    null = n != o.end() && n->second.evaluate_as_boolean();
  }
  Log("GetInfo -> " + std::string(null ? "null" : "record"));
  return null ? nullptr : &g_info;
}

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  MaybeCrash("Init");
  g_api = api;
  g_handle = h;
  g_uiThread = GetCurrentThreadId();
  int result = ScriptInt("init", 0);
  char buf[160];
  snprintf(buf, sizeof buf, "Init %s abi=%u size=%u -> %d", Handle(h).c_str(), api ? api->abi : 0u,
           api ? api->size : 0u, result);
  Log(buf);
  // The script's "initCommands" run here, in order, as OnCommand runs them.
  ActAll(Script("initCommands"));
  return result;
}

#ifndef PROBE_NOSHUTDOWN
__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle* h) { Log("Shutdown " + Handle(h)); }
#endif

#ifndef PROBE_MIN
__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle* h, const char* command, ZemWindowToken token,
                                               const uint32_t* fileIds, int32_t count, int32_t targetKind) {
  std::string ids;
  for (int32_t i = 0; fileIds && i < count; ++i) ids += (i ? "," : "") + std::to_string(fileIds[i]);
  Log("OnCommand " + Handle(h) + " command=" + Text(command) + " token=" + std::to_string(token) + " ids=[" + ids +
      "] kind=" + std::to_string(targetKind));
  const picojson::value* lists = Script("commandLists");
  if (command && lists && lists->is<picojson::object>()) {
    auto it = lists->get<picojson::object>().find(command);
    if (it != lists->get<picojson::object>().end()) ActAll(&it->second);
  }
  Act(command);
}

__declspec(dllexport) int32_t ZemPlugin_BuildMenu(ZemPluginHandle* h, const char* place, ZemWindowToken token,
                                                  const uint32_t*, int32_t count, const char* text, char* out,
                                                  int32_t outSize) {
  std::string reply = ScriptText("menu");
  int32_t n = static_cast<int32_t>(reply.size());
  if (out && outSize > n) memcpy(out, reply.c_str(), n + 1);
  Log("BuildMenu " + Handle(h) + " place=" + Text(place) + " token=" + std::to_string(token) +
      " count=" + std::to_string(count) + " text=" + Text(text) + " size=" + std::to_string(outSize) + " -> " +
      std::to_string(n));
  return n;
}

__declspec(dllexport) int32_t ZemPlugin_OnSearchMode(ZemPluginHandle* h, const char* mode, ZemWindowToken token,
                                                     const char* text) {
  Log("OnSearchMode " + Handle(h) + " mode=" + Text(mode) + " token=" + std::to_string(token) + " text=" + Text(text));
  return 0;
}

__declspec(dllexport) int32_t ZemPlugin_OnInput(ZemPluginHandle* h, ZemWindowToken token, const char* text) {
  int r = ScriptInt("input", 0);
  Log("OnInput " + Handle(h) + " token=" + std::to_string(token) + " text=" + Text(text) + " -> " + std::to_string(r));
  return r;
}

__declspec(dllexport) int32_t ZemPlugin_OnPreview(ZemPluginHandle* h, int32_t request, ZemWindowToken token,
                                                  uint32_t fileId) {
  int r = ScriptInt("preview", 0);
  Log("OnPreview " + Handle(h) + " request=" + std::to_string(request) + " token=" + std::to_string(token) +
      " file=" + std::to_string(fileId) + " -> " + std::to_string(r));
  return r;
}

__declspec(dllexport) void ZemPlugin_OnEvent(ZemPluginHandle* h, int32_t event, uint64_t a1, uint64_t a2) {
  Log("OnEvent " + Handle(h) + " event=" + std::to_string(event) + " a1=" + std::to_string(a1) +
      " a2=" + std::to_string(a2));
}

__declspec(dllexport) void ZemPlugin_OnPanelEvent(ZemPluginHandle* h, ZemWindowToken token, const ZemPanelEvent* e) {
  char buf[256];
  snprintf(buf, sizeof buf, " token=%llu size=%u type=%d surface=%llu w=%d h=%d a=%d,%d,%d,%d,%d",
           static_cast<unsigned long long>(token), e ? e->size : 0u, e ? e->type : 0,
           static_cast<unsigned long long>(e ? e->surface : 0), e ? e->width : 0, e ? e->height : 0, e ? e->a1 : 0,
           e ? e->a2 : 0, e ? e->a3 : 0, e ? e->a4 : 0, e ? e->a5 : 0);
  Log("OnPanelEvent " + Handle(h) + buf);
  const picojson::value* frame = Script("panelFrame");
  if (e && (e->type == ZEM_PANEL_OPENED || e->type == ZEM_PANEL_RESIZED) && frame && frame->is<double>() && g_api) {
    auto* job = new PanelFrame{token, static_cast<uint32_t>(frame->get<double>())};
    HANDLE t = CreateThread(nullptr, 0, PanelFrameThread, job, 0, nullptr);
    if (t) {
      WaitForSingleObject(t, INFINITE);
      CloseHandle(t);
    } else {
      delete job;
    }
  }
}

__declspec(dllexport) int32_t ZemPlugin_OnPluginMessage(ZemPluginHandle* h, const char* sender, const char* payload,
                                                        char* reply, int32_t replySize) {
  std::string answer = ScriptText("messageReply");
  int32_t n = static_cast<int32_t>(answer.size());
  if (reply && replySize > 0) {
    int32_t c = n < replySize ? n : replySize;
    memcpy(reply, answer.data(), c);
    if (c < replySize) reply[c] = 0;
  }
  int r = ScriptInt("message", n);
  Log("OnPluginMessage " + Handle(h) + " from=" + Text(sender) + " bytes=" +
      std::to_string(payload ? strlen(payload) : 0) + " replySize=" + std::to_string(replySize) + " -> " +
      std::to_string(r));
  return r;
}

__declspec(dllexport) void ZemPlugin_OnConfigChanged(ZemPluginHandle* h, const char* keys) {
  Log("OnConfigChanged " + Handle(h) + " keys=" + Text(keys));
}

__declspec(dllexport) int32_t ZemPlugin_OnTagRequest(ZemPluginHandle* h, const char* request, char* out,
                                                     int32_t outSize) {
  std::string reply = ScriptText("tag");
  int32_t n = static_cast<int32_t>(reply.size());
  if (out && outSize > n) memcpy(out, reply.c_str(), n + 1);
  Log("OnTagRequest " + Handle(h) + " request=" + Text(request) + " size=" + std::to_string(outSize) + " -> " +
      std::to_string(n));
  return n;
}

__declspec(dllexport) void ZemPlugin_OnHostGone(ZemPluginHandle* h) { Log("OnHostGone " + Handle(h)); }

__declspec(dllexport) void ZemPlugin_OnDisabled(ZemPluginHandle* h) { Log("OnDisabled " + Handle(h)); }

__declspec(dllexport) void ZemPlugin_OnDrop(ZemPluginHandle* h, const char* target, ZemWindowToken token,
                                            const char* group, const char* drop) {
  Log("OnDrop " + Handle(h) + " target=" + Text(target) + " token=" + std::to_string(token) + " group=" +
      Text(group) + " drop=" + Text(drop));
}

__declspec(dllexport) int32_t ZemPlugin_OnOpenRequest(ZemPluginHandle* h, ZemWindowToken token, const char* request) {
  int r = ScriptInt("open", 0);
  Log("OnOpenRequest " + Handle(h) + " token=" + std::to_string(token) + " request=" + Text(request) + " -> " +
      std::to_string(r));
  return r;
}
#endif

}  // extern "C"
