// The search syntax guide: wildcards, capsules of the condition chain, SQL,
// Lua, multi-stage and content search, with the enabled fields, categories
// and sortable columns read from the engine on each request.
#include "plugins/agentgate/core/core.h"
#include "plugins/agentgate/docs/docs.h"

namespace agentgate {
namespace {

std::string Or(const char* text, const char* fallback) { return text && *text ? std::string(text) : fallback; }

std::string LiveLists() {
  zem_engine* e = Engine();
  if (!e) return std::string();
  std::string out = "```json\n\"已开启字段\": " + Or(zem_db_GetEnabledFields(e), "[]") +
                    "\n```\n\n"
                    "> 没开的可选字段 (大小、修改时间、评分、别名、属性、创建时间、访问时间) 在 SQL 和结果里都不可用, "
                    "要在索引设置里打开。\n\n";
  zem_result* r = zem_result_Create(e);
  if (!r) return out;
  std::string filters = Or(zem_result_GetAllFilter(r), "[]");
  std::string sorts = Or(zem_result_GetAllSortFieldArray(r), "[]");
  zem_result_Destroy(r);
  out += "筛选分类（`@分类:` 与 `search_files` 的 分类 参数吃的值）:\n\n```json\n" + filters + "\n```\n\n";
  out += "可排序列:\n\n```json\n" + sorts + "\n```\n\n";
  return out;
}

}  // namespace

std::string SyntaxGuideMarkdown() {
  std::string out =
      "# Tolvar 检索语法 (字段与分类=本机现采)\n\n"
      "同一套实现有两个入口: 用户看得见的搜索框查询链 (`set_search`、`toggle_chip`、`set_scope`), 和直接查询 "
      "(`search_files`, 跑在插件自己的结果对象上, 不打扰用户)。\n\n"
      "## 一、通配符/关键词（默认档）\n\n"
      "- 空格 = 且, `|` = 或, `*` 和 `?` 是通配符 (可在设置里关掉)。\n"
      "- 例: `报告 2024`、`*.log|*.txt`、`微信`, 都按子串匹配。\n\n"
      "## 二、条件链胶囊 `@档:值`（写进 `set_search` 的 文字 里）\n\n"
      "例 `@分类:视频 @修改时间:昨天 报告`。一颗胶囊里用 `|` 连几个值是或, 每一档只留一颗胶囊 (两颗会且成空结果)。"
      "常用档: `分类` `扩展名` `文件名` `路径` `修改时间` `创建时间` `访问时间` `大小` `属性` `评分` `别名` `首字母` "
      "`排序` `分组` `统计` `一句话`; 时间档吃大白话 (`昨天`/`本周`/`3天前`/`2024年5月`), 大小档吃 `>100M`/`10-100M`。\n\n"
      "## 三、SQL（`类型=sql`，必须是完整 SELECT）\n\n"
      "- 表名 `alltable`, 列名不分大小写, 也收中文别名。\n"
      "- 全部 27 列: `ID/ParentID/FileNumber/Path/FName/FNameNoExt/Ext/ParentName/ParentPath/RootDir/AnyParent/FileType/"
      "IsDir/Depth/ChildFileCount/ChildDirCount/TreeFileCount/TreeDirCount/TreeItemCount/Size/CreateTime/ModTime/"
      "AccessTime/Score/Fattr/Alias/FileContent`。\n"
      "- 没有这些列: `Name/ModifyTime/Attributes/Rating/Content/FDrive/FDir`; 对应的是 `FName/ModTime/Fattr/Score/"
      "FileContent/RootDir/ParentPath`。\n"
      "- 列名写错时引擎报的是 \"不支持的 SQL 功能\" 一类错误, 先怀疑列名。\n"
      "- 完整的 SQL 指南: `tolvar://doc/sql`。\n"
      "- 字符串常量用单引号。\n"
      "- `DISTINCT` 不收; 用 `GROUP BY`, 看 `group_count`。\n"
      "- 下面的现采清单说了算: 哪些可选列开着以它为准。\n\n";
  out += LiveLists();
  out +=
      "## 四、Lua（`类型=lua` 逐文件谓词 / `类型=lua_exec` 脚本即程序）\n\n"
      "完整规则读 `tolvar://doc/lua`。过滤模式每个文件返回一个布尔; 执行模式脚本自己走 db 表, 返回 id 数组。"
      "统计列来自 `ai.row`/`row` 函数, 列在 `统计列清单`。\n\n"
      "## 五、多重搜索（`类型=multi`）\n\n"
      "例 `[{\"搜索模式\":\"通配符\",\"搜索词\":\"报告\"},{\"搜索模式\":\"SQL\",\"搜索词\":\"SELECT ...\"}]`。"
      "每一段在上一段的结果里再筛, 段的先后就是含义, 不受查询链各档优先级影响。\n\n"
      "## 六、内容搜索（搜正文）\n\n"
      "- SQL 里引用 `FileContent` 会读文件正文, 慢, 例 `SELECT FName FROM alltable WHERE FileContent ~ '关键词'`。\n"
      "- `search_files` 给 `片段=true` 附上命中行的上下文。\n"
      "- 收窄 `范围` 会快很多。\n\n"
      "## 七、给 AI 的坑位提醒\n\n"
      "- 索引是快照加 USN 实时同步: 用 `get_file` 的 `exists` 核对, `total` 会漂。\n"
      "- 窗口的搜索模式是会留着的状态, 切了才变: 往 sql 模式的窗口里送通配词会被当 SQL 跑; 先看 "
      "`get_window_state`, 并传 `mode`。\n"
      "- `total` 是命中数, `items` 是一页: 用 `偏移` 翻页, 被压条数看 `limit_clamped`。\n"
      "- 聚合是另一种形状: `total=null`、`items=[]`, 答案在 `table.groups` 或 `table.aggregate_values`, 配 "
      "`group_count`/`aggregate_rows`; items 和 table 只出其一, MCP 上看 `data_in`, REST 上看 `数据位置`, "
      "从不给全零的空壳。\n"
      "- URL 里的中文参数要百分号编码 (`curl -G --data-urlencode`), 或者用 POST JSON 体。\n";
  return out;
}

std::string LiveStateJson() {
  std::string stats, windows, error;
  int status = 500;
  if (const OpSpec* op = FindOpByName("get_stats")) status = InvokeOp(op, Args(), &stats, &error);
  if (status != 200) stats.clear();
  if (status == 200) {
    if (const OpSpec* op = FindOpByName("list_windows")) {
      if (InvokeOp(op, Args(), &windows, &error) >= 400) windows.clear();
    }
  }
  auto s = Settings();
  auto b = [](bool on) { return on ? "true" : "false"; };
  std::string out = "{\"索引\":" + (stats.empty() ? std::string("{}") : stats);
  if (!windows.empty()) out += ",\"窗口\":" + windows;
  out += std::string(",\"闸门\":{\"界面操作\":") + b(s->allowUi) + ",\"改磁盘\":" + b(s->allowDisk) +
         ",\"截图落盘\":" + b(s->allowShotSave) + ",\"危险动作确认\":" + b(s->confirmDanger) + "}}";
  return out;
}

}  // namespace agentgate
