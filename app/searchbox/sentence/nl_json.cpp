// The sentence-to-capsules JSON behind nl.sentence: the split of one
// sentence described as capsules, stages and an error, without touching any
// window. On the UI thread it reads the live state; on any other thread it
// reads the last published snapshot.
#include <algorithm>

#include "app/plainspeech/split/options.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/nl_json.h"
#include "app/searchbox/sentence/one_sentence.h"
#include "app/searchbox/sentence/snapshot.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

picojson::value Text(const std::wstring& s) { return picojson::value(ZemWideToUtf8(s)); }

std::wstring TargetName(int32_t t) {
  return t >= 1 && t < kZemMatchTargetCount ? ZemMatchTargets[t].name : L"";
}

std::wstring Prepare(const std::wstring& input) {
  std::wstring t = ZemTrimBlanks(input);
  const std::wstring prefix = L"@一句话";
  if (t.compare(0, prefix.size(), prefix) != 0) return t;
  t = t.substr(prefix.size());
  if (!t.empty() && (t[0] == L':' || t[0] == 0xFF1A)) t = t.substr(1);
  t = ZemTrimBlanks(t);
  if (t.size() > 1 && t.front() == L'"' && t.back() == L'"') t = ZemTrimBlanks(t.substr(1, t.size() - 2));
  return t;
}

std::string Build(const std::wstring& input) {
  std::wstring sentence = Prepare(input);
  ZemOneSentenceResult r;
  ZemOneSentenceSplit(sentence, &r);
  // A split that failed gives no capsules: those of the clauses before the
  // one that failed would answer another question. (The window keeps them
  // in sight beside its notice.)
  if (!r.ok) r.capsules.clear();

  struct Stage {
    const ZemCapsule* capsule;
    int32_t cls;
  };
  std::vector<Stage> stages;
  for (const ZemCapsule& c : r.capsules)
    if (!c.query.empty()) stages.push_back({&c, ZemCapsuleStageClass(c, c.query)});
  std::stable_sort(stages.begin(), stages.end(), [](const Stage& a, const Stage& b) { return a.cls > b.cls; });
  picojson::array stageArray;
  for (const Stage& s : stages) {
    std::wstring column;
    int32_t order = -1;
    if (!ZemCapsuleStatSortColumn(*s.capsule, &column, &order)) column.clear(), order = -1;
    ZemChainStageJson(&stageArray, ZemModeNameOf(s.capsule->queryType), s.capsule->query,
                      ZemCapsuleEffectiveTarget(*s.capsule), column, order);
  }

  std::wstring whole = L"@一句话:" + ZemCapsuleValueQuoted(kZemDimSentence, sentence);
  picojson::array capsules;
  for (const ZemCapsule& c : r.capsules) {
    std::wstring plain;
    if (ZemCapsulePlainForm(c, &plain) && !plain.empty()) whole += L" " + plain;
    std::wstring column;
    int32_t order = -1;
    bool sorted = ZemCapsuleStatSortColumn(c, &column, &order);
    int32_t target = ZemCapsuleEffectiveTarget(c);
    picojson::object o;
    o["人话形"] = Text(plain);
    o["值"] = Text(c.value);
    o["匹配目标"] = Text(target > 0 ? TargetName(target) : L"");
    o["字段未开启"] = picojson::value(c.fieldOff);
    o["成型"] = picojson::value(!c.query.empty());
    o["执行词"] = Text(c.query);
    o["排序升序"] = picojson::value(sorted && c.statSort == 1);
    o["排序字段"] = Text(sorted ? column : L"");
    o["显示"] = Text(ZemCapsuleDisplayText(c, true));
    o["档"] = Text(ZemDimName(c.dim));
    o["模式"] = Text(ZemModeNameOf(c.queryType));
    capsules.emplace_back(std::move(o));
  }

  // A sentence read in part has its own kind: its notice is the text left,
  // not a switched-off field.
  int32_t kind = r.notice.empty() ? 0 : !r.ok || r.code == kZemNlSentenceCut ? r.code : 1;
  picojson::object error;
  error["名称"] = Text(ZemNlErrorName(kind));
  error["文本"] = Text(r.notice);
  error["有无"] = picojson::value(!r.notice.empty());
  error["种类"] = picojson::value(static_cast<int64_t>(kind));
  error["说明"] = Text(ZemNlErrorExplain(kind));

  picojson::object o;
  o["原句"] = Text(sentence);
  o["可查询"] = picojson::value(!stages.empty());
  o["多重搜索"] = picojson::value(picojson::value(stageArray).serialize());
  o["成功"] = picojson::value(r.notice.empty() && !stages.empty());
  o["成型数"] = picojson::value(static_cast<int64_t>(stages.size()));
  o["整链人话形"] = Text(whole);
  o["条件数"] = picojson::value(static_cast<int64_t>(r.capsules.size()));
  o["查询类型"] = picojson::value(static_cast<int64_t>(-2));
  o["胶囊"] = picojson::value(std::move(capsules));
  o["错误"] = picojson::value(std::move(error));
  o["阶段"] = picojson::value(std::move(stageArray));
  return picojson::value(o).serialize();
}

}  // namespace

std::wstring ZemNlErrorName(int32_t kind) {
  switch (kind) {
    case 0: return L"没读懂";
    case 1: return L"字段未开启";
    case 2:
    case 3: return L"索引无此列";
    case 4: return L"时间还没到";
    case 5: return L"路径不存在";
    case kZemNlSentenceCut: return L"句子没读完";
    default: return L"未说明的错误";
  }
}

std::wstring ZemNlErrorExplain(int32_t kind) {
  switch (kind) {
    case 0: return L"这一段没能按现有档位拆成条件；拆句器不会挑近义词替你猜，请换个说法或分成几句。";
    case 1: return L"条件成立，但它要查的那一列没有参与索引；请到 设置 → 索引 打开对应字段。";
    case 2: return L"引擎索引里没有这一维，也没有等价的替代写法可推荐。";
    case 3: return L"引擎索引里没有这一列（时长/分辨率/页数/作者等）。";
    case 4: return L"时间说法落在未来，那一刻还没到；句子读得懂，条件照常运行。";
    case 5: return L"句首的绝对路径不在索引库里；不会静默缩成整盘搜，也不会把不存在的那截填进 @路径 胶囊。";
    case kZemNlSentenceCut:
      return L"句子太长，拆句的工作量用完了：只有前面的子句成了条件，“文本”里的这几句没有读，多重搜索 不是整句的意思；请分成几句再问。";
    default: return L"拆句器没给出更具体的说明。";
  }
}

std::string ZemNlSentenceJson(const std::wstring& sentence) {
  // The UI thread reads the live state (it publishes with every search).
  if (GetCurrentThreadId() == ZemUiThreadId() && !ZemSentenceSnapshotInUse()) return Build(sentence);
  std::shared_ptr<const ZemSentenceSnapshot> snapshot = ZemSentenceSnapshotLatest();
  ZemSentenceSnapshotScope scope(snapshot.get());
  return Build(sentence);
}
