// ZEM_DIMS and the constant preset lists, in row order: the order decides
// alias look-up (an earlier row wins).
#include "app/searchbox/searchbox.h"

namespace {

// Constant data for the search dimensions: preset rows, alias words, and the ZEM_DIMS rows that
// point at both. The lists carry no length, so the terminator must stay last: an END row for
// presets, nullptr for aliases, -1 for siblings. A heading row also starts with 0 and has a null
// value, so what sets END apart is its missing label key. Row numbers and ids here are shared with
// the capsule fields, so values and order must change together.
#define END {0, nullptr, nullptr, nullptr, -1}

// Rows starting with 2 choose a match mode and rows starting with 5 a match target; the last
// number is the choice itself. Mode 1 is the regular expression, as in ZemCapsuleOptionsText, and
// targets 0 to 4 are indexes into ZemMatchTargets, so that table and these rows must keep the same
// order. Dimensions 1 and 11 share this list.
const ZemDimPreset kMatch[] = {
    {0, nullptr, L"搜索框.匹配方式", nullptr, -1},
    {2, nullptr, L"搜索模式.通配符", nullptr, 0},
    {2, nullptr, L"搜索模式.正则表达式", nullptr, 1},
    {0, nullptr, L"搜索框.匹配目标", nullptr, -1},
    {5, nullptr, L"搜索框.匹配目标.自动", nullptr, 0},
    {5, nullptr, L"搜索框.匹配目标.路径", nullptr, 1},
    {5, nullptr, L"搜索框.匹配目标.完整文件名", nullptr, 2},
    {5, nullptr, L"搜索框.匹配目标.主文件名", nullptr, 3},
    {5, nullptr, L"搜索框.匹配目标.扩展名", nullptr, 4},
    END};

// Has the same two mode rows as kMatch but no target rows, since a target names a part of the path
// and this list serves file content.
const ZemDimPreset kContent[] = {
    {0, nullptr, L"搜索框.匹配方式", nullptr, -1},
    {2, nullptr, L"搜索模式.通配符", nullptr, 0},
    {2, nullptr, L"搜索模式.正则表达式", nullptr, 1},
    END};

// The second column is the fixed value text and the third the key of its translated label. The
// comparison sign stands only in the value: <今天 and >今天 both carry the label key of 今天, so the
// heading above them and the hint tell them apart. Dimensions 3, 4 and 5 share the list.
const ZemDimPreset kTime[] = {
    {0, nullptr, L"搜索框.时间预设.常用", nullptr, -1},
    {1, L"今天", L"通用词.今天", nullptr, -1},
    {1, L"昨天", L"通用词.昨天", nullptr, -1},
    {1, L"前天", L"通用词.前天", nullptr, -1},
    {1, L"本周", L"通用词.本周", nullptr, -1},
    {1, L"本月", L"通用词.本月", nullptr, -1},
    {1, L"今年", L"通用词.今年", nullptr, -1},
    {1, L"最近7天", L"搜索框.时间预设.最近7天", L"搜索框.时间预设.提示最近", -1},
    {1, L"最近30天", L"搜索框.时间预设.最近30天", L"搜索框.时间预设.提示最近", -1},
    {1, L"最近3个月", L"搜索框.时间预设.最近3个月", L"搜索框.时间预设.提示最近", -1},
    {1, L"最近1年", L"搜索框.时间预设.最近1年", L"搜索框.时间预设.提示最近", -1},
    {0, nullptr, L"搜索框.时间预设.早于", nullptr, -1},
    {1, L"<今天", L"通用词.今天", L"搜索框.时间预设.提示早于", -1},
    {1, L"<本周", L"通用词.本周", L"搜索框.时间预设.提示早于", -1},
    {1, L"<本月", L"通用词.本月", L"搜索框.时间预设.提示早于", -1},
    {1, L"<今年", L"通用词.今年", L"搜索框.时间预设.提示早于", -1},
    {0, nullptr, L"搜索框.时间预设.晚于", nullptr, -1},
    {1, L">今天", L"通用词.今天", L"搜索框.时间预设.提示晚于", -1},
    {1, L">本周", L"通用词.本周", L"搜索框.时间预设.提示晚于", -1},
    {1, L">本月", L"通用词.本月", L"搜索框.时间预设.提示晚于", -1},
    {1, L">今年", L"通用词.今年", L"搜索框.时间预设.提示晚于", -1},
    END};

// The value rows have no label key, as a text such as >1GB needs no translation.
const ZemDimPreset kSize[] = {
    {0, nullptr, L"搜索框.大小预设.大于", nullptr, -1},
    {1, L">1GB", nullptr, nullptr, -1},
    {1, L">500MB", nullptr, nullptr, -1},
    {1, L">100MB", nullptr, nullptr, -1},
    {1, L">10MB", nullptr, nullptr, -1},
    {0, nullptr, L"搜索框.大小预设.小于", nullptr, -1},
    {1, L"<1MB", nullptr, nullptr, -1},
    {1, L"<10KB", nullptr, nullptr, -1},
    END};

// An exclamation mark excludes an attribute, and 、 joins two conditions in a single value, as in
// the last row, which rules out both system and hidden.
const ZemDimPreset kAttributes[] = {
    {0, nullptr, L"搜索框.属性预设.包含", nullptr, -1},
    {1, L"隐藏", L"搜索框.属性预设.隐藏", nullptr, -1},
    {1, L"只读", L"搜索框.属性预设.只读", nullptr, -1},
    {1, L"系统", L"搜索框.属性预设.系统", nullptr, -1},
    {1, L"目录", L"搜索框.属性预设.目录", nullptr, -1},
    {0, nullptr, L"搜索框.属性预设.排除", nullptr, -1},
    {1, L"!隐藏", L"搜索框.属性预设.非隐藏", nullptr, -1},
    {1, L"!系统、!隐藏", L"搜索框.属性预设.非系统隐藏", nullptr, -1},
    END};

// Has no headings. Only the first and last rows carry a hint, because >=1 and =0 stand for rated
// and not rated, which the bare numbers do not say.
const ZemDimPreset kScore[] = {
    {1, L">=1", nullptr, L"搜索框.评分预设.评过分", -1},
    {1, L">=4", nullptr, nullptr, -1},
    {1, L">=10", nullptr, nullptr, -1},
    {1, L"=0", nullptr, L"搜索框.评分预设.没评分", -1},
    END};

// Each value is a whole statement and the label a short name for it. The figures stand in both
// places, so a changed LIMIT 50 or '500M' needs a changed label too.
const ZemDimPreset kSql[] = {
    {1, L"SELECT * FROM alltable ORDER BY Size DESC", L"搜索框.SQL预设.按大小", nullptr, -1},
    {1, L"SELECT * FROM alltable WHERE Size > '500M'", L"搜索框.SQL预设.大于500兆", nullptr, -1},
    {1, L"SELECT Path, FName, Size FROM alltable WHERE IsDir = 0 ORDER BY ModTime DESC LIMIT 50",
     L"搜索框.SQL预设.最近50个", nullptr, -1},
    END};

// The macros shorten the two long lists below. V makes a value row without a label key, H a
// heading from a key. Both paste an L onto the argument, so it must be a plain string literal.
#define V(text) {1, L##text, nullptr, nullptr, -1}
#define H(key) {0, nullptr, L##key, nullptr, -1}

// The headings group the values by form: kinds of file, conditions, counts, and presence or
// absence. The values are phrases, so a count such as 2到5个文档 is one value.
const ZemDimPreset kContains[] = {
    H("搜索框.包含预设.说明"), H("搜索框.包含预设.格式"),
    V("视频"), V("图片"), V("文档"), V("压缩包"), V("音乐"), V("程序"), V("电子书"), V("字体"), V("字幕"),
    V("种子"), V("临时文件"),
    H("搜索框.包含预设.条件"),
    V("大文件"), V("小文件"), V("大于100M"), V("评分高于3"), V("隐藏文件"), V("昨天下载的"), V("名字含中文"),
    V("数字开头"),
    H("搜索框.包含预设.个数"),
    V("3个视频"), V("5个文件以上"), V("正好1个文件"), V("2到5个文档"), V("很多文件"),
    H("搜索框.包含预设.有无"),
    V("没有视频"), V("没有子文件夹"), V("没有文件和子文件夹"), V("有文件和子文件夹"), V("文件夹"),
    END};

// The rows starting with 6 carry no value; their last number is the sort order that
// ZemCapsuleOptionsText reads as statSort. 0 puts the largest count first, 1 the smallest, and -1
// takes the order away, so that no sort option is written.
const ZemDimPreset kStatistics[] = {
    H("搜索框.统计预设.说明"), H("搜索框.统计预设.格式"),
    V("文件"), V("视频"), V("图片"), V("文档"), V("压缩包"), V("音乐"), V("程序"), V("电子书"), V("字体"),
    V("字幕"), V("种子"), V("临时文件"), V("文件夹"),
    H("搜索框.统计预设.条件"),
    V("大文件"), V("小文件"), V("大于100M"), V("评分高于3"), V("隐藏文件"), V("昨天下载的"), V("名字含中文"),
    V("数字开头"),
    H("搜索框.统计预设.求和"),
    V("文件总大小"), V("视频总大小"), V("图片总大小"), V("文档总大小"),
    H("搜索框.统计预设.排序"),
    {6, nullptr, L"搜索框.统计排序.多到少", L"搜索框.统计排序.提示", 0},
    {6, nullptr, L"搜索框.统计排序.少到多", L"搜索框.统计排序.提示", 1},
    {6, nullptr, L"搜索框.统计排序.取消", nullptr, -1},
    END};

#undef V
#undef H

// A list that exists but holds no row.
const ZemDimPreset kNone[] = {END};

#undef END

// One list serves all three time dimensions, so each of them also finds its own id in it.
const int32_t kTimeSiblings[] = {3, 4, 5, -1};

// The number in each list's name is the dimension id, not the row position. No word stands in two
// lists; a repeated one would go to whichever row comes first in ZEM_DIMS.
const wchar_t* const kA13[] = {L"一句话", L"自然语言", L"人话", nullptr};
const wchar_t* const kA1[] = {L"文件名", L"名称", L"名字", L"file", L"filename", L"name", nullptr};
const wchar_t* const kA2[] = {L"文件内容", L"内容", L"正文", L"content", nullptr};
const wchar_t* const kA3[] = {L"创建时间", L"建立时间", L"创建日期", L"ctime", L"created", L"creation", nullptr};
// The general words 时间 and date belong here, so a time given without saying which one means the
// modification time, not creation or access.
const wchar_t* const kA4[] = {L"修改时间", L"改动时间", L"更新时间", L"修改日期", L"mtime", L"modified",
                              L"时间", L"date", nullptr};
const wchar_t* const kA5[] = {L"访问时间", L"读取时间", L"访问日期", L"使用时间", L"atime", L"accessed",
                              L"access", nullptr};
const wchar_t* const kA6[] = {L"大小", L"体积", L"容量", L"文件大小", L"size", L"filesize", nullptr};
// 文件类型 is a category, while the similar 文件格式 is an extension and stands in kA12.
const wchar_t* const kA7[] = {L"分类", L"类型", L"类别", L"文件类型", L"type", L"category", nullptr};
const wchar_t* const kA8[] = {L"属性", L"文件属性", L"attr", L"attribute", L"attributes", nullptr};
const wchar_t* const kA9[] = {L"评分", L"打分", L"分数", L"星级", L"score", L"rating", nullptr};
const wchar_t* const kA10[] = {L"排序", L"排序方式", L"按", L"顺序", L"sort", L"order", L"sortby", nullptr};
const wchar_t* const kA11[] = {L"路径", L"所在", L"绝对路径", L"path", L"location", nullptr};
const wchar_t* const kA12[] = {L"扩展名", L"后缀", L"后缀名", L"文件格式", L"格式", L"ext", L"extension", nullptr};
const wchar_t* const kA14[] = {L"SQL", L"sql", L"语句", L"查询语句", L"select", nullptr};
const wchar_t* const kA15[] = {L"包含", L"里面有", L"里有", L"内有", L"下面有", L"子项", L"contains", L"has",
                               nullptr};
// The plain counting words lead to statistics; 目录计数 and 子项计数 are separate words in kA19 for the
// directory counts.
const wchar_t* const kA16[] = {L"统计", L"计数", L"数量", L"数一下", L"stat", L"count", nullptr};
const wchar_t* const kA17[] = {L"分组", L"归类", L"group", nullptr};
const wchar_t* const kA18[] = {L"层数", L"深度", L"层级", L"目录深度", L"depth", nullptr};
const wchar_t* const kA19[] = {L"目录计数", L"子项计数", L"目录规模", L"doccount", nullptr};

}  // namespace

// id, aliases, title key, field, column, editor, typed, default, presets,
// history, cache, value source, blanks, siblings, plain-speech key
const ZemDimDef ZEM_DIMS[kZemDimCount] = {
    {13, kA13, L"搜索框.维度一句话", nullptr, nullptr, kZemEditorSentence, true, nullptr, nullptr, false, false, 0,
     true, nullptr, L"搜索框.人话.一句话"},
    {1, kA1, L"搜索框.维度文件名", nullptr, nullptr, kZemEditorName, true, nullptr, kMatch, true, true, 0, true,
     nullptr, nullptr},
    {2, kA2, L"搜索框.维度文件内容", nullptr, nullptr, kZemEditorContent, true, nullptr, kContent, true, true, 0,
     true, nullptr, nullptr},
    {3, kA3, L"搜索框.维度创建时间", "创建时间", "CreateTime", kZemEditorTime, true, nullptr, kTime, true, true, 0,
     true, kTimeSiblings, L"搜索框.人话.时间"},
    {4, kA4, L"搜索框.维度修改时间", "修改时间", "ModTime", kZemEditorTime, true, nullptr, kTime, true, true, 0,
     true, kTimeSiblings, L"搜索框.人话.时间"},
    {5, kA5, L"搜索框.维度访问时间", "访问时间", "AccessTime", kZemEditorTime, true, nullptr, kTime, true, true, 0,
     true, kTimeSiblings, L"搜索框.人话.时间"},
    {6, kA6, L"搜索框.维度大小", "文件大小", "Size", kZemEditorSize, true, nullptr, kSize, true, true, 0, false,
     nullptr, L"搜索框.人话.大小"},
    {7, kA7, L"搜索框.维度分类", nullptr, "FileType", kZemEditorCategory, true, nullptr, nullptr, true, true, 1,
     false, nullptr, nullptr},
    {8, kA8, L"搜索框.维度属性", "文件属性", "FAttr", kZemEditorAttribute, true, nullptr, kAttributes, true, true,
     0, false, nullptr, nullptr},
    {9, kA9, L"搜索框.维度评分", "文件评分", "Score", kZemEditorScore, true, nullptr, kScore, true, true, 0, false,
     nullptr, L"搜索框.人话.评分"},
    {10, kA10, L"搜索框.维度排序", nullptr, nullptr, kZemEditorSort, true, nullptr, nullptr, true, true, 2, true,
     nullptr, nullptr},
    {11, kA11, L"搜索框.维度路径", nullptr, nullptr, kZemEditorPath, true, nullptr, kMatch, true, true, 3, true,
     nullptr, L"搜索框.人话.路径"},
    {12, kA12, L"搜索框.维度扩展名", nullptr, "Ext", kZemEditorExtension, true, nullptr, kNone, true, true, 0,
     false, nullptr, nullptr},
    {14, kA14, L"搜索框.维度SQL", nullptr, nullptr, kZemEditorSql, true, nullptr, kSql, true, true, 0, true, nullptr,
     nullptr},
    {15, kA15, L"搜索框.维度包含", nullptr, nullptr, kZemEditorContains, true, nullptr, kContains, true, true, 0,
     true, nullptr, L"搜索框.人话.包含"},
    {16, kA16, L"搜索框.维度统计", nullptr, nullptr, kZemEditorStatistics, true, nullptr, kStatistics, true, true,
     0, true, nullptr, L"搜索框.人话.统计"},
    {17, kA17, L"搜索框.维度分组", nullptr, nullptr, kZemEditorGroup, true, L"扩展名", kNone, true, true, 0, false,
     nullptr, L"搜索框.人话.分组"},
    {18, kA18, L"搜索框.维度层数", nullptr, "Depth", kZemEditorDepth, true, nullptr, nullptr, true, true, 0, false,
     nullptr, L"搜索框.人话.层数"},
    {19, kA19, L"搜索框.维度目录计数", nullptr, nullptr, kZemEditorDirCounts, true, nullptr, nullptr, true, true, 0,
     false, nullptr, L"搜索框.人话.目录计数"},
};

// Searches by id because ids are not positions: id 13 is in row 0 and id 14 at index 13. An id
// outside the table gives null, among them 0, which capsules made of search modes use, so callers
// must test the result. The pointer refers to static data and is never freed.
const ZemDimDef* ZemDimDefById(int32_t id) {
  for (const ZemDimDef& d : ZEM_DIMS)
    if (d.id == id) return &d;
  return nullptr;
}

// The position is the value kept in matchTarget. The first text is written in the source form and
// must stay fixed for it to be read again, while the second is the key for display. Index 0 is
// automatic and has no third text.
const ZemMatchTarget ZemMatchTargets[kZemMatchTargetCount] = {
    {L"自动", L"搜索框.匹配目标.自动", nullptr},
    {L"路径", L"搜索框.匹配目标.路径", "path"},
    {L"完整文件名", L"搜索框.匹配目标.完整文件名", "fullname"},
    {L"主文件名", L"搜索框.匹配目标.主文件名", "name"},
    {L"扩展名", L"搜索框.匹配目标.扩展名", "ext"},
};
