/*
 * Decides whether a column word found in a clause really asks for that column or is only a piece
 * of a longer phrase; callers skip the occurrence when the answer is true. The characters around
 * the word settle most cases, and what remains depends on whether the words before it read as an
 * action-time phrase. That last test can be swapped through a global function pointer, which stays
 * in force until it is set again.
 */
#include <utility>

#include "app/plainspeech/split/missing.h"
#include "app/plainspeech/split/recognisers.h"

namespace {

constexpr const wchar_t* kNeverIncidental[] = {L"重复", L"去重", L"相似度", L"重名",
                                               L"随机", L"打乱", L"乱序", L"打开次数"};
constexpr const wchar_t* kKeywordPhrases[] = {L"带有关键词", L"含有关键词", L"包含关键词",
                                              L"有关键词",   L"关键词是",   L"关键词为"};
constexpr const wchar_t* kAskingLeads[] = {
    L"带",   L"有",   L"含",   L"无",   L"没",   L"缺少", L"缺乏", L"需要", L"要求", L"设置", L"修改",
    L"输入", L"忘记", L"去掉", L"清除", L"保护", L"加密", L"显示", L"隐藏", L"查看", L"看",   L"查",
    L"按",   L"照",   L"依",   L"根据", L"不带", L"不含", L"没有", L"是否有", L"有没有", L"多少"};
constexpr const wchar_t* kFollowers[] = {
    L"的", L"地", L"了", L"是", L"为", L"不", L"没", L"无", L"多", L"大", L"小", L"高", L"低", L"长",
    L"相", L"对", L"齐", L"空", L"缺", L"里", L"中", L"内", L"上", L"下", L"前", L"后", L"有", L"带",
    L"含", L"超", L"等", L"和", L"与", L"或", L"及", L"最", L"更", L"很", L"也", L"都", L"还", L"又",
    L"就", L"却", L"但", L"要", L"可", L"能", L"会", L"请", L"让", L"别", L"之", L"而", L"且", L"排",
    L"序", L"按", L"来", L"去", L"到", L"从", L"往", L"，", L"。", L"、", L"；", L"：", L"?", L"？",
    L"!", L"！"};

ZemActionPhraseTest g_actionPhrase = nullptr;

}  // namespace

ZemActionPhraseTest ZemSetActionPhraseTest(ZemActionPhraseTest test) { return std::exchange(g_actionPhrase, test); }

bool ZemIsIncidentalColumnWordAt(const std::wstring& text, size_t position, size_t length) {
  // Compares by subtraction, so a huge length cannot overflow position + length.
  if (text.empty() || length == 0 || position > text.size() || length > text.size() - position) return false;
  if (text[position] < 0x80) return false;
  const std::wstring phrase = text.substr(position, length);
  if (ZemFirstEqual(kNeverIncidental, phrase, false) >= 0) return false;
  const std::wstring upToEnd = text.substr(0, position + length);
  // The phrase must be longer than the word itself: 关键词 inside 带有关键词 is incidental.
  for (const wchar_t* w : kKeywordPhrases)
    if (ZemLen(w) > length && ZemEndsWith(upToEnd, w)) return true;
  const std::wstring before = text.substr(0, position);
  if (ZemFirstSuffix(kAskingLeads, before, false, false) >= 0) return false;
  const size_t end = position + length;
  if (end == text.size()) return false;
  // A following non-ASCII character that is no known follower means the word runs on, as in 作者们.
  if (text[end] >= 0x80 && ZemFirstPrefix(kFollowers, text.substr(end), false, false) < 0) return true;
  std::wstring head = before;
  while (!head.empty() && (head.back() == L'的' || head.back() == L'地')) head.pop_back();
  head = ZemNormalizeText(head);
  if (head.empty()) return false;
  if (g_actionPhrase) return g_actionPhrase(head);
  const std::wstring cleaned = ZemNormalizeText(ZemCleanNameText(head));
  ZemChip chip{0, std::wstring(), -1, -1, -2};
  return !cleaned.empty() && ZemActionTimeChip(cleaned, chip);
}
