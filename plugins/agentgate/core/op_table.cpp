// The operation table: the forty operations every front end works from (REST
// paths, /call, the catalogue, the MCP tools), and the English aliases of the
// argument keys. The order of the rows is visible to agents.
#include <cstring>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {

// With no bits set, neither gate test in InvokeOp can hold, so such an operation runs even while
// both settings are off, and FindOpByPath counts it as the non-POST side of its path. A row
// belongs here only if its handler needs neither gate.
constexpr uint32_t kRead = 0;
// The combination shared by most rows that act on windows, capsules and settings. Rows with
// another one spell it in hex (0x5, 0x6, 0xb, 0xf), so changing this constant moves only the rows
// that use its name. The bits are read through kOpWrite, kOpUiGate and kOpDiskGate; a change to
// those masks has to be carried into all of these numbers.
constexpr uint32_t kUiWrite = 0x7;

// Result schema of get_stats. Nothing is marked required and additionalProperties is true, so a
// reply that leaves a field out or adds a new one still conforms; a listed field that changes its
// type does not.
const char* const kStatsOut =
    R"J({"type":"object","additionalProperties":true,"properties":{"total_files":{"type":"integer"},"total_files_including_dirs":{"type":"integer"},"memory":{"type":"string"},"memory_bytes":{"type":"integer"},"engine_state":{"type":"integer"},"scanning":{"type":"boolean"},"searching":{"type":"boolean"},"scan_progress":{"type":"number"},"db_version":{"type":"number"},"pending_sync":{"type":"integer"},"pending_icons":{"type":"integer"},"enabled_fields":{"type":"array"},"drives":{"type":"array"},"excluded_dirs":{"type":"array"},"gates":{"type":"object"},"usage":{"type":"string"}}})J";
// total and table admit null beside their usual type, because an SQL aggregate has no file total
// (total is null, items is empty, the answer is in the table) and other searches may come without
// a table. Narrowing either to a single type would make such replies break their own schema.
// data_in is limited to the names of the two places that can hold the rows.
const char* const kSearchOut =
    R"J({"type":"object","additionalProperties":true,"properties":{"total":{"type":["integer","null"]},"elapsed":{"type":"number"},"count":{"type":"integer"},"offset":{"type":"integer"},"type":{"type":"string"},"skipped_invalid_ids":{"type":"integer"},"disabled_fields":{"type":"array"},"unknown_fields":{"type":"array"},"has_more":{"type":"boolean"},"items":{"type":"array","items":{"type":"object"}},"table":{"type":["object","null"]},"data_in":{"type":"string","enum":["table","items"]},"result_shape":{"type":"string"},"group_count":{"type":"integer"},"aggregate_rows":{"type":"integer"},"note":{"type":"string"},"limit_clamped":{"type":"object"}}})J";
// The listed properties of a window are optional and the inner object is open as well, so one
// schema covers both forms of list_windows: the short one with tokens and names that 详细=false asks
// for, and the detailed one with view, search text, rectangle and more.
const char* const kWindowsOut =
    R"J({"type":"object","additionalProperties":true,"properties":{"windows":{"type":"array","items":{"type":"object","additionalProperties":true,"properties":{"token":{"type":"number"},"name":{"type":"string"},"is_main":{"type":"boolean"},"type":{"type":"string"}}}},"note":{"type":"string"}}})J";
// The three objects are left open, without the names or types of single settings, so a new setting
// needs no change here. A caller learns the keys from the reply itself.
const char* const kSettingsOut =
    R"J({"type":"object","additionalProperties":true,"properties":{"window_settings":{"type":"object"},"global_settings":{"type":"object"},"gates":{"type":"object"}}})J";

// For operations that take nothing. AllowedArgKeys finds no property to add, so CheckUnknownArgs
// refuses whatever the caller sends apart from the four names it lets through everywhere.
const char* const kNoArgs = R"J({"type":"object","properties":{}})J";
// The J in the raw string's delimiter matters: the description ends in a parenthesis followed by a
// quote, which would close a plain R"( literal in the middle of the JSON. Schema text in this
// table may therefore hold anything but the sequence )J followed by a quote.
const char* const kWindowOnly = R"J({"type":"object","properties":{"窗口":{"type":"integer","description":"窗口令牌, 0 = 主窗 (缺省)"}}})J";

// The array is not const because SetOpHandler fills in the handlers, which start as the nullptr
// before each row's last field. Its size is fixed by kOpCount: a row too many does not compile,
// while a row too few leaves an entry at the end without a name, which the lookups below would
// still compare. The schema is more than documentation, since AllowedArgKeys takes the accepted
// keys from it. Two rows may share a path, as get_settings and set_settings do, if just one of
// them carries kOpWrite; otherwise FindOpByPath cannot reach the second.
OpSpec kOps[kOpCount] = {
    {"get_stats", "/stats", "索引与引擎实况", "数据检索",
     "本机索引的实况: 文件总数, 内存占用, 引擎状态, 扫描进度, 已开启的字段, 盘符, 排除目录和当前闸门开关。被问到本机有多少文件时先调它。",
     kNoArgs, "", kRead, nullptr, kStatsOut},
    {"list_fields", "/fields", "可用字段与分类", "数据检索",
     "索引真正存了哪些字段 (开/关), 有哪些筛选分类, 哪些列可排序, 当前搜索选项 (与/或, 通配开关)。写 SQL 或 Lua 前先问一次: 关掉的字段不能引用。",
     kNoArgs, "", kRead, nullptr, nullptr},
    {"search_files", "/search", "检索文件", "数据检索",
     "在本机索引上跑一条查询, 返回真实数据, 不动用户的窗口。类型: wildcard, regex, sql, lua, lua_exec, multi。可要字段 (路径, 大小, 时间, 属性, 别名, 评分…), 偏移+条数分页, 分类, 正文片段, 聚合表格和分类统计。数字从不编造: 没开启的字段给 null 并列进 字段未开启, 不认识的字段给 null 并列进 字段不认识; 条数超过插件上限时回报 limit_clamped。SQL 聚合另有形状: total 为 null, items 为空, 答案在 表格 里。表格 只对 sql、multi 和聚合有用; SQL 的 SELECT * 不出表格行 (引擎只对写出的列给表格), 结果在 items。范围逐条检查, 目录不存在整条拒绝; 分类只管这一次查询; SQL DISTINCT 拒绝, 请改用 GROUP BY; 要取消正在跑的搜索, 给 set_search 一个空文字。",
     R"J({"type":"object","properties":{"条件":{"type":"string","description":"搜索词、正则、SQL、Lua 脚本; multi 时为阶段数组"},"类型":{"type":"string","enum":["wildcard","regex","sql","lua","lua_exec","multi"],"description":"缺省 wildcard"},"链":{"type":"array","description":"multi 的阶段数组; 空时用 条件"},"范围":{"type":["array","string","object"],"description":"限定到目录 (绝对路径)"},"分类":{"type":"string","description":"文件分类, 缺省全部"},"条数":{"type":"integer","description":"每页条数, 缺省 50"},"偏移":{"type":"integer","description":"从第几条起, 缺省 0"},"字段":{"type":"string","description":"缺省 path,dir,size,mtime,ext"},"片段":{"type":"boolean","description":"true = 附正文命中片段"},"统计":{"type":"boolean","description":"true = 附分类计数"},"表格":{"type":"boolean","description":"true = sql/multi/聚合的结果放进 表格"},"超时毫秒":{"type":"integer","description":"等引擎的上限"}},"required":["条件"]})J",
     "?条件=报告&条数=20", kRead, nullptr, kSearchOut},
    {"get_file", "/file", "取单个条目档案", "数据检索",
     "按 文件ID 或绝对路径取一个条目的全部档案 (路径, 大小, 时间, 属性, 别名…), 可附 32px 图标。",
     R"J({"type":"object","properties":{"文件ID":{"type":"integer"},"路径":{"type":"string"},"字段":{"type":"string","description":"省略 = 全给"},"图标":{"type":"boolean","description":"true = 附 32px 图标 base64"}}})J",
     R"J(?路径=D:\报告.pdf)J", kRead, nullptr, nullptr},
    {"list_children", "/children", "列目录子项", "数据检索",
     "列出一个目录 (按 文件ID 或路径) 的子项, 可递归, 按 偏移+条数 分页。",
     R"J({"type":"object","properties":{"文件ID":{"type":"integer"},"路径":{"type":"string"},"递归":{"type":"boolean"},"条数":{"type":"integer"},"偏移":{"type":"integer"},"字段":{"type":"string"}}})J",
     R"J(?路径=D:\报告)J", kRead, nullptr, nullptr},
    {"list_windows", "/windows", "列窗口", "屏幕现状",
     "程序的全部窗口: 各个搜索窗 (令牌, 名称 = 档案名而不是系统标题, 是否主窗, 视图, 搜索词, 结果数, 选中数, 可见/最小化/最大化, 屏幕矩形, 整条查询链), 外加设置窗和插件商城两个单例 (打开与否; 它们没有令牌)。先在这里拿令牌, 再对某一窗下手。",
     R"J({"type":"object","properties":{"详细":{"type":"boolean","description":"false = 只给令牌与名字, 快"}}})J",
     "", kRead, nullptr, kWindowsOut},
    {"get_window_state", "/state", "看某一窗现在什么状况", "屏幕现状",
     "一个窗口在屏幕上的状况 (搜索词, 查询链, 结果数, 选中, 视图, 预览开合与宽度, 窗口矩形, 皮肤, 语言)。改动之前先看用户在看什么。",
     kWindowOnly, "", kRead, nullptr, nullptr},
    {"get_window_result", "/result", "读某一窗的结果集", "屏幕现状",
     "列表此刻显示的行, 按屏幕顺序: 行号, ID, 路径和要的字段, 是否选中, 排序状态, 当前分类和状态栏总数。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"条数":{"type":"integer"},"偏移":{"type":"integer"},"字段":{"type":"string"},"片段":{"type":"boolean","description":"true = 每行附内容搜索命中片段 (需窗口当前是搜正文的结果)"}}})J",
     "", kRead, nullptr, nullptr},
    {"get_selection", "/selection", "读选中集", "屏幕现状",
     "用户在某一窗里选中了哪些文件 (ID, 路径和要的字段); 选中数恒为全量。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"条数":{"type":"integer","description":"最多回传几条 (选中数恒全量)"},"字段":{"type":"string"}}})J",
     "", kRead, nullptr, nullptr},
    {"get_settings", "/settings", "读设置", "外观与设置",
     "一个窗口的设置 (视图, 缩放, 皮肤, 预览, 侧栏, 置顶, 语言, 搜索模式…), 进程级设置和插件闸门。",
     kWindowOnly, "", kRead, nullptr, kSettingsOut},
    {"get_chain", "/chain", "读查询链", "屏幕现状",
     "查询链的白话写法 (如 \"@分类:视频 @修改时间:昨天 报告\"); 原样喂回 set_search 就能重建同样的胶囊, 可用来存常用查询或在窗口间复制。",
     kWindowOnly, "", kRead, nullptr, nullptr},
    {"list_modes", "/modes", "列搜索模式", "查询与胶囊",
     "某一窗可见的搜索模式: 标识, 名称, 简介, 类型, 模板, 来源 (用户或某个插件)。",
     kWindowOnly, "", kRead, nullptr, nullptr},
    {"list_plugins", "/plugins", "列插件", "提示与集成",
     "已登记的插件: 标识, 名称, 版本, 作者, 简介, 类型, 是否启用, 是否已加载。",
     kNoArgs, "", kRead, nullptr, nullptr},
    {"plugin_enable", "/plugin-enable", "启用或禁用一个插件", "提示与集成",
     "启用或禁用一个插件 (按标识, 即目录名), 结果立即落盘; 禁用自己会让这个服务停止。",
     R"J({"type":"object","properties":{"标识":{"type":"string","description":"插件 id (目录名)"},"启用":{"type":"boolean"}},"required":["标识","启用"]})J",
     R"J( -H 'X-Action: 1' -d '{"标识":"querysmith","启用":false}')J", 0x5, nullptr, nullptr},
    {"get_plugin_config", "/plugin-config", "读一个插件的配置", "提示与集成",
     "一个插件清单里声明的每个配置键和它当前生效的值 (字符串); 密钥项的值不外给。",
     R"J({"type":"object","properties":{"标识":{"type":"string","description":"插件 id (目录名)"}},"required":["标识"]})J",
     "?标识=agentgate", 0x6, nullptr, nullptr},
    {"set_plugin_config", "/plugin-config", "改一个插件的配置", "提示与集成",
     "一次写一个插件的若干键值。值用字符串 (布尔和整数也收)。一个未声明的键或一个不合格的值整批拒绝, 什么都不写; 回复指出是哪个键和原因。先用 get_plugin_config 现取键名, 不要猜。",
     R"J({"type":"object","properties":{"标识":{"type":"string","description":"插件 id (目录名)"},"设置":{"type":"object","description":"{\"键\":\"值\",…} 键名以 get_plugin_config 现取为准"}},"required":["标识","设置"]})J",
     R"J( -H 'X-Action: 1' -d '{"标识":"agentgate","设置":{"单次返回条数上限":"200"}}')J", kUiWrite, nullptr, nullptr},
    {"list_catalog", "/catalog", "列皮肤与语言", "外观与设置",
     "可切换的皮肤名和界面语言。换外观走 set_settings 的 皮肤 和 语言 键, 名字必须来自这里: 未知名整批拒绝。",
     kNoArgs, "", kRead, nullptr, nullptr},
    {"get_doc", "/text", "取说明正文", "提示与集成",
     "一篇文档的全文: api 本接口的操作清单, api/toc 其分节目录, syntax 搜索语法 (含此刻可用的字段和分类), sql 引擎内置 SQL 指南, lua 引擎内置 Lua 提示集, filter 文件分类词典。写 SQL 或 Lua 之前先取对应的一篇, 不要凭记忆猜语法。",
     R"J({"type":"object","properties":{"篇":{"type":"string","enum":["api","api/toc","syntax","sql","lua","filter"]}}})J",
     "?篇=syntax", kRead, nullptr, nullptr},
    {"take_screenshot", "/shot", "截窗口画面", "屏幕现状",
     "在后台截一个窗口当前的画面 (PNG): 不激活窗口, 不抢焦点。shot=1 回 base64 (MCP 侧变成图片块); 写文件要 shot=file, shot_path, 请求头 X-File-Save: 1 和插件设置「允许截图落盘」, 只写 .png, 已有文件从不覆盖。目标=设置窗/商城窗 截对应单例 (先打开它)。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"目标":{"type":"string","enum":["搜索窗","设置窗","商城窗"],"description":"缺省 搜索窗 (按 窗口 令牌); 设置窗/商城窗 = 截对应单例"},"shot":{"type":"string","enum":["1","file"],"description":"1=base64 内嵌 (默认), file=写文件"},"shot_path":{"type":"string","description":"shot=file 的保存路径"}}})J",
     "", kRead, nullptr, nullptr},
    {"read_clipboard", "/clipboard", "读剪贴板文字", "文件与剪贴板",
     "剪贴板上的纯文字, 用户刚按 Ctrl+C 复制了路径时有用。", kNoArgs, "", kRead, nullptr, nullptr},
    {"set_search", "/query", "改搜索框并搜索 (缺省整链替换)", "查询与胶囊",
     "改某一窗的搜索框并搜索。缺省整链替换: 旧胶囊先全部去掉, 两次不同的查询不会相与成空。空文字取消之前的搜索 (连还在跑的慢查询)。文字可含整条链 (@分类:视频 @修改时间:昨天 报告), 宿主按手打规则拆成胶囊; 临时范围写成 @路径:XXXX 而不是改用户设置。模式可为 wildcard, regex, sql, lua 或自定义模式名。追加=true 保留旧胶囊; 只改一颗胶囊用 toggle_chip。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"文字":{"type":"string","description":"整条查询, 含 @档:值 胶囊写法; 空串 = 清空整链 = 取消之前的搜索; 缺省 = 只换模式"},"模式":{"type":"string","description":"wildcard|regex|sql|lua 或自定义模式名"},"执行":{"type":"boolean","description":"false = 只填不搜 (默认 true)"},"追加":{"type":"boolean","description":"true = 往现链追加 (旧胶囊存活); 缺省 false = 整链替换"}}})J",
     R"J( -H 'X-Action: 1' -d '{"窗口":0,"文字":"@分类:视频 昨晚"}')J", kUiWrite, nullptr, nullptr},
    {"settings_window", "/settings-win", "设置窗操作 (打开/切页/关闭/查询)", "外观与设置",
     "打开或提起设置窗 (可直达某页), 切页, 关闭, 查它开没开在哪页, 或列出页名。",
     R"J({"type":"object","properties":{"操作":{"type":"string","enum":["打开","切页","关闭","查","页名"],"description":"缺省 打开"},"页":{"type":"string","description":"分类中文短名 (打开/切页 用); 先 操作=页名 现取可用名"}}})J",
     R"J( -H 'X-Action: 1' -d '{"操作":"打开","页":"外观"}')J", kUiWrite, nullptr, nullptr},
    {"market_window", "/market-win", "插件商城窗操作 (打开/直达详情/关闭/查询)", "外观与设置",
     "打开或提起插件商城窗, 直达某个插件的详情页 (同用户点它的卡片), 关闭, 或查它开没开和在看哪个插件。",
     R"J({"type":"object","properties":{"操作":{"type":"string","enum":["打开","关闭","查"],"description":"缺省 打开"},"标识":{"type":"string","description":"插件 id; 打开时给了 = 直达该插件详情页 (未知 id 会整条拒绝, 先 list_plugins 现取)"}}})J",
     R"J( -H 'X-Action: 1' -d '{"操作":"打开","标识":"agentgate"}')J", kUiWrite, nullptr, nullptr},
    {"toggle_chip", "/chip", "增删一颗胶囊的值", "查询与胶囊",
     "对一颗胶囊加, 去, 替换或查一个值。一颗胶囊里的多个值是「或」: 先后点两个分类得到它们的并集。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"档":{"type":"string","description":"档别名, 与手打 @档: 同一张识别表 (忽略大小写)"},"值":{"type":"string","description":"多值用 | 连写"},"增删":{"type":"string","enum":["切换","加","去","替换","查"],"description":"缺省 切换; 替换=整颗换掉, 查=只看不改"}},"required":["档"]})J",
     R"J( -H 'X-Action: 1' -d '{"档":"分类","值":"视频"}')J", kUiWrite, nullptr, nullptr},
    {"set_scope", "/scope", "限定搜索到一组目录", "查询与胶囊",
     "把某一窗的搜索限定到一组目录 (一颗目录胶囊) 并重搜; 不存在的目录跳过。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"目录":{"type":"array","items":{"type":"string"},"description":"绝对路径数组; 不存在的条目跳过"}},"required":["目录"]})J",
     R"J( -H 'X-Action: 1' -d '{"目录":["D:\\下载"]}')J", kUiWrite, nullptr, nullptr},
    {"select_items", "/select", "点文件 / 滚动 / 展开", "列表与预览",
     "在用户屏幕上选行: 替换, 追加, 移除, 清空, 全选 (按文件ID 或绝对路径), 区间 (行号), 移动 (步长或跳到首末, 同方向键/翻页/Home/End), 或展开 SQL 聚合树的分组行。缺省把目标滚进视口并刷新预览, 同用户点击。行号是当前显示顺序, 重排后指向别的文件, 所以优先用 ID。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"操作":{"type":"string","enum":["替换","追加","移除","清空","全选","区间","移动","展开"],"description":"缺省 替换"},"文件ID":{"type":"array","items":{"type":"integer"}},"路径":{"type":"array","items":{"type":"string"},"description":"按绝对路径寻址 (宿主现查索引换成 ID)"},"行":{"type":"integer","description":"区间/展开的首行 (0基)"},"行到":{"type":"integer"},"步长":{"type":"integer","description":"移动: ±行数, ±10≈翻页"},"跳到":{"type":"string","enum":["首","末"]},"扩选":{"type":"boolean","description":"移动时 = Shift+方向键那样从锚点扩选"},"滚动":{"type":"boolean","description":"缺省 true = 滚进视口"},"聚焦列表":{"type":"boolean","description":"缺省 true = 视同用户导航过列表 (Ctrl+A/C 归列表)"},"ID上限":{"type":"integer"}}})J",
     R"J( -H 'X-Action: 1' -d '{"路径":["D:\\a.pdf"]}')J", kUiWrite, nullptr, nullptr},
    {"open_item", "/open", "打开 / 定位 / 属性", "列表与预览",
     "对一个条目做用户在列表里做的事: 打开 (双击/回车), 定位到资源管理器 (Ctrl+回车), 属性 (Alt+回车)。按 文件ID 或绝对路径寻址。打开可执行或脚本扩展名受「危险动作要确认」约束 (开时弹框问用户, 关时 403), 因为文件名可能夹带提示注入; 目录和定位不受约束。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"文件ID":{"type":"integer"},"路径":{"type":"string"},"动作":{"type":"string","enum":["打开","定位","属性"],"description":"缺省 打开"}}})J",
     R"J( -H 'X-Action: 1' -d '{"动作":"定位","路径":"D:\\a.pdf"}')J", kUiWrite, nullptr, nullptr},
    {"set_preview", "/preview", "预览面板开合与目标", "列表与预览",
     "打开或关闭预览面板 (同 F4), 设宽度, 或把目标换成某个文件 (即选中它: 预览总跟着选中)。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"打开":{"type":"boolean"},"宽度":{"type":"integer","description":"像素 (宿主按可用宽收敛)"},"文件ID":{"type":"integer"},"路径":{"type":"string"}}})J",
     R"J( -H 'X-Action: 1' -d '{"打开":true,"宽度":420}')J", kUiWrite, nullptr, nullptr},
    {"set_settings", "/settings", "改设置 (即时生效+落盘)", "外观与设置",
     "改一个窗口的设置 (设置) 或进程级设置 (全局), 即时生效并落盘; 一批里有一个键不合格整批不改。键名和取值先用 get_settings 与 list_catalog 现取。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"设置":{"type":"object","description":"每窗设置键值对"},"全局":{"type":"object","description":"进程级设置键值对"}}})J",
     R"J( -H 'X-Action: 1' -d '{"设置":{"皮肤":"dark","视图":"details"}}')J", kUiWrite, nullptr, nullptr},
    {"window_command", "/window", "窗口动作与多窗口", "列表与预览",
     "对一个窗口: show | dismiss (关闭按钮的规则: 主窗收进托盘, 其他窗销毁) | minimize | maximize | restore | hide | openSettings | refresh (重搜, F5) | back, forward (搜索历史)。不针对某窗: create (名称 = 已有档案名; 空 = 新建空白窗) | ensure (按名取或建一个常驻窗, 回令牌) | move (按屏幕像素摆放)。",
     R"J({"type":"object","properties":{"操作":{"type":"string","enum":["show","dismiss","minimize","maximize","restore","hide","openSettings","refresh","back","forward","create","ensure","move"],"description":"中英文都认 (唤起/关闭|收起/最小化/最大化/还原/暂藏/设置窗/重搜/后退/前进/新建/取窗/摆放)"},"窗口":{"type":"integer"},"名称":{"type":"string","description":"create/ensure 的档案名: create 只认已存在的档案名 (空=新建空白窗); ensure 按名取/建 (新名字也建, 必填)"},"x":{"type":"integer"},"y":{"type":"integer"},"宽":{"type":"integer"},"高":{"type":"integer"}},"required":["操作"]})J",
     R"J( -H 'X-Action: 1' -d '{"操作":"ensure","名称":"AI 专用窗"}')J", kUiWrite, nullptr, nullptr},
    {"sort_view", "/view", "排序与视图", "列表与预览",
     "按一列排序 (同点列头; 排序状态在结果对象上, 不写进配置文件) 并切换视图档 (dense, list, details, medium, large)。可排序列名来自 list_fields。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"排序":{"type":"string","description":"列名 = list_fields 的 可排序列 里的值 (如 文件名/文件大小/修改时间), 未知名拒绝; 不收 SQL 英文列名"},"方向":{"type":"string","enum":["asc","desc","升","降"]},"视图":{"type":"string","enum":["dense","list","details","medium","large"]}}})J",
     "", kUiWrite, nullptr, nullptr},
    {"write_clipboard", "/clipboard", "写剪贴板文字", "文件与剪贴板",
     "把一段文字放上剪贴板 (同右键菜单里复制路径或名字), 会替换用户原有的内容; 要复制文件本身用 clipboard_files。",
     R"J({"type":"object","properties":{"文本":{"type":"string"}},"required":["文本"]})J",
     R"J( -H 'X-Action: 1' -d '{"文本":"D:\\a.pdf"}')J", kUiWrite, nullptr, nullptr},
    {"clipboard_files", "/clipboard-files", "复制/剪切文件", "文件与剪贴板",
     "把文件作为 CF_HDROP 放上剪贴板 (同 Ctrl+C/Ctrl+X), 在资源管理器里粘贴即复制或移动。按 文件ID 或 路径 给, 否则用窗口当前选中; 剪切还会让那些行变灰。目标目录由用户选, 本接口从不粘贴。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"操作":{"type":"string","enum":["复制","剪切"]},"文件ID":{"type":"array","items":{"type":"integer"}},"路径":{"type":"array","items":{"type":"string"}}}})J",
     R"J( -H 'X-Action: 1' -d '{"操作":"复制","路径":["D:\\a.pdf"]}')J", 0xf, nullptr, nullptr},
    {"show_toast", "/toast", "弹一句提示", "提示与集成",
     "在窗口里弹一句提示; 窗口隐藏或最小化时改为系统通知。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"文字":{"type":"string"},"类型":{"type":"string","enum":["info","success","warn","error"]}},"required":["文字"]})J",
     R"J( -H 'X-Action: 1' -d '{"文字":"已找到 128 个文件"}')J", kUiWrite, nullptr, nullptr},
    {"set_sidebar", "/sidebar", "推侧栏分组", "提示与集成",
     "整组替换本插件在侧栏里的分组和条目。",
     R"J({"type":"object","properties":{"分组":{"type":"array","description":"[{\"分组\":\"AI 收藏\",\"项\":[{\"标识\":\"a1\",\"标题\":\"最近的报告\",\"徽标\":\"3\"}]}]"}},"required":["分组"]})J",
     R"J( -H 'X-Action: 1' -d '{"分组":[]}')J", kUiWrite, nullptr, nullptr},
    {"plugin_message", "/plugin-msg", "给别的插件发消息", "提示与集成",
     "给一个插件发消息并取回它的回复; 不给目标则广播给所有收消息的插件。",
     R"J({"type":"object","properties":{"目标":{"type":"string","description":"插件 id, 如 querysmith"},"载荷":{"type":"object"}}})J",
     R"J( -H 'X-Action: 1' -d '{"目标":"querysmith","载荷":{"问":"你在哪个窗"}}')J", kUiWrite, nullptr, nullptr},
    {"modes_manage", "/modes", "搜索模式增删用", "查询与胶囊",
     "增加本插件拥有的搜索模式 (名称, 类型, 模板), 删除它, 或在某一窗里像用户选中那样运行一个模式。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"操作":{"type":"string","enum":["add","remove","apply"]},"标识":{"type":"string","description":"remove/apply 吃的模式 id (看 list_modes)"},"名称":{"type":"string"},"类型":{"type":"string"},"模板":{"type":"string","description":"原样执行的查询"},"输入":{"type":"string","description":"apply 时预填的词"},"定义":{"type":["object","string"],"description":"add 的整条定义 JSON ({名称,简介,类型,模板}); 给了就不必给 名称/模板"}},"required":["操作"]})J",
     R"J( -H 'X-Action: 1' -d '{"操作":"apply","标识":"m1"}')J", kUiWrite, nullptr, nullptr},
    {"run_url", "/url", "执行一条 URL 协议命令", "查询与胶囊",
     "在某一窗上执行一条 tolvar:// 链接 (程序自己的链接协议), 回宿主的回执。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"命令":{"type":"string","description":"tolvar://… (缺前缀自动补)"}},"required":["命令"]})J",
     R"J( -H 'X-Action: 1' -d '{"命令":"tolvar://search?q=*.log&view=details&force=view"}')J", kUiWrite, nullptr, nullptr},
    {"file_op", "/file-op", "文件动作 (改数据, 需开关)", "文件与剪贴板",
     "删除 (进回收站), 改名, 移动, 复制, 建目录。需要插件设置「允许改磁盘」(默认关), 只在「允许操作的目录」之内; 「危险动作要确认」开着时先问用户。",
     R"J({"type":"object","properties":{"窗口":{"type":"integer"},"操作":{"type":"string","enum":["delete","rename","move","copy","mkdir"]},"路径":{"type":"array","items":{"type":"string"}},"文件ID":{"type":"array","items":{"type":"integer"}},"目标":{"type":"string","description":"delete/mkdir/rename=完整路径; move/copy=目标目录"}},"required":["操作"]})J",
     R"J( -H 'X-Action: 1' -d '{"操作":"delete","路径":["D:\\旧文件.txt"]}')J", 0xb, nullptr, nullptr},
    {"set_alias", "/alias", "设置别名", "文件与剪贴板",
     "给一个条目 (按 文件ID 或路径) 设别名, 空别名即删除; 写进索引。",
     R"J({"type":"object","properties":{"文件ID":{"type":"integer"},"路径":{"type":"string"},"别名":{"type":"string","description":"空 = 删除别名"}}})J",
     R"J( -H 'X-Action: 1' -d '{"路径":"D:\\项目","别名":"工作区"}')J", 0x5, nullptr, nullptr},
};

// key is spelled as in the schemas above, and aliases holds its English spellings parted by single
// spaces. Both point at string literals, so a row owns nothing and needs no cleanup.
struct AliasRow {
  const char* key;
  const char* aliases;
};

// The first alias in a cell is the one ArgEnglishKey gives out, so the order inside a cell
// matters: 条件 becomes q, not query. Keys may share an alias (操作 and 增删 both have op, 文字 and 文本
// both have text), but no schema above holds two keys that share one. Keep it so when adding a
// property, or one English name would stand for two arguments of the same call. Keys without a
// row, such as x and y, have no alias.
const AliasRow kArgAliases[] = {
    {"窗口", "window"}, {"条件", "q query"}, {"查询", "query"}, {"类型", "type"}, {"链", "ms chain"},
    {"范围", "scope"}, {"分类", "filter"}, {"条数", "limit"}, {"偏移", "offset"}, {"字段", "fields"},
    {"片段", "snippet"}, {"统计", "stats"}, {"表格", "table"}, {"超时毫秒", "timeout"},
    {"统计列", "lua_columns"}, {"详细", "detail"}, {"图标", "icon"}, {"篇", "doc"},
    {"文件ID", "id ids fileid"}, {"路径", "path paths"}, {"递归", "recursive"}, {"操作", "action op"},
    {"打开", "open"}, {"宽度", "width"}, {"设置", "settings"}, {"全局", "global"}, {"名称", "name"},
    {"宽", "w width2"}, {"高", "h height2"}, {"行", "row"}, {"行到", "row_to"}, {"步长", "step"},
    {"跳到", "jump"}, {"扩选", "extend"}, {"滚动", "scroll"}, {"聚焦列表", "focus_list"},
    {"ID上限", "id_cap"}, {"文字", "text"}, {"模式", "mode"}, {"执行", "execute"}, {"静默", "quiet"},
    {"追加", "append"}, {"页", "page"}, {"档", "dim"}, {"值", "value"}, {"增删", "op"}, {"目录", "folders"},
    {"动作", "action"}, {"方向", "order"}, {"视图", "view"}, {"文本", "text"}, {"目标", "target to dest"},
    {"载荷", "payload"}, {"别名", "alias"}, {"输入", "input"}, {"标识", "mode id"}, {"模板", "template"},
    {"定义", "definition"}, {"命令", "url"}, {"分组", "groups"}, {"剪切", "cut"}, {"排序", "sort"},
    {"启用", "enable"},
};
// The array takes its size from its rows, so this count is what notices a row lost or added by
// accident. A deliberate change of the table has to change the number too.
static_assert(sizeof(kArgAliases) / sizeof(kArgAliases[0]) == 63);

}  // namespace

// Gives the first of kOpCount consecutive rows; the caller has to bound its loop by that count, as
// no end marker follows. The view is read-only, but a handler set later through SetOpHandler shows
// through it.
const OpSpec* Ops() { return kOps; }

// The match is exact and case-sensitive, with null for an unknown name, which InvokeOp answers
// with 404. The pointer leads into the static table: it stays valid while the module is loaded and
// must not be freed.
const OpSpec* FindOpByName(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const OpSpec& op : kOps) {
    if (name == op.name) return &op;
  }
  return nullptr;
}

// Connects a row to the function that carries it out. Until that has happened InvokeOp answers 404
// for the operation, although the lookups already find it. The write takes no lock, so it has to
// be finished before another thread reads the table.
void SetOpHandler(const char* name, OpFn handler) {
  for (OpSpec& op : kOps) {
    // A name that matches no row changes nothing and reports nothing; the spelling has to be that
    // of the name column. A second call for the same name replaces the earlier handler.
    if (strcmp(op.name, name) == 0) op.handler = handler;
  }
}

// Picks the row by path first and by method second. For /settings, a non-POST request gets
// get_settings, whose flags are 0, while a POST passes over it and goes on to set_settings. If no
// row of that path fits the method, the first one with the path is returned all the same, so a
// result that is not null does not prove the method is right.
const OpSpec* FindOpByPath(const std::string& path, bool isPost) {
  // Remembers the earliest row whose path fits but whose method does not, for use when the loop
  // finds nothing better.
  const OpSpec* first = nullptr;
  for (const OpSpec& op : kOps) {
    size_t n = strlen(op.path);
    // Compares only the first n characters, so this is a prefix test. A request path shorter than
    // the row's compares unequal, and an empty one matches no row.
    if (path.compare(0, n, op.path) != 0) continue;
    // Cannot throw: the prefix matched, so path has at least n characters.
    std::string rest = path.substr(n);
    // The prefix must end at a boundary. Without this test /windows would match /window (rest "s")
    // and /clipboard-files would match /clipboard (rest "-files"). Accepted are the bare path, the
    // path followed by a slash, as in /text/syntax, and the suffix .json alone: /stats.json
    // matches, /stats.json/x does not.
    if (!rest.empty() && rest[0] != '/' && rest != ".json") continue;
    // The != 0 turns the masked bits into a bool before the comparison; comparing the mask itself
    // with isPost would work only if its value were 1.
    if (((op.flags & kOpWrite) != 0) == isPost) return &op;
    if (!first) first = &op;
  }
  // Null here means that no row has this path. POST /stats, by contrast, yields get_stats, so a
  // caller can tell a wrong method from an unknown path by looking at the flags.
  return first;
}

// Appends to the list and leaves what it already holds, which AllowedArgKeys relies on when it
// gathers the keys and aliases of a whole schema in one vector. A key without a row adds nothing,
// and list must not be null.
void ArgAliasesOf(const std::string& key, std::vector<std::string>* list) {
  for (const AliasRow& row : kArgAliases) {
    if (key != row.key) continue;
    const char* s = row.aliases;
    // Walks the cell one word at a time: "id ids fileid" gives id, ids and fileid. Two spaces in a
    // row would add an empty alias between them, which is why the cells use single ones.
    while (*s) {
      const char* end = strchr(s, ' ');
      // The last word has no space after it, so its end is the terminating zero.
      if (!end) end = s + strlen(s);
      // Builds the string from the range between the two pointers, so the space is left out and
      // the literal is not changed.
      list->emplace_back(s, end);
      // Steps over a space but stays on the terminating zero, where the loop then ends; going one
      // further there would read past the literal.
      s = *end ? end + 1 : end;
    }
    // The first row with the key decides, so a second row for the same key would have no effect.
    // More spellings go into the existing cell.
    return;
  }
}

// Gives the English name to show for a schema key: 文件ID becomes id and 宽 becomes w. A key without
// aliases is returned unchanged, so x stays x. The way back is not unique, since id is also an
// alias of 标识; resolving an English name needs the operation's own schema.
std::string ArgEnglishKey(const std::string& key) {
  if (key.empty()) return std::string();
  std::vector<std::string> aliases;
  ArgAliasesOf(key, &aliases);
  // aliases[0] is read only when the list has an entry; the first word of the cell counts as the
  // main spelling.
  return aliases.empty() ? key : aliases[0];
}

}  // namespace agentgate
