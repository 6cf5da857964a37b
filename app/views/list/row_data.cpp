// Row data: which file a row shows, its cached display facts (checked against
// the file id on every hit), highlight runs, snippets, statistics text and
// reference-counted icons. Both caches are bounded and emptied whole.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/ui/draw_helpers.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/shorthands.h"
#include "app/views/view_services.h"
#include "app/views/views.h"

namespace {

ZemImageRef* DefaultDecode(const void* bytes, int32_t count) { return ZemDecodeImageCur(bytes, count); }
ZemImageRef* (*g_decode)(const void*, int32_t) = DefaultDecode;

void ReleaseIcon(ZemImageRef* image) { ZemBitmapRelease(image); }

ZemRowDataTimes g_times;

// The pending icon decoded in the frame in progress (one reference).
struct PendingInFrame {
  bool open = false;
  std::string bytes;
  ZemImageRef* bitmap = nullptr;
};
PendingInFrame g_pending;

void ForgetPending() {
  if (g_pending.bitmap) ZemBitmapRelease(g_pending.bitmap);
  g_pending.bitmap = nullptr;
  g_pending.bytes.clear();
}

ZemImageRef* PendingIcon(const char* bytes, int32_t length) {
  if (!g_pending.open) return g_decode(bytes, length);
  if (g_pending.bitmap && g_pending.bytes.size() == static_cast<size_t>(length) &&
      g_pending.bytes.compare(0, g_pending.bytes.size(), bytes, length) == 0)
    return ZemBitmapAddRef(g_pending.bitmap);
  ZemImageRef* image = g_decode(bytes, length);
  if (!image) return nullptr;
  ForgetPending();
  g_pending.bytes.assign(bytes, static_cast<size_t>(length));
  g_pending.bitmap = ZemBitmapAddRef(image);
  return image;
}

// A bitmap the icon cache already holds for these bytes (one more reference),
// or null: decoding costs a millisecond or two under Wine, and a page of
// one type's rows shows one icon.
ZemImageRef* KnownIcon(ZemListViewState* s, uint64_t hash, const char* bytes, int32_t length) {
  auto same = s->decodedIcons.find(hash);
  if (same == s->decodedIcons.end()) return nullptr;
  for (const ZemDecodedIcon& d : same->second) {
    if (d.bytes.size() != static_cast<size_t>(length) || d.bytes.compare(0, d.bytes.size(), bytes, length) != 0)
      continue;
    auto held = s->iconCache.find(d.holder);
    if (held != s->iconCache.end() && held->second.get() == d.bitmap) return ZemBitmapAddRef(held->second.get());
  }
  return nullptr;
}

// Drops a placeholder entry of the cache and the record of its decode.
void ForgetStandIn(ZemListViewState* s, int64_t key) {
  auto standIn = s->standInIcons.find(key);
  if (standIn == s->standInIcons.end()) return;
  auto same = s->decodedIcons.find(standIn->second.hash);
  if (same != s->decodedIcons.end()) {
    auto& list = same->second;
    list.erase(std::remove_if(list.begin(), list.end(), [key](const ZemDecodedIcon& d) { return d.holder == key; }),
               list.end());
    if (list.empty()) s->decodedIcons.erase(same);
  }
  s->iconCache.erase(key);
  s->standInIcons.erase(standIn);
}

uint64_t BytesHash(const char* bytes, int32_t length) {
  uint64_t hash = 1469598103934665603ull;
  for (int32_t i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(bytes[i])) * 1099511628211ull;
  return hash;
}

double NowMs() {
  LARGE_INTEGER f, t;
  QueryPerformanceFrequency(&f);
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

// Adds the time of one miss to its count while the debug log is on.
struct MissTimer {
  MissTimer(int32_t* count, double* ms) : count(count), ms(ms), start(ZemDebugLogEnabled() ? NowMs() : -1) {}
  ~MissTimer() {
    if (start < 0) return;
    ++*count;
    *ms += NowMs() - start;
  }
  int32_t* count;
  double* ms;
  double start;
};

std::vector<std::wstring> StringArray(const picojson::object& o, const char* key) {
  std::vector<std::wstring> out;
  auto it = o.find(key);
  if (it == o.end() || !it->second.is<picojson::array>()) return out;
  for (const picojson::value& e : it->second.get<picojson::array>()) {
    if (e.is<std::string>()) out.push_back(ZemUtf8ToWide(e.get<std::string>()));
  }
  return out;
}

std::wstring Decimal(int64_t v) {
  char buf[32];
  // Our own digits: msvcrt's printf is not trusted with 64-bit formats.
  bool negative = v < 0;
  uint64_t u = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  int i = 31;
  buf[i] = 0;
  do {
    buf[--i] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u);
  if (negative) buf[--i] = '-';
  return std::wstring(buf + i, buf + 31);
}

}  // namespace

void ZemSetViewsImageDecoder(ZemImageRef* (*decode)(const void*, int32_t)) {
  g_decode = decode ? decode : DefaultDecode;
}

int32_t ZemRowFileId(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result || row < 0) return -1;
  if (w->listView.aggregate.aggregate) {
    ZemTreeRowRef ref = ZemGroupRowRef(row);
    return ref.kind == 2 ? ref.fileId : -1;
  }
  return E().result_GetFileId(w->result, row);
}

ZemRowDetails* ZemGetRowDetails(int32_t row) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return nullptr;
  return ZemGetRowDetailsFor(row, ZemRowFileId(row));
}

ZemMatchKeywords ZemParseMatchKeywords(const char* text) {
  ZemMatchKeywords out;
  if (!text || std::char_traits<char>::length(text) <= 2) return out;
  std::string error;
  picojson::value v = ZemParseJson(text, &error);
  if (!error.empty() || !v.is<picojson::object>()) return out;
  const picojson::object& o = v.get<picojson::object>();
  out.nameWords = StringArray(o, "文件名");
  out.folderWords = StringArray(o, "文件夹");
  out.aliasWords = StringArray(o, "别名");
  return out;
}

std::vector<ZemTextRun> ZemHighlightRuns(const std::wstring& text, const std::vector<std::wstring>& words) {
  std::vector<ZemTextRun> runs;
  if (text.empty()) return runs;
  std::vector<bool> marked(text.size(), false);
  for (const std::wstring& word : words) {
    if (word.empty()) continue;
    for (size_t at = text.find(word); at != std::wstring::npos; at = text.find(word, at + word.size())) {
      std::fill(marked.begin() + static_cast<ptrdiff_t>(at),
                marked.begin() + static_cast<ptrdiff_t>(at + word.size()), true);
    }
  }
  size_t start = 0;
  for (size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || marked[i] != marked[start]) {
      runs.push_back({text.substr(start, i - start), static_cast<bool>(marked[start])});
      start = i;
    }
  }
  return runs;
}

int32_t ZemUtf8OffsetToUtf16(const std::string& text, int32_t n) {
  int32_t units = 0;
  size_t i = 0;
  while (static_cast<int64_t>(i) < n && i < text.size()) {
    unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      i += 1;
      units += 1;
    } else if (b <= 0xDF) {
      i += 2;
      units += 1;
    } else if (b <= 0xEF) {
      i += 3;
      units += 1;
    } else {
      i += 4;
      units += 2;
    }
  }
  return units;
}

void ZemFillSnippet(ZemRowDetails& d) {
  ZemSearchWindow* w = Win();
  if (!w) return;
  std::shared_ptr<const ZemSnippet> snippet;
  {
    std::lock_guard<std::mutex> lock(w->shared->snippetLock);
    auto it = w->shared->snippets.find(d.fileId);
    if (it != w->shared->snippets.end()) snippet = it->second;
  }
  if (!snippet || snippet->text.empty()) return;
  std::wstring text = ZemUtf8ToWide(snippet->text);
  d.snippetLine = snippet->line;
  if (snippet->keywordLength < 1 || snippet->keywordOffset < 0) {
    d.snippetRuns.push_back({text, false});
    return;
  }
  int32_t len = static_cast<int32_t>(text.size());
  int64_t endByte = static_cast<int64_t>(snippet->keywordOffset) + snippet->keywordLength;
  int32_t f = ZemUtf8OffsetToUtf16(snippet->text, snippet->keywordOffset);
  int32_t g = ZemUtf8OffsetToUtf16(snippet->text, static_cast<int32_t>(std::min<int64_t>(endByte, INT32_MAX)));
  f = std::min(f, len);
  int32_t h = f <= g && g <= len ? g : len;
  if (f > 0) d.snippetRuns.push_back({text.substr(0, static_cast<size_t>(f)), false});
  // An offset past the text highlights nothing (no empty highlighted run).
  if (h > f) d.snippetRuns.push_back({text.substr(static_cast<size_t>(f), static_cast<size_t>(h - f)), true});
  if (h < len) d.snippetRuns.push_back({text.substr(static_cast<size_t>(h)), false});
}

std::wstring ZemStatsText(zem_result* result, int32_t fileId, const std::vector<std::wstring>& sizeLabels) {
  std::wstring out;
  if (!result) return out;
  const char* keys = E().result_GetLuaKeyArray(result);
  std::string error;
  picojson::value v = ZemParseJson(keys ? keys : "", &error);
  if (!error.empty() || !v.is<picojson::array>()) return out;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (!e.is<picojson::object>()) continue;
    const picojson::object& o = e.get<picojson::object>();
    auto key = o.find("主键");
    if (key == o.end() || !key->second.is<std::string>() || key->second.get<std::string>().empty()) continue;
    const std::string& k = key->second.get<std::string>();
    if (!E().result_IsLuaValueWritten(result, k.c_str(), fileId)) continue;
    std::wstring label = ZemUtf8ToWide(k);
    std::wstring value;
    auto type = o.find("类型");
    bool numeric = type == o.end() || !type->second.is<std::string>() || type->second.get<std::string>() == "数值";
    if (std::find(sizeLabels.begin(), sizeLabels.end(), label) != sizeLabels.end()) {
      value = ZemUtf8ToWide(E().util_FormatFileSize(E().result_GetLuaNumber(result, k.c_str(), fileId)));
    } else if (numeric) {
      value = Decimal(E().result_GetLuaNumber(result, k.c_str(), fileId));
    } else {
      value = ZemUtf8ToWide(E().result_GetLuaText(result, k.c_str(), fileId));
    }
    if (!out.empty()) out += L' ';
    out += label + L":" + value;
  }
  return out;
}

ZemRowDetails* ZemGetRowDetailsFor(int32_t row, int32_t fileId) {
  ZemSearchWindow* w = Win();
  if (!w) return nullptr;
  ZemListViewState& s = w->listView;
  auto hit = s.rowDetailsCache.find(row);
  if (hit != s.rowDetailsCache.end()) {
    ZemRowDetails& d = hit->second;
    if (d.fileId == fileId || fileId == -1) {
      if (d.snippetPending) {
        size_t before = d.snippetRuns.size();
        ZemFillSnippet(d);
        if (d.snippetRuns.size() > before) {
          d.snippetPending = false;
          d.snippetLayout = ZemSnippetLayout();
        } else if (!w->shared->searching.load()) {
          d.snippetPending = false;  // the search is over: no snippet is coming
        }
      }
      return &d;
    }
    s.rowDetailsCache.erase(hit);
  }
  auto enter = [&](ZemRowDetails&& d) -> ZemRowDetails* {
    if (s.rowDetailsCache.size() >= kZemRowDetailsCacheMax) s.rowDetailsCache.clear();
    return &(s.rowDetailsCache[row] = std::move(d));
  };
  bool aggregate = s.aggregate.aggregate;
  if (aggregate && w->result) {
    ZemGroupRowInfo info;
    if (ZemGroupRowLookup(row, &info) && info.offset == 0) {
      ZemRowDetails d;
      ZemGroupRowDetails(d, info.group);
      d.nameRuns = {{d.name, false}};
      return enter(std::move(d));
    }
  }
  zem_engine* engine = ZemViewsEngineHandle();
  if (!w->result || !engine || fileId < 0) return nullptr;
  const MissTimer timed(&g_times.details, &g_times.detailsMs);
  const ZemViewsEngineCalls& e = E();
  ZemRowDetails d;
  d.fileId = fileId;
  d.isDriveRoot = e.db_GetParentDirectoryId(engine, fileId) == -1;
  d.name = ZemUtf8ToWide(e.db_GetName(engine, fileId));
  auto ratingAndAlias = [&] {
    d.rating = static_cast<int16_t>(e.db_GetRating(engine, fileId));
    std::wstring alias = ZemUtf8ToWide(e.db_GetAlias(engine, fileId));
    if (!alias.empty()) {
      d.alias = alias;
      d.hasAlias = true;
    }
  };
  if (d.isDriveRoot) {
    ZemFillDriveFacts(d, d.name);
    d.nameRuns = {{d.name, false}};
    ratingAndAlias();
  } else {
    d.parentPath = ZemUtf8ToWide(e.db_GetParentDirectory(engine, fileId));
    d.size = e.db_GetFileSize(engine, fileId);
    d.modifyTime = e.db_GetModifyTime(engine, fileId);
    d.createTime = e.db_GetCreateTime(engine, fileId);
    d.accessTime = e.db_GetAccessTime(engine, fileId);
    d.attributes = e.db_GetFileAttributes(engine, fileId);
    ratingAndAlias();
    ZemMatchKeywords k = ZemParseMatchKeywords(e.result_GetMatchKeywordsEx(w->result, fileId));
    d.nameRuns = ZemHighlightRuns(d.name, k.nameWords);
    d.pathRuns = ZemHighlightRuns(d.parentPath, k.folderWords);
    if (d.hasAlias) d.aliasRuns = ZemHighlightRuns(d.alias, k.aliasWords);
    ZemFillSnippet(d);
    d.snippetPending = d.snippetRuns.empty() && w->shared->searching.load() && ZemIsContentSearch();
  }
  if (s.hasStatColumns) {
    d.statsText = s.sizeStatLabels.empty() ? ZemUtf8ToWide(e.result_GetLuaStats(w->result, fileId))
                                           : ZemStatsText(w->result, fileId, s.sizeStatLabels);
  }
  if (aggregate && ZemRowKind(row) == 2) d.kind = 2;
  return enter(std::move(d));
}

ZemImageRef* ZemRowIcon(int32_t row, int32_t fileId, int32_t size, const char* tag) {
  ZemSearchWindow* w = Win();
  if (!w || !w->result) return nullptr;
  ZemListViewState& s = w->listView;
  int64_t key = static_cast<int64_t>(fileId) * 65536 + (size & 0xFFFF);
  auto hit = s.iconCache.find(key);
  auto standIn = s.standInIcons.end();
  if (hit != s.iconCache.end()) {
    // A placeholder kept for a failed drawing is asked for again now and then:
    // the engine's retry (after its back-off, or a change of the row) shows.
    standIn = s.standInIcons.find(key);
    if (standIn == s.standInIcons.end() || ZemNowUnixMs() - standIn->second.askedAtMs < kZemStandInRecheckMs)
      return ZemBitmapAddRef(hit->second.get());
  }
  const MissTimer timed(&g_times.icons, &g_times.iconsMs);
  char tagText[24];
  std::snprintf(tagText, sizeof tagText, "%s:%d", tag ? tag : "row", size);
  int32_t length = 0;
  const double fetch = timed.start >= 0 ? NowMs() : 0;
  const char* bytes = E().result_GetFileIco(w->result, fileId, row, size, &length, tagText);
  if (timed.start >= 0) g_times.iconFetchMs += NowMs() - fetch;
  if (!bytes || length <= 0) return nullptr;
  const uint64_t hash = BytesHash(bytes, length);
  const bool pending = E().result_IsIconPending(w->result, w->shared->searchId.load(), fileId) != 0;
  if (standIn != s.standInIcons.end()) {
    if (!pending && standIn->second.hash == hash) {
      standIn->second.askedAtMs = ZemNowUnixMs();
      return ZemBitmapAddRef(hit->second.get());
    }
    ForgetStandIn(&s, key);
  }
  if (pending) {
    if (timed.start >= 0) ++g_times.pendingIcons;
    if (s.placeholderHashes.size() >= 64) s.placeholderHashes.clear();
    s.placeholderHashes.insert(hash);
    return PendingIcon(bytes, length);
  }
  // A full cache is emptied first: what the new entry holds is decoded again.
  if (s.iconCache.size() >= kZemIconCacheMax) {
    s.iconCache.clear();
    s.decodedIcons.clear();
    s.standInIcons.clear();
  }
  ZemImageRef* image = KnownIcon(&s, hash, bytes, length);
  const bool decoded = !image;
  if (decoded) image = g_decode(bytes, length);
  if (!image) return nullptr;
  s.iconCache.emplace(key, ZemIconCacheRef(ZemBitmapAddRef(image), ReleaseIcon));
  // The entry just made holds the bitmap for whichever row shows these bytes next.
  if (decoded)
    s.decodedIcons[hash].push_back(ZemDecodedIcon{std::string(bytes, static_cast<size_t>(length)), key, image});
  if (s.placeholderHashes.count(hash)) s.standInIcons[key] = ZemListViewState::StandIn{ZemNowUnixMs(), hash};
  return image;
}

void ZemListIconArrived(int32_t row, int32_t fileId) {
  ZemSearchWindow* w = Win();
  if (!w || !w->hwnd) return;
  auto repaint = [w](int32_t r) {
    ZemRectF band{};
    if (!ZemListRowBand(r, &band)) return;
    RECT rc{static_cast<LONG>(std::floor(band.left)), static_cast<LONG>(std::floor(band.top)),
            static_cast<LONG>(std::ceil(band.right)), static_cast<LONG>(std::ceil(band.bottom))};
    InvalidateRect(w->hwnd, &rc, FALSE);
  };
  if (row >= 0 && ZemRowFileId(row) == fileId) {
    repaint(row);
  } else {
    // The rows moved since the request (a new order, a group opened): the
    // visible rows that show the file.
    const int32_t first = w->shared->firstVisibleRow.load(), last = w->shared->lastVisibleRow.load();
    for (int32_t r = std::max(first, 0); r <= last && r - first < 1000; ++r)
      if (ZemRowFileId(r) == fileId) repaint(r);
  }
  // The preview pane shows the focused row's icon too.
  if (fileId == w->shared->previewFileId.load() && w->layout.previewRect.right > w->layout.previewRect.left) {
    const ZemRectF& p = w->layout.previewRect;
    RECT rc{static_cast<LONG>(p.left), static_cast<LONG>(p.top), static_cast<LONG>(std::ceil(p.right)),
            static_cast<LONG>(std::ceil(p.bottom))};
    InvalidateRect(w->hwnd, &rc, FALSE);
  }
}

void ZemRowIconsFrameBegin() {
  ForgetPending();
  g_pending.open = true;
}

void ZemRowIconsFrameEnd() {
  ForgetPending();
  g_pending.open = false;
}

ZemRowDataTimes ZemRowDataTimesTake() {
  const ZemRowDataTimes out = g_times;
  g_times = ZemRowDataTimes{};
  return out;
}

void ZemClearRowDetailsCache() {
  if (ZemListViewState* s = ZemListState()) s->rowDetailsCache.clear();
}

void ZemClearIconCache() {
  if (ZemListViewState* s = ZemListState()) {
    s->iconCache.clear();
    s->decodedIcons.clear();
    s->standInIcons.clear();
  }
}
