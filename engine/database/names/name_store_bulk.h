// Bulk import into the name store: the index file's loader knows every
// name's length before it writes a byte, so the store makes all slots at
// once instead of one AddName-like call per name. The entries of each pool
// slot size come from one filled pool block, in slot order (the layout the
// one-by-one path gives, without the per-entry block search); names too long
// for the pool go to the heap as before. Chunks of slots are set up on the
// engine's workers; the caller then writes each entry's bytes (any thread,
// each slot once) and finishes with IndexImportedNames.
#pragma once
#include <cstdint>
#include <span>

#include "engine/database/names/name_store.h"

namespace rg_Zemlok_WenJianMing {

// The length of an empty slot in ImportNameSlots.
constexpr uint16_t kEmptyImportSlot = 0xFFFF;

// Empties the store and makes one slot per length: an empty slot (queued for
// reuse in slot order) for kEmptyImportSlot, else an entry of that many
// bytes (at most kMaxNameBytes) with count 0, its NUL written and its bytes
// left to the caller; every feature is 0. False when the memory cannot be
// had or the pool still holds entries after the clear: the store is then
// left empty and the caller takes the one-by-one path.
bool ImportNameSlots(rg_WenJianMingGeJiLei& store, std::span<const uint16_t> lengths);

// The bytes of an imported slot's entry (null for an empty slot).
inline char* ImportedNameBytes(rg_WenJianMingGeJiLei& store, int32_t slot) {
  NameEntry* e = store.Entry(slot);
  return e ? reinterpret_cast<char*>(e + 5) : nullptr;
}

// The sorted index of names imported in sorted order: every stored slot in
// slot order, as Rebuild(false) makes it.
void IndexImportedNames(rg_WenJianMingGeJiLei& store);

}  // namespace rg_Zemlok_WenJianMing
