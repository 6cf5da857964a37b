// Describing a file to people and to the index: the shell's icon of a path
// as PNG bytes, indirect resource strings (folder display names from
// desktop.ini), a path's size, attributes and times, and byte counts as
// short texts with binary units.
#pragma once
#include "engine/foundation/types.h"

namespace tolvar_file {

using zem::ByteBuffer;
using zem::Text;

// PNG of the shell's icon of a file, folder or drive ("C:" works) at the
// requested size; empty when the path does not exist or nothing can be
// drawn. A shortcut shows its target's icon when the target is an existing
// path on a local drive, else its own. Any thread may call it.
ByteBuffer GetPathIconPng(const Text& path, int width, int height);

// The path whose icon GetPathIconPng draws for path: the path itself, or a
// shortcut's target (only a local drive path, never a network one), with a
// backslash after a bare drive. Empty when the path does not exist.
Text IconTargetOf(const Text& path);

// Resolves an indirect string ("@module,-id"). The module must lie on a
// local drive (a bare module name is looked up in the system folder);
// network and device paths give "". A plain text comes back unchanged.
// At most 4096 characters.
Text LoadIndirectString(const Text& source);

// Size (0 for folders), attributes and creation, access and write times
// (local OLE dates) of a path. 1 on success; on failure 0 and no output is
// touched. Every output is optional.
int GetFileAttributesInfo(const Text& path, int64_t* size, uint32_t* attributes, double* creationTime,
                          double* accessTime, double* writeTime);

// "0 Byte", "1.01 KB", "1024 KB", "-5 Byte", "MaxSize" (1024^6 or more);
// -1 gives "".
Text FormatFileSize(int64_t size);

}  // namespace tolvar_file
