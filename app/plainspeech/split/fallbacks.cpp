// The group date unit of a clause (按年份, 按周), and the last resorts for a
// clause the interpreter does not understand: re-splitting at but-words and
// at a time word before 没, and a file-name literal around document-kind words.
#include <algorithm>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/driver.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/recognisers.h"

namespace {

constexpr const wchar_t* kUnitPrefixes[] = {L"按照", L"按", L"以"};
constexpr const wchar_t* kUnitPhrases[] = {L"年", L"年份", L"年度", L"月份", L"月", L"周",
                                           L"星期", L"天", L"天数", L"日", L"小时"};
constexpr const wchar_t* kAdverbs[] = {L"一直", L"始终", L"压根", L"从来", L"还", L"都", L"也", L"就"};
constexpr const wchar_t* kTimeBeforeNot[] = {L"这个月", L"这个礼拜", L"这个星期", L"今年", L"本年",
                                             L"本月",   L"这月",     L"今天",     L"今日", L"这周",
                                             L"这星期", L"本周",     L"现在",     L"最近", L"近期"};
constexpr const wchar_t* kSearchVerbs[] = {L"查", L"找", L"搜", L"看", L"翻", L"捞"};
// Some words stand here twice, such as 日志 and 模板. That does not change the results below: equality
// only asks whether there is a match, and the ending scan replaces a word only by a longer one.
constexpr const wchar_t* kDocumentKinds[] = {L"合同", L"协议", L"协议书", L"补充协议", L"契约", L"方案", L"计划", L"规划", L"计划书", L"策划案", L"总结", L"工作总结", L"年度总结", L"汇报", L"报告", L"申请表", L"登记表", L"审批表", L"通知", L"公告", L"通报", L"公文", L"红头文件", L"证明", L"介绍信", L"承诺书", L"清单", L"名单", L"花名册", L"通讯录", L"模板", L"范本", L"样表", L"台账", L"档案", L"卷宗", L"起诉状", L"判决书", L"公函", L"律师函", L"授权书", L"委托书", L"公证书", L"法律意见书", L"劳动合同", L"租赁合同", L"购房合同", L"装修合同", L"聘用协议", L"保密协议", L"竞业协议", L"股权转让协议", L"房屋租赁合同", L"仲裁材料", L"调解书", L"发票", L"收据", L"凭证", L"记账凭证", L"账单", L"对账单", L"流水", L"报表", L"预算表", L"决算表", L"报销单", L"报价单", L"询价单", L"采购单", L"出入库单", L"领料单", L"明细表", L"汇总表", L"会议纪要", L"会议记录", L"纪要", L"工单", L"值班日志", L"工作日志", L"日志", L"巡检记录", L"巡检表", L"会议材料", L"汇报材料", L"简历", L"离职证明", L"考勤表", L"工资条", L"工资表", L"绩效表", L"入职登记表", L"教案", L"课件", L"讲义", L"试卷", L"习题", L"真题", L"题库", L"课程表", L"成绩单", L"教材", L"统计表", L"成绩统计表", L"论文", L"毕业论文", L"开题报告", L"文献综述", L"实验报告", L"实习报告", L"调研报告", L"作业", L"病历", L"处方", L"化验单", L"诊断书", L"出院小结", L"体检报告", L"检查报告", L"医嘱单", L"图纸", L"施工图", L"户型图", L"效果图", L"竣工图", L"标书", L"招标文件", L"投标文件", L"验收单", L"竣工报告", L"竣工验收报告", L"质检报告", L"检测报告", L"检验报告", L"说明书", L"操作手册", L"用户手册", L"指南", L"操作规程", L"工艺文件", L"维修手册", L"素材", L"源文件", L"样稿", L"原稿", L"初稿", L"定稿", L"稿件", L"海报", L"插画", L"图标", L"画册", L"宣传册", L"简介", L"样机图", L"剧本", L"脚本", L"台本", L"字幕", L"歌词", L"曲谱", L"乐谱", L"歌谱", L"菜谱", L"食谱", L"订单", L"运单", L"快递单", L"商品清单", L"营销方案", L"可行性报告", L"攻略", L"笔记", L"保单", L"投保单", L"理赔单", L"相册", L"原片", L"样片", L"成片", L"粗剪", L"花絮", L"实现", L"模块", L"地方", L"案例", L"流程", L"接口", L"配置", L"记录", L"日志", L"文档", L"资料", L"材料", L"模板", L"规范", L"标准", L"规程", L"条款", L"汇总", L"教程", L"脚本", L"结果", L"报表", L"代码", L"情况", L"文本", L"文案", L"日报", L"周报", L"月报", L"年报", L"病例", L"设计稿", L"方案书", L"组织架构图", L"架构图", L"物料清单", L"草稿", L"甘特图", L"简报", L"打印件", L"录屏", L"手稿", L"终稿", L"提案", L"提纲", L"大纲", L"小结", L"明细", L"说明", L"话术", L"存根", L"手册", L"档案", L"案例汇编", L"数据导出", L"素材包", L"流程卡", L"处方笺", L"指导单", L"同意书", L"意见书", L"投标书", L"合同书", L"复盘", L"转写", L"排期表", L"分析表", L"对比表", L"计划表", L"核算表", L"考核表", L"签到表", L"申报表", L"点检表"};
// Matched anywhere in a candidate name, unlike kLeadingTimeWords, which counts only at its start.
// A short entry therefore has a wide reach: 和 rules out every name that contains it.
constexpr const wchar_t* kDisqualifying[] = {
    L"的",   L"了",   L"吗",   L"吧",   L"呢",   L"啊",   L"和",   L"或",   L"与",   L"及",   L"文件夹", L"目录",
    L"内容", L"正文", L"几",   L"些",   L"大于", L"小于", L"高于", L"低于", L"超过", L"不到", L"等于",   L"以上",
    L"以下", L"以内", L"之内", L"评分", L"分数", L"大小", L"尺寸", L"长度", L"数量", L"个数", L"排序",   L"升序",
    L"降序", L"优先", L"左右", L"上下"};
constexpr const wchar_t* kLeadingTimeWords[] = {
    L"上个月", L"上季度", L"上半年", L"上一年", L"上周",   L"上月",   L"去年",   L"今年",   L"最近",   L"昨天",
    L"前天",   L"今天",   L"这周",   L"本月",   L"上次",   L"明天",   L"明儿",   L"明个",   L"后天",   L"大后天",
    L"后一日", L"次日",   L"翌日",   L"明年",   L"来年",   L"明早",   L"明晚",   L"下周",   L"下星期", L"下礼拜",
    L"下个月", L"下月",   L"下季度", L"下半年", L"未来",   L"接下来", L"今后",   L"往后",   L"将来"};
constexpr const wchar_t* kVagueQuantifiers[] = {L"那些个", L"这些个", L"些许", L"某个", L"某些"};
constexpr wchar_t kFinalParticles[] = L"吧呢吗啊哈呗啦哦噢哟嘛咯呀";

// The search resumes behind the inserted text, so a replacement that contains the searched word is
// not replaced again. The searched word must not be empty, or the loop would never end.
void ReplaceAll(std::wstring& s, const std::wstring& from, const std::wstring& to) {
  for (size_t p = s.find(from); p != std::wstring::npos; p = s.find(from, p + to.size())) s.replace(p, from.size(), to);
}

// Every code unit from 128 up passes, Chinese characters and full-width punctuation alike. Only
// ASCII is filtered, so a name with a quote, slash, colon or wildcard is refused.
bool PlainChar(wchar_t c) {
  return c >= 128 || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L' ' ||
         c == L'+' || c == L'-' || c == L'.' || c == L'_';
}

}  // namespace

const ZemWordList kZemDocumentKindWords = kDocumentKinds;
const ZemWordList kZemNameDisqualifyingWords = kDisqualifying;
const ZemWordList kZemNameLeadingTimeWords = kLeadingTimeWords;
// This and the next list are the same arrays ZemRewriteTimeNegation walks, so a word added there
// also reaches whoever reads them through these names.
const ZemWordList kZemTimeWordsBeforeNot = kTimeBeforeNot;
const ZemWordList kZemNegationAdverbs = kAdverbs;

bool ZemMatchGroupDateUnit(const std::wstring& clause, std::wstring& unit) {
  std::wstring t = N(ZemStripSentenceTail(N(clause)));
  const int p = ZemFirstPrefix(kUnitPrefixes, t, false, true);
  if (p >= 0) t = N(t.substr(ZemLen(kUnitPrefixes[p])));
  // Without a prefix a single character is too weak a sign of grouping: 按年 yields 年 and a bare 年份
  // is accepted, but a bare 年 is not. The caller's unit is written only on success.
  if (t.empty() || (p < 0 && t.size() < 2)) return false;
  if (ZemFirstEqual(kUnitPhrases, t, false) < 0) return false;
  unit = t;
  return true;
}

// Puts the unit between the equals sign and the next comma of the group chip's value, keeping what
// stands on both sides: with 月, a value shaped a=年,b becomes a=月,b. The result is tried through
// ZemGroupValueToSql first, so a refused unit leaves the chip as it was.
bool ZemApplyGroupDateUnit(ZemChipList& list, const std::wstring& unit) {
  ZemChip* chip = nullptr;
  // There is no break, so when several chips have this dimension the last one is changed.
  for (ZemChip& c : list)
    if (c.dim == 17) chip = &c;
  if (!chip || chip->value.empty() || ZemGroupDimTimeColumnDim(chip->value) == 0) return false;
  const size_t eq = chip->value.find(L'=');
  if (eq == std::wstring::npos) return false;
  const size_t comma = chip->value.find(L',', eq);
  const std::wstring value =
      chip->value.substr(0, eq + 1) + unit + (comma == std::wstring::npos ? L"" : chip->value.substr(comma));
  if (ZemGroupValueToSql(value).empty()) return false;
  chip->value = value;
  return true;
}

// Turns a time word, optional adverbs, 没 and an action verb into a time word with 以前. All three
// conditions must hold, else that 没 stays. If 改 is among the action verbs, 今天还没改 becomes 今天以前改
// with dropAdverbs, and 今天还以前改 without.
std::wstring ZemRewriteTimeNegation(const std::wstring& text, bool dropAdverbs) {
  std::wstring t = text;
  for (size_t d = t.find(L'没'); d != std::wstring::npos; d = t.find(L'没', d + 1)) {
    size_t end = d;
    // Steps back over stacked adverbs, one per round: in 今天一直都没 it passes 都, then 一直, and end
    // stops right behind 今天, where the time word must finish.
    for (bool again = true; again;) {
      again = false;
      for (const wchar_t* a : kAdverbs) {
        const size_t n = ZemLen(a);
        if (n <= end && ZemMatchAt(t, end - n, a)) {
          end -= n;
          again = true;
          break;
        }
      }
    }
    bool timeWord = false;
    for (const wchar_t* w : kTimeBeforeNot) {
      const size_t n = ZemLen(w);
      if (n <= end && ZemMatchAt(t, end - n, w)) {
        timeWord = true;
        break;
      }
    }
    if (!timeWord) continue;
    bool verb = false;
    for (const ZemActionVerb& v : kZemActionVerbs) verb = verb || ZemMatchAt(t, d + 1, v.verb);
    if (!verb) continue;
    if (dropAdverbs) {
      t.replace(end, d + 1 - end, L"以前");
      // Leaves d on the second character of 以前, so the loop's d + 1 goes on right behind the
      // replacement, whose length may differ from what it replaced.
      d = end + 1;
    } else {
      t.replace(d, 1, L"以前");
      d += 1;
    }
  }
  return t;
}

bool ZemSplitAtAnd(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context, size_t start) {
  std::wstring t = clause;
  // 但是 must go before 但; the other way round its 是 would be left behind as 并且是.
  ReplaceAll(t, L"但是", L"并且");
  ReplaceAll(t, L"但", L"并且");
  // 并且 itself holds no 但, so the second pass never touches the first's work.
  t = ZemRewriteTimeNegation(t, true);
  // With no but-word and no negation rewritten there is nothing new to split, so the clause is
  // declined before any interpreting.
  if (t == clause) return false;
  std::vector<std::wstring> parts;
  ZemSplitClauses(t, parts);
  ZemChipList gathered;
  for (const std::wstring& part : parts) {
    if (N(part).empty()) continue;
    ZemChipList chips;
    // All or nothing: one part that fails or gives no chips rejects the whole split, and list is
    // still untouched because results wait in gathered.
    if (!ZemInterpretClause(part, chips, context, nullptr, nullptr) || chips.empty()) return false;
    for (const ZemChip& c : chips) ZemChipAddUnique(gathered, c);
  }
  if (gathered.empty()) return false;
  // Drops the chips from start on, which the gathered ones replace. The size check keeps resize
  // from growing the list with blank chips.
  if (list.size() > start) list.resize(start);
  for (const ZemChip& c : gathered) ZemChipAddUnique(list, c);
  return true;
}

namespace {
// Built on the first call and then shared; the language makes this initialisation happen once even
// with several threads.
const ZemWordIndex& DocumentKindIndex() {
  static const ZemWordIndex index(kDocumentKinds);
  return index;
}
}  // namespace

bool ZemIsDocumentKindWord(const std::wstring& text) { return DocumentKindIndex().FirstEqual(text, false) >= 0; }

bool ZemIsPlainNameLiteral(const std::wstring& t) {
  // Lengths are in wchar_t units. The lower bound also keeps t.back() below from reading an empty
  // string.
  if (t.size() < 2 || t.size() > 16) return false;
  if (ZemFirstSubstring(kDisqualifying, t) >= 0) return false;
  if (ZemFirstPrefix(kLeadingTimeWords, t, false, false) >= 0) return false;
  if (ZemHasHowManyWord(t) || ZemFirstSubstring(kVagueQuantifiers, t) >= 0) return false;
  if (std::wstring_view(kFinalParticles).find(t.back()) != std::wstring_view::npos) return false;
  if (ZemContains(t, L"出来")) return false;
  return std::all_of(t.begin(), t.end(), PlainChar);
}

// Decides whether text looks like a file name built on a document-kind word, and sets literal only
// on success. The tries go from a bare kind word, through a kind word with a capital suffix, to a
// name in front of a kind word.
bool ZemSplitNameAndExt(const std::wstring& text, std::wstring& literal) {
  if (text.empty()) return false;
  std::wstring rest = text;
  // Recursion needs a text that is not empty and has changed, so a strip that alters nothing
  // cannot repeat forever.
  if (ZemStripVagueReference(rest) && !rest.empty() && rest != text) return ZemSplitNameAndExt(rest, literal);
  if (ZemIsDocumentKindWord(text)) {
    std::string sql;
    if (!ZemExtValueToSql(sql, "Ext", text, false).empty()) return false;
    literal = text;
    return true;
  }
  size_t caps = 0;
  while (caps < text.size() && caps < 7 && text[text.size() - 1 - caps] >= L'A' && text[text.size() - 1 - caps] <= L'Z') ++caps;
  // Counting up to seven tells a run of six capitals from a longer one. 合同PDF has caps = 3 and 合同
  // before it, so the whole text is the literal; seven capitals are not accepted here.
  if (caps >= 1 && caps <= 6 && caps < text.size() && ZemIsDocumentKindWord(text.substr(0, text.size() - caps))) {
    literal = text;
    return true;
  }
  std::wstring taken;
  bool deForm = false;
  for (uint16_t k : DocumentKindIndex().Ending(text.back())) {
    const wchar_t* w = kDocumentKinds[k];
    const size_t n = ZemLen(w);
    if (!ZemEndsWith(text, w)) continue;
    const bool de = n + 1 < text.size() && text[text.size() - n - 1] == L'的';
    // A kind word behind 的 beats one without it; within the same form the longest wins. In 项目的租赁合同
    // this selects 租赁合同 over 合同, whichever the index lists first.
    if (de) {
      if (!deForm || n > taken.size()) taken = w;
      deForm = true;
    } else if (!deForm && n < text.size() && n > taken.size()) {
      taken = w;
    }
  }
  if (taken.empty()) return false;
  std::wstring candidate = N(text.substr(0, text.size() - taken.size() - (deForm ? 1 : 0)));
  bool strippedDe = false;
  // Takes off any further 的, as in 项目的的合同, since the plain-name test refuses a candidate that
  // contains one.
  while (!candidate.empty() && candidate.back() == L'的') {
    candidate.pop_back();
    strippedDe = true;
  }
  candidate = N(candidate);
  if (!ZemIsPlainNameLiteral(candidate)) return false;
  // With 的 the kind word only describes the file, so 项目的合同 gives 项目. Without it the word is taken
  // as part of the name, and 项目合同 stays whole.
  literal = deForm || strippedDe ? candidate : text;
  return true;
}

bool ZemNameShapeFallback(const std::wstring& clause, ZemChipList& list) {
  const std::wstring base = ZemStripFillerParticles(ZemStripSentenceTail(N(clause)));
  std::wstring name;
  bool found = ZemSplitNameAndExt(N(ZemCleanNameText(base)), name);
  if (!found) {
    const std::wstring t = N(base);
    // Second try without a leading search verb; the verbs are one character each, hence the fixed
    // cut. 找合同 fails at first because 找 alone is shorter than two characters, then 合同 is tried by
    // itself.
    if (!t.empty() && ZemFirstPrefix(kSearchVerbs, t.substr(0, 1), false, false) >= 0) {
      const std::wstring rest = N(t.substr(1));
      found = !rest.empty() && ZemSplitNameAndExt(rest, name);
    }
  }
  if (!found) return false;
  // PlainChar lets dots and plus signs through, so the name is escaped to keep them literal in the
  // pattern.
  ZemChipAddUnique(list, ZemChip{1, ZemRegexEscape(name), 1, -1, -2});
  return true;
}
