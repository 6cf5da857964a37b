// select_items, set_preview, sort_view and window_command: changes to a
// search window made through the host on its UI thread, as a user's clicks
// and keys would make them.
#include <cstring>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// Default for x and y when they are not given. -1 would not do, because coordinates left of or
// above the primary monitor are negative. It lies one above INT32_MIN, so clamp32 passes it
// unchanged.
constexpr int32_t kKeep = -2147483647;

// These words are sent to the host as they stand, so an added one must be known there too, and the
// refusal text in OpSelect lists them by hand.
const char* const kSelectWords[] = {"替换", "追加", "移除", "清空", "全选", "区间", "移动", "展开"};

}  // namespace

// Checks the operation and its targets, packs everything into one request record and lets the host
// fill the reply. OpPreview also calls this with arguments it builds itself.
int OpSelect(const Args& args, std::string* out, std::string* err) {
  auto fn = ExtAs<ZemExt_WindowSelect_Fn>(Ext::kWindowSelect);
  if (!fn) {
    *err = "这条要宿主的 window.select 扩展 API, 当前宿主太旧 (点不了文件)";
    return 400;
  }
  ZemWindowToken token = ArgWindow(args);
  std::string word = ArgStr(args, "操作", "op", "替换");
  bool known = false;
  for (const char* w : kSelectWords) known = known || word == w;
  if (!known) {
    *err = "操作 只认 替换|追加|移除|清空|全选|区间|移动|展开";
    return 400;
  }
  std::vector<std::string> ids = ArgStrList(args, "文件ID", "ids");
  std::vector<std::string> paths = ArgStrList(args, "路径", "paths");
  // These three act on named items, so an id or a path is required. The other five operations go
  // through without either.
  if ((word == "替换" || word == "追加" || word == "移除") && ids.empty() && paths.empty()) {
    *err = "这个操作要给 文件ID 或 路径 (先 search_files 拿到身份; 行号只在当下这次结果里有效)";
    return 400;
  }
  std::string jumpText = ArgStr(args, "跳到", "jump", "");
  // 0 means no jump, and an unrecognised word also stays 0 without an error.
  int32_t jump = 0;
  if (jumpText == "首" || jumpText == "top" || jumpText == "home") jump = 1;
  if (jumpText == "末" || jumpText == "end" || jumpText == "bottom") jump = 2;
  // The job owns the record and the texts it points to.
  struct Selection {
    std::string word, ids, paths;
    ZemSelectRequest req;
  };
  // Shared ownership keeps the record alive for the job even if the wait below times out and this
  // function returns first. A record on this stack would then be gone when the host reads it.
  auto job = std::make_shared<Selection>();
  job->word = word;
  job->ids = ids.empty() ? std::string() : JsonStrArray(ids);
  job->paths = paths.empty() ? std::string() : JsonStrArray(paths);
  // Arguments arrive as 64-bit numbers. 3000000000 becomes 2147483647 here, where a bare cast
  // would typically wrap it to -1294967296.
  auto clamp32 = [](long long v) {
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
  };
  ZemSelectRequest& req = job->req;
  // Zeroing first means a field not assigned below reaches the host as 0 or null; `size` tells the
  // host how large a record it was given.
  std::memset(&req, 0, sizeof req);
  req.size = sizeof(ZemSelectRequest);
  // The request stores bare pointers into the strings beside it. Those strings must have their
  // final content and address before this point and must not be changed or moved afterwards.
  req.op = job->word.c_str();
  // An empty list is sent as null rather than as the JSON text [].
  req.ids = ids.empty() ? nullptr : job->ids.c_str();
  req.paths = paths.empty() ? nullptr : job->paths.c_str();
  req.row = clamp32(ArgInt(args, "行", "row", -1));
  req.rowTo = clamp32(ArgInt(args, "行到", "row_to", -1));
  req.step = clamp32(ArgInt(args, "步长", "step", 0));
  req.jump = jump;
  // Bits 1 and 4 are set when scrolling or list focus is turned off, bit 2 when extending is
  // turned on, so the defaults give 0. With 滚动=false and 扩选=true the value is 1 | 2 = 3.
  req.flags = (ArgBool(args, "滚动", "scroll", true) ? 0u : 1u) | (ArgBool(args, "扩选", "extend", false) ? 2u : 0u) |
              (ArgBool(args, "聚焦列表", "focus_list", true) ? 0u : 4u);
  req.idCap = clamp32(ArgInt(args, "ID上限", "id_cap", 64));
  std::string reply;
  bool ok = RunOnUiThread(
      "window.select",
      [fn, token, job](std::string* text, std::string* error) {
        int32_t rc =
            HostFillOnce([&](char* b, int32_t n) { return fn(HostHandle(), token, &job->req, b, n); }, text);
        if (rc < 0) {
          *error = "window.select: " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &reply, err);
  if (!ok) return 503;
  return ReplyOk(out, reply.empty() ? "{\"ok\":true}" : reply);
}

// Runs up to two steps: the panel's open state and width go through settings.set, then the target
// is changed by selecting it with OpSelect. `done` collects what succeeded; a failure in the
// second step leaves the first in effect.
int OpPreview(const Args& args, std::string* out, std::string* err) {
  ZemWindowToken token = ArgWindow(args);
  std::string open = ArgStr(args, "打开", "open", "");
  std::string width = ArgStr(args, "宽度", "width", "");
  std::string path = ArgStr(args, "路径", "path", "");
  long long id = ArgInt(args, "文件ID", "id", -1);
  std::string done;
  std::string members;
  // Only 0, false and 关 close the panel; any other non-empty text opens it.
  if (!open.empty())
    members += std::string("\"预览\":") + ((open == "0" || open == "false" || open == "关") ? "false" : "true");
  // The comma is added only when the open state was written before it, so width alone still gives
  // a valid object. Both members then travel in one host call.
  if (!width.empty())
    members += std::string(members.empty() ? "" : ",") + "\"预览宽度\":" + std::to_string(LeadingInt(width));
  if (!members.empty()) {
    auto set = ExtAs<ZemExt_SettingsSet_Fn>(Ext::kSettingsSet);
    if (!set) {
      *err = "预览开合要宿主的 settings.set";
      return 400;
    }
    std::string json = "{" + members + "}";
    if (!UiHostCall(
            "settings.set 预览", [set, token, json] { return set(HostHandle(), token, json.c_str()); },
            [](int32_t rc) { return "预览设置失败: " + HostCodeText(rc); }, kUiWaitNormal, err))
      return 503;
    done += "已改预览开合/宽度; ";
  }
  if (!path.empty() || id >= 0) {
    // The selection is passed as tool arguments, all as strings, including the window token in
    // decimal. What is not set here takes OpSelect's defaults, such as focusing the list.
    Args select;
    select["操作"] = picojson::value(std::string("替换"));
    select["窗口"] = picojson::value(std::to_string(static_cast<long long>(token)));
    select["滚动"] = picojson::value(std::string("true"));
    if (id >= 0) select["文件ID"] = picojson::value(std::to_string(id));
    if (!path.empty()) select["路径"] = picojson::value(path);
    std::string ignored, selectErr;
    // Every failure of OpSelect is returned as 400, its 503 included; the original cause survives
    // only in the message text.
    if (OpSelect(select, &ignored, &selectErr) >= 400) {
      *err = "预览目标没选中: " + selectErr;
      return 400;
    }
    done += "预览目标已换成选中项; ";
  }
  // Reached with `done` empty only when no step was asked for, since a failed step has already
  // returned.
  if (done.empty()) {
    *err = "要给 打开 / 宽度 / 路径|文件ID 之一";
    return 400;
  }
  return ReplyOk(out, "{\"ok\":true,\"做了\":" + JsonQuote(done) +
                          ",\"说明\":\"预览面板内容 = 当前选中项; 图片/文本/md/媒体/PDF 由宿主内置预览或接管插件负责\"}");
}

// Maps the given word to a command, then takes one of three routes: create and ensure return a new
// token, move sends a rectangle, and the rest go to window.cmd as a plain word.
int OpWindowCmd(const Args& args, std::string* out, std::string* err) {
  // The first column is what a caller may write, the second what the code below compares and
  // sends. 关闭 and 收起 both mean dismiss, while 暂藏 means hide.
  static const char* const kWords[][2] = {
      {"show", "show"},         {"唤起", "show"},         {"dismiss", "dismiss"},     {"收起", "dismiss"},
      {"关闭", "dismiss"},       {"hide", "hide"},         {"暂藏", "hide"},           {"openSettings", "openSettings"},
      {"设置窗", "openSettings"}, {"refresh", "refresh"},   {"重搜", "refresh"},        {"back", "back"},
      {"后退", "back"},          {"forward", "forward"},   {"前进", "forward"},        {"minimize", "minimize"},
      {"最小化", "minimize"},     {"maximize", "maximize"}, {"最大化", "maximize"},      {"restore", "restore"},
      {"还原", "restore"},        {"create", "create"},     {"新建", "create"},         {"ensure", "ensure"},
      {"取窗", "ensure"},         {"move", "move"},         {"摆放", "move"},
  };
  std::string given = ArgStr(args, "操作", "action", "");
  std::string command;
  for (const auto& w : kWords) {
    if (given == w[0]) command = w[1];
  }
  ZemWindowToken token = ArgWindow(args);
  std::string name = ArgStr(args, "名称", "name", "");
  // There is no default action, so a missing one is refused here just like an unknown one.
  if (command.empty()) {
    *err = "操作 只认 show|dismiss|hide|openSettings|refresh|back|forward|create|ensure|move";
    return 400;
  }
  if (command == "create" || command == "ensure") {
    bool ensure = command == "ensure";
    auto ensureFn = ExtAs<ZemExt_WindowEnsure_Fn>(Ext::kWindowEnsure);
    auto createFn = ExtAs<ZemExt_WindowCreate_Fn>(Ext::kWindowCreate);
    if (ensure && !ensureFn) {
      *err = "window.ensure 需要更新的宿主";
      return 400;
    }
    // ensure finds or makes a window by name and cannot do without one; create accepts none and
    // then sends null.
    if (ensure && name.empty()) {
      *err = "取窗(ensure) 要给 名称 (按名复用存活窗 / 建持久档案窗)";
      return 400;
    }
    if (!ensure && !createFn) {
      *err = "window.create 需要更新的宿主";
      return 400;
    }
    // The host writes the token through this pointer on the UI thread. The job shares ownership,
    // so the target still exists if the wait ends before the job does.
    auto made = std::make_shared<ZemWindowToken>(0);
    bool ok = UiHostCall(
        ensure ? "window.ensure" : "window.create",
        [ensure, ensureFn, createFn, name, made] {
          return ensure ? ensureFn(HostHandle(), 0, name.c_str(), made.get())
                        : createFn(HostHandle(), 0, name.empty() ? nullptr : name.c_str(), made.get());
        },
        [ensure](int32_t rc) {
          // -5 gets this explanation for create only; from ensure it falls through to the general
          // text. -4 is explained the same way for both.
          if (!ensure && rc == -5)
            return std::string("建窗: create 的 名称 只认已存在的档案名 (按档案开已有窗); 要新建命名持久窗请用 ensure + "
                               "名称, 不带名称的 create = 新建空白窗");
          if (rc == -4) return std::string("建窗: 当前状态不允许 (索引扫描中不让建窗, 或已达 16 窗上限)");
          return "建窗: " + HostCodeText(rc);
        },
        kUiWaitNormal, err);
    if (!ok) return 503;
    return ReplyOk(out, "{\"ok\":true,\"令牌\":" + std::to_string(*made) + ",\"名称\":" + JsonQuote(name) +
                            ",\"说明\":\"拿这个令牌去碰新建的窗 (窗口参数都收令牌; 令牌只在本次会话内有效)\"}");
  }
  if (command == "move") {
    auto fn = ExtAs<ZemExt_WindowMove_Fn>(Ext::kWindowMove);
    if (!fn) {
      *err = "window.move 需要更新的宿主";
      return 400;
    }
    auto clamp32 = [](long long v) {
      return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
    };
    // x and y have no second spelling, hence the nullptr. An absent coordinate becomes kKeep, an
    // absent width or height -1, and each of the four can be left out on its own.
    int32_t x = clamp32(ArgInt(args, "x", nullptr, kKeep)), y = clamp32(ArgInt(args, "y", nullptr, kKeep));
    int32_t w = clamp32(ArgInt(args, "宽", "w", -1)), h = clamp32(ArgInt(args, "高", "h", -1));
    if (!UiHostCall(
            "window.move", [fn, token, x, y, w, h] { return fn(HostHandle(), token, x, y, w, h); },
            [](int32_t rc) { return "window.move: " + HostCodeText(rc); }, kUiWaitNormal, err))
      return 503;
    // These are the requested numbers, placeholders included, not the rectangle the host settled
    // on.
    return ReplyOk(out, "{\"ok\":true,\"屏幕像素\":{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) +
                            ",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) +
                            "},\"说明\":\"KEEP(-2147483647)/负值 = 该分量不动; 宿主按虚拟桌面收敛并落进本窗档案\"}");
  }
  auto fn = ExtAs<ZemExt_WindowCmd_Fn>(Ext::kWindowCmd);
  if (!fn) {
    *err = "这条要宿主的 window.cmd 扩展 API, 当前宿主太旧";
    return 400;
  }
  if (!UiHostCall(
          "window.cmd", [fn, token, command] { return fn(HostHandle(), token, command.c_str()); },
          [command](int32_t rc) { return "window.cmd " + command + ": " + HostCodeText(rc); }, kUiWaitNormal, err))
    return 503;
  return ReplyOk(out, "{\"ok\":true,\"窗口操作\":" + JsonQuote(command) + "}");
}

// Sets the view, the sort, or both. The sort column is checked before either change, so a bad
// column is refused with the view untouched.
int OpSortView(const Args& args, std::string* out, std::string* err) {
  ZemWindowToken token = ArgWindow(args);
  std::string view = ArgStr(args, "视图", "view", "");
  std::string sort = ArgStr(args, "排序", "sort", "");
  std::string order = ArgStr(args, "方向", "order", "");
  if (view.empty() && sort.empty()) {
    *err = "要给 视图 (dense|list|details|medium|large) 或 排序 (列名)";
    return 400;
  }
  // The direction is checked even when no column is given, though it is used only for sorting.
  if (!order.empty() && order != "asc" && order != "desc" && order != "升" && order != "降") {
    *err = "方向 只认 asc|desc|升|降 (缺省 desc)";
    return 400;
  }
  if (!sort.empty()) {
    // The valid column names come from the shared result object, which has to be available before
    // it can be asked.
    if (!EnsureResult(err)) return 503;
    const char* columns = zem_result_GetAllSortFieldArray(SharedResultSlot());
    picojson::value v;
    bool found = false;
    // picojson::parse returns an error text, so empty means success. A null or unreadable list
    // leaves `found` false and the sort is refused.
    if (columns && picojson::parse(v, columns).empty() && v.is<picojson::array>()) {
      for (const picojson::value& c : v.get<picojson::array>()) found = found || (c.is<std::string>() && c.get<std::string>() == sort);
    }
    if (!found) {
      *err = "排序列不存在: " + sort + " (合法值现取 list_fields 的 可排序列, 如 文件名/文件大小/修改时间; 不收 SQL 英文列名)";
      return 400;
    }
  }
  if (!view.empty()) {
    auto set = ExtAs<ZemExt_SettingsSet_Fn>(Ext::kSettingsSet);
    if (!set) {
      *err = "视图切换要宿主的 settings.set";
      return 400;
    }
    // The view name is not checked here; a name the host rejects comes back as a negative or other
    // failing code from the call below.
    std::string json = "{\"视图\":" + JsonQuote(view) + "}";
    if (!UiHostCall(
            "settings.set 视图", [set, token, json] { return set(HostHandle(), token, json.c_str()); },
            [](int32_t rc) { return "视图切换失败: " + HostCodeText(rc); }, kUiWaitNormal, err))
      return 503;
  }
  if (!sort.empty()) {
    auto run = ExtAs<ZemExt_UrlRun_Fn>(Ext::kUrlRun);
    if (!run) {
      *err = "排序要宿主的 url.run 扩展 API, 当前宿主太旧";
      return 400;
    }
    // An empty direction means desc.
    std::string direction = (order == "asc" || order == "升") ? "asc" : "desc";
    // The column is put into the command as it is, so it relies on the exact match against the
    // host's column list above.
    std::string command = "tolvar://search?sort=" + sort + "&order=" + direction + "&force=all";
    std::string ignored;
    bool ok = RunOnUiThread(
        "url.run sort",
        [run, token, command](std::string*, std::string* error) {
          // Zeroed so that buf[0] is a valid test even if the host writes nothing; its own message
          // is then preferred over the general code text.
          char buf[512] = {0};
          int32_t rc = run(HostHandle(), token, command.c_str(), buf, sizeof buf);
          // Any non-zero code is a failure here, unlike the fill calls, where only negative ones
          // are.
          if (rc != 0) {
            buf[sizeof buf - 1] = '\0';
            *error = buf[0] ? std::string(buf) : "排序失败: " + HostCodeText(rc);
            return rc;
          }
          return 0;
        },
        UiTimeoutMs(kUiWaitNormal), &ignored, err);
    if (!ok) return 503;
  }
  // Repeats the arguments as given: 方向 stays empty when none was passed, even though desc was used
  // for the sort.
  return ReplyOk(out, "{\"ok\":true,\"视图\":" + JsonQuote(view) + ",\"排序\":" + JsonQuote(sort) +
                          ",\"方向\":" + JsonQuote(order) + ",\"可排序列\":\"名字看 list_fields 的 可排序列\"}");
}

}  // namespace agentgate
