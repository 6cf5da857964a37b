// Preparation of one search per mode, its cancellation test and the SQL
// text helpers of the preparation.
#include "engine/search/query/search_params.h"

// Must stand before pcre2.h: width 8 makes names such as pcre2_match_data mean the _8 types that
// search_params.h forward-declares.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <pg_query.h>

#include <algorithm>

#include "engine/database/rows/db_support.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/threads/engine_arena.h"
#include "engine/foundation/threads/regex_text.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/textkit/text/wildcard.h"

#if defined(_WIN32)
#include "engine/foundation/win32.h"
#endif

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

const wchar_t kKeyErrorType[] = L"错误类型";
const wchar_t kKeyErrorMessage[] = L"错误信息";
const wchar_t kKeyErrorPosition[] = L"出错位置";
const wchar_t kKeyErrorLength[] = L"出错长度";
const wchar_t kSqlNotBuilt[] = L"SQL引擎未构建, 无法执行SQL搜索";
const wchar_t kLuaNotBuilt[] = L"Lua脚本引擎未构建, 无法执行Lua搜索";
// The 1000 in the text repeats kRegexLimitHitBudget by hand; change both together.
const wchar_t kRegexBudgetSpent[] =
    L"正则表达式回溯过多, 搜索已停止: 超过1000个名称达到匹配步数上限. 请改写表达式, 避免嵌套的重复(如 (.*.*)*)";

namespace {

uint64_t TickNow() {
#if defined(_WIN32)
  return GetTickCount64();
#else
  return 0;
#endif
}

// ASCII only: a non-ASCII character or a byte of a UTF-8 sequence is no word byte, so it ends a
// word like a blank does.
bool IsWordByte(uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

wchar_t FoldUpper(wchar_t c) { return c >= L'a' && c <= L'z' ? wchar_t(c - 32) : c; }

// text[i..] starts with the ASCII word w (upper case), any case.
bool WordAt(const zem::Text& t, size_t i, const wchar_t* w) {
  // Stops at the terminator of w; a text that ends earlier is no match. What follows the word is
  // not looked at, so callers that need a whole word test that themselves.
  for (size_t k = 0; w[k]; ++k)
    if (i + k >= t.size() || FoldUpper(t[i + k]) != w[k]) return false;
  return true;
}

}  // namespace

// ---- SQL text helpers ----

int32_t SqlNestingTooDeep(const zem::Text& t) {
  // Three separate counts in one pass: open parentheses, NOT words in total, and CASE blocks not
  // yet closed by END.
  int32_t depth = 0, notWords = 0, openCase = 0;
  bool quoted = false;
  const size_t n = t.size();
  for (size_t i = 0; i < n; ++i) {
    const wchar_t c = t[i];
    if (c == L'\'') {
      // A doubled quote inside a literal toggles twice, so the scan is still inside the literal
      // after it: 'it''s (' adds no depth.
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == L'(') {
      // 128 open levels pass, the 129th refuses the text.
      if (++depth > 128) return 1;
    } else if (c == L')') {
      // A stray ")" must not take depth below zero, or it would give later "(" extra room.
      if (depth > 0) --depth;
    }
    const bool wordStart = i == 0 || !IsWordByte(t[i - 1]);
    if ((c == L'N' || c == L'n') && (i <= 2 || wordStart) && WordAt(t, i, L"NOT")) {
      // This count never goes down: the limit is on all NOT words of the text, not on nested ones.
      // The 513th refuses it.
      if (++notWords > 512) return 1;
    }
    // Needs a non-word character or the text's end on both sides, so a column such as CASE_ID
    // opens no block.
    if (wordStart && (c == L'C' || c == L'c') && WordAt(t, i, L"CASE") && (i + 4 >= n || !IsWordByte(t[i + 4]))) {
      if (++openCase > 128) return 1;
    }
    if (wordStart && (c == L'E' || c == L'e') && WordAt(t, i, L"END") && (i + 3 >= n || !IsWordByte(t[i + 3]))) {
      if (openCase > 0) --openCase;
    }
  }
  return 0;
}

// Scans from p to the first place where the piece can end outside quotes and parentheses. In
// "select (1+2) x, y" with p = 7 the comma inside the text at byte 14 ends it, which gives 14 - 7
// = 7 bytes for "(1+2) x".
int32_t SqlErrorTokenLength(const std::string& s, int32_t p) {
  static const char* const kStopWords[] = {"and",   "or",        "order",  "limit",  "offset",
                                           "group", "having",    "union",  "intersect", "except",
                                           "values", "from",     "where",  "select", "with"};
  const int32_t n = int32_t(s.size());
  // A position at or past the end, or a negative one, has no piece, which is the one way to get 0.
  if (p < 0 || p >= n) return 0;
  int32_t depth = 0;
  bool quoted = false;
  int32_t end = n;
  for (int32_t i = p; i < n; ++i) {
    const char c = s[size_t(i)];
    if (c == '\'') {
      quoted = !quoted;
      continue;
    }
    if (quoted) continue;
    if (c == '(') {
      ++depth;
      continue;
    }
    if (c == ')') {
      // This ")" closes a parenthesis opened before p, so it belongs to the surrounding expression
      // and not to the piece.
      if (depth == 0) {
        end = i;
        break;
      }
      --depth;
      continue;
    }
    // Commas, semicolons and stop words inside the piece's own parentheses are part of it, as in
    // "f(a, b)".
    if (depth != 0) continue;
    if (c == ',' || c == ';') {
      end = i;
      break;
    }
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
      bool stop = false;
      for (const char* w : kStopWords) {
        const int32_t len = int32_t(std::char_traits<char>::length(w));
        if (i + 1 + len >= n) continue;  // the word must be followed by one more character
        bool same = true;
        for (int32_t k = 0; k < len && same; ++k) {
          char x = s[size_t(i + 1 + k)];
          if (x >= 'A' && x <= 'Z') x = char(x + 32);
          same = x == w[k];
        }
        // The next byte must end the word: " order by" stops the piece, " order_id" does not.
        if (same && !IsWordByte(uint8_t(s[size_t(i + 1 + len)]))) {
          stop = true;
          break;
        }
      }
      if (stop) {
        end = i;
        break;
      }
    }
  }
  // Only the last blank before a stop word is found above, so earlier blanks of the same run are
  // still in the piece and are cut here.
  while (end > p) {
    const char c = s[size_t(end - 1)];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') break;
    --end;
  }
  // At least one byte even when p stands on a comma or blank, so that an error inside the text has
  // something to mark.
  return std::max(1, end - p);
}

// Makes a pattern that matches the bytes literally: "a.b" becomes "a\.b". Bytes from 0x80 up are
// copied unescaped, which keeps UTF-8 sequences whole.
std::string EscapeRegexLiteral(const char* bytes, size_t length) {
  static const char kMeta[] = "\\.+*?()|[]{}^$#&-~";
  std::string out;
  out.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    // The zero test and the length of sizeof kMeta - 1 both keep a zero byte from counting as a
    // metacharacter.
    if (c < 0x80 && c != 0 && std::char_traits<char>::find(kMeta, sizeof kMeta - 1, char(c))) out.push_back('\\');
    out.push_back(char(c));
  }
  return out;
}

int32_t RegexLooksLikePath(const zem::Text& t) {
  // A character with no special meaning in a pattern, one that can be the edge of a folder or file
  // name.
  auto plain = [](wchar_t c) {
    return c != 0 && !std::wcschr(L"\"$()*+./:<>?[\\]^{|}", c);
  };
  const size_t n = t.size();
  for (size_t i = 0; i + 1 < n;) {
    if (t[i] != L'\\' || t[i + 1] != L'\\') {
      ++i;
      continue;
    }
    if (i >= 2 && t[i - 1] == L':' && t[i - 2] < 128 && std::iswalpha(t[i - 2])) return 1;
    // An escaped backslash followed by another escape, as in \\\d+: a separator with a pattern for
    // the next name.
    if (i + 2 < n && t[i + 2] == L'\\') return 1;
    // Ordinary characters on both sides, as in src\\main. In "a\\.b" the dot follows the pair, so
    // this test fails.
    if (i >= 1 && plain(t[i - 1]) && i + 2 < n && plain(t[i + 2])) return 1;
    // Steps over the whole pair; one step would pair its second backslash with the next character.
    i += 2;
  }
  return 0;
}

// The parser counts characters from 1, callers index bytes from 0: in "文 x" the x is character 3
// but byte 4, as the ideograph takes three bytes.
int32_t SqlCursorByteOffset(const std::string& s, int32_t cursor) {
  // The SQL engine's conversion, whose "no cursor" (-1) the error object gives as 0.
  return std::max(0, rg_Zemlok_SQL::SqlCursorToByteOffset(s, cursor));
}

// ---- Parameters ----

rg_BingHangSouSuoCanShu::rg_BingHangSouSuoCanShu() : startTick(TickNow()) {}

rg_BingHangSouSuoCanShu::~rg_BingHangSouSuoCanShu() { ReleaseCompiled(); }

// Frees the PCRE2 blocks, which this object owns as raw pointers, and drops the compiled queries.
// The Lua object itself stays and only gives up its states. Afterwards MatchDataFor and
// MatchContextFor return null until the next Prepare, so no worker may still be matching.
void rg_BingHangSouSuoCanShu::ReleaseCompiled() {
  for (pcre2_match_data* d : matchData_) pcre2_match_data_free(d);
  matchData_.clear();
  for (pcre2_match_context* c : matchContexts_) pcre2_match_context_free(c);
  matchContexts_.clear();
  regexCode.Reset();
  regexTexts.Clear();
  regexTextsMask = 0;
  contentCode.Reset();
  contentFlag = 0;
  if (lua) lua->ReleaseVms();
  sqlPlan.reset();
  sqlErrorText.clear();
  errorPosition = -1;
  errorLength = 0;
}

// Frees the blocks of an earlier preparation first, so Prepare can run again on the same object.
// Pointers handed out before are then invalid.
void rg_BingHangSouSuoCanShu::AllocateSlots(int32_t count) {
  for (pcre2_match_data* d : matchData_) pcre2_match_data_free(d);
  for (pcre2_match_context* c : matchContexts_) pcre2_match_context_free(c);
  matchData_.assign(size_t(count), nullptr);
  matchContexts_.assign(size_t(count), nullptr);
  for (int32_t i = 0; i < count; ++i) {
    // Room for 100 offset pairs: the whole match and 99 groups.
    matchData_[size_t(i)] = pcre2_match_data_create(100, nullptr);
    pcre2_match_context* c = pcre2_match_context_create(nullptr);
    // Creation returns null when memory runs out, and the setters need a real context.
    if (c) {
      pcre2_set_match_limit(c, kNameMatchLimit);
      pcre2_set_depth_limit(c, kNameDepthLimit);
    }
    matchContexts_[size_t(i)] = c;
  }
}

// With 8 worker slots there are 9 entries: 0 to 7 go to workers, while -1, 8 and anything higher
// give entry 8. Two threads must not match with the same entry at once.
pcre2_real_match_data_8* rg_BingHangSouSuoCanShu::MatchDataFor(int32_t slot) const {
  if (matchData_.empty()) return nullptr;
  // The last slot belongs to the calling (owning) thread, outside the arena.
  if (slot < 0 || slot + 1 >= int32_t(matchData_.size())) slot = int32_t(matchData_.size()) - 1;
  return matchData_[size_t(slot)];
}

pcre2_real_match_context_8* rg_BingHangSouSuoCanShu::MatchContextFor(int32_t slot) const {
  if (matchContexts_.empty()) return nullptr;
  // The same mapping as in MatchDataFor, so a thread gets its data and its context from the same
  // index.
  if (slot < 0 || slot + 1 >= int32_t(matchContexts_.size())) slot = int32_t(matchContexts_.size()) - 1;
  return matchContexts_[size_t(slot)];
}

void rg_BingHangSouSuoCanShu::RefreshHomophoneFlag() {
  if (!settings) {
    homophoneFlag = 0;
    return;
  }
  const int32_t mode = settings->homophoneMode.load();
  // Mode 1 turns homophones on, mode 2 follows homophoneRetry, and other modes turn them off. Mode
  // 2 with the flag still 0 is the case ShouldRetryWithHomophones looks for.
  homophoneFlag = mode == 1 ? 1 : mode == 2 ? (settings->homophoneRetry.load() != 0 ? 1 : 0) : 0;
}

uint32_t rg_BingHangSouSuoCanShu::MatchFlags() const {
  uint32_t flags = settings ? uint32_t(rg_Zemlok_WenJianSouSuo_ShuJuJieGou::SearchSettingsToMatchFlags(*settings))
                            : 0x6Bu;
  // The homophone bit comes from this search's own flag, not from the settings, so a change
  // between passes takes effect without touching the shared settings.
  flags &= ~uint32_t(rg_Zemlok_WenJianSouSuo_ShuJuJieGou::kMatchHomophone);
  if (homophoneFlag) flags |= uint32_t(rg_Zemlok_WenJianSouSuo_ShuJuJieGou::kMatchHomophone);
  return flags;
}

void rg_BingHangSouSuoCanShu::LimitBudgetError(rg_HaXiBiao7* errorObject) const {
  if (!errorObject) return;
  errorObject->SetText(kKeyErrorType, L"正则错误");
  errorObject->SetText(kKeyErrorMessage, kRegexBudgetSpent);
}

int rg_BingHangSouSuoCanShu::IsCancelled() const {
  // Tested before the result, so a spent budget also stops a search that has none. Relaxed order
  // is enough, as the flag guards no other data.
  if (limitBudgetSpent.load(std::memory_order_relaxed)) return 1;
  if (!result) return 0;
  if (result->effective.load() == 0) return 1;
  if (result->cancelContext.is_group_execution_cancelled()) return 1;
  // Cancels by fingerprint, so a cancel meant for one query does not stop a later one with another
  // fingerprint.
  if (result->cancelledFingerprint.load(std::memory_order_relaxed) == fingerprint) return 1;
  // A newer query has replaced the input's fingerprint, which makes this search outdated.
  return fingerprint != result->input.fingerprint.load() ? 1 : 0;
}

tbb::task_group_context* rg_BingHangSouSuoCanShu::ResultContext() const {
  return result ? &result->cancelContext : nullptr;
}

int32_t rg_BingHangSouSuoCanShu::ShouldRetryWithHomophones() const {
  if (homophoneFlag != 0 || searchType != kSearchWildcard || !settings || settings->homophoneMode.load() != 2)
    return 0;
  uint64_t mask = 0;
  zem::ComputeTextFeatureMask(&mask, matchKeyword.c_str(), zem::kEncodingUtf16, L'*', L'?', 0);
  // A keyword without ideographs, such as "report", gets no second pass.
  if (!(mask & zem::kMaskIdeograph)) return 0;
  return IsCancelled() ? 0 : 1;
}

void rg_BingHangSouSuoCanShu::ReportWorkerFaults() const {
  // The exchange reads and clears in one step, so a second call shows nothing new. The fault
  // fields are mutable, which lets this const method clear them.
  if (scopeFault.exchange(0)) zem::ShowErrorOfferUpdate(L"发生错误", L"{3F6A9D20-1C7B-4E85-B2D4-8A0E5C1F7B96}");
  if (nullRowFault.exchange(0))
    zem::ShowMessageBox(L"搜索时遇到空的文件行, 已跳过.", 0x40 /* MB_ICONINFORMATION */, L"信息:");
}

int32_t rg_BingHangSouSuoCanShu::Prepare(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engineObject,
                                         int32_t workerCount, const zem::Text& keywordText, int32_t fp,
                                         EngineResult* owner, rg_WenJianShuJuKu* db, rg_HaXiBiao7* errorObject,
                                         int32_t type, int32_t parallel, int32_t target) {
  ZEM_FUNCTION_TAG(L"{2D7B4E19-6A3C-4F80-9E5D-1B8C3A7F0E42}");
  // 1. Worker slots, and one more for the calling thread.
  engine = engineObject;
  // For example 4 workers and an arena of 16 give 16 slots with parallel 1, else 4. The calling
  // thread's slot is added below.
  int32_t slots = std::max(workerCount, parallel == 1 ? int32_t(zem::EngineArena().max_concurrency()) : 0);
  slots = std::max(slots, 1);
  AllocateSlots(slots + 1);
  // 2. Database and filter conditions.
  database = db;
  if (owner && db) filter = rg_SouSuoShaiXuanTiaoJian::SetFromJson(owner->input, *db);
  else filter = rg_SouSuoShaiXuanTiaoJian();
  scopeFlag = filter.HasScope() ? 1 : 0;
  aliasFlag = db ? db->AliasFlag() : 0;
  aliasLimit = db ? db->RowCount() : 0;
  // 3. Result, keyword, type, settings.
  result = owner;
  keyword = keywordText;
  fingerprint = fp;
  // Resolved before searchType is stored and before the switch, so no later step sees
  // kSearchStages unless the input itself holds it.
  if (type == kSearchStages) type = owner ? owner->input.searchType.load() : kSearchWildcard;
  searchType = type;
  startTick = TickNow();
  settings = owner ? &owner->settings : nullptr;
  // Has to follow the settings and come before the content and regex steps, which read both
  // through MatchFlags.
  RefreshHomophoneFlag();
  // 4. Content condition of name and regex searches.
  contentCode.Reset();
  contentFlag = 0;
  if (!filter.contentText.empty() && (type == kSearchWildcard || type == kSearchRegex)) PrepareContent();
  // 5. SQL state.
  sqlFlag = 0;
  failedFlag = 0;
  sqlErrorText.clear();
  errorPosition = -1;
  errorLength = 0;
  sqlPlan.reset();
  parseTree.Clear();
  const std::string utf8 = zem::Utf16ToUtf8(keyword);
  switch (type) {
    case kSearchSql:
      return PrepareSql(utf8, errorObject);
    case kSearchRegex: {
      // An explicit target wins. Otherwise the pattern decides: 1 matches whole paths, 2 does not.
      if (target == 0) target = RegexLooksLikePath(keyword) ? 1 : 2;
      matchTarget = target;
      fullPath = target == 1 ? 1 : 0;
      return PrepareRegex(utf8, errorObject);
    }
    case kSearchLuaFilter: {
      if (!services || !services->newLua) {
        if (errorObject) {
          errorObject->SetText(kKeyErrorType, L"Lua错误");
          errorObject->SetText(kKeyErrorMessage, kLuaNotBuilt);
        }
        return 0;
      }
      lua = services->newLua();
      if (!lua) return 0;
      LuaPrepareArgs args;
      args.engine = engine;
      args.database = db;
      args.script = keyword;
      // The same count as AllocateSlots got, so the calling thread's slot has a Lua state too.
      args.workerCount = slots + 1;
      args.result = owner && owner->effective.load() ? owner : nullptr;
      args.fingerprint = fp;
      args.raise = parallel;
      args.budgetMs = owner ? owner->input.GetLuaBudget() : 0;
      args.cancel = ResultContext();
      if (lua->Prepare(args, errorObject)) return 1;
      // The host gave no error object: the run still reports why.
      if (errorObject && errorObject->Count() == 0) {
        errorObject->SetText(kKeyErrorType, L"Lua执行错误");
        errorObject->SetText(kKeyErrorMessage, zem::Utf8ToUtf16(lua->FirstError()));
      }
      return 0;
    }
    case kSearchWildcard: {
      matchKeyword = keyword;
      // Runs before the target is chosen, so "src/main" becomes "src\main" and counts as a path.
      // The member keyword keeps the text as typed.
      std::replace(matchKeyword.begin(), matchKeyword.end(), L'/', L'\\');
      if (target == 0) target = matchKeyword.find(L'\\') != zem::Text::npos ? 1 : 2;
      matchTarget = target;
      fullPath = target == 1 ? 1 : 0;
      const std::string bytes = zem::Utf16ToUtf8(matchKeyword);
      const uint16_t orSep = settings ? settings->orSeparator.load() : u'|';
      const uint16_t andSep = settings ? settings->andSeparator.load() : u' ';
      const int32_t trim = settings ? settings->trimSearchWord.load() : 1;
      matcher.Compile(bytes.c_str(), zem::kEncodingUtf8, orSep, andSep, trim, 1);
      if (fullPath) BuildPathPlans(*this);
      return 1;
    }
    default:
      // Nothing to compile for the other types; the target is stored as given, even 0.
      matchTarget = target;
      return 1;
  }
}

void rg_BingHangSouSuoCanShu::PrepareContent() {
  const std::string escaped = EscapeRegexLiteral(filter.contentText.data(), filter.contentText.size());
  // File contents can hold bytes that are not valid UTF-8. With PCRE2_MATCH_INVALID_UTF the match
  // goes on around them instead of ending in an error.
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (!(MatchFlags() & zem::kMatchCaseSensitive)) options |= PCRE2_CASELESS;
  int32_t code = 0;
  size_t offset = 0;
  if (!zem::CompileRegex(contentCode, escaped.c_str(), -1, options, &code, &offset)) return;
  // The result is not needed: without JIT code PCRE2 matches with its interpreter, only slower.
  pcre2_jit_compile(contentCode.get(), PCRE2_JIT_COMPLETE);
  contentFlag = 1;
}

int32_t rg_BingHangSouSuoCanShu::PrepareRegex(const std::string& utf8, rg_HaXiBiao7* errorObject) {
  ZEM_FUNCTION_TAG(L"{7E1A5C38-4B9D-4F26-A0C3-5D8E2B6F1A94}");
  uint32_t options = PCRE2_UTF;
  if (!(MatchFlags() & zem::kMatchCaseSensitive)) options |= PCRE2_CASELESS;
  int32_t code = 0;
  size_t offset = 0;
  if (!zem::CompileRegex(regexCode, utf8.c_str(), -1, options, &code, &offset)) {
    if (errorObject) {
      errorObject->SetText(kKeyErrorType, L"正则错误");
      errorObject->SetText(kKeyErrorMessage, zem::Pcre2ErrorText(code));
      // Counts bytes of the UTF-8 pattern, not characters of the keyword.
      errorObject->SetInt(kKeyErrorPosition, int32_t(offset));
    }
    return 0;
  }
  pcre2_jit_compile(regexCode.get(), PCRE2_JIT_COMPLETE);
  // Takes the options of the compiled pattern, so both agree on case. The mask below is made from
  // these texts and has to follow.
  regexTexts.Build(utf8.c_str(), -1, options);
  regexTextsMask = zem::db::NameMaskOfTexts(regexTexts.Texts());
  return 1;
}

int32_t rg_BingHangSouSuoCanShu::PrepareSql(const std::string& utf8, rg_HaXiBiao7* errorObject) {
  ZEM_FUNCTION_TAG(L"{0B9C6E27-3F5A-4D18-8C72-E4A1D9B3F056}");
  sqlFlag = 1;
  if (SqlNestingTooDeep(keyword)) {
    failedFlag = 1;
    sqlErrorText = "SQL嵌套过深, 已拒绝解析";
    errorPosition = -1;
  } else {
    PgQueryParseResult parsed{};
    std::string refusal;
    const int ok = rg_Zemlok_SQL::ParsePgSqlToJson(parsed, utf8, parseTree, &refusal);
    if (!ok) {
      failedFlag = 1;
      if (parsed.error) {
        // The parser's message and cursor live in parsed, so they are copied before it is freed
        // below.
        errorPosition = SqlCursorByteOffset(utf8, parsed.error->cursorpos);
        sqlErrorText = parsed.error->message && *parsed.error->message ? parsed.error->message : "PG SQL解析失败";
      } else if (!refusal.empty()) {
        sqlErrorText = refusal;
        errorPosition = -1;
      } else {
        sqlErrorText = "PG SQL解析失败";
        // Position 0, unlike -1, gets a length further down, so the error marks the first piece of
        // the text.
        errorPosition = 0;
      }
    }
    pg_query_free_parse_result(parsed);
    if (ok) {
      // Reached only after a good parse: a syntax error is reported as such even when there is no
      // SQL engine.
      if (!services || !services->sql) {
        failedFlag = 1;
        sqlErrorText = zem::Utf16ToUtf8(kSqlNotBuilt);
        errorPosition = -1;
      } else {
        std::string text;
        int32_t position = -1;
        std::unique_ptr<SqlPlan> plan;
        if (!services->sql->Compile(parseTree, *this, &plan, &text, &position)) {
          failedFlag = 1;
          sqlErrorText = text;
          // Stays -1 when the compiler gives no position, and then errorLength stays 0.
          errorPosition = position;
        } else if (!plan || !plan->compiled || plan->inError) {
          failedFlag = 1;
          sqlErrorText = "PG SQL向量执行计划编译失败";
          errorPosition = -1;
        } else {
          // The plan is stored only on full success; after a failure sqlPlan is still null from
          // the reset in Prepare.
          sqlPlan = std::move(plan);
        }
      }
    }
  }
  if (!failedFlag) return 1;
  if (errorPosition >= 0) errorLength = SqlErrorTokenLength(utf8, errorPosition);
  if (errorObject) {
    errorObject->SetText(kKeyErrorType, L"SQL错误");
    errorObject->SetText(kKeyErrorMessage,
                         sqlErrorText.empty() ? zem::Text(L"PG SQL不支持或编译失败") : zem::Utf8ToUtf16(sqlErrorText));
    errorObject->SetInt(kKeyErrorPosition, errorPosition);
    errorObject->SetInt(kKeyErrorLength, errorLength);
  }
  return 0;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
