// Row codec of the index file: the field table (section 3) and the rows
// (section 4). Rows are coded compactly: a mask byte of the optional fields,
// zigzag varint deltas for the name index, parent and file number, signed
// length-prefixed deltas for the times and the size in its smallest width.
// The codec works on the row store's page shape (pages of 131072 rows) through
// two small interfaces, so it needs nothing of the row store's class itself.
// The reader treats its input as outside data: every length is checked
// against the bytes left and every failure is a return value with a text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundation/types.h"

namespace zem::dbfile {

constexpr int32_t kRowPageShift = 17;
constexpr int32_t kRowsPerPage = 1 << kRowPageShift;  // 131072
constexpr int32_t kFreeSlotMark = -2;

// Field type codes as the codec knows them.
enum FieldTypeCode : uint8_t {
  kTypeU8 = 1, kTypeI16 = 2, kTypeI32 = 3, kTypeByte = 4, kTypeI64 = 5, kTypeRaw8 = 6,
  kTypeText16 = 7, kTypeText8 = 8, kTypeInlineText = 9, kTypeBlob32 = 10, kTypeBlob8 = 11,
  kTypeFixedBytes = 12,
};

// One field descriptor: name, type code, width and offset in the row.
struct FieldDesc {
  Text name;
  uint8_t type = 0;
  int32_t width = 0;
  int32_t offset = 0;
  bool operator==(const FieldDesc&) const = default;
};
using FieldTable = std::vector<FieldDesc>;

// Field names the codec and the engine's own table use.
extern const wchar_t* const kFieldNameIndex;   // 文件名索引
extern const wchar_t* const kFieldType;        // 文件类型
extern const wchar_t* const kFieldParent;      // 父索引
extern const wchar_t* const kFieldFileNumber;  // 文件编号
extern const wchar_t* const kFieldRating;      // 文件评分
extern const wchar_t* const kFieldSize;        // 文件大小
extern const wchar_t* const kFieldModified;    // 修改时间
extern const wchar_t* const kFieldAttributes;  // 文件属性
extern const wchar_t* const kFieldCreated;     // 创建时间
extern const wchar_t* const kFieldAccessed;    // 访问时间

// The engine's field table: the four core fields, then the enabled optional
// fields in their fixed order. `optionalMask` bit k enables optional field k of
// 文件评分, 文件大小, 修改时间, 文件属性, 创建时间, 访问时间. Offsets laid out.
FieldTable MakeEngineFieldTable(unsigned optionalMask);
// Offsets = running sum of widths; returns the row stride.
int32_t LayoutFieldTable(FieldTable& fields);

// Growable output buffer; Append fails (false) instead of throwing when memory
// runs out. The row writer reserves room once per row and then writes raw.
class WriteBuffer {
 public:
  WriteBuffer() = default;
  WriteBuffer(const WriteBuffer&) = delete;
  WriteBuffer& operator=(const WriteBuffer&) = delete;
  ~WriteBuffer();
  bool Reserve(size_t total);            // capacity at least `total`
  bool EnsureSpare(size_t extra) { return size_ + extra <= cap_ || Grow(size_ + extra); }
  bool Append(const void* p, size_t n);
  bool AppendU8(uint8_t v) { return Append(&v, 1); }
  bool AppendI32(int32_t v) { return Append(&v, 4); }
  bool AppendI64(int64_t v) { return Append(&v, 8); }
  uint8_t* data() { return data_; }
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  void clear() { size_ = 0; }
  // Raw writes after EnsureSpare.
  uint8_t* end() { return data_ + size_; }
  void Advance(size_t n) { size_ += n; }
  // Test hook: the buffer refuses to grow beyond this many bytes.
  void SetGrowthLimitForTest(size_t limit) { limit_ = limit; }

 private:
  bool Grow(size_t need);
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t cap_ = 0;
  size_t limit_ = SIZE_MAX;
};

// Where written bytes go (the open index file). False on a failed or short write.
class ByteWriter {
 public:
  virtual ~ByteWriter() = default;
  virtual bool Write(const uint8_t* data, size_t size) = 0;
};

// Rows as the row store keeps them, for the writer.
class RowPagesSource {
 public:
  virtual ~RowPagesSource() = default;
  virtual int32_t RowCount() const = 0;
  // Page memory (kRowsPerPage rows of the stride), null when the page has none.
  virtual const uint8_t* RowPage(int32_t page) const = 0;
};

// The row store being filled by the reader.
class RowPagesTarget {
 public:
  virtual ~RowPagesTarget() = default;
  // Makes `count` zero-filled rows of `stride` bytes in whole pages; false when
  // the memory cannot be had.
  virtual bool CreateRows(int32_t count, int32_t stride) = 0;
  virtual uint8_t* MutableRowPage(int32_t page) = 0;
  // A deleted slot, queued for reuse (called in ascending id order).
  virtual void PushFreeSlot(int32_t id) = 0;
};

// ---- Primitive codings ----

inline uint64_t ZigzagEncode(int64_t v) {
  return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);
}
inline int64_t ZigzagDecode(uint64_t z) {
  return static_cast<int64_t>((z >> 1) ^ (~(z & 1) + 1));
}
// Writes the LEB128 form of z at p (room for 10 bytes); returns bytes written.
inline size_t PutVarint(uint8_t* p, uint64_t z) {
  size_t n = 0;
  while (z >= 0x80) {
    p[n++] = static_cast<uint8_t>(z | 0x80);
    z >>= 7;
  }
  p[n++] = static_cast<uint8_t>(z);
  return n;
}
// Appends one zigzag varint; false when the buffer cannot grow.
bool ZigzagVarintWrite(WriteBuffer& buffer, int64_t value);

enum class VarintStatus { kOk, kNoByte, kTooLong, kTruncated };
// Reads one varint at data[pos..len); advances pos on success.
VarintStatus ReadVarint(const uint8_t* data, size_t len, size_t& pos, uint64_t& z);

// Smallest byte count (1..8) that holds v.
inline int SizeWidthOf(uint64_t v) {
  int n = 1;
  while (n < 8 && (v >> (8 * n)) != 0) ++n;
  return n;
}
// Time delta: header (bit 7 = negative, bits 0-6 = m) and m magnitude bytes.
// Writes at p (room for 9 bytes); returns bytes written.
size_t PutTimeDelta(uint8_t* p, int64_t delta);

// ---- Optional-field presence ----

// 1 when the optional field's row bytes count as absent.
int IsOptionalValueEmpty(const FieldDesc& field, const uint8_t* fieldBytes);
// Zeroes an absent optional field's row bytes (known names only).
void ClearOptionalValue(const FieldDesc& field, uint8_t* fieldBytes);

// ---- Sections 3 and 4 ----

// Appends section 3; when `file` is given, writes the whole buffer out and
// empties it.
bool WriteFieldTable(WriteBuffer& buffer, ByteWriter* file, const FieldTable& fields);
// Reads section 3 into the empty `fields`; cursor = bytes consumed.
bool ReadFieldTable(const uint8_t* data, size_t len, FieldTable& fields, size_t& cursor, Text& error);
// Accepts only a table the engine itself builds: the core fields, then known
// optional fields in their fixed order, each with its own type and width.
// Offsets are recomputed. False with an error text otherwise.
bool CheckEngineFieldTable(FieldTable& fields, Text& error);

// Appends section 4, writing the buffer out whenever it holds kRowFlushBytes
// or more (when `file` is given) and at the end. A live row whose parent is -2
// (a row in the middle of removal) is written as a deleted slot.
constexpr size_t kRowFlushBytes = 0x500000;
bool WriteRows(const RowPagesSource& rows, WriteBuffer& buffer, ByteWriter* file, const FieldTable& fields);
constexpr int32_t kWriteChunkRows = 16384;
// WriteRows with a chosen chunk size (0: one pass); tables of four chunks or
// more are coded a chunk per task on the engine's workers, the same bytes.
bool WriteRowsChunked(const RowPagesSource& rows, WriteBuffer& buffer, ByteWriter* file, const FieldTable& fields,
                      int32_t chunkRows);
// Section 4 coded a chunk of rows at a time, chunks on any thread and in any
// order; the count (CodeCount) then every chunk in order are WriteRows's
// bytes. Plan, then FindChunkEnd for every chunk (any thread), then
// LinkChunks, then CodeChunk.
class RowChunkCoder {
 public:
  RowChunkCoder();
  ~RowChunkCoder();
  RowChunkCoder(const RowChunkCoder&) = delete;
  RowChunkCoder& operator=(const RowChunkCoder&) = delete;
  // False for a field table the codec cannot write; chunkRows >= 1.
  bool Plan(const RowPagesSource& rows, const FieldTable& fields, int32_t chunkRows);
  int32_t RowCount() const { return count_; }
  int32_t ChunkCount() const { return chunks_; }
  int32_t ChunkRows() const { return chunkRows_; }
  // Bytes one row can take at most.
  size_t MaxRowBytes() const;
  // The delta bases chunk c leaves for the chunks after it.
  void FindChunkEnd(int32_t c);
  // Each chunk's starting bases from the ends of the chunks before it.
  void LinkChunks();
  // Appends the row count.
  bool CodeCount(WriteBuffer& out) const;
  // Appends chunk c. With `live` (a bit per row id, words of 64, the chunk's
  // words untouched by other chunks: chunkRows a multiple of 64), sets the
  // bit of each row coded in full, and in `folders` those of type 255.
  bool CodeChunk(int32_t c, WriteBuffer& out, uint64_t* live = nullptr, uint64_t* folders = nullptr) const;

  struct State;

 private:
  const RowPagesSource* rows_ = nullptr;
  int32_t count_ = 0, chunks_ = 0, chunkRows_ = 1;
  std::vector<State> states_;  // per chunk: its end and its start
  struct WritePlan;
  std::unique_ptr<WritePlan> plan_;
};

// Reads section 4 from data[cursor..len) into the empty target; moves cursor.
// Live rows' parents must be -1 or name a row of the table.
// Tables of four chunks or more are decoded a chunk of rows per task on the
// engine's workers.
bool ReadRows(RowPagesTarget& target, const uint8_t* data, size_t len, size_t& cursor,
              const FieldTable& fields, int32_t stride, Text& error);
constexpr int32_t kReadChunkRows = 16384;
// ReadRows with a chosen chunk size (0: one chunk); the same rows, free slots
// and errors for every chunk size.
bool ReadRowsChunked(RowPagesTarget& target, const uint8_t* data, size_t len, size_t& cursor,
                     const FieldTable& fields, int32_t stride, Text& error, int32_t chunkRows);

}  // namespace zem::dbfile
