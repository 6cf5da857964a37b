// Search input manager: storing a query and the highlight pieces of the
// four query kinds (wildcard words, regular expression, SQL literals, and
// the stages of a stage list, read through the stage-list parser).
#include "engine/search/query/input_manager.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <memory>
#include <mutex>
#include <vector>

#include "engine/foundation/crash/function_stack.h"
#include "engine/search/engine.h"
#include "engine/search/result_registry.h"
#include "engine/search/query/stage_list.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/text_condition.h"
#include "engine/textkit/text/wildcard.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

namespace {

// A highlight pattern compiled once (JIT) with the search's match limits,
// shared by every caller that highlights with it.
struct HighlightPattern {
  pcre2_code* code = nullptr;
  pcre2_match_context* context = nullptr;
  HighlightPattern() = default;
  HighlightPattern(const HighlightPattern&) = delete;
  HighlightPattern& operator=(const HighlightPattern&) = delete;
  ~HighlightPattern() {
    if (context) pcre2_match_context_free(context);
    if (code) pcre2_code_free(code);
  }
};

// The patterns highlighted last (the painted rows of a window ask for the
// same pattern over and over); null when the pattern does not compile.
std::shared_ptr<const HighlightPattern> CompiledHighlightPattern(const zem::Text& pattern, uint32_t options) {
  constexpr size_t kKept = 8;
  struct Entry {
    zem::Text pattern;
    uint32_t options;
    std::shared_ptr<const HighlightPattern> compiled;
  };
  static std::mutex mutex;
  static std::vector<Entry> kept;
  {
    std::lock_guard<std::mutex> g(mutex);
    for (const Entry& e : kept)
      if (e.options == options && e.pattern == pattern) return e.compiled;
  }
  auto made = std::make_shared<HighlightPattern>();
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  made->code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.c_str()), pattern.size(), options, &errorCode,
                             &errorOffset, nullptr);
  if (made->code) {
    pcre2_jit_compile(made->code, PCRE2_JIT_COMPLETE);  // the interpreter serves when JIT is unavailable
    made->context = pcre2_match_context_create(nullptr);
    if (made->context) {
      pcre2_set_match_limit(made->context, kNameMatchLimit);
      pcre2_set_depth_limit(made->context, kNameDepthLimit);
    }
  }
  std::shared_ptr<const HighlightPattern> compiled = made->code && made->context ? std::move(made) : nullptr;
  std::lock_guard<std::mutex> g(mutex);
  if (kept.size() >= kKept) kept.erase(kept.begin());
  kept.push_back({pattern, options, compiled});
  return compiled;
}

bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool IsWordChar(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'_';
}

bool EqualsNoCase(const zem::Text& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    wchar_t x = a[i], y = b[i];
    if (x >= L'a' && x <= L'z') x = wchar_t(x - 32);
    if (y >= L'a' && y <= L'z') y = wchar_t(y - 32);
    if (x != y) return false;
  }
  return i == a.size() && b[i] == 0;
}

void AddWildcardFind(const zem::Text& text, const zem::Text& piece, uint32_t flags, zem::TextArray& out) {
  if (piece.empty() || text.empty()) return;
  zem::Text found;
  if (zem::FindWildcardMatch(&found, text.c_str(), piece.c_str(), flags, nullptr) && !found.empty())
    out.push_back(found);
}

}  // namespace

// ---- Storing a query ----

int32_t rg_SouSuoShuRuGuanLiQi::SetQuery(const zem::Text& keyword, int32_t type, const zem::Text* filterJson) {
  ZEM_FUNCTION_TAG(L"{6B1C2E47-3D0A-4F6E-9C4B-1E8A7D2F5B30}");
  if (!result_ || result_->effective.load() == 0) return 0;
  result_->cancelContext.cancel_group_execution();
  int32_t fresh = 0;
  {
    std::lock_guard<std::mutex> g(mutex_);
    keyword_ = keyword;
    filter_.Clear();
    if (filterJson && !filterJson->empty() && !filter_.Parse(*filterJson, 0, nullptr)) filter_.Clear();
    searchType.store(type);
    fresh = fingerprint.fetch_add(1) + 1;
  }
  if (engine_) engine_->pendingSearchCount.fetch_add(1);
  return fresh;
}

zem::Text rg_SouSuoShuRuGuanLiQi::GetKeyword() const {
  std::lock_guard<std::mutex> g(mutex_);
  return keyword_;
}

int32_t rg_SouSuoShuRuGuanLiQi::IsKeywordEmpty() const {
  std::lock_guard<std::mutex> g(mutex_);
  return keyword_.empty() ? 1 : 0;
}

int32_t rg_SouSuoShuRuGuanLiQi::GetLuaBudget() const {
  std::lock_guard<std::mutex> g(mutex_);
  auto& filter = const_cast<rg_TolvarMoKuai_json::rg_HaXiBiao7&>(filter_);
  if (filter.Count() == 0) return 0;
  const int32_t budget = filter.GetInt(L"Lua时间预算毫秒");
  return budget < 0 ? 0 : budget;
}

void rg_SouSuoShuRuGuanLiQi::CopyFilter(rg_TolvarMoKuai_json::rg_HaXiBiao7& out) const {
  std::lock_guard<std::mutex> g(mutex_);
  out.Clear();
  // An owned copy, made while the mutex keeps a new query from freeing the
  // filter (a wrapper copy would only alias it).
  auto& filter = const_cast<rg_TolvarMoKuai_json::rg_HaXiBiao7&>(filter_);
  if (filter.Count() > 0) out.LoadBinary(filter.ToBinary());
}

zem::TextArray rg_SouSuoShuRuGuanLiQi::GetMatchKeywords(const zem::Text& text) const {
  ZEM_FUNCTION_TAG(L"{0E4F8A21-7C3B-4D59-B6E2-9A1D3C5F7E08}");
  zem::TextArray out;
  const zem::Text keyword = GetKeyword();
  const int32_t type = searchType.load();
  static const rg_SouSuoSheZhi4 kDefaults;
  const rg_SouSuoSheZhi4& settings = result_ ? result_->settings : kDefaults;
  switch (type) {
    case -2: {
      // Each wildcard, regex and SQL stage with its keyword and target; a
      // faulty list highlights the stages read before its fault.
      std::vector<rg_DuoChongSouSuoJieDuan> stages;
      ParseStageList(keyword, stages, nullptr);
      for (const rg_DuoChongSouSuoJieDuan& stage : stages) {
        if (stage.mode == 0) HighlightWildcard(settings, text, stage.keyword, stage.matchTarget, out);
        else if (stage.mode == 1) HighlightRegex(settings, text, stage.keyword, stage.matchTarget, out);
        else if (stage.mode == 2) HighlightSql(settings, text, stage.keyword, out);
      }
      break;
    }
    case -4:
    case -3:
      break;  // Lua source is no pattern of the name: nothing to highlight
    case 2:
      HighlightSql(settings, text, keyword, out);
      break;
    case 1:
      HighlightRegex(settings, text, keyword, kTargetAuto, out);
      break;
    default:
      HighlightWildcard(settings, text, keyword, kTargetAuto, out);
      break;
  }
  return out;
}

// ---- Highlighting ----

zem::Text NamePartForTarget(const zem::Text& text, int32_t target) {
  const size_t slash = text.rfind(L'\\');
  zem::Text name = slash == zem::Text::npos ? text : text.substr(slash + 1);
  if (target == kTargetStem) {
    const size_t dot = name.rfind(L'.');
    if (dot != zem::Text::npos) name.resize(dot);
  } else if (target == kTargetExtension) {
    const size_t dot = name.rfind(L'.');
    name = dot == zem::Text::npos ? zem::Text() : name.substr(dot + 1);
  }
  return name;
}

uint32_t HighlightFlagsForText(const rg_SouSuoSheZhi4& settings, const zem::Text& text) {
  uint32_t flags = uint32_t(rg_Zemlok_WenJianSouSuo_ShuJuJieGou::SearchSettingsToMatchFlags(settings));
  if (rg_WenBenTiaoJian_TongPeiFu::IsPreferredExecutableName(text.c_str(), int64_t(text.size()) * 2,
                                                              zem::kEncodingUtf16) != 1)
    flags &= ~uint32_t(zem::kMatchAbbreviation);
  return flags;
}

void HighlightWildcardTerms(const rg_SouSuoSheZhi4& settings, const zem::Text& text, const zem::Text& keyword,
                            zem::TextArray& out) {
  if (keyword.empty() || text.empty()) return;
  rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi matcher;
  if (matcher.Compile(keyword.c_str(), zem::kEncodingUtf16, settings.orSeparator.load(),
                      settings.andSeparator.load(), settings.trimSearchWord.load(), 1) <= 0)
    return;
  const uint32_t flags = HighlightFlagsForText(settings, text);
  // The first group all of whose terms occur in the text (a term may match
  // anywhere in a shown name, as the name search matches it).
  for (int32_t g = 0; g < matcher.GroupCount(); ++g) {
    zem::TextArray terms;
    matcher.GetGroupTerms(g, terms);
    bool all = !terms.empty();
    for (const zem::Text& term : terms)
      if (!zem::WildcardMatchUtf16(text.c_str(), (L"*" + term + L"*").c_str(), flags, nullptr, 0, 0)) {
        all = false;
        break;
      }
    if (!all) continue;
    for (const zem::Text& term : terms) {
      size_t start = 0;
      for (size_t i = 0; i <= term.size(); ++i) {
        if (i < term.size() && term[i] != L'*') continue;
        AddWildcardFind(text, term.substr(start, i - start), flags, out);
        start = i + 1;
      }
    }
    return;
  }
}

void HighlightWildcard(const rg_SouSuoSheZhi4& settings, const zem::Text& text, const zem::Text& keywordIn,
                       int32_t target, zem::TextArray& out) {
  zem::Text keyword = keywordIn;
  for (wchar_t& c : keyword)
    if (c == L'/') c = L'\\';
  if (target == kTargetStem || target == kTargetExtension) {
    HighlightWildcardTerms(settings, NamePartForTarget(text, target), keyword, out);
    return;
  }
  size_t split = zem::Text::npos;
  bool quoted = false;
  for (size_t i = 0; i < keyword.size(); ++i) {
    if (keyword[i] == L'"') quoted = !quoted;
    else if (keyword[i] == L'\\' && !quoted) split = i;
  }
  if (split == zem::Text::npos) {
    HighlightWildcardTerms(settings, text, keyword, out);
    return;
  }
  const zem::Text before = keyword.substr(0, split), after = keyword.substr(split + 1);
  if (!before.empty()) HighlightWildcardTerms(settings, text, before, out);
  if (!after.empty()) HighlightWildcardTerms(settings, text, after, out);
}

void HighlightRegex(const rg_SouSuoSheZhi4& settings, const zem::Text& textIn, const zem::Text& pattern,
                    int32_t target, zem::TextArray& out) {
  if (pattern.empty()) return;
  const zem::Text text =
      (target == kTargetStem || target == kTargetExtension) ? NamePartForTarget(textIn, target) : textIn;
  // As the search compiles it (UTF, caseless unless case counts); texts of
  // the host may hold broken UTF-16.
  uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  if (!(uint32_t(settings.matchFlags.load()) & zem::kMatchCaseSensitive)) options |= PCRE2_CASELESS;
  const std::shared_ptr<const HighlightPattern> compiled = CompiledHighlightPattern(pattern, options);
  if (!compiled) return;
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
  if (!data) return;
  const PCRE2_SIZE length = text.size();
  PCRE2_SIZE offset = 0;
  while (offset <= length) {
    // A match-limit hit ends the text's highlighting, as it is no match for the search.
    const int rc = pcre2_match(compiled->code, reinterpret_cast<PCRE2_SPTR>(text.c_str()), length, offset, 0, data,
                               compiled->context);
    if (rc < 0) break;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    const PCRE2_SIZE begin = ovector[0], end = ovector[1];
    if (end > begin) out.push_back(text.substr(begin, end - begin));
    offset = end > begin ? end : end + 1;
    // Past an empty match: never into the middle of a surrogate pair.
    if (end == begin && offset < length && IsLowSurrogate(text[offset]) && IsHighSurrogate(text[offset - 1]))
      ++offset;
  }
  pcre2_match_data_free(data);
}

void HighlightSql(const rg_SouSuoSheZhi4& settings, const zem::Text& text, const zem::Text& sql,
                  zem::TextArray& out) {
  if (text.empty() || sql.empty()) return;
  const uint32_t flags = uint32_t(rg_Zemlok_WenJianSouSuo_ShuJuJieGou::SearchSettingsToMatchFlags(settings));
  zem::Text token;
  // Blanks keep the token but end a word: the next letter starts a new one.
  bool inWord = false;
  const size_t n = sql.size();
  size_t i = 0;
  while (i < n) {
    const wchar_t c = sql[i];
    const bool wordChar = IsWordChar(c);
    if (!wordChar) inWord = false;
    if (wordChar) {
      if (inWord && !token.empty() && IsWordChar(token[0])) token += c;
      else token.assign(1, c);
      inWord = true;
      ++i;
    } else if (c == L'~') {
      token = token == L"~" ? zem::Text(L"~~") : zem::Text(L"~");
      ++i;
    } else if (c == L'*' && !token.empty() && token[0] == L'~' && token.back() != L'*') {
      token += c;
      ++i;
    } else if (c == L'-' && i + 1 < n && sql[i + 1] == L'-') {
      while (i < n && sql[i] != L'\n') ++i;
    } else if (c == L'/' && i + 1 < n && sql[i + 1] == L'*') {
      const size_t close = sql.find(L"*/", i + 2);
      i = close == zem::Text::npos ? n : close + 2;
    } else if (c == L'\t' || c == L'\n' || c == L'\r' || c == L' ') {
      ++i;
    } else if (c == L'\'') {
      zem::Text literal;
      ++i;
      while (i < n) {
        if (sql[i] == L'\'') {
          if (i + 1 < n && sql[i + 1] == L'\'') {
            literal += L'\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        literal += sql[i++];
      }
      if (token == L"~" || token == L"~*") {
        HighlightRegex(settings, text, literal, kTargetAuto, out);
      } else if (token == L"~~" || token == L"~~*" || EqualsNoCase(token, L"LIKE") || EqualsNoCase(token, L"ILIKE")) {
        size_t start = 0;
        for (size_t k = 0; k <= literal.size(); ++k) {
          if (k < literal.size() && literal[k] != L'%' && literal[k] != L'_') continue;
          AddWildcardFind(text, literal.substr(start, k - start), flags, out);
          start = k + 1;
        }
      } else {
        AddWildcardFind(text, literal, flags, out);
      }
      token.clear();
    } else {
      token.clear();
      ++i;
    }
  }
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
