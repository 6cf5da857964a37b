// Search functions (name:argument terms): the dispatcher and its handlers,
// the type lists behind the built-in filters, and small text routines the
// other files share.
#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/syntax/translate.h"

namespace ipccompat {
namespace {

const char kAudioList[] = "mp3 flac wav aac ogg wma m4a ape opus aiff mid midi amr dsf dff";
const char kCompressedList[] = "zip rar 7z gz bz2 xz tar cab iso zst lz4 tgz";
const char kDocumentList[] = "txt doc docx pdf md rtf odt xls xlsx ppt pptx csv epub mobi html htm xml json log";
const char kExecutableList[] = "exe dll msi bat cmd com scr ps1 vbs js jar appx bin";
const char kPictureList[] = "jpg jpeg png gif bmp webp tif tiff ico svg psd heic avif raw cr2 nef";
const char kVideoList[] = "mp4 mkv avi mov wmv flv webm m4v mpg mpeg ts rmvb vob 3gp";

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool IsNameChar(wchar_t c) { return IsAsciiLetter(c) || (c >= L'0' && c <= L'9') || c == L'-' || c == L'_'; }

bool OneOf(const std::wstring& name, std::initializer_list<const wchar_t*> names) {
  for (const wchar_t* n : names)
    if (name == n) return true;
  return false;
}

std::string Esc0(const std::wstring& x) { return LikeEscape(ToUtf8(x), false); }
std::string Esc1(const std::wstring& x) { return LikeEscape(ToUtf8(x), true); }

std::string TranslateExtFilter(const std::wstring& argument, TranslateContext& ctx, HintList* hints) {
  std::vector<std::string> conditions;
  HintList retained;
  bool unusable = false;
  for (std::wstring piece : SplitExtList(argument)) {
    size_t lead = 0;
    while (lead < piece.size() && (piece[lead] == L'.' || piece[lead] == L'*')) ++lead;
    piece.erase(0, lead);
    if (piece.empty()) continue;
    conditions.push_back(LikeCondition("Ext", Esc1(piece), ctx.matchCase));
    if (!HasWildcard(piece) && retained.size() < kMaxHints)
      retained.push_back(piece);
    else
      unusable = true;
  }
  if (hints && !unusable) *hints = retained;
  if (conditions.empty()) return std::string();
  if (conditions.size() == 1) return conditions[0];
  return "(" + JoinConditions(conditions, "OR") + ")";
}

std::string TranslateAttribFilter(const std::wstring& argument, TranslateContext& ctx) {
  std::string upper = ToUtf8(argument);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  std::vector<std::string> conditions;
  bool negate = false;
  for (char c : upper) {
    if (c == '!') {
      negate = true;
      continue;
    }
    if (c >= 'A' && c <= 'Z') conditions.push_back(std::string("FAttr ") + (negate ? "!~ '" : "~ '") + c + "'");
    negate = false;
  }
  if (conditions.empty()) {
    AddNotice(ctx, L"attrib:" + argument);
    return std::string();
  }
  return "(" + JoinConditions(conditions, "AND") + ")";
}

enum class ChildKind { kAny, kFile, kFolder };

std::string TranslateChildFilter(const std::wstring& argument, const QuoteMask& mask, ChildKind kind,
                                 TranslateContext& ctx) {
  ++ctx.nestingDepth;
  const std::string inner = TranslateTerm(argument, mask, ctx, nullptr);
  --ctx.nestingDepth;
  if (inner.empty()) return std::string();
  std::string sub = "SELECT ParentPath FROM alltable WHERE " + inner;
  if (kind == ChildKind::kFile) sub += " AND IsDir = 0";
  if (kind == ChildKind::kFolder) sub += " AND IsDir = 1";
  return "(IsDir = 1 AND Path IN (" + sub + "))";
}

std::string TranslateRootFunction(const std::wstring& text, std::wstring root, TranslateContext& ctx) {
  while (!root.empty() && (root.back() == L'\\' || root.back() == L'/')) root.pop_back();
  if (root.empty()) {
    AddNotice(ctx, text + L"(空根)");
    return std::string();
  }
  if (HasWildcard(root)) return LikeCondition("RootDir", "%" + Esc1(root) + "%", ctx.matchCase);
  return LikeCondition("RootDir", Esc1(root) + "%", ctx.matchCase);
}

}  // namespace

std::string ToUtf8(const std::wstring& text) { return WideToUtf8(text); }

void AddNotice(TranslateContext& ctx, const std::wstring& text) {
  if (ctx.notices.size() < kMaxNotices) ctx.notices.push_back(text);
}

bool HasWildcard(const std::wstring& text) { return text.find_first_of(L"*?") != std::wstring::npos; }

std::wstring LongestLiteralRun(const std::wstring& pattern) {
  size_t bestStart = 0, bestLength = 0, start = 0;
  for (size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size() && pattern[i] != L'*' && pattern[i] != L'?') continue;
    if (i - start > bestLength) {
      bestStart = start;
      bestLength = i - start;
    }
    start = i + 1;
  }
  return pattern.substr(bestStart, bestLength);
}

std::vector<std::wstring> SplitExtList(const std::wstring& text) {
  std::vector<std::wstring> pieces;
  std::wstring piece;
  for (wchar_t c : text) {
    if (c == L';' || c == L',' || c == L'|' || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
      if (!piece.empty()) pieces.push_back(std::move(piece));
      piece.clear();
      continue;
    }
    piece.push_back(c);
  }
  if (!piece.empty()) pieces.push_back(std::move(piece));
  return pieces;
}

std::string JoinConditions(const std::vector<std::string>& parts, const char* word) {
  std::string out;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) (out += ' ') += word, out += ' ';
    out += part;
  }
  return out;
}

std::string ExtListToSql(const char* list) {
  std::vector<std::string> conditions;
  std::string word;
  for (const char* c = list;; ++c) {
    if (*c == ' ' || *c == '\0') {
      if (!word.empty()) conditions.push_back("Ext ILIKE '" + word + "'");
      word.clear();
      if (*c == '\0') break;
      continue;
    }
    word += *c;
  }
  if (conditions.empty()) return std::string();
  return "(" + JoinConditions(conditions, "OR") + ")";
}

std::string FilterIndexToSql(uint32_t filterIndex, TranslateContext& ctx) {
  switch (filterIndex) {
    case 0: case 8: return std::string();
    case 1: return ExtListToSql(kAudioList);
    case 2: return ExtListToSql(kCompressedList);
    case 3: return ExtListToSql(kDocumentList);
    case 4: return ExtListToSql(kExecutableList);
    case 5: return "IsDir = 1";
    case 6: return ExtListToSql(kPictureList);
    case 7: return ExtListToSql(kVideoList);
    default: AddNotice(ctx, L"未知过滤器"); return std::string();
  }
}

std::string TranslateSearchFunction(const QueryToken& token, TranslateContext& ctx, HintList* hints) {
  const std::wstring& t = token.text;
  if (t.empty()) return std::string();
  const size_t p = t.find(L':');
  bool function = !token.allQuoted && p != std::wstring::npos && p >= 1 && IsAsciiLetter(t[0]);
  if (function && p == 1 && t.size() > 2 && (t[2] == L'\\' || t[2] == L'/')) function = false;  // a drive path
  for (size_t i = 1; function && i < p; ++i) function = IsNameChar(t[i]);
  if (!function) return TranslateTerm(t, token.quotedMask, ctx, hints);

  std::wstring name;
  for (size_t i = 0; i < p; ++i) {
    wchar_t c = t[i];
    if (c == L'-' || c == L'_') continue;
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    name.push_back(c);
  }
  const std::wstring arg = t.substr(p + 1);
  const QuoteMask mask = token.quotedMask.substr(std::min(p + 1, token.quotedMask.size()));
  const bool mc = ctx.matchCase != 0;

  if (OneOf(name, {L"folders", L"folderonly", L"dirs"})) return "IsDir = 1";
  if (OneOf(name, {L"files", L"fileonly"})) return "IsDir = 0";
  if (name == L"empty") return "(IsDir = 1 AND TreeItemCount = 0)";
  if (name == L"file" || name == L"folder") {
    const char* test = name == L"file" ? "IsDir = 0" : "IsDir = 1";
    if (arg.empty()) return test;
    const std::string c = TranslateTerm(arg, mask, ctx, hints);
    return c.empty() ? std::string(test) : "(" + std::string(test) + " AND " + c + ")";
  }
  if (arg.empty()) {
    if (OneOf(name, {L"audio", L"sound"})) return ExtListToSql(kAudioList);
    if (name == L"video") return ExtListToSql(kVideoList);
    if (OneOf(name, {L"image", L"picture", L"pic"})) return ExtListToSql(kPictureList);
    if (OneOf(name, {L"doc", L"document"})) return ExtListToSql(kDocumentList);
    if (OneOf(name, {L"exe", L"executable", L"program"})) return ExtListToSql(kExecutableList);
    if (OneOf(name, {L"zip", L"compressed", L"archive"})) return ExtListToSql(kCompressedList);
    AddNotice(ctx, t + L"(空值)");
    return std::string();
  }
  if (OneOf(name, {L"fn", L"name", L"wfn", L"wildcards", L"wildcard"})) return TranslateTerm(arg, mask, ctx, hints);
  if (OneOf(name, {L"path", L"folderpath", L"infolder", L"inpath"})) return TranslatePathFunction(arg, ctx);
  if (OneOf(name, {L"parent", L"parentpath"})) return TranslateParentFunction(arg, ctx);
  if (name == L"child") return TranslateChildFilter(arg, mask, ChildKind::kAny, ctx);
  if (name == L"childfile") return TranslateChildFilter(arg, mask, ChildKind::kFile, ctx);
  if (name == L"childfolder") return TranslateChildFilter(arg, mask, ChildKind::kFolder, ctx);
  if (OneOf(name, {L"ext", L"exts"})) return TranslateExtFilter(arg, ctx, hints);
  if (name == L"size") return TranslateSizeFilter(arg, ctx);
  if (OneOf(name, {L"dm", L"datemodified", L"modified", L"mtime", L"datemodify"}))
    return TranslateDateFilter("ModTime", arg, ctx);
  if (OneOf(name, {L"dc", L"datecreated", L"created", L"ctime"})) return TranslateDateFilter("CreateTime", arg, ctx);
  if (OneOf(name, {L"da", L"dateaccessed", L"accessed", L"atime"})) return TranslateDateFilter("AccessTime", arg, ctx);
  if (OneOf(name, {L"regex", L"re"})) {
    const std::string u = ToUtf8(arg);
    if (TryRegexStage(ctx, u, ctx.matchPath != 0)) return std::string();
    return RegexCondition(ctx.matchPath ? "Path" : "FName", u, mc);
  }
  if (OneOf(name, {L"content", L"ansicontent", L"utf8content"}))
    return LikeCondition("FileContent", "%" + Esc0(arg) + "%", mc);
  if (OneOf(name, {L"attrib", L"attributes", L"attr"})) return TranslateAttribFilter(arg, ctx);
  if (name == L"type") return LikeCondition("FileType", "%" + Esc1(arg) + "%", mc);
  if (OneOf(name, {L"root", L"drive", L"rootname"})) return TranslateRootFunction(t, arg, ctx);
  if (OneOf(name, {L"length", L"duration"})) {
    AddNotice(ctx, L"length:媒体时长(索引无时长列)");
    return std::string();
  }
  if (OneOf(name, {L"len", L"namelength", L"namelen"})) return TranslateNameLengthFilter(arg, ctx);
  if (name == L"fullpath") return LikeCondition("Path", "%" + Esc1(SlashToBackslash(arg)) + "%", mc);
  if (name == L"parentname") return LikeCondition("ParentName", "%" + Esc1(arg) + "%", mc);
  if (name == L"stem") {
    AddLongestLiteralHint(hints, arg);
    return LikeCondition("FNameNoExt", "%" + Esc1(arg) + "%", mc);
  }
  if (OneOf(name, {L"startwith", L"startswith"})) {
    AddLongestLiteralHint(hints, arg);
    return LikeCondition("FName", Esc0(arg) + "%", mc);
  }
  if (OneOf(name, {L"endwith", L"endswith"})) {
    AddLongestLiteralHint(hints, arg);
    return LikeCondition("FName", "%" + Esc0(arg), mc);
  }
  AddNotice(ctx, t);
  return std::string();
}

}  // namespace ipccompat
