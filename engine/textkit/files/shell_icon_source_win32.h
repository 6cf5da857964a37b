// Where the shell's icon bitmap of a path comes from. The item image
// factory is the system's way; Wine's factory returns a 1x1 blank image, so
// under Wine the system image list stands in (same contract). The choice is
// made once, in ShellIconSourceForThisSystem.
#pragma once
#include "engine/foundation/win32.h"
#include "engine/foundation/types.h"

namespace tolvar_file {

class ShellIconSource {
 public:
  virtual ~ShellIconSource() = default;
  // A 32-bit bitmap of the path's icon at about width x height, owned by the
  // caller (DeleteObject); null when there is none. COM is initialised on
  // the calling thread.
  virtual HBITMAP IconBitmap(const zem::Text& path, int width, int height) = 0;
};

// SHCreateItemFromParsingName + IShellItemImageFactory::GetImage, icon only.
class ImageFactoryIconSource final : public ShellIconSource {
 public:
  HBITMAP IconBitmap(const zem::Text& path, int width, int height) override;
};

// SHGetFileInfoW's system icon index + the system image list of the nearest
// size, drawn into a bitmap of the requested size.
class ImageListIconSource final : public ShellIconSource {
 public:
  HBITMAP IconBitmap(const zem::Text& path, int width, int height) override;
};

ShellIconSource& ShellIconSourceForThisSystem();

}  // namespace tolvar_file
