// Icons to GDI+ bitmaps and bitmaps to encoded image bytes, through the
// GDI+ flat interface. GDI+ is started once per process, on first need, and
// stays started. Win32 callers only (the types are the system's).
#pragma once
#include "engine/foundation/win32.h"

namespace tolvar_file {

// Opaque GDI+ bitmap (GpBitmap of the flat interface).
struct GdiplusBitmap;

// Starts GDI+ once for the process (tried twice when the first start
// fails). True while it is running.
bool EnsureGdiplusStarted();

// A 32-bit ARGB bitmap of the icon at its own size, keeping its alpha
// channel. An icon without any alpha (mask icons) takes its transparency
// from its mask. False (out null) for a null icon, a size of 0 or any
// failing step; nothing is leaked on any path.
bool IconToBitmapWithAlpha(HICON icon, GdiplusBitmap** out);

// GdipCreateBitmapFromHICON (drops the alpha of 32-bit icons); null when it
// fails.
GdiplusBitmap* IconToBitmap(HICON icon);

// Encodes with the encoder of mimeType ("image/png" when empty; "image/jpeg"
// at quality 90) into a new fixed global block the caller frees with
// GlobalFree. False with both outputs cleared on failure.
bool EncodeBitmapToMemory(GdiplusBitmap* bitmap, const wchar_t* mimeType, HGLOBAL* data, size_t* byteCount);

// Destroys the held bitmap, if any, and clears the holder.
void ReleaseBitmap(GdiplusBitmap** bitmap);

}  // namespace tolvar_file
