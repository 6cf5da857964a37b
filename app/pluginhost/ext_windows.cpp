// The window extension functions: the live windows listed and read, made,
// found, moved and commanded; a window's selection, its selected files on
// the clipboard, its search replaced and its content snippets. UI thread.
#include <picojson.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/pluginhost/ext_common.h"
#include "app/pluginhost/ext_functions.h"
#include "app/pluginhost/ext_neighbours.h"

namespace {

std::string Rect(const ZemExtWindowFacts& f) {
  return "[" + std::to_string(f.rect[0]) + "," + std::to_string(f.rect[1]) + "," + std::to_string(f.rect[2]) + "," +
         std::to_string(f.rect[3]) + "]";
}

void Store(uint64_t* out, uint64_t token) {
  if (out) *out = token;
}

// A JSON array of file ids: numbers truncated, whole decimal strings read
// (clamped to 32 bits); -2147483648 and everything else skipped.
bool ReadIds(const char* json, std::vector<int32_t>* out) {
  out->clear();
  picojson::value v;
  if (!json || !*json || !picojson::parse(v, json).empty() || !v.is<picojson::array>()) return false;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (e.is<double>()) {
      const double d = e.get<double>();
      if (d >= -2147483647.0 && d <= 2147483647.0) out->push_back(static_cast<int32_t>(d));
    } else if (e.is<std::string>()) {
      const std::string& s = e.get<std::string>();
      char* end = nullptr;
      errno = 0;
      long long n = std::strtoll(s.c_str(), &end, 10);
      if (s.empty() || end == s.c_str() || *end != '\0') continue;
      if (errno == ERANGE || n > 2147483647LL) n = n < 0 ? -2147483648LL : 2147483647LL;
      if (n < -2147483648LL) n = -2147483648LL;
      if (n != -2147483648LL) out->push_back(static_cast<int32_t>(n));
    }
  }
  return true;
}

// A JSON array of paths: the string elements, others skipped.
bool ReadPaths(const char* json, std::vector<std::wstring>* out) {
  out->clear();
  picojson::value v;
  if (!json || !*json || !picojson::parse(v, json).empty() || !v.is<picojson::array>()) return false;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (e.is<std::string>()) out->push_back(ZemUtf8ToWide(e.get<std::string>()));
  }
  return true;
}

int32_t OperationOf(const char* word) {
  if (!word || !*word) return 0;
  static const struct {
    const char* word;
    int32_t code;
  } kWords[] = {{"替换", 0}, {"replace", 0}, {"追加", 1}, {"add", 1},   {"移除", 2}, {"remove", 2},
                {"清空", 3}, {"clear", 3},   {"全选", 4}, {"all", 4},   {"区间", 5}, {"range", 5},
                {"移动", 6}, {"move", 6},    {"展开", 7}, {"折叠", 7}, {"toggle", 7}};
  for (const auto& w : kWords) {
    if (strcmp(word, w.word) == 0) return w.code;
  }
  return -1;
}

std::string IdArray(const std::vector<int32_t>& ids) {
  std::string out = "[";
  for (size_t i = 0; i < ids.size(); ++i) out += (i ? "," : "") + std::to_string(ids[i]);
  return out + "]";
}

}  // namespace

int32_t ZemExtWindowsEnum(ZemPluginHandle* h, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  std::string out = "[";
  for (int i = 0, n = ZemPluginWindowCount(); i < n; ++i) {
    ZemSearchWindow* w = ZemPluginWindowAt(i);
    ZemExtWindowFacts f;
    ZemExtWindowFactsOf(w, &f);
    out += (i ? ",{\"令牌\":" : "{\"令牌\":") + std::to_string(ZemExtTokenOf(w)) + ",\"名称\":" + ZemExtQuote(f.name) +
           ",\"主窗\":" + ZemExtBool(f.main) + ",\"档案槽\":" + std::to_string(f.profile) + "}";
  }
  return ZemCopyOut(buf, len, out + "]");
}

int32_t ZemExtWindowState(ZemPluginHandle* h, uint64_t token, char* buf, int32_t len) {
  int32_t code = 0;
  ZemExtWindowFacts f;
  ZemSearchWindow* w = ZemExtFactsOfToken(h, token, &code, &f);
  if (!w) return code;
  std::string out = "{\"令牌\":" + std::to_string(ZemExtTokenOf(w)) + "," + ZemExtSettingsMembers(f, false) +
                    ",\"搜索词\":" + ZemExtQuote(f.searchText) + ",\"结果数\":" + std::to_string(f.results) +
                    ",\"选中数\":" + std::to_string(f.selected) + ",\"可见\":" + ZemExtBool(f.visible) +
                    ",\"最小化\":" + ZemExtBool(f.minimised) + ",\"最大化\":" + ZemExtBool(f.maximised);
  if (f.hasRect) out += ",\"窗口矩形\":" + Rect(f);
  return ZemCopyOut(buf, len, out + "}");
}

int32_t ZemExtWindowCmd(ZemPluginHandle* h, uint64_t token, const char* command) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!command || !*command) return -1;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -5;
  static const char* const kCommands[] = {"show",    "dismiss",      "minimize", "maximize", "restore",
                                          "hide",    "openSettings", "refresh",  "back",     "forward"};
  for (int32_t i = 0; i < 10; ++i) {
    if (strcmp(command, kCommands[i]) != 0) continue;
    ZemExtCurrent current(w);
    ZemExtWindowCommand(w, i);
    return 0;
  }
  return -1;
}

int32_t ZemExtWindowCreate(ZemPluginHandle* h, uint64_t token, const char* profile, uint64_t* created) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (ZemExtIndexBuilding()) return -4;
  int32_t index = -1;
  if (profile && *profile) {
    index = ZemExtProfileNamed(ZemUtf8ToWide(profile));
    if (index < 0) return -5;
    if (ZemSearchWindow* open = ZemExtWindowOfProfile(index)) {
      ZemExtWindowCommand(open, 0);
      Store(created, ZemExtTokenOf(open));
      return 0;
    }
  }
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -5;
  const int32_t before = ZemPluginWindowCount();
  {
    ZemExtCurrent current(w);
    ZemExtNewWindow(index);
  }
  // A new window is the last of the live array (its profile is made when
  // the configuration is saved).
  const int32_t after = ZemPluginWindowCount();
  if (index < 0 && after <= before) return -4;
  ZemSearchWindow* made = index < 0 ? ZemPluginWindowAt(after - 1) : ZemExtWindowOfProfile(index);
  if (!made) return -4;
  Store(created, ZemExtTokenOf(made));
  return 0;
}

int32_t ZemExtWindowEnsure(ZemPluginHandle* h, uint64_t token, const char* name, uint64_t* found) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!name || !*name) return -1;
  if (ZemExtIndexBuilding()) return -4;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -5;
  ZemSearchWindow* result = nullptr;
  {
    ZemExtCurrent current(w);
    result = ZemExtOpenWindowByName(ZemUtf8ToWide(name));
  }
  const uint64_t t = ZemExtTokenOf(result);
  if (!result || !ZemPluginWindowHwnd(result)) return -4;
  Store(found, t);
  return 0;
}

int32_t ZemExtWindowMove(ZemPluginHandle* h, uint64_t token, int32_t x, int32_t y, int32_t w, int32_t hgt) {
  int32_t code = 0;
  ZemSearchWindow* window = ZemPluginCheckWindow(h, token, &code);
  if (!window) return code;
  HWND hwnd = ZemPluginWindowHwnd(window);
  if (!hwnd || !ZemExtIsWindow(hwnd)) return -4;
  ZemExtMoveWindow(hwnd, x, y, w, hgt);
  return 0;
}

int32_t ZemExtWindowSelect(ZemPluginHandle* h, uint64_t token, const ZemSelectRequest* request, char* buf,
                           int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!request || request->size < 52) return -1;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -5;
  // Only the fields the caller's size covers are read.
  const int32_t idCap = request->size >= 56 ? request->idCap : 64;
  ZemExtSelection s;
  s.operation = OperationOf(request->op);
  if (s.operation < 0) return -1;
  if (request->ids && *request->ids && !ReadIds(request->ids, &s.fileIds)) return -1;
  if (request->paths && *request->paths) {
    std::vector<std::wstring> paths;
    if (!ReadPaths(request->paths, &paths)) return -1;
    for (const std::wstring& p : paths) {
      if (p.empty()) continue;
      const int32_t id = ZemExtFileIdOfPath(p);
      if (id >= 0)
        s.fileIds.push_back(id);
      else
        ++s.misses;
    }
  }
  if (s.operation <= 2 && s.fileIds.empty()) return -1;
  s.row = request->row;
  s.rowTo = request->rowTo;
  s.step = request->step;
  if (request->jump == 1 || request->jump == 2) {
    s.jump = true;
    s.step = request->jump == 1 ? -1 : 1;
  }
  s.scroll = (request->flags & 1) == 0;
  s.extend = (request->flags & 2) != 0;
  s.focusList = (request->flags & 4) == 0;
  s.idCap = idCap < 1 ? 64 : idCap > 4096 ? 4096 : idCap;
  ZemExtCurrent current(w);
  ZemExtSelectionReply r;
  if (!ZemExtSelect(s, &r)) return -4;
  if (static_cast<int32_t>(r.fileIds.size()) > s.idCap) r.fileIds.resize(static_cast<size_t>(s.idCap));
  const int32_t file = r.row >= 0 ? ZemExtRowFileId(r.row) : -1;
  const std::string word = request->op && *request->op ? request->op : "替换";
  return ZemCopyOut(buf, len,
                    "{\"操作\":" + ZemJsonQuote(word) + ",\"行号\":" + std::to_string(r.row) + ",\"焦点行\":" +
                        std::to_string(r.focus) + ",\"选中数\":" + std::to_string(r.selected) + ",\"结果行数\":" +
                        std::to_string(r.rows) + ",\"未命中\":" + std::to_string(r.misses) + ",\"文件ID\":" +
                        IdArray(r.fileIds) + ",\"路径\":" +
                        ZemExtQuote(file >= 0 ? ZemExtFileFullPath(file) : std::wstring()) + ",\"名称\":" +
                        ZemExtQuote(file >= 0 ? ZemExtFileName(file) : std::wstring()) + "}");
}

int32_t ZemExtClipboardFiles(ZemPluginHandle* h, uint64_t token, int32_t cut, char* buf, int32_t len) {
  int32_t code = 0;
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, &code);
  if (!w) return code;
  ZemExtCurrent current(w);
  const int32_t count = ZemExtSelectedCount();
  if (count > 0) ZemExtPutSelectionOnClipboard(cut != 0);
  return ZemCopyOut(buf, len,
                    "{\"文件数\":" + std::to_string(count) + ",\"剪切\":" + ZemExtBool(cut != 0) + "}");
}

ZemSearchWindow* ZemExtCheckWindowAndMode(ZemPluginHandle* h, uint64_t token, const char* mode, int32_t* wanted,
                                          int32_t* code) {
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, code);
  *wanted = -1;
  if (!w || !mode || !*mode) return w;
  *wanted = ZemExtModeIndex(mode);
  if (*wanted >= 0) return w;
  *code = -1;
  return nullptr;
}

int32_t ZemExtSearchChainSet(ZemPluginHandle* h, uint64_t token, const char* text, const char* mode, int32_t run) {
  int32_t code = 0, wanted = -1;
  ZemSearchWindow* w = ZemExtCheckWindowAndMode(h, token, mode, &wanted, &code);
  if (!w) return code;
  ZemExtCurrent current(w);
  if (wanted >= 0 && wanted != ZemPluginWindowSearchMode(w)) ZemPluginWindowSetSearchMode(w, wanted);
  ZemExtClearCapsules();
  ZemExtSetBoxText(text ? ZemUtf8ToWide(text) : std::wstring(), run != 0);
  return 0;
}

int32_t ZemExtWindowSnippet(ZemPluginHandle* h, uint64_t token, int32_t fileId, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (fileId < 0) return -1;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -5;
  ZemExtCurrent current(w);
  ZemExtSnippet s;
  if (!ZemExtWindowSnippet(w, fileId, &s)) return ZemCopyOut(buf, len, "{}");
  return ZemCopyOut(buf, len,
                    "{\"文本\":" + ZemJsonQuote(s.text) + ",\"关键词偏移\":" + std::to_string(s.offset) +
                        ",\"关键词长度\":" + std::to_string(s.length) + ",\"行\":" + std::to_string(s.line) + "}");
}
