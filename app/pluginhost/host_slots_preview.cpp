// Slots 17 and 18: a plug-in's answer to a preview request, a picture or a
// text, handed to the preview pane of the window whose request is live.
#include "app/pluginhost/host_slots.h"

#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/win32.h"

int32_t ZemHostPreviewSetBitmap(ZemPluginHandle* h, int32_t request, int32_t width, int32_t height,
                                const void* pixels, int32_t stride) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  const int64_t row = 4 * static_cast<int64_t>(width);
  if (!pixels || width < 1 || width > 32768 || height < 1 || height > 32768 || stride < row ||
      static_cast<int64_t>(height) * stride > 268435456)
    return -1;
  if (stride > row + 4096) return -4;
  return ZemPreviewAnswerBitmap(request, width, height, pixels, stride) ? 0 : -4;
}

int32_t ZemHostPreviewSetText(ZemPluginHandle* h, int32_t request, const char* text) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  if (!text) return -1;
  // Counted before any copy: a text of more than 5,242,880 UTF-16 units is refused.
  int units = *text ? MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0) - 1 : 0;
  if (units > 5242880) return -4;
  return ZemPreviewAnswerText(request, text) ? 0 : -4;
}
