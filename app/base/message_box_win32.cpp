/*
 * Shows a message box, or under recording stores it and returns a preset answer at once. The
 * environment sets the mode when the recorder is first used, and ZemMessageBoxSetRecording can
 * change it later. Mode, answer and stored boxes share one mutex.
 */
#include "app/base/message_box.h"

#include <cstdlib>
#include <mutex>

#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"

namespace {

struct Recorder {
  std::mutex mutex;
  bool on = false;
  int answer = IDOK;
  std::vector<ZemRecordedBox> boxes;
};

Recorder& TheRecorder() {
  static Recorder* r = [] {
    auto* rec = new Recorder;
    const char* mode = std::getenv("ZEM_MESSAGEBOX");
    if (mode && std::string(mode) == "record") {
      rec->on = true;
      if (const char* a = std::getenv("ZEM_MESSAGEBOX_ANSWER")) rec->answer = std::atoi(a);
      // atoi gives 0 for text that is not a number, so such an answer becomes IDOK as well.
      if (rec->answer == 0) rec->answer = IDOK;
    }
    return rec;
  }();
  return *r;
}

}  // namespace

int ZemMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, unsigned type) {
  Recorder& r = TheRecorder();
  ZemDebugLog("box 0x%X %s | %s", type, ZemWideToUtf8(caption).c_str(), ZemWideToUtf8(text).c_str());
  {
    // The lock ends with this block, before MessageBoxW: that call waits for the user and
    // dispatches messages, and a second box meanwhile would block on the mutex.
    std::lock_guard<std::mutex> g(r.mutex);
    if (r.on) {
      r.boxes.push_back({text, caption, type});
      return r.answer;
    }
  }
  return MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

void ZemMessageBoxSetRecording(bool on, int answer) {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> g(r.mutex);
  r.on = on;
  r.answer = answer == 0 ? IDOK : answer;
}

bool ZemMessageBoxIsRecording() {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> g(r.mutex);
  return r.on;
}

std::vector<ZemRecordedBox> ZemMessageBoxTakeRecorded() {
  Recorder& r = TheRecorder();
  std::lock_guard<std::mutex> g(r.mutex);
  std::vector<ZemRecordedBox> out;
  // The swap empties the recorder, so a box is handed out once.
  out.swap(r.boxes);
  return out;
}
