// Path helpers of the file module: joining, validating and cutting Windows
// paths held as UTF-16 texts. Folder paths made here end with a backslash;
// extensions are returned without the dot. Pure text functions; only
// ToAbsolutePath asks the system, for the program folder.
#pragma once
#include "engine/foundation/types.h"

namespace tolvar_file {

using zem::Text;

// Appends one backslash unless the text already ends with one; an empty
// text becomes a single backslash.
void AppendBackslash(Text& path);

// 1 when the path begins with two backslashes, or with an ASCII letter and a
// colon, and holds none of " * : < > ? | from its third character on.
int IsValidFullPath(const Text& path);

// Joins base and name. A base that is not a valid full path gets the program
// folder in front of it. Separators that would follow a backslash are
// dropped; convertSlashes 1 writes every '/' as '\'. An empty name gives "".
Text ToAbsolutePath(const Text& base, const Text& name, int convertSlashes);

// The same join written into out (its storage is reused): for loops that
// join many names to one folder.
void ToAbsolutePathInto(const Text& base, const Text& name, int convertSlashes, Text& out);

// Folder part of a path ending with its backslash; a trailing backslash of
// the path itself is passed over. "" when there is no such backslash.
Text GetParentFolder(const Text& path);

// Cuts a path at its backslashes: name gets the last segment, folder (when
// given) everything before it ending with a backslash.
void SplitPath(const Text& path, Text& name, Text* folder);

// Extension after the last dot of the last segment, A-Z folded to a-z,
// blanks (units below 33 and U+3000) trimmed.
Text GetExtension(const Text& fileName);
// Same, written into out (storage reused) for per-entry use.
void GetExtensionInto(const Text& fileName, Text& out);

// 1 when text ends with suffix; caseSensitive 0 folds case like _wcsnicmp.
int TextEndsWith(const Text& text, const Text& suffix, int caseSensitive);

}  // namespace tolvar_file
