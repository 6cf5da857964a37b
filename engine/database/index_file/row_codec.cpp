// Row codec of the index file: field table and rows. See row_codec.h.
// Error texts begin with a failure-site tag, a fixed GUID text per site, so a
// report names the exact check that refused the file.
#include "engine/database/index_file/row_codec.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#ifdef ZEM_DB_HAVE_TBB
#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/parallel_pipeline.h>
#include <oneapi/tbb/task_group.h>

#include "engine/foundation/threads/engine_arena.h"
#endif

namespace zem::dbfile {

// These texts are stored in the file's field table and compared on load, besides choosing each
// field's coding. Changing one makes CheckEngineFieldTable refuse files written with the former
// text.
const wchar_t* const kFieldNameIndex = L"文件名索引";
const wchar_t* const kFieldType = L"文件类型";
const wchar_t* const kFieldParent = L"父索引";
const wchar_t* const kFieldFileNumber = L"文件编号";
const wchar_t* const kFieldRating = L"文件评分";
const wchar_t* const kFieldSize = L"文件大小";
const wchar_t* const kFieldModified = L"修改时间";
const wchar_t* const kFieldAttributes = L"文件属性";
const wchar_t* const kFieldCreated = L"创建时间";
const wchar_t* const kFieldAccessed = L"访问时间";

namespace {

// Failure-site tags.
const wchar_t kTagTableEmpty[] = L"2FA775D9-DE73-4F22-9EE9-DA9FBECFCE3B";
const wchar_t kTagTableNoLength[] = L"4B562729-6755-42FD-87DE-F988C184180F";
const wchar_t kTagTableLength[] = L"27A25833-FEE9-4462-A96E-859804E54A8B";
const wchar_t kTagTableNotEngine[] = L"2BBB2C94-C201-4CF9-B959-1633F6615AAE";
const wchar_t kTagTooManyOptional[] = L"F13D12A5-9F76-4BC1-8C54-A16BFA6FDC58";
const wchar_t kTagNoRowByte[] = L"29AA11E3-F444-41DA-834D-95408E0FD1FD";
const wchar_t kTagNoSizeWidth[] = L"CDFF3B11-12F6-4AB8-87A1-01B44ED17B97";
const wchar_t kTagSizeWidth[] = L"302F4E78-8793-49E8-B841-9AD8D5FF8250";
const wchar_t kTagRawShort[] = L"59FCBBF9-1408-4892-866A-2D2F6F67801C";
// Shared by the two 32-bit delta fields, name index and parent; the file number reports the 64-bit
// tag below.
const wchar_t kTagVarint32[] = L"BCF1CCEF-CE02-4C3C-9594-F20BC998BD5E";
const wchar_t kTagVarint64[] = L"54BEE14C-0362-4D9F-8080-270D880DB936";
const wchar_t kTagNameIndexRange[] = L"6BB05933-7B8F-4587-930C-2475EB026AFB";
const wchar_t kTagParentRange[] = L"DD430D6F-ACD3-417D-BD84-FE9FBEA649EE";
// Covers a missing head byte, a byte count outside the field's width and a value cut off by the
// end of the input.
const wchar_t kTagTimeShort[] = L"0BE9CE89-7A14-4CE6-A106-BFF2EABCE646";
const wchar_t kTagSizeShort[] = L"786F8D44-C5F1-4A1A-A0BF-39749A8B04AA";
const wchar_t kTagUnknownType[] = L"9C804386-873D-494C-B57C-5C02F800738C";

Text Num(int64_t v) { return std::to_wstring(v); }

// How a field is coded, decided once per table by name and type together.
enum class Coding : uint8_t { kNameIndex, kParent, kFileNumber, kTime, kSize, kRaw, kUnsupported };

// One field's coding decisions, worked out before the row loops so that no name is compared per
// row. The encoder, the decoder and the backward search for delta bases all walk the same plan in
// the same order, which keeps their bytes and bases in step.
struct FieldPlan {
  Coding coding = Coding::kRaw;
  uint8_t type = 0;
  int32_t width = 0;      // bytes in the row
  int32_t coded = 0;      // bytes in the file for kRaw
  int32_t offset = 0;
  int maskBit = -1;       // -1 for a core field
  int emptyBytes = 0;     // bytes tested / cleared for presence; 0 = always present
};

// Gives the number of leading bytes that decide whether an optional value counts as present. For
// names outside this list it returns 0, which the callers read as "cannot be empty".
int EmptyBytesOf(const Text& name) {
  if (name == kFieldRating || name == kFieldAttributes) return 2;
  if (name == kFieldSize) return 6;
  if (name == kFieldModified || name == kFieldCreated || name == kFieldAccessed) return 5;
  return 0;
}

bool IsTimeName(const Text& n) { return n == kFieldModified || n == kFieldCreated || n == kFieldAccessed; }

// Bytes a type takes in the file when it is written raw; 0 for the variable
// and unknown types, which the engine's tables never hold.
int32_t RawCodedBytes(uint8_t type, int32_t width) {
  switch (type) {
    case kTypeU8: case kTypeByte: return 1;
    case kTypeI16: return 2;
    case kTypeI32: return 4;
    case kTypeI64: case kTypeRaw8: return 8;
    case kTypeInlineText: case kTypeFixedBytes: return width;
    default: return 0;
  }
}

// The first four fields are the core, written for each coded row; later ones are optional and get
// a mask bit by position. Both name and type must match for a special coding, otherwise the field
// falls through to raw bytes or to kUnsupported.
std::vector<FieldPlan> MakePlan(const FieldTable& fields, int& sizeField) {
  std::vector<FieldPlan> plan(fields.size());
  sizeField = -1;
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    FieldPlan& p = plan[i];
    p.type = f.type;
    p.width = f.width;
    p.offset = f.offset;
    // The bit follows the position in this table, not the field's identity: if the size is the
    // first optional field, at index 4, it takes bit 0, while in the full table it sits at index 5
    // and takes bit 1.
    p.maskBit = i >= 4 ? static_cast<int>(i - 4) : -1;
    p.emptyBytes = i >= 4 ? EmptyBytesOf(f.name) : 0;
    if (f.type == kTypeI32 && f.name == kFieldNameIndex) {
      p.coding = Coding::kNameIndex;
    } else if (f.type == kTypeI32 && f.name == kFieldParent) {
      p.coding = Coding::kParent;
    } else if (f.type == kTypeI64 && f.name == kFieldFileNumber) {
      p.coding = Coding::kFileNumber;
    } else if (f.type == kTypeFixedBytes && IsTimeName(f.name)) {
      p.coding = Coding::kTime;
    } else if (f.type == kTypeFixedBytes && f.name == kFieldSize && i >= 4) {
      // A row carries a single size-width byte, so only the first matching field can take the
      // kSize coding.
      p.coding = sizeField < 0 ? Coding::kSize : Coding::kRaw;
      if (sizeField < 0) sizeField = static_cast<int>(i);
    } else {
      p.coded = RawCodedBytes(f.type, f.width);
      // Inline text and fixed bytes are accepted even at width 0; for the other types a coded
      // length of 0 means the type is unknown here, and both the writer and the reader refuse the
      // whole table.
      p.coding = p.coded > 0 || f.type == kTypeInlineText || f.type == kTypeFixedBytes ? Coding::kRaw
                                                                                    : Coding::kUnsupported;
    }
    if (p.coding == Coding::kSize && p.width < 6) p.emptyBytes = p.width;  // never read past the field
  }
  return plan;
}

// Copies of 0 to 8 bytes (n never more) as fixed-size moves: a call to
// memcpy per field would cost more than the rest of a row's coding.
inline void CopySmall(void* dst, const void* src, size_t n) {
  // Odd lengths are put together from fixed moves, such as 7 = 4 + 2 + 1. A length above 8 copies
  // nothing, so callers must cap or check the width beforehand.
  uint8_t* d = static_cast<uint8_t*>(dst);
  const uint8_t* s = static_cast<const uint8_t*>(src);
  switch (n) {
    case 0: break;
    case 1: d[0] = s[0]; break;
    case 2: std::memcpy(d, s, 2); break;
    case 3: std::memcpy(d, s, 2); d[2] = s[2]; break;
    case 4: std::memcpy(d, s, 4); break;
    case 5: std::memcpy(d, s, 4); d[4] = s[4]; break;
    case 6: std::memcpy(d, s, 4); std::memcpy(d + 4, s + 4, 2); break;
    case 7: std::memcpy(d, s, 4); std::memcpy(d + 4, s + 4, 2); d[6] = s[6]; break;
    case 8: std::memcpy(d, s, 8); break;
    default: break;
  }
}
// A field's bytes: small ones inline, wider ones (never in the engine's table) by memcpy.
inline void CopyField(void* dst, const void* src, size_t n) {
  if (n <= 8)
    CopySmall(dst, src, n);
  else
    std::memcpy(dst, src, n);
}

// Rows are packed without padding, so fields may be unaligned: after a 4-byte name index and a
// 1-byte type the parent starts at offset 5. Copying through memcpy avoids a misaligned access.
inline int32_t LoadI32(const uint8_t* p) { int32_t v; std::memcpy(&v, p, 4); return v; }
inline int64_t LoadI64(const uint8_t* p) { int64_t v; std::memcpy(&v, p, 8); return v; }
// Starts from 0 and fills the lowest addresses, so on a little-endian machine a 5-byte field
// becomes the low 40 bits and the upper bits stay clear. Bytes past the eighth are ignored.
inline uint64_t LoadUnsigned(const uint8_t* p, int width) {
  uint64_t v = 0;
  CopySmall(&v, p, static_cast<size_t>(std::min(width, 8)));
  return v;
}
// Returns true for n = 0, so callers test the length first; otherwise a field without an emptiness
// rule would count as absent.
inline bool AllZero(const uint8_t* p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------

FieldTable MakeEngineFieldTable(unsigned optionalMask) {
  // Four core fields are present in any table; bit k of the mask adds entry k of the list below.
  // The offsets here are placeholders until LayoutFieldTable sets them. With mask 0x3 the core
  // takes 17 bytes, the rating starts at 17, the size at 19, and a row ends at 25.
  FieldTable t = {
      {kFieldNameIndex, kTypeI32, 4, 0}, {kFieldType, kTypeU8, 1, 0},
      {kFieldParent, kTypeI32, 4, 0}, {kFieldFileNumber, kTypeI64, 8, 0}};
  // The order matters twice: it defines the bits of optionalMask, and it is the order in which
  // CheckEngineFieldTable accepts optional fields.
  const FieldDesc optional[] = {{kFieldRating, kTypeI16, 2, 0},          {kFieldSize, kTypeFixedBytes, 6, 0},
                                {kFieldModified, kTypeFixedBytes, 5, 0}, {kFieldAttributes, kTypeI16, 2, 0},
                                {kFieldCreated, kTypeFixedBytes, 5, 0},  {kFieldAccessed, kTypeFixedBytes, 5, 0}};
  for (unsigned k = 0; k < 6; ++k)
    if (optionalMask & (1u << k)) t.push_back(optional[k]);
  LayoutFieldTable(t);
  return t;
}

// Places the fields back to back in table order and returns the row's length in bytes. It relies
// on the widths being set already and overwrites whatever offsets were there.
int32_t LayoutFieldTable(FieldTable& fields) {
  int32_t off = 0;
  for (FieldDesc& f : fields) {
    f.offset = off;
    off += f.width;
  }
  return off;
}

// ---- WriteBuffer ----

WriteBuffer::~WriteBuffer() { std::free(data_); }

// Grows by at least a quarter so that repeated small appends do not reallocate each time: from
// 1000 bytes, a need of 1001 gives 1250, while a need of 2000 gives 2000. The result is capped at
// limit_, and a need above the limit fails. Growth may move the memory, so pointers taken earlier
// from end() become invalid.
bool WriteBuffer::Grow(size_t need) {
  if (need > limit_) return false;
  size_t cap = std::max(need, cap_ + cap_ / 4);
  if (cap > limit_) cap = limit_;
  void* p = std::realloc(data_, cap);
  // A failed realloc leaves the old block valid and still owned by data_, so the buffer keeps its
  // contents and the destructor frees it.
  if (!p) return false;
  data_ = static_cast<uint8_t*>(p);
  cap_ = cap;
  return true;
}

bool WriteBuffer::Reserve(size_t total) { return total <= cap_ || Grow(total); }

bool WriteBuffer::Append(const void* p, size_t n) {
  if (!EnsureSpare(n)) return false;
  // An empty append may come with null pointers, which memcpy must not be given even for 0 bytes.
  if (n) std::memcpy(data_ + size_, p, n);
  size_ += n;
  return true;
}

// ---- Primitive codings ----

bool ZigzagVarintWrite(WriteBuffer& buffer, int64_t value) {
  // A 64-bit value in groups of 7 bits takes at most 10 bytes, since 9 groups hold just 63 bits.
  if (!buffer.EnsureSpare(10)) return false;
  buffer.Advance(PutVarint(buffer.end(), ZigzagEncode(value)));
  return true;
}

// Reads 7 bits per byte, lowest group first, until a byte without the top bit: AC 02 gives 0x2C +
// (2 << 7) = 300. The cursor and the result change only on success. The failure codes separate no
// byte at all, input ending inside the number, and ten bytes without an end.
VarintStatus ReadVarint(const uint8_t* data, size_t len, size_t& pos, uint64_t& z) {
  if (pos >= len) return VarintStatus::kNoByte;
  uint64_t v = 0;
  size_t p = pos;
  for (int i = 0; i < 10; ++i) {
    if (p >= len) return VarintStatus::kTruncated;
    uint8_t b = data[p++];
    v |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) {
      pos = p;
      z = v;
      return VarintStatus::kOk;
    }
  }
  return VarintStatus::kTooLong;
}

// Writes a head byte with the sign in the top bit and the byte count in the low seven, then the
// magnitude, lowest byte first. A delta of -300 (magnitude 0x012C) held in two bytes becomes 82 2C
// 01. Returns the bytes written, head included.
size_t PutTimeDelta(uint8_t* p, int64_t delta) {
  // The negation is done on the unsigned value, because negating the smallest int64_t as a signed
  // number would overflow.
  uint64_t mag = delta < 0 ? 0 - static_cast<uint64_t>(delta) : static_cast<uint64_t>(delta);
  // At least the widths 1..5 of the coding; wider magnitudes (fields wider
  // than a FileTime40) keep every byte they need.
  int m = SizeWidthOf(mag);
  p[0] = static_cast<uint8_t>((delta < 0 ? 0x80 : 0) | m);
  CopySmall(p + 1, &mag, static_cast<size_t>(m));
  return static_cast<size_t>(m) + 1;
}

// Applies the same byte test as the row writer, with the length cut to the field's width so that a
// narrow field is not read past its end. Core fields have no emptiness rule and give 0.
int IsOptionalValueEmpty(const FieldDesc& field, const uint8_t* fieldBytes) {
  int n = EmptyBytesOf(field.name);
  if (n > field.width) n = field.width;
  return n > 0 && AllZero(fieldBytes, n) ? 1 : 0;
}

// Zeroes exactly the bytes that IsOptionalValueEmpty tests, so the value counts as empty
// afterwards and the writer leaves it out of the row. For a core field it does nothing.
void ClearOptionalValue(const FieldDesc& field, uint8_t* fieldBytes) {
  int n = EmptyBytesOf(field.name);
  if (n > field.width) n = field.width;
  if (n > 0) std::memset(fieldBytes, 0, static_cast<size_t>(n));
}

// ---- Section 3 ----

bool WriteFieldTable(WriteBuffer& buffer, ByteWriter* file, const FieldTable& fields) {
  // The table starts with the field count. Each field then follows as its descriptor length, the
  // name's byte count, the name, type, width and offset.
  if (!buffer.AppendI32(static_cast<int32_t>(fields.size()))) return false;
  for (const FieldDesc& f : fields) {
    // The terminator is stored with the name, at two bytes a character. A four-character name
    // takes (4 + 1) * 2 = 10 bytes, and the descriptor 13 + 10 = 23, where 13 is three 4-byte
    // numbers plus the type byte. An unnamed field stores no terminator.
    int32_t nameBytes = f.name.empty() ? 0 : static_cast<int32_t>((f.name.size() + 1) * 2);
    int32_t d = 13 + nameBytes;
    if (!buffer.AppendI32(d) || !buffer.AppendI32(nameBytes)) return false;
    if (nameBytes && !buffer.Append(f.name.c_str(), static_cast<size_t>(nameBytes))) return false;
    if (!buffer.AppendU8(f.type) || !buffer.AppendI32(f.width) || !buffer.AppendI32(f.offset)) return false;
  }
  // With a file, everything in the buffer goes out, including bytes the caller had put there
  // before, and the buffer ends empty. Without one the bytes stay for the caller.
  if (file && buffer.size() > 0) {
    if (!file->Write(buffer.data(), buffer.size())) return false;
    buffer.clear();
  }
  return true;
}

// The data must begin at the table. Fields are appended to the given list and the cursor is set
// only at the end, so after a failure the list may hold the fields read so far while the cursor is
// untouched.
bool ReadFieldTable(const uint8_t* data, size_t len, FieldTable& fields, size_t& cursor, Text& error) {
  if (len < 4) {  // an input too short to hold the count counts as empty
    error = kTagTableEmpty;
    return false;
  }
  int32_t n = LoadI32(data);
  size_t pos = 4;
  for (int32_t i = 0; i < n; ++i) {
    if (pos + 4 > len) {
      error = kTagTableNoLength;
      return false;
    }
    int32_t d = LoadI32(data + pos);
    // The length is compared with what remains after its own four bytes; the check above makes
    // that subtraction at least 0. Adding an unchecked length to the position instead could wrap.
    if (d < 0 || static_cast<size_t>(d) > len - pos - 4) {
      error = Text(kTagTableLength) + L":字段数据长度越界";
      return false;
    }
    const uint8_t* p = data + pos + 4;
    // The descriptor itself: name length, name, type, width, offset.
    int32_t nameBytes = d >= 4 ? LoadI32(p) : -1;
    // A name takes 0 bytes or an even count of 2 or more. The test d < 13 comes before the
    // subtraction in the last condition, so the name is measured against what the fixed 13 bytes
    // leave.
    if (nameBytes < 0 || (nameBytes & 1) || (nameBytes != 0 && nameBytes < 2) || d < 13 ||
        nameBytes > d - 13) {
      error = Text(kTagTableLength) + L":字段数据长度越界";
      return false;
    }
    FieldDesc f;
    if (nameBytes >= 2) {
      // Leaves out the stored terminator: 10 name bytes give 10 / 2 - 1 = 4 characters.
      f.name.resize(static_cast<size_t>(nameBytes / 2 - 1));
      std::memcpy(f.name.data(), p + 4, f.name.size() * 2);
    }
    const uint8_t* q = p + 4 + nameBytes;
    f.type = q[0];
    f.width = LoadI32(q + 1);
    f.offset = LoadI32(q + 5);
    fields.push_back(std::move(f));
    // Moves on by the declared length, not by the bytes parsed, so extra bytes at the end of a
    // descriptor are skipped.
    pos += 4 + static_cast<size_t>(d);
  }
  cursor = pos;
  return true;
}

// Accepts a table whose first four fields are the core in exact order and whose remaining ones are
// a selection of the optional fields in the engine's order. Name, type and width must all match;
// the stored offsets are not compared.
bool CheckEngineFieldTable(FieldTable& fields, Text& error) {
  const FieldTable all = MakeEngineFieldTable(0x3F);
  size_t next = 0;  // next position of `all` a field may take
  bool ok = fields.size() >= 4;
  for (size_t i = 0; ok && i < fields.size(); ++i) {
    const FieldDesc& f = fields[i];
    if (i < 4) {
      ok = f.name == all[i].name && f.type == all[i].type && f.width == all[i].width;
      next = i + 1;
      continue;
    }
    // Searching onward from the last match lets fields be left out but not repeated or reordered.
    // If the size (position 5) comes before the rating (position 4), the search for the rating
    // starts at 6, reaches the end and the table is refused.
    size_t k = next;
    while (k < all.size() && all[k].name != f.name) ++k;
    ok = k < all.size() && f.type == all[k].type && f.width == all[k].width;
    next = k + 1;
  }
  if (!ok) {
    error = Text(kTagTableNotEngine) + L":字段表非法(未知字段), 请重新建立索引!";
    return false;
  }
  // Replaces the offsets read from the file with packed ones, so row addresses do not depend on
  // what the file stored.
  LayoutFieldTable(fields);
  return true;
}

// ---- Section 4 ----

namespace {

// The values the deltas of the next written row start from.
struct EncodeState {
  // All bases start at 0, so the first coded row stores its values in full as deltas from 0. The
  // reader's DecodeState has to start the same way.
  int64_t baseName = 0, baseParent = 0, baseNumber = 0;
  uint64_t baseTime[8] = {};
};

// The field plan plus what the row loops need from it. maxRow is an upper bound for one coded row
// and starts at 2, for the mask byte and the size-width byte.
struct RowWritePlan {
  std::vector<FieldPlan> plan;
  int sizeField = -1;
  size_t maxRow = 2;
  int parentOffset = -1;
  int32_t stride = 0;
};

bool MakeWritePlan(const FieldTable& fields, RowWritePlan& w) {
  w.plan = MakePlan(fields, w.sizeField);
  for (const FieldPlan& p : w.plan) {
    if (p.coding == Coding::kUnsupported) return false;  // the engine never declares these
    // Ten bytes cover a varint, a time (a head byte and up to 8 more) and a size. For the full
    // engine table this gives 2 + 10 + 1 + 10 + 10 + 2 + 10 + 10 + 2 + 10 + 10 = 77 bytes.
    w.maxRow += p.coding == Coding::kRaw ? static_cast<size_t>(p.coded) : 10;
    if (p.coding == Coding::kParent) w.parentOffset = p.offset;
    // The stride is taken as the end of the furthest field, so the source's pages must hold rows
    // packed to exactly that length.
    w.stride = std::max(w.stride, p.offset + p.width);
  }
  return true;
}

// The high bits of the id choose the page and the low bits the slot in it. A page that does not
// exist yields null, which WrittenRow treats like a deleted slot.
inline const uint8_t* SourceRow(const RowPagesSource& rows, const RowWritePlan& w, int32_t id) {
  const uint8_t* page = rows.RowPage(id >> kRowPageShift);
  return page ? page + static_cast<size_t>(id & (kRowsPerPage - 1)) * w.stride : nullptr;
}

// A row the writer codes in full (others go out as a deleted slot).
inline bool WrittenRow(const RowWritePlan& w, const uint8_t* row) {
  // A slot is left out when its first four bytes hold the free mark or its parent is -2. The
  // encoder and LastValues must agree on this test, because skipped rows do not move the delta
  // bases.
  return row && LoadI32(row) != kFreeSlotMark && (w.parentOffset < 0 || LoadI32(row + w.parentOffset) != -2);
}

// Core fields have emptyBytes 0 and so count as present; an optional value whose tested bytes are
// all zero is absent and costs no bytes beyond its clear mask bit.
inline bool Present(const FieldPlan& p, const uint8_t* row) {
  return !(p.emptyBytes > 0 && AllZero(row + p.offset, p.emptyBytes));
}

// Codes rows [from, to) from `s` into `buffer`; with `file`, flushes it
// whenever it holds kRowFlushBytes or more.
// With `live`, sets the bit of each row coded in full (and in `folders` those
// whose byte at `typeOffset` is 255).
bool EncodeRowRange(const RowPagesSource& rows, const RowWritePlan& w, int32_t from, int32_t to, EncodeState& s,
                    WriteBuffer& buffer, ByteWriter* file, uint64_t* live = nullptr, uint64_t* folders = nullptr,
                    int typeOffset = -1) {
  const std::vector<FieldPlan>& plan = w.plan;
  const uint8_t* page = nullptr;
  for (int32_t id = from; id < to; ++id) {
    // The page pointer is fetched at the start of the range and again at each page boundary, not
    // for each row.
    if (id == from || (id & (kRowsPerPage - 1)) == 0) page = rows.RowPage(id >> kRowPageShift);
    // Must come before end() is taken, because growing can move the memory. Once it succeeds, the
    // row is written below without further bounds checks, relying on maxRow.
    if (!buffer.EnsureSpare(w.maxRow)) return false;
    uint8_t* out = buffer.end();
    const uint8_t* row = page ? page + static_cast<size_t>(id & (kRowsPerPage - 1)) * w.stride : nullptr;
    if (!WrittenRow(w, row)) {
      // Bit 7 marks a slot without data, which is why the field bits stop at 6. The delta bases
      // are left as they are, and the reader skips the slot in the same way.
      out[0] = 0x80;
      buffer.Advance(1);
    } else {
      if (live) {
        const uint64_t bit = uint64_t{1} << (id & 63);
        // A plain OR, not an atomic one, so chunks coded at the same time must not share a 64-bit
        // word. Chunk sizes that are multiples of 64 rows guarantee that.
        live[static_cast<size_t>(id) >> 6] |= bit;
        if (folders && typeOffset >= 0 && row[typeOffset] == 255) folders[static_cast<size_t>(id) >> 6] |= bit;
      }
      // The mask is worked out in a loop of its own because it precedes all field bytes, and the
      // size width after it depends on it.
      uint8_t mask = 0;
      int sizeWidth = 0;
      for (const FieldPlan& p : plan) {
        if (p.maskBit < 0 || p.maskBit > 6) continue;
        if (!Present(p, row)) continue;
        mask |= static_cast<uint8_t>(1u << p.maskBit);
      }
      size_t n = 0;
      out[n++] = mask;
      if (w.sizeField >= 0 && (mask & (1u << plan[w.sizeField].maskBit))) {
        sizeWidth = SizeWidthOf(LoadUnsigned(row + plan[w.sizeField].offset, plan[w.sizeField].width));
        // The width goes directly behind the mask, ahead of the fields, because the reader takes
        // it from there before it walks the plan.
        out[n++] = static_cast<uint8_t>(sizeWidth);
      }
      int timeIndex = 0;
      for (const FieldPlan& p : plan) {
        bool isTime = p.coding == Coding::kTime;
        // Time fields are numbered before absent ones are skipped, so each keeps its own base
        // whichever others a row lacks. The reader and LastValues count in the same way; moving
        // this below the checks would mix up the bases.
        int myTime = isTime ? timeIndex++ : -1;
        if (p.maskBit > 6) continue;  // beyond the mask: never written
        if (p.maskBit >= 0 && !(mask & (1u << p.maskBit))) continue;
        const uint8_t* f = row + p.offset;
        switch (p.coding) {
          case Coding::kNameIndex: {
            int64_t v = LoadI32(f);
            // Zigzag folds small negative steps into small numbers: going from 100 to 98 gives -2,
            // stored as 3 in a single byte. Both values are widened from 32 bits, so the
            // subtraction cannot overflow.
            n += PutVarint(out + n, ZigzagEncode(v - s.baseName));
            s.baseName = v;
            break;
          }
          case Coding::kParent: {
            int64_t v = LoadI32(f);
            n += PutVarint(out + n, ZigzagEncode(v - s.baseParent));
            s.baseParent = v;
            break;
          }
          case Coding::kFileNumber: {
            int64_t v = LoadI64(f);
            // File numbers use the full 64 bits, so the difference is taken unsigned and may wrap;
            // the reader's unsigned addition wraps back to the same value.
            n += PutVarint(out + n, ZigzagEncode(static_cast<int64_t>(static_cast<uint64_t>(v) -
                                                                      static_cast<uint64_t>(s.baseNumber))));
            s.baseNumber = v;
            break;
          }
          case Coding::kTime: {
            uint64_t v = LoadUnsigned(f, p.width);
            uint64_t& base = s.baseTime[myTime & 7];
            // The base moves on only in rows where this time is present, so the delta refers to
            // the last row that had one, not necessarily the row before.
            n += PutTimeDelta(out + n, static_cast<int64_t>(v - base));
            base = v;
            break;
          }
          case Coding::kSize:
            // Stores just the low bytes counted in the width byte; on a little-endian machine
            // those come first in the field.
            CopySmall(out + n, f, static_cast<size_t>(sizeWidth));
            n += static_cast<size_t>(sizeWidth);
            break;
          default:
            CopyField(out + n, f, static_cast<size_t>(p.coded));
            n += static_cast<size_t>(p.coded);
            break;
        }
      }
      buffer.Advance(n);
    }
    // Checked between rows, so a row is never split across two writes. What stays below the
    // threshold at the end is left for the caller to flush.
    if (file && buffer.size() >= kRowFlushBytes) {
      if (!file->Write(buffer.data(), buffer.size())) return false;
      buffer.clear();
    }
  }
  return true;
}

// What rows [from, to) leave in the delta bases: for each base, the value of
// the last row in the range that sets it (found[k]), read backwards.
struct RangeEnd {
  EncodeState last;
  bool core = false;
  bool time[8] = {};
};

// Reads backwards and stops once every base is found. A written row carries all core fields, so
// one row settles those, while an absent time needs a search further back. With three time fields
// missing starts at 4: one for the core and one for each time.
RangeEnd LastValues(const RowPagesSource& rows, const RowWritePlan& w, int32_t from, int32_t to) {
  RangeEnd e;
  int timeFields = 0;
  for (const FieldPlan& p : w.plan)
    if (p.coding == Coding::kTime && p.maskBit <= 6) ++timeFields;
  int missing = 1 + timeFields;
  for (int32_t id = to - 1; id >= from && missing > 0; --id) {
    const uint8_t* row = SourceRow(rows, w, id);
    if (!WrittenRow(w, row)) continue;
    int timeIndex = 0;
    for (const FieldPlan& p : w.plan) {
      const int myTime = p.coding == Coding::kTime ? timeIndex++ : -1;
      if (p.maskBit > 6) continue;
      if (myTime >= 0) {
        // Uses the encoder's presence test. Taking a base from a row whose time was left out would
        // give the next chunk a different start from a single pass.
        if (e.time[myTime & 7] || (p.maskBit >= 0 && !Present(p, row))) continue;
        e.time[myTime & 7] = true;
        e.last.baseTime[myTime & 7] = LoadUnsigned(row + p.offset, p.width);
        --missing;
      } else if (!e.core) {
        if (p.coding == Coding::kNameIndex) e.last.baseName = LoadI32(row + p.offset);
        if (p.coding == Coding::kParent) e.last.baseParent = LoadI32(row + p.offset);
        if (p.coding == Coding::kFileNumber) e.last.baseNumber = LoadI64(row + p.offset);
      }
    }
    // Set after the whole plan has been walked, so that name, parent and file number all come from
    // the same row before the core counts as found.
    if (!e.core) {
      e.core = true;
      --missing;
    }
  }
  return e;
}

}  // namespace

struct RowChunkCoder::WritePlan : RowWritePlan {
  int typeOffset = -1;
};
// What FindChunkEnd finds at a chunk's end, and the bases LinkChunks works out for its beginning.
struct RowChunkCoder::State {
  RangeEnd end;
  EncodeState start;
};

RowChunkCoder::RowChunkCoder() = default;
RowChunkCoder::~RowChunkCoder() = default;

// The first step: after it, FindChunkEnd must have run for each chunk, then LinkChunks once,
// before CodeChunk is used. The source is kept by pointer, so it must outlive the coder, and its
// rows must not change between these steps.
bool RowChunkCoder::Plan(const RowPagesSource& rows, const FieldTable& fields, int32_t chunkRows) {
  plan_ = std::make_unique<WritePlan>();
  if (!MakeWritePlan(fields, *plan_) || chunkRows < 1) return false;
  for (const FieldDesc& f : fields)
    if (f.name == kFieldType && f.width >= 1) plan_->typeOffset = f.offset;
  rows_ = &rows;
  count_ = rows.RowCount();
  chunkRows_ = chunkRows;
  // Rounds up, in 64 bits so that the addition cannot overflow for large tables. 10000 rows in
  // chunks of 4096 give 14095 / 4096 = 3 chunks, the last one shorter.
  chunks_ = static_cast<int32_t>((static_cast<int64_t>(count_) + chunkRows - 1) / chunkRows);
  states_.assign(static_cast<size_t>(chunks_), State{});
  return true;
}

size_t RowChunkCoder::MaxRowBytes() const { return plan_ ? plan_->maxRow : 0; }

// Touches only this chunk's state and reads the rows, so different chunks can be handled on
// different threads.
void RowChunkCoder::FindChunkEnd(int32_t c) {
  states_[static_cast<size_t>(c)].end =
      LastValues(*rows_, *plan_, c * chunkRows_, std::min(count_, (c + 1) * chunkRows_));
}

// Runs in one thread, since each start builds on the one before. A chunk's start is the previous
// start overlaid with the values the previous chunk set. If chunk 1 holds only deleted slots it
// finds nothing, and chunk 2 begins with the same bases as chunk 1. Chunk 0 keeps its zeros.
void RowChunkCoder::LinkChunks() {
  for (int32_t c = 1; c < chunks_; ++c) {
    EncodeState s = states_[static_cast<size_t>(c - 1)].start;
    const RangeEnd& e = states_[static_cast<size_t>(c - 1)].end;
    if (e.core) {
      s.baseName = e.last.baseName;
      s.baseParent = e.last.baseParent;
      s.baseNumber = e.last.baseNumber;
    }
    for (int k = 0; k < 8; ++k)
      if (e.time[k]) s.baseTime[k] = e.last.baseTime[k];
    states_[static_cast<size_t>(c)].start = s;
  }
}

// The row count stands once in front of the first chunk's bytes, so it is written apart from the
// chunks.
bool RowChunkCoder::CodeCount(WriteBuffer& out) const { return out.AppendI32(count_); }

// Works on a copy of the chunk's start and changes nothing in the coder, so chunks can be coded in
// any order or at once, each into its own buffer. Joined in chunk order, the buffers give the
// bytes of a single pass.
bool RowChunkCoder::CodeChunk(int32_t c, WriteBuffer& out, uint64_t* live, uint64_t* folders) const {
  EncodeState s = states_[static_cast<size_t>(c)].start;
  const int32_t from = c * chunkRows_, to = std::min(count_, from + chunkRows_);
  // Room for the whole chunk at once: a growing buffer would move memory
  // every few rows.
  if (!out.EnsureSpare(static_cast<size_t>(to - from) * plan_->maxRow)) return false;
  return EncodeRowRange(*rows_, *plan_, from, to, s, out, nullptr, live, folders, plan_->typeOffset);
}

bool WriteRows(const RowPagesSource& rows, WriteBuffer& buffer, ByteWriter* file, const FieldTable& fields) {
  return WriteRowsChunked(rows, buffer, file, fields, kWriteChunkRows);
}

// Writes the count, then the rows, either through the parallel pipeline or in one serial pass.
// Without a file the bytes collect in the buffer; with one, a successful return leaves the buffer
// empty.
bool WriteRowsChunked(const RowPagesSource& rows, WriteBuffer& buffer, ByteWriter* file, const FieldTable& fields,
                      int32_t chunkRows) {
  RowChunkCoder coder;
  // A chunkRows of 0 or less asks for the serial pass, and the coder then serves to write the
  // count. The lower bound of 1 is there because Plan refuses an empty chunk size, which an empty
  // table would otherwise give.
  if (!coder.Plan(rows, fields, chunkRows > 0 ? chunkRows : std::max(1, rows.RowCount()))) return false;
  if (!coder.CodeCount(buffer)) return false;
  const int32_t chunks = chunkRows > 0 ? coder.ChunkCount() : 0;
#ifdef ZEM_DB_HAVE_TBB
  if (chunks >= 4) {
    // Chunks are coded on the engine's workers, each into one of a few
    // buffers used in turn (no fresh memory per chunk), its delta bases
    // taken from the last rows of the chunks before it, and written out in
    // order by one stage: the same bytes as one pass.
    if (file && buffer.size() > 0) {
      // The buffer already holds the row count and perhaps earlier sections. These must reach the
      // file before the chunks, which bypass this buffer.
      if (!file->Write(buffer.data(), buffer.size())) return false;
      buffer.clear();
    }
    constexpr int32_t kLiveChunks = 12;
    // One buffer for each chunk the pipeline may hold at once. Chunks leave the last stage in
    // order, so those in flight lie within 12 consecutive numbers and c % 12 differs between them:
    // chunk 12 takes buffer 0 after chunk 0 has left. The two sizes must stay equal.
    std::vector<WriteBuffer> ring(kLiveChunks);
    std::atomic<bool> failed{false};
    zem::EngineArena().execute([&] {
      tbb::parallel_for(tbb::blocked_range<int32_t>(0, chunks, 1), [&](const tbb::blocked_range<int32_t>& r) {
        for (int32_t c = r.begin(); c != r.end(); ++c) coder.FindChunkEnd(c);
      });
      // Needs the end values of all chunks, which parallel_for guarantees by returning only after
      // its tasks are done.
      coder.LinkChunks();
      int32_t next = 0;
      tbb::parallel_pipeline(
          kLiveChunks,
          tbb::make_filter<void, int32_t>(tbb::filter_mode::serial_in_order,
                                          [&](tbb::flow_control& fc) -> int32_t {
                                            // After a failure no new chunk is started; those
                                            // already in the pipeline still pass through the
                                            // remaining stages.
                                            if (next >= chunks || failed.load(std::memory_order_relaxed)) {
                                              fc.stop();
                                              return 0;
                                            }
                                            // A plain counter is enough because this stage runs
                                            // one call at a time.
                                            return next++;
                                          }) &
              tbb::make_filter<int32_t, int32_t>(tbb::filter_mode::parallel,
                                                 [&](int32_t c) {
                                                   // A chunk's buffer is free again: the chunk that used it
                                                   // before has left the last stage.
                                                   WriteBuffer& part = ring[static_cast<size_t>(c % kLiveChunks)];
                                                   part.clear();
                                                   if (!coder.CodeChunk(c, part))
                                                     failed.store(true, std::memory_order_relaxed);
                                                   return c;
                                                 }) &
              tbb::make_filter<int32_t, void>(tbb::filter_mode::serial_in_order, [&](int32_t c) {
                // Once something has failed no further part is written, so no chunk follows a gap.
                // The file may already hold earlier chunks, and the false result tells the caller
                // that the output is incomplete.
                if (failed.load(std::memory_order_relaxed)) return;
                const WriteBuffer& part = ring[static_cast<size_t>(c % kLiveChunks)];
                const bool ok = file ? part.size() == 0 || file->Write(part.data(), part.size())
                                     : buffer.Append(part.data(), part.size());
                if (!ok) failed.store(true, std::memory_order_relaxed);
              }));
    });
    return !failed.load();
  }
#endif
  // The serial way, used for fewer than four chunks or without the threading library. The count is
  // already in the buffer, so the rows follow directly behind it.
  RowWritePlan w;
  if (!MakeWritePlan(fields, w)) return false;
  EncodeState s;
  if (!EncodeRowRange(rows, w, 0, rows.RowCount(), s, buffer, file)) return false;
  // Writes the remainder that stayed below the flush threshold, which for a small table is the
  // whole section.
  if (file && buffer.size() > 0) {
    if (!file->Write(buffer.data(), buffer.size())) return false;
    buffer.clear();
  }
  return true;
}

namespace {

// Where the decoding of a row starts: its byte and the values the deltas of
// the rows before it left.
struct DecodeState {
  size_t pos = 0;
  int64_t baseName = 0, baseParent = 0;
  uint64_t baseNumber = 0;
  uint64_t baseTime[8] = {};
};

// Decodes rows [from, to) from `s`. kStore false: only checks and advances
// (no target, nothing written), to find where each chunk of rows starts.
// Free slots go to `freed` when given, else straight to the target.
template <bool kStore>
bool DecodeRowRange(const std::vector<FieldPlan>& plan, int sizeField, const uint8_t* data, size_t len,
                    int32_t count, int32_t stride, int32_t from, int32_t to, DecodeState& s,
                    RowPagesTarget* target, std::vector<int32_t>* freed, Text& error) {
  // Works on a local position and stores it back only on success. The bases in the state do change
  // along the way, so a state is of no further use after a failure.
  size_t pos = s.pos;
  uint8_t* page = nullptr;
  auto fail = [&](const Text& text) {
    error = text;
    return false;
  };
  for (int32_t id = from; id < to; ++id) {
    uint8_t* row = nullptr;
    if constexpr (kStore) {
      if (id == from || (id & (kRowsPerPage - 1)) == 0) page = target->MutableRowPage(id >> kRowPageShift);
      if (!page) return fail(L"行区块内存预分配失败:" + Num(count) + L"槽");
      row = page + static_cast<size_t>(id & (kRowsPerPage - 1)) * stride;
    }
    if (pos >= len) return fail(kTagNoRowByte);
    const uint8_t mask = data[pos++];
    if (mask & 0x80) {
      // Only the free mark is stored, in the first four bytes of the slot. With `freed` the id is
      // collected instead of pushed, because several decoders may run at once and the order of the
      // queue has to follow the ids.
      if constexpr (kStore) {
        int32_t mark = kFreeSlotMark;
        std::memcpy(row, &mark, 4);
        if (freed) freed->push_back(id);
        else target->PushFreeSlot(id);
      }
      continue;
    }
    int sizeWidth = 0;
    if (sizeField >= 0 && (mask & (1u << plan[sizeField].maskBit))) {
      if (pos >= len) return fail(kTagNoSizeWidth);
      sizeWidth = data[pos++];
      // Checked before any copy that uses it, so the width stays within the 64-bit value it is
      // loaded into below.
      if (sizeWidth < 1 || sizeWidth > 6) return fail(Text(kTagSizeWidth) + L":大小值字节数非法:" + Num(sizeWidth));
    }
    int timeIndex = 0;
    for (const FieldPlan& p : plan) {
      int myTime = p.coding == Coding::kTime ? timeIndex++ : -1;
      uint8_t* f = kStore ? row + p.offset : nullptr;
      if (p.maskBit >= 0 && !(mask & (1u << p.maskBit))) {
        if constexpr (kStore) {
          // Clears the bytes that decide presence, so the loaded row counts the value as empty
          // again and a later save leaves it out as before.
          if (p.emptyBytes > 0) {
            const uint64_t zero = 0;
            CopySmall(f, &zero, static_cast<size_t>(std::min(p.emptyBytes, p.width)));
          }
        }
        continue;
      }
      switch (p.coding) {
        case Coding::kNameIndex:
        case Coding::kParent:
        case Coding::kFileNumber: {
          uint64_t z = 0;
          const wchar_t* tag = p.coding == Coding::kFileNumber ? kTagVarint64 : kTagVarint32;
          switch (ReadVarint(data, len, pos, z)) {
            case VarintStatus::kOk: break;
            case VarintStatus::kNoByte: return fail(Text(tag) + L":差分varint越界");
            case VarintStatus::kTooLong: return fail(Text(tag) + L":差分varint超长(>10字节)");
            case VarintStatus::kTruncated: return fail(Text(tag) + L":差分varint截断");
          }
          // Kept unsigned so that the additions below wrap instead of overflowing, whatever delta
          // the input holds.
          const uint64_t d = static_cast<uint64_t>(ZigzagDecode(z));
          if (p.coding == Coding::kFileNumber) {
            s.baseNumber += d;
            if constexpr (kStore) std::memcpy(f, &s.baseNumber, 8);
            break;
          }
          // Deltas of 32-bit fields: the sum is checked before it is stored.
          int64_t& base = p.coding == Coding::kNameIndex ? s.baseName : s.baseParent;
          // The base was checked when it was stored, but the delta can be any 64-bit value. From
          // base 5 a delta of -6 gives -1, which is accepted for a parent as "none" and refused
          // for a name index.
          const int64_t v = static_cast<int64_t>(static_cast<uint64_t>(base) + d);
          if (p.coding == Coding::kNameIndex && (v < 0 || v > 0x7FFFFFFF))
            return fail(Text(kTagNameIndexRange) + L":文件名索引越界");
          // A parent must be -1 or a row of this table.
          if (p.coding == Coding::kParent && (v < -1 || v >= count))
            return fail(Text(kTagParentRange) + L":父索引越界");
          base = v;
          if constexpr (kStore) {
            int32_t v32 = static_cast<int32_t>(v);
            std::memcpy(f, &v32, 4);
          }
          break;
        }
        case Coding::kTime: {
          if (pos >= len) return fail(kTagTimeShort);
          const uint8_t head = data[pos++];
          const int m = head & 0x7F;
          // The count must fit the field, which the caller has limited to 8 bytes, and the
          // remaining input. The position is at most len here, so the subtraction cannot wrap.
          if (m < 1 || m > p.width || static_cast<size_t>(m) > len - pos) return fail(kTagTimeShort);
          uint64_t mag = 0;
          CopySmall(&mag, data + pos, static_cast<size_t>(m));
          pos += static_cast<size_t>(m);
          uint64_t& base = s.baseTime[myTime & 7];
          uint64_t v = (head & 0x80) ? base - mag : base + mag;
          // Cuts the sum to the field's width, 40 bits for a 5-byte time, so that the base equals
          // what the encoder loaded from the row. At width 8 the shift would be by 64, which is
          // undefined, so no mask is applied.
          if (p.width < 8) v &= (uint64_t{1} << (8 * p.width)) - 1;
          base = v;
          if constexpr (kStore) CopySmall(f, &v, static_cast<size_t>(p.width));
          break;
        }
        case Coding::kSize: {
          if (p.width < sizeWidth) return fail(L"大小字段长度非法:" + Num(p.width));
          if (static_cast<size_t>(sizeWidth) > len - pos) return fail(kTagSizeShort);
          if constexpr (kStore) {
            uint64_t v = 0;
            CopySmall(&v, data + pos, static_cast<size_t>(sizeWidth));
            // Writes the whole field, not just the coded bytes: 300 stored in two bytes fills a
            // 6-byte size as 2C 01 00 00 00 00, leaving nothing of the slot's former content.
            CopySmall(f, &v, static_cast<size_t>(p.width));
          }
          pos += static_cast<size_t>(sizeWidth);
          break;
        }
        default: {
          const size_t n = static_cast<size_t>(p.coded);
          // Compared with the remaining input before the copy, so a cut-off row ends with an error
          // and no read past the data.
          if (n > len - pos) return fail(kTagRawShort);
          if constexpr (kStore) CopyField(f, data + pos, std::min<size_t>(n, static_cast<size_t>(p.width)));
          pos += n;
          break;
        }
      }
    }
  }
  s.pos = pos;
  return true;
}

}  // namespace

// Checks the field plan and the row count before the target is asked for memory. The cursor moves
// only on success; after a failure during decoding the target may hold part of the rows.
bool ReadRowsChunked(RowPagesTarget& target, const uint8_t* data, size_t len, size_t& cursor,
                     const FieldTable& fields, int32_t stride, Text& error, int32_t chunkRows) {
  // Four core fields plus the seven that mask bits 0 to 6 can describe; bit 7 marks a deleted
  // slot.
  if (fields.size() > 4 + 7) {
    error = Text(kTagTooManyOptional) + L":可选字段数超过7个, 超出掩码头容量";
    return false;
  }
  int sizeField = -1;
  const std::vector<FieldPlan> plan = MakePlan(fields, sizeField);
  for (const FieldPlan& p : plan) {
    // Fail once for the whole load, not once per row.
    if (p.coding == Coding::kUnsupported || p.offset < 0 || p.width < 0 || p.offset + p.width > stride) {
      error = Text(kTagUnknownType) + L":未知字段类型:" + Num(p.type);
      return false;
    }
    // A time is rebuilt in a 64-bit base, so its field can have 1 to 8 bytes. This also keeps the
    // width masking and the small copies per row within range.
    if (p.coding == Coding::kTime && (p.width < 1 || p.width > 8)) {
      error = L"时间字段长度非法:" + Num(p.width);
      return false;
    }
    if (p.coding == Coding::kSize && p.width > 8) {
      error = L"大小字段长度非法:" + Num(p.width);
      return false;
    }
  }
  if (cursor >= len) {
    error = L"加载数据起始偏移越界:" + Num(static_cast<int64_t>(cursor)) + L"/" + Num(static_cast<int64_t>(len));
    return false;
  }
  size_t pos = cursor;
  if (len - pos < 4) {
    error = L"记录数量越界:" + Num(0);
    return false;
  }
  const int32_t count = LoadI32(data + pos);
  // Each row takes at least its mask byte, so the count cannot exceed the bytes behind it: with 14
  // bytes left, 4 go to the count and at most 10 rows are possible. This bounds the allocation
  // below by the size of the input.
  if (count < 0 || static_cast<uint64_t>(count) + 4 > len - pos) {
    error = L"记录数量越界:" + Num(count);
    return false;
  }
  pos += 4;
  if (!target.CreateRows(count, stride)) {
    error = L"行区块内存预分配失败:" + Num(count) + L"槽";
    return false;
  }

  // The starting point for both ways of decoding: the byte behind the count, with all bases 0. It
  // stays unchanged so that the serial decode can begin afresh.
  const DecodeState first{pos};
  const int32_t chunks = chunkRows > 0 ? static_cast<int32_t>((static_cast<int64_t>(count) + chunkRows - 1) / chunkRows) : 0;
#ifdef ZEM_DB_HAVE_TBB
  if (chunks >= 4) {
    // A quick pass without stores finds where each chunk starts and what its
    // deltas start from; as soon as a chunk's start is known it is decoded
    // on the engine's workers (each touching its own fresh row pages) while
    // the pass goes on. Any failure is left to the serial decode below,
    // which gives the same text as always.
    std::vector<std::vector<int32_t>> freed(static_cast<size_t>(chunks));
    std::atomic<bool> failed{false};
    DecodeState s = first;
    bool ok = true;
    zem::EngineArena().execute([&] {
      tbb::task_group decoders;
      Text scratch;
      for (int32_t c = 0; ok && c < chunks; ++c) {
        const int32_t from = c * chunkRows, to = std::min(count, from + chunkRows);
        // The task takes its own copy of the state as it stands before the scan below moves on,
        // along with the chunk's number and bounds, which change with the next turn of the loop.
        // The rest is captured by reference and must live until wait() returns.
        decoders.run([&, start = s, c, from, to] {
          DecodeState st = start;
          Text e;
          if (!DecodeRowRange<true>(plan, sizeField, data, len, count, stride, from, to, st, &target,
                                    &freed[static_cast<size_t>(c)], e))
            failed.store(true, std::memory_order_relaxed);
        });
        // Advances the state over this chunk without storing, which gives the next chunk its
        // start. After the last chunk it holds the end position that the cursor receives. Its
        // error text is dropped, since a failure leads to the serial decode.
        ok = DecodeRowRange<false>(plan, sizeField, data, len, count, stride, from, to, s, nullptr, nullptr, scratch);
      }
      // Reached also when the scan stopped early: tasks already started still write to the target
      // and to these locals, so they must finish before either is used again.
      decoders.wait();
    });
    if (ok && !failed.load()) {
      // Pushing chunk by chunk gives ascending ids, the same queue as a serial decode. It happens
      // only after complete success, so falling through to the serial decode cannot queue a slot
      // twice.
      for (const std::vector<int32_t>& f : freed)
        for (int32_t id : f) target.PushFreeSlot(id);
      cursor = s.pos;
      return true;
    }
  }
#endif
  // Used for small tables, without the threading library, or after a failed parallel attempt. It
  // starts again at the first row, overwrites whatever the tasks stored, and sets the error text
  // of the first row that fails.
  DecodeState s = first;
  if (!DecodeRowRange<true>(plan, sizeField, data, len, count, stride, 0, count, s, &target, nullptr, error))
    return false;
  cursor = s.pos;
  return true;
}

bool ReadRows(RowPagesTarget& target, const uint8_t* data, size_t len, size_t& cursor, const FieldTable& fields,
              int32_t stride, Text& error) {
  return ReadRowsChunked(target, data, len, cursor, fields, stride, error, kReadChunkRows);
}

}  // namespace zem::dbfile
