// Utilities that need no engine.
#include "engine/api/api_frame.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/include/zemlok.h"
#include "engine/textkit/files/shell_icons.h"

using namespace rg_Zemlok_API;

ZEM_API const char* ZEM_CALL zem_util_FormatFileSize(int64_t size) {
  return Guarded<const char*>(kEmptyText, [&]() -> const char* {
    ThrowIfInjected("util");
    if (size == -1) return kEmptyText;
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(tolvar_file::FormatFileSize(size));
  });
}
