// The operations as MCP tools: tools/list built from the operation table,
// tools/call through InvokeOp with the outcome packed as a tool result, and
// the replies' Chinese keys renamed to English by a one-pass text rewrite.
#include <mutex>
#include <set>
#include <unordered_map>

#include "plugins/agentgate/capture/capture.h"
#include "plugins/agentgate/mcp/mcp.h"

namespace agentgate {
namespace {

// Presents each row of Ops() as an MCP tool and turns its outcome into a tool result. A call goes
// from McpToolsCall through NormaliseArgs and InvokeOp to McpPackToolResult, which renames the
// reply's keys with TranslateReplyKeys. Schemas take the opposite view: ToolInputSchemaJson
// publishes the English argument names and mentions the Chinese ones in the descriptions. The key
// map and the set of reported keys are shared by the whole process; the map is not changed once
// built, and the set is guarded by a mutex.
struct KeyPair {
  const char* chinese;
  const char* english;
};

// Reply keys and their English names. Order carries no meaning.
const KeyPair kKeyMap[] = {
    {"ID已失效跳过", "skipped_invalid_ids"}, {"SQL排序", "sql_order_by"}, {"USN会话", "usn_session"},
    {"USN编号", "usn_number"}, {"下一步", "next_step"}, {"下标", "subscript"}, {"且", "and_op"}, {"主窗", "is_main"},
    {"主键", "primary_key"}, {"从", "from"}, {"代码", "code"}, {"令牌", "token"}, {"任务栏图标", "tray_icon"},
    {"作者", "author"}, {"侧栏宽度", "sidebar_width"}, {"修改时间", "mtime"}, {"值", "value"}, {"值清单", "values"},
    {"偏移", "offset"}, {"做了", "performed"}, {"允许操作的目录", "allowed_dirs"}, {"全局", "global"},
    {"全局设置", "global_settings"}, {"关键词偏移", "keyword_offset"}, {"关键词长度", "keyword_length"}, {"内存", "memory"},
    {"内存字节", "memory_bytes"}, {"内容", "content"}, {"写操作", "write_action"}, {"出错位置", "error_offset"},
    {"分类", "filter"}, {"分类统计", "category_stats"}, {"分组", "groups"}, {"分组数", "group_count"}, {"列", "columns"},
    {"创建时间", "ctime"}, {"删搜索词首尾空", "trim_query"}, {"别名", "alias"}, {"到", "to"}, {"剪切", "cut"},
    {"动作", "action_kind"}, {"匹配全角", "match_fullwidth"}, {"匹配关键词", "matched_keywords"},
    {"区分大小写", "case_sensitive"}, {"升序", "ascending"}, {"协议", "protocol"}, {"单次条数上限", "limit_max"},
    {"单次返回条数上限", "max_limit"}, {"危险动作确认", "confirm_dangerous"}, {"参数", "params"},
    {"参数键名", "param_keys"}, {"双击Ctrl目标", "double_ctrl_target"}, {"取到", "fetched"},
    {"变化类型", "change_type"}, {"可排序列", "sortable_columns"}, {"可见", "visible"},
    {"可选字段", "optional_fields"}, {"名称", "name"}, {"启用", "enabled"}, {"命令", "command"}, {"回复", "reply"}, {"回复截断", "reply_truncated"}, {"文字截断", "text_truncated"},
    {"回执", "receipt"}, {"图标32_png_base64", "icon32_png_base64"}, {"增删", "chip_op"},
    {"失焦行为", "deactivate_behavior"}, {"字段", "fields"}, {"字段开关", "field_switches"},
    {"字段数量", "column_count"}, {"字段未开启", "disabled_fields"}, {"字段不认识", "unknown_fields"}, {"字节", "bytes"},
    {"存在", "exists"}, {"宽度", "width"}, {"屏幕像素", "screen_rect"}, {"已加载", "loaded"},
    {"已开启字段", "enabled_fields"}, {"已执行", "executed"}, {"已写", "written_keys"},
    {"需重启生效", "needs_restart"}, {"建目录", "mkdir"}, {"引擎状态", "engine_state"}, {"当前条件", "current_query"},
    {"待取图标", "pending_icons"}, {"待同步条数", "pending_sync"}, {"徽标", "badge"}, {"总数量", "total_rows"},
    {"成员数量", "member_count"}, {"或", "or_op"}, {"截图落盘", "allow_screenshot_save"}, {"打开", "open"},
    {"详情插件", "detail_plugin"}, {"扫描进度", "scan_progress"}, {"拼音完整匹配", "pinyin_full_match"}, {"排序", "sort"},
    {"排序列", "sort_column"}, {"排序升序", "sort_ascending"}, {"排序字段", "sort_field"}, {"排序来源", "sort_source"},
    {"排除目录", "excluded_dirs"}, {"插件", "plugins"}, {"搜索模式", "search_mode"}, {"搜索设置", "search_settings"},
    {"搜索词", "query_text"}, {"搜索词为空时显示所有文件", "show_all_when_empty"}, {"操作", "action"},
    {"操作数", "action_count"}, {"支持全拼", "allow_full_pinyin"}, {"支持星号", "allow_asterisk"},
    {"支持问号", "allow_question_mark"}, {"支持首拼", "allow_initials"}, {"改磁盘", "allow_disk_write"},
    {"改磁盘类", "disk_write_ops"}, {"数据库版本", "db_version"}, {"文件", "file"}, {"文件ID", "file_id"},
    {"文件名", "file_name"}, {"文件大小", "file_size"}, {"文件夹", "folder_name"}, {"文件属性", "file_attrs"},
    {"文件总数", "total_files"}, {"文件总数含目录", "total_files_including_dirs"}, {"文件数", "file_count"},
    {"文件评分", "file_rating"}, {"文字", "text"}, {"文本", "text_body"}, {"方向", "order"},
    {"时间显示方式", "time_format"}, {"是否目录", "is_dir"}, {"显示侧栏", "show_sidebar"},
    {"显示控制按钮", "show_controls"}, {"显示状态栏", "show_statusbar"}, {"显示筛选框", "show_filterbar"}, {"最大值", "max"},
    {"最大化", "maximized"}, {"最小值", "min"}, {"最小化", "minimized"}, {"服务", "service"}, {"未命中", "unmatched"},
    {"条件", "q"}, {"条数", "limit"}, {"条目", "rows"}, {"来源", "source"}, {"查询", "query"},
    {"查询链", "query_chain"}, {"标识", "id"}, {"标题", "title"}, {"档", "dim"}, {"档案槽", "profile_slot"},
    {"模式", "modes"}, {"模板", "template"}, {"正在扫描", "scanning"}, {"正在搜索", "searching"},
    {"每窗设置", "window_settings"}, {"求和", "sum"}, {"焦点行", "focus_row"}, {"片段", "snippet"},
    {"片段截断", "snippet_truncated"}, {"版本", "version"}, {"现在的值", "current_value"}, {"用法", "usage"},
    {"界面操作", "allow_ui_ops"}, {"界面操作类", "ui_ops"}, {"皮肤", "skin"}, {"盘符", "drives"},
    {"盘类型", "drive_type"}, {"目录", "folders"}, {"目录数", "dir_count"}, {"目标", "target"}, {"看这里", "see"},
    {"示例", "example"}, {"窗口", "windows"}, {"窗口名称", "window_name"}, {"窗口操作", "window_action"},
    {"窗口矩形", "window_rect"}, {"端口", "port"}, {"端点", "endpoint"}, {"筛选分类", "filter_categories"},
    {"简介", "summary"}, {"篇", "doc"}, {"类型", "type"}, {"索引", "index"}, {"结果形态", "result_shape"},
    {"结果数", "result_count"}, {"结果行数", "result_rows"}, {"绘制引擎", "render_engine"}, {"统计", "stats"},
    {"统计列清单", "lua_stat_columns"}, {"置顶", "always_on_top"}, {"聚合", "is_aggregate"},
    {"聚合值", "aggregate_values"}, {"聚合行数", "aggregate_rows"}, {"自描述", "self_description"}, {"范围", "scope"},
    {"Tolvar", "tolvar"}, {"行", "row"}, {"行号", "row_index"}, {"表格", "table"},
    {"要改磁盘开关", "requires_disk_write"}, {"要界面操作开关", "requires_ui_ops"}, {"视图", "view"}, {"计数", "count"},
    {"设置", "settings"}, {"访问时间", "atime"}, {"语义", "semantics"}, {"语言", "language"}, {"说明", "note"},
    {"起始", "start_row"}, {"路径", "path"}, {"载荷", "payload"}, {"还有更多", "has_more"},
    {"选中数", "selected_count"}, {"选中集", "selection"}, {"递归", "recursive"},
    {"递归子目录", "recursive_subdirs"}, {"链", "ms"}, {"错误", "error"}, {"错误键", "error_key"},
    {"错误信息", "error_message"}, {"错误类型", "error_type"}, {"配置", "config"}, {"原因", "reason"},
    {"键整数", "key_int"}, {"键文本", "key_text"}, {"问", "question"}, {"闸门", "gates"}, {"限制", "row_limit"},
    {"页", "page"}, {"页面缩放", "page_zoom"}, {"项", "entries"}, {"预览", "preview"},
    {"预览宽度", "preview_width"}, {"默认选中", "default_selection"}, {"鼠标打开", "mouse_open"},
    {"数据位置", "data_in"}, {"数量", "quantity"}, {"直达详情", "direct_detail"},
    {"简繁互搜", "simplified_traditional"}, {"英文混合缩写", "mixed_english_abbrev"},
    {"同音别字容错", "homophone_tolerance"},
};

// Built on first use; C++ makes the initialisation of a local static thread-safe, so concurrent
// first calls wait for one build. If kKeyMap held the same Chinese key twice, the later row would
// win.
const std::unordered_map<std::string, std::string>& KeyMap() {
  static const std::unordered_map<std::string, std::string> map = [] {
    std::unordered_map<std::string, std::string> m;
    for (const KeyPair& p : kKeyMap) m[p.chinese] = p.english;
    return m;
  }();
  return map;
}

void AppendTool(const OpSpec& row, std::string* out) {
  *out += "{\"name\":" + JsonQuote(row.name) + ",\"title\":" + JsonQuote(row.title) +
          ",\"description\":" + JsonQuote(std::string(row.title) + " — " + row.description) +
          ",\"inputSchema\":" + ToolInputSchemaJson(row.inputSchema ? row.inputSchema : "");
  // The output schema is pasted in as raw JSON, neither parsed nor renamed, so the operation table
  // must hold valid JSON that already uses the English reply keys. A null or empty one leaves the
  // member out.
  if (row.outputSchema && *row.outputSchema) *out += std::string(",\"outputSchema\":") + row.outputSchema;
  *out += "," + ToolAnnotationsJson(row) + ",\"_meta\":{\"端点\":" + JsonQuote(row.path) +
          ",\"分组\":" + JsonQuote(row.group) + "}}";
}

}  // namespace

// An empty result means the key is not in the table; unlike TranslateReplyKeys, this lookup logs
// nothing.
std::string ReplyKeyEnglish(const std::string& key) {
  auto it = KeyMap().find(key);
  return it == KeyMap().end() ? std::string() : it->second;
}

// Renames the top-level properties and the required list to English. Text that does not parse as a
// JSON object comes back unchanged, and properties of nested schemas are not visited.
std::string ToolInputSchemaJson(const std::string& schemaText) {
  picojson::value v;
  if (!picojson::parse(v, schemaText).empty() || !v.is<picojson::object>()) return schemaText;
  picojson::object& o = v.get<picojson::object>();
  auto props = o.find("properties");
  if (props != o.end() && props->second.is<picojson::object>()) {
    picojson::object renamed;
    // The new object is filled on the side, because inserting into the map being walked could make
    // the loop meet its own additions. Two properties with the same English name would collapse
    // into one, the later in key order.
    for (auto& p : props->second.get<picojson::object>()) {
      std::string english = ArgEnglishKey(p.first);
      picojson::value value = p.second;
      // Only a property whose name really changes gets the note about its Chinese key, added after
      // any existing description. If ArgEnglishKey turns 条数 into limit, the client sees limit,
      // with 条数 named in its description.
      if (english != p.first && value.is<picojson::object>()) {
        picojson::object& prop = value.get<picojson::object>();
        auto d = prop.find("description");
        std::string text = d != prop.end() && d->second.is<std::string>() ? d->second.get<std::string>() : "";
        if (!text.empty()) text += " ";
        prop["description"] = picojson::value(text + "（亦收中文键「" + p.first + "」）");
      }
      renamed[english] = value;
    }
    props->second = picojson::value(renamed);
  }
  auto req = o.find("required");
  if (req != o.end() && req->second.is<picojson::array>()) {
    for (picojson::value& e : req->second.get<picojson::array>()) {
      // The same function renames both places, so each required name still matches its property;
      // renaming only one would demand an argument the schema does not define.
      if (e.is<std::string>()) e = picojson::value(ArgEnglishKey(e.get<std::string>()));
    }
  }
  return v.serialize();
}

// Returns a bare member without surrounding braces, which AppendTool places between its own
// members. The hints come from the row's flags: kOpWrite decides readOnly, which also serves as
// the idempotent hint, and kOpDiskGate decides destructive.
std::string ToolAnnotationsJson(const OpSpec& row) {
  bool readOnly = !(row.flags & kOpWrite);
  bool destructive = (row.flags & kOpDiskGate) != 0;
  std::string name = row.name;
  // This hint depends on the operation's name, not on a flag, so renaming either operation in the
  // table would silently turn it off.
  bool openWorld = name == "open_item" || name == "run_url";
  auto b = [](bool on) { return on ? "true" : "false"; };
  return "\"annotations\":{\"title\":" + JsonQuote(row.title) + ",\"readOnlyHint\":" + b(readOnly) +
         ",\"destructiveHint\":" + b(destructive) + ",\"idempotentHint\":" + b(readOnly) +
         ",\"openWorldHint\":" + b(openWorld) + "}";
}

std::string McpToolsList() {
  std::string out = "{\"tools\":[";
  for (int i = 0; i < kOpCount; ++i) {
    if (i) out += ",";
    AppendTool(Ops()[i], &out);
  }
  return out + "]}";
}

// A failed operation does not throw here or become a JSON-RPC error: its status goes to *status,
// if given, and its text into an ordinary result marked isError.
std::string McpToolsCall(const OpSpec* op, const picojson::object& arguments, int* status) {
  std::map<std::string, picojson::value> input(arguments.begin(), arguments.end());
  Args args = NormaliseArgs(op, input, false);
  std::string reply, error;
  int st;
  {
    // The inner block limits the scope object to the operation itself; it is destroyed before the
    // reply is packed.
    FileSaveScope scope(true);  // MCP requests are JSON posts, which a web page cannot send across sites
    st = InvokeOp(op, args, &reply, &error);
  }
  if (status) *status = st;
  return McpPackToolResult(st, reply, error);
}

// From status 400 upwards the body is dropped and only errorText is sent, with a fixed word when
// that is empty. Below 400 errorText is ignored.
std::string McpPackToolResult(int status, const std::string& body, const std::string& errorText) {
  if (status >= 400) {
    return "{\"content\":[{\"type\":\"text\",\"text\":" + JsonQuote(errorText.empty() ? "失败" : errorText) +
           "}],\"isError\":true}";
  }
  bool isObject = false;
  // An empty body is shown as {} in the text block but yields no structuredContent, since isObject
  // stays false.
  std::string text = body.empty() ? "{}" : body;
  std::string image;
  if (!body.empty()) {
    picojson::value v;
    // Only a JSON object is translated and repeated as structuredContent. An array or plain text
    // goes out in the text block as it came.
    if (picojson::parse(v, body).empty() && v.is<picojson::object>()) {
      isObject = true;
      picojson::object& o = v.get<picojson::object>();
      auto shot = o.find("shot");
      if (shot != o.end() && shot->second.is<picojson::object>()) {
        picojson::object& s = shot->second.get<picojson::object>();
        auto b64 = s.find("base64");
        if (b64 != s.end() && b64->second.is<std::string>()) {
          // The copy must come before the erase, which destroys the string and invalidates b64.
          image = b64->second.get<std::string>();
          s.erase(b64);
          s["说明"] = picojson::value("PNG 已作为 image 内容块随本结果给出, 不在文本里");
          // Serialising again is what keeps the image data out of the text; without it the base64
          // would be sent twice more, in the text block and in structuredContent.
          text = v.serialize();
        }
      }
      // Translation follows the screenshot step so that the 说明 key just added is renamed too, to
      // note.
      text = TranslateReplyKeys(text);
    }
  }
  // The same text is used twice: quoted as a string inside the content block here, and unquoted as
  // a JSON value in structuredContent below.
  std::string out = "{\"content\":[{\"type\":\"text\",\"text\":" + JsonQuote(text) + "}";
  if (!image.empty()) out += ",{\"type\":\"image\",\"data\":" + JsonQuote(image) + ",\"mimeType\":\"image/png\"}";
  out += "]";
  if (isObject) out += ",\"structuredContent\":" + text;
  return out + "}";
}

// Works on the raw text, so number formats, spacing and member order survive as they were. In
// {"条数":5} the quoted part is followed by a colon and found in the map, giving {"limit":5}.
std::string TranslateReplyKeys(const std::string& jsonText) {
  const std::unordered_map<std::string, std::string>& map = KeyMap();
  std::string out;
  out.reserve(jsonText.size());
  size_t n = jsonText.size(), pos = 0;
  while (pos < n) {
    if (jsonText[pos] != '"') {
      out += jsonText[pos++];
      continue;
    }
    size_t end = pos + 1;
    while (end < n && jsonText[end] != '"') end += jsonText[end] == '\\' ? 2 : 1;
    // A quote without a partner is copied as an ordinary character. The step of 2 over a backslash
    // can carry end past n, which this test also catches.
    if (end >= n) {
      out += jsonText[pos++];
      continue;
    }
    size_t after = end + 1;
    while (after < n && (jsonText[after] == ' ' || jsonText[after] == '\t' || jsonText[after] == '\r' ||
                         jsonText[after] == '\n')) {
      ++after;
    }
    // A colon after the closing quote is what marks a key. For a value only the opening quote is
    // copied and the scan goes on inside it; an escaped quote met there runs on to the value's own
    // closing quote, which no colon follows, so text that looks like a key inside a value is not
    // renamed.
    if (after >= n || jsonText[after] != ':') {
      out += jsonText[pos++];
      continue;
    }
    std::string key = jsonText.substr(pos + 1, end - pos - 1);
    // Pure ASCII keys skip the lookup and the report. A mixed key such as SQL排序 contains bytes of
    // 0x80 and above, so it is looked up.
    bool ascii = true;
    for (unsigned char c : key) ascii = ascii && c < 0x80;
    auto it = ascii ? map.end() : map.find(key);
    if (it != map.end() && !it->second.empty()) {
      out += JsonQuote(it->second);
    } else {
      if (!ascii && it == map.end()) ReportUnmappedKey(key);
      // The key is copied with its quotes exactly as it stood, escapes included. Any space before
      // the colon is left to the main loop in both cases.
      out.append(jsonText, pos, end - pos + 1);
    }
    pos = end + 1;
  }
  return out;
}

void ReportUnmappedKey(const std::string& key) {
  if (key.size() > kMaxReportedKeyBytes) return;
  static std::mutex mutex;
  // Allocated once and not freed, so the set stays usable even while the process is destroying its
  // statics.
  static auto* reported = new std::set<std::string>();
  bool fresh = false;
  {
    std::lock_guard<std::mutex> lock(mutex);
    // Agents choose some keys (unknown field names): the set stays small.
    if (reported->size() < kMaxReportedKeys) fresh = reported->insert(key).second;
  }
  // Logging happens after the lock is released, so a slow log does not hold up other threads
  // reporting keys.
  if (fresh) HostLog(2, "MCP 回包有未登记的中文键, 请在 kKeyMap 补英文名: " + key);
}

}  // namespace agentgate
