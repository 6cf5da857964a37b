// Strippers for the talk around a name condition: where a file came from
// (微信里的, 同事那儿), leading question words, action verbs with their 的,
// trailing particles, determiners; and ZemCleanNameText, which chains them
// into the text of a name chip. Words are removed only where what follows
// still reads as a condition.
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"

namespace {

const wchar_t* const kSources[] = {
// 34
    L"网盘同步目录里", L"聊天记录里", L"微信里", L"群里", L"群聊里", L"邮箱里", L"邮件里", L"同事那儿", L"领导那儿", L"客户那儿", L"师傅那儿", L"同学那儿",
    L"朋友那儿", L"旧电脑上", L"别的电脑上", L"隔壁电脑上", L"新电脑上", L"服务器上", L"扫描仪上", L"打印机上", L"相机里", L"手机里", L"网盘里", L"微信",
    L"QQ里", L"邮箱", L"网上", L"网络里", L"同事", L"领导", L"客户", L"同学", L"朋友", L"师傅"
};
// The forms ending in 的 stand before the bare ones, so 里面的 goes in one cut instead of leaving a 的
// behind.
const wchar_t* const kInner[] = {L"里面的", L"里头的", L"里边的", L"里面", L"里头", L"里边", L"里的", L"中的", L"中"};
// Counts from the front of kInner, so the table's order is part of the rule: 中的 and 中, at indices
// 7 and 8, still qualify as a tail in ZemIsSourceWordTail but stay in the text.
constexpr size_t kInnerRemoved = 7;  // only these follow a source word and go with it
const wchar_t* const kTimeWords[] = {
// 78
    L"最近", L"近", L"今天", L"今天早上", L"昨天", L"前天", L"大前天", L"明天", L"后天", L"上周", L"本周", L"这周", L"上个月", L"这个月", L"本月",
    L"去年", L"今年", L"前年", L"上礼拜", L"这礼拜", L"星期", L"礼拜", L"周日", L"周一", L"周二", L"周三", L"周四", L"周五", L"周六", L"周末",
    L"早上", L"清晨", L"大清早", L"中午", L"下午", L"傍晚", L"晚上", L"半夜", L"凌晨", L"上半年", L"下半年", L"月初", L"月底", L"年初", L"年底",
    L"春节", L"元旦", L"国庆", L"五一", L"清明", L"端午", L"中秋", L"双十一", L"跨年夜", L"立春", L"雨水", L"惊蛰", L"春分", L"清明", L"谷雨",
    L"立夏", L"小满", L"芒种", L"夏至", L"小暑", L"大暑", L"立秋", L"处暑", L"白露", L"秋分", L"寒露", L"霜降", L"立冬", L"小雪", L"大雪",
    L"冬至", L"小寒", L"大寒"
};
const wchar_t* const kQuestionLeads[] = {L"都有哪些", L"都有什么", L"都有啥", L"有哪些", L"有什么", L"有啥", L"是哪些", L"是什么"};
const wchar_t* const kFillers[] = {
// 18
    L"就行", L"就好", L"都行", L"呗", L"哈", L"哦", L"呢", L"啦", L"吧", L"呀", L"嘛", L"咯", L"嘞", L"哟", L"啊", L"么", L"吗", L"。"
};
const wchar_t* const kFormats[] = {L"格式的", L"格式"};
const wchar_t* const kPronouns[] = {L"它的", L"她的", L"他的", L"其"};
const wchar_t* const kTimeUnits[] = {L"个月", L"个星期", L"个礼拜", L"个季度", L"个钟头", L"个小时", L"分钟", L"小时",
                                     L"天",   L"周",     L"星期",   L"礼拜",   L"月",     L"季",     L"年",   L"秒"};
const wchar_t* const kNameDemonstratives[] = {L"那些", L"这些", L"那个", L"这个", L"此种", L"这种", L"这类"};

bool StartsWithActionVerb(const std::wstring& t) {
  for (const ZemActionVerb& v : kZemActionVerbs)
    if (ZemStartsWith(t, v.verb)) return true;
  return false;
}

}  // namespace

const ZemWordList kZemSourceWords = kSources;
const ZemWordList kZemInnerWords = kInner;
const ZemWordList kZemSourceTimeWords = kTimeWords;
const ZemWordList kZemQuestionLeads = kQuestionLeads;
const ZemWordList kZemTrailingFillerWords = kFillers;
const ZemWordList kZemFormatWords = kFormats;
const ZemWordList kZemNamePronouns = kPronouns;
const ZemWordList kZemQuantifiedTimeUnits = kTimeUnits;
const ZemWordList kZemNameDemonstratives = kNameDemonstratives;

// Loops because one lead can follow another. A lead is cut when nothing follows it or when the
// rest passes ZemIsConditionValue; otherwise the text keeps it. A text that is just a lead comes
// back empty, so callers must expect that.
void ZemStripQuestionLead(std::wstring& text) {
  for (;;) {
    text = ZemNormalizeText(text);
    const int lead = ZemLongestPrefix(kQuestionLeads, text, false, true);
    if (lead < 0) return;
    std::wstring rest = ZemNormalizeText(text.substr(ZemLen(kQuestionLeads[lead])));
    if (!rest.empty() && !ZemIsConditionValue(rest)) return;
    text = std::move(rest);
    if (text.empty()) return;
  }
}

// A word such as 同事 can also begin a real file name, so it counts as talk about the source only if
// t goes on with an inner word, a time word, a number or an action verb. An empty tail fails,
// which keeps a clause that is nothing but the source word.
bool ZemIsSourceWordTail(const std::wstring& t) {
  if (t.empty()) return false;
  if (ZemFirstPrefix(kInner, t, false, false) >= 0 || ZemFirstPrefix(kTimeWords, t, false, false) >= 0) return true;
  const wchar_t c = t[0];
  if (ZemDigitValue(c) >= 0 || ZemNumeralUnitValue(c) > 0 || c == L'廿' || c == L'卅') return true;
  return StartsWithActionVerb(t);
}

// Takes the first table entry whose tail qualifies, then starts again from the top, since a cut
// can expose another source word. For 微信里的报告, 微信 qualifies because 里的 follows; the inner loop then
// drops 里的 and 报告 is left.
bool ZemStripSourceWords(std::wstring& text) {
  bool removed = false;
  for (bool again = true; again;) {
    again = false;
    for (const wchar_t* w : kSources) {
      const size_t n = ZemLen(w);
      if (n >= text.size() || !ZemStartsWith(text, w) || !ZemIsSourceWordTail(text.substr(n))) continue;
      text.erase(0, n);
      for (bool inner = true; inner;) {
        inner = false;
        for (size_t k = 0; k < kInnerRemoved; ++k) {
          const size_t m = ZemLen(kInner[k]);
          // The strict size test leaves at least one unit, so an inner word that is the whole
          // remaining text is kept.
          if (text.size() > m && ZemStartsWith(text, kInner[k])) {
            text.erase(0, m);
            inner = true;
            break;
          }
        }
      }
      removed = again = true;
      break;
    }
  }
  return removed;
}

// Repeats for stacked verbs. The search for 的 starts at index 1 and is also valid on an empty
// text, where it finds nothing.
bool ZemStripLeadingVerbOf(std::wstring& text) {
  bool removed = false;
  for (;;) {
    // A verb of at least one unit, then 的.
    if (text.find(L'的', 1) == std::wstring::npos) return removed;
    size_t best = 0;
    for (const ZemActionVerb& v : kZemActionVerbs) {
      const size_t n = ZemLen(v.verb);
      // The longest verb wins, and it must be followed directly by 的 and at least one more unit: a
      // two-unit verb needs a text of four units or more.
      if (n > best && text.size() > n + 1 && ZemStartsWith(text, v.verb) && text[n] == L'的') best = n;
    }
    if (!best) return removed;
    text.erase(0, best + 1);
    removed = true;
  }
}

// Passes repeat because a cut can expose a word listed earlier in the table: in 报告就行吧 the first
// pass removes 吧 and the second 就行. A text that is one filler word survives the size test, but a
// text of 的 alone becomes empty.
void ZemStripTrailingFillers(std::wstring& text) {
  for (bool cut = true; cut;) {
    cut = false;
    for (const wchar_t* w : kFillers) {
      const size_t n = ZemLen(w);
      while (text.size() > n && ZemEndsWith(text, w)) {
        text.erase(text.size() - n);
        cut = true;
      }
    }
  }
  while (!text.empty() && text.back() == L'的') text.pop_back();
  text = ZemNormalizeText(text);
}

// The order matters: request and emphasis prefixes hide the source words, and those hide a leading
// verb. The last loop repeats until a pass changes nothing, because a removed quantifier can
// expose a demonstrative and the other way round.
std::wstring ZemCleanNameText(const std::wstring& input) {
  std::wstring t = ZemNormalizeText(ZemStripEmphasisPrefix(ZemStripRequestPrefix(input)));
  ZemStripSourceWords(t);
  ZemStripLeadingVerbOf(t);
  for (const wchar_t* f : kFormats) {
    const size_t n = ZemLen(f);
    if (t.size() <= n || !ZemEndsWith(t, f)) continue;
    std::wstring before = ZemNormalizeText(t.substr(0, t.size() - n));
    // 格式 is dropped only behind words that name a kind, as in 图片格式; behind anything else it may
    // belong to the name. The loop stops at the first matching suffix whether or not it was cut.
    if (!before.empty() && IsKindWords(before)) t = std::move(before);
    break;
  }
  for (bool again = true; again;) {
    again = false;
    for (const wchar_t* p : kPronouns) {
      if (!ZemStartsWith(t, p)) continue;
      const std::wstring after = t.substr(ZemLen(p));
      // The pronoun goes, but 文件名 or 名字 stays, since it tells later stages what the condition is
      // about.
      if (ZemStartsWith(after, L"文件名") || ZemStartsWith(after, L"名字")) {
        t = after;
        again = true;
        break;
      }
    }
  }
  while (!t.empty() && (t[0] == L'：' || t[0] == L':')) t = ZemNormalizeText(t.substr(1));
  for (;;) {
    const std::wstring start = t;
    size_t offset = 0;
    if (ZemMatchQuantifierPrefix(t, &offset)) {
      std::wstring rest = ZemNormalizeText(t.substr(offset));
      // A number before a time unit belongs to a duration: if the rest starts with 个月, the
      // quantifier stays, or the length of time would be lost.
      if (ZemFirstPrefix(kTimeUnits, rest, false, false) < 0 && ZemIsConditionValue(rest)) t = std::move(rest);
    }
    ZemStripEachPrefix(t);
    for (const wchar_t* d : kNameDemonstratives) {
      const size_t n = ZemLen(d);
      if (t.size() <= n || !ZemStartsWith(t, d)) continue;
      std::wstring rest = ZemNormalizeText(t.substr(n));
      if (!rest.empty() && ZemIsConditionValue(rest)) {
        t = std::move(rest);
        break;
      }
    }
    if (t == start) return t;
  }
}
