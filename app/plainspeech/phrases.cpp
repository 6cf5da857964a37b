/*
 * Holds the word tables of the sentence reader and the matchers that work on them. The strip
 * functions peel known words off one end, normalise the rest and try again until nothing fits. The
 * comparator, range and quantifier matchers only report what they find and how long it is, and
 * leave the cutting to the caller. Kind words are read by a small state machine, shared by the
 * whole-text parse and by the suffix search, which remembers its results. List order is behaviour
 * wherever a search takes the first match, so a new word has to go before any shorter word that
 * begins, or for suffixes ends, it.
 */
#include "app/plainspeech/phrases.h"

#include <array>
#include <cstdint>
#include <cwchar>

#include "app/plainspeech/numerals.h"

namespace {

// Emphasis words: first in list order, caseless, shorter than the text.
const wchar_t* const kEmphasis[] = {
    L"只要是", L"就是", L"只是", L"只要", L"只需", L"仅需", L"仅限", L"只限", L"限定", L"只求", L"只取",
    L"只保留", L"仅保留", L"只留下", L"只留", L"仅留", L"仅取", L"只剩下", L"只剩", L"仅剩", L"只显示",
    L"仅显示", L"只看", L"仅看", L"就看", L"光看", L"单看", L"只想", L"只在", L"仅在", L"单单", L"仅"};

// Subject words: first in list order, caseless, shorter than the rest.
const wchar_t* const kSubjects[] = {L"自己的", L"我的", L"我家", L"我们", L"咱们",
                                    L"本人",   L"自己", L"俺",   L"我"};

// Person nouns after a subject: first in list order, caseless.
const wchar_t* const kPersons[] = {
    L"老婆", L"媳妇", L"妻子", L"太太", L"爱人", L"对象", L"老公", L"丈夫", L"先生", L"男朋友", L"女朋友",
    L"儿子", L"女儿", L"孩子", L"娃", L"宝宝", L"爸爸", L"妈妈", L"父亲", L"母亲", L"老爸", L"老妈",
    L"爸", L"妈", L"爹", L"娘", L"爷爷", L"奶奶", L"姥爷", L"姥姥", L"外公", L"外婆", L"岳父", L"岳母",
    L"公公", L"婆婆", L"哥哥", L"姐姐", L"弟弟", L"妹妹", L"兄弟", L"姐妹", L"表哥", L"表姐", L"堂哥",
    L"堂姐", L"哥", L"姐", L"弟", L"妹", L"朋友", L"同事", L"同学", L"老板", L"领导", L"客户", L"姑姑",
    L"叔叔", L"舅舅", L"姨妈", L"小姨", L"阿姨", L"师傅", L"师父", L"徒弟", L"甲方", L"室友", L"搭档",
    L"合伙人", L"闺蜜", L"发小", L"邻居", L"亲戚", L"师兄", L"师姐", L"师弟", L"师妹", L"表弟", L"表妹",
    L"堂弟", L"堂妹", L"侄子", L"侄女", L"外甥", L"上司", L"部下", L"手下", L"下属", L"员工", L"家人",
    L"家里", L"手机"};

// Request phrases: longest, caseless, shorter than the text.
const wchar_t* const kRequests[] = {
    L"麻烦你帮我找出", L"麻烦帮我找出", L"请帮我找出", L"麻烦你帮我查下", L"麻烦帮我查下", L"请帮我查下",
    L"麻烦你帮我查", L"麻烦帮我查", L"请帮我查", L"麻烦你帮我找", L"麻烦帮我找", L"麻烦你帮我", L"麻烦帮我",
    L"麻烦你", L"麻烦您", L"麻烦给我", L"麻烦", L"请帮我找", L"请帮我", L"请帮忙", L"请给我", L"请问", L"请",
    L"给我找出", L"帮我找出", L"给我整一下", L"给我调一下", L"给我整点", L"帮我整一下", L"帮我调一下",
    L"帮我整点", L"帮我整理一下", L"帮我整理", L"给我整理一下", L"给我整理", L"帮我整", L"给我整", L"整一下",
    L"调一下", L"捞出来", L"调出", L"挖出来", L"挖出", L"筛一下", L"筛出", L"帮我找", L"帮我查", L"帮我看",
    L"帮我", L"帮个忙", L"帮忙", L"帮", L"我想找", L"我想查", L"我想看", L"我想要", L"我想", L"我要找",
    L"我要查", L"我要", L"快帮我", L"给我找", L"给我", L"替我找", L"替我", L"查找一下", L"查找", L"查一下",
    L"查下", L"查查", L"查出", L"查到", L"查", L"搜索一下", L"搜索", L"搜一下", L"搜下", L"搜出", L"搜到",
    L"搜", L"找出来", L"找出", L"找到", L"寻找", L"找一下", L"找下", L"找找看", L"找找", L"找来看看", L"找",
    L"一下", L"列出", L"列一下", L"列", L"列出来", L"列成表", L"整理出来", L"显示一下", L"显示", L"挑出",
    L"选出", L"看看有没有", L"看一下有没有", L"看下有没有", L"瞅瞅有没有", L"看看", L"看一下", L"看下", L"看",
    L"打开", L"筛选出", L"筛选", L"过滤出", L"过滤", L"翻一下", L"翻下", L"翻翻", L"翻出来", L"翻出", L"翻",
    L"瞅一眼", L"瞅瞅", L"瞅", L"先给我看下", L"先给我找下", L"先给我看", L"先给我找", L"先看下", L"先找下",
    L"能不能", L"瞧瞧", L"先看", L"先找", L"想找", L"想看", L"可不可以", L"拜托", L"请您", L"您给", L"劳您",
    L"辛苦", L"抽空", L"有谁帮我", L"有谁给我", L"谁帮我", L"谁给我", L"谁帮", L"拣出", L"扒出", L"抠出",
    L"拎出", L"拽出", L"捞", L"扒拉", L"弄", L"整理一下", L"整理", L"收拾一下", L"收拾", L"我记得",
    L"我印象中", L"我印象里", L"印象中", L"印象里", L"我好像", L"整点", L"弄点", L"弄几个", L"再按", L"顺带",
    L"劳驾", L"有劳你", L"有劳", L"把", L"寻摸下", L"寻摸", L"张罗点", L"张罗", L"倒腾", L"得空", L"各位",
    L"扒下", L"扒", L"来仨", L"来两份", L"来三份", L"来点", L"来一些", L"来几个", L"来一份", L"来一首",
    L"来个", L"有没有"};

// Location words: longest, caseless.
const wchar_t* const kLocations[] = {
    L"上面的", L"上边的", L"上头的", L"上面", L"上边", L"上头", L"上的", L"下面的", L"下边的", L"下头的",
    L"下面", L"下边", L"下头", L"下的", L"里面的", L"里头的", L"里边的", L"里面", L"里头", L"里边",
    L"里的", L"中间的", L"中间", L"之中的", L"之中", L"中的", L"之内的", L"之内", L"内部的", L"内面的",
    L"内部", L"内面", L"内的", L"外部的", L"外头的", L"外面的", L"外边", L"外面", L"外部", L"外的"};
// Single units that count as a location when no longer word fits.
const wchar_t kLocationChars[] = L"里中内上下";
// 上 or 下 followed by one of these is no location (上周, 下载, 上传).
const wchar_t kTimeUnitFollowers[] = L"周月年午旬个半次期上下载传";

// Hedge words after a lead-in word: first in list order, caseless.
const wchar_t* const kHedges[] = {L"应该是", L"应当", L"应该", L"应是", L"需要", L"大约", L"大概",
                                  L"在",     L"是",   L"为",   L"有",   L"约",   L"\uFF1A", L":"};

// Sentence tails: longest over both lists, caseless; the first list wins ties.
const wchar_t* const kTails1[] = {
    L"都可以", L"都行", L"都成", L"也行", L"也可以", L"就可以", L"就行", L"即可", L"就好了", L"就好",
    L"随便", L"吧", L"啊", L"呀", L"呢", L"嘛", L"吗", L"么", L"哦", L"噢", L"哟", L"啦", L"哈",
    L"呗", L"咯", L"谢谢了", L"多谢了", L"感谢了", L"嘞", L"可以吗", L"可不可以", L"行不行", L"好不好",
    L"成不成", L"有没有呢", L"有没有", L"中不中", L"能不能", L"行不行呢", L"好吗", L"谢谢", L"多谢",
    L"感谢", L"辛苦了", L"拜托"};
// Searched together with the first list: the longer tail wins whichever list holds it.
const wchar_t* const kTails2[] = {
    L"完事儿", L"完事", L"有多少来多少", L"来多少算多少", L"不着急", L"不急", L"麻烦您嘞", L"麻烦您",
    L"麻烦了", L"劳驾了", L"劳驾", L"有劳了", L"有劳", L"快点", L"快些", L"尽快", L"越快越好", L"急用",
    L"等着用", L"急得很", L"是不是", L"咋样", L"怎么样", L"得了", L"看看就好", L"有的话给我说",
    L"有的话告诉我", L"有的话说一声", L"没有就算了", L"辛苦啦", L"辛苦", L"拜托啦", L"谢了", L"行吗",
    L"可以吗呢", L"给我一份", L"给我来一份", L"来一份", L"发我一份", L"给我看看", L"给我说说", L"发给我",
    L"给我吧", L"还有吗", L"还有呢", L"还有么", L"有吗", L"有么"};

// Leading comparators: longest at the position, exact.
const ZemComparatorPair kLeading[] = {
    {L"小于或等于", "<="}, {L"小于等于", "<="}, {L"大于或等于", ">="}, {L"大于等于", ">="},
    {L"不少于", ">="},     {L"不高于", "<="},   {L"不下", ">="},       {L"不止", ">="},
    {L"不多于", "<="},     {L"高于", ">"},      {L"低于", "<"},        {L"超出", ">"},
    {L"不足", "<"},        {L"大过", ">"},      {L"小过", "<"},        {L"最多", "<="},
    {L"至多", "<="},       {L"顶多", "<="},     {L"未满", "<"},        {L"不满", "<"},
    {L"起码", ">="},       {L"最少", ">="},     {L"不等于", "!="},     {L"不是", "!="},
    {L"不为", "!="},       {L"!=", "!="},       {L"\u2260", "!="},     {L">=", ">="},
    {L"=>", ">="},         {L"\u2265", ">="},   {L"不小于", ">="},     {L"不低于", ">="},
    {L"至少", ">="},       {L"以上", ">="},     {L"超过", ">"},        {L"大于", ">"},
    {L"多于", ">"},        {L"<=", "<="},       {L"=<", "<="},         {L"\u2264", "<="},
    {L"不大于", "<="},     {L"不超过", "<="},   {L"以内", "<="},       {L"以下", "<="},
    {L"不到", "<"},        {L"小于", "<"},      {L"少于", "<"},        {L"\uFF1D", "="},
    {L"等于", "="},        {L">", ">"},         {L"\uFF1C", "<"},      {L"<", "<"},
    {L"=", "="}};

// Trailing comparators: first in list order, exact.
const ZemComparatorPair kTrailing[] = {
    {L"及以上", ">="}, {L"及以下", "<="}, {L"或以上", ">="}, {L"或以下", "<="}, {L"以上", ">="},
    {L"以下", "<="},   {L"以内", "<="},   {L"之内", "<="},   {L"以里", "<="},   {L"之上", ">"},
    {L"之下", "<"},    {L"往上", ">"},    {L"往下", "<"},    {L"未满", "<"},    {L"不满", "<"},
    {L"至少", ">="},   {L"不低于", ">="}, {L"不小于", ">="}, {L"不超过", "<="}, {L"不大于", "<="},
    {L"不到", "<"},    {L"开外", ">"}};

// Range separators: first in list order, never at position 0.
const wchar_t* const kRangeSeparators[] = {L"..", L"\uFF5E", L"~", L"到", L"至",
                                           L"\u2014", L"\u2013", L"\uFF0D", L"-"};

// Kind words, exact, in the order tried.
struct KindWord {
  const wchar_t* word;
  int isDir;
};
// The first match wins, so 文件夹 must stand before 文件; the other way round, a folder word would read
// as files with 夹 left over.
const KindWord kKindWords[] = {{L"子文件夹", 1}, {L"子目录", 1}, {L"文件夹", 1}, {L"资料夹", 1},
                               {L"目录", 1},     {L"文件", 0},   {L"资料", 0},   {L"东西", 0}};

// Kind connectors: words first, then single characters.
const wchar_t* const kKindConnectorWords[] = {L"以及", L"或者", L"或是", L"还是", L"还有"};
// Includes every blank of kKindBlanks, so blanks between connectors are skipped along with them.
const wchar_t kKindConnectorChars[] =
    L" \t\n\r&+,-/;\\|~\u3000\u3001\uFF0C\uFF0F\uFF1B\uFF5C\u301C\u2013\u2014或和与及跟也都";
const wchar_t kKindBlanks[] = L" \t\n\r\u3000";

// Kind quantifiers, exact, first in list order.
const wchar_t* const kKindQuantifiers[] = {L"所有", L"全部", L"任何", L"任意", L"每一",
                                           L"每个", L"各个", L"各种", L"一切", L"每种"};

// Measure words, caseless, first in list order.
const wchar_t* const kMeasure[] = {L"个", L"首", L"部", L"件", L"条", L"张", L"份", L"台",
                                   L"本", L"支", L"只", L"袋", L"盒", L"堆", L"批", L"些",
                                   L"篇", L"叠", L"摞", L"场", L"集", L"期", L"节", L"段"};
// Built on the first call and kept. The indexes it returns are positions in kMeasure.
const ZemWordIndex& MeasureIndex() {
  static const ZemWordIndex index(kMeasure);
  return index;
}

// Each-words, caseless, first in list order.
const wchar_t* const kEach[] = {L"每一种", L"每一个", L"每种", L"每个", L"各个", L"各种", L"一切",
                                L"每一",   L"全部",   L"所有", L"任何", L"任意", L"每"};

// Negation words, caseless, first in list order.
const wchar_t* const kNegations[] = {L"没有设置", L"不具有", L"不带有", L"未设置", L"不设置", L"不包含",
                                     L"不包括",   L"不要",   L"没被",   L"没有",   L"不带",   L"不含",
                                     L"不有",     L"不是",   L"非",     L"无",     L"未",     L"不",
                                     L"没",       L"!",      L"\uFF01", L"not"};

// Attribute words: caseless equality with the whole rest, first in list order.
const ZemAttributeWord kAttributes[] = {
    {L"隐藏", L'H'},   {L"只读", L'R'},   {L"系统", L'S'},     {L"目录", L'D'},   {L"文件夹", L'D'},
    {L"存档", L'A'},   {L"压缩", L'C'},   {L"已压缩", L'C'},   {L"加密", L'E'},   {L"已加密", L'E'},
    {L"临时", L'T'},   {L"稀疏", L'P'},   {L"重解析", L'U'},   {L"链接", L'U'},   {L"符号链接", L'U'},
    {L"脱机", L'O'},   {L"离线", L'O'},   {L"不被索引", L'I'}, {L"普通", L'N'},   {L"校验流", L'V'}};

// First match wins when these are stripped, so 后缀名 stands before 后缀; otherwise 名 would be left in
// front of the value.
const wchar_t* const kExtLeadIns[] = {L"文件扩展名", L"扩展名",   L"后缀名", L"后缀",
                                      L"文件格式",   L"格式",     L"文件类型", L"类型"};
const wchar_t* const kRatingLeadIns[] = {L"评分", L"分数", L"得分", L"星级", L"评星"};
const wchar_t* const kTimeLeadIns[] = {L"修改时间", L"创建时间", L"访问时间", L"修改日期", L"创建日期",
                                       L"访问日期", L"时间",     L"日期",     L"时候"};

// The zero test matters because wcschr would find the set's own terminator.
bool InSet(const wchar_t* set, wchar_t c) { return c != 0 && std::wcschr(set, c) != nullptr; }

}  // namespace

// The tables themselves are private to this file; these constants are how other code reaches them,
// in the same order.
const ZemWordList kZemEmphasisWords(kEmphasis);
const ZemWordList kZemSubjectWords(kSubjects);
const ZemWordList kZemPersonNouns(kPersons);
const ZemWordList kZemRequestPhrases(kRequests);
const ZemWordList kZemLocationWords(kLocations);
const ZemWordList kZemHedgeWords(kHedges);
const ZemWordList kZemSentenceTails1(kTails1);
const ZemWordList kZemSentenceTails2(kTails2);
const std::span<const ZemComparatorPair> kZemLeadingComparators(kLeading);
const std::span<const ZemComparatorPair> kZemTrailingComparators(kTrailing);
const ZemWordList kZemRangeSeparators(kRangeSeparators);
const ZemWordList kZemKindQuantifiers(kKindQuantifiers);
const ZemWordList kZemMeasureWords(kMeasure);
const ZemWordList kZemEachWords(kEach);
const ZemWordList kZemNegationWords(kNegations);
const std::span<const ZemAttributeWord> kZemAttributeWords(kAttributes);
// L and G appear in no row of kAttributes, so they can be given only as a letter.
const wchar_t kZemAttributeLetters[] = L"ASHRDIOTPCEVNULG";
const ZemWordList kZemExtLeadIns(kExtLeadIns);
const ZemWordList kZemRatingLeadIns(kRatingLeadIns);
const ZemWordList kZemTimeLeadIns(kTimeLeadIns);

// Peels emphasis words one after another: 只要是仅限照片 loses 只要是, then 仅限, and gives 照片. A word must be
// shorter than the text, so a text that is only an emphasis word stays as it is.
std::wstring ZemStripEmphasisPrefix(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  for (;;) {
    static const ZemWordIndex kEmphasisIndex(kEmphasis);
    int i = kEmphasisIndex.FirstPrefix(t, true, true);
    if (i < 0) return t;
    t = ZemNormalizeText(t.substr(ZemLen(kEmphasis[i])));
  }
}

// Measures a subject, an optional 的 and an optional person noun, and returns 0 when no subject
// starts here. 我的老婆的照片 gives 4, for 我的 and 老婆. The result can cover the whole rest: 我的 alone
// matches 我, then takes 的, and gives 2.
size_t ZemSubjectPrefixLength(const wchar_t* chars, size_t count, size_t start) {
  if (!chars || count == 0 || start >= count) return 0;
  std::wstring rest(chars + start, count - start);
  int i = ZemFirstPrefix(kSubjects, rest, true, true);
  if (i < 0) return 0;
  size_t len = ZemLen(kSubjects[i]);
  if (len < rest.size() && rest[len] == L'的') ++len;
  // The first noun that fits wins, which is why doubled forms such as 爸爸 stand before 爸 in the
  // list.
  for (const wchar_t* p : kPersons)
    if (ZemMatchAt(rest, len, p, true)) return len + ZemLen(p);
  return len;
}

// Removes requests and subjects in any mixture: 麻烦你帮我找我的照片 loses 麻烦你帮我找, then 我的, and leaves 照片.
// The result may be empty.
std::wstring ZemStripRequestPrefix(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  for (;;) {
    static const ZemWordIndex kRequestIndex(kRequests);
    // Requests are tried before subjects, because some begin with 我. In 我要照片 the subject 我 would
    // otherwise go first and leave 要, which is no request phrase.
    int i = kRequestIndex.LongestPrefix(t, true, true);
    if (i >= 0) {
      t = ZemNormalizeText(t.substr(ZemLen(kRequests[i])));
      continue;
    }
    // Reached only when no request fits; after a subject is cut the loop tries requests again.
    size_t n = ZemSubjectPrefixLength(t.data(), t.size(), 0);
    if (n == 0) return t;
    t = ZemNormalizeText(t.substr(n));
  }
}

// Length of the location word that starts at pos, or 0. Whole words are preferred; a single unit
// counts only with allowSingle, and excludeNei then rules out 内 alone but not words such as 内部.
size_t ZemLocationSuffixLength(const wchar_t* chars, size_t count, size_t pos, bool allowSingle,
                               bool excludeNei) {
  if (!chars || pos >= count) return 0;
  std::wstring s(chars, count);
  int i = ZemLongestAt(kLocations, s, pos, true);
  if (i >= 0) return ZemLen(kLocations[i]);
  if (!allowSingle) return 0;
  wchar_t c = s[pos];
  if (!InSet(kLocationChars, c)) return 0;
  if (excludeNei && c == L'内') return 0;
  // 上周 and 下载 begin with a location unit but mean something else. At the end of the text there is
  // no follower, so 上 in 桌面上 does count.
  if ((c == L'上' || c == L'下') && pos + 1 < count && InSet(kTimeUnitFollowers, s[pos + 1])) return 0;
  return 1;
}

// Works on text in place and normalises it even when the answer is false. The answer tells whether
// a word was removed.
bool ZemStripLocationWords(std::wstring& text, bool atStart) {
  bool removed = false;
  for (;;) {
    text = ZemNormalizeText(text);
    if (text.empty()) return removed;
    size_t n = 0;
    if (atStart) {
      // At the start 内 alone is not taken, and the follower test for 上 and 下 applies.
      n = ZemLocationSuffixLength(text.data(), text.size(), 0, true, true);
    } else {
      // At the end neither exception is used: nothing follows the last unit, and 内 counts. 桌面上的
      // loses 上的 and stops at 桌面.
      int i = ZemLongestSuffix(kLocations, text, true, false);
      if (i >= 0)
        n = ZemLen(kLocations[i]);
      else if (InSet(kLocationChars, text.back()))
        n = 1;
    }
    // A location word that is the whole text is kept, so stripping never empties a text that had
    // content.
    if (n == 0 || n >= text.size()) return removed;
    if (atStart)
      text.erase(0, n);
    else
      text.erase(text.size() - n);
    removed = true;
  }
}

// Removes a lead-in and the hedges behind it: with the rating words, 评分大约是4 becomes 大约是4, 是4 and
// then 4. Hedges are touched only after a lead-in, so 是4 on its own keeps its 是. With null leadIns
// the text is only normalised.
std::wstring ZemStripHedgePrefix(const std::wstring& text, const ZemWordList* leadIns) {
  std::wstring t = ZemNormalizeText(text);
  if (!leadIns) return t;
  for (;;) {
    int found = -1;
    for (size_t i = 0; i < leadIns->size(); ++i) {
      const wchar_t* w = (*leadIns)[i];
      size_t n = ZemLen(w);
      // The lead-in must leave something behind; 评分 alone is returned whole.
      if (n > 0 && n < t.size() && ZemMatchAt(t, 0, w, true)) {
        found = int(i);
        break;
      }
    }
    if (found < 0) return t;
    t = ZemNormalizeText(t.substr(ZemLen((*leadIns)[found])));
    // Several hedges may follow one lead-in. When none is left, the outer loop looks for a further
    // lead-in.
    for (;;) {
      int h = ZemFirstPrefix(kHedges, t, true, true);
      if (h < 0) break;
      t = ZemNormalizeText(t.substr(ZemLen(kHedges[h])));
    }
  }
}

// Cuts closing courtesies and particles from the end until none fits. 照片有没有呢 loses 有没有呢 in one
// step, since the longest tail wins over the bare 呢.
std::wstring ZemStripSentenceTail(const std::wstring& text) {
  static const ZemWordIndex kTailIndexes[] = {ZemWordIndex(kTails1), ZemWordIndex(kTails2)};
  std::wstring t = ZemNormalizeText(text);
  for (;;) {
    // back() below needs at least one unit.
    if (t.empty()) return t;
    const wchar_t* best = nullptr;
    size_t bestLen = 0;
    for (const ZemWordIndex& index : kTailIndexes) {
      // Only words that end in the text's last unit are looked at, so the cost does not grow with
      // the full lists.
      for (uint16_t k : index.Ending(t.back())) {
        const wchar_t* w = index.Words()[k];
        size_t n = ZemLen(w);
        // Skipping equal lengths is what lets the first list win ties; skipping full length keeps
        // a text that is only a tail.
        if (n >= t.size() || n <= bestLen) continue;
        if (!ZemEndsWith(t, w, true)) continue;
        // The 么 of 什么 belongs to the word and is no closing particle.
        if (n == 1 && w[0] == L'么' && t.size() >= 2 && t[t.size() - 2] == L'什') continue;
        best = w;
        bestLen = n;
      }
    }
    if (!best) return t;
    t = ZemNormalizeText(t.substr(0, t.size() - bestLen));
  }
}

// Takes the longest phrase, so 大于等于5 gives >= with length 4 and not > with length 2. Without a
// match it returns null and leaves length unwritten.
const char* ZemMatchLeadingComparator(const std::wstring& s, size_t pos, size_t* length) {
  const ZemComparatorPair* best = nullptr;
  size_t bestLen = 0;
  for (const ZemComparatorPair& p : kLeading) {
    size_t n = ZemLen(p.phrase);
    if (n > bestLen && ZemMatchAt(s, pos, p.phrase)) {
      best = &p;
      bestLen = n;
    }
  }
  if (!best) return nullptr;
  if (length) *length = bestLen;
  return best->op;
}

// The first phrase in the list wins, so 及以上 must stand before 以上: 3及以上 then leaves 3 once the
// caller cuts the reported length, not 3及.
const char* ZemMatchTrailingComparator(const std::wstring& s, size_t* length) {
  for (const ZemComparatorPair& p : kTrailing) {
    if (ZemEndsWith(s, p.phrase)) {
      if (length) *length = ZemLen(p.phrase);
      return p.op;
    }
  }
  return nullptr;
}

// List order beats position in the text. In 2020-01到2021-03 the answer is 7, the place of 到,
// although a hyphen comes earlier; the hyphens inside the dates are never reached.
int64_t ZemFindRangeSeparator(const std::wstring& s, size_t* length) {
  for (const wchar_t* w : kRangeSeparators) {
    size_t p = s.find(w);
    // A separator at 0 has no left side, so -5 is no range and gives -1.
    if (p != std::wstring::npos && p != 0) {
      if (length) *length = ZemLen(w);
      return int64_t(p);
    }
  }
  return -1;
}

// Both outputs are optional and are written only on a match.
bool ZemMatchKindWordAt(const std::wstring& s, size_t pos, int* isDir, size_t* length) {
  for (const KindWord& k : kKindWords) {
    if (ZemMatchAt(s, pos, k.word)) {
      if (isDir) *isDir = k.isDir;
      if (length) *length = ZemLen(k.word);
      return true;
    }
  }
  return false;
}

// Moves pos past one connector, or leaves it alone and answers false. Words go before single
// units, because 或 alone would match the front of 或者 and leave 者 behind.
bool ZemSkipKindConnector(const std::wstring& s, size_t* pos) {
  int i = ZemFirstAt(kKindConnectorWords, s, *pos, false);
  if (i >= 0) {
    *pos += ZemLen(kKindConnectorWords[i]);
    return true;
  }
  if (*pos < s.size() && InSet(kKindConnectorChars, s[*pos])) {
    ++*pos;
    return true;
  }
  return false;
}

namespace {

// Whether kind words may start at c: a blank, a connector, or the first unit
// of a connector word, a quantifier or a kind word. A set of 1,024 bits by
// unit modulo 1,024: a unit it holds may still fail the parse.
bool MayStartKindWords(wchar_t c) {
  // Built once, on the first call. Every first unit the parser accepts is added, so a clear bit
  // proves failure, while a set bit may be a clash.
  static const auto kBits = [] {
    std::array<uint64_t, 16> bits{};
    // 文 is U+6587: modulo 1,024 it is 391, which is bit 7 of word 6. Taking the whole unit modulo
    // 64 gives the same bit, as 64 divides 1,024.
    auto add = [&](wchar_t u) { bits[(unsigned(u) % 1024) / 64] |= uint64_t(1) << (unsigned(u) % 64); };
    for (const wchar_t* p = kKindBlanks; *p; ++p) add(*p);
    for (const wchar_t* p = kKindConnectorChars; *p; ++p) add(*p);
    for (const wchar_t* w : kKindConnectorWords) add(w[0]);
    for (const wchar_t* w : kKindQuantifiers) add(w[0]);
    for (const KindWord& k : kKindWords) add(k.word[0]);
    return bits;
  }();
  return (kBits[(unsigned(c) % 1024) / 64] >> (unsigned(c) % 64)) & 1;
}

// The kind-word parse as moves between three states: 0 a round's start
// (blanks, then connectors), 1 among the connectors, 2 before a quantifier
// and a kind word (blanks first). A move goes to the next state and
// position, with the kind word's bit (1 files, 2 folders) when it read one,
// or ends the parse: 0 at the end of the text, kKindFails when it fails.
constexpr int kKindFails = -1;
// The defaults describe an end of text that succeeded, with mask 0.
struct KindMove {
  bool ends = false;
  int mask = 0;  // when it ends
  int state = 0;
  size_t pos = 0;
  int bit = 0;
};

// The result depends only on state and pos, which is what lets ZemKindSuffixes reuse answers. For
// 文件和文件夹: 文件 sets bit 1 and returns to state 0 at 2, 和 is skipped in state 1, and 文件夹 sets bit 2
// and reaches the end at 6.
KindMove NextKindMove(const std::wstring& s, int state, size_t pos) {
  KindMove m;
  // Running out of text is a success in each state, so a trailing connector as in 文件、 is allowed.
  if (pos >= s.size()) {
    m.ends = true;
    return m;
  }
  const bool blank = InSet(kKindBlanks, s[pos]);
  m.state = state;
  m.pos = pos + 1;
  if (state == 0) {
    if (!blank) m = KindMove{false, 0, 1, pos, 0};
    return m;
  }
  if (state == 1) {
    size_t q = pos;
    // Stays in state 1 as long as connectors follow; the first unit that is none moves to state 2
    // at the same position.
    m = ZemSkipKindConnector(s, &q) ? KindMove{false, 0, 1, q, 0} : KindMove{false, 0, 2, pos, 0};
    return m;
  }
  if (blank) return m;
  size_t q = pos;
  const int quantifier = ZemFirstAt(kKindQuantifiers, s, q, false);
  if (quantifier >= 0) {
    q += ZemLen(kKindQuantifiers[quantifier]);
    while (q < s.size() && InSet(kKindBlanks, s[q])) ++q;
    // A quantifier needs a kind word after it: 所有 at the end of the text fails the parse.
    if (q >= s.size()) return KindMove{true, kKindFails};
  }
  int dir = 0;
  size_t len = 0;
  if (!ZemMatchKindWordAt(s, q, &dir, &len)) return KindMove{true, kKindFails};
  // Back to state 0 for the next round. A connector is not required, so two kind words may stand
  // side by side.
  return KindMove{false, 0, 0, q + len, dir ? 2 : 1};
}

// Mask 1 gives 0 for files, 2 gives 1 for folders, 3 gives -1 for both. Mask 0 would also give 0,
// so callers rule it out first.
int KindCode(int mask) { return mask == 3 ? -1 : mask == 2 ? 1 : 0; }

}  // namespace

// True only when the whole text is made of kind words with their quantifiers, connectors and
// blanks. 文件和文件夹 collects mask 3 and answers -1.
bool ZemParseKindWords(const std::wstring& s, int* isDir) {
  if (!s.empty() && !MayStartKindWords(s[0])) return false;
  int state = 0, mask = 0;
  size_t pos = 0;
  for (;;) {
    const KindMove m = NextKindMove(s, state, pos);
    if (m.ends) {
      if (m.mask == kKindFails) return false;
      break;
    }
    mask |= m.bit;
    state = m.state;
    pos = m.pos;
  }
  // Blanks or connectors alone, and an empty text, reach the end without a kind word and are
  // refused here.
  if (!mask) return false;
  if (isDir) *isDir = KindCode(mask);
  return true;
}

// Here isDir is required; ZemParseKindWords accepts null and just answers yes or no.
bool ZemParseKindWordsNonEmpty(const std::wstring& s, int* isDir) {
  if (s.empty() || !isDir) return false;
  return ZemParseKindWords(s, isDir);
}

ZemKindSuffixes::ZemKindSuffixes(const std::wstring& s) : text_(s) {}

// Needs masks_ sized by Find first. Returns the bits of the kind words from start to the end of
// the text, or kKindFails. Since known slots are reused, starts that run into the same tail do not
// parse it again.
int ZemKindSuffixes::MaskFrom(size_t start) {
  // The parse from start runs to a state and position already known or to
  // its end; every state and position on the way keeps its answer.
  struct Visit {
    size_t slot;
    int bit;
  };
  std::vector<Visit> path;
  // One column more than the text has units, because a parse can stand at the position just past
  // the end.
  const size_t width = text_.size() + 1;
  int state = 0;
  size_t pos = start;
  int mask = 0;
  for (;;) {
    const size_t slot = size_t(state) * width + pos;
    if (masks_[slot] != kUnknown) {
      mask = masks_[slot];
      break;
    }
    const KindMove m = NextKindMove(text_, state, pos);
    if (m.ends) {
      mask = m.mask;
      masks_[slot] = int8_t(mask);
      break;
    }
    path.push_back({slot, m.bit});
    state = m.state;
    pos = m.pos;
  }
  // Walks back so that each slot gets the words from its own place onward. In 文件和文件夹 the slot
  // before 和 keeps 2, while the start adds the bit of 文件 and keeps 3. A failure passes back
  // unchanged, since bits must not be mixed into -1.
  for (size_t k = path.size(); k-- > 0;) {
    if (mask != kKindFails) mask |= path[k].bit;
    masks_[path[k].slot] = int8_t(mask);
  }
  return mask;
}

// Finds the first position at or after from where all the remaining text is kind words. The
// connector belongs to the suffix: 照片和文件夹 gives 2, the place of 和. The last search is remembered,
// so a from inside its span gets the same answer without a scan; after a search that found
// nothing, that holds for every later from.
bool ZemKindSuffixes::Find(size_t from, size_t* position, int* isDir) {
  // Every position from lastFrom_ up to lastFound_ failed already.
  if (!(from >= lastFrom_ && from <= lastFound_)) {
    // Three states for each position; filled once and kept for later calls.
    if (masks_.empty()) masks_.assign(3 * (text_.size() + 1), kUnknown);
    lastFrom_ = from;
    lastFound_ = std::wstring::npos;
    for (size_t p = from; p < text_.size(); ++p) {
      if (!MayStartKindWords(text_[p])) continue;  // the parse would fail at once
      const int mask = MaskFrom(p);
      // Mask 0 means that only blanks or connectors remain, which is no suffix.
      if (mask != kKindFails && mask != 0) {
        lastFound_ = p;
        break;
      }
    }
  }
  if (lastFound_ == std::wstring::npos) return false;
  if (position) *position = lastFound_;
  // State 0 occupies the first row of masks_, so the position itself is the slot.
  if (isDir) *isDir = KindCode(masks_[lastFound_]);
  return true;
}

// Its memo lasts for this one call. A caller that searches one text from several positions does
// better to keep a ZemKindSuffixes.
bool ZemFindKindSuffix(const std::wstring& s, size_t* position, int* isDir) {
  return ZemKindSuffixes(s).Find(0, position, isDir);
}

// Reports where the noun begins after a quantity such as 每张, 三十张 or 若干张. Something must remain
// after the quantity; otherwise the measure word is not counted. A false answer leaves offset
// unwritten.
bool ZemMatchQuantifierPrefix(const std::wstring& s, size_t* offset) {
  if (s.empty() || !offset) return false;
  if (s.size() > 2 && ZemStartsWith(s, L"若干", true)) {
    int m = MeasureIndex().FirstAt(s, 2, true);
    size_t off = 2;
    // 若干张照片 gives 3 and 若干照片 gives 2, as the measure word is optional after 若干.
    if (m >= 0 && 2 + ZemLen(kMeasure[m]) < s.size()) off = 2 + ZemLen(kMeasure[m]);
    *offset = off;
    return true;
  }
  size_t p = 0;
  int e = ZemFirstPrefix(kEach, s, true, true);
  if (e >= 0) {
    p = ZemLen(kEach[e]);
    wchar_t last = kEach[e][p - 1];
    // An each-word that already ends in a measure word is complete: 每个文件 gives 2 at once. 每张照片
    // goes on, since 每 is no measure word, and finds 张 below.
    for (const wchar_t* m : kMeasure) {
      if (ZemLen(m) == 1 && ZemCharEq(m[0], last, true)) {
        *offset = p;
        return true;
      }
    }
  }
  size_t q = p;
  // At most four numeral units are read, 几 and 数 included. 三十张照片 stops at 2, takes 张 and gives 3;
  // with five units the next one is no measure word and the match fails. No number at all is fine
  // too: 张照片 gives 1.
  for (int k = 0; k < 4 && q < s.size(); ++k) {
    wchar_t c = s[q];
    if (!ZemIsNumeralChar(c) && c != L'几' && c != L'数') break;
    ++q;
  }
  int m = MeasureIndex().FirstAt(s, q, true);
  if (m >= 0 && q + ZemLen(kMeasure[m]) < s.size()) {
    *offset = q + ZemLen(kMeasure[m]);
    return true;
  }
  return false;
}

// The negation may be the whole text here, unlike in ZemParseAttributeValue, where something must
// follow it.
bool ZemStartsWithNegation(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  return ZemFirstPrefix(kNegations, t, true, false) >= 0;
}

// Reads an optional negation, an optional 是, 为 or 有, and then exactly one attribute. 不是隐藏 gives
// the letter H with excluded set. The outputs are optional and are written only on success.
bool ZemParseAttributeValue(const std::wstring& value, bool* excluded, wchar_t* letter,
                            std::wstring* rest) {
  std::wstring t = ZemNormalizeText(value);
  if (t.empty()) return false;
  bool ex = false;
  int n = ZemFirstPrefix(kNegations, t, true, true);
  if (n >= 0) {
    t = ZemNormalizeText(t.substr(ZemLen(kNegations[n])));
    ex = true;
  }
  // Takes the link word a short negation leaves: 不为隐藏 loses 不, then 为.
  if (!t.empty() && (t[0] == L'是' || t[0] == L'为' || t[0] == L'有')) t = ZemNormalizeText(t.substr(1));
  wchar_t found = 0;
  for (const ZemAttributeWord& a : kAttributes) {
    if (ZemEquals(t, a.word, true)) {
      found = a.letter;
      break;
    }
  }
  if (!found && t.size() == 1) {
    // Only ASCII lower case is raised, so h and H are the same letter.
    wchar_t up = (t[0] >= L'a' && t[0] <= L'z') ? wchar_t(t[0] - 32) : t[0];
    if (InSet(kZemAttributeLetters, up)) found = up;
  }
  if (!found) return false;
  if (excluded) *excluded = ex;
  if (letter) *letter = found;
  // rest is the attribute as it was given, without negation or link word: 非h gives h here, and H
  // in letter.
  if (rest) *rest = t;
  return true;
}
