/*
 * Reads the small pieces of time phrases: day periods, clock times, range separators and the verb
 * or noun that follows a time. Most readers take a cursor, advance it past what they understood
 * and restore it when they fail, so callers can try alternatives in turn. ZemMatchTimeVerb instead
 * looks at plain text and reports a class and a length; ZemParseVerbTail calls it at several
 * positions and then checks the class against the requested column.
 */
#include "app/plainspeech/time_readers.h"

#include <cwchar>

#include "app/plainspeech/phrases.h"
#include "app/plainspeech/text.h"

namespace {

// Start hour, end hour and afternoon flag. An end above 24 runs past midnight, as in 子时. Order is
// free here because the lookup takes the longest phrase. The flag is also set on 白天, whose span
// reaches into the afternoon.
const ZemDayPeriod kPeriods[] = {
    {L"凌晨", 0, 6, 0},      {L"半夜", 0, 6, 0},       {L"下半夜", 0, 6, 0},     {L"后半夜", 0, 6, 0},
    {L"大半夜", 0, 6, 0},    {L"清晨", 5, 8, 0},       {L"清早", 5, 8, 0},       {L"一大早", 5, 8, 0},
    {L"大清早", 5, 8, 0},    {L"一清早", 5, 8, 0},     {L"一大清早", 5, 8, 0},   {L"一早", 6, 9, 0},
    {L"大早上", 6, 9, 0},    {L"早晨", 6, 9, 0},       {L"早上", 6, 9, 0},       {L"破晓", 4, 7, 0},
    {L"拂晓", 4, 7, 0},      {L"黎明", 4, 7, 0},       {L"天明", 4, 7, 0},       {L"天亮", 5, 7, 0},
    {L"日出", 5, 7, 0},      {L"卯时", 5, 7, 0},       {L"白天", 6, 18, 1},      {L"大白天", 6, 18, 1},
    {L"半晌", 9, 11, 0},     {L"前半晌", 9, 11, 0},    {L"巳时", 9, 11, 0},      {L"后半晌", 14, 17, 0},
    {L"上午", 6, 12, 0},     {L"半上午", 6, 12, 0},    {L"morning", 6, 12, 0},   {L"中午", 11, 13, 1},
    {L"大中午", 11, 13, 1},  {L"正午", 11, 13, 1},     {L"晌午", 11, 13, 1},     {L"午时", 11, 13, 1},
    {L"noon", 11, 13, 1},    {L"午饭时间", 11, 13, 0}, {L"吃午饭", 11, 13, 0},   {L"午饭", 11, 13, 0},
    {L"午餐时间", 11, 13, 0}, {L"午餐", 11, 13, 0},    {L"中午饭", 11, 13, 0},   {L"上班时间", 9, 18, 0},
    {L"工作时间", 9, 18, 0}, {L"上班", 9, 18, 0},      {L"下班后", 18, 24, 0},   {L"下班以后", 18, 24, 0},
    {L"下班", 18, 24, 0},    {L"下午", 12, 18, 1},     {L"午后", 12, 18, 1},     {L"半下午", 12, 18, 1},
    {L"afternoon", 12, 18, 1}, {L"半晚上", 18, 24, 1}, {L"晚上", 18, 24, 1},     {L"大晚上", 18, 24, 1},
    {L"入夜", 18, 24, 1},    {L"夜晚", 18, 24, 1},     {L"上半夜", 18, 24, 1},   {L"evening", 18, 24, 1},
    {L"未时", 13, 15, 1},    {L"傍晚", 17, 19, 1},     {L"傍晚时分", 17, 19, 1}, {L"黄昏", 17, 19, 1},
    {L"黄昏时分", 17, 19, 1}, {L"日落", 17, 19, 1},    {L"酉时", 17, 19, 1},     {L"天黑", 18, 20, 1},
    {L"申时", 15, 17, 1},    {L"夜里", 20, 24, 1},     {L"夜间", 20, 24, 1},     {L"night", 20, 24, 1},
    {L"深夜", 22, 24, 1},    {L"戌时", 19, 21, 1},     {L"亥时", 21, 23, 1},     {L"午夜", 23, 24, 1},
    {L"深更半夜", 23, 24, 1}, {L"三更半夜", 23, 24, 1}, {L"midnight", 23, 24, 1}, {L"子时", 23, 25, 1},
    {L"丑时", 1, 3, 0},      {L"寅时", 3, 5, 0},       {L"辰时", 7, 9, 0}};

// Order matters: ZemMatchTimeVerb takes the first hit, not the longest, so 下载好 must precede 下载. A
// one-character verb such as 改 may stand before 改好, because it matches only when a particle
// follows and 好 is not one. The number is the class that ZemParseVerbTail compares with its
// column.
const ZemTimeVerb kVerbs[] = {
    {L"下载好", 1}, {L"下载", 1}, {L"新建", 1}, {L"新增", 1}, {L"创建", 1}, {L"建立", 1}, {L"生成", 1},
    {L"出去拍摄", 1}, {L"出去拍照", 1}, {L"出去录制", 1}, {L"出去录像", 1}, {L"出去拍", 1}, {L"出去录", 1},
    {L"拍摄好", 1}, {L"拍好", 1}, {L"拍摄", 1}, {L"拍照", 1}, {L"拍", 1}, {L"截图好", 1}, {L"截屏好", 1},
    {L"截好", 1}, {L"截图", 1}, {L"截屏", 1}, {L"录制好", 1}, {L"录像好", 1}, {L"录好", 1}, {L"录制", 1},
    {L"录像", 1}, {L"录", 1}, {L"扫描好", 1}, {L"扫好", 1}, {L"扫描", 1}, {L"导出", 1}, {L"导入", 1},
    {L"打印好", 1}, {L"打印", 1}, {L"扫", 1}, {L"保存到本地", 1}, {L"拷进来", 1}, {L"拷贝进来", 1},
    {L"复制进来", 1}, {L"移进来", 1}, {L"搬进来", 1}, {L"倒进来", 1}, {L"导进来", 1}, {L"弄进来", 1},
    {L"搬过来", 1}, {L"压缩好", 1}, {L"备份好", 1}, {L"压缩", 1}, {L"备份", 1}, {L"同步过来", 1},
    {L"同步进来", 1}, {L"同步", 1}, {L"恢复出来", 1}, {L"恢复", 1}, {L"转存", 1}, {L"打包", 1}, {L"转换", 1},
    {L"合并", 1}, {L"拆分", 1}, {L"解压", 1}, {L"安装", 1}, {L"接收", 1}, {L"同步", 1}, {L"剪辑", 1},
    {L"翻译", 1}, {L"加密", 2}, {L"排版", 2}, {L"配音", 2}, {L"复制", 1}, {L"拷贝", 1}, {L"修改", 2},
    {L"编辑", 2}, {L"改动", 2}, {L"更改", 2}, {L"更新", 2}, {L"保存", 2}, {L"处理", 2}, {L"导", 1},
    {L"整理好", 2}, {L"收拾好", 2}, {L"整理", 2}, {L"改过", 2}, {L"动过", 2}, {L"归档", 2}, {L"搬运", 1},
    {L"录入", 1}, {L"批注", 2}, {L"签署", 2}, {L"签", 2}, {L"收到", 1}, {L"新导入", 1}, {L"改", 2},
    {L"弄", 2}, {L"搞", 2}, {L"写", 2}, {L"存", 2}, {L"下", 1}, {L"建", 1}, {L"做", 1}, {L"拷", 1},
    {L"开", 1}, {L"印", 1}, {L"编", 2}, {L"抄", 1}, {L"画", 1}, {L"下好", 1}, {L"改好", 2}, {L"存好", 2},
    {L"弄好", 2}, {L"搞好", 2}, {L"写好", 2}, {L"做好", 1}, {L"建好", 1}, {L"拷好", 1}, {L"导好", 1},
    {L"开好", 1}, {L"印好", 1}, {L"编好", 2}, {L"抄好", 1}, {L"画好", 1}, {L"访问", 3}, {L"打开", 3},
    {L"看过", 3}, {L"读过", 3}, {L"用过", 3}, {L"播放", 3}, {L"听过", 3}, {L"收听", 3}, {L"听", 3},
    {L"捞", 1}, {L"拎", 1}, {L"拽", 1}, {L"抠", 1}, {L"拾掇", 1}, {L"归置", 1}, {L"张罗", 1}, {L"拣", 1},
    {L"扒", 1}, {L"整", 1}, {L"发来", 1}, {L"截", 1}};
// A one-character verb counts only with one of these directly after it.
const wchar_t kOneCharParticles[] = L"的了过完出进回上起来";
const wchar_t* const kDevices[] = {L"相机", L"摄像机", L"手机相册", L"微信",   L"QQ",     L"网盘",  L"云端",
                                   L"邮箱", L"邮件",   L"聊天记录", L"浏览器", L"剪贴板", L"备忘录"};
const wchar_t* const kReaderPrefixes[] = {L"重新", L"新", L"刚", L"重", L"补", L"预", L"曾", L"才"};

// Reads 一刻 / 三刻 / 两刻 / 二刻 with an optional 钟: the minutes, or 0.
int QuarterWord(ZemTimeCursor& c, bool allowHalfHour) {
  int v = 0;
  if (c.MatchWord(L"一刻")) v = 15;
  else if (c.MatchWord(L"三刻")) v = 45;
  else if (allowHalfHour && (c.MatchWord(L"两刻") || c.MatchWord(L"二刻"))) v = 30;
  if (v) c.MatchWord(L"钟");
  return v;
}

// An amount of minutes after 差, 过 or 还差: a quarter word or N分(钟).
int OffsetAmount(ZemTimeCursor& c, bool quarters) {
  // Returns the minutes, or -1 with the cursor restored when there is no amount. Quarters are
  // tried first, as words and then as digits, so 3刻 gives 45.
  uint64_t mark = c.pos;
  if (int q = QuarterWord(c, quarters)) return q;
  int64_t n = 0;
  if (quarters) {
    if (c.ReadNumber(&n) && n >= 1 && n <= 3 && c.MatchWord(L"刻")) {
      c.MatchWord(L"钟");
      return int(15 * n);
    }
    // The number has been consumed by now, so it must be given back before it is read again as
    // minutes.
    c.pos = mark;
  }
  if (c.ReadNumber(&n) && n < 60 && (c.MatchWord(L"分钟") || c.MatchWord(L"分"))) return int(n);
  c.pos = mark;
  return -1;
}

// Carries minutes into hours both ways: 3 hours and -10 minutes become 2:50. The hour can drop to
// -1 when minutes are taken from 0点.
void Normalise(int& hour, int& minute) {
  while (minute < 0) {
    minute += 60;
    --hour;
  }
  while (minute >= 60) {
    minute -= 60;
    ++hour;
  }
}

}  // namespace

const std::span<const ZemDayPeriod> kZemDayPeriods(kPeriods);
const std::span<const ZemTimeVerb> kZemTimeVerbs(kVerbs);
const std::span<const wchar_t* const> kZemDeviceWords(kDevices);
const std::span<const wchar_t* const> kZemVerbPrefixes(kReaderPrefixes);

// Takes the longest phrase, so 下班后 is not cut to 下班. Outputs may be null, and without a match the
// function returns before touching them or advancing the cursor.
bool ZemMatchDayPeriod(ZemTimeCursor& c, int* startHour, int* endHour, int* pmFlag) {
  int i = ZemLongestTableMatch(c, kZemDayPeriods, &ZemDayPeriod::phrase);
  if (i < 0) return false;
  const ZemDayPeriod* best = &kPeriods[i];
  c.pos += ZemLen(best->phrase);
  if (startHour) *startHour = best->startHour;
  if (endHour) *endHour = best->endHour;
  if (pmFlag) *pmFlag = best->pmFlag;
  return true;
}

// Reads a clock time in parts: an amount before the hour, the hour, minutes, seconds, an amount
// after it, then am or pm. The minute is -1 when none was given, which callers use to tell 三点 from
// 3:00. The hour can be -1 to 24. Outputs are written only on success.
bool ZemParseClockTime(ZemTimeCursor& c, int* hourOut, int* minuteOut) {
  const uint64_t start = c.pos;
  auto fail = [&] {
    c.pos = start;
    return false;
  };
  // In 差五分三点 the amount comes before the hour, so it is kept here and subtracted at the end,
  // giving 2:55.
  int before = 0;
  if (c.MatchWord(L"差")) {
    before = OffsetAmount(c, true);
    if (before < 0) return fail();
    c.SkipFillers();
    if (!c.MatchWord(L"到")) c.MatchWord(L"至");
    c.SkipFillers();
  }
  int64_t h = 0;
  if (!c.ReadNumber(&h)) return fail();
  bool colon = c.MatchWord(L":") || c.MatchWord(L"：");
  // A number alone is not a time; it needs a colon, 点, 时, am, pm or oclock. 点钟 is tried before 点
  // so that 钟 is consumed too.
  bool isExplicit = colon || c.MatchWord(L"点钟") || c.MatchWord(L"点") || c.MatchWord(L"时");
  // In 三点整理 the 整 belongs to the verb 整理 and must be left for the verb reader.
  if (!c.PeekWord(L"整理")) {
    if (!c.MatchWord(L"整点")) c.MatchWord(L"整");
  }
  int minute = -1;
  if (c.MatchWord(L"半")) {
    c.MatchWord(L"钟");
    minute = 30;
  } else if (int q = QuarterWord(c, false)) {
    minute = q;
  } else {
    uint64_t mark = c.pos;
    int64_t m = 0;
    if (c.ReadNumber(&m) && m <= 59) {
      if (m >= 1 && m <= 3 && c.MatchWord(L"刻")) {
        c.MatchWord(L"钟");
        minute = int(15 * m);
      } else if (colon || c.MatchWord(L"分钟") || c.MatchWord(L"分")) {
        // With a colon or a unit the number is surely the minute.
        minute = int(m);
      } else if (c.Peek() && std::wcschr(L"点时半一三", c.Peek())) {
        // A number without a unit may begin something else: in 三点四点 the 4 is an hour of its own,
        // so it goes back. Peek() is tested first because wcschr also finds the terminating zero.
        c.pos = mark;
      } else {
        minute = int(m);
      }
    } else {
      c.pos = mark;
    }
  }
  {
    uint64_t mark = c.pos;
    int64_t s = 0;
    // Seconds are consumed but not reported, so 15:30:20 yields 15:30. The empty branch keeps the
    // cursor behind them.
    if ((c.MatchWord(L":") || c.MatchWord(L"：")) && c.ReadNumber(&s) && s <= 59) {
    } else {
      c.pos = mark;
      if (!(c.ReadNumber(&s) && s < 60 && (c.MatchWord(L"秒钟") || c.MatchWord(L"秒")))) c.pos = mark;
    }
  }
  {
    // An amount after the hour: 三点过五分 is 3:05 and 三点差一刻 is 2:45. Without an amount the word itself
    // is given back.
    uint64_t mark = c.pos;
    int sign = 0;
    if (c.MatchWord(L"过")) sign = 1;
    else if (c.MatchWord(L"还差") || c.MatchWord(L"差") || c.MatchWord(L"缺")) sign = -1;
    if (sign) {
      uint64_t afterWord = c.pos;
      int amount = -1;
      if (int q = QuarterWord(c, false)) amount = q;
      else {
        int64_t n = 0;
        if (c.ReadNumber(&n) && n <= 59 && (c.MatchWord(L"分钟") || c.MatchWord(L"分"))) amount = int(n);
        else c.pos = afterWord;
      }
      if (amount < 0) {
        c.pos = mark;
      } else {
        int hh = int(h);
        minute = (minute < 0 ? 0 : minute) + sign * amount;
        Normalise(hh, minute);
        h = hh;
      }
    }
  }
  bool pm = false, am = false;
  {
    uint64_t mark = c.pos;
    c.SkipFillers();
    if (c.MatchWord(L"pm") || c.MatchWord(L"p.m")) pm = true;
    else if (c.MatchWord(L"am") || c.MatchWord(L"a.m")) am = true;
    else if (c.MatchWord(L"oclock")) isExplicit = true;
    else c.pos = mark;
  }
  if (!(isExplicit || am || pm) || h > 24 || minute > 59) return fail();
  int hour = int(h);
  // 12 pm stays 12, while 12 am becomes 0.
  if (pm && hour >= 1 && hour <= 11) hour += 12;
  if (am && hour == 12) hour = 0;
  // This has to follow the pm step. For 差十分1pm the hour is first 13 and then 12:50; subtracting
  // first would leave hour 0, which the pm step does not raise.
  if (before > 0) {
    minute = (minute < 0 ? 0 : minute) - before;
    Normalise(hour, minute);
  }
  if (hour < -1 || hour > 24) return fail();
  if (hourOut) *hourOut = hour;
  if (minuteOut) *minuteOut = minute;
  return true;
}

// The blank in "to " keeps the start of a word such as today from matching.
bool ZemMatchRangeSeparator(ZemTimeCursor& c) {
  for (const wchar_t* w : {L"到", L"至", L"-", L"~", L"～", L"\u2014", L"to ", L"until "})
    if (c.MatchWord(w)) return true;
  return false;
}

// Returns the class of the first verb in the table found at pos, or 0. The length is set only on a
// hit.
int ZemMatchTimeVerb(const wchar_t* text, size_t end, size_t pos, size_t* length) {
  for (const ZemTimeVerb& v : kVerbs) {
    size_t n = ZemLen(v.verb);
    // The first test must precede the subtraction, which would wrap around in size_t.
    if (pos > end || end - pos < n) continue;
    bool eq = true;
    for (size_t i = 0; i < n && eq; ++i) eq = ZemCharEq(text[pos + i], v.verb[i], true);
    if (!eq) continue;
    // 拍的 is accepted, 拍卖 is not. The comparison with 0 is needed because wcschr matches the
    // terminator as well.
    if (n == 1 && !(pos + 1 < end && std::wcschr(kOneCharParticles, text[pos + 1]) && text[pos + 1] != 0)) continue;
    if (length) *length = n;
    return v.columnClass;
  }
  return 0;
}

// Returns 1 when a fitting verb or a plain noun was consumed, 0 when there was neither, and -1
// when the verb contradicts the column. The cursor is moved only for 1.
int ZemParseVerbTail(ZemTimeCursor& c, int column) {
  if (column == 0) return 0;
  const uint64_t start = c.pos;
  c.SkipNoiseWords();
  c.pos += ZemSubjectPrefixLength(c.text, size_t(c.end), size_t(c.pos));
  // Skips a source such as 从微信里. If the device or the closing 里, 中 or 内 is missing, the cursor
  // returns to 从 and the wider search below gets its turn.
  if (c.Peek() == L'从') {
    uint64_t mark = c.pos;
    ++c.pos;
    bool device = false;
    for (const wchar_t* d : kDevices)
      if (c.MatchWord(d)) {
        device = true;
        break;
      }
    if (!(device && (c.MatchWord(L"里") || c.MatchWord(L"中") || c.MatchWord(L"内")))) c.pos = mark;
  }
  int cls = 0;
  size_t len = 0;
  if (c.Peek() == L'在' || c.Peek() == L'从') {
    // Looks at up to 12 characters for the end of a place, with a verb right behind it or behind
    // one more 的. In 在公司里拍的 the 里 ends the place and 拍 is the verb.
    for (uint64_t i = c.pos + 1; i <= c.pos + 12 && i < c.end && !cls; ++i) {
      if (!std::wcschr(L"里中内上的", c.text[i])) continue;
      cls = ZemMatchTimeVerb(c.text, size_t(c.end), size_t(i + 1), &len);
      if (cls) {
        c.pos = i + 1 + len;
      } else if (i + 1 < c.end && c.text[i + 1] == L'的') {
        cls = ZemMatchTimeVerb(c.text, size_t(c.end), size_t(i + 2), &len);
        if (cls) c.pos = i + 2 + len;
      }
    }
  }
  if (!cls) {
    // A prefix counts only with a verb directly after it, as in 刚下载; otherwise the cursor stays in
    // front of it.
    for (const wchar_t* p : kReaderPrefixes) {
      size_t n = ZemLen(p);
      if (!c.PeekWord(p) || c.pos + n >= c.end) continue;
      cls = ZemMatchTimeVerb(c.text, size_t(c.end), size_t(c.pos + n), &len);
      if (cls) {
        c.pos += n + len;
        break;
      }
    }
  }
  if (!cls) {
    cls = ZemMatchTimeVerb(c.text, size_t(c.end), size_t(c.pos), &len);
    // In 拦截 or 半截 the 截 is the tail of another word, so the character before the cursor is
    // checked.
    if (cls && len == 1 && c.text[c.pos] == L'截' && c.pos > 0 && std::wcschr(L"拦半阻堵", c.text[c.pos - 1])) cls = 0;
    if (cls) c.pos += len;
  }
  // Without a verb a plain noun such as 文件 is enough. It carries no class, so it fits whatever
  // column was asked for.
  if (!cls) {
    c.SkipFillers();
    for (const wchar_t* n : {L"文件", L"东西", L"条目", L"项", L"资料", L"文件们"})
      if (c.MatchWord(n)) return 1;
    c.pos = start;
    return 0;
  }
  // Consumes complements, particles and nouns after the verb, so 下载过来的文件 is read to its end. The
  // last round finds nothing and returns the fillers it skipped.
  for (;;) {
    uint64_t mark = c.pos;
    c.SkipFillers();
    bool more = false;
    for (const wchar_t* w : {L"出来", L"进来", L"过来", L"出去", L"进去", L"起来", L"回来", L"过去", L"上来", L"上去",
                             L"完", L"过", L"了", L"的", L"来", L"文件", L"东西", L"条目", L"项"})
      if (c.MatchWord(w)) {
        more = true;
        break;
      }
    if (!more) {
      c.pos = mark;
      break;
    }
  }
  // Columns 1 and 2 accept verbs of either class 1 or 2, whereas column 3 takes only class 3.
  // 昨天打开的 is therefore refused for column 1.
  bool refused = ((column == 1 || column == 2) && cls == 3) || (column == 3 && (cls == 1 || cls == 2)) ||
                 column < 1 || column > 3;
  if (refused) {
    c.pos = start;
    return -1;
  }
  return 1;
}
