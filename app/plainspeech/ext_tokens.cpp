#include <cwchar>

#include "app/plainspeech/extension.h"
#include "app/plainspeech/shorthands.h"

namespace {

const wchar_t* const kParticles[] = {L"吧", L"呢", L"啊", L"呀", L"哦", L"嘛", L"哈", L"啦",
                                     L"了", L"哟", L"噢", L"呗", L"吗", L"的", L"地", L"得"};
const wchar_t* const kFormatNouns[] = {L"文件格式", L"文件类型", L"后缀名", L"扩展名", L"后缀",   L"格式",   L"类型",
                                       L"源代码",   L"源文件",   L"源码",   L"文件",   L"文档",   L"档案",   L"档",
                                       L"这类",     L"那种",     L"这种",   L"之类",   L"东西",   L"类",     L"软件",
                                       L"程序",     L"应用",     L"驱动程序", L"游戏", L"工具"};
// Removed from the end by ZemExtNormalize, the whole list again while any went.
const wchar_t* const kNormalizeTails[] = {L"就行", L"就好", L"都行", L"呗", L"哈", L"哦", L"呢", L"啦", L"吧",
                                          L"呀",   L"嘛",   L"咯",   L"嘞", L"哟", L"啊", L"么", L"吗"};
const wchar_t kOpenQuotes[] = L"\"'\u2018\u201C\u300C\u300E";
const wchar_t kCloseQuotes[] = L"\"'\u2019\u201D\u300D\u300F";
const wchar_t* const kJoinerWords[] = {L"or", L"and", L"plus", L"also", L"和", L"及", L"或", L"与", L"跟", L"同"};
const wchar_t* const kExtSeparatorWords[] = {L"或者", L"或是", L"还是", L"还有", L"以及", L"及其",
                                          L"加上", L"并且", L"然后", L"而且", L"但是"};
const wchar_t kBlankChars[] = L" \t";
const wchar_t kHardChars[] = L"\n\r;|\u3002";
const wchar_t kJoinerChars[] = L"&+,/:\\~\u3001\u00B7\u2013\u2014\uFE51和及或与跟同但而且也又还并";

bool IsAlnum(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9'); }

void ReplaceAll(std::wstring& s, const wchar_t* from, const wchar_t* to) {
  size_t n = ZemLen(from), m = ZemLen(to), p = 0;
  while ((p = s.find(from, p, n)) != std::wstring::npos) {
    s.replace(p, n, to);
    p += m;
  }
}

bool ExtensionShaped(const std::wstring& t, bool dotted, bool lenient) {
  if (t.empty() || t.size() > 12) return false;
  for (wchar_t c : t)
    if (!IsAlnum(c) && !(lenient && (c == L'_' || c == L'-'))) return false;
  if (t.size() == 1) return dotted || ZemIsFamilyExtension(t) || (lenient && IsAlnum(t[0]));
  return true;
}

}  // namespace

const ZemWordList kZemExtParticles(kParticles);
const ZemWordList kZemExtFormatNouns(kFormatNouns);

std::wstring ZemExtNormalize(const std::wstring& text) {
  std::wstring s = text;
  for (wchar_t& c : s) {
    if (c >= 0xFF01 && c <= 0xFF5E) c = wchar_t(c - 0xFEE0);
    else if (c == 0x3000) c = L' ';
    else if (c == 0x301C) c = L'~';
    c = ZemFoldAscii(c);
  }
  ReplaceAll(s, L"其他的", L"其他");
  ReplaceAll(s, L"其它的", L"其它");
  ReplaceAll(s, L"其余的", L"其余");
  std::wstring out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size();) {
    if (ZemMatchAt(s, i, L"c++")) {
      out += L"cplusplus";
      i += 3;
    } else if (ZemMatchAt(s, i, L"c#")) {
      out += L"csharp";
      i += 2;
    } else {
      out.push_back(s[i++]);
    }
  }
  for (bool removed = true; removed;) {
    removed = false;
    for (const wchar_t* w : kNormalizeTails) {
      size_t n = ZemLen(w);
      while (out.size() > n && ZemEndsWith(out, w)) {
        out.erase(out.size() - n);
        removed = true;
      }
    }
  }
  return out;
}

void ZemStripQuotes(std::wstring& text) {
  while (!text.empty()) {
    if (In(kOpenQuotes, text.front())) text.erase(0, 1);
    else if (In(kCloseQuotes, text.back())) text.pop_back();
    else return;
  }
}

void ZemStripCopySuffix(std::wstring& text) {
  for (;;) {
    if (text.size() >= 3 && (text.back() == L')' || text.back() == L'\uFF09')) {
      size_t a = text.rfind(L'('), b = text.rfind(L'\uFF08');
      size_t p = a == std::wstring::npos ? b : b == std::wstring::npos ? a : (a > b ? a : b);
      if (p != std::wstring::npos && p != 0) {
        text = ZemNormalizeText(text.substr(0, p));
        continue;
      }
    }
    if (text.size() >= 2) {
      size_t p = text.rfind(L"副本");
      if (p != std::wstring::npos && p != 0) {
        bool digits = true;
        for (size_t i = p + 2; i < text.size(); ++i)
          if (text[i] < L'0' || text[i] > L'9') digits = false;
        if (digits) {
          text.erase(p);
          auto trimBlanks = [&] {
            while (!text.empty() && (text.back() == L' ' || text.back() == L'\t' || text.back() == 0x3000)) text.pop_back();
          };
          trimBlanks();
          if (!text.empty() && (text.back() == L'-' || text.back() == L'_')) {
            text.pop_back();
            trimBlanks();
          }
          text = ZemNormalizeText(text);
          continue;
        }
      }
    }
    return;
  }
}

bool ZemStripLongestSuffix(std::wstring& text, ZemWordList words) {
  int i = ZemLongestSuffix(words, text, true, false);
  if (i < 0) return false;
  text.erase(text.size() - ZemLen(words[i]));
  return true;
}

bool ZemStripExtNoun(std::wstring& text) {
  if (text.empty() || ZemIsFamilyWordOrExtension(text)) return false;
  return ZemStripLongestSuffix(text, kFormatNouns);
}

bool ZemParseExtToken(const std::wstring& token, std::vector<std::wstring>& out, bool* isFamily, bool lenient) {
  if (isFamily) *isFamily = false;
  std::wstring t = ZemNormalizeText(ZemExtNormalize(token));
  ZemStripQuotes(t);
  ZemStripCopySuffix(t);
  bool dotted = false;
  size_t lead = 0;
  while (lead < t.size() && t[lead] == L'*') ++lead;
  while (lead < t.size() && t[lead] == L'.') ++lead;
  dotted = lead > 0;
  t.erase(0, lead);
  while (!t.empty() && t.back() == L'.') t.pop_back();
  while (!t.empty() && t.back() == L'的') t.pop_back();
  if (t.empty()) return false;
  if (ZemExtFamilyExtensions(t, &out)) {
    if (isFamily) *isFamily = true;
    return true;
  }
  if (ZemIsFamilyExtension(t) || ExtensionShaped(t, dotted, lenient)) {
    ZemAppendUnique(out, ZemLowerAscii(t));
    return true;
  }
  if (t.find(L'.') == std::wstring::npos) return false;
  std::vector<std::wstring> collected;
  for (const std::wstring& piece : std::vector<std::wstring>([&] {
         std::vector<std::wstring> v;
         size_t s = 0;
         for (;;) {
           size_t p = t.find(L'.', s);
           v.push_back(t.substr(s, p == std::wstring::npos ? std::wstring::npos : p - s));
           if (p == std::wstring::npos) break;
           s = p + 1;
         }
         return v;
       }())) {
    if (piece.empty()) continue;
    if (ZemExtFamilyExtensions(piece, &collected)) continue;
    if (ZemIsFamilyExtension(piece) || ExtensionShaped(piece, dotted, lenient)) {
      ZemAppendUnique(collected, ZemLowerAscii(piece));
      continue;
    }
    return false;
  }
  if (collected.empty()) return false;
  for (const std::wstring& e : collected) ZemAppendUnique(out, e);
  return true;
}

bool ZemIsExtJoinerWord(const std::wstring& text) { return ZemFirstEqual(kJoinerWords, text, true) >= 0; }

std::vector<ZemExtToken> ZemSplitExtTokens(const std::wstring& text) {
  std::vector<ZemExtToken> out;
  size_t pos = 0;
  auto separatorAt = [&](size_t p, size_t* len, int* cls) {
    int w = ZemFirstAt(kExtSeparatorWords, text, p, false);
    if (w >= 0) {
      *len = ZemLen(kExtSeparatorWords[w]);
      *cls = 2;
      return true;
    }
    wchar_t c = text[p];
    *len = 1;
    if (In(kBlankChars, c)) *cls = 0;
    else if (In(kHardChars, c)) *cls = 1;
    else if (In(kJoinerChars, c)) *cls = 2;
    else return false;
    return true;
  };
  while (pos < text.size()) {
    ZemExtToken tok;
    bool seen = false, blanksOnly = true;
    size_t len = 0;
    int cls = 0;
    while (pos < text.size() && separatorAt(pos, &len, &cls)) {
      seen = true;
      if (cls == 2) tok.afterJoiner = true;
      if (cls == 1) tok.afterBreak = true;
      if (cls != 0) blanksOnly = false;
      pos += len;
    }
    if (pos >= text.size()) break;
    size_t start = pos;
    while (pos < text.size() && !separatorAt(pos, &len, &cls)) ++pos;
    tok.text = text.substr(start, pos - start);
    tok.afterBlanksOnly = seen && blanksOnly;
    out.push_back(std::move(tok));
  }
  return out;
}

void ZemJoinSpelledExtTokens(std::vector<ZemExtToken>& tokens) {
  auto single = [](const ZemExtToken& t) { return t.text.size() == 1 && IsAlnum(t.text[0]); };
  for (size_t i = 0; i < tokens.size(); ++i) {
    if (!single(tokens[i])) continue;
    std::wstring c = tokens[i].text, best;
    size_t bestJ = 0;
    for (size_t j = i + 1; j < tokens.size(); ++j) {
      const ZemExtToken& t = tokens[j];
      if (!single(t) || !t.afterBlanksOnly || t.afterJoiner || t.afterBreak || c.size() >= 12) break;
      c += t.text;
      if (c.size() >= 2 && ZemIsFamilyWordOrExtension(c)) {
        best = c;
        bestJ = j;
      }
    }
    if (!best.empty()) {
      tokens[i].text = best;
      tokens.erase(tokens.begin() + ptrdiff_t(i) + 1, tokens.begin() + ptrdiff_t(bestJ) + 1);
    }
  }
}

bool ZemIsExtValue(const std::wstring& text) {
  std::wstring t = ZemNormalizeText(ZemExtNormalize(text));
  ZemStripQuotes(t);
  ZemStripCopySuffix(t);
  while (!t.empty() && t.back() == L'的') t.pop_back();
  if (t.empty()) return false;
  if (ZemExtFamilyExtensions(t, nullptr)) return true;
  std::wstring u = t;
  while (ZemStripExtNoun(u)) {
  }
  return !u.empty() && u != t && ZemExtFamilyExtensions(u, nullptr);
}
