// System utility functions: small wrappers of the Windows calls the engine
// needs in more than one place (registry texts, shell links, special folders,
// the program's folder, user name, time zone, processor count). None of them
// fails loudly: each gives an empty text, its default or a stated fallback.
// Message boxes are not here: they go through engine/foundation/message_box.h.
#pragma once
#include <cstdint>

#include "engine/foundation/types.h"

namespace zem {

// Registry view of EnumRegistrySubkeys.
enum class RegistryView : int32_t { k32Bit = 0, k64Bit = 1 };

// Splits `path` at its last backslash into key path and value name (no
// backslash: the whole path is the value name; a trailing backslash names the
// key's default value) and reads it with ReadRegistryText.
Text ReadRegistryPathText(const Text& path, const Text& defaultText);

// A REG_SZ / REG_EXPAND_SZ value under HKEY_CLASSES_ROOT (expanded for
// REG_EXPAND_SZ); `defaultText` for a missing key or value, another type or a
// failed read. An empty value gives an empty text.
Text ReadRegistryText(const Text& keyPath, const Text& valueName, const Text& defaultText);

// Fills `list` (emptied first) with the direct subkeys of `keyPath` under
// HKEY_CLASSES_ROOT in enumeration order; stays empty when the key cannot open.
void EnumRegistrySubkeys(const Text& keyPath, TextArray& list, RegistryView view);

// Target path of a shell link; empty when the file is not a link or any step
// fails. COM must be initialised on the calling thread.
Text GetShortcutTarget(const Text& path);

// Folder for a number 1..11 (documents, favourites, desktop, fonts, Start
// menu, Start menu programs, start-up, roaming application data, Windows,
// system, temporary), ending with a backslash; empty for other numbers.
Text GetSpecialFolder(int32_t number);

// Folder of a CSIDL value (not created), ending with a backslash; empty on failure.
Text GetSpecialFolderPath(int32_t csidl);

// Folder of the process's executable (not of the engine library), ending with
// a backslash; empty on failure.
Text GetProgramFolder();

// Name of the user the calling thread runs as; empty on failure.
Text GetCurrentUserName();

// Current time-zone bias in minutes (UTC = local time + bias), daylight or
// standard bias included; -480 when the zone cannot be read.
int32_t GetTimeZoneBiasMinutes();

// Half the logical processor count, at least 1.
int32_t HalfProcessorCount();
// The rule of HalfProcessorCount for a given logical processor count.
constexpr int32_t HalfOfProcessorCount(int32_t logicalCount) {
  return logicalCount / 2 > 1 ? logicalCount / 2 : 1;
}

}  // namespace zem
