// file_op: delete to the recycle bin, rename, move, copy and make a folder
// for an agent. Every path is made absolute and checked against the allowed
// folders, as given and as the file system resolves it (junctions, links),
// before the user is asked; only then the host's file slot runs. A refusal
// touches nothing. Paths outside the allowed folders are never opened.
#include <windows.h>

#include <cwchar>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// Bounds both the paths and ids of a request and the ids asked of the window's selection. The
// refusal text in OpFileOp spells the number out, so change them together.
constexpr size_t kMostSources = 20000;
// Paths the dialog lists by name before it only counts the rest.
constexpr size_t kListedPaths = 12;

enum class Action { kNone, kDelete, kRename, kMove, kCopy, kMkdir };

// One action with both accepted words. The verb is the text put into the dialog's title and
// question; mkdir has none because MakeFolder writes its own.
struct ActionWord {
  const char* english;
  const char* chinese;
  Action action;
  const char* verb;
};

const ActionWord kActions[] = {
    {"delete", "删除", Action::kDelete, "删除到回收站"}, {"rename", "改名", Action::kRename, "改名"},
    {"move", "移动", Action::kMove, "移动"},             {"copy", "复制", Action::kCopy, "复制"},
    {"mkdir", "建目录", Action::kMkdir, ""},
};

// Exact match, case included: "Delete" is not found, and null makes OpFileOp answer 400.
const ActionWord* FindAction(const std::string& word) {
  for (const ActionWord& a : kActions) {
    if (word == a.english || word == a.chinese) return &a;
  }
  return nullptr;
}

// Keeps the text as given when no full path can be formed, so that the later check and its message
// still have something to name.
std::string Normalised(const std::string& utf8) {
  std::wstring full = FullPathW(Utf8ToWide(utf8));
  return full.empty() ? utf8 : WideToUtf8(full);
}

// Inside the folder (each entry ends in '\') or the folder itself.
bool InsideEntry(const std::wstring& path, const std::wstring& entry) {
  if (entry.empty()) return false;
  // The entry's closing backslash keeps neighbours out: for "D:\work\", the path "D:\work\a" is
  // inside and "D:\work" is the folder itself, but "D:\workshop" is neither. Case is ignored.
  std::wstring bare = entry.substr(0, entry.size() - 1);
  if (_wcsicmp(path.c_str(), bare.c_str()) == 0) return true;
  return path.size() > entry.size() && _wcsnicmp(path.c_str(), entry.c_str(), entry.size()) == 0;
}

// An empty list contains nothing here. That it means no restriction is decided in CheckAllowedDir,
// which must test for it first.
bool InsideList(const std::wstring& path, const std::vector<std::wstring>& list) {
  for (const std::wstring& entry : list) {
    if (InsideEntry(path, entry)) return true;
  }
  return false;
}

std::string ListJson(const std::vector<std::wstring>& list) {
  std::string s = "[";
  for (size_t i = 0; i < list.size(); ++i) s += (i ? "," : "") + JsonQuote(WideToUtf8(list[i]));
  return s + "]";
}

// Ends with the closing bracket of a "(" that the caller writes, so each message must open one
// before it.
std::string RefusalTail(const std::vector<std::wstring>& list) {
  return "清单 " + ListJson(list) + "; 去 设置-插件-MCP 服务 加一行, 或清空清单 = 不限目录)";
}

// The final name of an open path: a drive path without its \\?\ prefix, a
// share's as \\server\share; any other kind as the system gives it.
std::wstring FinalName(HANDLE h) {
  // Called without a buffer, the function returns the length needed, including the final zero; the
  // second call returns the length without it.
  DWORD size = GetFinalPathNameByHandleW(h, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  if (size == 0) return std::wstring();
  std::wstring buf(size + 1, L'\0');
  DWORD got = GetFinalPathNameByHandleW(h, buf.data(), size + 1, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // A result above size means the name grew between the two calls and buf does not hold it; an
  // empty name is returned, which callers treat as unknown.
  if (got == 0 || got > size) return std::wstring();
  buf.resize(got);
  // "\\?\UNC\server\share\x" becomes "\\server\share\x", so that it can be compared with ordinary
  // entries of the allowed list.
  if (buf.compare(0, 8, L"\\\\?\\UNC\\") == 0) return L"\\\\" + buf.substr(8);
  if (buf.compare(0, 4, L"\\\\?\\") == 0 && IsLocalDrivePath(buf.substr(4))) return buf.substr(4);
  return buf;
}

// One source as the dialog shows it: the real place too when a link leads elsewhere.
std::string ShownPath(const std::string& given, const std::wstring& real) {
  // An unknown real place shows as the given path alone, and a difference in case only is not
  // shown as a link. The same text is compared before and after the dialog, so its form matters
  // beyond display.
  if (real.empty() || _wcsicmp(real.c_str(), Utf8ToWide(given).c_str()) == 0) return given;
  return given + "  (实际: " + WideToUtf8(real) + ")";
}

// The window's selection as paths (at most kMostSources ids).
bool SelectionPaths(ZemWindowToken token, std::vector<std::string>* paths, std::string* err) {
  auto fn = ExtAs<ZemExt_WindowSelection_Fn>(Ext::kWindowSelection);
  zem_engine* engine = Engine();
  // Fails without a message; the caller then gives only its general one.
  if (!engine || !fn) return false;
  std::string reply;
  bool ok = RunOnUiThread(
      "window.selection",
      [fn, token](std::string* text, std::string* error) {
        int32_t rc = HostFillString(
            [fn, token](char* b, int32_t n) {
              return fn(HostHandle(), token, static_cast<int32_t>(kMostSources), b, n);
            },
            text);
        if (rc < 0) {
          *error = "window.selection: " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &reply, err);
  if (!ok) return false;
  picojson::value v;
  // picojson::parse returns its error text, so empty means success. A reply of another shape adds
  // no paths and ends as an empty selection.
  if (picojson::parse(v, reply).empty() && v.is<picojson::object>()) {
    const picojson::object& o = v.get<picojson::object>();
    auto ids = o.find("文件ID");
    if (ids != o.end() && ids->second.is<picojson::array>()) {
      for (const picojson::value& e : ids->second.get<picojson::array>()) {
        // JSON numbers arrive as doubles, and converting one outside the int range is undefined in
        // C++, so the range is tested before the cast.
        if (!e.is<double>() || e.get<double>() < 0 || e.get<double>() > 2147483647.0) continue;
        const char* p = zem_db_GetPath(engine, static_cast<int>(e.get<double>()));
        if (p && *p) paths->push_back(p);
      }
    }
  }
  return !paths->empty();
}

// The fail count of a receipt {"ok":n,"fail":m}; 0 when it has none.
long long FailCount(const std::string& receipt) {
  picojson::value v;
  // Text that is not a JSON object counts as no failures; {"ok":3,"fail":1} gives 1.
  if (!picojson::parse(v, receipt).empty() || !v.is<picojson::object>()) return 0;
  const picojson::object& o = v.get<picojson::object>();
  auto f = o.find("fail");
  return f != o.end() && f->second.is<double>() ? static_cast<long long>(f->second.get<double>()) : 0;
}

// Runs one host file call on the UI thread and puts the host's text into receipt. The callable and
// the prefix are copied into the job, and the callers' lambdas copy their strings too, so nothing
// in it refers to OpFileOp's locals.
bool FileJob(const std::string& name, const std::string& failPrefix, std::function<int32_t(char*, int32_t)> call,
             std::string* receipt, std::string* err) {
  return RunOnUiThread(
      name,
      [call, failPrefix](std::string* text, std::string* error) {
        int32_t rc = HostFillOnce(call, text);
        if (rc < 0) {
          *error = failPrefix + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), receipt, err);
}

// The target comes already normalised from OpFileOp. The order is check, ask, check again, create;
// each step before the last can end the request with nothing made.
int MakeFolder(ZemWindowToken token, const std::string& target, std::string* out, std::string* err) {
  if (target.empty()) {
    *err = "要给 目标 (要建的目录完整路径)";
    return 400;
  }
  std::wstring real;
  if (!CheckAllowedDir(Utf8ToWide(target), err, &real)) return 403;
  int status = ConfirmDanger(token, "外部请求新建目录",
                             "有程序通过 MCP 服务请求新建这个目录:\n\n" + ShownPath(target, real) +
                                 "\n\n确认这是你要的再点「执行」。",
                             err);
  // Any answer but 200 is returned as it is, with the message in err.
  if (status != 200) return status;
  // The box may have been open for minutes: as for the other actions, the
  // folders are checked again and a parent that now leads elsewhere is not
  // built in.
  std::wstring now;
  if (!CheckAllowedDir(Utf8ToWide(target), err, &now)) return 403;
  // Comparing the shown texts catches a changed link: "D:\a" before and "D:\a  (实际: E:\b)" after
  // are different, and the request ends with 409.
  if (ShownPath(target, now) != ShownPath(target, real)) {
    *err = "确认期间这条路径指向变了, 什么都没做: " + target;
    return 409;
  }
  // CreateDirectoryW makes only the last level of the path; it does not create parents.
  bool made = CreateDirectoryW(Utf8ToWide(target).c_str(), nullptr) != 0;
  return ReplyOk(out, std::string("{\"ok\":") + (made ? "true" : "false") + ",\"建目录\":" + JsonQuote(target) +
                          ",\"说明\":\"已存在 = 假 (不是错误, 目录本来就在)\"}");
}

}  // namespace

// Gives the place a path really leads to, even if its last parts do not exist yet. It climbs to
// the nearest parent that opens, takes that one's final name and puts the missing names back. For
// "D:\work\new\a.txt" with only D:\work there, names holds a.txt and new, and the result is the
// real D:\work plus \new\a.txt. Empty means unknown, never allowed.
std::wstring RealPathW(const std::wstring& path) {
  std::wstring head = FullPathW(path);
  if (head.empty()) return std::wstring();
  std::vector<std::wstring> names;  // the parts not there yet, innermost first
  for (;;) {
    // Access 0 asks for no reading or writing, full sharing keeps other programs undisturbed, and
    // FILE_FLAG_BACKUP_SEMANTICS is needed to open a folder. Links are followed, which is the
    // purpose of the call.
    HANDLE h = CreateFileW(head.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      std::wstring real = FinalName(h);
      CloseHandle(h);
      if (real.empty()) return real;
      // Names were collected from the end of the path upwards, so they go back in reverse. A drive
      // root already ends in a backslash and gets no second one.
      for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (real.back() != L'\\') real += L'\\';
        real += *it;
      }
      return real;
    }
    DWORD e = GetLastError();
    // Something there that cannot be opened (a device, no access): its place is unknown.
    if (e != ERROR_FILE_NOT_FOUND && e != ERROR_PATH_NOT_FOUND) return std::wstring();
    size_t cut = head.find_last_of(L'\\');
    if (cut == std::wstring::npos || cut + 1 >= head.size()) return std::wstring();  // a root that is not there
    // Each round takes one name off, so the climb ends at an existing parent or at a root.
    names.push_back(head.substr(cut + 1));
    // "D:\x" has the parent "D:\"; "\\server\share\x" stops at the share.
    head = cut == 2 && head[1] == L':' ? head.substr(0, 3) : head.substr(0, cut);
    if (head.size() < 3) return std::wstring();
  }
}

// Decides in two stages: by the text of the path, then by the place it resolves to. With a list
// set, both must be inside. On a refusal err is filled; real, when asked for, is set once the
// first stage has passed and may be empty.
bool CheckAllowedDir(const std::wstring& path, std::string* err, std::wstring* real) {
  auto s = Settings();
  // The list is a reference into the settings that s holds, so s must stay in scope as long as the
  // list is used.
  const std::vector<std::wstring>& list = s->allowedDirs;
  std::wstring full = FullPathW(path);
  if (full.empty()) full = path;
  std::string given = WideToUtf8(path);
  // A local path is resolved for the dialog too; any other only once it is known to be allowed.
  const bool lexical = list.empty() || InsideList(full, list);
  // Comes before RealPathW, which opens the path; moving it down would open paths outside the
  // allowed folders.
  if (!lexical) {
    if (err) *err = "这条路径不在「允许操作的目录」里: " + given + " (" + RefusalTail(list);
    return false;
  }
  // Without a list, a path that is not on a local drive is left unresolved, so no share is
  // contacted just to fill the dialog.
  std::wstring resolved = list.empty() && !IsLocalDrivePath(full) ? std::wstring() : RealPathW(full);
  if (real) *real = resolved;
  // An empty list means no limit, but only after real has been filled, because the dialog shows
  // it.
  if (list.empty()) return true;
  // With a list set, an unknown place is refused, not let through on the text of the path alone.
  if (resolved.empty()) {
    if (err) *err = "查不出这条路径的实际位置 (链接/联接/设备/权限), 不碰它: " + given + " (" + RefusalTail(list);
    return false;
  }
  // The folders themselves may be links: the real path is held to their real places too.
  if (InsideList(resolved, list)) return true;
  // If the allowed "D:\work\" is itself a junction to E:\data, then D:\work\a resolves to
  // E:\data\a, which fits no entry as written but does fit the entry's real place. A link inside
  // D:\work that leads to C:\x fits neither and is refused.
  std::vector<std::wstring> realList;
  for (const std::wstring& entry : list) {
    std::wstring r = RealPathW(entry.substr(0, entry.size() - 1));
    // InsideEntry relies on the closing backslash, so it is put back. An entry that cannot be
    // resolved is dropped, which can only narrow what is allowed.
    if (!r.empty()) realList.push_back(r.back() == L'\\' ? r : r + L'\\');
  }
  if (InsideList(resolved, realList)) return true;
  if (err)
    *err = "这条路径不在「允许操作的目录」里: " + given + " (经链接/联接实际是 " + WideToUtf8(resolved) + "; " +
           RefusalTail(list);
  return false;
}

// For 15 paths it gives 12 lines, then a line for the other 3, then the total of 15, so the user
// sees the real extent even when names are left out.
std::string PathListing(const std::vector<std::string>& paths) {
  std::string text;
  size_t n = paths.size();
  for (size_t i = 0; i < n && i < kListedPaths; ++i) text += (i ? "\n" : "") + paths[i];
  if (n > kListedPaths) text += "\n… 另有 " + std::to_string(n - kListedPaths) + " 条";
  return text + "\n(共 " + std::to_string(n) + " 条)";
}

// Gathers the sources, checks each path, tests that the host can do the action, asks the user,
// checks again and only then calls the host. The order matters: nothing on disk changes before the
// last step, and the dialog shows only paths that passed.
int OpFileOp(const Args& args, std::string* out, std::string* err) {
  const ZemHostApi* api = HostApi();
  if (!api) {
    *err = "宿主函数表不可用";
    return 400;
  }
  const std::string word = ArgStr(args, "操作", "action", "");
  const ActionWord* action = FindAction(word);
  if (!action) {
    *err = "操作 只认 delete|rename|move|copy|mkdir";
    return 400;
  }
  std::vector<std::string> given = ArgStrList(args, "路径", "paths");
  std::vector<std::string> ids = ArgStrList(args, "文件ID", "ids");
  // Tested on the raw counts, before any id is looked up.
  if (given.size() + ids.size() > kMostSources) {
    *err = "一次最多 20000 条";
    return 400;
  }
  std::vector<std::string> sources = given;
  for (const std::string& id : ids) {
    const char* p = zem_db_GetPath(Engine(), static_cast<int>(static_cast<uint32_t>(LeadingInt(id))));
    if (p && *p) sources.push_back(p);
  }
  std::string target = ArgStr(args, "目标", "target", "");
  // An empty target stays empty, which is how the steps below recognise that none was given.
  if (!target.empty()) target = Normalised(target);
  const ZemWindowToken token = ArgWindow(args);
  // A new folder needs neither sources nor a file slot of the host, so it leaves before both are
  // demanded.
  if (action->action == Action::kMkdir) return MakeFolder(token, target, out, err);

  // The selection stands in only when there are no sources; its paths go through the same checks
  // and the same dialog as given ones.
  if (sources.empty()) {
    std::string selectionErr;
    if (!SelectionPaths(token, &sources, &selectionErr)) {
      *err = "要给 路径 或 文件ID (没给就用当前窗选中集, 现在它是空的)";
      if (!selectionErr.empty()) *err += ": " + selectionErr;
      return 400;
    }
  }
  std::vector<std::string> shown;
  // Each source is replaced by its full path, so the text that is checked is the text later handed
  // to the host. The shown list keeps the same order and length, as the second check compares by
  // index. One refused path ends the whole request.
  for (std::string& source : sources) {
    source = Normalised(source);
    std::wstring real;
    if (!CheckAllowedDir(Utf8ToWide(source), err, &real)) return 403;
    shown.push_back(ShownPath(source, real));
  }
  std::string targetShown = target;
  // Also covers a target sent along with delete: it is not needed there, but it is checked and
  // shown.
  if (!target.empty()) {
    std::wstring real;
    if (!CheckAllowedDir(Utf8ToWide(target), err, &real)) return 403;
    targetShown = ShownPath(target, real);
  }
  // Done before the dialog, so the user is not asked to approve something the host cannot carry
  // out or that lacks a target.
  switch (action->action) {
    case Action::kDelete:
      // The slot test stands first, so the pointer is read only from a table that has it.
      if (!ZEM_HOST_HAS_SLOT(api, 4) || !api->DeleteToRecycle) {
        *err = "宿主没有回收站删除口";
        return 400;
      }
      break;
    case Action::kRename:
      if (!ZEM_HOST_HAS_SLOT(api, 6) || !api->RenameTo) {
        *err = "宿主没有改名口";
        return 400;
      }
      // RenameTo takes one old and one new path, so a longer list has no meaning here.
      if (sources.size() != 1) {
        *err = "改名一次只能一条 (多条请逐条, 或自己拼批处理)";
        return 400;
      }
      if (target.empty()) {
        *err = "改名要给 目标 (新完整路径)";
        return 400;
      }
      break;
    // Move and copy; mkdir has returned above.
    default:
      if (!ZEM_HOST_HAS_SLOT(api, 5) || !api->MoveCopyJson) {
        *err = "宿主没有移动/复制口";
        return 400;
      }
      if (target.empty()) {
        *err = "要给 目标 (目标目录)";
        return 400;
      }
      break;
  }
  const std::string verb = action->verb;
  std::string text = "有程序通过 MCP 服务请求" + verb + "这些文件:\n\n" + PathListing(shown);
  if (!target.empty()) text += "\n\n目标: " + targetShown;
  text += action->action == Action::kDelete
              ? "\n\n删除后它们会从原位置消失 (进回收站可恢复)。确认这是你要的再点「执行」。"
              : "\n\n确认这是你要的再点「执行」。";
  int status = ConfirmDanger(token, "外部请求" + verb + "文件", text, err);
  if (status != 200) return status;
  // The box may have been open for minutes: the folders are checked again,
  // and a path that now leads elsewhere than shown is not acted on.
  for (size_t i = 0; i <= sources.size(); ++i) {
    const std::string& path = i < sources.size() ? sources[i] : target;
    // Delete usually has no target, so its last step has nothing to check.
    if (path.empty()) continue;
    std::wstring real;
    if (!CheckAllowedDir(Utf8ToWide(path), err, &real)) return 403;
    if (ShownPath(path, real) != (i < sources.size() ? shown[i] : targetShown)) {
      *err = "确认期间这条路径指向变了, 什么都没做: " + path;
      return 409;
    }
  }

  // Delete, move and copy hand the host one JSON array holding all the paths, not one call per
  // path.
  const std::string array = JsonStrArray(sources);
  const std::string count = std::to_string(sources.size());
  std::string receipt;
  if (action->action == Action::kDelete) {
    auto del = api->DeleteToRecycle;
    if (!FileJob("DeleteToRecycle", "删除失败: ",
                 [del, array](char* b, int32_t n) { return del(HostHandle(), array.c_str(), b, n); }, &receipt, err))
      return 503;
    // The receipt goes into the reply as raw JSON, so an empty one has to become an object.
    if (receipt.empty()) receipt = "{}";
    // One failed item turns the whole answer into 503, although other items may already be done;
    // the receipt in the message carries the counts.
    if (FailCount(receipt) > 0) {
      *err = "删除失败: " + receipt;
      return 503;
    }
    return ReplyOk(out, "{\"ok\":true,\"操作\":\"删除到回收站\",\"条数\":" + count + ",\"回执\":" + receipt +
                            ",\"说明\":\"进回收站可恢复; 大批量请自己分批 (每条路径都会真的从原位置消失)\"}");
  }
  if (action->action == Action::kRename) {
    auto rename = api->RenameTo;
    const std::string from = sources[0];
    if (!FileJob("RenameTo", "改名失败: ",
                 [rename, from, target](char* b, int32_t n) {
                   return rename(HostHandle(), from.c_str(), target.c_str(), b, n);
                 },
                 &receipt, err))
      return 503;
    // Success rests on the host's return code alone here; no fail count is read from a rename
    // receipt.
    if (receipt.empty()) receipt = "{}";
    return ReplyOk(out, "{\"ok\":true,\"操作\":\"改名\",\"从\":" + JsonQuote(from) + ",\"到\":" + JsonQuote(target) +
                            ",\"回执\":" + receipt +
                            ",\"下一步\":\"window_command 操作=refresh 让列表跟上新名字 (目标已存在 = 不覆盖, 直接拒)\"}");
  }
  auto moveCopy = api->MoveCopyJson;
  // The same host function does both: 1 copies, 0 moves.
  const int32_t copy = action->action == Action::kCopy ? 1 : 0;
  if (!FileJob("MoveCopyJson", "移动/复制失败: ",
               [moveCopy, array, target, copy](char* b, int32_t n) {
                 return moveCopy(HostHandle(), array.c_str(), target.c_str(), copy, b, n);
               },
               &receipt, err))
    return 503;
  if (receipt.empty()) receipt = "{}";
  if (FailCount(receipt) > 0) {
    *err = "移动/复制失败: " + receipt;
    return 503;
  }
  // The action is echoed in the caller's own word, so 复制 comes back as 复制 and copy as copy.
  return ReplyOk(out, "{\"ok\":true,\"操作\":" + JsonQuote(word) + ",\"条数\":" + count + ",\"目标\":" +
                          JsonQuote(target) + ",\"回执\":" + receipt + "}");
}

}  // namespace agentgate
