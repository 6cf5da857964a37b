#include "app/plainspeech/drive.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <memory>
#include <mutex>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/text.h"

namespace {

// Drive-class words, compared caseless with the whole phrase; the first class
// whose list holds the phrase decides. Type 0 is the system drive, -1 all.
struct DriveClass {
  int type;
  const wchar_t* words;  // separated by blanks
};
const DriveClass kClasses[] = {
    {0, L"系统盘 系统盘符 系统磁盘 系统硬盘 系统分区 系统所在盘 系统所在分区 系统所在的盘 系统所在磁盘 当前系统盘 当前系统 "
        L"当前系统分区 windows所在的盘 windows所在盘 windows盘 系统安装盘"},
    {-1, L"所有盘 全部盘 所有盘符 全部盘符 所有磁盘 全部磁盘 所有驱动器 全部驱动器 所有分区 全部分区 所有卷 全部卷 全盘 整盘 "
         L"每个盘 各个盘 每块盘 任何盘 任意盘 所有的盘 全部的盘 所有的盘符 全部的盘符 所有的磁盘 全部的磁盘 所有的驱动器 "
         L"全部的驱动器 所有的分区 全部的分区 所有的卷 全部的卷"},
    {3, L"本地盘 本地磁盘 本地硬盘 本地驱动器 本机盘 本机磁盘 本机 本机硬盘 内置盘 内置硬盘 机械硬盘 固态硬盘 移动硬盘 数据盘 "
        L"资料盘 硬盘 固定盘 固定磁盘"},
    {3, L"电脑 计算机 个人电脑 微机 微型计算机 桌面电脑 台式电脑 一体机 台式机 台机 主机 电脑主机 笔记本 笔记本电脑 手提电脑 "
        L"便携电脑 机器 pc pc机 电脑硬盘 电脑磁盘"},
    {2, L"u盘 优盘 移动盘 移动u盘 可移动磁盘 可移动盘 移动磁盘 移动存储 移动存储盘 闪存盘 外接盘 外接硬盘 sd卡 tf卡 存储卡 闪存"},
    {5, L"光盘 光驱 dvd dvd光驱 cdrom cd 光盘驱动器 蓝光 蓝光光驱 dvd光盘 cd光盘"},
    {4, L"网络盘 网络磁盘 网络驱动器 网络位置 映射盘 映射驱动器 远程盘 远程磁盘 共享盘 网盘 局域网盘 nas nas盘 共享磁盘 网络硬盘"},
    {6, L"内存盘 内存磁盘 虚拟盘 虚拟磁盘 ramdisk ram盘 虚拟内存盘 内存虚拟盘"}};

const wchar_t* const kClassPrefixes[] = {L"所有", L"全部", L"每个", L"各个", L"一切", L"全"};
const wchar_t* const kLeadWords[] = {L"全都", L"都在", L"都", L"全", L"均"};
const wchar_t* const kDeterminers[] = {
    L"整个儿", L"整个", L"整块", L"整张", L"整台", L"全部的", L"所有的", L"这台", L"那台", L"这部", L"那部", L"这头",
    L"那头", L"这个", L"那个", L"现在用的", L"正在用的", L"在用的", L"常用的", L"常用", L"新买的", L"刚买的", L"新添的",
    L"当前的", L"当前", L"目前的", L"目前", L"现在的", L"现在", L"手头的", L"手头", L"手上的", L"手上", L"办公用的",
    L"家用的"};
const wchar_t* const kDiskNouns[] = {L"盘", L"盘符", L"磁盘", L"驱动器", L"分区", L"卷"};
const wchar_t* const kSeparatorWords[] = {L"以及", L"或者", L"还有"};
const wchar_t* const kAlternativeSeparators[] = {L"以及", L"或者", L"还有", L"和", L"与",   L"及",
                                                 L"跟",   L"或",   L"\u3001", L",", L"\uFF0C", L";",
                                                 L"\uFF1B", L"|",  L"/",    L"+"};
const wchar_t* const kExceptTails[] = {L"以外的其他盘", L"以外的其它盘", L"以外的其余盘", L"以外的剩余盘",
                                       L"的其他盘",     L"的其它盘",     L"的其余盘",     L"的剩余盘",
                                       L"以外",         L"之外",         L"外"};
const wchar_t* const kContentsTails[] = {
    L"里的所有文件", L"里的文件", L"里的所有东西", L"里的东西", L"里的所有", L"里的", L"中的所有文件", L"中的文件",
    L"中的所有东西", L"中的东西", L"中的所有", L"中的", L"下的所有文件", L"下的文件", L"下的所有东西", L"下的东西",
    L"下的所有", L"下的", L"上的所有文件", L"上的文件", L"上的所有东西", L"上的东西", L"上的所有", L"上的",
    L"上面的所有文件", L"上面的文件", L"上面的所有东西", L"上面的东西", L"上面的所有", L"上面的",
    L"根目录下面的所有文件", L"根目录下面的文件", L"根目录下面的所有东西", L"根目录下面的东西", L"根目录下面的",
    L"根目录下的所有文件", L"根目录下的文件", L"根目录下的所有东西", L"根目录下的东西", L"根目录下的", L"根目录下面",
    L"根目录下", L"根目录", L"根文件夹", L"根", L"目录", L"全部文件夹", L"全部文件", L"全部东西", L"全部的", L"全部",
    L"所有文件夹", L"所有文件", L"所有东西", L"所有的", L"的文件"};
const wchar_t kSeparatorChars[] = L"\t\n\r +,-/;\u3000\u3001\uFF0C\uFF0F\uFF1B|\u2013\u2014~\u301C和及与跟或到至";
const wchar_t kListSeparators[] = L"\t\n\r +,-/;\u3000\u3001\uFF0C\uFF0F\uFF1B\u2013\u2014~与及和或跟";
const wchar_t kRangeConnectors[] = L"到至-\u2014\u2013~\uFF5E\u301C";
const wchar_t kNegationSeparators[] = L"\u3000\u3001\t\n\r ,\uFF0C与及和或也";
const wchar_t kLeadingSeparators[] = L"或和与及跟\u3001\uFF0C,;\uFF1B|\uFF0F/+~\uFF5E-\u2014\u2013\uFF0D";

struct KnownFolder {
  const wchar_t* canonical;
  const wchar_t* aliases;  // separated by commas
};
const KnownFolder kKnownFolders[] = {
    {L"桌面", L"桌面,我的桌面,desktop"},
    {L"下载", L"下载文件夹,下载目录,我的下载,downloads"},
    {L"文档", L"文档文件夹,文档目录,我的文档,documents"},
    {L"图片", L"图片文件夹,图片目录,我的图片,相册,相册目录,pictures"},
    {L"音乐", L"音乐文件夹,音乐目录,我的音乐,music"},
    {L"视频", L"视频文件夹,视频目录,我的视频,影片文件夹,videos"},
    {L"用户目录", L"用户目录,用户文件夹,主目录,个人文件夹,profile"},
    {L"收藏夹", L"收藏夹,favorites"},
    {L"启动菜单", L"启动菜单,start menu"},
    {L"回收站", L"回收站,recycle bin,垃圾桶"},
    {L"程序文件", L"program files,程序文件夹,程序目录,安装目录"},
    {L"系统目录", L"windows目录,windows文件夹,系统目录"},
    {L"系统文件", L"system32,system32文件夹,系统文件夹"},
    {L"临时目录", L"临时目录,临时文件夹,temp"},
    {L"onedrive", L"onedrive,onedrive目录,onedrive文件夹"}};

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? wchar_t(c - 32) : c; }

bool ListHas(const wchar_t* list, wchar_t sep, const std::wstring& s, bool caseless) {
  const wchar_t* p = list;
  while (*p) {
    const wchar_t* e = p;
    while (*e && *e != sep) ++e;
    size_t n = size_t(e - p);
    if (n == s.size()) {
      bool eq = true;
      for (size_t i = 0; i < n && eq; ++i) eq = ZemCharEq(p[i], s[i], caseless);
      if (eq) return true;
    }
    p = *e ? e + 1 : e;
  }
  return false;
}

// The first all-drives word the phrase ends with and is longer than.
size_t AllDrivesSuffix(const std::wstring& d) {
  const wchar_t* p = kClasses[1].words;
  while (*p) {
    const wchar_t* e = p;
    while (*e && *e != L' ') ++e;
    std::wstring w(p, e);
    if (d.size() > w.size() && ZemEndsWith(d, w.c_str(), true)) return w.size();
    p = *e ? e + 1 : e;
  }
  return 0;
}

void AddUnique(std::vector<wchar_t>& v, wchar_t c) {
  if (std::find(v.begin(), v.end(), c) == v.end()) v.push_back(c);
}

struct Snapshot {
  uint64_t stamp = 0;
  std::vector<ZemDriveInfo> drives;
};
std::shared_ptr<const Snapshot> g_snapshot;  // read and replaced atomically
std::mutex g_publish;
std::atomic<ZemDriveSource*> g_source{nullptr};

ZemDriveSource& Source() {
  ZemDriveSource* s = g_source.load();
  return s ? *s : ZemSystemDriveSource();
}

bool Present(const std::vector<ZemDriveInfo>& drives, wchar_t letter) {
  for (const ZemDriveInfo& d : drives)
    if (d.letter == letter) return true;
  return false;
}

// Range, class phrase, alternatives, letters: the first that reads the text.
bool ReadDrives(const std::wstring& text, std::vector<wchar_t>& letters) {
  return ZemParseDriveRange(text, letters) || ZemDriveClassPhrase(text, letters) ||
         ZemParseDriveAlternatives(text, letters) || ZemParseDriveLetters(text, letters);
}

bool ParsePhrase(const std::wstring& phrase, std::vector<std::wstring>* out);

}  // namespace

void ZemSetDriveSourceForTests(ZemDriveSource* source) {
  std::lock_guard<std::mutex> lock(g_publish);
  g_source.store(source);
  std::atomic_store(&g_snapshot, std::shared_ptr<const Snapshot>());
}

std::vector<ZemDriveInfo> ZemDriveList() {
  ZemDriveSource& src = Source();
  uint64_t now = src.TickCount();
  std::shared_ptr<const Snapshot> snap = std::atomic_load(&g_snapshot);
  if (snap && snap->stamp != 0 && now - snap->stamp < 2000) return snap->drives;
  std::vector<ZemDriveInfo> drives;
  uint32_t mask = src.LogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    wchar_t letter = wchar_t(L'A' + i);
    int32_t type = src.DriveType(letter);
    if (type > 1) drives.push_back({letter, type});
  }
  std::lock_guard<std::mutex> lock(g_publish);
  snap = std::atomic_load(&g_snapshot);
  if (snap && snap->stamp != 0 && now - snap->stamp < 2000) return snap->drives;
  auto fresh = std::make_shared<Snapshot>();
  fresh->stamp = now;
  fresh->drives = std::move(drives);
  std::atomic_store(&g_snapshot, std::shared_ptr<const Snapshot>(fresh));
  return std::atomic_load(&g_snapshot)->drives;
}

bool ZemKnownFolderWord(const std::wstring& word, std::wstring* out) {
  std::wstring w = ZemLowerAscii(N(word));
  if (w.empty()) return false;
  for (const KnownFolder& k : kKnownFolders) {
    if (ListHas(k.aliases, L',', w, false)) {
      if (out) *out = k.canonical;
      return true;
    }
  }
  return false;
}

bool ZemDriveClassLetters(const std::wstring& phrase, std::vector<wchar_t>& letters) {
  if (phrase.empty()) return false;
  if (ListHas(kClasses[0].words, L' ', phrase, true)) {
    wchar_t buf[260] = {};
    unsigned n = Source().SystemDirectory(buf, 260);
    if (n == 0 || n >= 260 || !IsAsciiLetter(buf[0]) || buf[1] != L':') return false;
    letters.push_back(Upper(buf[0]));
    return true;
  }
  for (size_t c = 1; c < std::size(kClasses); ++c) {
    if (!ListHas(kClasses[c].words, L' ', phrase, true)) continue;
    for (const ZemDriveInfo& d : ZemDriveList())
      if (kClasses[c].type == -1 || d.type == kClasses[c].type) letters.push_back(d.letter);
    return true;
  }
  return false;
}

bool ZemDriveClassPhrase(const std::wstring& phrase, std::vector<wchar_t>& letters) {
  if (ZemDriveClassLetters(phrase, letters)) return true;
  for (const wchar_t* p : kClassPrefixes) {
    size_t n = ZemLen(p);
    if (phrase.size() > n && ZemStartsWith(phrase, p, true) && ZemDriveClassLetters(N(phrase.substr(n)), letters))
      return true;
  }
  return false;
}

bool ZemMatchDriveSeparator(const std::wstring& text, size_t pos, size_t* length) {
  int w = ZemFirstAt(kSeparatorWords, text, pos, false);
  if (w >= 0) {
    if (length) *length = ZemLen(kSeparatorWords[w]);
    return true;
  }
  if (pos < text.size() && In(kSeparatorChars, text[pos])) {
    if (length) *length = 1;
    return true;
  }
  return false;
}

bool ZemParseDriveLetters(const std::wstring& phrase, std::vector<wchar_t>& letters) {
  if (phrase.size() >= 2 && phrase.back() == L'盘') {
    std::vector<wchar_t> found;
    bool ok = true;
    for (size_t i = 0; i + 1 < phrase.size() && ok; ++i) {
      wchar_t c = phrase[i];
      if (IsAsciiLetter(c)) AddUnique(found, Upper(c));
      else if (!In(kListSeparators, c)) ok = false;
    }
    if (ok && !found.empty()) {
      letters = found;
      return true;
    }
  }
  std::vector<wchar_t> found = letters;
  for (size_t i = 0; i < phrase.size();) {
    size_t n = 0;
    if (ZemMatchDriveSeparator(phrase, i, &n)) {
      i += n;
      continue;
    }
    if (!IsAsciiLetter(phrase[i]) || i + 1 >= phrase.size() || phrase[i + 1] != L'盘') return false;
    AddUnique(found, Upper(phrase[i]));
    i += 2;
  }
  if (found.empty()) return false;
  letters = found;
  return true;
}

bool ZemParseDriveRange(const std::wstring& phrase, std::vector<wchar_t>& letters) {
  size_t i = 0;
  const std::wstring& s = phrase;
  if (i >= s.size() || !IsAsciiLetter(s[i])) return false;
  wchar_t a = Upper(s[i++]);
  if (i < s.size() && s[i] == L'盘') ++i;
  if (i >= s.size() || !In(kRangeConnectors, s[i])) return false;
  ++i;
  if (i >= s.size() || !IsAsciiLetter(s[i])) return false;
  wchar_t b = Upper(s[i++]);
  if (i < s.size() && s[i] == L'盘') ++i;
  if (i != s.size()) return false;
  if (a > b) std::swap(a, b);
  size_t before = letters.size();
  for (const ZemDriveInfo& d : ZemDriveList())
    if (d.letter >= a && d.letter <= b) letters.push_back(d.letter);
  return letters.size() > before;
}

bool ZemParseDriveAlternatives(const std::wstring& phrase, std::vector<wchar_t>& letters) {
  // Asked of many substrings: without a separator's first unit there is one part.
  static const std::wstring kFirstUnits = [] {
    std::wstring units;
    for (const wchar_t* w : kAlternativeSeparators) units.push_back(w[0]);
    return units;
  }();
  if (phrase.find_first_of(kFirstUnits) == std::wstring::npos) return false;
  std::vector<std::wstring> parts(1);
  for (size_t i = 0; i < phrase.size();) {
    int w = ZemFirstAt(kAlternativeSeparators, phrase, i, false);
    if (w >= 0) {
      parts.emplace_back();
      i += ZemLen(kAlternativeSeparators[w]);
    } else {
      parts.back().push_back(phrase[i++]);
    }
  }
  if (parts.size() < 2) return false;
  std::vector<wchar_t> all;
  for (std::wstring& p : parts) {
    p = N(p);
    std::vector<wchar_t> got;
    if (p.empty() || !ZemParseDriveUnit(p, got) || got.empty()) return false;
    for (wchar_t c : got) AddUnique(all, c);
  }
  letters = all;
  return true;
}

bool ZemParseDriveUnit(const std::wstring& phrase, std::vector<wchar_t>& letters) {
  if (phrase.empty()) return true;
  return ReadDrives(phrase, letters);
}

bool ZemStripDriveExceptTail(std::wstring& d, bool* except, bool allowBare) {
  for (const wchar_t* t : kExceptTails) {
    size_t n = ZemLen(t);
    if (d.size() > n && ZemEndsWith(d, t)) {
      d.erase(d.size() - n);
      if (except) *except = true;
      size_t e = d.size();
      while (e > 0 && (d[e - 1] == L' ' || d[e - 1] == L'\t' || d[e - 1] == 0x3000)) --e;
      if (e > 1 && d[e - 1] == L'的') d.erase(e - 1);
      return true;
    }
  }
  if (size_t n = AllDrivesSuffix(d)) {
    d.erase(d.size() - n);
    return true;
  }
  if (!allowBare && d.find(L'外') == std::wstring::npos) return false;
  if (d.size() > 2 && ZemEndsWith(d, L"的盘")) {
    d.erase(d.size() - 2);
    return true;
  }
  if (!d.empty() && d.back() == L'的') {
    d.pop_back();
    return true;
  }
  return false;
}

void ZemStripDriveContentsTail(std::wstring& d) {
  for (;;) {
    bool removed = ZemStripLocationWords(d, false);
    int t = ZemFirstSuffix(kContentsTails, d, true, true);
    if (t >= 0) {
      d = N(d.substr(0, d.size() - ZemLen(kContentsTails[t])));
      continue;
    }
    if (!removed) return;
  }
}

bool ZemParseDriveNegations(const std::wstring& d, std::vector<wchar_t>& wanted, std::vector<wchar_t>& excluded) {
  std::wstring segment;
  bool negated = false;
  auto flush = [&] {
    if (segment.empty()) return true;
    std::vector<wchar_t> got;
    if (!ReadDrives(segment, got)) return false;
    for (wchar_t c : got) (negated ? excluded : wanted).push_back(c);
    segment.clear();
    return true;
  };
  for (size_t i = 0; i < d.size();) {
    if (ZemMatchAt(d, i, L"不是") || d[i] == L'非') {
      if (!flush()) return false;
      negated = true;
      i += d[i] == L'非' ? 1 : 2;
    } else if (In(kNegationSeparators, d[i])) {
      if (!flush()) return false;
      ++i;
    } else {
      segment.push_back(d[i++]);
    }
  }
  return flush();
}

namespace {

bool ParsePhrase(const std::wstring& phrase, std::vector<std::wstring>* out) {
  ZemParseNesting guard;
  if (!guard.Entered()) return false;
  std::wstring h = N(phrase);
  for (const wchar_t* w : kLeadWords) {
    size_t n = ZemLen(w);
    if (h.size() < n + 2 || !ZemStartsWith(h, w)) continue;
    std::wstring r = N(h.substr(n));
    if (ZemStartsWith(r, L"在")) r = N(r.substr(1));
    std::vector<std::wstring> temp;
    if (!r.empty() && ParsePhrase(r, &temp)) {
      *out = temp;
      return true;
    }
    // The nested call has tried every shorter lead-word reading already.
    break;
  }
  out->clear();
  std::wstring d = ZemStripRequestPrefix(ZemStripEmphasisPrefix(phrase));
  if (d.empty()) return false;
  size_t first = d.find_first_not_of(L" \t\u3000");
  if (first != std::wstring::npos && In(kLeadingSeparators, d[first])) return false;
  for (size_t i = 0; i < std::size(kDeterminers);) {
    const wchar_t* w = kDeterminers[i];
    size_t n = ZemLen(w);
    if (d.size() > n && ZemStartsWith(d, w, true)) {
      std::wstring rest = N(d.substr(n));
      if (ZemFirstEqual(kDiskNouns, rest, false) < 0) {
        d = rest;
        i = 0;
        continue;
      }
    }
    ++i;
  }
  if (d.empty()) return false;
  if (d.size() >= 3 && ZemStartsWith(d, L"排除")) d = L"除" + N(d.substr(2));
  else if (d.size() >= 3 && ZemStartsWith(d, L"不在")) d = L"非" + N(d.substr(2));
  if (d.find(L":\\") != std::wstring::npos || ZemStartsWith(d, L"\\\\")) return false;
  ZemStripDriveContentsTail(d);
  if (d.empty()) return false;
  std::vector<wchar_t> wanted, excluded;
  size_t chu = d.find(L'除');
  if (chu != std::wstring::npos) {
    std::wstring before = N(d.substr(0, chu));
    std::wstring after = d.substr(chu + 1);
    if (!after.empty() && after[0] == L'了') after.erase(0, 1);
    after = N(after);
    while (ZemStripDriveExceptTail(after, nullptr, true)) {
    }
    if (!before.empty() && !ReadDrives(before, wanted)) return false;
    if (after.empty() || !ReadDrives(after, excluded)) return false;
  } else if (d.find(L'非') == std::wstring::npos && d.find(L"不是") == std::wstring::npos) {
    bool except = false;
    while (ZemStripDriveExceptTail(d, &except, false)) {
    }
    if (!d.empty()) {
      std::vector<wchar_t> got;
      if (!ReadDrives(d, got)) return false;
      (except ? excluded : wanted) = got;
    }
  } else {
    if (!ZemParseDriveNegations(d, wanted, excluded) || excluded.empty()) return false;
  }
  std::vector<ZemDriveInfo> drives = ZemDriveList();
  for (wchar_t c : wanted)
    if (!Present(drives, c)) return false;
  for (wchar_t c : excluded)
    if (!Present(drives, c)) return false;
  if (wanted.empty() && excluded.empty()) return true;
  for (const ZemDriveInfo& dr : drives) {
    if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), dr.letter) == wanted.end()) continue;
    if (std::find(excluded.begin(), excluded.end(), dr.letter) != excluded.end()) continue;
    out->push_back(std::wstring(1, dr.letter) + L":\\");
  }
  return !out->empty();
}

}  // namespace

bool ZemParseDrivePhrase(const std::wstring& phrase, std::vector<std::wstring>* out) {
  if (!out) return false;
  return ParsePhrase(phrase, out);
}
