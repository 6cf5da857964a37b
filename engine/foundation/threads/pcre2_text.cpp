// The engine's Chinese messages of PCRE2's compile and match errors, and the
// capture-group cutter. The tables are constant data: nothing is built at run
// time, so they are safe to read from any thread at any moment.
#include "engine/foundation/threads/regex_text.h"

namespace zem {
namespace {

// Compile-error texts: entry k is the message of error code 100 + k.
const wchar_t* const kCompileErrorTexts[] = {
    L"无错误",
    L"模式末尾出现反斜杠 \\",
    L"模式末尾出现 \\c",
    L"反斜杠 \\ 后跟无法识别的字符",
    L"{} 量词中的数字顺序错误",
    L"{} 量词中的数值过大",
    L"字符类缺少终止的 ]",
    L"字符类中的转义序列无效",
    L"字符类中的范围顺序错误",
    L"量词未跟在可重复项之后",
    L"内部错误：意外的重复",
    L"(? 或 (?- 后跟无法识别的字符",
    L"POSIX 命名类仅可在字符类内部使用",
    L"不支持 POSIX 整理元素",
    L"缺少右圆括号 )",
    L"引用了不存在的子模式",
    L"传递了非零长度的 nullptr 模式",
    L"无法识别的编译期选项位",
    L"(?# 注释后缺少右圆括号 )",
    L"圆括号嵌套过深",
    L"正则表达式过大",
    L"分配堆内存失败",
    L"存在未匹配的右圆括号",
    L"内部错误：代码溢出",
    L"条件表达式缺少右圆括号 )",
    L"后瞻断言的长度未受限制",
    L"相对值不允许为零",
    L"条件子模式包含超过两个分支",
    L"(?( 或 (?(?C) 后应为原子断言",
    L"(?+ 后应为数字",
    L"未知的 POSIX 类名",
    L"pcre2_study() 中发生内部错误：不应出现",
    L"此版本的 PCRE2 不支持 Unicode",
    L"圆括号嵌套过深（栈检查）",
    L"\\x{} 或 \\o{} 中的字符码点值过大",
    L"后瞻断言过于复杂",
    L"在 UTF-模式下，后瞻断言中不允许使用 \\C",
    L"PCRE2 不支持 \\F、\\L、\\l、\\N{name}、\\U 或 \\u, 如需匹配中文可使用: [\\x{4E00}-\\x{9FA5}]",
    L"(?C 后的数字大于 255",
    L"(?C 后缺少右圆括号 )",
    L"(*VERB) 名称中的转义序列无效",
    L"(?P 后跟无法识别的字符",
    L"子模式名称语法错误（是否缺少终止符？）",
    L"两个命名子模式同名（未设置 PCRE2_DUPNAMES）",
    L"子模式名称必须以非数字开头",
    L"此版本的 PCRE2 不支持 \\P、\\p 或 \\X",
    L"\\P 或 \\p 序列格式错误",
    L"\\P 或 \\p 后跟未知属性",
    L"子模式名称过长（最大  个代码单元）",
    L"命名子模式过多（最多  个）",
    L"字符类中的范围无效",
    L"在 8 位非 UTF-8 模式下，八进制值大于 \\377",
    L"内部错误：超出编译工作区",
    L"内部错误：先前检查过的引用子模式未找到",
    L"DEFINE 子模式包含多个分支",
    L"\\o 后缺少左花括号 {",
    L"内部错误：未知的换行符设置",
    L"\\g 后未跟带花括号、尖括号或引号的名称/编号或纯数字",
    L"(?R（递归模式调用）后必须跟右圆括号 )",
    L"废弃错误（不应出现）",
    L"(*VERB) 无法识别或格式错误",
    L"子模式编号过大",
    L"需要子模式名称",
    L"内部错误：解析后的模式溢出",
    L"\\o{} 中包含非八进制字符（是否缺少右花括号？）",
    L"同一编号的子模式不允许使用不同名称",
    L"(*MARK) 必须带参数",
    L"\\x{} 中包含非十六进制字符（是否缺少右花括号？）",
    L"\\c 必须跟可打印的 ASCII 字符",
    L"\\k 后未跟带花括号、尖括号或引号的名称",
    L"内部错误：check_lookbehinds() 中出现未知元代码",
    L"字符类中不支持 \\N",
    L"callout 字符串过长",
    L"禁止使用的 Unicode 码点（>= 0xd800 && <= 0xdfff）",
    L"应用程序已禁用 UTF",
    L"应用程序已禁用 UCP",
    L"(*MARK)、(*PRUNE)、(*SKIP) 或 (*THEN) 中的名称过长",
    L"\\u.... 序列中的字符码点值过大",
    L"\\x 或 \\x{}、\\o{}、\\N{U+} 中缺少数字",
    L"(?(VERSION 条件中的语法错误或数值过大",
    L"内部错误：auto_possessify() 中出现未知操作码",
    L"带字符串参数的 callout 缺少终止分隔符",
    L"(?C 后跟无法识别的字符串分隔符",
    L"应用程序已禁用 \\C",
    L"(?| 和/或 (?J: 或 (?x: 圆括号嵌套过深",
    L"此 PCRE2 库已禁用 \\C",
    L"正则表达式过于复杂",
    L"后瞻断言过长",
    L"模式字符串长度超过应用程序设置的限制",
    L"内部错误：解析后的模式中出现未知代码",
    L"内部错误：parsed_skip() 中的代码值错误",
    L"UTF-16 模式下不允许使用 PCRE2_EXTRA_ALLOW_SURROGATE_ESCAPES",
    L"PCRE2_LITERAL 选项下存在无效的选项位",
    L"\\N{U+dddd} 仅在 Unicode（UTF）模式下支持",
    L"选项设置中的连字符 - 无效",
    L"(*alpha_assertion) 无法识别",
    L"脚本运行需要 Unicode 支持，但此版本 PCRE2 不具备",
    L"捕获组过多（最多 65535）",
    L"设置了 PCRE2_EXTRA_NO_BS0 时，\\0 后缺少八进制数字",
    L"\\K 是不允许在环视中断言中使用（但参见 PCRE2_EXTRA_ALLOW_LOOKAROUND_BSK）",
    L"变长后瞻断言中的分支过长",
    L"编译后的模式长度将超过应用程序设置的限制",
    L"设置了 PCRE2_EXTRA_PYTHON_OCTAL 时，\\ddd 给出的八进制值大于 \\377",
    L"应用程序已禁用 callout 功能",
    L"PCRE2_EXTRA_TURKISH_CASING 需要启用 Unicode（UTF 或 UCP）模式",
    L"8 位模式下，PCRE2_EXTRA_TURKISH_CASING 需要启用 UTF",
    L"PCRE2_EXTRA_TURKISH_CASING 与 PCRE2_EXTRA_CASELESS_RESTRICT 不兼容",
    L"扩展字符类嵌套过深",
    L"扩展字符类中的运算符无效",
    L"扩展字符类中出现意外的运算符（前面无操作数）",
    L"扩展字符类中运算符后缺少操作数",
    L"扩展字符类中需用方括号明确运算符优先级",
    L"扩展字符类缺少终止的 ]（注意：在 PCRE2_ALT_EXTENDED_CLASS 下 [ 必须转义）",
    L"扩展字符类中出现意外表达式（前面无运算符）",
    L"扩展字符类中的表达式为空",
    L"终止的 ] 后缺少右圆括号 ) 在 (?[...]",
    L"(?[...]) 扩展字符类中出现意外字符",
    L"需要捕获组编号或名称",
    L"缺少左圆括号 (",
    L"子模式编号语法错误（是否缺少终止符？）",
    L"传入的 erroroffset 为 nullptr",
};

// Match-error texts: entry k is the message of error code -k.
const wchar_t* const kMatchErrorTexts[] = {
    L"无错误",
    L"无匹配",
    L"部分匹配",
    L"UTF-8 错误：末尾缺少 1 字节",
    L"UTF-8 错误：末尾缺少 2 字节",
    L"UTF-8 错误：末尾缺少 3 字节",
    L"UTF-8 错误：末尾缺少 4 字节",
    L"UTF-8 错误：末尾缺少 5 字节",
    L"UTF-8 错误：第 2 字节高位不是 0x80",
    L"UTF-8 错误：第 3 字节高位不是 0x80",
    L"UTF-8 错误：第 4 字节高位不是 0x80",
    L"UTF-8 错误：第 5 字节高位不是 0x80",
    L"UTF-8 错误：第 6 字节高位不是 0x80",
    L"UTF-8 错误：不允许 5 字节字符（RFC 3629）",
    L"UTF-8 错误：不允许 6 字节字符（RFC 3629）",
    L"UTF-8 错误：码点大于 0x10ffff 未定义",
    L"UTF-8 错误：码点 0xd800-0xdfff 未定义",
    L"UTF-8 错误：2 字节序列过长",
    L"UTF-8 错误：3 字节序列过长",
    L"UTF-8 错误：4 字节序列过长",
    L"UTF-8 错误：5 字节序列过长",
    L"UTF-8 错误：6 字节序列过长",
    L"UTF-8 错误：孤立字节的 0x80 位被置位",
    L"UTF-8 错误：非法字节（0xfe 或 0xff）",
    L"UTF-16 错误：末尾缺少低代理项",
    L"UTF-16 错误：低代理项无效",
    L"UTF-16 错误：孤立的低代理项",
    L"UTF-32 错误：码点 0xd800-0xdfff 未定义",
    L"UTF-32 错误：码点大于 0x10ffff 未定义",
    L"数据值无效",
    L"所有模式未使用相同的字符表",
    L"缺少 magic number",
    L"模式在错误模式下编译：8/16/32 位不匹配",
    L"偏移量值无效",
    L"选项值无效",
    L"替换字符串无效",
    L"UTF 字符串中的偏移量无效",
    L"callout 错误代码",
    L"DFA 重启的工作区数据无效",
    L"DFA 匹配递归过深",
    L"DFA 匹配不支持反向引用条件或递归测试",
    L"DFA 匹配不支持此函数",
    L"模式包含 DFA 匹配不支持的项",
    L"DFA 匹配超出工作区大小",
    L"内部错误 - 模式是否被覆盖？",
    L"JIT 选项无效",
    L"JIT 栈限制已达到",
    L"匹配限制已超出",
    L"内存不足",
    L"子串不存在",
    L"子串名称不唯一",
    L"传入了非零长度的 nullptr 参数",
    L"在同一主体位置发生嵌套递归",
    L"匹配深度限制已超出",
    L"请求的值不可用",
    L"请求的值未设置",
    L"未启用 PCRE2_USE_OFFSET_LIMIT 却设置了偏移量限制",
    L"替换字符串中的转义序列无效",
    L"替换字符串中缺少右花括号 }",
    L"替换字符串中的替换无效",
    L"不支持结束位置早于起始位置或起始位置向后移动的匹配",
    L"替换次数过多（超过 INT_MAX）",
    L"序列化数据无效",
    L"堆限制已超出",
    L"语法无效",
    L"内部错误：重复的替换匹配",
    L"DFA 匹配不支持 PCRE2_MATCH_INVALID_UTF",
    L"内部错误：子串偏移量无效",
    L"JIT 编译器不支持此特性",
    L"执行替换大小写转换时出错",
    L"替换结果过大（超过 PCRE2_SIZE）",
    L"替换模式与之前的匹配调用不同",
    L"替换主体与之前的匹配调用不同",
    L"替换起始偏移量与之前的匹配调用不同",
    L"替换选项与之前的匹配调用不同",
    L"环视断言中禁止使用 \\K",
};

constexpr int32_t kCompileErrorCount = sizeof(kCompileErrorTexts) / sizeof(kCompileErrorTexts[0]);
constexpr int32_t kMatchErrorCount = sizeof(kMatchErrorTexts) / sizeof(kMatchErrorTexts[0]);
static_assert(kCompileErrorCount == 121 && kMatchErrorCount == 76);

}  // namespace

Text Pcre2ErrorText(int32_t code) {
  if (code >= 100) {
    int64_t line = static_cast<int64_t>(code) - 100;
    return line < kCompileErrorCount ? Text(kCompileErrorTexts[line]) : Text();
  }
  if (code < 0) {
    int64_t line = -static_cast<int64_t>(code);  // no overflow for INT32_MIN
    return line < kMatchErrorCount ? Text(kMatchErrorTexts[line]) : Text();
  }
  return Text();
}

Text RegexGroupText(const size_t* offsets, const wchar_t* subject, size_t subjectLength, int32_t group) {
  if (!offsets || !subject || group < 0) return Text();
  size_t start = offsets[2 * static_cast<size_t>(group)];
  size_t end = offsets[2 * static_cast<size_t>(group) + 1];
  // The length is taken on the low 32 bits, so an unset group (both entries
  // PCRE2's all-ones value) gives 0.
  int32_t length = static_cast<int32_t>(static_cast<uint32_t>(end) - static_cast<uint32_t>(start));
  if (length <= 0 || start >= subjectLength) return Text();
  size_t count = static_cast<size_t>(length);
  if (count > subjectLength - start) count = subjectLength - start;
  return Text(subject + start, count);
}

Text RegexGroupText(const size_t* offsets, const Text& subject, int32_t group) {
  return RegexGroupText(offsets, subject.data(), subject.size(), group);
}

}  // namespace zem
