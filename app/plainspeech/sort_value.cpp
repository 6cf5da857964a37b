#include "app/plainspeech/sort_value.h"

#include <cwchar>

namespace {

const wchar_t* const kLeading[] = {L"sort by", L"order by", L"orderby", L"sortby", L"按照", L"依照", L"根据",
                                   L"请按",    L"帮我按",   L"按",      L"以",     L"用",   L"拿",   L"对",
                                   L"把",      L"by",       L"sort",    L"order",  L"排"};
const wchar_t* const kTrailing[] = {L"进行排序", L"排列顺序", L"排个顺序", L"排一下序", L"来排序", L"排一遍", L"排一下",
                                    L"排个序",   L"排序",     L"排列",     L"顺序",     L"进行",   L"排下序", L"排下",
                                    L"排",       L"优先",     L"来",       L"给",       L"给我",   L"来一遍", L"一遍",
                                    L"多少",     L"来一份",   L"来个",     L"的样子",   L"sort",   L"order"};
// Ascending first, then descending.
const wchar_t* const kDirections[] = {
    L"从小到大", L"从少到多", L"由少到多", L"从旧到新", L"从老到新", L"从早到晚", L"从低到高", L"从小往大", L"从旧往新",
    L"从老往新", L"从早往晚", L"从低往高", L"升序", L"正序", L"asc", L"升", L"↑",
    L"从大到小", L"从多到少", L"由多到少", L"从新到旧", L"从新到老", L"从晚到早", L"从高到低", L"从大往小", L"从新往旧",
    L"从新往老", L"从晚往早", L"从高往低", L"降序", L"倒序", L"desc", L"降", L"↓"};
constexpr size_t kAscendingDirections = 17;

struct Alias {
  const wchar_t* field;
  const wchar_t* words;  // separated by commas
};
const Alias kAliases[] = {
    {L"文件名", L"名称,名字,字母,name,file,filename"},
    {L"文件夹", L"目录,路径,folder,path"},
    {L"文件大小", L"体积,容量,大小,占用空间,所占空间,占用,占地方,占地,占空间大的,占空间小的,size"},
    {L"修改时间", L"时间,日期,最后修改时间,最近修改时间,修改日期,改动时间,改动日期,改动,最近修改的,最近改的,修改晚的,date,"
                  L"modified,mtime"},
    {L"创建时间", L"创建,创建日期,created,ctime"},
    {L"访问时间", L"访问日期,最后访问时间,最近访问时间,最近打开的,最近看的,最近访问的,atime,accessed"},
    {L"文件类型", L"类型,分类,type"},
    {L"文件评分", L"评分,分数,score,rating"},
    {L"文件属性", L"属性"},
    {L"扩展名", L"后缀名,后缀,文件扩展名,文件格式,格式,extension,ext"},
    {L"别名", L"alias"}};

const wchar_t* const kTimeSources[] = {L"下载时间", L"下载日期", L"拍摄时间", L"拍摄日期", L"下载", L"拍摄"};

struct Ranking {
  const wchar_t* field;
  bool ascending;
  const wchar_t* phrases;  // separated by commas
};
const Ranking kRankings[] = {
    {L"文件大小", false, L"从大到小,从大到小排,大到小,从大到小顺序,最大,越大,体积越大,体积最大,占用最大,大,占空间大"},
    {L"文件大小", true, L"从小到大,小到大,最小,越小,体积越小,体积最小,占用最小,小,占空间小"},
    {L"修改时间", false, L"从新到旧,从新到老,从晚到早,从晚往早,新到旧,新到老,越新,越晚,时间越新,日期越新,修改时间越新,时间最新,"
                         L"时间新,时间晚,晚,最近修改,最近改,修改晚,日期最新,日期新,日期晚,最新修改,最新,最近,最晚,最迟,新"},
    {L"修改时间", true, L"从早到晚,从早往晚,早到晚,从旧到新,从老到新,旧到新,老到新,越旧,越早,时间越旧,日期越旧,修改时间越旧,"
                        L"时间最旧,时间旧,时间早,早,日期最旧,日期旧,日期早,修改先后,时间先后,最早修改,最旧,最老,最早,旧,老"},
    {L"创建时间", false, L"创建时间越新,最新创建,最近下载,最新下载"},
    {L"创建时间", true, L"创建时间越旧,创建先后,最早创建"},
    {L"访问时间", false, L"最近打开,最近看,最近访问"},
    {L"文件评分", false, L"评分越高"},
    {L"文件评分", true, L"评分越低"},
    {L"文件名", true, L"从A到Z,名称从A到Z,名字从A到Z,文件名从A到Z,字母从A到Z,字母序,字母顺序,按字母顺序,名字首字母,名称首字母,"
                      L"首字母,名字拼音,名称拼音,拼音顺序,拼音序,拼音"},
    {L"文件名", false, L"从Z到A,名称从Z到A,名字从Z到A,文件名从Z到A,字母从Z到A,文件名倒着,名字倒着,名称倒着,文件名倒序,"
                       L"文件名倒过来,名字倒过来,名称倒过来,倒过来,文件名反过来,名字反过来,名称反过来,反过来"},
    {L"文件类型", true, L"类型从A到Z"},
    {L"文件类型", false, L"类型从Z到A"},
    {L"扩展名", true, L"扩展名从A到Z,后缀从A到Z"},
    {L"扩展名", false, L"扩展名从Z到A,后缀从Z到A"}};

struct Extreme {
  const wchar_t* word;
  bool ascending;
};
const Extreme kExtremes[] = {{L"最大", false}, {L"最新", false}, {L"最高", false}, {L"最晚", false}, {L"最迟", false},
                             {L"最小", true},  {L"最旧", true},  {L"最老", true},  {L"最低", true},  {L"最早", true},
                             {L"大", false},   {L"新", false},   {L"高", false},   {L"晚", false},   {L"小", true},
                             {L"旧", true},    {L"老", true},    {L"低", true},    {L"早", true},    {L"近", false},
                             {L"远", true}};
const wchar_t* const kWho[] = {L"最大", L"最小", L"最新", L"最旧", L"最高", L"最低", L"最晚", L"最早", L"最近",
                               L"大",   L"小",   L"新",   L"旧",   L"高",   L"低",   L"早",   L"晚"};
const wchar_t* const kBack[] = {L"排在后面", L"放在后面", L"排后面", L"放后面", L"排在后", L"在后头", L"在后面", L"排后",
                                L"放后", L"在最下面", L"在最下头", L"在下面", L"在下头", L"在下", L"在后", L"靠后"};
const wchar_t* const kFront[] = {L"排前面", L"放前面", L"排前", L"放前", L"在前头", L"在前面", L"在前",
                                 L"靠前",   L"在最上面", L"在最上头", L"在上面", L"在上头", L"在上"};
const wchar_t* const kRankTails[] = {
    L"进行排序", L"排个顺序", L"排一下序", L"来排序", L"排一遍", L"排一下", L"排个序", L"排在最前面", L"排在最前头",
    L"排在前面", L"排在前头", L"排到前面", L"排在最前", L"放在最前面", L"放在前面", L"放到前面", L"在最前面", L"在前面",
    L"在前头", L"排在最上面", L"排在最上头", L"排在最上边", L"放在最上面", L"放在最上头", L"放在最上边", L"搁在最上面",
    L"搁在最上头", L"搁在最上边", L"排最上面", L"排最上头", L"排最上边", L"放最上面", L"放最上头", L"放最上边",
    L"搁最上面", L"搁最上头", L"搁最上边", L"搁最前", L"搁前面", L"搁前头", L"排最前头", L"放最前头", L"排前头",
    L"放前头", L"排到最前", L"来一遍", L"一遍", L"在最上面", L"在最上头", L"在最上边", L"排最前面", L"放最前面",
    L"排在首位", L"优先显示", L"最先显示", L"优先排", L"最先", L"先给我", L"给我看看", L"先显示", L"先看", L"先翻",
    L"先过", L"最上面", L"最上头", L"最上边", L"最前头", L"越靠前", L"越往前", L"越排前", L"在上面", L"在上头",
    L"在上", L"往前挪", L"往前放", L"往前靠", L"往前排", L"往前", L"排前面", L"排最前", L"排在前", L"放前面",
    L"放最前", L"靠前", L"优先", L"排前", L"放前", L"排列", L"排序", L"顺序", L"进行", L"来", L"在最前", L"在前",
    L"排"};
const wchar_t* const kReverseTails[] = {
    L"排在最后面", L"排在最后头", L"放在最后面", L"放在最后头", L"放到最后面", L"排在最下面", L"排在最下头",
    L"排在最底下", L"放在最下面", L"放在最下头", L"放在最底下", L"搁在最后面", L"搁在最后头", L"搁在最下面",
    L"搁在最下头", L"搁在最底下", L"排在后面", L"排在后头", L"放在后面", L"放到后面", L"在最后面", L"在最后头",
    L"排最后面", L"放最后面", L"排后面", L"排最后", L"放后面", L"放最后", L"排在后", L"排最下面", L"排最下头",
    L"排最底下", L"放最下面", L"放最下头", L"放最底下", L"搁最后面", L"搁最后头", L"搁最后", L"搁下面", L"搁下头",
    L"搁后面", L"搁后头", L"越排后", L"往后头放", L"往后放", L"往后靠", L"往后排", L"排后", L"放后", L"垫底",
    L"垫后", L"往后挪", L"越靠后", L"越往后", L"在下面", L"在下头", L"在下", L"在后头", L"在后面", L"在最后",
    L"靠后", L"在后", L"排到后面", L"排到最后", L"排在末位", L"排后头", L"放后头", L"在最下面", L"在最下头",
    L"在最下边", L"最下面", L"最下头", L"最下边", L"往后"};
const wchar_t* const kPairs[] = {L"高到低", L"低到高", L"大到小", L"小到大", L"新到旧",
                                 L"旧到新", L"多到少", L"少到多", L"早到晚", L"晚到早"};

std::vector<std::wstring> SplitCommas(const wchar_t* s) {
  std::vector<std::wstring> out(1);
  for (; *s; ++s) {
    if (*s == L',') out.emplace_back();
    else out.back().push_back(*s);
  }
  return out;
}

struct Tables {
  std::vector<std::pair<std::wstring, std::wstring>> aliases;  // word, field
  struct Phrase {
    std::wstring text, field;
    bool ascending;
  };
  std::vector<Phrase> rankings;
};
const Tables& T() {
  static const Tables t = [] {
    Tables r;
    for (const Alias& a : kAliases)
      for (const std::wstring& w : SplitCommas(a.words)) r.aliases.push_back({w, a.field});
    for (const Ranking& k : kRankings)
      for (const std::wstring& p : SplitCommas(k.phrases)) r.rankings.push_back({p, k.field, k.ascending});
    return r;
  }();
  return t;
}

const std::wstring* AliasField(const std::wstring& text) {
  for (const auto& a : T().aliases)
    if (ZemEquals(text, a.first.c_str(), true)) return &a.second;
  return nullptr;
}

bool InDefaults(const std::wstring& s) {
  for (const std::wstring& f : ZemDefaultSortFields())
    if (ZemEquals(s, f.c_str(), true)) return true;
  return false;
}

// The first word of the list that could be cut from the start (exact) or the end.
bool CutFirstLeading(std::wstring& t, ZemWordList words) {
  for (const wchar_t* w : words)
    if (ZemStripLeadingWord(t, w)) return true;
  return false;
}
bool CutFirstTrailing(std::wstring& t, ZemWordList words) {
  for (const wchar_t* w : words)
    if (ZemStripTrailingWord(t, w)) return true;
  return false;
}

// A direction word cut from the start or the end; each word is tried at the
// start, then at the end, before the next word. Returns 1 ascending, 0
// descending, -1 none.
int CutDirection(std::wstring& t) {
  for (size_t i = 0; i < std::size(kDirections); ++i) {
    if (ZemStripLeadingWord(t, kDirections[i]) || ZemStripTrailingWord(t, kDirections[i]))
      return i < kAscendingDirections ? 1 : 0;
  }
  return -1;
}

void ReplaceAllIn(std::wstring& s, const std::wstring& from, const std::wstring& to) {
  size_t p = 0;
  while ((p = s.find(from, p)) != std::wstring::npos) {
    s.replace(p, from.size(), to);
    p += to.size();
  }
}

// 由 before a direction pair becomes 从.
std::wstring FromForYou(std::wstring t) {
  if (t.find(L'由') == std::wstring::npos) return t;
  for (const wchar_t* pair : kPairs) ReplaceAllIn(t, std::wstring(L"由") + pair, std::wstring(L"从") + pair);
  return t;
}

}  // namespace

const std::vector<std::wstring>& ZemDefaultSortFields() {
  static const std::vector<std::wstring> fields = {L"文件评分", L"文件名", L"文件夹", L"创建时间", L"修改时间", L"访问时间",
                                                   L"文件大小", L"文件属性", L"文件类型", L"别名", L"扩展名"};
  return fields;
}

std::vector<ZemSortVocabulary> ZemSortVocabularies() {
  return {{"leading", kLeading},       {"trailing", kTrailing}, {"directions", kDirections},
          {"time sources", kTimeSources}, {"who", kWho},        {"back", kBack},
          {"front", kFront},           {"ranking tails", kRankTails}, {"reversing tails", kReverseTails},
          {"pairs", kPairs}};
}
size_t ZemRankingPhraseCount() { return T().rankings.size(); }
size_t ZemSortAliasCount() { return T().aliases.size(); }

bool ZemStripLeadingWord(std::wstring& text, const wchar_t* word) {
  if (!ZemStartsWith(text, word)) return false;
  text = ZemNormalizeText(text.substr(ZemLen(word)));
  return true;
}

bool ZemStripTrailingWord(std::wstring& text, const wchar_t* word) {
  size_t n = ZemLen(word);
  if (text.size() <= n || !ZemEndsWith(text, word, true)) return false;
  text = ZemNormalizeText(text.substr(0, text.size() - n));
  return true;
}

bool ZemParseRankingPhrase(const std::wstring& text, std::wstring* field, bool* ascending) {
  std::wstring t = ZemNormalizeText(text);
  if (t.find(L'排') != std::wstring::npos) ReplaceAllIn(t, L"排到", L"到");
  // 谁最大谁排前面 -> 最大排前面.
  size_t from = 0;
  for (;;) {
    size_t a = t.find(L'谁', from);
    if (a == std::wstring::npos) break;
    size_t b = t.find(L'谁', a + 1);
    if (b == std::wstring::npos) break;
    std::wstring between = t.substr(a + 1, b - a - 1);
    if (ZemFirstEqual(kWho, between, false) < 0) break;
    t.erase(b, 1);
    t.erase(a, 1);
    from = a + between.size();
  }
  for (const wchar_t* back : kBack) {
    size_t p = ZemFind(t, back);
    if (p == std::wstring::npos || p == 0) continue;
    std::wstring before = t.substr(0, p);
    for (const wchar_t* front : kFront) {
      size_t q = before.find(front);
      if (q != std::wstring::npos) {
        t = ZemNormalizeText(t.substr(0, q + ZemLen(front)));
        break;
      }
    }
    break;
  }
  while (!t.empty() && CutFirstLeading(t, kLeading)) {
  }
  bool reverse = false, cutTail = false;
  for (bool cut = true; cut;) {
    cut = false;
    for (const wchar_t* w : kRankTails) {
      if (w[0] == L'来' && !w[1] && t.size() >= 2 && ZemEndsWith(t, L"来") &&
          std::wstring(L"过回出起进向来将历").find(t[t.size() - 2]) != std::wstring::npos)
        continue;
      if (ZemStripTrailingWord(t, w)) {
        cut = true;
        break;
      }
    }
    if (!cut) {
      for (const wchar_t* w : kReverseTails) {
        if (ZemStripTrailingWord(t, w)) {
          cut = true;
          reverse = !reverse;
          break;
        }
      }
    }
    if (cut) cutTail = true;
    while (!t.empty() && (t.back() == L'的' || t.back() == L'地')) t.pop_back();
    t = ZemNormalizeText(t);
  }
  if (t.empty() || (t.size() < 2 && !cutTail)) return false;
  for (const auto& r : T().rankings) {
    if (ZemEquals(t, r.text.c_str(), true)) {
      if (field) *field = r.field;
      if (ascending) *ascending = r.ascending != reverse;
      return true;
    }
  }
  for (const Extreme& e : kExtremes) {
    size_t n = ZemLen(e.word);
    if (t.size() <= n || !ZemEndsWith(t, e.word, true)) continue;
    std::wstring head = ZemNormalizeText(t.substr(0, t.size() - n));
    if (head.size() > 1 && head.back() == L'得') head = ZemNormalizeText(head.substr(0, head.size() - 1));
    if (head.size() <= 1) continue;
    const std::wstring* alias = AliasField(head);
    std::wstring f = alias ? *alias : head;
    for (const std::wstring& d : ZemDefaultSortFields()) {
      if (ZemEquals(head, d.c_str(), true) || ZemEquals(f, d.c_str(), true)) {
        if (field) *field = d;
        if (ascending) *ascending = e.ascending != reverse;
        return true;
      }
    }
  }
  return false;
}

bool ZemMatchSortField(const std::vector<std::wstring>& candidates, const std::wstring& text, std::wstring* field,
                       bool* ascending) {
  std::wstring t = ZemNormalizeText(text);
  if (t.empty()) return false;
  int direction = -1;
  for (bool cut = true; cut;) {
    cut = false;
    for (bool inner = true; inner;) {
      bool a = CutFirstLeading(t, kLeading);
      bool b = CutFirstTrailing(t, kTrailing);
      inner = a || b;
      cut = cut || inner;
      if (t.empty()) return false;
    }
    int d = CutDirection(t);
    if (d >= 0) {
      direction = d;
      cut = true;
      if (t.empty()) return false;
    }
  }
  const std::vector<std::wstring>& list = candidates.empty() ? ZemDefaultSortFields() : candidates;
  std::wstring found;
  if (ZemFirstEqual(kTimeSources, t, true) >= 0) {
    // Without candidates a time-source word resolves against the default list.
    for (const wchar_t* pick : {L"创建时间", L"修改时间"}) {
      for (const std::wstring& c : list)
        if (found.empty() && ZemEquals(c, pick, true)) found = c;
      if (!found.empty()) break;
    }
    if (found.empty()) return false;
  } else {
    const std::wstring* alias = AliasField(t);
    std::wstring lookup = alias ? *alias : t;
    for (const std::wstring& c : list) {
      if (ZemEquals(c, t.c_str(), true) || ZemEquals(c, lookup.c_str(), true)) {
        found = c;
        break;
      }
    }
    if (found.empty()) {
      int count = 0;
      for (const std::wstring& c : list) {
        if (c.find(t) != std::wstring::npos) {
          ++count;
          found = c;
        }
      }
      if (count != 1) return false;
    }
  }
  if (field) *field = found;
  if (ascending) *ascending = direction >= 0 ? direction == 1 : found == L"文件名";
  return true;
}

bool ZemParseSortValue(const std::vector<std::wstring>& candidates, const std::wstring& value, std::wstring* field,
                       bool* ascending) {
  if (!field || !ascending) return false;
  std::wstring t = ZemNormalizeText(value);
  if (t.empty()) return false;
  t = FromForYou(t);
  for (const wchar_t* pair : kPairs) {
    std::wstring lead = std::wstring(L"从") + pair;
    if (!ZemStartsWith(t, lead.c_str())) continue;
    size_t p = t.find(L'排', lead.size());
    if (p != std::wstring::npos && p + 1 < t.size()) {
      std::wstring tail = ZemNormalizeText(t.substr(p + 1));
      if (AliasField(tail) || InDefaults(tail)) t = tail + lead;
    }
    break;
  }
  if (ZemParseRankingPhrase(t, field, ascending)) return true;
  return ZemMatchSortField(candidates, t, field, ascending);
}

bool ZemMatchSortPhrase(const std::wstring& text, std::wstring* field, bool* ascending) {
  if (text.empty()) return false;
  std::wstring work = FromForYou(text);
  std::wstring f;
  bool asc = false;
  if (ZemParseRankingPhrase(work, &f, &asc)) {
    if (field) *field = f;
    if (ascending) *ascending = asc;
    return true;
  }
  std::wstring low = ZemLowerAscii(work);
  bool cue = false;
  for (const wchar_t* w : kLeading) {
    size_t p = ZemFind(low, w);
    if (p != std::wstring::npos && (ZemLen(w) > 1 || p == 0)) cue = true;
  }
  static const ZemWordIndex kTrailingIndex(kTrailing), kDirectionIndex(kDirections);
  if (!cue && (kTrailingIndex.FirstSubstring(low) >= 0 || kDirectionIndex.FirstSubstring(low) >= 0)) cue = true;
  if (!cue) return false;
  std::wstring t = text;
  for (;;) {
    bool a = CutFirstLeading(t, kLeading);
    bool b = CutFirstTrailing(t, kTrailing);
    bool d = false;
    if (!a && !b) d = CutDirection(t) >= 0;
    if ((!a && !b && !d) || t.empty()) break;
  }
  if (ZemNormalizeText(t).size() <= 1) return false;
  if (!ZemParseSortValue({}, work, &f, &asc)) return false;
  if (field) *field = f;
  if (ascending) *ascending = asc;
  return true;
}
