// The draw memo: stored results by key and pixels, least recently used out
// past the bound.
#include "app/ui/render/gdiplus/gdiplus_memo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "app/ui/render/gdiplus/gdiplus_ops.h"

namespace zemgdi {

namespace {

constexpr size_t kDefaultBudget = size_t{32} << 20;
// Pixels of the ring watched round a region.
constexpr int kRing = 3;
// A region of more pixels is not memoised: its two copies would take an
// eighth of the default bound, and no call writing that much is slow enough
// per pixel to gain against the compare and copy (bench_render, memo section).
constexpr int64_t kMaxArea = 1 << 19;
// Refused keys kept; past it the set starts again (a refused key met again is
// watched again at its next miss).
constexpr size_t kMaxRefused = 1 << 14;

// Results of one key over different pixels; a key's results past this many
// are dropped oldest first (hover states and the like need two or three).
constexpr int kPerKey = 6;
// A kind is judged by a frame of at least kPaceLookups look-ups; it rests
// from storing when under half of them hit, at most kPaceMaxRest frames.
constexpr uint32_t kPaceLookups = 16;
constexpr int kPaceMaxRest = 8;
// Sightings remembered for a second sight, by a fingerprint's low bits (a
// later one takes the slot).
constexpr size_t kSeen = 1 << 13;

struct Entry {
  std::string key;
  uint64_t hash = 0;  // the key's
  RECT region{};      // where the call wrote: the looked-up region, or its text cells' part
  // One block from the pool: before pixels, then after pixels.
  std::unique_ptr<uint32_t[]> block;
  int size = 0;  // the block's class: 1 << size words
  uint32_t* before = nullptr;
  uint32_t* after = nullptr;
  size_t bytes = 0;
  uint64_t used = 0;  // the memo's tick when last stored or written back
};

struct Memo {
  bool on = true;
  bool cold = false;
  int shrink = 0, ring = kRing;
  size_t budget = kDefaultBudget, bytes = 0;
  uint64_t tick = 0;
  std::list<Entry> lru;  // most recently used first
  std::unordered_multimap<uint64_t, std::list<Entry>::iterator> index;
  std::unordered_set<uint64_t> refused;  // key hashes
  // Blocks of dropped results by class, kept for the next (fresh pages cost
  // a page fault each), up to an eighth of the bound.
  std::vector<std::unique_ptr<uint32_t[]>> pool[40];
  size_t pooled = 0;
  uint64_t seen[kSeen] = {};  // fingerprints of keys seen once
  uint64_t epoch = 0;         // ZemGdiMemoClear forgets every sighting
  std::unique_ptr<uint32_t[]> scratch;  // the armed miss's before pixels
  size_t scratchWords = 0;
  std::vector<uint32_t> ringPixels;  // the armed miss's ring
  ZemGdiMemoStats stats;
};

// Never destroyed: frames may still be drawn while the process ends.
Memo& TheMemo() {
  static Memo* memo = [] {
    auto* m = new Memo;
    if (const char* v = std::getenv("ZEM_GDI_MEMO")) {
      if (std::strcmp(v, "0") == 0 || _stricmp(v, "off") == 0) m->on = false;
      if (_stricmp(v, "cold") == 0) m->cold = true;
    }
    return m;
  }();
  return *memo;
}

inline uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  return h ^ (h >> 33);
}

// Two lanes of 8 bytes a step; the tail byte by byte.
uint64_t Hash(uint64_t seed, const void* data, size_t n) {
  const auto* p = static_cast<const uint8_t*>(data);
  uint64_t a = seed ^ 0x9e3779b97f4a7c15ull, b = seed + n;
  for (; n >= 16; p += 16, n -= 16) {
    uint64_t u, v;
    std::memcpy(&u, p, 8);
    std::memcpy(&v, p + 8, 8);
    a = (a ^ u) * 0x9e3779b97f4a7c15ull;
    a ^= a >> 29;
    b = (b ^ v) * 0xc2b2ae3d27d4eb4full;
    b ^= b >> 31;
  }
  for (; n > 0; ++p, --n) a = (a ^ *p) * 0x100000001b3ull;
  return Mix(a ^ (b << 1 | b >> 63));
}

int SizeClass(size_t words) {
  int c = 0;
  while ((size_t{1} << c) < words) ++c;
  return c;
}

std::unique_ptr<uint32_t[]> Take(Memo& m, int c) {
  if (!m.pool[c].empty()) {
    std::unique_ptr<uint32_t[]> b = std::move(m.pool[c].back());
    m.pool[c].pop_back();
    m.pooled -= (size_t{4} << c);
    return b;
  }
  return std::unique_ptr<uint32_t[]>(new uint32_t[size_t{1} << c]);
}

void GiveBack(Memo& m, std::unique_ptr<uint32_t[]>& block, int c) {
  if (!block) return;
  const size_t bytes = size_t{4} << c;
  if (m.pooled + bytes <= m.budget / 8) {
    m.pool[c].push_back(std::move(block));
    m.pooled += bytes;
  }
  block.reset();
}
void GiveBack(Memo& m, Entry& e) { GiveBack(m, e.block, e.size); }

void Drop(Memo& m, std::list<Entry>::iterator e) {
  auto range = m.index.equal_range(e->hash);
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second == e) {
      m.index.erase(it);
      break;
    }
  }
  m.bytes -= e->bytes;
  GiveBack(m, *e);
  m.lru.erase(e);
  ++m.stats.evicted;
}

void Evict(Memo& m) {
  while (m.bytes > m.budget && !m.lru.empty()) Drop(m, std::prev(m.lru.end()));
}

// Word loops of our own: the run-time's memcmp under Wine goes byte by byte
// (a profile of first frames put 12 % of the time there), and the loops must
// not be turned back into its calls.
__attribute__((optimize("no-tree-loop-distribute-patterns"))) void Words(uint32_t* to, const uint32_t* from, size_t n) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    uint64_t v;
    std::memcpy(&v, from + i, 8);
    std::memcpy(to + i, &v, 8);
  }
  if (i < n) to[i] = from[i];
}
bool SameBytes(const char* a, const char* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8), std::memcpy(&y, b + i, 8);
    if (x != y) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool SameWords(const uint32_t* a, const uint32_t* b, size_t n) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    uint64_t x0, x1, y0, y1;
    std::memcpy(&x0, a + i, 8), std::memcpy(&x1, a + i + 2, 8);
    std::memcpy(&y0, b + i, 8), std::memcpy(&y1, b + i + 2, 8);
    if ((x0 ^ y0) | (x1 ^ y1)) return false;
  }
  for (; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Pixel rows of a rectangle of the target, into and out of a packed copy.
void CopyOut(const uint32_t* bits, size_t stride, const RECT& r, uint32_t* to) {
  const size_t w = r.right - r.left;
  for (LONG y = r.top; y < r.bottom; ++y, to += w) Words(to, bits + y * stride + r.left, w);
}
void CopyIn(uint32_t* bits, size_t stride, const RECT& r, const uint32_t* from) {
  const size_t w = r.right - r.left;
  for (LONG y = r.top; y < r.bottom; ++y, from += w) Words(bits + y * stride + r.left, from, w);
}
bool Same(const uint32_t* bits, size_t stride, const RECT& r, const uint32_t* saved) {
  const size_t w = r.right - r.left;
  for (LONG y = r.top; y < r.bottom; ++y, saved += w) {
    if (!SameWords(bits + y * stride + r.left, saved, w)) return false;
  }
  return true;
}
// A sighting: the key, the region and nine pixels beneath (corners, edge
// middles, centre); never 0, the empty slot.
uint64_t Fingerprint(uint64_t key, uint64_t epoch, const RECT& r, const uint32_t* bits, size_t stride) {
  uint64_t h = Mix(key ^ Mix(epoch + 1));
  h = Mix(h ^ (static_cast<uint32_t>(r.left) | static_cast<uint64_t>(static_cast<uint32_t>(r.top)) << 32));
  h = Mix(h ^ (static_cast<uint32_t>(r.right) | static_cast<uint64_t>(static_cast<uint32_t>(r.bottom)) << 32));
  const LONG xs[3] = {r.left, (r.left + r.right) / 2, r.right - 1}, ys[3] = {r.top, (r.top + r.bottom) / 2, r.bottom - 1};
  for (LONG y : ys) {
    const uint32_t* row = bits + y * stride;
    h = Mix(h ^ (row[xs[0]] | static_cast<uint64_t>(row[xs[1]]) << 32)) + row[xs[2]];
  }
  return Mix(h) | 1;
}

size_t Area(const RECT& r) { return static_cast<size_t>(r.right - r.left) * (r.bottom - r.top); }

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}  // namespace

uint64_t MemoSerial() {
  static uint64_t next = 0;
  return ++next;
}

void MemoFrameStart(Surface* s) {
  Memo& m = TheMemo();
  if (m.cold) ZemGdiMemoClear();
  MemoPace& p = s->pace;
  for (int k = 0; k < MemoPace::kKinds; ++k) {
    const uint32_t looked = p.hits[k] + p.misses[k];
    if (looked >= kPaceLookups && p.hits[k] * 2 < looked) {
      // Mostly misses: rest from storing, longer each time a storing frame misses again.
      if (!p.resting[k]) {
        p.backoff[k] = p.backoff[k] ? static_cast<uint8_t>(std::min(p.backoff[k] * 2, kPaceMaxRest)) : 1;
        p.rest[k] = p.backoff[k];
      }
    } else if (looked >= kPaceLookups) {
      p.backoff[k] = p.rest[k] = 0;
    }
    p.resting[k] = p.rest[k] > 0 && !m.cold;
    if (p.rest[k]) --p.rest[k];
    p.hits[k] = p.misses[k] = 0;
  }
  p.firstFrame = p.frames == 0;
  ++p.frames;
  p.frameHits = p.frameMisses = 0;
}

MemoOp::MemoOp(const ZemRenderTarget* target, const DrawTarget& d, MemoSlot slot) {
  Memo& m = TheMemo();
  if (!m.on) return;
  Surface* s = SurfaceOf(target);
  const MemoState* st = MemoStateOf(target);
  if (!s || !st || !d.dc) return;
  const TargetBits bits = BitsOf(target);
  const uint8_t kind = bits.layer ? 2 : s->bitsBitmap ? 0 : 1;  // GDI+ over the bits, over the DC, or a layer
  px_ = Pixels{bits.bits, bits.width, bits.height};
  RECT box{};
  const int region = px_.bits && !st->turned && st->clipKnown && GetGraphicsMode(d.dc) == GM_COMPATIBLE
                         ? GetClipBox(d.dc, &box)
                         : ERROR;
  if (region != SIMPLEREGION && region != NULLREGION) {
    ++m.stats.skipped;
    return;
  }
  // Both clips within the target: GDI's for text and GDI fills, GDI+'s for the rest.
  const RECT all{0, 0, px_.width, px_.height};
  RECT gdi{};
  if (region == SIMPLEREGION && !IntersectRect(&gdi, &box, &all)) gdi = RECT{};
  float plus[4] = {0, 0, static_cast<float>(px_.width), static_cast<float>(px_.height)};
  if (!st->clipAll) {
    plus[0] = std::max(plus[0], st->clip[0]), plus[1] = std::max(plus[1], st->clip[1]);
    plus[2] = std::min(plus[2], st->clip[2]), plus[3] = std::min(plus[3], st->clip[3]);
    if (!(plus[0] < plus[2]) || !(plus[1] < plus[3])) plus[0] = plus[1] = plus[2] = plus[3] = 0;
  }
  const RECT plusBox{static_cast<LONG>(std::floor(plus[0])), static_cast<LONG>(std::floor(plus[1])),
                     static_cast<LONG>(std::ceil(plus[2])), static_cast<LONG>(std::ceil(plus[3]))};
  if (!UnionRect(&hull_, &gdi, &plusBox)) hull_ = RECT{};
  key_.reserve(160);
  pace_ = &s->pace;
  kind_ = slot % MemoPace::kKinds;
  active_ = true;
  Put(slot).Put(kind).Put(px_.width).Put(px_.height).Put(d.originX).Put(d.originY).Put(gdi).Put(plus);
}

MemoOp& MemoOp::Text(const wchar_t* s, size_t n) {
  if (!active_) return *this;
  Put(static_cast<uint64_t>(n));
  if (n) key_.append(reinterpret_cast<const char*>(s), n * sizeof(wchar_t));
  return *this;
}

MemoOp& MemoOp::Brush(const ZemBrush* handle) {
  const auto* b = handle ? static_cast<const GdiBrush*>(handle->native) : nullptr;
  if (!b) return Put(uint8_t{0});
  Put(uint8_t{1}).Put(b->kind);
  if (b->kind == 0) return Put(b->color);
  Put(b->startColor).Put(b->endColor).Put(b->start).Put(b->end).Put(b->path != nullptr);
  if (b->path) Put(b->offset).Put(b->radiusX).Put(b->radiusY);
  return *this;
}

template <typename F>
void MemoOp::ForRing(F f) const {
  const RECT& r = region_;
  const int ring = TheMemo().ring;
  const int top = std::max<int>(0, r.top - ring), bottom = std::min<int>(px_.height, r.bottom + ring);
  const int left = std::max<int>(0, r.left - ring), right = std::min<int>(px_.width, r.right + ring);
  for (int y = top; y < bottom; ++y) {
    uint32_t* row = px_.bits + static_cast<size_t>(y) * px_.width;
    if (y < r.top || y >= r.bottom) {
      f(row + left, right - left);
    } else {
      f(row + left, r.left - left);
      f(row + r.right, right - r.right);
    }
  }
}

bool MemoOp::RingUnchanged() const {
  const uint32_t* saved = TheMemo().ringPixels.data();
  bool same = true;
  ForRing([&](const uint32_t* p, int n) {
    if (same && n > 0) same = SameWords(p, saved, n);
    saved += n > 0 ? n : 0;
  });
  return same;
}

bool MemoOp::Replay(float left, float top, float right, float bottom, float margin) {
  if (!active_) return false;
  active_ = false;
  Memo& m = TheMemo();
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom) ||
      !std::isfinite(margin)) {
    ++m.stats.skipped;
    return false;
  }
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  auto whole = [](double v) { return static_cast<LONG>(std::max(-1e8, std::min(1e8, v))); };
  const RECT widened{whole(std::floor(left - margin)), whole(std::floor(top - margin)),
                     whole(std::ceil(right + margin)), whole(std::ceil(bottom + margin))};
  RECT r{};
  IntersectRect(&r, &widened, &hull_);
  if (m.shrink) InflateRect(&r, -m.shrink, -m.shrink);
  const int64_t w = r.right - r.left, h = r.bottom - r.top;
  if (w <= 0 || h <= 0 || w * h > kMaxArea || static_cast<size_t>(w * h) * 8 > m.budget / 4) {
    ++m.stats.skipped;
    return false;
  }
  keyHash_ = Hash(0, key_.data(), key_.size());
  if (m.refused.count(keyHash_)) {
    ++m.stats.skipped;
    return false;
  }
  region_ = r;
  hash_ = keyHash_;
  GdiFlush();
  // Candidates by key; each compared exactly over the region it wrote.
  const size_t stride = px_.width;
  auto range = m.index.equal_range(hash_);
  for (auto it = range.first; it != range.second; ++it) {
    Entry& e = *it->second;
    if (e.key.size() != key_.size() || !SameBytes(e.key.data(), key_.data(), key_.size())) continue;
    RECT inside{};
    if (!EqualRect(&e.region, &r) && !(IntersectRect(&inside, &e.region, &r) && EqualRect(&inside, &e.region)))
      continue;
    if (!Same(px_.bits, stride, e.region, e.before)) continue;
    CopyIn(px_.bits, stride, e.region, e.after);
    m.lru.splice(m.lru.begin(), m.lru, it->second);
    e.used = ++m.tick;
    ++m.stats.hits;
    ++pace_->hits[kind_];
    ++pace_->frameHits;
    return true;
  }
  ++m.stats.misses;
  ++pace_->misses[kind_];
  ++pace_->frameMisses;
  // New content stores at a key's second sight: the first only notes it.
  const MemoPace& p = *pace_;
  const uint32_t looked = p.frameHits + p.frameMisses;
  if (p.frames > 0 &&
      (p.resting[kind_] || p.firstFrame || (looked >= kPaceLookups && p.frameHits * 2 < looked))) {
    const uint64_t fp = Fingerprint(hash_, m.epoch, r, px_.bits, stride);
    uint64_t& slot = m.seen[fp & (kSeen - 1)];
    if (slot != fp) {
      slot = fp;
      ++(p.resting[kind_] ? m.stats.unstored : m.stats.noted);
      return false;
    }
    slot = 0;
  }
  // One scratch buffer for the before pixels (a text's region can be far
  // larger than the cells it keeps: a block of the region's size a miss
  // would fault fresh pages in).
  if (m.scratchWords < static_cast<size_t>(w * h)) {
    m.scratchWords = static_cast<size_t>(w * h);
    m.scratch.reset(new uint32_t[m.scratchWords]);
  }
  before_ = m.scratch.get();
  CopyOut(px_.bits, stride, r, before_);
  m.ringPixels.clear();
  ForRing([&](const uint32_t* q, int n) {
    if (n > 0) m.ringPixels.insert(m.ringPixels.end(), q, q + n);
  });
  armed_ = true;
  return false;
}

void MemoOp::Keep(const RECT* ink, int overhangX, int overhangY) {
  if (!armed_) return;
  armed_ = false;
  Memo& m = TheMemo();
  GdiFlush();
  bool outside = !RingUnchanged();
  RECT drawn{};
  const bool anyInk = ink && IntersectRect(&drawn, ink, &hull_);
  if (!outside && anyInk) outside = !Inside(drawn, region_);
  if (outside) {
    if (m.refused.size() >= kMaxRefused) m.refused.clear();
    m.refused.insert(keyHash_);
    ++m.stats.refused;
    return;
  }
  // Text keeps only its cells and their overhang, when nothing round them changed.
  const size_t stride = px_.width;
  const uint32_t* before = before_;
  const LONG w = region_.right - region_.left;
  RECT kept = region_;
  if (overhangX >= 0) {
    RECT cells{};
    if (anyInk) {
      cells = drawn;
      InflateRect(&cells, overhangX, overhangY);
      if (!IntersectRect(&cells, &cells, &region_)) cells = RECT{};
    }
    bool rest = true;
    for (LONG y = region_.top; y < region_.bottom && rest; ++y) {
      const uint32_t* now = px_.bits + y * stride;
      const uint32_t* was = before + static_cast<size_t>(y - region_.top) * w - region_.left;
      if (y < cells.top || y >= cells.bottom) {
        rest = SameWords(now + region_.left, was + region_.left, w);
      } else {
        rest = SameWords(now + region_.left, was + region_.left, cells.left - region_.left) &&
               SameWords(now + cells.right, was + cells.right, region_.right - cells.right);
      }
    }
    if (rest) kept = cells;
  }
  Entry e;
  e.key = std::move(key_);
  e.hash = hash_;
  e.region = kept;
  const size_t area = Area(kept);
  e.size = SizeClass(area * 2 + 1);
  e.block = Take(m, e.size);
  e.before = e.block.get(), e.after = e.block.get() + area;
  CopyOut(px_.bits, stride, kept, e.after);
  uint32_t* to = e.before;
  for (LONG y = kept.top; y < kept.bottom; ++y, to += kept.right - kept.left)
    Words(to, before + static_cast<size_t>(y - region_.top) * w + (kept.left - region_.left), kept.right - kept.left);
  e.bytes = sizeof(Entry) + e.key.capacity() + (size_t{4} << e.size) + 96;
  e.used = ++m.tick;
  // A key's oldest results go past kPerKey.
  int same = 0;
  auto range = m.index.equal_range(hash_);
  std::list<Entry>::iterator oldest = m.lru.end();
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second->key != e.key) continue;
    ++same;
    if (oldest == m.lru.end() || it->second->used < oldest->used) oldest = it->second;
  }
  if (same >= kPerKey && oldest != m.lru.end()) Drop(m, oldest);
  m.bytes += e.bytes;
  m.lru.push_front(std::move(e));
  m.index.emplace(hash_, m.lru.begin());
  Evict(m);
}

}  // namespace zemgdi

using zemgdi::TheMemo;

void ZemGdiMemoEnable(bool on) { TheMemo().on = on; }
bool ZemGdiMemoEnabled() { return TheMemo().on; }

void ZemGdiMemoClear() {
  auto& m = TheMemo();
  m.index.clear();
  for (auto& e : m.lru) zemgdi::GiveBack(m, e);
  m.lru.clear();
  m.refused.clear();
  ++m.epoch;
  m.bytes = 0;
}

void ZemGdiMemoSetBudget(size_t bytes) {
  auto& m = TheMemo();
  m.budget = bytes;
  zemgdi::Evict(m);
}

ZemGdiMemoStats ZemGdiMemoStatistics() {
  auto& m = TheMemo();
  ZemGdiMemoStats s = m.stats;
  s.entries = m.lru.size();
  s.bytes = m.bytes;
  s.budget = m.budget;
  return s;
}

void ZemGdiMemoResetStatistics() { TheMemo().stats = ZemGdiMemoStats{}; }

void ZemGdiMemoShrinkRegionForTests(int pixels) { TheMemo().shrink = pixels; }
void ZemGdiMemoSetRingForTests(int pixels) { TheMemo().ring = pixels < 0 ? zemgdi::kRing : pixels; }
void ZemGdiMemoFrameStartForTests(ZemRenderTarget* target) {
  if (zemgdi::Surface* s = zemgdi::SurfaceOf(target)) zemgdi::MemoFrameStart(s);
}
