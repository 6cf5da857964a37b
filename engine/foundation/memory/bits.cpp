// Bit array, binary search with skipped items, and MD5 (after RFC 1321).
#include "engine/foundation/memory/bits.h"

#include <cmath>
#include <cstring>

namespace zem::rg_TolvarMoKuai_SuanFa {

void BitAyyay::Resize(int32_t bits, BitResize mode) {
  if (bits < 0) bits = 0;
  // 0.015625 is 1/64, and a double holds any int32 exactly, so the ceiling is exact: 65 bits give
  // 1.015625, hence 2 words and a byteCount_ of 16.
  const int64_t words = int64_t(std::ceil(double(bits) * 0.015625));
  std::vector<uint64_t> fresh(size_t(words), 0);
  if (mode == BitResize::KeepOld) {
    const size_t keep = std::min(fresh.size(), storage_.size());
    std::memcpy(fresh.data(), storage_.data(), keep * 8);
    // Bits at or beyond the old count read as 0 after growth.
    if (bits > bitCount_ && bitCount_ < int32_t(keep * 64)) {
      uint8_t* b = reinterpret_cast<uint8_t*>(fresh.data());
      // Shrinking leaves stale bits in the last kept word. Going from 20 bits to 10 and back to 20
      // copies that word whole, so bits 10 to 19 are cleared here.
      for (int32_t i = bitCount_; i < int32_t(keep * 64) && i < bits; ++i) b[i >> 3] &= uint8_t(~(1u << (i & 7)));
    }
  }
  // The old block ends up in fresh and is freed on return, so pointers taken earlier from bytes()
  // or words() become invalid.
  storage_.swap(fresh);
  bitCount_ = bits;
  byteCount_ = int32_t(words * 8);
}

void BitAyyay::Write(ByteBuffer& out) const {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(&bitCount_);
  out.insert(out.end(), p, p + 4);
  p = reinterpret_cast<const uint8_t*>(&byteCount_);
  out.insert(out.end(), p, p + 4);
}

// Checks everything before touching the array, so a false return leaves it unchanged. For 65 bits
// the byte count must be exactly 16.
bool BitAyyay::Read(const uint8_t* data, int32_t size) {
  if (!data || size < 8) return false;
  int32_t bits = 0, bytes = 0;
  std::memcpy(&bits, data, 4);
  std::memcpy(&bytes, data + 4, 4);
  // Counts that disagree would let users index past the storage.
  if (bits < 0 || int64_t(bytes) != (int64_t(bits) + 63) / 64 * 8) return false;
  Resize(bits, BitResize::Clear);
  return true;
}

// Halves the range lo..hi, stepping over skipped items. With items 10, skip, skip, 40 and key 20
// ascending, the first probe slides from 1 to 3 and sets hi to 2; the next finds only skips and
// sets hi to 0; item 10 then moves lo to 1, the insert position.
int BinarySearchIndex(int32_t& found, int32_t& position, int32_t count, SearchOrder order,
                      const std::function<int32_t(int32_t)>& comparator) {
  if (count == 0 || !comparator) {  // no comparator: nothing can be compared
    position = 0;
    found = -1;
    return 0;
  }
  int32_t lo = 0, hi = count - 1;
  while (lo <= hi) {
    int32_t mid = lo + (hi - lo) / 2;
    int32_t r = comparator(mid);
    if (r == kSearchSkip) {
      int32_t i = mid + 1;
      for (; i <= hi; ++i) {
        r = comparator(i);
        if (r != kSearchSkip) break;
      }
      if (i > hi) {
        // Everything from mid to hi is skipped, so only the part below mid can still hold the key.
        hi = mid - 1;
        continue;
      }
      mid = i;
    }
    // Descending order swaps the meaning of the two results, so the comparator stays the same for
    // both orders.
    const bool after = order == SearchOrder::Ascending ? r == kSearchAfter : r == kSearchBefore;
    const bool before = order == SearchOrder::Ascending ? r == kSearchBefore : r == kSearchAfter;
    if (after) {
      lo = mid + 1;
    } else if (before) {
      hi = mid - 1;
    } else {
      // Any result other than after, before or skip lands here and counts as a match.
      found = position = mid;
      return 1;
    }
  }
  position = lo;
  found = -1;
  return 0;
}

// ---- MD5, RFC 1321 ----
namespace {

inline uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void Md5Transform(uint32_t state[4], const uint8_t block[64]) {
  static const uint32_t K[64] = {
      0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
      0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
      0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
      0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
      0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
      0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
      0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
      0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
  static const int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                            5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                            4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                            6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
  uint32_t x[16];
  // Assembling words by shifts makes them little-endian on any host and needs no alignment of
  // block.
  for (int i = 0; i < 16; ++i)
    x[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
           uint32_t(block[i * 4 + 3]) << 24;
  uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    uint32_t f;
    int g;
    if (i < 16) {
      f = (b & c) | (~b & d);
      g = i;
    } else if (i < 32) {
      f = (d & b) | (~d & c);
      // Each round visits all 16 words in its own order; this one starts 1, 6, 11, 0.
      g = (5 * i + 1) & 15;
    } else if (i < 48) {
      f = b ^ c ^ d;
      g = (3 * i + 5) & 15;
    } else {
      f = c ^ (b | ~d);
      g = (7 * i) & 15;
    }
    // The four registers rotate one place per step; the old d must be saved before c overwrites
    // it.
    const uint32_t tmp = d;
    d = c;
    c = b;
    b = b + Rotl(a + f + K[i] + x[g], S[i]);
    a = tmp;
  }
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5Init(MD5_CTX& ctx) {
  ctx.count[0] = ctx.count[1] = 0;
  ctx.state[0] = 0x67452301;
  ctx.state[1] = 0xefcdab89;
  ctx.state[2] = 0x98badcfe;
  ctx.state[3] = 0x10325476;
}

void MD5Update(MD5_CTX& ctx, const void* bytes, uint32_t length) {
  const uint8_t* input = static_cast<const uint8_t*>(bytes);
  // The bit count doubles as the buffer position: count / 8 modulo 64 is the number of bytes
  // waiting in buffer.
  uint32_t index = (ctx.count[0] >> 3) & 0x3F;
  // A sum smaller than its addend means the low word wrapped, so one is carried. The top three
  // bits of length, lost by the shift, are added to the high word next.
  if ((ctx.count[0] += length << 3) < (length << 3)) ctx.count[1]++;
  ctx.count[1] += length >> 29;
  const uint32_t partLen = 64 - index;
  uint32_t i = 0;
  // With 10 bytes waiting and 100 arriving, 54 complete the buffer and the remaining 46 start it
  // afresh. Later whole blocks are hashed straight from input.
  if (length >= partLen) {
    std::memcpy(&ctx.buffer[index], input, partLen);
    Md5Transform(ctx.state, ctx.buffer);
    for (i = partLen; i + 63 < length; i += 64) Md5Transform(ctx.state, &input[i]);
    index = 0;
  }
  if (length > i) std::memcpy(&ctx.buffer[index], &input[i], length - i);
}

void MD5Final(uint8_t digest[16], MD5_CTX& ctx) {
  uint8_t bits[8];
  // The length must be captured before padding, because the MD5Update calls below advance count as
  // well.
  for (int i = 0; i < 4; ++i) {
    bits[i] = uint8_t(ctx.count[0] >> (8 * i));
    bits[4 + i] = uint8_t(ctx.count[1] >> (8 * i));
  }
  static const uint8_t kPadding[64] = {0x80};
  const uint32_t index = (ctx.count[0] >> 3) & 0x3f;
  // Pads to 56 modulo 64, leaving room for the 8 length bytes. At least one byte is needed for the
  // 0x80 marker: index 55 gives 1, index 56 gives 64, the full size of kPadding.
  const uint32_t padLen = index < 56 ? 56 - index : 120 - index;
  MD5Update(ctx, kPadding, padLen);
  MD5Update(ctx, bits, 8);
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) digest[i * 4 + j] = uint8_t(ctx.state[i] >> (8 * j));
  std::memset(&ctx, 0, sizeof ctx);
}

namespace {
// Writes the high nibble first, so 0x3A becomes "3A"; out must have room for 33 units.
void HexUpper(const uint8_t digest[16], wchar_t* out) {
  static const wchar_t kHex[] = L"0123456789ABCDEF";
  for (int i = 0; i < 16; ++i) {
    out[i * 2] = kHex[digest[i] >> 4];
    out[i * 2 + 1] = kHex[digest[i] & 15];
  }
  out[32] = 0;
}
}  // namespace

// The context is zeroed by MD5Final, so it needs MD5Init before it can hash again.
Text Md5FinalHexUpper(MD5_CTX& ctx) {
  uint8_t digest[16];
  MD5Final(digest, ctx);
  wchar_t text[33];
  HexUpper(digest, text);
  return Text(text, 32);
}

bool Md5HexUpper(const void* data, int32_t length, wchar_t* out) {
  if (!data || length == 0 || !out) return false;
  if (length < 0) return false;  // a negative length names no bytes
  MD5_CTX ctx;
  MD5Init(ctx);
  MD5Update(ctx, data, uint32_t(length));
  uint8_t digest[16];
  MD5Final(digest, ctx);
  HexUpper(digest, out);
  return true;
}

}  // namespace zem::rg_TolvarMoKuai_SuanFa
