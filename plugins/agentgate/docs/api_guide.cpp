// The API guide: how to connect, the gates with their current values, the
// MCP conventions, the list of operations and, per operation, its parameter
// table and a curl line — all from the operation table and the settings in
// force, built on every request.
#include <picojson.h>

#include "plugins/agentgate/core/core.h"
#include "plugins/agentgate/docs/docs.h"

namespace agentgate {
namespace {

std::string Connect(int port) {
  std::string p = std::to_string(port);
  return "## 怎么接\n\n"
         "| 用途 | 地址 |\n"
         "|---|---|\n"
         "| MCP (Streamable HTTP) | `POST http://127.0.0.1:" + p + "/mcp` |\n"
         "| MCP (只支持 stdio 的客户端) | `agentpipe.exe` (可选 `--port " + p + " --token xxx`), 把逐行的 JSON-RPC "
         "转给上面的 /mcp |\n"
         "| 脚本 REST | `GET/POST http://127.0.0.1:" + p + "/<端点>` |\n"
         "| 机器可读目录 | `GET /api` (Markdown: `GET /api?format=md`) |\n"
         "| 说明正文 | `GET /doc?篇=<名>` (名: api、syntax、sql、lua、filter), 加 `&section=<序号或标题>` 只读一节, "
         "`&section=toc` 取小节目录 |\n\n"
         "MCP 客户端配置示例 (JSON):\n\n"
         "```json\n{\"mcpServers\":{\"Tolvar\":{\"url\":\"http://127.0.0.1:" + p + "/mcp\"}}}\n```\n\n"
         "只支持 stdio 的客户端:\n\n"
         "```json\n{\"mcpServers\":{\"Tolvar\":{\"command\":\"C:\\\\...\\\\plugins\\\\agentgate\\\\agentpipe.exe\"}}}\n"
         "```\n\n";
}

std::string Gates(const PluginSettings& s) {
  auto on = [](bool v, const char* off) { return std::string(v ? "**已开**" : off); };
  std::string dirs = s.allowedDirs.empty() ? "**空 = 不限目录**" : "**" + std::to_string(s.allowedDirs.size()) + " 条**";
  return "## 闸门 (拒绝会说缺哪一条)\n\n"
         "- 只听 `127.0.0.1`; `Host` 头 (给了的话) 必须是 `127.0.0.1` 或 `localhost` 加本服务端口, 否则 403; 带 `Origin` 的请求必须来自本机页面; 设了令牌后每个请求都要带 `X-Token` 头。\n"
         "- REST 写操作要 `POST` 并带请求头 `X-Action: 1`; MCP 侧对应的是 `POST /mcp` 必须 "
         "`Content-Type: application/json` (看分号前的类型本身), 否则 415。浏览器跨站发不出这两样。\n"
         "- 「允许界面操作」: " + on(s.allowUi, "**已关**") +
         " —— 选中、滚动、打开、预览、改搜索词、改设置、管窗口、弹提示。\n"
         "- 「允许改磁盘」: " + on(s.allowDisk, "**关**") +
         " —— `file_op` (删除、改名、移动、复制、建目录) 和 `clipboard_files`。\n"
         "- 「允许截图落盘」: " + on(s.allowShotSave, "**关**") +
         " —— 只管 `shot=file` (见下)。它和「允许改磁盘」是两道闸; 开着也只写 `.png` (别的扩展名会被换掉), "
         "从不覆盖已有文件, `shot_path` 只收本机盘符路径 (不收 UNC 和 `\\\\?\\` 路径), REST 还要带 `X-File-Save: 1`。\n"
         "- 「危险动作要确认」: " + on(s.confirmDanger, "**已关**") +
         " —— 开着时 `file_op` 的五种动作和 `open_item` 打开可执行或脚本文件之前, 宿主弹询问框并写出归一后的真实路径, "
         "只有点「执行」才做; 取消什么都不改, 回 403。关着时 `file_op` 不再问, 但可执行文件直接拒绝。\n"
         "- 「允许操作的目录」: " + dirs +
         "。不空时 `file_op` 的每个源和目标路径都必须落在其中: 每行一条, 按归一后的绝对路径做前缀比较, 不分大小写; "
         "目录联接和符号链接会跟到真实路径: 给的路径和它的真实路径都要在清单里, 领到清单外的一律拒绝; 用户答完确认框、动手之前再查一遍。\n"
         "- 开关都在插件设置页 (设置-插件-MCP 服务), 改了立即生效。\n\n";
}

std::string Protocol(const PluginSettings& s, const std::string& versions) {
  return "## MCP 协议口径\n\n"
         "- 版本协商不是回声: `initialize` 时客户端报的版本在支持表 `" + versions +
         "` 里就用它, 否则回最新版, 由客户端决定接不接受。\n"
         "- 结果形状: 成功带 `structuredContent`, 另有内容相同的 `text` 块; 截图是原生 image 内容块; "
         "操作失败是 `isError:true` 加一句人话原因; 不认识的工具是 JSON-RPC -32602。\n"
         "- `inputSchema` 列英文主键; 中文键仍是有效别名, 每个参数的说明里写着它的中文键。REST 目录和本文的参数表保留中文键。\n"
         "- MCP 回包一律英文键: `structuredContent` 和 text 块都逐层翻译, 例如 `说明`→`note`、`表格`→`table`、"
         "`字段未开启`→`disabled_fields`、`结果形态`→`result_shape`; 值不变, REST 回包仍是中文键, "
         "宿主和引擎嵌进来的 JSON 也一并翻译。\n"
         "- `get_stats`、`search_files`、`list_windows`、`get_settings` 在 `tools/list` 里声明 `outputSchema`; "
         "其余不声明, 而不是给个空的。\n"
         "- items 和 table 二者只出其一; table 只在 sql 和 multi 搜索时出现。\n"
         "- 长文档按小节读: 先读 `tolvar://doc/api/toc`, 再 `resources/read` "
         "`tolvar://doc/api?section=<序号或标题>`; `?section=toc` 给目录。REST 上是 `GET /doc?篇=api&section=…`。\n"
         "- 闸门不必试出 403 才知道: `get_settings` (还有 `get_stats`) 带 `gates`, 里面是四道闸、`allowed_dirs` 和 "
         "`limit_max`。\n"
         "- 没有按客户端分的状态: 不发 `Mcp-Session-Id`, 所有客户端共用同一个界面, 后写的说了算, 所以一次只用一个客户端。"
         "`DELETE /mcp` 回 405。\n"
         "- 没有服务端消息: `GET /mcp` 回 405, 所以不声明 `logging`: `logging/setLevel` 回 -32601, 也不发 "
         "`notifications/progress`。慢查询一次整包返回。要取消先前的搜索, 用 `set_search` 给空 `text` 清掉查询链重搜, "
         "不必等 `timeout` (缺省 30000) 也不必发 `notifications/cancelled`。\n"
         "- 被压的条数会说出来: `条数` 超过「单次返回条数上限」(现在是 " + std::to_string(s.itemLimit) +
         ") 时回包带 `limit_clamped:{requested,applied,max}`; 这不表示索引里只有这么多, 用 `偏移` 翻页。\n\n";
}

std::string GateOf(const OpSpec& op) {
  if (op.flags & kOpDiskGate) return "允许改磁盘";
  if (op.flags & kOpUiGate) return "允许界面操作";
  return "—";
}

std::string OpList() {
  std::string out = "## 操作清单\n\n| 名称 | 分组 | 端点 | 干什么 | 写 | 要哪个开关 |\n|---|---|---|---|---|---|\n";
  for (int i = 0; i < kOpCount; ++i) {
    const OpSpec& op = Ops()[i];
    out += "| `" + std::string(op.name) + "` | " + op.group + " | `" + op.path + "` | " + op.title + " | " +
           ((op.flags & kOpWrite) ? "是" : "否") + " | " + GateOf(op) + " |\n";
  }
  return out;
}

std::string ParamTable(const OpSpec& op) {
  picojson::value v;
  if (!op.inputSchema || !picojson::parse(v, std::string(op.inputSchema)).empty() || !v.is<picojson::object>()) {
    return std::string();
  }
  const picojson::object& o = v.get<picojson::object>();
  auto props = o.find("properties");
  if (props == o.end() || !props->second.is<picojson::object>()) return std::string();
  std::vector<std::string> required;
  auto req = o.find("required");
  if (req != o.end() && req->second.is<picojson::array>()) {
    for (const picojson::value& e : req->second.get<picojson::array>()) {
      if (e.is<std::string>()) required.push_back(e.get<std::string>());
    }
  }
  std::string out = "| 参数 (REST/中文) | MCP 键 | 类型 | 必填 | 说明 |\n|---|---|---|---|---|\n";
  for (const auto& p : props->second.get<picojson::object>()) {
    std::string type, description, enums;
    if (p.second.is<picojson::object>()) {
      const picojson::object& prop = p.second.get<picojson::object>();
      auto t = prop.find("type");
      if (t != prop.end()) type = t->second.is<std::string>() ? t->second.get<std::string>() : t->second.serialize();
      auto d = prop.find("description");
      if (d != prop.end() && d->second.is<std::string>()) description = d->second.get<std::string>();
      auto e = prop.find("enum");
      if (e != prop.end() && e->second.is<picojson::array>()) {
        for (const picojson::value& x : e->second.get<picojson::array>()) {
          if (x.is<std::string>()) enums += (enums.empty() ? "" : "|") + x.get<std::string>();
        }
      }
    }
    if (!enums.empty()) type += " (" + enums + ")";
    bool must = false;
    for (const std::string& r : required) must = must || r == p.first;
    out += "| `" + p.first + "` | `" + ArgEnglishKey(p.first) + "` | " + type + " | " + (must ? "**必填**" : "") +
           " | " + description + " |\n";
  }
  return out + "\n";
}

std::string CurlLine(const OpSpec& op, int port) {
  bool write = (op.flags & kOpWrite) != 0;
  std::string example = op.example ? op.example : "";
  std::string cmd = write ? "curl -X POST " : "curl ";
  cmd += "\"http://127.0.0.1:" + std::to_string(port) + op.path;
  if (!example.empty() && example[0] == '?') cmd += example;
  cmd += "\"";
  if (!example.empty() && example[0] == ' ') cmd += example;
  std::string out = "示例: `" + cmd + "`\n\n";
  if (write) {
    out += "(写操作要加 `-H \"X-Action: 1\"`；JSON 体用 `-d '{…}'` + `-H \"Content-Type: application/json\"`)\n\n";
  }
  return out;
}

std::string PerOp(int port) {
  std::string out = "\n## 逐个操作的参数与示例\n\n";
  for (int i = 0; i < kOpCount; ++i) {
    const OpSpec& op = Ops()[i];
    out += "### " + std::string(op.name) + " — " + op.title + "\n\n" + op.description + "\n\n";
    out += ParamTable(op);
    out += CurlLine(op, port);
  }
  return out;
}

std::string Tips() {
  return "## 给 AI 的使用建议\n\n"
         "1. 字段别猜: 先 `list_fields`。没开的字段回 `null` 并列在 `字段未开启`, 不认识的名字 (比如 `content`) 列在 "
         "`字段不认识`。搜文件正文用 SQL 列 `FileContent`。\n"
         "2. 语法别凭记忆: 写 SQL 前读 `tolvar://doc/sql`, 写 Lua 前读 `tolvar://doc/lua`。\n"
         "3. 枚举值去取, 别猜: 设置页名用 `settings_window` 的 操作=页名; 皮肤和语言用 `list_catalog`; 模式 id 用 "
         "`list_modes`; 字段和分类用 `list_fields`; 插件 id 和状态用 `list_plugins`; 某个插件的配置键用 "
         "`get_plugin_config`。\n"
         "4. `set_search` 整链替换, 空文字=取消。`追加:true` 是追加; `get_chain` 读回的链文本 `set_search` 能原样重建。\n"
         "5. 动屏幕要说、动设置要慎: 先 `get_window_state` 看, 做完用 `show_toast` 告诉用户; 临时限定范围用 "
         "`@路径:XXXX` 胶囊或 `set_scope`, 别动持久的搜索范围设置 (`run_url` 的 `scope=`); `set_settings` "
         "改的是持久状态, 先问用户; 改磁盘默认是关的。\n"
         "6. 截图在后台做, 不激活窗口: 缺省截搜索窗; `目标:\"设置窗\"` 截设置窗; `目标:\"商城窗\"` 截插件管理; "
         "REST 端点加 `&shot=1`; MCP 上是 image 内容块; 落盘要「允许截图落盘」。\n"
         "7. 聚合 SQL 看 `result_shape`、`group_count`、`aggregate_rows` 和 `table.groups`/`table.aggregate_values`, "
         "不看 `total` 和 `items`。\n"
         "8. `get_window_result` 给 `sort_source`; SQL `ORDER BY` 或 Lua exec 时 `sort_column` 和 `sort_ascending` "
         "是 `null`, 真实顺序在 `sql_order_by`。\n"
         "9. 一次一个客户端。取消用 `set_search` 给 `text:\"\"`。服务端不推进度。\n"
         "10. MCP 上是英文键, REST 上是中文键。先读 `doc/api/toc` 再取一个 `?section=`。动手前用 `get_settings` 的 "
         "`gates` 查四道闸。\n";
}

}  // namespace

std::string ApiGuideMarkdown(const std::string& mcpVersionsJson) {
  auto s = Settings();
  int port = PortInForce();
  std::string out = "# Tolvar MCP 服务 (插件 v" + std::string(kPluginVersion) +
                    ")\n\n"
                    "本机 HTTP JSON 接口, 同时是标准 MCP 服务, 分三层: 数据 (读真实的索引); 屏幕现状 (哪个窗口在搜什么、"
                    "选中了什么); 操作 (选中和打开文件、预览、改搜索词和设置、管理窗口、删改文件)。\n\n";
  out += Connect(port);
  out += Gates(*s);
  out += Protocol(*s, mcpVersionsJson);
  out += OpList();
  out += PerOp(port);
  out += Tips();
  return out;
}

}  // namespace agentgate
