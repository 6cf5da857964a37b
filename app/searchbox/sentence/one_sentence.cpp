// The one-sentence capsule: the split, the rebuild of the capsules after it,
// the sync before each search, its notices, and the path probe with its
// cache (the only lock here: the probe may run on any thread).
#include <mutex>

#include "app/config/sentence_data.h"
#include "app/ui/controls/notices.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/compile/compilers.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/sentence/contains_chips.h"
#include "app/searchbox/sentence/one_sentence.h"
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "zemlok.h"

namespace {

struct ProbeEntry {
  std::wstring path;
  uint64_t at;
  int32_t result;
};
std::mutex g_probeLock;
std::vector<ProbeEntry>* g_probes = new std::vector<ProbeEntry>;
uint64_t SystemNow() { return GetTickCount64(); }
uint64_t (*g_now)() = SystemNow;

bool SameCondition(const ZemCapsule& a, const ZemCapsule& b) {
  return a.dim == b.dim && a.matchTarget == b.matchTarget && a.value == b.value;
}

ZemCapsule FromChip(const ZemChip& chip, int32_t dim) {
  ZemCapsule c;
  c.matchMode = chip.mode;
  c.matchTarget = chip.target;
  c.statSort = dim == kZemDimStatistics && chip.statSort != -2 ? chip.statSort : -1;
  ZemCapsuleCompile(&c, dim, chip.value);
  return c;
}

}  // namespace

void ZemSetProbeClockForTests(uint64_t (*now)()) { g_now = now ? now : SystemNow; }

size_t ZemProbeCacheSizeForTests() {
  std::lock_guard<std::mutex> g(g_probeLock);
  return g_probes->size();
}

int32_t ZemProbePath(const wchar_t* path) {
  zem_engine* engine = ZemEngine();
  if (!engine || zem_IsScanning(engine) || !path) return -1;
  std::wstring p = path;
  uint64_t now = g_now();
  {
    std::lock_guard<std::mutex> g(g_probeLock);
    for (const ProbeEntry& e : *g_probes)
      if (e.path == p && now - e.at <= 2999) return e.result;
  }
  int id = zem_db_GetFileIdByPathIgnoreCase(engine, ZemWideToUtf8(p).c_str());
  int32_t result = id < 0 ? 0 : zem_db_IsDir(engine, id) ? 1 : 2;
  std::lock_guard<std::mutex> g(g_probeLock);
  if (g_probes->size() > 255) g_probes->clear();
  g_probes->push_back({p, now, result});
  return result;
}

bool ZemChipToSiblingDim(const ZemChip& chip, ZemCapsule* out) {
  ZemDimInfo info;
  if (!ZemDimInfoGet(chip.dim, &info, false)) return false;
  for (int32_t s : info.siblings) {
    if (s == chip.dim || !ZemDimFieldEnabled(s)) continue;
    ZemCapsule c = FromChip(chip, s);
    if (!c.query.empty()) {
      if (out) *out = c;
      return true;
    }
  }
  return false;
}

bool ZemOneSentenceSplit(const std::wstring& sentence, ZemOneSentenceResult* out) {
  if (!out) return false;
  *out = ZemOneSentenceResult();
  if (sentence.empty()) {
    out->ok = true;
    return true;
  }
  ZemSplitOptions options;
  options.modificationTimesIndexed = ZemDimFieldEnabled(kZemDimModTime);
  options.creationTimesIndexed = ZemDimFieldEnabled(kZemDimCreateTime);
  options.accessTimesIndexed = ZemDimFieldEnabled(kZemDimAccessTime);
  options.probe = ZemProbePath;
  std::vector<std::wstring> categories;
  ZemCategoryNames(&categories);
  ZemChipList chips;
  int32_t code = 0;
  out->ok = ZemSplitSentence(sentence, chips, &out->errorText, &code, &categories, &ZemTriggerDictionary(), &options);
  out->code = code;
  for (const ZemChip& chip : chips) {
    ZemCapsule c;
    if (ZemDimFieldEnabled(chip.dim)) {
      c = FromChip(chip, chip.dim);
      if (c.fieldOff) out->disabledTitle = ZemDimTitle(chip.dim);
    } else if (!ZemChipToSiblingDim(chip, &c)) {
      out->disabledTitle = ZemDimTitle(chip.dim);
      continue;
    }
    bool dup = false;
    for (const ZemCapsule& k : out->capsules) dup = dup || SameCondition(k, c);
    if (!dup) out->capsules.push_back(std::move(c));
  }
  // A sentence read in part names the clauses left as text.
  const bool cut = out->ok && code == kZemNlSentenceCut;
  out->notice = cut ? out->errorText : out->ok ? out->disabledTitle : !out->errorText.empty() ? out->errorText : sentence;
  return true;
}

std::wstring ZemOneSentenceNoticeText() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || w->chain.sentenceNotice.empty()) return {};
  const wchar_t* key;
  switch (w->chain.sentenceNoticeCode) {
    case 1: key = L"搜索框.维度字段未开启"; break;
    case 2: key = L"搜索框.一句话无此维"; break;
    case 3: key = L"搜索框.一句话无此维其它"; break;
    case 4: key = L"搜索框.一句话时间还没到"; break;
    case 5: key = L"搜索框.一句话路径不存在"; break;
    case kZemNlSentenceCut: key = L"搜索框.一句话未读完"; break;
    default: key = L"搜索框.一句话未读懂"; break;
  }
  return ZemFormat(ZemTr(key), w->chain.sentenceNotice);
}

void ZemOneSentenceShowError() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemShowNotice(w->hwnd, ZemOneSentenceNoticeText(), 2, ZemScale(1));
  w->chain.sentenceNoticeShown = true;
}

void ZemOneSentenceReset() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->chain.lastSentence.clear();
  w->chain.sentenceNotice.clear();
  w->chain.sentenceNoticeCode = 0;
  w->chain.sentenceNoticeShown = false;
}

std::wstring ZemOneSentenceLeft() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || w->chain.sentenceNoticeCode != kZemNlSentenceCut) return {};
  for (const ZemCapsule& c : w->chain.capsules)
    if (c.dim == kZemDimSentence && c.value == w->chain.lastSentence) return w->chain.sentenceNotice;
  return {};
}

bool ZemOneSentenceFailed(std::wstring* sentence, int32_t* code, std::wstring* notice) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  const ZemCapsuleState& s = w->chain;
  const int32_t c = s.sentenceNoticeCode;
  if (s.sentenceNotice.empty() || c == 1 || c == kZemNlSentenceCut) return false;
  for (const ZemCapsule& k : s.capsules) {
    if (k.dim != kZemDimSentence) continue;
    if (k.value != s.lastSentence) return false;
    if (sentence) *sentence = k.value;
    if (code) *code = c;
    if (notice) *notice = s.sentenceNotice;
    return true;
  }
  return false;
}

int32_t ZemOneSentenceRebuild(int32_t index, bool showNotice) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return 0;
  ZemCapsuleState& s = w->chain;
  if (index < 0 || index >= static_cast<int32_t>(s.capsules.size()) ||
      s.capsules[static_cast<size_t>(index)].dim != kZemDimSentence || s.editIndex > index)
    return 0;
  std::wstring sentence = s.capsules[static_cast<size_t>(index)].value;
  if (sentence == s.lastSentence) {
    if (showNotice && !s.sentenceNotice.empty() && !s.sentenceNoticeShown) ZemOneSentenceShowError();
    return s.sentenceNotice.empty() ? 0 : -1;
  }
  std::wstring oldNotice = s.sentenceNotice;
  s.lastSentence = sentence;
  auto clampCursor = [&] {
    if (s.cursor > static_cast<int32_t>(s.capsules.size())) s.cursor = static_cast<int32_t>(s.capsules.size());
  };
  if (sentence.empty()) {
    s.sentenceNotice.clear();
    s.sentenceNoticeCode = 0;
    s.sentenceNoticeShown = false;
    s.capsules.resize(static_cast<size_t>(index) + 1);
    clampCursor();
    return 1;
  }
  ZemOneSentenceResult r;
  ZemOneSentenceSplit(sentence, &r);
  s.capsules.resize(static_cast<size_t>(index) + 1);
  for (const ZemCapsule& c : r.capsules) {
    bool dup = false;
    for (size_t k = 0; k < s.capsules.size(); ++k)
      if (static_cast<int32_t>(k) != index && SameCondition(s.capsules[k], c)) dup = true;
    if (!dup) ZemCapsulePush(c);
  }
  s.sentenceNotice = r.notice;
  s.sentenceNoticeCode = r.ok && r.code != kZemNlSentenceCut ? (r.disabledTitle.empty() ? 0 : 1) : r.code;
  if (s.sentenceNotice != oldNotice) s.sentenceNoticeShown = false;
  if (showNotice && !s.sentenceNotice.empty() && !s.sentenceNoticeShown) ZemOneSentenceShowError();
  if (s.editIndex == index) s.cursor = static_cast<int32_t>(s.capsules.size());
  clampCursor();
  ZemSearchBoxRelayout();
  return 1;
}

void ZemOneSentenceSync() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemCapsuleState& s = w->chain;
  for (size_t i = 0; i < s.capsules.size(); ++i) {
    if (s.capsules[i].dim != kZemDimSentence) continue;
    if (static_cast<int32_t>(i) == s.editIndex) return;
    if (s.capsules[i].value != s.lastSentence) ZemCapsuleBlockSelClear();
    ZemOneSentenceRebuild(static_cast<int32_t>(i), true);
    return;
  }
}
