// The draw memo: stored results by key and pixels, least recently used out
// past the bound.
#include "app/ui/render/gdiplus/gdiplus_memo.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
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

struct Entry {
  std::string key;
  uint64_t hash = 0;  // the key's and the before pixels'
  RECT region{};
  std::vector<uint32_t> before, after;
  size_t bytes = 0;
};

struct Memo {
  bool on = true;
  bool cold = false;
  int shrink = 0, ring = kRing;
  size_t budget = kDefaultBudget, bytes = 0;
  std::list<Entry> lru;  // most recently used first
  std::unordered_multimap<uint64_t, std::list<Entry>::iterator> index;
  std::unordered_set<uint64_t> refused;  // key hashes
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

void Evict(Memo& m) {
  while (m.bytes > m.budget && !m.lru.empty()) {
    auto last = std::prev(m.lru.end());
    auto range = m.index.equal_range(last->hash);
    for (auto it = range.first; it != range.second; ++it) {
      if (it->second == last) {
        m.index.erase(it);
        break;
      }
    }
    m.bytes -= last->bytes;
    m.lru.erase(last);
    ++m.stats.evicted;
  }
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right && inner.bottom <= outer.bottom;
}

}  // namespace

uint64_t MemoSerial() {
  static uint64_t next = 0;
  return ++next;
}

void MemoFrameStart() {
  Memo& m = TheMemo();
  if (m.cold) ZemGdiMemoClear();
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
  const uint32_t* saved = ring_.data();
  bool same = true;
  ForRing([&](const uint32_t* p, int n) {
    if (same && n > 0) same = std::memcmp(p, saved, n * 4u) == 0;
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
  GdiFlush();
  const size_t stride = px_.width;
  uint32_t* origin = px_.bits + static_cast<size_t>(r.top) * stride + r.left;
  uint64_t pixels = 0;
  for (int64_t y = 0; y < h; ++y) pixels = Hash(pixels, origin + y * stride, w * 4);
  hash_ = keyHash_ ^ Mix(pixels + 0x632be59bd9b4e019ull);
  auto range = m.index.equal_range(hash_);
  for (auto it = range.first; it != range.second; ++it) {
    Entry& e = *it->second;
    if (!EqualRect(&e.region, &r) || e.key != key_) continue;
    bool same = true;
    for (int64_t y = 0; y < h && same; ++y) same = std::memcmp(origin + y * stride, &e.before[y * w], w * 4) == 0;
    if (!same) continue;
    for (int64_t y = 0; y < h; ++y) std::memcpy(origin + y * stride, &e.after[y * w], w * 4);
    m.lru.splice(m.lru.begin(), m.lru, it->second);
    ++m.stats.hits;
    return true;
  }
  ++m.stats.misses;
  before_.resize(static_cast<size_t>(w * h));
  for (int64_t y = 0; y < h; ++y) std::memcpy(&before_[y * w], origin + y * stride, w * 4);
  ring_.clear();
  ForRing([&](const uint32_t* p, int n) {
    if (n > 0) ring_.insert(ring_.end(), p, p + n);
  });
  armed_ = true;
  return false;
}

void MemoOp::Keep(const RECT* ink) {
  if (!armed_) return;
  armed_ = false;
  Memo& m = TheMemo();
  GdiFlush();
  bool outside = !RingUnchanged();
  RECT drawn{};
  if (!outside && ink && IntersectRect(&drawn, ink, &hull_)) outside = !Inside(drawn, region_);
  if (outside) {
    if (m.refused.size() >= kMaxRefused) m.refused.clear();
    m.refused.insert(keyHash_);
    ++m.stats.refused;
    return;
  }
  const RECT& r = region_;
  const int64_t w = r.right - r.left, h = r.bottom - r.top;
  Entry e;
  e.key = std::move(key_);
  e.hash = hash_;
  e.region = r;
  e.before = std::move(before_);
  e.after.resize(static_cast<size_t>(w * h));
  const size_t stride = px_.width;
  const uint32_t* origin = px_.bits + static_cast<size_t>(r.top) * stride + r.left;
  for (int64_t y = 0; y < h; ++y) std::memcpy(&e.after[y * w], origin + y * stride, w * 4);
  e.bytes = sizeof(Entry) + e.key.capacity() + (e.before.capacity() + e.after.capacity()) * 4 + 64;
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
  m.lru.clear();
  m.refused.clear();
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
