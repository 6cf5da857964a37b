// The result list's block of a search window record (ZemListViewState): the
// scroll offsets, focus and anchor, statistics state, the two bounded caches,
// the selection of an aggregate result and the group tree. Nothing in it grows
// with the result's row count except the group tree's own tables (one entry
// per group and per open member row range). UI thread only.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/core/model/aggregate_state.h"
#include "app/core/model/row_range_set.h"

class ZemBitmap;
// Icons are the drawing layer's reference-counted bitmaps.
using ZemImageRef = ZemBitmap;

// A piece of text with a highlighted flag; fitted snippet pieces carry their
// measured width (-1 when not measured).
struct ZemTextRun {
  std::wstring text;
  bool highlighted = false;
  float width = -1;
  bool operator==(const ZemTextRun& o) const { return text == o.text && highlighted == o.highlighted; }
};

// The snippet painter's fitting of the snippet line, cached on the record.
struct ZemSnippetLayout {
  float width = -1;
  std::vector<ZemTextRun> pieces;
  std::wstring text;
  int32_t first = 0, last = 0;
};

// The display facts of one row.
struct ZemRowDetails {
  int32_t fileId = -1;
  bool isDriveRoot = false;
  std::wstring name, parentPath, alias;
  int64_t size = 0;
  int64_t modifyTime = 0, createTime = 0, accessTime = 0;
  uint32_t attributes = 0;
  int32_t rating = 0;
  bool hasAlias = false;
  std::wstring statsText;
  std::vector<ZemTextRun> nameRuns, pathRuns, aliasRuns;
  int32_t kind = 0;  // 0 ordinary, 1 group row, 2 member row
  bool expanded = false;
  int64_t keyTime = 0;
  bool sizeUnknown = false;
  std::vector<ZemTextRun> snippetRuns;
  int32_t snippetLine = -1;
  bool snippetPending = false;
  ZemSnippetLayout snippetLayout;
  // The snippet line's label ("片段.行号"), made once per record by the painter.
  std::wstring snippetLabel;
  float snippetLabelWidth = 0;
  bool snippetLabelReady = false;
  // Drive rows.
  std::wstring volumeLabel, fileSystem;
  int64_t totalBytes = 0, usedBytes = 0, freeBytes = 0;
  int32_t usedPercent = 0;
  uint32_t volumeSerial = 0;
};

struct ZemMatchKeywords {
  std::vector<std::wstring> nameWords, folderWords, aliasWords;
};

// The icon cache's own reference to a bitmap, dropped when the entry goes.
class ZemIconCacheRef {
 public:
  using Release = void (*)(ZemImageRef*);
  ZemIconCacheRef() = default;
  ZemIconCacheRef(ZemImageRef* image, Release release) : image_(image), release_(release) {}
  ZemIconCacheRef(ZemIconCacheRef&& o) noexcept : image_(o.image_), release_(o.release_) { o.image_ = nullptr; }
  ZemIconCacheRef& operator=(ZemIconCacheRef&& o) noexcept {
    if (this != &o) {
      Reset();
      image_ = o.image_;
      release_ = o.release_;
      o.image_ = nullptr;
    }
    return *this;
  }
  ZemIconCacheRef(const ZemIconCacheRef&) = delete;
  ZemIconCacheRef& operator=(const ZemIconCacheRef&) = delete;
  ~ZemIconCacheRef() { Reset(); }
  ZemImageRef* get() const { return image_; }

 private:
  void Reset() {
    if (image_ && release_) release_(image_);
    image_ = nullptr;
  }
  ZemImageRef* image_ = nullptr;
  Release release_ = nullptr;
};

constexpr size_t kZemRowDetailsCacheMax = 4096;
constexpr size_t kZemIconCacheMax = 511;
// A placeholder kept for a row is asked for again after this long (the engine
// may try the drawing again by then).
constexpr int64_t kZemStandInRecheckMs = 10000;

// Icon bytes the engine handed over and the icon cache entry that holds
// their decoded bitmap (found again only while that entry holds it).
struct ZemDecodedIcon {
  std::string bytes;
  int64_t holder = 0;
  const ZemImageRef* bitmap = nullptr;
};

struct ZemListViewState {
  // Content pixels scrolled down (whole rows after ZemListSetScroll) and left.
  double verticalOffset = 0;
  double horizontalOffset = 0;
  // The focus and anchor rows are the record's listFocusedRow and listAnchorRow.
  bool hasStatColumns = false;
  std::vector<std::wstring> sizeStatLabels;
  // Row index -> details, at most kZemRowDetailsCacheMax records.
  std::unordered_map<int32_t, ZemRowDetails> rowDetailsCache;
  // file id * 65536 + (pixel size & 0xFFFF) -> bitmap; the cache holds one reference each.
  std::unordered_map<int64_t, ZemIconCacheRef> iconCache;
  // The bytes of the icons in iconCache by their hash: rows whose icon has
  // the same bytes (a page of one type's files) share one decoded bitmap.
  std::unordered_map<uint64_t, std::vector<ZemDecodedIcon>> decodedIcons;
  // Hashes of bytes the engine handed out as placeholders (with a request
  // queued); the same bytes without one stand for an icon that failed.
  std::unordered_set<uint64_t> placeholderHashes;
  // Entries of iconCache holding such bytes: when they were asked for, and
  // their hash.
  struct StandIn {
    int64_t askedAtMs = 0;
    uint64_t hash = 0;
  };
  std::unordered_map<int64_t, StandIn> standInIcons;
  // Member rows selected in a group tree.
  ZemRowRangeSet aggregateSelection;
  ZemAggregateState aggregate;
  // ---- Mouse (the list's press modes and hovered parts) ----
  int32_t hoveredDivider = -1;
  int32_t hoveredBarPart = 0;  // 1 vertical thumb, 2 horizontal thumb
  bool vbarPressed = false, hbarPressed = false;
  float vbarGrab = 0;
  double hbarGrab = 0;
  bool dividerDrag = false;
  int32_t dividerIndex = -1;
  float dividerLastX = 0;
  bool boxArmed = false, boxMoved = false;
  float pressX = 0;
  double pressContentY = 0;
  float boxRect[4] = {0, 0, 0, 0};  // client left, top, right, bottom
};
