// Extension functions for small services: skins and languages, a window's
// selection, result and picture, the last file drag, dynamic sidebar groups,
// hosted search over a window's capsules, the input and question dialogs
// and links of the program's protocol. UI thread only.
#include <cstring>

#include "app/pluginhost/capture.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/ext_common.h"
#include "app/pluginhost/ext_service_neighbours.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

std::string QuoteJson(const std::wstring& s) { return ZemJsonQuote(ZemWideToUtf8(s)); }

std::string StringArray(const std::vector<std::wstring>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + QuoteJson(items[i]);
  return out + "]";
}

std::wstring Text(const char* utf8) { return utf8 ? ZemUtf8ToWide(utf8) : std::wstring(); }

struct Language {
  const char* code;
  const char* name;
};
constexpr Language kLanguages[6] = {{"zh", "简体中文"}, {"zh-TW", "繁體中文"}, {"en", "English"},
                                    {"ko", "한국어"},   {"th", "ไทย"},       {"ms", "Bahasa Melayu"}};

int g_inputWaiting = 0;  // ui.input calls in their dialog (UI thread)

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int32_t ZemExtSkinsList(ZemPluginHandle* h, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  return ZemCopyOut(buf, len, StringArray(ZemExtSkinNames()));
}

int32_t ZemExtLangsList(ZemPluginHandle* h, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  std::string out = "[";
  for (const Language& l : kLanguages)
    out += (out.size() > 1 ? ",{\"代码\":" : "{\"代码\":") + ZemJsonQuote(l.code) + ",\"名称\":" + ZemJsonQuote(l.name) + "}";
  return ZemCopyOut(buf, len, out + "]");
}

int32_t ZemExtWindowSelection(ZemPluginHandle* h, uint64_t token, int32_t max, char* buf, int32_t len) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  ZemExtCurrent current(w);
  int64_t selected = 0;
  std::vector<int64_t> ids;
  if (!ZemExtSelectionOf(w, max, &selected, &ids)) selected = 0, ids.clear();
  std::string list;
  for (int64_t id : ids) list += (list.empty() ? "" : ",") + std::to_string(id);
  return ZemCopyOut(buf, len,
                    "{\"窗口名称\":" + QuoteJson(ZemExtWindowName(w)) + ",\"选中数\":" + std::to_string(selected) +
                        ",\"文件ID\":[" + list + "]}");
}

uint64_t ZemExtWindowResult(ZemPluginHandle* h, uint64_t token) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return 0;
  return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(ZemPluginWindowResult(w)));
}

uint32_t ZemExtDragLastPaths(ZemPluginHandle* h, const wchar_t* const** paths, int32_t* count) {
  if (paths) *paths = nullptr;
  if (count) *count = 0;
  if (ZemPluginCheck(h, 0)) return 0;
  static std::vector<const wchar_t*> pointers;
  uint32_t tick = 0;
  const std::vector<std::wstring>& last = ZemExtLastDragPaths(&tick);
  pointers.clear();
  for (const std::wstring& p : last) pointers.push_back(p.c_str());
  if (paths) *paths = pointers.data();
  if (count) *count = static_cast<int32_t>(pointers.size());
  return tick;
}

// ---- Dynamic sidebar groups ----
namespace {
// The whole text is refused at the first element the manifest reader would
// only skip: a non-object group, "项" that is not an array of objects with a
// non-empty "标题".
bool SidebarTextOk(const picojson::value& v) {
  if (!v.is<picojson::array>()) return false;
  for (const picojson::value& g : v.get<picojson::array>()) {
    if (!g.is<picojson::object>()) return false;
    auto items = g.get<picojson::object>().find("项");
    if (items == g.get<picojson::object>().end()) continue;
    if (!items->second.is<picojson::array>()) return false;
    for (const picojson::value& i : items->second.get<picojson::array>()) {
      if (!i.is<picojson::object>()) return false;
      auto title = i.get<picojson::object>().find("标题");
      if (title == i.get<picojson::object>().end() || !title->second.is<std::string>() ||
          title->second.get<std::string>().empty())
        return false;
    }
  }
  return true;
}
}  // namespace

int32_t ZemExtSidebarSet(ZemPluginHandle* h, const char* json) {
  ZemPluginRecord* caller = nullptr;
  if (int32_t c = ZemPluginCheck(h, ZEM_CAP_SIDEBAR)) return c;
  if (int32_t c = ZemPluginCheckRecord(h, true, &caller)) return c;
  picojson::value v;
  if (!json || !*json || !picojson::parse(v, json).empty() || !SidebarTextOk(v)) return -1;
  std::vector<ZemSidebarGroup> groups;
  ZemSidebarGroupsRead(v, &groups);
  ZemPluginRecord* r = ZemPluginAt(ZemPluginIndexById(caller->id));
  if (!r) return -4;
  ZemSidebarIconFilesResolve(r->folder, &groups);
  r->runtimeGroups = std::move(groups);
  r->runtimeGroupsSet = true;
  ZemSidebarResetAll();
  return 0;
}

// ---- Hosted search ----

int32_t ZemExtHostedFolders(ZemPluginHandle* h, uint64_t token, const char* json) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!json || !*json) return -1;
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  picojson::value v;
  if (!picojson::parse(v, json).empty() || !v.is<picojson::array>()) return -1;
  std::wstring joined;
  for (const picojson::value& item : v.get<picojson::array>()) {
    if (!item.is<std::string>() || item.get<std::string>().empty()) continue;
    const std::wstring folder = ZemUtf8ToWide(item.get<std::string>());
    if (folder.find(L'|') != std::wstring::npos || !IsFolder(folder)) continue;
    joined += (joined.empty() ? L"" : L"|") + folder;
  }
  if (joined.empty()) return -5;
  // The folders take the path capsule's place (one capsule, searched again).
  ZemExtCurrent current(w);
  return ZemExtCapsuleValues(L"path", joined, 3, nullptr) ? 0 : -1;
}

int32_t ZemExtHostedToggle(ZemPluginHandle* h, uint64_t token, const char* dimension, const char* value, int32_t op,
                           char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!dimension || !*dimension || op < 0 || op > 4) return -1;
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  ZemExtCurrent current(w);
  std::vector<std::wstring> values;
  if (!ZemExtCapsuleValues(ZemUtf8ToWide(dimension), Text(value), static_cast<uint32_t>(op), &values)) return -1;
  return ZemCopyOut(buf, len, StringArray(values));
}

int32_t ZemExtHostedChain(ZemPluginHandle* h, uint64_t token, char* buf, int32_t len) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  ZemExtCurrent current(w);
  // A sentence read in part names the clauses it left as text; one that
  // failed, a sentence not split, the last insertion's tokens the chain
  // lacks and a scan that ran nothing are named too.
  const std::wstring left = ZemExtSentenceLeft();
  const ZemChainCheck check = ZemExtChainCheck();
  std::string members = left.empty() ? std::string() : "\"一句话未读完\":" + QuoteJson(left) + ",";
  if (check.failed)
    members += "\"一句话失败\":{\"一句话\":" + QuoteJson(check.failedSentence) +
               ",\"代码\":" + std::to_string(check.failCode) + ",\"子句\":" + QuoteJson(check.failText) +
               ",\"提示\":" + QuoteJson(check.failNotice) + "},";
  if (!check.unsplit.empty()) members += "\"一句话未拆\":" + StringArray(check.unsplit) + ",";
  if (!check.missing.empty()) members += "\"链上没有\":" + StringArray(check.missing) + ",";
  if (!check.inert.empty()) members += "\"条件没有生效\":" + StringArray(check.inert) + ",";
  if (check.scanning) members += "\"扫描中\":true,";
  return ZemCopyOut(buf, len, "{" + members + "\"文本\":" + QuoteJson(ZemExtChainText()) + "}");
}

// The sentence tokens of a text as the box reads it (options in brackets
// included, a token the reader refuses being words).
int32_t ZemExtChainSentences(ZemPluginHandle* h, const char* text) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!text) return -1;
  return ZemExtSentenceTokens(ZemUtf8ToWide(text));
}

// ---- Dialogs ----

int32_t ZemExtUiInput(ZemPluginHandle* h, uint64_t token, const char* title, const char* prompt, const char* initial,
                      const char* placeholder, char* buf, int32_t len) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  if (!buf || len < 1) return -1;
  if (g_inputWaiting > 0) return 0;
  std::wstring answer;
  int32_t answered = 0;
  {
    ZemExtCurrent current(w);
    ++g_inputWaiting;
    answered = ZemExtInputDialog(ZemPluginWindowHwnd(w), Text(title), Text(prompt), Text(initial), Text(placeholder),
                                 &answer);
    --g_inputWaiting;
  }
  // A cancel leaves the buffer alone: only a confirmed text is an answer.
  if (answered != 1) return 0;
  const std::string utf8 = ZemWideToUtf8(answer);
  if (static_cast<size_t>(len) < utf8.size() + 1) return -7;
  memcpy(buf, utf8.c_str(), utf8.size() + 1);
  return 1;
}

int32_t ZemExtUiConfirm(ZemPluginHandle* h, uint64_t token, const char* title, const char* text, const char* buttons,
                        int32_t* choice) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  if (choice) *choice = -1;
  int32_t chosen = -1;
  {
    ZemExtCurrent current(w);
    chosen = ZemExtAskDialog(ZemPluginWindowHwnd(w), Text(title), Text(text), buttons ? buttons : "");
  }
  if (chosen < 0) return 0;
  if (choice) *choice = chosen;
  return 1;
}

// ---- Links ----

int32_t ZemExtUrlRun(ZemPluginHandle* h, uint64_t token, const char* link, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, ZEM_CAP_URL_COMMAND)) return c;
  if (!link || !*link) return -1;
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  std::wstring notice;
  bool ran = false;
  {
    ZemExtCurrent current(w);
    ran = ZemExtRunLink(ZemUtf8ToWide(link), w, &notice);
  }
  if (!notice.empty()) ZemCopyOut(buf, len, ZemWideToUtf8(notice));
  return ran ? 0 : -1;
}

// ---- Capture ----

int32_t ZemExtWindowCapture(ZemPluginHandle* h, uint64_t token, int32_t* width, int32_t* height, char* buf,
                            int32_t len) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (code) return code;
  HWND hwnd = ZemPluginWindowHwnd(w);
  if (hwnd) hwnd = GetAncestor(hwnd, GA_ROOT);
  if (!hwnd) return -5;
  ZemExtCurrent current(w);
  return ZemCaptureWindowPng(hwnd, width, height, buf, len);
}
