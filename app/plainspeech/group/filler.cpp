#include "app/plainspeech/group/filler.h"

#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/split/frame.h"

namespace {

constexpr const wchar_t* kUrging[] = {L"赶快", L"赶紧", L"尽快", L"抓紧", L"立即", L"立刻", L"马上",
                                      L"帮忙", L"能否", L"可否", L"可以", L"快",   L"清理一下", L"清理",
                                      L"清除", L"统计一下", L"统计", L"数一下", L"数一数"};
constexpr const wchar_t* kList[] = {L"一览表", L"一份清单", L"给我清单", L"给我列表", L"清单",
                                    L"列表",   L"明细",     L"一览",     L"出来",     L"来"};

}  // namespace

const ZemWordList kZemUrgingWords = kUrging;
const ZemWordList kZemListWords = kList;
const wchar_t kZemTrailingParticles[] = L"上下里中内外的地了";

void ZemTrimTrailingParticles(std::wstring& text) {
  for (;;) {
    text = ZemNormalizeText(text);
    if (text.empty() || std::wstring_view(kZemTrailingParticles).find(text.back()) == std::wstring_view::npos) return;
    text.pop_back();
  }
}

bool ZemStripFillerStep(std::wstring& text) {
  std::wstring t = ZemNormalizeText(text);
  const int u = ZemFirstPrefix(kUrging, t, false, false);
  if (u >= 0) t = ZemNormalizeText(t.substr(ZemLen(kUrging[u])));
  // The "1" keeps the strippers from taking the whole text; it goes again
  // in the same step.
  {
    const std::wstring r = ZemStripRequestPrefix(t + L"1");
    t = r.empty() ? std::wstring() : ZemNormalizeText(r.substr(0, r.size() - 1));
  }
  {
    const std::wstring r = ZemNormalizeText(ZemStripSentenceTail(L"1" + t));
    t = r.size() < 2 ? std::wstring() : ZemNormalizeText(r.substr(1));
  }
  {
    std::wstring r = L"1" + t;
    if (ZemStripTrailingQuestion(r)) t = r.size() < 2 ? std::wstring() : ZemNormalizeText(r.substr(1));
  }
  {
    const std::wstring r = ZemStripFillerParticles(t);
    if (r != t) t = ZemNormalizeText(r);
  }
  const int l = ZemFirstSuffix(kList, t, false, false);
  if (l >= 0) t = ZemNormalizeText(t.substr(0, t.size() - ZemLen(kList[l])));
  ZemTrimTrailingParticles(t);
  if (t == text) return false;
  text = t;
  return true;
}

bool ZemIsFillerOnlyClause(const std::wstring& clause) {
  std::wstring t = ZemNormalizeText(clause);
  if (t.empty()) return true;
  for (int guard = 0; guard < 1000 && ZemStripFillerStep(t); ++guard) {
  }
  return t.empty();
}
