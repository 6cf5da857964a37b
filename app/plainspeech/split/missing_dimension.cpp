/*
 * Reads category phrases against a list of category names given by the caller. Detection cuts a
 * category head, a link word and the part from 的 onwards off a clause, then passes the remaining
 * value to the list matcher and reports a missing category when the matcher refuses it. The
 * matcher splits its text into pieces, compares them exactly with the caller's names and builds a
 * value joined by '|', with '!' before negated names. The two column word tables play no part in
 * this and are only published through the constants below the namespace.
 */
#include "app/plainspeech/split/missing.h"

#include "app/plainspeech/phrases.h"

namespace {

// Case variants such as EXIF and exif, or 4k and 4K, are separate entries, so a case-sensitive
// comparison finds both. A mixed form such as Exif has no entry.
constexpr const wchar_t* kMissingColumnWords[] = {
    L"打印分辨率", L"分辨率", L"码率", L"帧率", L"时长", L"采样率", L"声道数", L"色深",
    L"位深", L"焦距", L"感光度", L"页数", L"字数", L"行数", L"打开次数", L"打印次数",
    L"EXIF信息", L"EXIF", L"exif", L"GPS定位", L"拍摄地点", L"相机型号", L"光圈", L"快门速度",
    L"快门次数", L"旋转方向", L"拍摄朝向", L"透明通道", L"透明背景", L"HDR标记", L"hdr", L"字幕轨",
    L"音轨", L"音频流", L"内嵌字幕", L"外挂字幕", L"硬字幕", L"章节标记", L"封面图", L"封面分辨率",
    L"歌词文件", L"歌词偏移", L"位图模式", L"色彩空间", L"景深信息", L"作者", L"标题", L"题目",
    L"书名", L"主题", L"备注", L"标签", L"关键词", L"版权信息", L"ISBN", L"isbn",
    L"页眉", L"页脚", L"批注", L"修订记录", L"段落数", L"图片数", L"表格数", L"链接目标",
    L"字体嵌入", L"水印", L"密码", L"打开密码", L"数字签名", L"哈希值", L"哈希", L"校验和",
    L"拥有者", L"版本号", L"超链接", L"MD5", L"md5", L"访问权限", L"同步状态", L"云占位状态",
    L"最近打开时间", L"创建者", L"最后修改人", L"语言标记", L"重复内容", L"重复", L"去重", L"重名",
    L"相似度", L"编码格式", L"镜头型号", L"创建软件", L"压缩方法", L"加密算法", L"音量增益", L"淡入淡出",
    L"循环标记", L"全景模式", L"连拍序列", L"滤镜名称", L"图层层数", L"矢量标记", L"裁剪标记", L"旋转角度",
    L"色温", L"白平衡", L"曝光补偿", L"闪光灯", L"测光模式", L"对焦模式", L"防抖标记", L"麦克风型号",
    L"响度标准化", L"播放增益", L"专辑序号", L"光盘序号", L"流派标记", L"发行年份", L"总标题", L"分块大小",
    L"恢复记录", L"注释字段", L"横向", L"竖屏", L"观看次数", L"清晰度", L"压缩率", L"笔画",
    L"长度", L"长短", L"缩略图", L"最里层", L"最外层", L"最深处", L"页码", L"脚注",
    L"尾注", L"歌手", L"主唱", L"演唱", L"专辑", L"唱片", L"编码", L"画质",
    L"4k", L"2k", L"8k", L"16k", L"1080p", L"720p", L"480p", L"2160p",
    L"4K", L"2K", L"8K", L"16K", L"1080P", L"720P", L"480P", L"2160P",
    L"透明",
};

// Several words may share one column label: 比特率, 码率, kbps and mbps all lead to 码率. Latin words are
// stored in lower case, so a case-sensitive lookup needs lower-cased text.
constexpr ZemMediaColumnPair kMediaColumnPairs[] = {
    {L"播放时长", L"时长"}, {L"时长", L"时长"}, {L"片长", L"时长"}, {L"分辨率", L"分辨率"},
    {L"像素", L"分辨率"}, {L"宽高", L"分辨率"}, {L"横版", L"画面朝向"}, {L"竖版", L"画面朝向"},
    {L"横屏", L"画面朝向"}, {L"竖屏", L"画面朝向"}, {L"比特率", L"码率"}, {L"码率", L"码率"},
    {L"kbps", L"码率"}, {L"mbps", L"码率"}, {L"帧率", L"帧率"}, {L"帧数", L"帧率"},
    {L"fps", L"帧率"}, {L"采样率", L"采样率"}, {L"位深", L"采样率"}, {L"多音轨", L"音轨"},
    {L"音轨", L"音轨"}, {L"声道", L"音轨"}, {L"专辑封面", L"封面"}, {L"封面", L"封面"},
    {L"歌手", L"歌手"}, {L"演唱", L"歌手"}, {L"作曲", L"歌手"}, {L"作词", L"歌手"},
    {L"专辑", L"专辑"}, {L"歌词", L"歌词"}, {L"流派", L"音乐流派"}, {L"曲风", L"音乐流派"},
    {L"相机型号", L"拍摄设备"}, {L"相机", L"拍摄设备"}, {L"镜头", L"拍摄设备"}, {L"光圈", L"拍摄参数"},
    {L"快门", L"拍摄参数"}, {L"感光度", L"拍摄参数"}, {L"iso", L"拍摄参数"}, {L"exif", L"拍摄参数"},
    {L"拍摄参数", L"拍摄参数"}, {L"经纬度", L"拍摄地点"}, {L"拍摄地", L"拍摄地点"}, {L"gps", L"拍摄地点"},
    {L"页数", L"页数"}, {L"字数", L"字数"}, {L"行数", L"行数"}, {L"段落数", L"段落数"},
    {L"作者", L"作者"}, {L"署名", L"作者"}, {L"创建者", L"作者"}, {L"备注", L"备注"},
    {L"标签", L"标签"}, {L"关键词", L"关键词"}, {L"版权", L"版权"}, {L"出版社", L"出版社"},
    {L"isbn", L"出版社"}, {L"字符集", L"文本编码"}, {L"编码格式", L"文本编码"}, {L"utf-8", L"文本编码"},
    {L"utf8", L"文本编码"}, {L"gbk", L"文本编码"}, {L"ansi", L"文本编码"}, {L"bom", L"文本编码"},
    {L"换行符", L"换行格式"}, {L"crlf", L"换行格式"}, {L"行尾", L"换行格式"}, {L"解压后", L"解压后大小"},
    {L"分卷", L"压缩包分卷"}, {L"密码", L"压缩包密码"}, {L"拥有者", L"文件所有者"}, {L"所有者", L"文件所有者"},
    {L"属主", L"文件所有者"}, {L"权限", L"权限"}, {L"数字签名", L"数字签名"}, {L"签名", L"数字签名"},
    {L"发布者", L"数字签名"}, {L"打开次数", L"打开次数"}, {L"访问次数", L"打开次数"}, {L"使用次数", L"打开次数"},
    {L"同步状态", L"同步状态"}, {L"未同步", L"同步状态"}, {L"已同步", L"同步状态"}, {L"占位符", L"云文件状态"},
    {L"标题", L"标题"}, {L"题目", L"标题"}, {L"书名", L"书名"}, {L"副标题", L"标题"},
    {L"字幕轨", L"字幕"}, {L"内嵌字幕", L"字幕"}, {L"外挂字幕", L"字幕"}, {L"双语字幕", L"字幕"},
    {L"多字幕", L"字幕"}, {L"硬字幕", L"字幕"}, {L"软字幕", L"字幕"}, {L"带字幕", L"字幕"},
    {L"有字幕", L"字幕"}, {L"透明", L"透明通道"}, {L"透明度", L"透明通道"}, {L"水印", L"水印"},
    {L"页码", L"页码"}, {L"页眉", L"页眉页脚"}, {L"页脚", L"页眉页脚"}, {L"页码范围", L"页码"},
    {L"排版", L"排版方式"}, {L"双栏", L"排版方式"}, {L"单栏", L"排版方式"}, {L"分栏", L"排版方式"},
    {L"脚注", L"脚注尾注"}, {L"尾注", L"脚注尾注"}, {L"批注", L"批注"}, {L"目录页", L"目录页"},
    {L"版次", L"版次"}, {L"初版", L"版次"}, {L"再版", L"版次"}, {L"修订版", L"版次"},
    {L"名字长度", L"名称长度"}, {L"文件名长度", L"名称长度"}, {L"名称长度", L"名称长度"}, {L"随机", L"随机排序"},
    {L"打乱", L"随机排序"}, {L"乱序", L"随机排序"}, {L"路径长度", L"路径长度"}, {L"路径最长", L"路径长度"},
    {L"路径最短", L"路径长度"}, {L"md5", L"文件哈希"}, {L"sha1", L"文件哈希"}, {L"sha256", L"文件哈希"},
    {L"哈希", L"文件哈希"}, {L"校验值", L"文件哈希"}, {L"32位", L"程序位数"}, {L"64位", L"程序位数"},
    {L"x64", L"程序位数"}, {L"x86", L"程序位数"}, {L"arm64", L"程序位数"},
};

constexpr const wchar_t* kCategoryHeads[] = {L"文件分类", L"分类", L"类别", L"种类"};
constexpr const wchar_t* kCategoryLinks[] = {L"属于", L"是", L"为", L"叫", L"：", L":"};
constexpr const wchar_t* kCategoryNegatedValues[] = {L"不属于", L"不是", L"不含", L"没有"};
// A longer separator must come before a shorter one it contains, because they are replaced in this
// order. With 或 first, 或者 would become "|者" and leave 者 stuck to the next name.
constexpr const wchar_t* kCategorySeparators[] = {L"以及", L"或者", L"还是", L"或", L"和", L"与", L"及",
                                                  L"、",   L"，",   L",",    L"|",  L"/",  L" "};
constexpr const wchar_t* kCategoryNegations[] = {L"不是", L"不含", L"不要", L"没有", L"非", L"!", L"！", L"not"};

void ReplaceAll(std::wstring& s, const wchar_t* word, const wchar_t* with) {
  const size_t n = ZemLen(word), m = ZemLen(with);
  // The search resumes behind the inserted text. The separator "|" is replaced by itself, so
  // resuming at the same position would loop forever.
  for (size_t pos = s.find(word); pos != std::wstring::npos; pos = s.find(word, pos + m))
    s.replace(pos, n, with);
}

bool IsCategory(const std::wstring& piece, const std::vector<std::wstring>& names) {
  for (const std::wstring& name : names)
    if (piece == name) return true;
  return false;
}

}  // namespace

const ZemWordList kZemMissingColumnWords = kMissingColumnWords;
const std::span<const ZemMediaColumnPair> kZemMediaColumnPairs = kMediaColumnPairs;

// Succeeds only when every non-empty piece is a known category; `out` is written only then. With
// 图片 and 视频 in the list, 图片、非视频 becomes 图片|非视频 and gives 图片|!视频. Order and duplicates are kept.
bool ZemMatchCategoryList(const std::wstring& text, const std::vector<std::wstring>* categories,
                          std::wstring& out, bool negateAll) {
  if (!categories) return false;
  std::wstring s = text;
  for (const wchar_t* sep : kCategorySeparators) ReplaceAll(s, sep, L"|");
  std::wstring built;
  size_t start = 0;
  // The last piece has no bar, so `bar` is set to the size and `start` ends one past it, which
  // stops the loop.
  while (start <= s.size()) {
    size_t bar = s.find(L'|', start);
    if (bar == std::wstring::npos) bar = s.size();
    std::wstring piece = ZemNormalizeText(s.substr(start, bar - start));
    start = bar + 1;
    // Neighbouring separators, such as a comma followed by a space, leave empty pieces that carry
    // no name.
    if (piece.empty()) continue;
    bool negated = false;
    const int neg = ZemFirstPrefix(kCategoryNegations, piece, true, true);
    if (neg >= 0) {
      piece = ZemNormalizeText(piece.substr(ZemLen(kCategoryNegations[neg])));
      negated = true;
    }
    // One unknown name rejects the whole list, so a partly understood list never yields a value.
    if (!IsCategory(piece, *categories)) return false;
    if (!built.empty()) built += L'|';
    // A piece negated by its own word and by `negateAll` still gets a single '!'; the two do not
    // cancel out.
    if (negated || negateAll) built += L'!';
    built += piece;
  }
  // Text that is empty or made of separators alone gives no value.
  if (built.empty()) return false;
  out = built;
  return true;
}

// True when the clause asks for a category by name and the list does not know it. For 分类是发票, the
// head 分类 and the link 是 are cut, and 发票 is looked up; without such a category the answer is true.
bool ZemDetectMissingDimension(const std::wstring& clause, const std::vector<std::wstring>* categories) {
  // Without any known categories, every value would count as missing, so nothing is reported.
  if (!categories || categories->empty()) return false;
  const std::wstring bare = ZemNormalizeText(ZemStripRequestPrefix(ZemStripEmphasisPrefix(clause)));
  std::wstring value;
  for (const wchar_t* head : kCategoryHeads) {
    // A head with nothing after it names no category and is passed over.
    if (!ZemStartsWith(bare, head) || bare.size() <= ZemLen(head)) continue;
    std::wstring rest = ZemNormalizeText(bare.substr(ZemLen(head)));
    const int link = ZemFirstPrefix(kCategoryLinks, rest, true, false);
    if (link >= 0) rest = ZemNormalizeText(rest.substr(ZemLen(kCategoryLinks[link])));
    // Only the part before 的 is the category: 类别为图片的文件 leaves 图片. A 的 at the very start has
    // nothing before it, so the rest is then kept whole.
    const size_t de = rest.find(L'的');
    value = (de != std::wstring::npos && de > 0) ? ZemNormalizeText(rest.substr(0, de)) : rest;
    if (!value.empty()) break;
  }
  if (value.empty()) return false;
  // A denied category is not reported as missing, whether or not its name is known. This has to
  // come before the matcher, which would refuse 不是发票 for its unknown name and turn the answer into
  // true.
  if (ZemFirstPrefix(kCategoryNegatedValues, value, false, false) >= 0) return false;
  std::wstring scratch;
  // Only success or failure matters here; the built value is thrown away.
  return !ZemMatchCategoryList(value, categories, scratch, false);
}
