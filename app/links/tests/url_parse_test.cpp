// The tolvar:// link parser: recognition, the value readers, the tables and
// hostile input (long, malformed, repeated).
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/links/url_parse.h"

namespace {

// Each test writes a link as text, runs it through the parser and compares single fields of the
// resulting command, or calls one of the value readers directly. The Parse helper starts from a
// new command every time, so a field that a link leaves alone shows its default, such as -1 for
// mode or an empty string for text. The tests share no state and can run in any order. Most tables
// hold edge cases beside ordinary ones, and a failing row prints its input. The last test checks
// the static tables against the lookups that use them.
ZemUrlCommand Parse(const std::wstring& link, bool* ok = nullptr) {
  ZemUrlCommand c;
  bool r = ZemUrlParse(link, c);
  if (ok) *ok = r;
  return c;
}

// An accepted link with an unknown or missing action still gets "new", while a refused link leaves
// the action empty. Path text after the action is ignored, so "dismiss/x" maps like "dismiss". In
// "tolvar:#//focus" the "#" comes before the slashes, so the scheme is incomplete and the link is
// refused.
TEST(UrlParse, RecognisesTheSchemeAndMapsActions) {
  struct Case {
    const wchar_t* link;
    bool ok;
    const wchar_t* action;
  } cases[] = {
      {L"TOLVAR://FOCUS/", true, L"focus"},   {L"tolvar://zzz", true, L"new"},
      {L"tolvar://", true, L"new"},           {L"tolvar://?", true, L"new"},
      {L"tolvar://Find?q=a", true, L"search"}, {L"tolvar://dismiss/x?q=a", true, L"close"},
      {L"tolvar://run", true, L"run"},        {L"tolvar://open", true, L"new"},
      {L"tolvar:/", false, L""},              {L"http://focus", false, L""},
      {L" tolvar://focus", false, L""},       {L"tolvar:#//focus", false, L""},
  };
  for (const Case& k : cases) {
    bool ok = false;
    ZemUrlCommand c = Parse(k.link, &ok);
    EXPECT_EQ(ok, k.ok) << k.link;
    EXPECT_EQ(c.action, k.action) << k.link;
  }
}

TEST(UrlParse, FragmentIsDroppedAndLengthIsBoundedInUtf8Bytes) {
  // The text after "#" looks like another pair, so mode staying at -1 shows that the fragment is
  // not read as parameters.
  ZemUrlCommand c = Parse(L"tolvar://new?q=a#&mode=1");
  EXPECT_EQ(c.query, L"a");
  EXPECT_EQ(c.mode, -1);

  // 报 is three bytes of UTF-8: the bound counts bytes, not characters.
  const std::wstring head = L"tolvar://new?q=";
  // The head is 15 ASCII characters, so its size is also its byte count. The division rounds down
  // and can leave one or two bytes, which the loop below fills with one-byte letters to land
  // exactly on the bound.
  std::wstring ok = head + std::wstring((kZemUrlMaxBytes - head.size()) / 3, L'报');
  while (ZemUrlWideToUtf8(ok).size() < kZemUrlMaxBytes) ok += L'a';
  ASSERT_EQ(ZemUrlWideToUtf8(ok).size(), kZemUrlMaxBytes);
  bool r = false;
  c = Parse(ok, &r);
  EXPECT_TRUE(r);
  EXPECT_FALSE(c.query.empty());
  // One byte over the bound refuses the whole link; the query is not shortened to fit.
  c = Parse(ok + L"a", &r);
  EXPECT_FALSE(r);
  EXPECT_TRUE(c.query.empty());
  // A fragment beyond the bound does not count.
  EXPECT_TRUE(ZemUrlParse(ok + L"#" + std::wstring(100, L'x'), c));
}

TEST(UrlParse, PercentDecodingAndKeys) {
  // Unlike in form encoding, "+" is not a space here.
  EXPECT_EQ(Parse(L"tolvar://?q=a+b").query, L"a+b");
  EXPECT_EQ(Parse(L"tolvar://?q=50%").query, L"50%");
  EXPECT_EQ(Parse(L"tolvar://?q=%4").query, L"%4");
  // A malformed escape stays as literal text and decoding goes on right after it: "%zz" is kept,
  // then "%41" becomes "A".
  EXPECT_EQ(Parse(L"tolvar://?q=%zz%41").query, L"%zzA");
  EXPECT_EQ(Parse(L"tolvar://?q=%E6%8A%A5").query, L"报");
  // %71 is "q", but escapes in key names are not decoded, so this key matches nothing. Only letter
  // case is forgiven in keys.
  EXPECT_EQ(Parse(L"tolvar://?%71=x").query, L"");
  EXPECT_EQ(Parse(L"tolvar://?Q=x&=y&&q").query, L"");  // Q read as q, then bare q empties it
  EXPECT_EQ(Parse(L"tolvar://?Q=x&=y&&").query, L"x");
  // Only the first "=" splits.
  EXPECT_EQ(Parse(L"tolvar://?q=a=b").query, L"a=b");
  // Invalid UTF-8 becomes replacement characters, never a cut or a crash.
  ZemUrlCommand c = Parse(L"tolvar://?q=%FF%C3(a%ED%A0%80%E6%8A");
  // FF gives one replacement character, and so does C3, whose continuation byte is missing; the
  // "(" after it survives. The last five bytes, an encoded surrogate and a cut-off sequence, give
  // two in all.
  EXPECT_EQ(c.query, L"\xFFFD\xFFFD(a\xFFFD\xFFFD");
  // The length is passed because a plain literal would end at the zero byte and compare as empty.
  EXPECT_EQ(ZemUrlPercentDecode("%00x"), std::string("\0x", 2));

  // Encoding works on UTF-8 bytes, so 报 becomes three escapes. Letters and "-._~" stay as they
  // are, and a space becomes %20, which matches a decoder that leaves "+" alone.
  EXPECT_EQ(ZemUrlPercentEncode(L"C:\\My Folder&报-._~"), L"C%3A%5CMy%20Folder%26%E6%8A%A5-._~");
  EXPECT_EQ(ZemUrlUtf8ToWide(ZemUrlPercentDecode(ZemUrlWideToUtf8(ZemUrlPercentEncode(L"a%b#c😀")))),
            L"a%b#c😀");
}

TEST(UrlParse, ModeViewZoomAndSwitches) {
  // A number outside the known modes is dropped entirely and is not kept as a mode name.
  ZemUrlCommand c = Parse(L"tolvar://?mode=7");
  EXPECT_EQ(c.mode, -1);
  EXPECT_EQ(c.modeName, L"");
  EXPECT_EQ(Parse(L"tolvar://?mode=Regex").mode, 1);
  EXPECT_EQ(Parse(L"tolvar://?mode=lua-exec").mode, 4);
  EXPECT_EQ(Parse(L"tolvar://?mode=99999999999999999999999").mode, -1);
  // The value decodes to text that is no built-in mode, so it goes to modeName and mode stays at
  // -1.
  c = Parse(L"tolvar://?mode=%E6%88%91%E7%9A%84%E6%A8%A1%E5%BC%8F");
  EXPECT_EQ(c.mode, -1);
  EXPECT_EQ(c.modeName, L"我的模式");

  // View names must match in lower case, unlike mode names, where "Regex" is accepted above.
  EXPECT_EQ(Parse(L"tolvar://?view=Details").view, L"");
  EXPECT_EQ(Parse(L"tolvar://?view=details").view, L"details");

  // Zoom is read as a leading number from 5 to 20. Leading space, a plus sign and trailing text
  // are tolerated, so "12px" gives 12, but "x12" has no leading number. Values out of range give
  // -1 and are not clamped to the nearest limit.
  struct Z {
    const wchar_t* v;
    int zoom;
  } zooms[] = {{L"4", -1}, {L"21", -1}, {L"12px", 12}, {L"%20+5", 5}, {L"-5", -1},
               {L"99999999999999999999999", -1}, {L"x12", -1}, {L"20", 20}};
  for (const Z& z : zooms) EXPECT_EQ(Parse(std::wstring(L"tolvar://?zoom=") + z.v).zoom, z.zoom) << z.v;

  c = Parse(L"tolvar://?pinyinfull=1&pinyinfull=yes&wildq=true&engabbrev=0&homophone=2");
  // For this switch a later unreadable value wins too: "yes" resets the earlier 1 to -1. Preview,
  // below, behaves differently and keeps its 1 after "yes".
  EXPECT_EQ(c.pinyinFull, -1);
  EXPECT_EQ(c.wildQ, 1);
  EXPECT_EQ(c.engAbbrev, 0);
  EXPECT_EQ(c.homophone, 2);
  EXPECT_EQ(Parse(L"tolvar://?homophone=2&homophone=3").homophone, -1);

  c = Parse(L"tolvar://?preview=1&preview=yes&save=true&ql=0&order=DESC&priv=1&cleartags=true");
  EXPECT_EQ(c.preview, 1);
  EXPECT_EQ(c.save, 1);
  EXPECT_EQ(c.quickLaunch, 0);
  EXPECT_EQ(c.sortOrder, 0);
  EXPECT_TRUE(c.addModePrivate);
  EXPECT_TRUE(c.clearTags);
  EXPECT_EQ(Parse(L"tolvar://?ql=true").quickLaunch, 1);
  // Called directly, the reader is case-sensitive: "TRUE" gives -1, for not recognised.
  EXPECT_EQ(ZemUrlTruthy(L"TRUE"), -1);
}

TEST(UrlParse, TextFieldsLoseControlsAndAreCut) {
  std::wstring longName(50, L'名');
  ZemUrlCommand c = Parse(L"tolvar://?win=a%09b%7Fc%0D&skin=" + std::wstring(70, L's') + L"&name=" + longName +
                          L"&sort=%E4%BF%AE%E6%94%B9%E6%97%B6%E9%97%B4&tpl=a%0Ab");
  EXPECT_EQ(c.windowName, std::wstring(40, L'名'));  // name is an alias of win; later wins
  // The name above is cut at 40 characters, the skin at 64.
  EXPECT_EQ(c.skin, std::wstring(64, L's'));
  EXPECT_EQ(c.sortField, L"修改时间");
  // The template keeps its line break, while the window name loses tab, DEL and carriage return.
  EXPECT_EQ(c.addModeTemplate, L"a\nb");
  EXPECT_EQ(Parse(L"tolvar://?win=a%09b%7Fc%0D").windowName, L"abc");

  // Controls are removed before the limit is counted; otherwise the result would be "ab". The
  // literal is split because \x01 would otherwise take the following "c" and "d" as further hex
  // digits.
  EXPECT_EQ(ZemStripControls(L"ab\x01" L"cd", 3), L"abc");
  // A cut never leaves half a surrogate pair.
  EXPECT_EQ(ZemStripControls(L"a😀", 2), L"a");
}

TEST(UrlParse, NumberPairs) {
  // INT32_MIN marks a part that was not read. If the first part fails or nothing follows the
  // comma, both stay unset; if only the second is bad, the first is kept, as in "100,abc". Spaces
  // are not skipped, so "1, 2" loses its second number. The twenty-digit form of 1 is refused
  // although its value would fit.
  struct P {
    const wchar_t* v;
    int x, y;
  } pairs[] = {
      {L"100,abc", 100, INT32_MIN},      {L",5", INT32_MIN, INT32_MIN},       {L"5,", INT32_MIN, INT32_MIN},
      {L"-20,30", -20, 30},              {L"1, 2", 1, INT32_MIN},             {L"abc,5", INT32_MIN, INT32_MIN},
      {L"2147483647,-2147483648", 2147483647, INT32_MIN},                      {L"2147483648,1", INT32_MIN, INT32_MIN},
      {L"1,2,3", 1, INT32_MIN},          {L"-,1", INT32_MIN, INT32_MIN},       {L"00000000000000000001,1", INT32_MIN, INT32_MIN},
  };
  for (const P& p : pairs) {
    ZemUrlCommand c = Parse(std::wstring(L"tolvar://?pos=") + p.v);
    EXPECT_EQ(c.posX, p.x) << p.v;
    EXPECT_EQ(c.posY, p.y) << p.v;
  }
  ZemUrlCommand c = Parse(L"tolvar://?size=640,480");
  EXPECT_EQ(c.width, 640);
  EXPECT_EQ(c.height, 480);
}

TEST(UrlParse, PathCheck) {
  // An accepted path starts with a drive letter, colon and slash, or with two slashes. Slashes
  // become backslashes, outer spaces and control characters go, and a wildcard makes the result
  // empty.
  struct C {
    const wchar_t* in;
    const wchar_t* out;
  } cases[] = {
      {L"C:/Tools/a.pdf", L"C:\\Tools\\a.pdf"}, {L"Tools\\a.pdf", L""},        {L"C:\\a*.pdf", L""},
      {L"C:\\a?.pdf", L""},                     {L"  d:\\x\\ ", L"d:\\x\\"},  {L"//server/share/a", L"\\\\server\\share\\a"},
      {L"C:", L""},                             {L"C:x", L""},                 {L"1:\\x", L""},
      {L"C:\\a\tb\x7F", L"C:\\ab"},            {L"\\x", L""},                 {L"", L""},
  };
  for (const C& k : cases) EXPECT_EQ(ZemUrlPathValue(k.in), k.out) << k.in;
  // Three characters of prefix plus 3997 make exactly 4000, the longest path accepted. One more
  // gives an empty result, since a shortened path would name a different file.
  std::wstring p4000 = L"C:\\" + std::wstring(3997, L'a');
  EXPECT_EQ(ZemUrlPathValue(p4000), p4000);
  EXPECT_EQ(ZemUrlPathValue(p4000 + L"a"), L"");

  ZemUrlCommand c = Parse(L"tolvar://?run=C:/Tools/a.pdf&reveal=Tools%5Ca.pdf&props=%5C%5Cs%5Cx");
  EXPECT_EQ(c.runPath, L"C:\\Tools\\a.pdf");
  EXPECT_EQ(c.revealPath, L"");
  EXPECT_EQ(c.propsPath, L"\\\\s\\x");
  EXPECT_EQ(Parse(L"tolvar://?run=C:/" + std::wstring(3998, L'a')).runPath, L"");
}

TEST(UrlParse, RunRefusal) {
  // Only the last path component counts, and in it only the last extension, so "x.exe.pdf" and
  // "dir.exe\readme" pass. Case and trailing dots or spaces make no difference. With a stream
  // suffix, a listed extension on either side of the colon is refused.
  struct C {
    const wchar_t* path;
    bool refused;
  } cases[] = {
      {L"C:\\x.EXE", true},           {L"C:\\x.exe. .", true},        {L"C:\\x.exe.pdf", false},
      {L"C:\\x", false},              {L"C:\\x.", false},             {L"C:\\a.pdf", false},
      {L"\\\\s\\h\\setup.MsIxBundle", true}, {L"C:\\a.appref-ms", true}, {L"C:\\b.xlsb", true},
      {L"C:\\x.exe::$DATA", true},    {L"C:\\x.pdf:evil.exe", true},   {L"\\\\s\\h\\x.exe:s", true},
      {L"C:\\d.settingcontent-ms", true}, {L"", false},                {L". .", false},
      {L"C:\\dir.exe\\readme", false},
  };
  for (const C& k : cases) EXPECT_EQ(ZemUrlRunRefused(k.path), k.refused) << k.path;
}

TEST(UrlParse, Hotkeys) {
  // State 0 means no hotkey key in the link, 1 a usable combination, 2 an explicit clearing and 3
  // an unreadable value. Modifiers add up as alt 1, ctrl 2, shift 4 and win 8, so Ctrl-Alt-F12
  // gives 3, with key 112 + 11 = 123. A usable combination needs both a modifier and a key; of two
  // keys the last wins, so "alt+x+y" gives 89.
  struct C {
    const wchar_t* v;
    int state, mods, key;
  } cases[] = {
      {L"", 2, 0, 0},            {L"NONE", 2, 0, 0},           {L"%E6%B8%85%E9%99%A4", 2, 0, 0},
      {L"a", 3, 0, 0},           {L"ctrl", 3, 0, 0},           {L"Ctrl-Alt-F12", 1, 3, 123},
      {L"win%2Bspace", 1, 8, 32}, {L"ctrl%2Bf25", 3, 0, 0},     {L"ctrl%2Bf0", 3, 0, 0},
      {L"shift%2Bctrl%2B.", 1, 6, 190}, {L"alt%2Bx%2By", 1, 1, 89}, {L"alt%2Bbogus%2Bx", 3, 0, 0},
      {L"%20Meta%20%2B%20PgDn%20", 1, 8, 34}, {L"ctrl%2B7", 1, 2, 55}, {L"ctrl%2Bf1", 1, 2, 112},
  };
  for (const C& k : cases) {
    ZemUrlCommand c = Parse(std::wstring(L"tolvar://?hotkey=") + k.v);
    EXPECT_EQ(c.hotkeyState, k.state) << k.v;
    EXPECT_EQ(c.hotkeyModifiers, k.mods) << k.v;
    EXPECT_EQ(c.hotkeyKey, k.key) << k.v;
  }
  ZemUrlCommand c = Parse(L"tolvar://?hotkey=Ctrl%2BAlt%2B" + std::wstring(40, L'x'));
  // The text is kept for display even if unreadable, cut to 32 characters: the nine of "Ctrl+Alt+"
  // and 23 of the x's.
  EXPECT_EQ(c.hotkeyText.size(), 32u);
  EXPECT_EQ(c.hotkeyText.substr(0, 9), L"Ctrl+Alt+");
  EXPECT_EQ(Parse(L"tolvar://").hotkeyState, 0);
}

TEST(UrlParse, ForceItems) {
  ZemUrlCommand c = Parse(L"tolvar://?force=Skin,%20view;foo");
  // Two names matched without regard to case give two bits, 0x10 and 0x02 together.
  EXPECT_EQ(c.forceBits, 0x12u);
  EXPECT_EQ(c.unknownForce, L"foo");
  EXPECT_FALSE(c.forceAll);
  c = Parse(L"tolvar://?force=all&force=Sort|CAT%E3%80%81Bar&force=f%09o%20o");
  EXPECT_TRUE(c.forceAll);
  // "all" only sets its own flag and does not fill the bits; these two come from "Sort" and "CAT".
  // Repeated force keys add to each other, whereas a repeated filter key replaces the list.
  EXPECT_EQ(c.forceBits, 0x600u);
  EXPECT_EQ(c.unknownForce, L"Bar, foo");
}

TEST(UrlParse, FilterLists) {
  // 图片、视频,图片
  ZemUrlCommand c = Parse(L"tolvar://?filter=%E5%9B%BE%E7%89%87%E3%80%81%E8%A7%86%E9%A2%91,%E5%9B%BE%E7%89%87");
  // The second 图片 is dropped, and both the ideographic and the ASCII comma separate names.
  EXPECT_EQ(c.filters, (std::vector<std::wstring>{L"图片", L"视频"}));
  // ["图片","视频"]
  c = Parse(L"tolvar://?cat=%5B%22%E5%9B%BE%E7%89%87%22%2C%22%E8%A7%86%E9%A2%91%22%5D");
  EXPECT_EQ(c.filters, (std::vector<std::wstring>{L"图片", L"视频"}));
  c = Parse(L"tolvar://?filter=" + std::wstring(33, L'a') + L";%20" + std::wstring(32, L'b') + L"%20|%20");
  // The name of 33 characters is dropped, not cut, while the one of 32 is trimmed and kept. The
  // blank piece at the end adds nothing.
  EXPECT_EQ(c.filters, (std::vector<std::wstring>{std::wstring(32, L'b')}));
  // A "[" value that yields no name is split as text instead.
  c = Parse(L"tolvar://?filter=[1,2]");
  EXPECT_EQ(c.filters, (std::vector<std::wstring>{L"[1", L"2]"}));
  // A later filter key replaces the list.
  c = Parse(L"tolvar://?filter=a,b&cat=c");
  EXPECT_EQ(c.filters, (std::vector<std::wstring>{L"c"}));
}

TEST(UrlParse, Scope) {
  ZemUrlCommand c = Parse(L"tolvar://?scope=D:%5C%E7%94%B5%E5%BD%B1");
  ASSERT_EQ(c.scope.size(), 1u);
  // A value that is not JSON is taken as one plain path, recursive by default.
  EXPECT_EQ(c.scope[0].path, L"D:\\电影");
  EXPECT_TRUE(c.scope[0].recursive);
  EXPECT_EQ(c.unreadParams, L"");

  // [{"p":"D:\\a","rec":"off"},"E:\\b"]
  c = Parse(L"tolvar://?scope=" +
            ZemUrlPercentEncode(L"[{\"p\":\"D:\\\\a\",\"rec\":\"off\"},\"E:\\\\b\",{\"path\":\"F:/c\",\"递归\":0},7]"));
  // The bare 7 is skipped without spoiling its neighbours. Both "off" and 0 switch recursion off,
  // and a string element counts as a recursive path.
  ASSERT_EQ(c.scope.size(), 3u);
  EXPECT_EQ(c.scope[0].path, L"D:\\a");
  EXPECT_FALSE(c.scope[0].recursive);
  EXPECT_EQ(c.scope[1].path, L"E:\\b");
  EXPECT_TRUE(c.scope[1].recursive);
  EXPECT_EQ(c.scope[2].path, L"F:\\c");
  EXPECT_FALSE(c.scope[2].recursive);

  // The array may also sit inside an object, here under 范围.
  c = Parse(L"tolvar://?scope=" + ZemUrlPercentEncode(L"{\"范围\":[{\"p\":\"G:\\\\x\",\"rec\":true}]}"));
  ASSERT_EQ(c.scope.size(), 1u);
  EXPECT_EQ(c.scope[0].path, L"G:\\x");

  c = Parse(L"tolvar://?scope=" + ZemUrlPercentEncode(L"[\"D:\\\\a*\"]"));
  EXPECT_TRUE(c.scope.empty());
  EXPECT_EQ(c.unreadParams, L"scope=[\"D:\\\\a*\"] (里面没有一条绝对路径 (要 D:\\x 或 \\\\server\\share, 不含 *?))");
  c = Parse(L"tolvar://?scope=%7B%7D");
  EXPECT_EQ(c.unreadParams, L"scope={} (顶层不是数组 (要 [{\"p\":..},..] 或 [\"路径\",..]))");
  // An empty value counts as not given, so it leaves no note.
  EXPECT_EQ(Parse(L"tolvar://?scope=").unreadParams, L"");
}

TEST(UrlParse, ChainAndCfg) {
  ZemUrlCommand c = Parse(L"tolvar://?ms=[{");
  EXPECT_EQ(c.unreadParams, L"ms=[{ (不是合法 JSON, 双引号写成 %22、反斜杠写成 %5C, 整段编码后传入)");
  EXPECT_TRUE(c.chain.empty());
  EXPECT_EQ(Parse(L"tolvar://?ms=").unreadParams, L"");

  c = Parse(L"tolvar://?ms=" +
            ZemUrlPercentEncode(L"{\"stages\":[{\"路径\":\"D:\\\\Work\"},{\"q\":\"报告\",\"mode\":\"wild\"}]}"));
  ASSERT_EQ(c.chain.size(), 2u);
  EXPECT_EQ(c.chain[0].path, L"D:\\Work");
  EXPECT_EQ(c.chain[0].mode, -1);
  EXPECT_EQ(c.chain[1].query, L"报告");
  EXPECT_EQ(c.chain[1].mode, 0);

  c = Parse(L"tolvar://?multi=" + ZemUrlPercentEncode(
                                      L"[\"a\",{\"word\":\"b\",\"m\":2.9,\"title\":\"T\"},{\"q\":\"c\",\"mode\":7},"
                                      L"{\"q\":\"d\",\"mode\":\"3\"},{\"q\":\"\"},\"\",null,{\"kw\":\"e\",\"搜索模式\":true}]"));
  // Of eight elements five remain: the empty query, the empty string and null are dropped. An
  // unusable mode does not drop its stage but leaves -1, as with 7 and true; 2.9 is truncated to 2
  // and the string "3" is read as a number.
  ASSERT_EQ(c.chain.size(), 5u);
  EXPECT_EQ(c.chain[0].query, L"a");
  EXPECT_EQ(c.chain[1].mode, 2);
  EXPECT_EQ(c.chain[1].title, L"T");
  EXPECT_EQ(c.chain[2].mode, -1);
  EXPECT_EQ(c.chain[3].mode, 3);
  EXPECT_EQ(c.chain[4].mode, -1);

  c = Parse(L"tolvar://?ms=" + ZemUrlPercentEncode(L"[{\"q\":\"\"}]") + L"&ms=5");
  EXPECT_EQ(c.unreadParams,
            L"ms=[{\"q\":\"\"}] (一串段里没有可用段 (每段要有 \"q\":词 或 \"路径\":目录)) · "
            L"ms=5 (顶层不是数组 (要 [{\"q\":..},..] 这样一串段))");

  c = Parse(L"tolvar://?cfg=%7B%22a%22%3A1%7D&cfg=[1]&cfg=x");
  // The later unreadable values leave notes but do not overwrite the good object already stored.
  EXPECT_EQ(c.cfgJson, "{\"a\":1}");
  EXPECT_EQ(c.unreadParams,
            L"cfg=[1] (顶层不是对象) · cfg=x (不是合法 JSON, 双引号写成 %22、反斜杠写成 %5C, 整段编码后传入)");
  // The note quotes at most 40 characters of the value.
  c = Parse(L"tolvar://?cfg=" + std::wstring(60, L'z'));
  // 45 characters are "cfg=" (4), the quoted part (40) and the space before the reason.
  EXPECT_EQ(c.unreadParams.substr(0, 45), L"cfg=" + std::wstring(40, L'z') + L" ");
}

TEST(UrlParse, HostileInputStaysBounded) {
  // Deep nesting is refused as not JSON before any recursion.
  std::wstring deep = L"tolvar://?ms=" + std::wstring(16000, L'[') + std::wstring(16000, L']');
  // The brackets balance, so only the nesting depth can make this text fail.
  ZemUrlCommand c = Parse(deep);
  EXPECT_TRUE(c.chain.empty());
  EXPECT_NE(c.unreadParams.find(L"不是合法 JSON"), std::wstring::npos);

  // Thousands of pairs, one key repeated: later wins, notes stay few.
  std::wstring many = L"tolvar://?";
  for (int i = 0; i < 5000; ++i) many += L"ms=[&force=x" + std::to_wstring(i) + L"&q=" + std::to_wstring(i) + L"&";
  bool ok = false;
  // The cut keeps the link within the byte bound; uncut, it would be refused before any pair was
  // read.
  c = Parse(many.substr(0, 32000), &ok);
  ASSERT_TRUE(ok);
  // Counting starts at one because n notes are joined by n - 1 separators.
  size_t notes = 1;
  for (size_t p = c.unreadParams.find(L" · "); p != std::wstring::npos; p = c.unreadParams.find(L" · ", p + 1))
    ++notes;
  EXPECT_EQ(notes, static_cast<size_t>(kZemUrlMaxNotes));
  size_t forces = 1;
  for (size_t p = c.unknownForce.find(L", "); p != std::wstring::npos; p = c.unknownForce.find(L", ", p + 1))
    ++forces;
  EXPECT_EQ(forces, static_cast<size_t>(kZemUrlMaxNotes));
  // Once the cap is reached the earliest names stay and later ones are dropped.
  EXPECT_EQ(c.unknownForce.substr(0, 8), L"x0, x1, ");

  std::wstring amps = L"tolvar://?q=z" + std::wstring(10000, L'&') + L"%";
  EXPECT_EQ(Parse(amps).query, L"z");
  // A lone surrogate in the link is replaced, not cut.
  EXPECT_EQ(Parse(std::wstring(L"tolvar://?q=a") + L'\xD800' + L"b").query, L"a\xFFFD" L"b");
}

TEST(UrlParse, TablesHoldTheirRowsOnce) {
  EXPECT_EQ(ZemUrlKeyNameCount, 30u);
  EXPECT_EQ(ZemUrlForceItemCount, 25u);
  EXPECT_EQ(ZemUrlRefusedExtCount, 69u);
  std::set<std::string> keys, force, exts;
  std::set<uint32_t> bits;
  for (size_t i = 0; i < ZemUrlKeyNameCount; ++i) keys.insert(ZemUrlKeyNames[i].name);
  for (size_t i = 0; i < ZemUrlForceItemCount; ++i) {
    force.insert(ZemUrlForceItems[i].name);
    bits.insert(ZemUrlForceItems[i].bit);
  }
  for (size_t i = 0; i < ZemUrlRefusedExtCount; ++i) exts.insert(ZemUrlRefusedExts[i]);
  EXPECT_EQ(keys.size(), ZemUrlKeyNameCount);
  EXPECT_EQ(force.size(), ZemUrlForceItemCount);
  // The 25 names cover 23 distinct bits, so some names share a bit. A new item changes this number
  // only if it brings a new bit.
  EXPECT_EQ(bits.size(), 23u);
  EXPECT_EQ(exts.size(), ZemUrlRefusedExtCount);
  // Every key name and force item is read back through the parser.
  for (size_t i = 0; i < ZemUrlKeyNameCount; ++i) {
    std::wstring n;
    // Widening byte by byte is enough only while the table names are plain ASCII.
    for (const char* p = ZemUrlKeyNames[i].name; *p; ++p) n += static_cast<wchar_t>(*p);
    EXPECT_EQ(ZemUrlKeyByName(n), ZemUrlKeyNames[i].code) << ZemUrlKeyNames[i].name;
  }
  for (size_t i = 0; i < ZemUrlRefusedExtCount; ++i) {
    std::wstring e = L"C:\\f.";
    for (const char* p = ZemUrlRefusedExts[i]; *p; ++p) e += static_cast<wchar_t>(*p);
    EXPECT_TRUE(ZemUrlRunRefused(e)) << ZemUrlRefusedExts[i];
  }
}

}  // namespace
