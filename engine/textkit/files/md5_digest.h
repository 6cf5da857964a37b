// MD5 (RFC 1321) for hashing file contents block by block. Kept private to
// the file kit (namespace file_md5) so it cannot clash with the engine's
// other MD5 texts; results are 32 upper-case hexadecimal characters.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/foundation/types.h"

namespace tolvar_file::file_md5 {

struct Context {
  uint32_t state[4];
  uint32_t count[2];  // message length in bits, low word first
  uint8_t buffer[64];
};

void Init(Context& context);
void Update(Context& context, const uint8_t* bytes, size_t length);
// Pads, writes the 16-byte digest and clears the context.
void Final(uint8_t digest[16], Context& context);
// Final, then the digest as 32 upper-case hexadecimal characters.
zem::Text FinalHexUpper(Context& context);

}  // namespace tolvar_file::file_md5
