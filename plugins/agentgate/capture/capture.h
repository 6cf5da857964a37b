// agentgate's window capture: a PNG of one of the program's windows through
// the host's capture functions (on the UI thread), the plug-in's own
// PrintWindow capture for a host without window.capture, and the attachment
// of a capture to a JSON reply, inline as Base64 or saved as a new .png file.
#pragma once
#include <string>

#include "plugins/agentgate/core/core.h"

namespace agentgate {

// Capture targets.
inline constexpr int kShotSearchWindow = 0, kShotSettings = 1, kShotMarket = 2;

// Not on the UI thread (waits for a UI job). True with the PNG and its size.
bool GrabWindowPng(ZemWindowToken token, int target, std::string* png, int* width, int* height, std::string* error);
// The main window rendered with PrintWindow and encoded with GDI+ (only
// GrabWindowPng calls it; tests drive it directly).
bool PrintWindowCapture(std::string* png, int* width, int* height, std::string* error);
// Adds "shot" (or "shot":null and "shot_error") to a JSON object reply when
// args hold shot=1/true/on/file. fileSaveHeader: the request may write files
// (REST: it carried X-File-Save; MCP: always).
void AttachShot(const Args& args, std::string* reply, std::string* error, bool fileSaveHeader);

// Whether the operation call running on this thread may save a screenshot
// file (see AttachShot). The REST and MCP routes set it around InvokeOp.
class FileSaveScope {
 public:
  explicit FileSaveScope(bool allowed);
  ~FileSaveScope();
  FileSaveScope(const FileSaveScope&) = delete;
  FileSaveScope& operator=(const FileSaveScope&) = delete;
  static bool Current();

 private:
  bool previous_;
};

}  // namespace agentgate
