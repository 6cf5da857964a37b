// Icons to GDI+ bitmaps and bitmaps to encoded image bytes, through the
// GDI+ flat interface. GDI+ is started once per process, on first need, and
// stays started. Win32 callers only (the types are the system's).
#pragma once
#include <cstdint>

#include "engine/foundation/win32.h"

namespace tolvar_file {

// Opaque GDI+ bitmap (GpBitmap of the flat interface).
struct GdiplusBitmap;

// A bitmap and the GDI+ status of the last step on it (0 = Ok): the reason
// of a failure stays readable after the call that failed.
struct BitmapHolder {
  GdiplusBitmap* bitmap = nullptr;
  int32_t status = 0;
};

// Starts GDI+ once for the process (tried twice when the first start
// fails). True while it is running.
bool EnsureGdiplusStarted();

// A 32-bit ARGB bitmap of the icon at its own size, keeping its alpha
// channel. An icon without any alpha (mask icons) takes its transparency
// from its mask. False (out null) for a null icon, a size of 0 or any
// failing step; nothing is leaked on any path.
bool IconToBitmapWithAlpha(HICON icon, GdiplusBitmap** out);
bool IconToBitmapWithAlpha(HICON icon, BitmapHolder* out);

// A new 32-bit ARGB bitmap holding a copy of height rows of width pixels
// (bytes blue, green, red, alpha; top row first; rows stride bytes apart).
// False with nothing created for null pointers, a size of 0 or less, or a
// stride under 4 * width (checked first). A failed unlock of the written
// bits is kept as the holder's status; the call still succeeds.
bool ArgbBitmapFromPixels(int width, int height, const void* pixels, int stride, BitmapHolder* out);

// GdipCreateBitmapFromHICON (drops the alpha of 32-bit icons); null when it
// fails.
GdiplusBitmap* IconToBitmap(HICON icon);
// The same into a holder; its status records GDI+'s outcome (the bitmap is
// disposed of when that is not Ok).
bool IconToBitmap(HICON icon, BitmapHolder* out);

// Class id of the installed encoder whose MIME type equals mimeType exactly
// (case counts: "IMAGE/PNG" finds none). Starts GDI+ when needed.
bool FindEncoderClsid(const wchar_t* mimeType, CLSID* clsid);

// Encodes with the encoder of mimeType ("image/png" when empty; "image/jpeg"
// at quality 90) into a new fixed global block the caller frees with
// GlobalFree. False with both outputs cleared on failure.
// The block holds exactly the encoded bytes. The holder form records the
// save's status in the holder (0 after a successful save).
bool EncodeBitmapToMemory(GdiplusBitmap* bitmap, const wchar_t* mimeType, HGLOBAL* data, size_t* byteCount);
bool EncodeBitmapToMemory(BitmapHolder* holder, const wchar_t* mimeType, HGLOBAL* data, size_t* byteCount);

// Destroys the held bitmap, if any, and clears the holder (status 0).
void ReleaseBitmap(GdiplusBitmap** bitmap);
void ReleaseBitmap(BitmapHolder* holder);

// The holder's status; reading it resets it to Ok.
int32_t TakeBitmapStatus(BitmapHolder* holder);

}  // namespace tolvar_file
