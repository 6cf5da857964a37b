// Payload reads, packed lengths, the reply byte budget and the property table.
#include "plugins/ipccompat/pipe/pipe.h"

namespace ipccompat {

// Decodes little-endian payload values and encodes reply bodies, together with the packed length
// format and the fixed property table. The typed reads all go through Read, whose failed flag
// sticks: after one short read the later ones give 0, so a caller can read several fields and
// check once. The writers all end in AppendBytes, which throws PipeBudgetError before the body
// would pass its limit. ReadPackedLength and WritePackedLength must keep the same thresholds, or a
// length would not read back as written.
uint64_t PipeRequestReader::Read(int width) {
  if (failed || static_cast<size_t>(width) > size - position) {
    failed = true;
    return 0;
  }
  uint64_t v = 0;
  for (int i = 0; i < width; ++i) v |= static_cast<uint64_t>(data[position + i]) << (8 * i);
  position += static_cast<size_t>(width);
  return v;
}

// Each wider form starts where the narrower one ends: 65790 is 255 + 65535 and 4295033085 is 65790
// + 4294967295. The bytes FF 2D 01 give 255 + 301 = 556.
uint64_t ReadPackedLength(PipeRequestReader* r) {
  const uint8_t b = r->U8();
  if (r->failed) return 0;
  if (b < 255) return b;
  const uint16_t w = r->U16();
  if (r->failed) return 255;
  if (w < 65535) return 255 + static_cast<uint64_t>(w);
  const uint32_t d = r->U32();
  if (r->failed) return 65790;
  if (d < 4294967295u) return 65790 + static_cast<uint64_t>(d);
  const uint64_t q = r->U64();
  if (r->failed) return 4295033085ull;
  return 4295033085ull + q;
}

void CheckPipeBudget(size_t bodySize) {
  if (bodySize > kMaxPipeReplyBody) throw PipeBudgetError();
}

void AppendBytes(std::vector<uint8_t>* body, const void* bytes, size_t n) {
  // Testing n first keeps the subtraction from wrapping, and subtracting avoids a sum that could
  // overflow. A body of exactly the limit is allowed.
  if (n > kMaxPipeReplyBody || body->size() > kMaxPipeReplyBody - n) throw PipeBudgetError();
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  body->insert(body->end(), b, b + n);
}

void AppendU8(std::vector<uint8_t>* body, uint8_t v) { AppendBytes(body, &v, 1); }

void AppendU32(std::vector<uint8_t>* body, uint32_t v) {
  uint8_t b[4];
  // Shifting the bytes out fixes their order whatever the host's own: 0x01020304 is written as 04
  // 03 02 01.
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  AppendBytes(body, b, 4);
}

void AppendU64(std::vector<uint8_t>* body, uint64_t v) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
  AppendBytes(body, b, 8);
}

void WritePackedLength(std::vector<uint8_t>* body, uint64_t v) {
  if (v < 255) return AppendU8(body, static_cast<uint8_t>(v));
  AppendU8(body, 255);
  // Below this bound w is at most 65534, which leaves FF FF free to announce the next form. So 300
  // becomes FF 2D 00, and 65790 becomes FF FF FF 00 00 00 00.
  if (v < 65790) {
    const uint16_t w = static_cast<uint16_t>(v - 255);
    const uint8_t b[2] = {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
    return AppendBytes(body, b, 2);
  }
  AppendBytes(body, "\xFF\xFF", 2);
  if (v < 4295033085ull) return AppendU32(body, static_cast<uint32_t>(v - 65790));
  AppendU32(body, 0xFFFFFFFFu);
  AppendU64(body, v - 4295033085ull);
}

void AppendPackedText(std::vector<uint8_t>* body, std::string_view utf8) {
  WritePackedLength(body, utf8.size());
  AppendBytes(body, utf8.data(), utf8.size());
}

const std::vector<Ipc3Property>& Ipc3Properties() {
  // Built once and not changed afterwards, so the row pointers given out by FindIpc3Property stay
  // valid.
  static const std::vector<Ipc3Property> rows = {
      {0, "Name", 10, 0},
      {1, "Path", 14, 0},
      {2, "Size", 5, 1},
      {3, "Extension", 10, 0},
      {4, "Type", 10, 0},
      {5, "Date Modified", 5, 3},
      {6, "Date Created", 5, 2},
      {7, "Date Accessed", 5, 4},
      {8, "Attributes", 3, 5},
      {9, "Date Recently Changed", 5, 0},
      {10, "Run Count", 3, 0},
      {11, "Date Run", 5, 0},
      {12, "File List Name", 10, 0},
      {48, "Name Length", 11, 0},
      {49, "Full Path Length", 11, 0},
      {152, "Name UTF-8 Length in UTF-8 Bytes", 11, 0},
      {153, "Full Path Length in UTF-8 Bytes", 11, 0},
      {154, "Child Count", 11, 0},
      {155, "Child Folder Count", 11, 0},
      {156, "Child File Count", 11, 0},
      {160, "Folder Depth", 11, 0},
      {240, "Filename", 15, 0},
      {267, "Stem", 10, 0},
      {280, "Parent Name", 10, 0},
      {282, "Descendant Count", 11, 0},
      {283, "Descendant Folder Count", 11, 0},
      {284, "Descendant File Count", 11, 0},
      {322, "Parent Path", 14, 0},
      {348, "Root Name", 10, 0},
  };
  return rows;
}

// Null for an unknown id; the search parser uses that to refuse a request.
const Ipc3Property* FindIpc3Property(uint32_t id) {
  for (const Ipc3Property& p : Ipc3Properties())
    if (p.id == id) return &p;
  return nullptr;
}

}  // namespace ipccompat
