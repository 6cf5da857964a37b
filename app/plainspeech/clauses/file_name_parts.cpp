// File-name part phrases: which part of a name a condition is compared with
// (主文件名包含abc, 不算扩展名, 只看后缀, 路径里有temp). A table of about 19
// thousand phrases generated once from word lists, sorted longest first;
// the operations cut such phrases from a clause, recognise one at the start
// and write the part into the match target of the rest's name chips.
#include "app/plainspeech/clauses/file_name_parts.h"

#include <algorithm>
#include <unordered_map>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"

namespace {

// Turns phrases that say which part of a file name to test into a part code and plainer text.
// BuildNamePart multiplies the word lists into one table, built on first use and only read after
// that by the finders, the cutter and the test for a leading phrase. The cutter and the leading
// test rewrite the clause and hand back a part code. ZemApplyMatchTarget then maps a part code to
// a target and writes it into the chips, so rewriting comes before marking.
const wchar_t* const kExtPartWords[] = {
    L"扩展名", L"后缀名", L"后缀", L"副档名"
};
const wchar_t* const kIgnoreWords[] = {
    L"不考虑", L"不计算", L"不算", L"不计", L"不要", L"不含", L"不包含", L"不包括", L"不带", L"不比", L"不比较", L"不看", L"不管", L"不分",
    L"忽略", L"无视", L"去掉", L"去除", L"剥离", L"排除", L"剔除", L"省去", L"免掉"
};
const wchar_t* const kIgnoreTails[] = {
    L"不算", L"不计", L"除外", L"不考虑", L"不参与", L"另算", L"不算数", L"排除在外"
};
const wchar_t* const kNamePartOnlyWords[] = {
    L"只看", L"只比", L"只算", L"仅看", L"仅比", L"单看", L"光看", L"只比较", L"按", L"比", L"单独看"
};
const wchar_t* const kPieceWords[] = {
    L"部分", L"的那部分", L"那一部分", L"那一段", L"那段", L"本身"
};
const wchar_t* const kConsiderWords[] = {
    L"考虑", L"算上", L"加上", L"带上", L"带着", L"连同", L"连着", L"计入", L"兼顾", L"也要考虑", L"也得算上"
};
const wchar_t* const kStemWords[] = {
    L"主文件名", L"主名称", L"主名", L"主档名", L"名干", L"词干", L"主干", L"基础名", L"本体名"
};
const wchar_t* const kFullNameWords[] = {
    L"完整文件名", L"完整的文件名", L"完整名字", L"完整的名字", L"整个文件名", L"整个名字", L"整名", L"全名"
};
const wchar_t* const kWithExtPhrases[] = {
    L"连扩展名一起", L"连后缀一起", L"连后缀名一起", L"连副档名一起", L"扩展名也算", L"扩展名也要算", L"扩展名另算", L"包含扩展名", L"含扩展名"
};
const wchar_t* const kNameNouns[] = {
    L"文件名", L"名字", L"名称", L"文件的名"
};
const wchar_t* const kPathPartWords[] = {
    L"完整路径", L"完整的路径", L"全路径", L"整条路径", L"整个路径", L"绝对路径", L"所在路径", L"文件路径", L"路径名", L"路径", L"路径里", L"路径中",
    L"路径上", L"在路径里", L"整个路径里", L"路径部分", L"路径那一段", L"只看路径", L"只比路径", L"按路径比", L"按路径", L"比路径"
};
const wchar_t* const kPartTails[] = {
    L"的部分", L"的那部分", L"那一段", L"那段", L"部分", L"的话", L"之后", L"以后", L"后", L"来看", L"来比", L"的情况下", L"的情形下", L"的情况"
};

struct Table {
  std::vector<ZemFileNamePartEntry> entries;
  size_t generated = 0;  // before the sort removed adjacent twins
  // Entry indices by the first code unit of the phrase, in table order.
  std::unordered_map<wchar_t, std::vector<uint32_t>> byFirst;
};

// Each base phrase is added with its part and role, then once more with each of the 14 tails, so
// the table grows fifteenfold before twins are removed. For 后缀, 忽略后缀 gets part 0 and role 0
// (compare the stem, cut the phrase), 只看后缀 part 2 and role 1, 算上后缀 part 1 and role 0.
Table BuildNamePart() {
  std::vector<ZemFileNamePartEntry> t;
  auto add = [&](const std::wstring& phrase, int32_t part, int32_t role) {
    if (!phrase.empty()) t.push_back({phrase, part, role});
  };
  auto withOnly = [&](const std::wstring& w, int32_t part) {
    for (const wchar_t* o : kNamePartOnlyWords) {
      add(o + w, part, 1);
      add(w + o, part, 1);
      if (ZemEquals(std::wstring(o), L"按")) add(L"按" + w + L"比", part, 1);
    }
  };
  for (const wchar_t* e : kExtPartWords) {
    const std::wstring E = e;
    for (const wchar_t* n : kIgnoreWords) add(n + E, 0, 0);
    for (const wchar_t* s : kIgnoreTails) add(E + s, 0, 0);
    withOnly(E, 2);
    for (const wchar_t* p : kPieceWords) add(E + p, 2, 1);
    for (const wchar_t* c : kConsiderWords) add(c + E, 1, 0);
    // Role 2 makes a strict search pass over the bare word, while a search that is not strict
    // reads it as part 2.
    add(E, 2, 2);
  }
  for (const wchar_t* s : kStemWords) add(s, 0, 1);
  for (const wchar_t* f : kFullNameWords) add(f, 1, 1);
  for (const wchar_t* s : kStemWords) withOnly(s, 0);
  for (const wchar_t* f : kFullNameWords) withOnly(f, 1);
  for (const wchar_t* w : kWithExtPhrases) add(w, 1, 0);
  for (const wchar_t* n : kNameNouns) {
    const std::wstring d = std::wstring(n) + L"的";
    for (const wchar_t* s : kStemWords) add(d + s, 0, 1);
    for (const wchar_t* e : kExtPartWords) add(d + e, 2, 1);
  }
  for (const wchar_t* p : kPathPartWords) {
    add(p, 3, 1);
    withOnly(p, 3);
  }
  // The count is taken before the loop appends to the same vector; otherwise tailed phrases would
  // get tails again and the loop would not end.
  const size_t base = t.size();
  for (size_t i = 0; i < base; ++i)
    for (const wchar_t* tail : kPartTails) add(t[i].phrase + tail, t[i].part, t[i].role);
  Table table;
  table.generated = t.size();
  // With the longest first, the first hit is also the longest, so 后缀名 is tried before 后缀. The
  // stable sort leaves equal lengths in the order they were added.
  std::stable_sort(t.begin(), t.end(), [](const ZemFileNamePartEntry& a, const ZemFileNamePartEntry& b) {
    return a.phrase.size() > b.phrase.size();
  });
  // An entry is compared with the last kept one only. A twin further away stays in the table, but
  // the earlier copy is always hit first.
  for (ZemFileNamePartEntry& e : t) {
    if (!table.entries.empty() && table.entries.back().phrase == e.phrase && table.entries.back().part == e.part &&
        table.entries.back().role == e.role)
      continue;
    table.entries.push_back(std::move(e));
  }
  // Indices are appended in rising order, so each bucket keeps the longest-first order. phrase[0]
  // exists because add drops empty phrases.
  for (uint32_t i = 0; i < table.entries.size(); ++i) table.byFirst[table.entries[i].phrase[0]].push_back(i);
  return table;
}

const Table& TheTable() {
  static const Table table = BuildNamePart();
  return table;
}

bool FileNameWordAt(const std::wstring& w, size_t pos) {
  return ZemFirstAt(kZemNameSubjectWords, w, pos, false) >= 0;
}

// Looks anywhere before end, not just directly in front of it.
bool FileNameWordBefore(const std::wstring& w, size_t end) {
  return ZemFirstSubstring(kZemNameSubjectWords, w.substr(0, end)) >= 0;
}

}  // namespace

const ZemWordList kZemExtPartWords = kExtPartWords;
const ZemWordList kZemPartIgnoreWords = kIgnoreWords;
const ZemWordList kZemPartIgnoreTails = kIgnoreTails;
const ZemWordList kZemPartOnlyWords = kNamePartOnlyWords;
const ZemWordList kZemPartPieceWords = kPieceWords;
const ZemWordList kZemPartConsiderWords = kConsiderWords;
const ZemWordList kZemStemWords = kStemWords;
const ZemWordList kZemFullNameWords = kFullNameWords;
const ZemWordList kZemWithExtPhrases = kWithExtPhrases;
const ZemWordList kZemNameNouns = kNameNouns;
const ZemWordList kZemPathPartWords = kPathPartWords;
const ZemWordList kZemPartTails = kPartTails;

const std::vector<ZemFileNamePartEntry>& ZemFileNamePartPhrases() { return TheTable().entries; }
size_t ZemFileNamePartPhraseCount() { return TheTable().entries.size(); }
size_t ZemFileNamePartGeneratedCount() { return TheTable().generated; }

// With strict set only role 1 entries count, so modifiers such as 不算扩展名 and the bare 扩展名 are
// passed over.
int32_t ZemFindFileNamePartAt(const std::wstring& w, size_t offset, bool strict) {
  const Table& table = TheTable();
  if (offset >= w.size()) return -1;
  const auto it = table.byFirst.find(w[offset]);
  if (it == table.byFirst.end()) return -1;
  for (uint32_t i : it->second) {
    const ZemFileNamePartEntry& e = table.entries[i];
    if (strict && e.role != 1) continue;
    if (w.compare(offset, e.phrase.size(), e.phrase) == 0 && offset + e.phrase.size() <= w.size()) return int32_t(i);
  }
  return -1;
}

int32_t ZemFindFileNamePartAtPlain(const std::wstring& w, size_t offset, bool strict) {
  const std::vector<ZemFileNamePartEntry>& entries = TheTable().entries;
  for (size_t i = 0; i < entries.size(); ++i) {
    const ZemFileNamePartEntry& e = entries[i];
    if (strict && e.role != 1) continue;
    // The length test has to come first here, because compare throws when the offset lies beyond
    // the end of the text.
    if (offset + e.phrase.size() <= w.size() && w.compare(offset, e.phrase.size(), e.phrase) == 0) return int32_t(i);
  }
  return -1;
}

// Works on a copy, so text is unchanged when two phrases name different parts and -1 is returned.
// -1 also means that no part was named, yet text may then have lost a place phrase. With a large
// limit, 主文件名包含abc becomes 文件名包含abc with code 0, and abc不算扩展名 becomes abc with code 0 if strict is
// off.
int32_t ZemCutFileNamePartWords(std::wstring& text, bool strict, size_t limit) {
  if (text.empty()) return -1;
  const std::vector<ZemFileNamePartEntry>& entries = TheTable().entries;
  std::wstring w = text;
  int32_t code = -1;
  size_t offset = 0;
  while (offset < w.size()) {
    const int32_t found = ZemFindFileNamePartAt(w, offset, strict);
    if (found < 0 || offset >= limit) {
      ++offset;
      continue;
    }
    const ZemFileNamePartEntry& e = entries[found];
    const size_t end = offset + e.phrase.size();
    // A path phrase that ends in a place character and is followed by a name word, with or without
    // 的 between, only tells where the name stands. It is cut together with the 的 and sets no code,
    // so the condition stays about the name.
    if (e.role != 0 && e.part == 3 && ZemInSet(L"里中上下内面", e.phrase.back())) {
      size_t after = end;
      if (after < w.size() && w[after] == L'的') ++after;
      if (FileNameWordAt(w, after)) {
        w.erase(offset, after - offset);
        continue;
      }
    }
    if (code >= 0 && code != e.part) return -1;
    code = e.part;
    // A part phrase is cut like a modifier when a name word already stands before it. Otherwise it
    // was the subject itself, and 文件名 takes its place so that the condition still has one.
    if (e.role == 0 || FileNameWordBefore(w, offset)) {
      w.erase(offset, e.phrase.size());
    } else {
      w.replace(offset, e.phrase.size(), L"文件名");
      // Steps over the three inserted characters so that they are not scanned again. After a cut
      // the offset stays, because new text has moved up to it.
      offset += 3;
    }
  }
  text = w;
  return code;
}

bool ZemLeadingFileNamePart(std::wstring& text, int32_t& part) {
  // These phrases have role 0 in the table, which the second loop skips, so they are matched here.
  // 考虑扩展名包含abc becomes 文件名包含abc with part 1. Something other than 的 must follow the phrase.
  for (const wchar_t* c : kConsiderWords) {
    // 后缀名 is listed before 后缀, so its 名 is not left behind in the text.
    for (const wchar_t* e : kExtPartWords) {
      const std::wstring ce = std::wstring(c) + e;
      if (text.size() > ce.size() && ZemStartsWith(text, ce.c_str()) && text[ce.size()] != L'的') {
        text.replace(0, ce.size(), L"文件名");
        part = 1;
        return true;
      }
    }
  }
  const Table& table = TheTable();
  if (text.empty()) return false;
  const auto it = table.byFirst.find(text[0]);
  if (it == table.byFirst.end()) return false;
  for (uint32_t i : it->second) {
    const ZemFileNamePartEntry& e = table.entries[i];
    // Path phrases are not handled here. When the result is false, text and part keep their
    // values.
    if (e.role != 1 || e.part == 3 || !ZemStartsWith(text, e.phrase.c_str())) continue;
    text.replace(0, e.phrase.size(), L"文件名");
    part = e.part;
    return true;
  }
  return false;
}

// Marks the chips of dimension 1 and mode 1 from first on. The result is false for a part outside
// 0 to 3, for a chip whose value is a sort word, for one already bound to another target, and when
// there was no chip to mark.
bool ZemApplyMatchTarget(ZemChipList& list, size_t first, int32_t part) {
  static const int32_t kTargets[] = {3, 2, 4, 1};
  if (part < 0 || part > 3) return false;
  const int32_t target = kTargets[part];
  bool set = false;
  for (size_t i = first; i < list.size(); ++i) {
    ZemChip& c = list[i];
    if (c.dim != 1 || c.mode != 1) continue;
    for (const ZemSortWordRow& r : kZemSortWords)
      if (c.value == r.word) return false;
    if (c.target >= 0 && c.target != target) return false;
    // A path condition also changes dimension, from 1 to 11, and keeps its value.
    if (part == 3) c.dim = 11;
    c.target = target;
    set = true;
  }
  // A chip that now equals an earlier one is the same condition again.
  for (size_t i = std::max<size_t>(first, 1); i < list.size();) {
    const ZemChip& c = list[i];
    // The search covers all earlier chips, including those before first, so the earlier copy
    // survives. After an erase the index stays, because the next chip has moved into its place.
    const bool repeat = std::any_of(list.begin(), list.begin() + ptrdiff_t(i), [&](const ZemChip& e) {
      return e.dim == c.dim && e.mode == c.mode && e.target == c.target && e.value == c.value;
    });
    if (repeat) list.erase(list.begin() + ptrdiff_t(i));
    else ++i;
  }
  return set;
}
