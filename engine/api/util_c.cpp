// Utilities that need no engine: size and time texts, wildcard matching
// with the matched pieces, and the built-in query guides.
#include <cmath>
#include <mutex>
#include <string>

#include "engine/api/api_frame.h"
#include "engine/database/rows/data_classes.h"
#include "engine/foundation/json/json.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/include/zemlok.h"
#include "engine/textkit/files/shell_icons.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/pinyin.h"
#include "engine/textkit/text/text_condition.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/textkit/text/wildcard.h"
#include "engine/foundation/time/timers.h"

using namespace rg_Zemlok_API;

namespace {

// Gives C callers text formatting, wildcard matching and guide texts without an engine handle.
// Every entry point runs its body inside Guarded, whose fallback is empty text or 0, the same
// value that rejected input gives. Computed texts are returned through ToUtf8Buffer, while guides
// are pointers into static strings filled on first use. The extended matcher goes further than a
// yes or no: it finds the matching group of terms, then locates each literal piece in the name.
constexpr int64_t kUnixEpochIn1601Seconds = 11644473600LL;

// RCDATA numbers of guides 0-3.
constexpr int kGuideResources[4] = {502, 501, 503, 504};

// The first caller loads all four guides and concurrent callers wait for it. A resource that fails
// to load leaves its string empty and is not tried again. The strings do not change afterwards, so
// pointers into them stay valid between calls.
const std::string* Guides() {
  static std::string guides[4];
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i < 4; ++i) {
      const uint8_t* data = nullptr;
      size_t size = 0;
      if (zem::LoadEngineResource(kGuideResources[i], &data, &size) && data)
        guides[i].assign(reinterpret_cast<const char*>(data), size);
    }
  });
  return guides;
}

}  // namespace

ZEM_API const char* ZEM_CALL zem_util_FormatFileSize(int64_t size) {
  return Guarded<const char*>(kEmptyText, [&]() -> const char* {
    ThrowIfInjected("util");
    // Only -1 stands for no size; 0 and other values go to the formatter.
    if (size == -1) return kEmptyText;
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(tolvar_file::FormatFileSize(size));
  });
}

// Zero gives empty text, so the exact Unix epoch cannot be shown. Other times round down to whole
// seconds, also before 1970: -1 and -1000 both become second -1, and -1001 becomes -2.
ZEM_API const char* ZEM_CALL zem_util_FormatTimestamp(int64_t timeInMilliseconds) {
  return Guarded<const char*>(kEmptyText, [&]() -> const char* {
    ThrowIfInjected("util");
    if (timeInMilliseconds == 0) return kEmptyText;
    // Through the database's own conversion, so the text agrees with the
    // dates the list shows (its bias includes daylight time while in force).
    const int64_t seconds = timeInMilliseconds >= 0 ? timeInMilliseconds / 1000 : -((999 - timeInMilliseconds) / 1000);
    // The date is a double counting days, so a whole second may land slightly below its true
    // value. Adding half a millisecond keeps such a value from showing as the second before.
    const double date = rg_Zemlok_ShuJuKu::FileTime40ToOleDate(seconds + kUnixEpochIn1601Seconds) + 0.0005 / 86400.0;
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(
        zem::FormatDateTimeText(date, L"{年}-{月}-{日} {时}:{分}:{秒}"));
  });
}

ZEM_API int ZEM_CALL zem_util_WildcardMatch(const char* text, const char* pattern, int flags, float* scoreOrNull) {
  return Guarded(0, [&] {
    ApiTag t(L"zem_util_WildcardMatch", "util");
    // A null argument counts as no match, and the score is left unwritten.
    if (!text || !pattern) return 0;
    return zem::WildcardMatchUtf8(text, pattern, uint32_t(flags), scoreOrNull, 0, 0) ? 1 : 0;
  });
}

// Returns the matched pieces as JSON array text. Null input, words that do not compile and a name
// that does not match all give empty text instead.
ZEM_API const char* ZEM_CALL zem_util_WildcardMatchEX(const char* text, const char* searchWords, int flags,
                                                      float* scoreOrNull) {
  return Guarded<const char*>(kEmptyText, [&]() -> const char* {
    ApiTag t(L"zem_util_WildcardMatchEX", "util");
    if (!text || !searchWords) return kEmptyText;
    const zem::Text name = zem::Utf8ToUtf16(text);
    const zem::Text words = zem::Utf8ToUtf16(searchWords);
    rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi matcher;
    if (matcher.Compile(words.c_str(), zem::kEncodingUtf16, u'|', u' ', 1, 1) <= 0) return kEmptyText;
    const uint64_t mask = zem::ComputeTextFeatureMask(nullptr, name.c_str(), zem::kEncodingUtf16, u'*', u'?', 0);
    // The length is in bytes, two per UTF-16 unit, so a name of 3 units passes 6.
    const int32_t group = matcher.Match(0, name.c_str(), int64_t(name.size() * 2), mask, uint32_t(flags), scoreOrNull);
    if (group < 0) return kEmptyText;
    zem::TextArray terms;
    matcher.GetGroupTerms(group, terms);
    rg_TolvarMoKuai_json::rg_ShuZuLei3 pieces;
    pieces.EnsureStorage();
    for (const zem::Text& term : terms) {
      size_t start = 0;
      // Runs one step past the end so the last piece is closed like the others: "ab*c" yields "ab"
      // at i = 2 and "c" at i = 4. Leading, trailing or doubled stars produce empty pieces, which
      // are skipped.
      for (size_t i = 0; i <= term.size(); ++i) {
        if (i < term.size() && term[i] != L'*') continue;
        const zem::Text piece = term.substr(start, i - start);
        start = i + 1;
        if (piece.empty()) continue;
        zem::Text found;
        // Each search starts again from the beginning of the name, so pieces are located
        // independently of one another. What is collected is the text found, and a piece without a
        // hit is left out.
        if (zem::FindWildcardMatch(&found, name.c_str(), piece.c_str(), uint32_t(flags), nullptr))
          pieces.AppendText(found);
      }
    }
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(pieces.ToText(0));
  });
}

ZEM_API const char* ZEM_CALL zem_Query_GetPrompt(int guideNumber) {
  return Guarded<const char*>(kEmptyText, [&]() -> const char* {
    if (guideNumber < 0 || guideNumber > 3) return kEmptyText;
    // The pointer belongs to the static table, so the caller must not free it.
    return Guides()[guideNumber].c_str();
  });
}
