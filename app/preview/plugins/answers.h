// Answers of preview plug-ins: a picture or a text for the file a plug-in
// accepted. An answer names its window only by the request number, which is
// unique across windows. UI thread only; the host table's PreviewSetBitmap
// and PreviewSetText call these after their own checks.
#pragma once
#include <cstdint>

struct ZemSearchWindow;
struct ZemBitmap;

constexpr int32_t kZemAnswerMaxSide = 32768;
constexpr int64_t kZemAnswerMaxBytes = 268435456;
constexpr size_t kZemAnswerMaxTextUnits = 5242880;

// The current window when its request number matches and an answer is
// expected, else the first other live window with both; null when none.
ZemSearchWindow* ZemPluginAnswerWindow(int32_t requestNo);
// 32-bit premultiplied BGRA rows of stride bytes; false when refused.
bool ZemPluginAnswerPicture(int32_t requestNo, int32_t width, int32_t height, const void* pixels, int32_t stride);
// UTF-8 text, shown as lines (at most 20,000 and the truncation notice).
bool ZemPluginAnswerText(int32_t requestNo, const char* utf8);
// Forgets the current window's answer.
void ZemPluginAnswerClear();
// The picture for this file as a device bitmap of the window's current
// target (cached; the window keeps it); null without one.
ZemBitmap* ZemPluginPictureBitmap(int32_t fileId);
void ZemPluginPictureRelease(ZemSearchWindow* w);
