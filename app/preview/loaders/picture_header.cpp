#include "app/preview/loaders/picture_header.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

uint32_t Be16(const uint8_t* p) { return (static_cast<uint32_t>(p[0]) << 8) | p[1]; }
uint32_t Be32(const uint8_t* p) { return (Be16(p) << 16) | Be16(p + 2); }
uint32_t Le16(const uint8_t* p) { return (static_cast<uint32_t>(p[1]) << 8) | p[0]; }
uint32_t Le32(const uint8_t* p) { return (Le16(p + 2) << 16) | Le16(p); }

bool Put(uint32_t w, uint32_t h, int32_t* width, int32_t* height) {
  if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return false;
  *width = static_cast<int32_t>(w);
  *height = static_cast<int32_t>(h);
  return true;
}

// Start-of-frame markers: C0-C3, C5-C7, C9-CB, CD-CF.
bool IsSof(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// A source of bytes at offsets: the file, or a buffer.
struct Source {
  virtual ~Source() = default;
  // Reads exactly n bytes at the offset; false when fewer are there.
  virtual bool Read(uint64_t offset, uint8_t* out, size_t n) = 0;
};

struct Memory : Source {
  const uint8_t* p;
  size_t count;
  Memory(const uint8_t* bytes, size_t n) : p(bytes), count(n) {}
  bool Read(uint64_t offset, uint8_t* out, size_t n) override {
    if (offset > count || count - offset < n) return false;
    memcpy(out, p + offset, n);
    return true;
  }
};

// The file through a window of its bytes: the first read takes 64 KiB, which
// holds most headers whole; a later read outside the window loads 4 KiB from
// there (a segment skipped by its length).
struct File : Source {
  HANDLE h;
  std::vector<uint8_t> window;
  uint64_t start = 0;
  explicit File(HANDLE handle) : h(handle) {}
  bool Read(uint64_t offset, uint8_t* out, size_t n) override {
    if (offset < start || offset - start > window.size() || window.size() - (offset - start) < n) {
      window.resize(std::max<size_t>(n, offset == 0 ? 65536 : 4096));
      LARGE_INTEGER at;
      at.QuadPart = static_cast<LONGLONG>(offset);
      DWORD got = 0;
      if (!SetFilePointerEx(h, at, nullptr, FILE_BEGIN) ||
          !ReadFile(h, window.data(), static_cast<DWORD>(window.size()), &got, nullptr)) {
        window.clear();
        return false;
      }
      window.resize(got);
      start = offset;
      if (got < n) return false;
    }
    memcpy(out, window.data() + (offset - start), n);
    return true;
  }
};

// Fill bytes before markers, over the whole walk: a few are usual, a long
// run is no header worth reading (a file of FF bytes would take a read each).
constexpr uint32_t kFillMax = 4096;

// JPEG: the segments from offset 2, each FF marker and a 16-bit length, up
// to the first start-of-frame (its height and width) or the scan.
bool Jpeg(Source& s, int32_t* width, int32_t* height) {
  uint64_t at = 2;
  uint32_t fill = 0;
  for (int segments = 0; segments < 1024; ++segments) {
    uint8_t m[4];
    if (!s.Read(at, m, 2) || m[0] != 0xFF) return false;
    // Fill bytes before a marker.
    while (m[1] == 0xFF) {
      if (++fill > kFillMax) return false;
      ++at;
      if (!s.Read(at, m, 2)) return false;
    }
    const uint8_t marker = m[1];
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;
    if (!s.Read(at + 2, m, 2)) return false;
    const uint32_t length = Be16(m);
    if (length < 2) return false;
    if (IsSof(marker)) {
      uint8_t f[5];
      if (length < 7 || !s.Read(at + 4, f, 5)) return false;
      // A height of 0 is given later (DNL): left to the decoder.
      return Put(Be16(f + 3), Be16(f + 1), width, height);
    }
    at += 2 + length;
  }
  return false;
}

bool Sniff(Source& s, int32_t* width, int32_t* height) {
  uint8_t h[26] = {};
  if (!s.Read(0, h, 2)) return false;
  if (h[0] == 0xFF && h[1] == 0xD8) return Jpeg(s, width, height);
  if (!s.Read(0, h, 10)) return false;
  if (memcmp(h, "GIF87a", 6) == 0 || memcmp(h, "GIF89a", 6) == 0) return Put(Le16(h + 6), Le16(h + 8), width, height);
  if (!s.Read(0, h, 24)) return false;
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (memcmp(h, kPng, 8) == 0) {
    if (memcmp(h + 12, "IHDR", 4) != 0) return false;
    return Put(Be32(h + 16), Be32(h + 20), width, height);
  }
  if (h[0] == 'B' && h[1] == 'M') {
    if (!s.Read(0, h, 26)) return false;
    const uint32_t header = Le32(h + 14);
    if (header == 12) return Put(Le16(h + 18), Le16(h + 20), width, height);
    if (header < 40) return false;
    const int32_t w = static_cast<int32_t>(Le32(h + 18));
    const int32_t hh = static_cast<int32_t>(Le32(h + 22));
    // Rows top-down when the height is negative.
    if (w <= 0 || hh == 0 || hh == INT32_MIN) return false;
    return Put(static_cast<uint32_t>(w), static_cast<uint32_t>(hh < 0 ? -hh : hh), width, height);
  }
  return false;
}

}  // namespace

bool ZemPictureHeaderSizeOf(const uint8_t* bytes, size_t count, int32_t* width, int32_t* height) {
  if (!bytes) return false;
  Memory m(bytes, count);
  return Sniff(m, width, height);
}

bool ZemPictureHeaderSize(const std::wstring& path, int32_t* width, int32_t* height) {
  if (path.empty()) return false;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_RANDOM_ACCESS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  File f(h);
  const bool ok = Sniff(f, width, height);
  CloseHandle(h);
  return ok;
}
