// Action verbs and the time column each selects: a clause that says when
// something was done to a file (昨天下载的, 上周修改的, 最近打开的) becomes one
// time chip on the column of its verb; an extension word that itself holds
// a verb (安装包) is given back as an extension chip.
#include <cwchar>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/size_terms.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/time_value.h"

namespace {

// Turns a phrase about when a file was handled into one time chip, with this table choosing the
// column. ZemPickActionVerb finds the longest verb in the text, ZemMatchActionVerb checks that the
// text compiles as a time on that verb's column, and ZemActionTimeChip stands in front of both to
// refuse phrases that have another meaning. ZemVerbExtTail uses the same path to prove that the
// words before an extension are a time. Row order matters only between verbs of equal length,
// while a longer verb may select another column than the shorter one inside it: 保存 is
// modification, 保存了 is creation.
const ZemActionVerb kVerbs[] = {
    {L"保存到本地", 3, "CreateTime"},
    {L"保存了", 3, "CreateTime"},
    {L"存了", 3, "CreateTime"},
    {L"放了", 3, "CreateTime"},
    {L"留了", 3, "CreateTime"},
    {L"拷贝进来", 3, "CreateTime"},
    {L"拷进来", 3, "CreateTime"},
    {L"复制进来", 3, "CreateTime"},
    {L"移进来", 3, "CreateTime"},
    {L"搬进来", 3, "CreateTime"},
    {L"弄进来", 3, "CreateTime"},
    {L"搬过来", 3, "CreateTime"},
    {L"复制", 3, "CreateTime"},
    {L"拷贝", 3, "CreateTime"},
    {L"转存", 3, "CreateTime"},
    {L"打包", 3, "CreateTime"},
    {L"转换", 3, "CreateTime"},
    {L"合并", 3, "CreateTime"},
    {L"拆分", 3, "CreateTime"},
    {L"解压", 3, "CreateTime"},
    {L"安装", 3, "CreateTime"},
    {L"接收", 3, "CreateTime"},
    {L"同步", 3, "CreateTime"},
    {L"剪辑", 3, "CreateTime"},
    {L"翻译", 3, "CreateTime"},
    {L"加密", 4, "ModTime"},
    {L"排版", 4, "ModTime"},
    {L"配音", 4, "ModTime"},
    {L"备份", 3, "CreateTime"},
    {L"压缩", 3, "CreateTime"},
    {L"拍摄", 3, "CreateTime"},
    {L"拍照", 3, "CreateTime"},
    {L"截图", 3, "CreateTime"},
    {L"截屏", 3, "CreateTime"},
    {L"拍摄好", 3, "CreateTime"},
    {L"拍好", 3, "CreateTime"},
    {L"录制好", 3, "CreateTime"},
    {L"录像好", 3, "CreateTime"},
    {L"录好", 3, "CreateTime"},
    {L"扫描好", 3, "CreateTime"},
    {L"扫好", 3, "CreateTime"},
    {L"截图好", 3, "CreateTime"},
    {L"截屏好", 3, "CreateTime"},
    {L"截好", 3, "CreateTime"},
    {L"出去拍摄", 3, "CreateTime"},
    {L"出去拍照", 3, "CreateTime"},
    {L"出去录制", 3, "CreateTime"},
    {L"出去录像", 3, "CreateTime"},
    {L"出去拍", 3, "CreateTime"},
    {L"出去录", 3, "CreateTime"},
    {L"拍", 3, "CreateTime"},
    {L"录制", 3, "CreateTime"},
    {L"录像", 3, "CreateTime"},
    {L"录", 3, "CreateTime"},
    {L"扫描", 3, "CreateTime"},
    {L"导出", 3, "CreateTime"},
    {L"导入", 3, "CreateTime"},
    {L"打印", 3, "CreateTime"},
    {L"下载", 3, "CreateTime"},
    {L"新建", 3, "CreateTime"},
    {L"新增", 3, "CreateTime"},
    {L"创建", 3, "CreateTime"},
    {L"建立", 3, "CreateTime"},
    {L"生成", 3, "CreateTime"},
    {L"修改", 4, "ModTime"},
    {L"编辑", 4, "ModTime"},
    {L"改动", 4, "ModTime"},
    {L"更改", 4, "ModTime"},
    {L"更新", 4, "ModTime"},
    {L"保存", 4, "ModTime"},
    {L"处理", 4, "ModTime"},
    {L"整理", 4, "ModTime"},
    {L"改过", 4, "ModTime"},
    {L"动过", 4, "ModTime"},
    {L"归档", 4, "ModTime"},
    {L"搬运", 3, "CreateTime"},
    {L"录入", 3, "CreateTime"},
    {L"批注", 4, "ModTime"},
    {L"签署", 4, "ModTime"},
    {L"签", 4, "ModTime"},
    {L"收到", 3, "CreateTime"},
    {L"捞", 3, "CreateTime"},
    {L"拎", 3, "CreateTime"},
    {L"拽", 3, "CreateTime"},
    {L"抠", 3, "CreateTime"},
    {L"拾掇", 3, "CreateTime"},
    {L"归置", 3, "CreateTime"},
    {L"张罗", 3, "CreateTime"},
    {L"拣", 3, "CreateTime"},
    {L"扒", 3, "CreateTime"},
    {L"整", 3, "CreateTime"},
    {L"发来", 3, "CreateTime"},
    {L"发来的", 3, "CreateTime"},
    {L"同步过来", 3, "CreateTime"},
    {L"同步进来", 3, "CreateTime"},
    {L"恢复出来", 3, "CreateTime"},
    {L"新导入", 3, "CreateTime"},
    {L"恢复", 3, "CreateTime"},
    {L"下载好", 3, "CreateTime"},
    {L"打印好", 3, "CreateTime"},
    {L"整理好", 4, "ModTime"},
    {L"收拾好", 4, "ModTime"},
    {L"改", 4, "ModTime"},
    {L"弄", 4, "ModTime"},
    {L"搞", 4, "ModTime"},
    {L"写", 4, "ModTime"},
    {L"存", 4, "ModTime"},
    {L"下", 3, "CreateTime"},
    {L"建", 3, "CreateTime"},
    {L"做", 3, "CreateTime"},
    {L"拷", 3, "CreateTime"},
    {L"导", 3, "CreateTime"},
    {L"开", 3, "CreateTime"},
    {L"印", 3, "CreateTime"},
    {L"编", 4, "ModTime"},
    {L"抄", 3, "CreateTime"},
    {L"画", 3, "CreateTime"},
    {L"扫", 3, "CreateTime"},
    {L"倒进来", 3, "CreateTime"},
    {L"导进来", 3, "CreateTime"},
    {L"下好", 3, "CreateTime"},
    {L"改好", 4, "ModTime"},
    {L"存好", 4, "ModTime"},
    {L"弄好", 4, "ModTime"},
    {L"搞好", 4, "ModTime"},
    {L"写好", 4, "ModTime"},
    {L"做好", 3, "CreateTime"},
    {L"建好", 3, "CreateTime"},
    {L"拷好", 3, "CreateTime"},
    {L"导好", 3, "CreateTime"},
    {L"开好", 3, "CreateTime"},
    {L"印好", 3, "CreateTime"},
    {L"编好", 4, "ModTime"},
    {L"抄好", 3, "CreateTime"},
    {L"画好", 3, "CreateTime"},
    {L"压缩好", 3, "CreateTime"},
    {L"备份好", 3, "CreateTime"},
    {L"访问", 5, "AccessTime"},
    {L"打开", 5, "AccessTime"},
    {L"看过", 5, "AccessTime"},
    {L"读过", 5, "AccessTime"},
    {L"用过", 5, "AccessTime"},
    {L"播放", 5, "AccessTime"},
    {L"听过", 5, "AccessTime"},
    {L"收听", 5, "AccessTime"},
    {L"听", 5, "AccessTime"},
    {L"截图", 3, "CreateTime"},
    {L"截屏", 3, "CreateTime"},
    {L"截", 3, "CreateTime"}};

}  // namespace

const std::span<const ZemActionVerb> kZemActionVerbs = kVerbs;
// These are the characters that let a one-character verb count: 下 is a verb in 昨天下的 but not in 下周,
// where 周 follows it.
const wchar_t kZemActionVerbFollowers[] = L"的了过完出进回上起来";
// Before 截 these form other words, such as 拦截 and 半截, which do not speak of a screenshot.
const wchar_t kZemCutBlockers[] = L"拦半阻堵";

namespace {

// A one-character verb counts only before a follower; 截 not after a blocker.
bool SingleVerbOccurs(const std::wstring& t, wchar_t verb) {
  // Each occurrence gets its own test, because a failed one may precede a good one: in 下周下的 the
  // first 下 fails before 周 and the second passes before 的.
  for (size_t p = t.find(verb); p != std::wstring::npos; p = t.find(verb, p + 1)) {
    // A verb at the very end of the text has no follower and does not count.
    if (p + 1 >= t.size() || !ZemInSet(kZemActionVerbFollowers, t[p + 1])) continue;
    if (verb == L'截' && p > 0 && ZemInSet(kZemCutBlockers, t[p - 1])) continue;
    return true;
  }
  return false;
}

}  // namespace

// Scans the whole table and returns a row index, or -1 when no verb occurs.
int ZemPickActionVerb(const std::wstring& t) {
  int best = -1;
  size_t bestLen = 0;
  for (size_t r = 0; r < std::size(kVerbs); ++r) {
    const size_t n = ZemLen(kVerbs[r].verb);
    // Being strictly longer is required, so the earlier row wins a tie. In 昨天整理好的, 整理 is taken at
    // length 2, 整 is skipped as shorter, and 整理好 then wins at length 3, giving modification time.
    if (n <= bestLen || n > t.size()) continue;
    // Longer verbs need mere containment; the follower test applies to one-character verbs, which
    // turn up inside many other words.
    const bool occurs = n == 1 ? SingleVerbOccurs(t, kVerbs[r].verb[0]) : ZemContains(t, kVerbs[r].verb);
    if (!occurs) continue;
    best = int(r);
    bestLen = n;
  }
  return best;
}

// Fills dim, value and mode on success and leaves the chip untouched on failure; other chip fields
// keep what the caller had.
bool ZemMatchActionVerb(ZemChip& chip, const std::wstring& t) {
  const int row = ZemPickActionVerb(t);
  // A phrase without a verb, such as 昨天的, falls back to modification time.
  const int32_t dim = row >= 0 ? kVerbs[row].dim : 4;
  const char* column = row >= 0 ? kVerbs[row].column : "ModTime";
  std::string sql;
  // The SQL is built just to prove that the text is a time. A future time is accepted too, even
  // when it compiles to no SQL.
  if (ZemTimeValueToSql(sql, column, t).empty() && !ZemTimeValueIsFuture(column, t)) return false;
  chip.dim = dim;
  // The chip keeps the whole phrase, verb included, and not the SQL built above.
  chip.value = t;
  chip.mode = -1;
  return true;
}

// The refusals come before the match because the match accepts text without a verb, so a duration,
// a repeated period, a kind word or a size must be ruled out first.
bool ZemActionTimeChip(const std::wstring& t, ZemChip& chip) {
  if (ZemContains(t, L"+") || ZemContains(t, L"＋")) return false;
  if (ZemIsDurationPhrase(t) || ZemIsEveryPeriodPhrase(t) || IsKindWords(t) || ZemIsSizePhrase(t)) return false;
  if (ZemMatchActionVerb(chip, t)) return true;
  // 最新 is retried as 最近, so 最新下载的 is matched as 最近下载的, and the chip holds the rewritten text. A
  // bare 最新 is too short for this.
  if (t.size() > 2 && ZemStartsWith(t, L"最新")) return ZemMatchActionVerb(chip, L"最近" + t.substr(2));
  return false;
}

// Looks for a time phrase followed by an extension word that contains a verb: 昨天下载的安装包 cut at 5
// gives the tail 安装包, which holds 安装. This keeps that verb from being read as the action.
bool ZemVerbExtTail(const std::wstring& clause, ZemChip& chip, const ZemSplitContext& context) {
  const std::wstring t = ZemNormalizeText(ZemStripSentenceTail(ZemNormalizeText(clause)));
  if (t.size() < 3) return false;
  // The longest tail is tried first, and the bound leaves at least two characters for it.
  for (size_t i = 1; i + 2 <= t.size(); ++i) {
    if (!ZemMayCutAt(t, i)) continue;
    const std::wstring tail = ZemNormalizeText(t.substr(i));
    if (tail.size() < 2 || tail.size() > 12 || IsKindWords(tail)) continue;
    if (!ZemExtFamilyExtensions(tail, nullptr) && !ZemIsFamilyExtension(tail)) continue;
    const std::string sql = ZemExtSqlOf(tail);
    // A condition containing 1=1 restricts nothing, so the word does not name real extensions.
    if (sql.empty() || sql.find("1=1") != std::string::npos) continue;
    // One-character verbs are left out, since plain containment would find them in unrelated
    // words.
    bool verb = false;
    for (const ZemActionVerb& v : kVerbs)
      if (ZemLen(v.verb) >= 2 && ZemContains(tail, v.verb)) verb = true;
    if (!verb) continue;
    const std::wstring head = ZemNormalizeText(t.substr(0, i));
    // Inside a nested split the head must end in 的; at depth 0 it may also run straight into the
    // tail.
    if (head.empty() || (context.depth > 0 && !ZemEndsWith(head, L"的"))) continue;
    // The head's time chip serves as proof and is then dropped; the caller receives the extension
    // chip alone.
    ZemChip scratch;
    if (!ZemActionTimeChip(head, scratch)) continue;
    chip.dim = 12;
    chip.value = tail;
    chip.mode = -1;
    return true;
  }
  return false;
}
